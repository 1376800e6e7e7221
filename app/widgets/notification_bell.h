#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>
#include <QCoroTask>

#include <functional>

namespace kelvora {

// The bell of the page header: shows the shared unread-notification count as a badge and, when
// pressed, asks its owner to open the notifications page. It asks for the count when it is
// created and again when that page closes; whatever it shows follows NotificationState, so
// every bell shows the same number.
class KELVORA_APP_EXPORT NotificationBell : public QAbstractButton {
    Q_OBJECT
public:
    // Opens the notifications page over `from` and finishes once that page has closed. It must
    // not capture the bell: the bell may be gone when the page closes.
    using PageOpener = std::function<QCoro::Task<>(QWidget *from)>;

    // An empty opener makes a bell that only shows the count.
    explicit NotificationBell(PageOpener openNotifications, QWidget *parent = nullptr);

    // The number this bell shows (0: no badge).
    qint64 count() const { return _count; }
    // The badge's text: the count in Western digits below 100, else "۹۹+"; empty for 0.
    static QString badgeText(qint64 count);

    // Where the glyph and the badge are painted, in the bell's own coordinates (the badge is
    // at the top end corner of the glyph, mirrored in right-to-left layouts).
    QRectF glyphRect() const;
    QRectF badgeRect() const;

    QSize sizeHint() const override;

    static constexpr int boxSize = 48;
    static constexpr int glyphSize = 24;
    static constexpr int badgeMinSize = 17;
    static constexpr int badgeFontPixelSize = 10;
    static constexpr qreal badgeBorderWidth = 1.5;

Q_SIGNALS:
    void countChanged(qint64 count);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QCoro::Task<> _loadUnreadCount();
    QCoro::Task<> _openNotifications();
    void _onUnreadCountChanged(qint64 count);
    void _setCount(qint64 count);
    void _updateAccessibleText();

    PageOpener _openNotificationsPage;
    qint64 _count = 0;
    bool _hovered = false;
    bool _opening = false; // the notifications page it opened is still open
};

} // namespace kelvora
