/*
 * Shows two tabs as one row that looks joined to the panel below it. The tab buttons draw just
 * their label and focus ring, while the row paints the backgrounds beneath them and leaves the
 * joint to MethodTabJunctionPainter. _active decides which tab is highlighted: a click merely
 * emits tapped(), and the highlight moves when the owner answers with setActive(). The junction
 * painter last used is kept, so that later changes can be compared with what is on screen.
 */
#include "screens/laws/law_method_tabs.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace kelvora {

namespace {

// One tab: its label centred in at most two lines; the row paints the backgrounds.
class MethodTab : public QAbstractButton {
public:
    MethodTab(const QString &label, const QString &key, QWidget *parent) : QAbstractButton(parent) {
        setText(label);
        setObjectName(key);
        setCheckable(true);
        // Qt does not manage the pair; the row sets the checked state of both tabs itself.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
        setFixedHeight(LawMethodTabs::tabHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const ColorScheme &colors = CurrentTheme::get().colors;
        const bool active = isChecked();
        QFont font = AppFonts::vazir(14, active ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(active ? colors.primary : colors.onSurfaceVariant);
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(layoutDirection());
        const QRectF area = QRectF(rect()).adjusted(8, 4, -8, -4);
        // Two lines at most: the font shrinks until the label fits.
        for (int size = 14; size >= 10; --size) {
            // Tries pixel sizes from 14 down to 10 and stops at the first that fits. 10 is the
            // floor: a label that still needs more lines is drawn at that size anyway.
            font.setPixelSize(size);
            const QRectF needed =
                QFontMetricsF(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text());
            // The extra 1 absorbs rounding. With a line spacing of 20 the limit is 41, so two
            // lines (40) fit and three (60) lead to the next smaller size.
            if (needed.height() <= 2 * QFontMetricsF(font).lineSpacing() + 1)
                break;
        }
        painter.setFont(font);
        painter.drawText(area, text(), option);
        if (hasFocus()) {
            QColor ring = colors.primary;
            ring.setAlphaF(0.4);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            // The ring is inset by 3, so its 2 wide pen stays inside the tab.
            painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 10, 10);
        }
    }
};

// Read from the theme on each call, so a theme change takes effect without stored colours to
// refresh.
QColor panelColor() {
    return CurrentTheme::get().colors.surface;
}
QColor inactiveColor() {
    return CurrentTheme::get().colors.surfaceContainerHigh;
}

} // namespace

LawMethodTabs::LawMethodTabs(QWidget *parent)
    : QWidget(parent), _painted(true, inactiveColor(), panelColor(), layoutDirection()) {
    setObjectName(QStringLiteral("law-library-method-switcher"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _tabs[select] = new MethodTab(QStringLiteral("جست‌وجو با نام قانون"),
                                  QStringLiteral("law-method-select"), this);
    _tabs[text] = new MethodTab(QStringLiteral("جست‌وجو با متن ماده"),
                                QStringLiteral("law-method-text"), this);
    for (Method method : {select, text}) {
        row->addWidget(_tabs[method], 1);
        connect(_tabs[method], &QAbstractButton::clicked, this, [this, method] {
            // Qt has already toggled the clicked button when this runs. Setting it back keeps the
            // highlight on _active until setActive() is called, and keeps the active tab checked
            // when it is clicked again.
            _tabs[method]->setChecked(_active == method); // the row decides, not the click
            Q_EMIT tapped(method);
        });
    }
    // Needs both tabs to exist, since it sets the checked state of each.
    setActive(select);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        if (junctionPainter().shouldRepaint(_painted))
            update();
    });
}

// Does not emit tapped(), because setChecked() sends no clicked signal. The owner can therefore
// call it on every render without causing a loop.
void LawMethodTabs::setActive(Method method) {
    _active = method;
    _tabs[select]->setChecked(method == select);
    _tabs[text]->setChecked(method == text);
    if (junctionPainter().shouldRepaint(_painted))
        update();
}

// Built anew from the current state, so comparing it with _painted tells whether the row on screen
// is out of date.
MethodTabJunctionPainter LawMethodTabs::junctionPainter() const {
    return MethodTabJunctionPainter(_active == select, inactiveColor(), panelColor(),
                                    layoutDirection());
}

QSize LawMethodTabs::sizeHint() const {
    return QSize(320, tabHeight);
}

void LawMethodTabs::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

// The row paints before its child buttons, so the labels end up on top of these backgrounds.
void LawMethodTabs::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = rect();
    // The rectangles come from the laid-out buttons, so they follow mirroring: in a right-to-left
    // layout the select tab, here `start`, is on the right.
    const QRectF start = _tabs[select]->geometry();
    const QRectF end = _tabs[text]->geometry();
    const QRectF activeRect = _active == select ? start : end;
    const QRectF inactiveRect = _active == select ? end : start;
    // The inactive tab sits on the row's background; the active one is part of the panel.
    QPainterPath inactive;
    inactive.addRoundedRect(inactiveRect, cornerRadius, cornerRadius);
    painter.fillPath(inactive, inactiveColor());
    QPainterPath active;
    // The shape reaches one corner radius below the tab, where the widget's edge cuts it off. Only
    // the upper corners look rounded, and the straight lower edge runs into the panel.
    active.addRoundedRect(activeRect.adjusted(0, 0, 0, cornerRadius), cornerRadius, cornerRadius);
    painter.fillPath(active, panelColor());
    const MethodTabJunctionPainter junction = junctionPainter();
    junction.paint(painter, row);
    // Recorded only after painting, so that shouldRepaint() compares against what was really
    // drawn.
    _painted = junction;
}

} // namespace kelvora
