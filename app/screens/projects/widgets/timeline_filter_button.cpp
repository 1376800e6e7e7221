/*
 * Shows the current entry type filter of the timeline and lets the user pick another from a popup
 * menu. setChoices supplies the types and the current choice; a click starts openMenu, a coroutine
 * that waits for the menu and hands the result to the _onChosen callback. The button never changes
 * its own choice: the label stays as it was until setChoices is called again.
 */
#include "screens/projects/widgets/timeline_filter_button.h"

#include "configs/theme.h"
#include "utils/case_entry_type_catalog.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/screen_guard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

namespace kelvora {

namespace {
const QString noFilterLabel = QStringLiteral("بدون فیلتر");
constexpr int menuEntryHeight = 48;
} // namespace

TimelineFilterButton::TimelineFilterButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("case-timeline-filter"));
    setToolTip(QStringLiteral("فیلتر روند پرونده"));
    setCursor(Qt::PointingHandCursor);
    setMaximumWidth(maximumWidth);
    setFixedHeight(34);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

void TimelineFilterButton::setChoices(const QList<int> &types, std::optional<int> current) {
    _types = types;
    _current = current;
    // The label is painted by hand and never set as button text, so assistive tools learn it from
    // here.
    setAccessibleName(currentLabel());
    update();
}

QString TimelineFilterButton::currentLabel() const {
    return _current ? CaseEntryTypeCatalog::byId(*_current).label : noFilterLabel;
}

QCoro::Task<> TimelineFilterButton::openMenu() {
    // The button may be destroyed while the menu is open. The guard is tested right after the
    // wait, before any member is touched.
    const ScreenGuard self(this);
    auto *menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("case-timeline-filter-menu"));
    // Style sheets count min-height without the padding, so the item gets 48 − 16 = 32 px.
    menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; }").arg(menuEntryHeight - 16));
    QAction *none = menu->addItem({noFilterKey, noFilterLabel, {}, false});
    none->setCheckable(true);
    none->setChecked(!_current);
    for (int type : _types) {
        QAction *entry =
            menu->addItem({typeKey(type), CaseEntryTypeCatalog::byId(type).label, {}, false});
        entry->setCheckable(true);
        // Without a filter this comparison is false for every type, leaving only the first entry
        // ticked.
        entry->setChecked(_current == type);
    }
    const QString chosen = co_await menu->chooseBelow(this);
    if (!self)
        co_return;
    menu->deleteLater();
    // An empty key means that nothing was chosen: the callback is not called and the filter stays.
    if (chosen.isEmpty())
        co_return;
    // Stays empty, meaning no filter, unless the key belongs to a type. _types is read after the
    // wait, so a type removed in the meantime no longer matches.
    std::optional<int> filter;
    for (int type : _types)
        if (chosen == typeKey(type))
            filter = type;
    if (_onChosen)
        _onChosen(filter);
}

QSize TimelineFilterButton::sizeHint() const {
    const QFontMetricsF metrics(AppFonts::vazir(11, QFont::DemiBold));
    // Adds 56 px to the label: 28 on each side for margin, icon and gap. A 60 px label gives 116,
    // and longer ones stop at maximumWidth.
    const int w = int(8 + 16 + 4 + metrics.horizontalAdvance(currentLabel()) + 4 + 16 + 8);
    return QSize(std::min(w, maximumWidth), 34);
}

void TimelineFilterButton::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(underMouse() ? colors.surfaceContainerHigh : colors.surface);
    painter.drawRoundedRect(frame, 10, 10);
    // The two icons swap sides by hand, since their positions are computed in widget coordinates.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal cy = height() / 2.0;
    const QRectF filterIcon(rtl ? width() - 8 - 16 : 8, cy - 8, 16, 16);
    const QRectF arrow(rtl ? 8 : width() - 8 - 16, cy - 8, 16, 16);
    MaterialIcons::paint(painter, filterIcon, QStringLiteral("filter_list"), IconVariant::filled,
                         colors.primary, layoutDirection());
    MaterialIcons::paint(painter, arrow, QStringLiteral("arrow_drop_down"), IconVariant::filled,
                         colors.onSurfaceVariant, layoutDirection());
    // Keeps 28 px free on both sides, matching sizeHint. Being symmetric, it needs no mirroring,
    // and a label wider than this is elided.
    const QRectF label(24 + 4, 0, width() - 2 * 28, height());
    const QFont font = AppFonts::vazir(11, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.onSurface);
    painter.drawText(label, Qt::AlignCenter,
                     QFontMetricsF(font).elidedText(currentLabel(), Qt::ElideRight, label.width()));
}

} // namespace kelvora
