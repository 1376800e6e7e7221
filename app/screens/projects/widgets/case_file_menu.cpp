/*
 * Builds a pop-up menu from entries that paint themselves and handle their own clicks. Each entry
 * is tied to a QWidgetAction of the menu; a click triggers that action and then closes the menu,
 * so the choice travels as an ordinary action signal. The size hint and the painting add up the
 * same constants and must be changed together, or texts are cut at the hinted width.
 */
#include "screens/projects/widgets/case_file_menu.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/popup_menu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWidgetAction>

namespace kelvora {

namespace {
constexpr int iconSize = 22;
constexpr int chevronSize = 18;
constexpr int padding = 14;
constexpr int gap = 12;
} // namespace

PopupMenu *CaseFileMenu::create(QWidget *parent, const QList<CaseFileMenuItem> &items, int minWidth,
                                int maxWidth) {
    auto *menu = new PopupMenu(parent);
    for (const CaseFileMenuItem &item : items) {
        auto *action = new QWidgetAction(menu);
        action->setObjectName(item.key);
        action->setData(item.key);
        action->setText(item.title);
        // The menu is the parent of both the action and the entry, so the plain action pointer
        // kept by the entry refers to an object of the same menu.
        auto *entry = new CaseFileMenuEntry(item, action, menu);
        entry->setMinimumWidth(minWidth);
        entry->setMaximumWidth(maxWidth);
        action->setDefaultWidget(entry);
        menu->addAction(action);
    }
    return menu;
}

CaseFileMenuEntry::CaseFileMenuEntry(CaseFileMenuItem item, QAction *action, QWidget *parent)
    : QWidget(parent), _item(std::move(item)), _action(action) {
    setObjectName(_item.key + QStringLiteral("-entry"));
    setFixedHeight(CaseFileMenu::entryHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize CaseFileMenuEntry::sizeHint() const {
    const QFontMetrics title(AppFonts::vazir(14, QFont::Bold));
    const QFontMetrics subtitle(AppFonts::vazir(12));
    const int text =
        qMax(title.horizontalAdvance(_item.title), subtitle.horizontalAdvance(_item.subtitle));
    // The fixed parts take 28 + 22 + 18 + 24 = 92, and the wider of the two texts is added. With a
    // text of 150 the hint is 242 wide.
    return QSize(2 * padding + iconSize + chevronSize + 2 * gap + text, CaseFileMenu::entryHeight);
}

void CaseFileMenuEntry::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hovered) {
        QColor hover = colors.onSurface;
        hover.setAlphaF(0.06);
        painter.fillRect(rect(), hover);
    }
    const QColor accent = _item.destructive ? colors.error : colors.primary;
    const QColor titleColor = _item.destructive ? colors.error : colors.onSurface;
    // The rectangles below are worked out for left-to-right and mirrored here. In an entry 300
    // wide, the icon at x 14 moves to x 264 in right-to-left.
    const auto place = [this](const QRect &leftToRight) {
        return QStyle::visualRect(layoutDirection(), rect(), leftToRight);
    };
    const int middle = height() / 2;
    MaterialIcons::paint(painter, place(QRect(padding, middle - iconSize / 2, iconSize, iconSize)),
                         _item.icon, IconVariant::outlined, accent);
    const int textLeft = padding + iconSize + gap;
    // What is left is the width less the same 92 as in sizeHint: 208 in an entry 300 wide. A
    // longer text ends in an ellipsis.
    const int textWidth = width() - textLeft - gap - chevronSize - padding;
    const QFont titleFont = AppFonts::vazir(14, QFont::Bold);
    const QFont subtitleFont = AppFonts::vazir(12);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Title, a gap of 2 and subtitle are centred as one block. With line heights of 22 and 18 the
    // block is 42 high, so it starts at 11 and the subtitle at 35.
    const int blockHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = middle - blockHeight / 2;
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeading;
    painter.setFont(titleFont);
    painter.setPen(titleColor);
    painter.drawText(place(QRect(textLeft, top, textWidth, titleMetrics.height())), align,
                     titleMetrics.elidedText(_item.title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(place(QRect(textLeft, top + titleMetrics.height() + 2, textWidth,
                                 subtitleMetrics.height())),
                     align, subtitleMetrics.elidedText(_item.subtitle, Qt::ElideRight, textWidth));
    // "Forward" points to the end side: the left in right-to-left.
    MaterialIcons::paint(painter,
                         place(QRect(width() - padding - chevronSize, middle - chevronSize / 2,
                                     chevronSize, chevronSize)),
                         QStringLiteral("chevron_right"), IconVariant::filled,
                         colors.onSurfaceVariant, layoutDirection());
}

void CaseFileMenuEntry::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the entry cancels the click, and other buttons do nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The action goes first: closing first would make the menu emit aboutToHide before the choice
    // is reported.
    _action->trigger();
    if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
        menu->close();
}

void CaseFileMenuEntry::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CaseFileMenuEntry::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace kelvora
