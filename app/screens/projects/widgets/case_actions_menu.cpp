/*
 * Shows the actions of a case as tappable rows, laid out as one plain card with dividers, as
 * separate cards in a column, or as compact cards in two columns. The constructor filters the
 * options by the allowed keys and builds a CaseActionRow for each one left. A row computes its
 * height and paints itself through one shared layout function, so the two cannot drift apart. A
 * tap passes the option's key to the handler or, without one, closes the surrounding overlay panel
 * with it. updateOptions() refreshes the rows in place as long as the same keys stay in the same
 * order.
 */
#include "screens/projects/widgets/case_actions_menu.h"

#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Replaces the colour's own alpha; it does not multiply the two.
QColor alpha(QColor color, qreal value) {
    color.setAlphaF(float(value));
    return color;
}

// Paints `text` wrapped to `width` in at most `maxLines` lines, the last one elided.
int paintLines(QPainter *painter, const QString &text, const QFont &font, qreal width, int maxLines,
               QPointF origin, Qt::LayoutDirection direction) {
    // Without a painter it only measures. Both uses break lines the same way, so the height
    // reported to the layout matches what is drawn later.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Lines are placed at the font's line spacing, not at each line's own height, so the total is
    // simply lines times step.
    const qreal step = QFontMetricsF(font).lineSpacing();
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line past the limit is created only to learn that text is left over. With a limit of
        // 2 and text for three lines, the third createLine sets `more` and the count stays 2.
        if (lines == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * step));
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    // The height is cut to a whole number: two lines of 18.6 give 37.
    if (!painter)
        return int(lines * step);
    if (!more) {
        layout.draw(painter, origin);
        return int(lines * step);
    }
    // Draw the full lines but the last, then the last elided.
    for (int i = 0; i < lines - 1; ++i)
        layout.lineAt(i).draw(painter, origin);
    // Takes all the text from the start of the last line on, not just that line's part, so it is
    // too long for the width and gets its ellipsis.
    const QString rest = QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
    painter->setFont(font);
    const QRectF lineRect(origin.x(), origin.y() + (lines - 1) * step, width, step);
    // AlignAbsolute is needed because Qt otherwise swaps left and right in a right-to-left
    // painter, which would undo the side chosen here.
    painter->drawText(lineRect,
                      int((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignVCenter | Qt::AlignAbsolute),
                      rest);
    return int(lines * step);
}

// One action row: icon box, title with an optional badge, subtitle, and a chevron.
class CaseActionRow : public QAbstractButton {
public:
    CaseActionRow(CaseActionOption option, CaseActionsMenu::Handler handler, bool cardStyle,
                  bool compact, QWidget *parent)
        : QAbstractButton(parent), _handler(std::move(handler)), _cardStyle(cardStyle),
          _compact(compact) {
        // updateOptions finds rows by this name, so the prefix must match there. It is set before
        // the next line moves the option away.
        setObjectName(QStringLiteral("case-action-") + option.key);
        setOption(std::move(option));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag layouts would not ask heightForWidth, and a row whose subtitle wraps
        // would get the wrong height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(this, &QAbstractButton::clicked, this, [this] { _tapped(); });
    }

    const CaseActionOption &option() const { return _option; }
    // What the row shows (its key stays).
    void setOption(CaseActionOption option) {
        _option = std::move(option);
        setText(_option.title);
        setAccessibleName(_option.title);
        setAccessibleDescription(_option.subtitle);
        // The painted pill's text, readable from outside (tests, tools).
        setProperty("badge", _option.badge.value_or(QString()));
        // A badge may wrap under the title: the height follows.
        _heights.clear();
        // Both calls are needed: the first makes the parent layout ask for the height again, the
        // second repaints even when the size stays the same.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Asked many times per width while the layouts settle: each answer lays the texts out, so
    // the last few are kept until what the row shows, its font or its direction changes.
    int heightForWidth(int w) const override {
        for (const auto &[width, height] : _heights)
            if (width == w)
                return height;
        const int height = _layout(w, nullptr);
        // Keeps four widths and drops the oldest stored: after 300, 310, 320 and 330, asking for
        // 340 removes 300.
        if (_heights.size() >= 4)
            _heights.removeFirst();
        _heights.append({w, height});
        return height;
    }
    // The height belongs to a nominal width of 320; layouts get the real one from heightForWidth.
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    QSize minimumSizeHint() const override { return QSize(160, heightForWidth(160)); }

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::LayoutDirectionChange)
            _heights.clear();
        QAbstractButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(alpha(CurrentTheme::get().colors.primary, 0.05));
            painter.drawRoundedRect(QRectF(rect()), 16, 16);
        }
        // Paints with the function that reported the height, so positions and size come from the
        // same numbers.
        _layout(width(), &painter);
    }

private:
    int hPad() const { return _compact ? 10 : 14; }
    int vPad() const { return _cardStyle ? 14 : 12; }
    int box() const { return _compact ? 32 : (_cardStyle ? 40 : 44); }

    // Lays the row out at `w`; paints when given a painter; returns the height.
    int _layout(int w, QPainter *painter) const {
        const Theme &theme = CurrentTheme::get();
        const ColorScheme &colors = theme.colors;
        const auto accent = CaseActionsMenu::accentFor(_option, _cardStyle, theme);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Positions below are worked out left to right and flipped here: at width 320 an icon box
        // from 14 to 58 moves to 262 to 306.
        auto mirror = [&](QRectF r) {
            return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r;
        };
        const int chevron = _compact ? 0 : 6 + 20;
        const qreal textX = hPad() + box() + 10;
        // What is left between icon and chevron. In a plain row 320 wide the text starts at 14 +
        // 44 + 10 = 68 and gets 320 - 68 - 14 - 26 = 212. The floor of 40 keeps the width positive
        // when the row is very narrow.
        const qreal textWidth = std::max<qreal>(40, w - textX - hPad() - chevron);
        const QFont titleFont = AppFonts::vazir(14, QFont::Bold);
        const QFont badgeFont = AppFonts::vazir(10, QFont::Bold);
        const QFont subtitleFont = AppFonts::vazir(12);
        // Compact rows are the narrowest, so their subtitle may take the most lines.
        const int subtitleLines = _compact ? 3 : (_cardStyle ? 2 : 1);
        const QFontMetricsF titleMetrics(titleFont);
        const qreal titleHeight = titleMetrics.lineSpacing();
        const qreal y0 = vPad();
        // Title and badge on one line, the badge wrapping under it when it does not fit.
        const qreal titleWidth = std::min(textWidth, titleMetrics.horizontalAdvance(_option.title));
        qreal badgeWidth = 0;
        qreal badgeRowY = y0;
        qreal badgeX = textX + titleWidth + 6;
        if (_option.badge) {
            badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(*_option.badge) + 12;
            // With 212 for text, a title of 150 and a badge of 72 need 150 + 6 + 72 = 228, so the
            // badge moves to its own line. A badge of 42 needs 198 and stays beside the title.
            if (badgeX + badgeWidth > textX + textWidth) {
                badgeX = textX;
                badgeRowY = y0 + titleHeight + 2;
            }
        }
        // A wrapped badge adds a gap of 2 and the pill's height of 20; beside the title it adds
        // nothing.
        const qreal titleBlock =
            (_option.badge && badgeRowY > y0) ? titleHeight + 2 + 20 : titleHeight;
        const qreal subtitleY = y0 + titleBlock + 2;
        // Must get the same font, width and line limit as the painting call below, or the subtitle
        // would overflow or leave a gap.
        const int subtitleHeight = paintLines(nullptr, _option.subtitle, subtitleFont, textWidth,
                                              subtitleLines, {}, layoutDirection());
        // The icon box sets the least height: in a plain row, a title of 20, a gap of 2 and a
        // subtitle of 18 make 40, so the box's 44 wins and the row is 44 + 24 = 68 high.
        const qreal contentHeight = std::max<qreal>(box(), titleBlock + 2 + subtitleHeight);
        const int height = int(std::ceil(contentHeight + 2 * vPad()));
        if (!painter)
            return height;

        // The box is centred on the full height, while the text starts at the top padding.
        const QRectF iconBox = mirror(QRectF(hPad(), (height - box()) / 2.0, box(), box()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent.background);
        painter->drawRoundedRect(iconBox, 12, 12);
        const qreal glyph = _cardStyle ? 19 : 23;
        MaterialIcons::paint(
            *painter,
            QRectF(iconBox.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
            _option.icon, IconVariant::filled, accent.foreground, layoutDirection());
        const QColor titleColor =
            (_option.isAi && !_cardStyle) ? colors.secondary : colors.onSurface;
        painter->setFont(titleFont);
        painter->setPen(titleColor);
        // One extra pixel of width keeps rounding from clipping the last letter. The text is
        // elided against the full text width, so a title that fits is left whole.
        painter->drawText(
            mirror(QRectF(textX, y0, titleWidth + 1, titleHeight)),
            int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute),
            titleMetrics.elidedText(_option.title, Qt::ElideRight, textWidth));
        if (_option.badge) {
            // The pill, 20 high, is centred on a line of title height: with a title line of 22 it
            // starts 1 lower.
            const QRectF pill =
                mirror(QRectF(badgeX, badgeRowY + (titleHeight - 20) / 2, badgeWidth, 20));
            painter->setPen(Qt::NoPen);
            painter->setBrush(alpha(colors.primary, 0.08));
            painter->drawRoundedRect(pill, 6, 6);
            painter->setFont(badgeFont);
            painter->setPen(colors.primary);
            painter->drawText(pill, Qt::AlignCenter, *_option.badge);
        }
        painter->setPen(colors.onSurfaceVariant);
        // Mirrored before painting because paintLines draws from an absolute corner: at width 320,
        // text at 68 and 212 wide moves to 40.
        const QRectF subtitleArea = mirror(QRectF(textX, subtitleY, textWidth, subtitleHeight));
        paintLines(painter, _option.subtitle, subtitleFont, textWidth, subtitleLines,
                   subtitleArea.topLeft(), layoutDirection());
        if (!_compact) {
            // On light cards the outline tone: quieter than the text, still 3:1 on the card.
            const QColor chevronColor =
                (_cardStyle && !theme.isDark()) ? colors.outline : colors.onSurfaceVariant;
            // Sits at the end of the row, which after mirroring is the left edge in a
            // right-to-left layout.
            const QRectF arrow = mirror(QRectF(w - hPad() - 20, (height - 20) / 2.0, 20, 20));
            // A left-pointing chevron whatever the direction.
            MaterialIcons::paint(*painter, arrow, MaterialIcons::chevronLeft, IconVariant::filled,
                                 chevronColor, Qt::LeftToRight);
        }
        return height;
    }

    // With a handler the row closes nothing, so that is left to the handler. Without one, the
    // nearest OverlayPanel above the row closes with the key as its result; if there is none, the
    // tap has no effect.
    void _tapped() {
        if (_handler) {
            _handler(_option.key);
            return;
        }
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *panel = qobject_cast<OverlayPanel *>(w)) {
                panel->close(_option.key);
                return;
            }
    }

    CaseActionOption _option;
    CaseActionsMenu::Handler _handler;
    mutable QList<std::pair<int, int>> _heights; // by width
    bool _cardStyle;
    bool _compact;
};

// A 1-high rule indented 58 at the start and 14 at the end.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        // A scheme without an outline variant falls back to the text colour, so the rule is still
        // visible.
        QColor color = colors.outlineVariant.isValid() ? colors.outlineVariant : colors.onSurface;
        color = alpha(color, 0.55);
        QPainter painter(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Equals a plain row's padding of 14 plus its icon box of 44, so the rule begins where the
        // box ends. Change it along with hPad() and box().
        const int start = 58;
        const int end = 14;
        painter.fillRect(rtl ? QRect(end, 0, width() - start - end, 1)
                             : QRect(start, 0, width() - start - end, 1),
                         color);
    }
};

QWidget *cardWith(QWidget *row, QWidget *parent, int minHeight) {
    auto *card = new CardSurface({.outline = std::nullopt}, parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch lets the row fill the card even when the minimum height or a taller neighbour
    // makes it bigger, so the whole card reacts to a tap.
    layout->addWidget(row, 1);
    card->setMinimumHeight(minHeight);
    return card;
}

} // namespace

// Cards in a light theme take fixed colour pairs chosen by key, and `isAi` plays no part there.
// Plain rows and dark themes take their colours from the scheme.
CaseActionsMenu::Accent CaseActionsMenu::accentFor(const CaseActionOption &option, bool cardStyle,
                                                   const Theme &theme) {
    if (cardStyle && !theme.isDark()) {
        const QString &key = option.key;
        if (key == QStringLiteral("question"))
            return {QColor(0xB6, 0x56, 0x13), QColor(0xFF, 0xF2, 0xE5)};
        if (key == QStringLiteral("brief") || key == QStringLiteral("review-brief"))
            return {QColor(0x88, 0x3A, 0xC4), QColor(0xF7, 0xED, 0xFF)};
        if (key == QStringLiteral("files"))
            return {QColor(0x53, 0x5D, 0xC0), QColor(0xEE, 0xF0, 0xFF)};
        if (key == QStringLiteral("note"))
            return {QColor(0x23, 0x66, 0xD9), QColor(0xEA, 0xF3, 0xFF)};
        // A key without its own pair gets this neutral one, so a new action works without a change
        // here.
        return {QColor(0x53, 0x67, 0x80), QColor(0xED, 0xF2, 0xF8)};
    }
    const ColorScheme &colors = theme.colors;
    if (option.isAi) {
        // A scheme may lack the container colour; the main colour then stands in, thinned by the
        // same alpha.
        const QColor container =
            colors.secondaryContainer.isValid() ? colors.secondaryContainer : colors.secondary;
        return {colors.secondary, alpha(container, 0.8)};
    }
    const QColor container =
        colors.primaryContainer.isValid() ? colors.primaryContainer : colors.primary;
    return {colors.primary, alpha(container, 0.75)};
}

CaseActionsMenu::CaseActionsMenu(Settings settings, QWidget *parent)
    : QWidget(parent), _allowedKeys(settings.allowedKeys) {
    // No allowed keys means no filter, while a list that is present but empty hides all options.
    // The order of the options is kept.
    for (const CaseActionOption &option : settings.options)
        if (!_allowedKeys || _allowedKeys->contains(option.key))
            _shown.append(option);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The plain style ends here, so the heading and the two-column setting have effect only with
    // cards.
    if (!settings.cardStyle) {
        // The outline is a function of the scheme, not a colour, so it can be worked out for
        // whichever scheme is passed in.
        auto *card = new CardSurface({.outline = SchemeColor([](const ColorScheme &c) {
                                          return alpha(c.outlineVariant, 0.7);
                                      })},
                                     this);
        card->setObjectName(QStringLiteral("timeline-actions-card"));
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < _shown.size(); ++i) {
            // Dividers go between rows only: three rows get two.
            if (i > 0)
                rows->addWidget(new RowDivider(card));
            rows->addWidget(new CaseActionRow(_shown[i], settings.onSelected, false, false, card));
        }
        column->addWidget(card);
        return;
    }
    if (settings.heading) {
        auto *heading = new QLabel(*settings.heading, this);
        heading->setTextFormat(Qt::PlainText);
        heading->setObjectName(QStringLiteral("timeline-action-heading"));
        heading->setFont(AppFonts::vazir(14, QFont::Bold));
        heading->setContentsMargins(4, 0, 4, 0);
        Themed::setTextColor(heading, &ColorScheme::onSurface);
        column->addWidget(heading);
        column->addSpacing(10);
    }
    if (settings.twoColumns) {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        for (int i = 0; i < _shown.size(); ++i) {
            auto *row = new CaseActionRow(_shown[i], settings.onSelected, true, true, this);
            // Fills row by row: the fifth option lands in row 2, column 0. The minimum height of
            // 96 keeps cards with short texts from shrinking.
            grid->addWidget(cardWith(row, this, 96), i / 2, i % 2);
        }
        // Equal stretch keeps both columns the same width whatever their texts are.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Rounds up, so five options count as three rows and none as zero.
        _gridRows = int((_shown.size() + 1) / 2);
        column->addLayout(grid);
        return;
    }
    for (int i = 0; i < _shown.size(); ++i) {
        if (i > 0)
            column->addSpacing(10);
        column->addWidget(cardWith(
            new CaseActionRow(_shown[i], settings.onSelected, true, false, this), this, 0));
    }
}

// Updates texts, icons and badges without rebuilding the widgets, so focus and position are kept.
// On false nothing has changed and the menu still shows its old options: a different count, a
// different key or another order, such as "note, files" for "files, note", is refused.
bool CaseActionsMenu::updateOptions(const QList<CaseActionOption> &options) {
    QList<CaseActionOption> shown;
    for (const CaseActionOption &option : options)
        if (!_allowedKeys || _allowedKeys->contains(option.key))
            shown.append(option);
    if (shown.size() != _shown.size())
        return false;
    QList<CaseActionRow *> rows;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].key != _shown[i].key)
            return false;
        // dynamic_cast because CaseActionRow has no Q_OBJECT macro, which qobject_cast requires.
        auto *row = dynamic_cast<CaseActionRow *>(
            findChild<QAbstractButton *>(QStringLiteral("case-action-") + shown[i].key));
        if (!row)
            return false;
        rows.append(row);
    }
    // Applied only once all rows have been found, so a failure halfway cannot leave a mix of old
    // and new rows.
    for (int i = 0; i < shown.size(); ++i)
        rows[i]->setOption(shown[i]);
    // The next call compares its keys with this list, so it must match what the rows show.
    _shown = std::move(shown);
    return true;
}

} // namespace kelvora
