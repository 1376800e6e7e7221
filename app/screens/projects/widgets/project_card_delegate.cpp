/*
 * Measures and paints the cards of a project list, and caches at several levels to keep scrolling
 * cheap. Text widths are kept in the model's card texts, wrapped lines in the delegate, and small
 * painted pieces in QPixmapCache. sizeHint goes through cardHeight, which decides line counts with
 * the same helpers as paint; the two must stay in step or the content no longer fits its row.
 * paint lays the card out left to right and mirrors the rectangles for the reading direction.
 * warmUp can be called beforehand, step by step.
 */
#include "screens/projects/widgets/project_card_delegate.h"

#include "configs/theme.h"
#include "screens/projects/painters/project_card_divider_painter.h"
#include "screens/projects/painters/project_status_badge_painter.h"
#include "screens/projects/widgets/project_list_model.h"
#include "utils/case_status_utils.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/focus_ring.h"
#include "widgets/general/frame_painter.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"
#include "widgets/general/soft_card_shadow.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

const QString personIcon = QStringLiteral("person");
const QString courtIcon = QStringLiteral("account_balance");
const QString clockIcon = QStringLiteral("schedule");
// The two leading blanks are the gap after the clock icon, since the text's rectangle starts right
// at the icon's edge.
const QString footerLabel = QStringLiteral("  آخرین به‌روزرسانی: ");
const QString detailsLabel = QStringLiteral("نمایش جزئیات");
constexpr qreal footerIconSize = 14;
constexpr qreal detailsArrowSize = 16;
constexpr qreal detailsArrowGap = 4;
constexpr qreal detailsButtonPadding = 8;

qreal lineSpacing(const QFont &font) {
    return QFontMetricsF(font).lineSpacing();
}

// A negative cache means "not measured yet"; the width is then stored in the caller's field. An
// empty text measures 0 and so counts as measured. The cache knows neither text nor font, so a
// field must always be used with the same pair.
float measured(float &cache, const QString &text, const QFont &font) {
    if (cache < 0)
        cache = float(QFontMetricsF(font).horizontalAdvance(text));
    return cache;
}

// A text takes one line when it fits the width, else it wraps and is held to two lines.
int linesFor(float advance, qreal width) {
    // No layout is needed to count: a text wider than one line needs a second, and maxLines holds
    // it there. At a width of 280, an advance of 280 takes one line and 281 takes two.
    return advance <= width ? 1 : ProjectCardDelegate::maxLines;
}

// Declared ahead because titleWidth needs it and the definition stands further down.
QSizeF pillSize(const QString &status);

// The title gets what the pill leaves, so a longer status can push the same title onto a second
// line. cardHeight and paint both take the width from here.
qreal titleWidth(qreal cardWidth, const QString &status) {
    return cardWidth - 2 * ProjectCardDelegate::padding - pillSize(status).width() -
           ProjectCardDelegate::titleGap;
}

// Shared by the client and court rows, for measuring as well as for wrapping.
qreal detailTextWidth(qreal cardWidth) {
    return cardWidth - 2 * ProjectCardDelegate::padding - ProjectCardDelegate::detailIconSize -
           ProjectCardDelegate::detailIconGap;
}

// The mirror is built over an empty rectangle because just its start side is wanted here, not a
// position.
QTextOption linesOption(Qt::LayoutDirection direction) {
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(RtlMirror(QRectF(), direction).start());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// `text` wrapped into at most `maxLines` lines of a width, the last one elided when text
// remains; aligned to the start side of the direction.
struct WrappedText {
    // Null until the text has been wrapped; paint tests this to wrap once and reuse the result.
    std::shared_ptr<QTextLayout> layout;
    int drawn = 0;  // lines drawn from the layout; an elided last line is drawn apart
    QString elided; // that line, empty when the text fits
    qreal elidedTop = 0;
};

} // namespace

// The texts of one card laid out for one width: kept while the card is in view, so repainting
// it (scrolling, hover) shapes nothing again.
struct ProjectCardDelegate::CardLines {
    WrappedText title;
    WrappedText client;
    WrappedText court;
    QString update; // the footer's date line, elided to its room
    // Width for which `update` was elided. The -1 differs from any real room, so the first paint
    // elides the text.
    qreal updateWidth = -1;
};

namespace {

// A text needing three lines with two allowed gives `drawn` 1, `elided` holding everything from
// the second line's start, cut to the width, and `elidedTop` one spacing down. A text that fits
// leaves `elided` empty and counts all its lines in `drawn`.
WrappedText wrapText(const QString &text, const QFont &font, qreal width, int maxLines,
                     Qt::LayoutDirection direction) {
    WrappedText wrapped;
    wrapped.layout = std::make_shared<QTextLayout>(text, font);
    QTextLayout &layout = *wrapped.layout;
    layout.setTextOption(linesOption(direction));
    const QFontMetricsF metrics(font);
    // Lines are stepped by the font's line spacing, not by the height of the laid-out line, to
    // match the line count times spacing used for the card's height.
    const qreal spacing = metrics.lineSpacing();
    layout.beginLayout();
    qreal y = 0;
    for (int count = 0; count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // This line stays in the layout without a position and is not counted in `drawn`, so
        // drawWrapped leaves it out and draws the elided string in its place.
        if (count == maxLines - 1 && end < text.size()) {
            // Text remains after the last allowed line: that line ends with an ellipsis.
            wrapped.elided = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        line.setPosition(QPointF(0, y));
        y += spacing;
        ++wrapped.drawn;
    }
    layout.endLayout();
    wrapped.elidedTop = y;
    return wrapped;
}

// The lines were aligned within the width given to wrapText, so `rect` must have that same width;
// only its top left corner is used to shift them.
void drawWrapped(QPainter &painter, const QRectF &rect, const WrappedText &wrapped,
                 const QFont &font, const QColor &color, Qt::LayoutDirection direction) {
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    for (int i = 0; i < wrapped.drawn; ++i)
        wrapped.layout->lineAt(i).draw(&painter, rect.topLeft());
    if (!wrapped.elided.isEmpty()) {
        // Wrapping is switched off because a rounding difference in the elided text's width could
        // otherwise send its last word to another line.
        QTextOption single = linesOption(direction);
        single.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(rect.left(), rect.top() + wrapped.elidedTop, rect.width(),
                                QFontMetricsF(font).lineSpacing()),
                         wrapped.elided, single);
    }
    painter.restore();
}

// Pieces every card draws alike (the status pill, the icons, the details button) are painted
// once into an image and copied afterwards: shaping the same words and filling the same soft
// shapes for every card on every frame cost more than the rest of the card. The image is
// painted at the piece's position within a device pixel, so the copy lands on the same pixels
// as painting in place. `draw` paints into the rectangle it is given.
template <typename Draw>
void drawCached(QPainter &painter, const QRectF &rect, const QString &key, Draw &&draw) {
    // The device transform includes the device pixel ratio, so its scale tells how many device
    // pixels one logical unit takes.
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = transform.m11();
    // A copy is used only under plain translation and one equal, positive scale. Rotated, sheared,
    // mirrored or unevenly scaled painters get the piece drawn directly.
    if (transform.type() > QTransform::TxScale || ratio <= 0 || transform.m22() != ratio) {
        draw(painter, rect);
        return;
    }
    constexpr int margin = 2; // device pixels around the piece for antialiased edges
    const QPointF device = transform.map(rect.topLeft());
    // The position is split into a whole device pixel, where the copy will go, and the rest, which
    // is painted into the image: 10.25 becomes pixel 10 and a fraction of 16 / 64.
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    // Within-pixel offset in 64ths, as the glyph positions are kept.
    const int fractionX = int(std::lround((device.x() - whole.x()) * 64)) % 64;
    const int fractionY = int(std::lround((device.y() - whole.y()) * 64)) % 64;
    // Size, fractions and scale are added here; whatever else changes the look, such as colour,
    // name or direction, must be in the caller's `key`, or an outdated picture would be copied.
    const QString fullKey = QStringLiteral("case-card-piece|%1|%2x%3|%4|%5|%6")
                                .arg(key)
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(fractionX)
                                .arg(fractionY)
                                .arg(ratio);
    QPixmap cached;
    if (!QPixmapCache::find(fullKey, &cached)) {
        // One more pixel makes room for the fraction and two on each side for soft edges: a piece
        // 18 wide at ratio 1.5 gets 27 + 1 + 4 = 32 pixels.
        const QSize size(int(std::ceil(rect.width() * ratio)) + 1 + 2 * margin,
                         int(std::ceil(rect.height() * ratio)) + 1 + 2 * margin);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter piece(&image);
        // A new painter starts with defaults, so hints and layout direction are carried over. Pen,
        // brush and font are not: `draw` has to set those itself.
        piece.setRenderHints(painter.renderHints());
        piece.setLayoutDirection(painter.layoutDirection());
        // Margin and fraction are device pixels and are divided back into logical units: at ratio
        // 2 a fraction of 16 / 64 gives (2 + 0.25) / 2 = 1.125.
        const QPointF origin((margin + fractionX / 64.0) / ratio,
                             (margin + fractionY / 64.0) / ratio);
        draw(piece, QRectF(origin, rect.size()));
        // The painter has to finish with the image before the image is turned into a pixmap.
        piece.end();
        cached = QPixmap::fromImage(image);
        // The insert may be refused, for instance when the piece is larger than the cache; the
        // local pixmap is drawn below either way.
        QPixmapCache::insert(fullKey, cached);
    }
    // Steps back by the margin in device pixels before mapping to logical units, so the image's
    // first pixel meets a whole device pixel and the copy needs no resampling.
    const QPointF target = transform.inverted().map(whole - QPointF(margin, margin));
    painter.drawPixmap(target, cached);
}

// The card's frame as the shapes give it: the soft shadow, the surface and the border.
void paintFrameShapes(QPainter &painter, const QRectF &card, const CardShadow &shadow,
                      const QColor &background, const QColor &border) {
    // Shadow, then surface and border in one stroke. The half-unit inset keeps the border, 1 wide,
    // inside the card.
    shadow.paint(painter, card, ProjectCardDelegate::cornerRadius);
    painter.setPen(QPen(border, 1));
    painter.setBrush(background);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), ProjectCardDelegate::cornerRadius,
                            ProjectCardDelegate::cornerRadius);
}

// The card's frame from one nine-slice sample per colours: the shadow's blur and the
// antialiased border, drawn for every card, were most of a frame's time.
void paintFrame(QPainter &painter, const QRectF &card, const CardShadow &shadow,
                const QColor &background, const QColor &border) {
    // How far the shadow reaches past the card's sides, above and below it.
    const int reach = int(std::ceil(shadow.extent())) + 2;
    constexpr int corner = 40; // the rounded corners and the blur around them
    // The card's size is left out of the key because a nine-slice sample is stretched to any size;
    // a change of theme colours gives a new key by itself.
    const QString key = QStringLiteral("case-card|%1|%2|%3|%4")
                            .arg(background.rgba(), 0, 16)
                            .arg(border.rgba(), 0, 16)
                            .arg(shadow.color.rgba(), 0, 16)
                            .arg(shadow.blurRadius);
    FramePainter::paint(painter, card, {key, QMargins(reach, reach, reach, reach), corner},
                        [&](QPainter &target, const QRectF &at) {
                            paintFrameShapes(target, at, shadow, background, border);
                        });
}

// The pill's size measures its label: the same few statuses on every card.
QSizeF pillSize(const QString &status) {
    // The cache is shared by all cards. It is emptied once it holds more than 64 entries, and that
    // happens before the insert, which gives `found` a valid iterator again.
    static QHash<QString, QSizeF> sizes;
    auto found = sizes.find(status);
    if (found == sizes.end()) {
        if (sizes.size() > 64)
            sizes.clear();
        found = sizes.insert(status, ProjectStatusBadgePainter::size(status));
    }
    return *found;
}

void paintIcon(QPainter &painter, const QRectF &rect, const QString &name, IconVariant variant,
               const QColor &color, Qt::LayoutDirection direction) {
    // Position and size are left to drawCached; the direction is in the key because an icon may be
    // drawn differently for right-to-left.
    const QString key = QStringLiteral("icon|%1|%2|%3|%4")
                            .arg(name)
                            .arg(int(variant))
                            .arg(color.rgba(), 0, 16)
                            .arg(int(direction));
    drawCached(painter, rect, key, [&](QPainter &target, const QRectF &at) {
        MaterialIcons::paint(target, at, name, variant, color, direction);
    });
}

} // namespace

ProjectCardDelegate::ProjectCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

ProjectCardDelegate::~ProjectCardDelegate() = default;

// Draws the sample text in one font per call, so a caller can count up from 0 until false comes
// back and spread the cost over several moments. There are five steps, 0 to 4. The list has to
// hold the fonts the cards use; a font missing here is first met while a card is painted.
bool ProjectCardDelegate::warmUp(int step) {
    QFont button = footerFont();
    button.setWeight(QFont::DemiBold);
    const QFont fonts[] = {titleFont(), detailFont(), footerFont(), button,
                           AppFonts::vazir(ProjectStatusBadgePainter::fontPixelSize, QFont::Bold)};
    if (step < 0 || step >= int(std::size(fonts)))
        return false;
    // Every letter alone, first, in the middle and last (joined by tatweels), then the digits.
    static const QString sample = [] {
        const QString letters = QStringLiteral("اآأبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیئؤةء");
        const QChar join(0x0640);
        QString text;
        for (const QChar letter : letters)
            text += letter + QStringLiteral(" ") + letter + join + join + letter + join + join +
                    letter + QStringLiteral(" ");
        return text + QStringLiteral("۰۱۲۳۴۵۶۷۸۹ 0123456789 ،:/-()«»؟.");
    }();
    // The window's surface is an image of this format: its glyphs are cached alike.
    QImage image(QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setFont(fonts[step]);
    painter.drawText(QPointF(0, 4), sample);
    return true;
}

// This font and the two below are created on first use and kept. The widths stored in the card
// texts rely on that, as they are not measured again for another font.
QFont ProjectCardDelegate::titleFont() {
    static const QFont font = AppFonts::vazir(15, QFont::Bold);
    return font;
}

QFont ProjectCardDelegate::detailFont() {
    static const QFont font = AppFonts::vazir(13);
    return font;
}

QFont ProjectCardDelegate::footerFont() {
    static const QFont font = AppFonts::vazir(12);
    return font;
}

// The title's width alone decides. An estimated cardHeight leaves it negative, so a row stays
// unmeasured until an exact height is asked for or the card is painted.
bool ProjectCardDelegate::isMeasured(const ProjectListModel &model, int row) {
    return model.cardTexts(row).titleAdvance >= 0;
}

// With `estimate` set, an unmeasured title is judged by its length times the average character
// width, for example 40 * 7.5 = 300, and the guess is not stored. A title already measured is used
// exactly. The widths are written through a const model, as a cache that leaves its content alone.
int ProjectCardDelegate::cardHeight(const ProjectListModel &model, int row, qreal width,
                                    bool estimate) {
    const ProjectModel &project = model.project(row);
    const ProjectListModel::CardTexts &texts = model.cardTexts(row);
    static const qreal averageTitleChar = QFontMetricsF(titleFont()).averageCharWidth();
    const float titleAdvance = estimate && texts.titleAdvance < 0
                                   ? float(project.title.size() * averageTitleChar)
                                   : measured(texts.titleAdvance, project.title, titleFont());
    const int titleLines = linesFor(titleAdvance, titleWidth(width, project.status));
    const qreal detailWidth = detailTextWidth(width);
    // Client and court get their real widths even when estimating; just the title is guessed.
    if (texts.clientAdvance < 0)
        texts.clientAdvance = model.detailAdvance(texts.client, detailFont());
    if (texts.courtAdvance < 0)
        texts.courtAdvance = model.detailAdvance(texts.court, detailFont());
    const int clientLines = linesFor(texts.clientAdvance, detailWidth);
    const int courtLines = linesFor(texts.courtAdvance, detailWidth);
    // The fonts never change: their line spacings are read once.
    static const qreal titleSpacing = lineSpacing(titleFont());
    static const qreal detailLine = lineSpacing(detailFont());
    // The pill stands beside the title, so a short title still gets at least the pill's height.
    const qreal titleBlock = std::max(titleLines * titleSpacing, ProjectStatusBadgePainter::height);
    // The terms follow the steps by which paint moves `y` down the card. A gap or row added there
    // must be added here too, or the footer would leave the row.
    const qreal height = padding + titleBlock + sectionGap + clientLines * detailLine + rowGap +
                         courtLines * detailLine + sectionGap + dividerHeight + footerHeight +
                         bottomPadding;
    // Rounded up, so that a fraction does not cut the lowest row: 147.2 gives 148.
    return int(std::ceil(height));
}

QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    // The rows are read straight from ProjectListModel, so the view must use that model itself.
    // With another one, including a proxy in between, the default hint is used and paint draws
    // nothing.
    const auto *model = qobject_cast<const ProjectListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    // The width is taken from option.rect, so the caller has to fill it in first: it decides the
    // wrapping and through that the height.
    return QSize(option.rect.width(), cardHeight(*model, index.row(), option.rect.width()));
}

ProjectCardDelegate::CardLines &
ProjectCardDelegate::_cardLines(const ProjectListModel &model, int row, qreal width,
                                Qt::LayoutDirection direction) const {
    // A new list (another model or a reload) makes every kept line stale.
    if (&model != _linesModel || model.generation() != _linesGeneration) {
        // Lines are dropped before the lookup, as an old key could otherwise return the texts of
        // another list.
        _lines.clear();
        _linesModel = &model;
        _linesGeneration = model.generation();
    }
    // The key packs the source row into the upper 32 bits, the width in quarter units above bit 0,
    // and the direction into bit 0. A width of 360.25 gives 1441, shifted 2882, and 2883 for
    // right-to-left. Widths closer than a quarter unit can share an entry.
    const quint64 key = (quint64(quint32(model.sourceRow(row))) << 32) |
                        (quint64(quint32(std::lround(width * 4))) << 1) |
                        (direction == Qt::RightToLeft ? 1 : 0);
    auto found = _lines.find(key);
    if (found == _lines.end()) {
        // A few window-fulls are kept; scrolling far lays the new cards out again.
        if (_lines.size() >= keptCardLines)
            _lines.clear();
        // A new entry starts empty and paint fills it in. The returned reference is good until the
        // lines are next cleared, so it should not be kept beyond one paint.
        found = _lines.insert(key, std::make_shared<CardLines>());
    }
    return **found;
}

// The rectangle comes back already mirrored, in the view's coordinates. It reaches its own inner
// padding past the card's content edge, so that the arrow inside, not the button's edge, lines up
// with the content.
QRectF ProjectCardDelegate::detailsButtonRect(const QRectF &card, Qt::LayoutDirection direction) {
    static const qreal width = QFontMetricsF(footerFont()).horizontalAdvance(detailsLabel) +
                               detailsArrowGap + detailsArrowSize + 2 * detailsButtonPadding;
    const QRectF rect(card.right() - padding - width + detailsButtonPadding,
                      card.bottom() - bottomPadding - footerHeight, width, footerHeight);
    return RtlMirror(card, direction)(rect);
}

void ProjectCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    const auto *model = qobject_cast<const ProjectListModel *>(index.model());
    if (!model)
        return;
    const int row = index.row();
    const ProjectModel &project = model->project(row);
    const ProjectListModel::CardTexts &texts = model->cardTexts(row);
    const Theme &theme = CurrentTheme::get();
    const ColorScheme &colors = theme.colors;
    const Qt::LayoutDirection direction = option.direction;
    const QRectF card = QRectF(option.rect);
    // Laid out left to right, mirrored once for the reading direction.
    const RtlMirror visual(card, direction);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor background = texts.closed ? colors.surfaceContainerLow : colors.surface;
    QColor border = colors.outlineVariant;
    if (texts.closed)
        border.setAlphaF(0.5);
    // Comes after the closed case's half-transparent border and replaces it, so a hovered or
    // focused closed card gets the primary colour at full strength.
    if (hovered || focused)
        border = colors.primary;
    paintFrame(*painter, card, softCardShadow(theme), background, border);
    if (focused)
        FocusRing::paint(*painter, card, cornerRadius);

    // Title and pill.
    const qreal innerLeft = card.left() + padding;
    const qreal innerWidth = card.width() - 2 * padding;
    qreal y = card.top() + padding;
    const qreal titleSpacing = lineSpacing(titleFont());
    const qreal availableTitle = titleWidth(card.width(), project.status);
    // The same count cardHeight reaches with the exact width; it is measured here if that has not
    // happened yet.
    const int titleLines =
        linesFor(measured(texts.titleAdvance, project.title, titleFont()), availableTitle);
    const qreal titleBlock = std::max(titleLines * titleSpacing, ProjectStatusBadgePainter::height);
    const QColor titleColor = texts.closed ? colors.onSurfaceVariant : colors.onSurface;
    CardLines &lines = _cardLines(*model, row, card.width(), direction);
    // Wrapped on the first paint of this row, width and direction; later paints draw the kept
    // layout.
    if (!lines.title.layout)
        lines.title = wrapText(project.title, titleFont(), availableTitle, maxLines, direction);
    drawWrapped(*painter, visual(QRectF(innerLeft, y, availableTitle, titleLines * titleSpacing)),
                lines.title, titleFont(), titleColor, direction);
    const QSizeF pill = pillSize(project.status);
    // As high as one title line, because the title block is never lower than that; the pill thus
    // stays beside the first line when the title wraps.
    const QRectF pillRect(card.right() - padding - pill.width(), y, pill.width(),
                          std::min(titleSpacing, titleBlock));
    // The pill stands at the end side: pass the mirrored rect and paint from its start.
    const QString pillKey = QStringLiteral("pill|%1|%2")
                                .arg(project.status)
                                .arg(CaseStatusUtils::colorFor(project.status).rgba(), 0, 16);
    drawCached(*painter, visual(pillRect), pillKey, [&](QPainter &target, const QRectF &at) {
        ProjectStatusBadgePainter::paint(target, at, project.status, Qt::LeftToRight);
    });
    y += titleBlock + sectionGap;

    // Detail rows.
    const qreal detailLine = lineSpacing(detailFont());
    const qreal detailWidth = detailTextWidth(card.width());
    QColor detailColor = colors.onSurface;
    QColor mutedColor = colors.onSurfaceVariant;
    mutedColor.setAlphaF(0.7);
    // Draws one row and moves `y` below it through the captured reference, so the order of the
    // calls and the gaps between them sets the layout.
    const auto detailRow = [&](const QString &icon, const QString &text, float &advance, bool muted,
                               WrappedText &wrapped) {
        const int count = linesFor(measured(advance, text, detailFont()), detailWidth);
        // The icon is centred on the first line, not on the whole text, so it stays at the top of
        // a row that wraps.
        const QRectF iconRect(innerLeft, y + (detailLine - detailIconSize) / 2, detailIconSize,
                              detailIconSize);
        paintIcon(*painter, visual(iconRect), icon, IconVariant::outlined, colors.onSurfaceVariant,
                  direction);
        const QRectF textRect(innerLeft + detailIconSize + detailIconGap, y, detailWidth,
                              count * detailLine);
        if (!wrapped.layout)
            wrapped = wrapText(text, detailFont(), detailWidth, maxLines, direction);
        drawWrapped(*painter, visual(textRect), wrapped, detailFont(),
                    muted ? mutedColor : detailColor, direction);
        y += count * detailLine;
    };
    detailRow(personIcon, texts.client, texts.clientAdvance, texts.clientMuted, lines.client);
    y += rowGap;
    detailRow(courtIcon, texts.court, texts.courtAdvance, texts.courtMuted, lines.court);
    y += sectionGap;

    const QString dividerKey =
        QStringLiteral("divider|%1").arg(colors.outlineVariant.rgba(), 0, 16);
    // Not mirrored: the rule has the same padding on both sides, so mirroring would give the same
    // rectangle.
    drawCached(*painter, QRectF(innerLeft, y, innerWidth, dividerHeight), dividerKey,
               [&](QPainter &target, const QRectF &at) {
                   ProjectCardDividerPainter::paint(target, at, colors.outlineVariant);
               });
    y += dividerHeight;

    // Footer: last update at the start, the details button at the end.
    const QRectF footer(innerLeft, y, innerWidth, footerHeight);
    const QRectF clockRect(footer.left(), footer.center().y() - footerIconSize / 2, footerIconSize,
                           footerIconSize);
    paintIcon(*painter, visual(clockRect), clockIcon, IconVariant::outlined,
              colors.onSurfaceVariant, direction);
    const QRectF button = detailsButtonRect(card, direction);
    // Mirroring twice gives back the left-to-right place, in which the footer is worked out. In a
    // card from 0 to 300, a button 100 wide at 180 is mirrored to 20 and from there back to 180.
    const QRectF buttonLtr = visual(button);
    // Takes the room between the clock and the button, less 4 so that a long text does not touch
    // the button.
    const QRectF updateRect(clockRect.right(), footer.top(),
                            buttonLtr.left() - clockRect.right() - 4, footerHeight);
    painter->setFont(footerFont());
    painter->setPen(colors.onSurfaceVariant);
    // Elided again only when the room changes. The text itself is not compared: a reload changes
    // the model's generation, and _cardLines then drops these lines.
    if (lines.updateWidth != updateRect.width()) {
        lines.update =
            QFontMetricsF(footerFont())
                .elidedText(footerLabel + texts.lastUpdate, Qt::ElideRight, updateRect.width());
        lines.updateWidth = updateRect.width();
    }
    const QString &update = lines.update;
    QTextOption footerOption;
    footerOption.setTextDirection(direction);
    footerOption.setWrapMode(QTextOption::NoWrap);
    // AlignAbsolute makes left and right mean those very sides; without it Qt swaps them for
    // right-to-left text.
    footerOption.setAlignment(visual.start() | Qt::AlignAbsolute | Qt::AlignVCenter);
    painter->drawText(visual(updateRect), update, footerOption);

    // The details button reads label then arrow along the reading direction.
    const QRectF labelRect(buttonLtr.left() + detailsButtonPadding, buttonLtr.top(),
                           buttonLtr.width() - 2 * detailsButtonPadding - detailsArrowSize -
                               detailsArrowGap,
                           buttonLtr.height());
    // What remains after the arrow is the button's inner padding, so the arrow ends at the card's
    // content edge.
    const QRectF arrowRect(labelRect.right() + detailsArrowGap,
                           buttonLtr.center().y() - detailsArrowSize / 2, detailsArrowSize,
                           detailsArrowSize);
    if (hovered) {
        QColor wash = colors.primary;
        wash.setAlphaF(0.08);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        // `button` is already mirrored and is used as it is. The wash is 4 shorter at the top and
        // bottom than the footer, while the button's rectangle keeps the full height.
        painter->drawRoundedRect(button.adjusted(0, 4, 0, -4), 8, 8);
    }
    const QRectF shownLabel = visual(labelRect);
    const QString labelKey =
        QStringLiteral("details|%1|%2").arg(colors.primary.rgba(), 0, 16).arg(int(direction));
    drawCached(*painter, shownLabel, labelKey, [&](QPainter &target, const QRectF &at) {
        // The font and pen are set inside the callback because the piece may be drawn by
        // drawCached's own painter, which does not take them over from the card's.
        QFont buttonFont = footerFont();
        buttonFont.setWeight(QFont::DemiBold);
        target.setFont(buttonFont);
        target.setPen(colors.primary);
        target.drawText(at, Qt::AlignCenter | Qt::TextSingleLine, detailsLabel);
    });
    paintIcon(*painter, visual(arrowRect), MaterialIcons::arrowForward, IconVariant::filled,
              colors.primary, direction);
    painter->restore();
}

} // namespace kelvora
