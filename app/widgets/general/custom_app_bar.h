#pragma once

#include "kelvora_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QSpacerItem;

namespace kelvora {

class Navigator;

// The page header, 70 high on a transparent background. At the start: the back control (when
// the page it is on has a page below it: arrow, gap, title in one tappable area closing the
// page) or the title alone. At the end, when asked for: one card holding the account chip, a
// vertical rule when both are shown, and the notification bell in a 48 × 48 box.
class KELVORA_APP_EXPORT CustomAppBar : public QWidget {
    Q_OBJECT
public:
    explicit CustomAppBar(const QString &title = {}, QWidget *parent = nullptr);

    QString title() const { return _title; }
    void setTitle(const QString &title);

    bool showNotifications() const { return _showNotifications; }
    void setShowNotifications(bool show);
    bool showAccount() const { return _showAccount; }
    void setShowAccount(bool show);

    bool isBackShown() const { return _backShown; }
    // The title's pixel size at the current width.
    int titlePixelSize() const { return titlePixelSizeFor(width()); }
    QAbstractButton *titleArea() const { return _titleArea; }
    QWidget *accountChip() const { return _accountChip; }
    QWidget *notificationBell() const { return _bell; }
    QWidget *searchButton() const { return _search; }
    QWidget *actionsCard() const { return _actionsCard; }

    // Widgets the kit cannot build itself (they read application state): the account chip,
    // the notification bell and the search button (beside the bell), filled by the composition
    // root. Each factory gets the parent
    // to create the widget in; a missing factory (logged as an error) or a null widget leaves
    // the place empty.
    using WidgetFactory = std::function<QWidget *(QWidget *parent)>;
    static void setAccountChipFactory(WidgetFactory factory);
    static void setNotificationBellFactory(WidgetFactory factory);
    static bool hasAccountChipFactory();
    static bool hasNotificationBellFactory();
    static void setSearchButtonFactory(WidgetFactory factory);
    static bool hasSearchButtonFactory();

    static int titlePixelSizeFor(int width);
    static int accountChipWidthFor(int width);
    static bool isCompactFor(int width);

    static constexpr int barHeight = 70;
    static constexpr int narrowBelow = 360;
    static constexpr int titleSizeNarrow = 17;
    static constexpr int titleSize = 20;
    static constexpr qreal titleLineHeight = 1.2;
    static constexpr int titleGapWithBack = 8;
    static constexpr int titleGapWithoutBack = 16;
    static constexpr int backMinHeight = 48;
    static constexpr qreal backCornerRadius = 12;
    static constexpr int backIconSize = 18;
    static constexpr int backIconGap = 6;
    static constexpr int backPadding = 4;
    static constexpr qreal actionsCornerRadius = 14;
    static constexpr int actionsStartMargin = 4;
    static constexpr int actionsEndMargin = 16;
    static constexpr QSize ruleSize{1, 24};
    static constexpr int bellBox = 48;
    static constexpr qreal chipWidthFactor = 0.43;
    static constexpr int chipMinWidth = 120;
    static constexpr int chipMaxWidth = 200;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _updateBack();
    void _rebuildActions();
    void _applyWidth();

    QString _title;
    bool _showNotifications = false;
    bool _showAccount = false;
    bool _backShown = false;
    QHBoxLayout *_layout;
    QSpacerItem *_leadingGap;
    QAbstractButton *_titleArea;
    QWidget *_actionsCard = nullptr;
    QPointer<QWidget> _accountChip;
    QPointer<QWidget> _rule;
    QPointer<QWidget> _bell;
    QPointer<QWidget> _search;
    QPointer<Navigator> _watchedNavigator;
};

} // namespace kelvora
