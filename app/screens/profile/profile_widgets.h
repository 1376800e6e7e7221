#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

namespace kelvora {

struct ColorScheme;

// The building blocks of the profile section, painted from the current theme.
namespace ProfileWidgets {

using ColorRole = std::function<QColor(const ColorScheme &)>;

// A full-width tappable row: icon (21), a gap of 14, the title (14, bold) over the subtitle
// (11, one line with ellipsis), and at the end a trailing text and a trailing icon.
class KELVORA_APP_EXPORT ActionTile : public QAbstractButton {
    Q_OBJECT
public:
    ActionTile(QString icon, QString title, QString subtitle, QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    void setSubtitle(const QString &subtitle);
    QString subtitle() const { return _subtitle; }
    void setIconColor(ColorRole role);
    void setTitleColor(ColorRole role);
    void setTrailingText(const QString &text);
    QString trailingText() const { return _trailingText; }
    void setTrailingIcon(const QString &icon, ColorRole role);
    QString iconName() const { return _icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 64;
    static constexpr int horizontalPadding = 16;
    static constexpr int iconSize = 21;
    static constexpr int iconGap = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString _icon;
    QString _subtitle;
    QString _trailingText;
    QString _trailingIcon;
    ColorRole _iconColor;
    ColorRole _titleColor;
    ColorRole _trailingColor;
    bool _hovered = false;
};

// A 36 × 36 tinted tile with the icon, then the title (15, extra bold) over the subtitle (12).
KELVORA_APP_EXPORT QWidget *sectionTitle(const QString &title, const QString &icon,
                                         const QString &subtitle);
// The rows in one rounded box (corners 16, hairline outline), separated by thin dividers
// indented 56 at the start and 16 at the end; none after the last row.
KELVORA_APP_EXPORT QWidget *settingsGroup(const QList<QWidget *> &rows);
// A rounded surface card (`radius`) with a hairline outline and a soft shadow around `content`.
KELVORA_APP_EXPORT QWidget *card(QWidget *content, qreal radius);

} // namespace ProfileWidgets

} // namespace kelvora
