/*
 * Turns one timeline item into rectangles and shaped text, then paints them or finds the button
 * under a point. The constructor does the work in one pass: a running y moves down through date,
 * header, text blocks, preview and buttons, storing a rectangle at each step. With estimateOnly
 * the same pass counts characters instead of shaping text, so a padding or gap changed for one
 * path must change for the other, or estimated and real heights drift apart. paint() and
 * targetAt() read the same stored rectangles through _mirror, which keeps a button's hit area
 * where it is drawn. The text scale is shared by all layouts and read during construction.
 */
#include "screens/projects/widgets/timeline_card_layout.h"

#include "utils/readable_color.h"

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/projects/painters/dashed_line_painter.h"
#include "utils/case_entry_type_catalog.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/frame_painter.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextLayout>
#include <cmath>

namespace kelvora {

namespace {

// Shared by all layouts and used for the preview's line limit. A layout that already exists keeps
// the limit it was built with, so a new factor shows only after the rows are laid out again.
qreal gTextScale = 1.0;

const QString sparklesIcon = QStringLiteral("auto_awesome");
const QString documentIcon = QStringLiteral("description");
const QString infoIcon = QStringLiteral("info");
const QString calendarIcon = QStringLiteral("calendar_today");
const QString expandIcon = QStringLiteral("unfold_more");
const QString fullTextLabel = QStringLiteral("متن کامل");

constexpr int sidePadding = 16;
constexpr int topPadding = 13;
constexpr int bottomPadding = 14;
constexpr int badgeSize = 28;
constexpr int headerIconSize = 15;
constexpr int headerGap = 8;
constexpr int bodyGap = 10;
constexpr int blockGap = 6;
// Both button heights are added to the row's height in the constructor, for estimates too, so a
// change here moves every later y of the row.
constexpr int fullTextButtonHeight = 28;
constexpr int answerButtonHeight = 32;
constexpr QRgb grey600 = 0xFF757575;
constexpr QRgb grey500 = 0xFF9E9E9E;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Entry type 8 sets a brief request apart from an ordinary question; colour, icon, title, copy
// message and answer label all follow from this one test. An item without a question is never a
// brief.
bool isBrief(const TimelineItem &item) {
    return item.question && item.question->entryTypeId == 8;
}

// Icon glyphs as cached images: shaping a ligature for every icon of every card on every
// frame would cost more than the rest of the card.
void paintIcon(QPainter &painter, const QRectF &rect, const QString &name, IconVariant variant,
               const QColor &color) {
    // The device pixel ratio is part of the cache key because the pixmap holds device pixels: a 16
    // px icon is 24 pixels wide at ratio 1.5, and reusing it on a screen with another ratio would
    // blur it.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = qRound(std::min(rect.width(), rect.height()));
    const QString key = QStringLiteral("timeline-icon-%1-%2-%3-%4-%5")
                            .arg(name)
                            .arg(int(variant))
                            .arg(color.rgba(), 0, 16)
                            .arg(size)
                            .arg(ratio);
    QPixmap icon;
    // The cache may drop entries at any time, so a miss is normal and the icon is drawn again
    // under the same key.
    if (!QPixmapCache::find(key, &icon)) {
        QPixmap pixmap(QSize(size, size) * ratio);
        // Set before the painter opens, so that the drawing below can use logical sizes and still
        // fill all device pixels.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter iconPainter(&pixmap);
        iconPainter.setRenderHint(QPainter::Antialiasing);
        // Painted left to right whatever the row's direction, which is why the key needs no
        // direction.
        MaterialIcons::paint(iconPainter, QRectF(0, 0, size, size), name, variant, color,
                             Qt::LeftToRight);
        // Painting has to end before the pixmap is shared with the local copy and the cache.
        iconPainter.end();
        icon = pixmap;
        QPixmapCache::insert(key, icon);
    }
    // Centred in the rectangle, since the rounded square may be smaller than a rectangle that is
    // not square.
    const QPointF topLeft(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(topLeft, icon);
}

// The card frame as the shapes give it: layered shadow, surface, border and the stripe along
// the start edge.
void paintFrameShapes(QPainter &painter, const QRectF &card, const QColor &cardColor,
                      const QColor &surface, bool hovered, Qt::LayoutDirection direction) {
    constexpr qreal radius = TimelineCardLayout::cardRadius;
    // Layered outlines approximate the soft shadow (card colour at 8 %, 5 down, blur 14).
    painter.setPen(Qt::NoPen);
    // A third of 8 % for each of the three layers: where all overlap, next to the card, they add
    // up to about 8 %, and the shadow fades outwards as fewer layers cover it.
    painter.setBrush(withAlpha(cardColor, 0.08 / 3));
    for (int layer = 1; layer <= 3; ++layer) {
        // Gives spreads of about 2.3, 4.7 and 7 px. The corner radius grows by the same amount,
        // which keeps the layers' corners concentric with the card's.
        const qreal spread = layer * 14.0 / 6;
        painter.drawRoundedRect(card.translated(0, 5).adjusted(-spread, -spread, spread, spread),
                                radius + spread, radius + spread);
    }
    QPainterPath outline;
    // Moved in by half a pixel so that the 1 px border covers whole pixels instead of being
    // smeared over two.
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(QPen(withAlpha(cardColor, hovered ? 0.32 : 0.18), 1));
    painter.setBrush(surface);
    painter.drawPath(outline);
    painter.save();
    // The stripe is a plain rectangle; the clip cuts it to the card's rounded corners. The
    // surrounding save and restore keep the clip from reaching later drawing.
    painter.setClipPath(outline);
    const int stripe = TimelineCardLayout::stripeWidth;
    painter.fillRect(
        RtlMirror(card, direction)(QRectF(card.left(), card.top(), stripe, card.height())),
        cardColor);
    painter.restore();
}

// The card's frame from one nine-slice sample per colour and state: drawing the shapes for
// every card (soft edges over hundreds of lines) cost more than the rest of the card.
void paintFrame(QPainter &painter, const QRectF &card, const QColor &cardColor,
                const QColor &surface, bool hovered, Qt::LayoutDirection direction) {
    // The shadow reaches 8 past the sides and the top, 13 below (5 down, spread 7); the corners
    // hold every rounded part.
    const QMargins reach(8, 8, 8, 13);
    // The widest shadow layer has a corner radius of 16 + 7 = 23, just inside this size. A larger
    // card radius or shadow spread needs a larger corner and reach as well.
    constexpr int corner = 24;
    // Each input that changes the look of the frame has to be in the key, or one card would get
    // another's sample. The card's size is left out because the nine-slice is stretched to it.
    const QString key = QStringLiteral("timeline-card|%1|%2|%3|%4")
                            .arg(cardColor.rgba(), 0, 16)
                            .arg(surface.rgba(), 0, 16)
                            .arg(int(hovered))
                            .arg(int(direction));
    FramePainter::paint(painter, card, {key, reach, corner, true},
                        [&](QPainter &target, const QRectF &at) {
                            paintFrameShapes(target, at, cardColor, surface, hovered, direction);
                        });
}

// Only a note whose catalog entry asks for it gets the round style; questions and system events
// use the filled one.
IconVariant variantFor(const TimelineItem &item) {
    if (item.note && CaseEntryTypeCatalog::byId(item.note->entryTypeId).iconStyle ==
                         CaseEntryTypeInfo::IconStyle::round)
        return IconVariant::round;
    return IconVariant::filled;
}

} // namespace

void TimelineCardLayout::setTextScaleFactor(qreal factor) {
    // Zero, negative and NaN factors all fail the comparison and fall back to 1, so
    // previewMaxLines never divides by zero.
    gTextScale = factor > 0 ? factor : 1;
}

int TimelineCardLayout::previewMaxLines() {
    // At scale 1 a line takes 14 × 1.65 = 23.1 px and 112 / 23.1 = 4.8 gives 4 lines; at 1.5 it
    // takes 34.65 px, giving 3. At scale 5 the quotient is below 1, and the clamp still leaves one
    // line.
    const int lines =
        int(std::floor(previewHeightBudget / (previewPixelSize * gTextScale * previewLineHeight)));
    return std::clamp(lines, 1, 4);
}

QString TimelineCardLayout::cutPreview(const QString &text, bool *wasCut) {
    const QString trimmed = text.trimmed();
    // Measured after trimming, so blanks around the text never cause a cut. A text of exactly 170
    // units stays whole; 171 is cut.
    const bool cut = trimmed.size() > previewCut;
    if (wasCut)
        *wasCut = cut;
    if (!cut)
        return trimmed;
    QString kept = trimmed.left(previewCut);
    // Without this, a cut right after a word would leave a gap before the ellipsis. The result is
    // therefore at most 171 units long, often less.
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept + QStringLiteral("…");
}

// The constructor stores this colour and paint() uses it for the stripe, border, badge, icons and
// buttons. A note item without its note falls back to catalog entry 0, as in the icon and title
// lookups below.
QColor TimelineCardLayout::cardColorFor(const TimelineItem &item) {
    switch (item.type) {
    case TimelineItemType::note:
        return CaseEntryTypeCatalog::byId(item.note ? item.note->entryTypeId : 0).color;
    case TimelineItemType::question:
        return QColor::fromRgba(isBrief(item) ? briefColor : questionColor);
    case TimelineItemType::system:
        break;
    }
    return QColor::fromRgba(systemColor);
}

QString TimelineCardLayout::headerIconFor(const TimelineItem &item) {
    switch (item.type) {
    case TimelineItemType::note:
        return CaseEntryTypeCatalog::byId(item.note ? item.note->entryTypeId : 0).icon;
    case TimelineItemType::question:
        return isBrief(item) ? documentIcon : sparklesIcon;
    case TimelineItemType::system:
        break;
    }
    return infoIcon;
}

QString TimelineCardLayout::headerTitleFor(const TimelineItem &item) {
    switch (item.type) {
    case TimelineItemType::note: {
        // The type name carried by the note wins over the catalog's label, which serves only when
        // that name is missing or empty.
        const QString name = item.note ? item.note->entryTypeName : QString();
        if (!name.isEmpty())
            return name;
        return CaseEntryTypeCatalog::byId(item.note ? item.note->entryTypeId : 0).label;
    }
    case TimelineItemType::question:
        return isBrief(item) ? QStringLiteral("درخواست لایحه") : QStringLiteral("پرسش از کلورا");
    case TimelineItemType::system:
        break;
    }
    return QStringLiteral("رویداد پرونده");
}

TimelineCardLayout::~TimelineCardLayout() = default;

TimelineCardLayout::TextBlock TimelineCardLayout::_estimateText(QStringView text, int pixelSize,
                                                                qreal lineHeight, qreal width,
                                                                int maxLines, qsizetype leading) {
    // Half the pixel size per character is about Vazir's average advance.
    const qreal perLine = std::max<qreal>(1, width / (pixelSize * 0.5));
    int lines = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        // One paragraph's length. `leading` counts for the first paragraph alone, where start is
        // still 0; it stands for a prefix that the real layout puts before the text.
        const qsizetype length = (end < 0 ? text.size() : end) - start + (start ? 0 : leading);
        // An empty paragraph still takes a line, so blank lines and an empty text add height.
        lines += std::max(1, int(std::ceil(qreal(length) / perLine)));
        // Once the limit is passed the exact count no longer matters, so long texts are not
        // scanned to the end.
        if (end < 0 || (maxLines > 0 && lines > maxLines))
            break;
        start = end + 1;
    }
    TextBlock block;
    block.exceeded = maxLines > 0 && lines > maxLines;
    block.lineCount = maxLines > 0 ? std::min(lines, maxLines) : lines;
    block.height = block.lineCount * pixelSize * lineHeight;
    return block;
}

TimelineCardLayout::TextBlock TimelineCardLayout::_layoutText(const QString &text,
                                                              const QFont &font, qreal lineHeight,
                                                              qreal width, int maxLines,
                                                              bool justify,
                                                              const QColor &color) const {
    // Reads the pixel size, so the font must have been set up in pixels; Qt reports -1 for one
    // sized in points.
    const qreal lineStep = font.pixelSize() * lineHeight;
    QString shown = text;
    // QTextLayout breaks lines at the line separator, not at a newline. The replacement keeps the
    // length, so positions in `shown` still match those in `text`.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option;
    option.setTextDirection(_options.direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(justify ? Qt::AlignJustify : Qt::AlignAbsolute | Qt::AlignLeading);

    // Lays out at most `limit` lines, or all of them when it is 0, and reports through `more`
    // whether text was left over. It is a lambda because a cut text is laid out twice.
    auto run = [&](const QString &content, int limit, bool *more) {
        auto layout = std::make_shared<QTextLayout>(content, font);
        layout->setTextOption(option);
        // Keeps the shaped glyphs after endLayout, so repeated paints of a row need not shape its
        // text again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        int count = 0;
        int end = 0;
        while (limit <= 0 || count < limit) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            // The width comes first: it decides which characters the line takes and how high it
            // is, and both are read below.
            line.setLineWidth(width);
            // Centres the line's natural height in its step, so that the spacing follows
            // lineHeight and not the font's own metrics. With 14 px and 1.65, line n starts its
            // slot at n × 23.1.
            line.setPosition(QPointF(0, count * lineStep + (lineStep - line.height()) / 2));
            end = line.textStart() + line.textLength();
            ++count;
        }
        layout->endLayout();
        if (more)
            *more = end < content.size();
        return layout;
    };

    TextBlock block;
    block.color = color;
    bool more = false;
    block.layout = run(shown, maxLines, &more);
    if (more && block.layout->lineCount() > 0) {
        // Cut the last line and end it with an ellipsis.
        const QTextLine last = block.layout->lineAt(block.layout->lineCount() - 1);
        // Everything from the last visible line on, joined into one line. The "…" added below
        // makes sure the cut shows even when the joined rest happens to fit the width.
        QString rest = shown.mid(last.textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString elided =
            QFontMetricsF(font).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        // Earlier lines keep their text and only the last one changes. The limit is passed again
        // in case the elided line wraps; the overflow is already known, so it is not asked for.
        block.layout = run(shown.left(last.textStart()) + elided, maxLines, nullptr);
        block.exceeded = true;
    }
    block.lineCount = block.layout->lineCount();
    block.height = block.lineCount * lineStep;
    return block;
}

namespace {

// The line height of the date above a card: one font lookup for every estimated row.
qreal dateLineHeight() {
    // Measured on first use and kept for the life of the process.
    static const qreal height = QFontMetricsF(AppFonts::vazir(11)).height();
    return height;
}

} // namespace

TimelineCardLayout::TimelineCardLayout(const TimelineItem &item, int width, const Options &options)
    : _width(width), _options(options) {
    const bool estimate = options.estimateOnly;
    const bool system = item.type == TimelineItemType::system;
    // The date, marker and body text colours are fixed during construction, while paint() reads
    // the theme anew for the surface and title. After a theme change the rows have to be rebuilt
    // to match.
    const ColorScheme &colors = CurrentTheme::get().colors;
    // Nothing in this block affects the height, so an estimate skips the copies and lookups.
    if (!estimate) {
        _item = item;
        _cardColor = cardColorFor(item);
        _headerIcon = headerIconFor(item);
        _headerTitle = headerTitleFor(item);
        if (item.note) {
            _copyText = item.note->content;
            _copyMessage = QStringLiteral("متن یادداشت کپی شد");
        } else if (item.question) {
            _copyText = item.question->question;
            _copyMessage = isBrief(item) ? QStringLiteral("متن درخواست لایحه کپی شد")
                                         : QStringLiteral("متن پرسش کپی شد");
        }
        _markerIcon = system ? infoIcon : calendarIcon;
        _markerColor = system ? QColor::fromRgba(systemColor) : colors.primary;
    }

    qreal y = 0;
    qreal cardLeft = 0;
    if (options.showTimelineMarker) {
        cardLeft = markerColumn;
        _markerIconRect = QRectF((markerColumn - 22) / 2.0, 2, 22, 22);
        y = 6;
        // The estimate takes the date font's height once (the real layout measures it again).
        const qreal dateHeight =
            estimate ? dateLineHeight() : QFontMetricsF(AppFonts::vazir(11)).height();
        if (!estimate) {
            _dateText = JalaliDateUtils::formatDateTime(item.date);
            _dateColor = options.isLast ? QColor::fromRgba(colors.dark ? grey500 : grey600)
                                        : colors.onSurface;
        }
        _date = QRectF(cardLeft, y, width - cardLeft, dateHeight);
        y += dateHeight + 4;
    }
    const qreal cardTop = y;
    const qreal innerLeft = cardLeft + sidePadding;
    // Width 400 with the marker gives 400 − 40 − 32 = 328. The floor of 40 keeps the text width
    // positive when the row is very narrow.
    const qreal innerWidth = std::max<qreal>(40, width - cardLeft - 2 * sidePadding);
    y += topPadding;

    // Header row: badge, title, then the copy and edit buttons at the end side.
    const bool copyable = !system;
    const bool editable = item.type == TimelineItemType::note && options.hasEditHandler;
    // A row with a 32 px button is higher than the 28 px badge, which is then centred 2 px down.
    // System rows have no buttons and use the badge's height.
    const qreal headerHeight = (copyable || editable) ? compactButton : badgeSize;
    _badge = QRectF(innerLeft, y + (headerHeight - badgeSize) / 2, badgeSize, badgeSize);
    // Buttons are placed from the end side inwards and the title gets what is left. For width 400
    // with the marker: edit 352 to 384, copy 316 to 348, title 92 to 316.
    qreal end = innerLeft + innerWidth;
    if (editable) {
        _edit = QRectF(end - compactButton, y, compactButton, compactButton);
        end -= compactButton + 4;
    }
    if (copyable) {
        _copy = QRectF(end - compactButton, y, compactButton, compactButton);
        end -= compactButton;
    }
    const qreal titleLeft = _badge.right() + headerGap;
    _title = QRectF(titleLeft, y, std::max<qreal>(0, end - titleLeft), headerHeight);
    y += headerHeight + bodyGap;

    // Puts a block at the current y and moves y past it, so the order of the calls is the order on
    // the card. Gaps between blocks are added by the caller.
    auto addBlock = [&](TextBlock block) {
        block.origin = QPointF(innerLeft, y);
        y += block.height;
        _blocks.push_back(std::move(block));
    };

    const bool fullText = options.showFullText;
    const int maxLines = previewMaxLines();
    if (item.note) {
        const NoteModel &note = *item.note;
        const QStringView title = note.title ? QStringView(*note.title).trimmed() : QStringView();
        if (!title.isEmpty()) {
            addBlock(estimate ? _estimateText(title, 13, 1.5, innerWidth, 0)
                              : _layoutText(title.toString(), AppFonts::vazir(13, QFont::Bold), 1.5,
                                            innerWidth, 0, false, colors.onSurface));
            y += blockGap;
        }
        if (note.sourceFileName && !note.sourceFileName->isEmpty()) {
            const QString prefix = QStringLiteral("فایل منبع: ");
            // The prefix is passed as a length only, which spares the estimate the joined string.
            addBlock(estimate ? _estimateText(*note.sourceFileName, 12, 1.5, innerWidth, 0,
                                              prefix.size())
                              : _layoutText(prefix + *note.sourceFileName, AppFonts::vazir(12), 1.5,
                                            innerWidth, 0, false, colors.onSurfaceVariant));
            y += blockGap;
        }
    }
    // Traced for an estimated system row of width 400 without marker and a 100-character
    // description: 368 px hold about 52.6 characters, so 2 lines or 44.8 px; 13 + 28 + 10 + 44.8 +
    // 14 = 109.8, rounded up to 110.
    if (system) {
        const QString description = item.description.value_or(QString());
        addBlock(estimate ? _estimateText(description, 14, 1.6, innerWidth, 0)
                          : _layoutText(description, AppFonts::vazir(14), 1.6, innerWidth, 0, false,
                                        colors.onSurfaceVariant));
    } else {
        // An item that is not a system event must carry a note or a question; without a note the
        // question is read unconditionally.
        const QString &text = item.note ? item.note->content : item.question->question;
        bool cut = false;
        if (estimate) {
            // The preview's cut, as cutPreview makes it, without making the string.
            QStringView shown = QStringView(text).trimmed();
            cut = shown.size() > previewCut;
            if (cut)
                shown = shown.left(previewCut + 1); // with the "…"
            _preview = _estimateText(shown, previewPixelSize, previewLineHeight, innerWidth,
                                     fullText ? 0 : maxLines);
        } else {
            // With showFullText nothing is cut and no line limit applies, so `cut` stays false and
            // the full-text button below never appears.
            _previewText = fullText ? text.trimmed() : cutPreview(text, &cut);
            _preview =
                _layoutText(_previewText, AppFonts::vazir(previewPixelSize), previewLineHeight,
                            innerWidth, fullText ? 0 : maxLines, true, colors.onSurface);
        }
        _preview.origin = QPointF(innerLeft, y);
        y += _preview.height;
        // Two things can shorten a note: the character cut, or the line limit when short lines or
        // a narrow card use it up first. Either one brings the button. Questions get none, since
        // they have the answer button.
        if (item.note && !fullText && (cut || _preview.exceeded)) {
            y += 8;
            // Only the height counts for an estimate: the label is not measured.
            const qreal buttonWidth = estimate
                                          ? 0
                                          : 8 + 16 + 4 +
                                                QFontMetricsF(AppFonts::vazir(12, QFont::DemiBold))
                                                    .horizontalAdvance(fullTextLabel) +
                                                8;
            _fullText = QRectF(innerLeft, y, buttonWidth, fullTextButtonHeight);
            y += fullTextButtonHeight;
        }
        if (item.question) {
            y += 12;
            qreal buttonWidth = 0;
            if (!estimate) {
                _answerLabel = isBrief(item) ? QStringLiteral("نمایش لایحه")
                                             : QStringLiteral("نمایش پاسخ کلورا");
                // Padding, icon, gap, label, padding. paint() places icon and label with the same
                // 12, 16 and 6, so the numbers must be changed in both places.
                buttonWidth = 12 + 16 + 6 +
                              QFontMetricsF(AppFonts::vazir(11, QFont::DemiBold))
                                  .horizontalAdvance(_answerLabel) +
                              12;
            }
            _answer =
                QRectF(innerLeft + innerWidth - buttonWidth, y, buttonWidth, answerButtonHeight);
            y += answerButtonHeight;
        }
    }
    y += bottomPadding;
    // The card ends here; the space added next belongs to the row, not to the card.
    _card = QRectF(cardLeft, cardTop, width - cardLeft, y - cardTop);
    if (options.showTimelineMarker)
        y += options.isLast ? 20 : 25;
    // Rounded up so that a fractional height never clips the bottom of the row.
    _height = int(std::ceil(y));
    if (options.showTimelineMarker && !options.isLast)
        _connector = QRectF(0, 24, markerColumn, _height - 24);
}

QRectF TimelineCardLayout::_mirror(const QRectF &rect) const {
    // A part that was never placed stays a null rectangle, so callers can still tell that it is
    // absent.
    if (rect.isNull())
        return rect;
    return RtlMirror(QRectF(0, 0, _width, 0), _options.direction)(rect);
}

QRectF TimelineCardLayout::targetRect(Target target) const {
    switch (target) {
    case Target::copy:
        return _mirror(_copy);
    case Target::edit:
        return _mirror(_edit);
    case Target::fullText:
        return _mirror(_fullText);
    case Target::answer:
        return _mirror(_answer);
    case Target::none:
        break;
    }
    return {};
}

TimelineCardLayout::Target TimelineCardLayout::targetAt(const QPointF &point) const {
    // Absent parts have empty rectangles and are skipped. The point must be in the row's own
    // coordinates, with the origin at its top left corner.
    for (Target target : {Target::copy, Target::edit, Target::fullText, Target::answer}) {
        const QRectF rect = targetRect(target);
        if (!rect.isEmpty() && rect.contains(point))
            return target;
    }
    return Target::none;
}

// Draws at the painter's origin, so the caller moves the painter to the row first. It needs a
// layout built without estimateOnly: an estimate holds no shaped text, labels or card colour.
void TimelineCardLayout::paint(QPainter &painter, bool hovered, Target hoveredTarget) const {
    const ColorScheme &colors = CurrentTheme::get().colors;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Absolute: the rectangles are already mirrored, the alignment must not be flipped again.
    const Qt::Alignment start = RtlMirror(QRectF(), _options.direction).start();

    if (_options.showTimelineMarker) {
        if (!_connector.isNull()) {
            painter.save();
            const QRectF area = _mirror(_connector);
            // The dashed line painter is given only a size, so the origin is moved to the
            // connector and restored afterwards.
            painter.translate(area.topLeft());
            DashedLinePainter(withAlpha(_markerColor, 0.4)).paint(painter, area.size());
            painter.restore();
        }
        paintIcon(painter, _mirror(_markerIconRect), _markerIcon, IconVariant::filled,
                  _markerColor);
        painter.setFont(AppFonts::vazir(11));
        painter.setPen(_dateColor);
        // Digits, slashes and colons have no direction of their own: the line's direction is
        // given, so date and time keep their order whatever painter draws them.
        const int textDirection = _options.direction == Qt::RightToLeft ? Qt::TextForceRightToLeft
                                                                        : Qt::TextForceLeftToRight;
        painter.drawText(_mirror(_date), int(start | Qt::AlignVCenter) | textDirection, _dateText);
    }

    // Card frame: shadow, surface, border and the stripe along the start edge.
    paintFrame(painter, _mirror(_card), _cardColor, colors.surface, hovered, _options.direction);

    // Header.
    const QRectF badge = _mirror(_badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(_cardColor, 0.12));
    painter.drawEllipse(badge);
    const QRectF iconRect(badge.center() - QPointF(headerIconSize / 2.0, headerIconSize / 2.0),
                          QSizeF(headerIconSize, headerIconSize));
    paintIcon(painter, iconRect, _headerIcon, variantFor(_item), _cardColor);
    const QFont titleFont = AppFonts::vazir(11, QFont::Bold);
    painter.setFont(titleFont);
    // Text in the entry's colour: a tone of it that reads on the card (lighter on dark cards,
    // darker on light ones).
    const QColor textColor = colors.dark
                                 ? ThemeConfigs::readableAccent(_cardColor, colors)
                                 : ReadableColor::on(_cardColor, colors.surfaceContainerHighest);
    painter.setPen(textColor);
    const QRectF title = _mirror(_title);
    // Elided to the width left by the buttons, so a long type name ends before the copy button.
    painter.drawText(
        title, int(start | Qt::AlignVCenter),
        QFontMetricsF(titleFont).elidedText(_headerTitle, Qt::ElideRight, title.width()));
    // A button the row lacks has an empty rectangle and is skipped. The 32 px hit area is inset by
    // 8 on each side, leaving a 16 px icon.
    auto iconButton = [&](Target target, const QString &icon) {
        const QRectF rect = targetRect(target);
        if (rect.isEmpty())
            return;
        if (hoveredTarget == target) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(_cardColor, 0.1));
            painter.drawEllipse(rect);
        }
        paintIcon(painter, rect.adjusted(8, 8, -8, -8), icon, IconVariant::outlined, _cardColor);
    };
    iconButton(Target::copy, MaterialIcons::contentCopy);
    iconButton(Target::edit, MaterialIcons::edit);

    // Body blocks.
    auto drawBlock = [&](const TextBlock &block, qreal width) {
        // System rows never fill _preview, so its layout is null here.
        if (!block.layout)
            return;
        painter.setPen(block.color);
        const QRectF area = _mirror(QRectF(block.origin, QSizeF(width, block.height)));
        block.layout->draw(&painter, area.topLeft());
    };
    // Equals the width the text was laid out with, unless the constructor's floor of 40 applied.
    // It is needed to mirror the block as a whole; the line breaks are already fixed.
    const qreal innerWidth = _card.width() - 2 * sidePadding;
    for (const TextBlock &block : _blocks)
        drawBlock(block, innerWidth);
    drawBlock(_preview, innerWidth);

    if (!_fullText.isNull()) {
        const QRectF rect = targetRect(Target::fullText);
        if (hoveredTarget == Target::fullText) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(_cardColor, 0.08));
            painter.drawRoundedRect(rect, 8, 8);
        }
        // Icon, then label, from the button's start side.
        const RtlMirror inButton(rect, _options.direction);
        const QRectF icon = inButton(QRectF(rect.left() + 8, rect.center().y() - 8, 16, 16));
        paintIcon(painter, icon, expandIcon, IconVariant::filled, _cardColor);
        painter.setFont(AppFonts::vazir(12, QFont::DemiBold));
        painter.setPen(textColor);
        const QRectF label = inButton(rect.adjusted(8 + 16 + 4, 0, -8, 0));
        painter.drawText(label, int(start | Qt::AlignVCenter), fullTextLabel);
    }
    if (!_answer.isNull()) {
        const QRectF rect = targetRect(Target::answer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hoveredTarget == Target::answer ? _cardColor.lighter(115) : _cardColor);
        painter.drawRoundedRect(rect, 10, 10);
        const RtlMirror inButton(rect, _options.direction);
        const QRectF icon = inButton(QRectF(rect.left() + 12, rect.center().y() - 8, 16, 16));
        paintIcon(painter, icon, sparklesIcon, IconVariant::filled, Qt::white);
        painter.setFont(AppFonts::vazir(11, QFont::DemiBold));
        painter.setPen(Qt::white);
        const QRectF label = inButton(rect.adjusted(12 + 16 + 6, 0, -12, 0));
        painter.drawText(label, int(start | Qt::AlignVCenter), _answerLabel);
    }
    painter.restore();
}

} // namespace kelvora
