/*
 * Draws a rounded track with two segments on it and reports a tap on the segment that is not
 * selected. The selection is fixed when the control is built: the click handlers compare with
 * _showingTimeline but never change it, and a segment does not check itself. A tap therefore
 * reaches the owner through onChanged and leaves the picture as it was. The track and the layout
 * margins share the same outer offsets, so they have to change together.
 */
#include "screens/projects/widgets/case_activity_switcher.h"

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "widgets/general/app_fonts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

namespace kelvora {

namespace {

// One segment: raised and in the primary colour when selected, flat otherwise.
class Segment : public QAbstractButton {
public:
    // An empty pill means that the segment shows no count. Otherwise the count is added to the
    // accessible name, because paintEvent draws it by hand and it is not part of text().
    Segment(const QString &label, const QString &pill, bool selected, QWidget *parent)
        : QAbstractButton(parent), _pill(pill) {
        setText(label);
        setAccessibleName(pill.isEmpty() ? label : label + QLatin1Char(' ') + pill);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(39);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(120, 39); }

protected:
    void nextCheckState() override {} // the switcher decides what a tap selects
    void paintEvent(QPaintEvent *) override {
        const Theme &theme = CurrentTheme::get();
        const ColorScheme &colors = theme.colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom pixel row is left free for the shadow, which is the same box moved down by
        // one. At a height of 39 the box takes 38 and the shadow ends exactly at the edge.
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 18));
            painter.drawRoundedRect(box.translated(0, 1), 9, 9);
            painter.setBrush(theme.isDark() ? colors.surfaceContainer : QColor(Qt::white));
            painter.drawRoundedRect(box, 9, 9);
        }
        if (underMouse()) {
            QColor hover = colors.primary;
            hover.setAlphaF(0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(box, 9, 9);
        }
        const QFont font = AppFonts::vazir(12, isChecked() ? QFont::ExtraBold : QFont::DemiBold);
        const QColor color = isChecked()      ? colors.primary
                             : theme.isDark() ? colors.onSurface
                                              : QColor(0x3F, 0x53, 0x6E);
        const QFontMetricsF metrics(font);
        const QFont pillFont = AppFonts::vazir(11, QFont::Bold);
        // The 14 extra pixels leave 7 on each side of the count.
        const qreal pillWidth =
            _pill.isEmpty() ? 0 : QFontMetricsF(pillFont).horizontalAdvance(_pill) + 14;
        // Label, gap of 6 and pill are centred as one group. With a width of 120, a label of 60
        // and a pill of 24, the total is 90 and startX is 15. Right to left, the label then starts
        // at 120 - 15 - 60 = 45 and the pill at 45 - 6 - 24 = 15, so the pill follows the label in
        // reading order.
        const qreal total = metrics.horizontalAdvance(text()) + (pillWidth > 0 ? 6 + pillWidth : 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal startX = (width() - total) / 2;
        const qreal labelWidth = metrics.horizontalAdvance(text());
        const QRectF label(rtl ? width() - startX - labelWidth : startX, 0, labelWidth + 1,
                           height());
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(label, Qt::AlignCenter, text());
        if (pillWidth > 0) {
            const QRectF pill(rtl ? label.left() - 6 - pillWidth : label.right() + 6,
                              (height() - 20) / 2.0, pillWidth, 20);
            QColor tint = colors.primary;
            tint.setAlphaF(0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(pill, 12, 12);
            painter.setFont(pillFont);
            // The count stays readable on the pill's tint, and on the hover tint under it.
            painter.setPen(ThemeConfigs::readableAccent(colors.primary, colors, 0.16));
            painter.drawText(pill, Qt::AlignCenter, _pill);
        }
    }

private:
    QString _pill;
};

} // namespace

CaseActivitySwitcher::CaseActivitySwitcher(int entries, bool showingTimeline,
                                           std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), _entries(entries), _showingTimeline(showingTimeline) {
    setObjectName(QStringLiteral("case-activity-switcher"));
    auto *row = new QHBoxLayout(this);
    // The 6 above and 10 below lie outside the track that paintEvent draws; the 3 on each side is
    // the inset of the segments within it.
    row->setContentsMargins(3, 6 + 3, 3, 10 + 3);
    row->setSpacing(4);
    _overview =
        new Segment(QStringLiteral("وضعیت و اقدام‌ها"), {}, !showingTimeline, this);
    _overview->setObjectName(QStringLiteral("case-overview-tab"));
    _timeline = new Segment(QStringLiteral("روند پرونده"), countText(), showingTimeline, this);
    _timeline->setObjectName(QStringLiteral("case-timeline-tab"));
    row->addWidget(_overview, 1);
    row->addWidget(_timeline, 1);
    // The handler is copied into the lambda, and an empty one is skipped. Checking
    // _showingTimeline here is what makes a tap on the selected tab do nothing.
    connect(_overview, &QAbstractButton::clicked, this, [this, onChanged] {
        if (_showingTimeline && onChanged)
            onChanged(false);
    });
    connect(_timeline, &QAbstractButton::clicked, this, [this, onChanged] {
        if (!_showingTimeline && onChanged)
            onChanged(true);
    });
}

QString CaseActivitySwitcher::countText() const {
    // The Persian locale writes the number in Persian digits, so 12 becomes ۱۲.
    return QLocale(QLocale::Persian, QLocale::Iran).toString(_entries);
}

void CaseActivitySwitcher::paintEvent(QPaintEvent *) {
    const Theme &theme = CurrentTheme::get();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.isDark() ? theme.colors.surfaceContainerHighest
                                    : QColor(0xDF, 0xE7, 0xF2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 6, 0, -10), 12, 12);
}

} // namespace kelvora
