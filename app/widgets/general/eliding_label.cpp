#include "widgets/general/eliding_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace kelvora {

namespace {

QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

// A line's blanks at its end take no room where it breaks.
QString withoutTrailingSpace(QString line) {
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

} // namespace

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

void ElidingLabel::setMaximumLines(int lines) {
    lines = std::max(0, lines);
    if (lines == _maximumLines)
        return;
    _maximumLines = lines;
    _cachedWidth = -1;
    updateGeometry();
    update();
}

const ElidingLabel::Layout &ElidingLabel::_layoutFor(int width) const {
    width = std::max(width, 1);
    const QString full = text();
    if (width == _cachedWidth && full == _cachedText && font() == _cachedFont)
        return _cached;
    _cachedWidth = width;
    _cachedText = full;
    _cachedFont = font();
    _cached = {};
    const QFontMetricsF metrics(font());
    if (_maximumLines == 1) {
        const QString line = oneLine(full);
        const QString shown = metrics.elidedText(line, Qt::ElideRight, width);
        _cached.lines << shown;
        _cached.elided = shown != line;
        return _cached;
    }

    QString paragraph = full;
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(paragraph, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        // A line broken inside a word is measured with the letters around it joined; drawn on
        // its own its last letter takes its end form, which can be wider: give that back.
        int columns = line.textLength();
        while (columns > 1 && metrics.horizontalAdvance(
                                  withoutTrailingSpace(paragraph.mid(start, columns))) > width) {
            --columns;
            while (columns > 1 && (paragraph.at(start + columns).isLowSurrogate() ||
                                   paragraph.at(start + columns).isMark()))
                --columns;
        }
        if (columns != line.textLength())
            line.setNumColumns(columns);
        const int end = start + line.textLength();
        if (_maximumLines > 0 && _cached.lines.size() == _maximumLines - 1 &&
            end < paragraph.size()) {
            // The last line allowed, with text still to come: cut what is left to one line.
            const QString rest = oneLine(paragraph.mid(start));
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            _cached.lines << shown;
            _cached.elided = shown != rest;
            break;
        }
        _cached.lines << withoutTrailingSpace(paragraph.mid(start, end - start));
    }
    layout.endLayout();
    return _cached;
}

QStringList ElidingLabel::shownLines() const {
    return _layoutFor(contentsRect().width()).lines;
}

bool ElidingLabel::isElided() const {
    return _layoutFor(contentsRect().width()).elided;
}

QSize ElidingLabel::sizeHint() const {
    // Every line of the text at its natural width.
    const QFontMetricsF metrics(font());
    qreal natural = 0;
    const QStringList paragraphs =
        _maximumLines == 1 ? QStringList{oneLine(text())} : text().split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs)
        natural = std::max(natural, metrics.horizontalAdvance(paragraph));
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(natural)) + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ElidingLabel::minimumSizeHint() const {
    // Room for the ellipsis alone: the rest of the text gives way to the layout.
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

bool ElidingLabel::hasHeightForWidth() const {
    return _maximumLines != 1;
}

int ElidingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines =
        std::max<qsizetype>(1, _layoutFor(width - margins.left() - margins.right()).lines.size());
    return int(lines) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

void ElidingLabel::paintEvent(QPaintEvent *) {
    _updateToolTip();
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect();
    const QStringList lines = _layoutFor(area.width()).lines;
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const int block = int(lines.size()) * lineHeight;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int top = area.top();
    if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - block;
    else if (!(align & Qt::AlignTop))
        top = area.top() + (area.height() - block) / 2;
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setLayoutDirection(layoutDirection());
    const int flags = int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine;
    for (const QString &line : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight), flags, line);
        top += lineHeight;
    }
}

void ElidingLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    // Layouts inside buttons and nested rows do not always ask for the height at a width: the
    // lines the label shows at its width are then held as its minimum, so none is cut through.
    if (_maximumLines != 1) {
        const int needed = heightForWidth(width());
        if (needed != minimumHeight() && (needed > height() || minimumHeight() > needed))
            setMinimumHeight(needed);
    }
    _updateToolTip();
}

void ElidingLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        _cachedWidth = -1;
        updateGeometry();
        _updateToolTip();
    }
}

void ElidingLabel::_updateToolTip() {
    // A tooltip set by someone else is left alone.
    if (!_toolTipOwned && !toolTip().isEmpty())
        return;
    const bool elided = isElided();
    if (elided && toolTip() != text()) {
        setToolTip(text());
        _toolTipOwned = true;
    } else if (!elided && _toolTipOwned) {
        setToolTip({});
        _toolTipOwned = false;
    }
}

} // namespace kelvora
