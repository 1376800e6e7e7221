#pragma once

#include "kelvora_export.h"

#include "models/timeline_item.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace kelvora {

// How one timeline row is drawn: every rectangle and text line of a timeline card at a given
// width, computed once and then painted or hit-tested as often as needed. The timeline list
// keeps one per visible row instead of a widget tree, and TimelineItemCard wraps one for the
// single card of the overview. Geometry is computed left to right and mirrored once when the
// layout direction is right to left.
class KELVORA_APP_EXPORT TimelineCardLayout {
public:
    struct Options {
        bool isLast = false;
        bool showTimelineMarker = true;
        bool showFullText = false;
        bool hasEditHandler = false; // only note rows use it
        Qt::LayoutDirection direction = Qt::RightToLeft;
        // Only the height, from a character count instead of laid-out text and with no font
        // made: cheap enough for every row of a long timeline (a few hundred nanoseconds a row);
        // the row is laid out for real when it comes into view. Nothing but height() is set.
        bool estimateOnly = false;
    };

    // The tappable parts of a card.
    enum class Target { none, copy, edit, fullText, answer };

    // One block of text laid out with its own line height; `exceeded` when it was cut by the
    // line limit.
    struct TextBlock {
        std::shared_ptr<QTextLayout> layout;
        QPointF origin;
        QColor color;
        int lineCount = 0;
        bool exceeded = false;
        qreal height = 0;
    };

    TimelineCardLayout(const TimelineItem &item, int width, const Options &options);
    ~TimelineCardLayout();

    int width() const { return _width; }
    int height() const { return _height; }
    const Options &options() const { return _options; }
    QColor cardColor() const { return _cardColor; }
    QString headerTitle() const { return _headerTitle; }
    QRectF cardRect() const { return _card; }
    QRectF targetRect(Target target) const;
    bool hasTarget(Target target) const { return !targetRect(target).isEmpty(); }
    Target targetAt(const QPointF &point) const;
    // The text of the preview as laid out (the cut text with "…" when it was cut).
    QString previewText() const { return _previewText; }
    int previewLineCount() const { return _preview.lineCount; }
    bool previewExceeded() const { return _preview.exceeded; }
    // What the copy button copies and the toast it shows; empty without a copy button.
    QString copyText() const { return _copyText; }
    QString copyMessage() const { return _copyMessage; }
    // The answer button's label ("نمایش پاسخ کلورا" or "نمایش لایحه"); empty without one.
    QString answerLabel() const { return _answerLabel; }

    void paint(QPainter &painter, bool hovered = false, Target hoveredTarget = Target::none) const;

    // The user's text scaling (1 on the desktop unless set), for the preview's line limit.
    static void setTextScaleFactor(qreal factor);
    // floor(112 ÷ (14 × scaling × 1.65)), between 1 and 4.
    static int previewMaxLines();
    // The preview's cut: at most 170 UTF-16 code units, trailing blanks removed, "…" added.
    static QString cutPreview(const QString &text, bool *wasCut = nullptr);

    static QColor cardColorFor(const TimelineItem &item);
    static QString headerIconFor(const TimelineItem &item);
    static QString headerTitleFor(const TimelineItem &item);

    static constexpr int previewCut = 170;
    static constexpr qreal previewHeightBudget = 112;
    static constexpr int previewPixelSize = 14;
    static constexpr qreal previewLineHeight = 1.65;
    static constexpr int markerColumn = 40;
    static constexpr qreal cardRadius = 16;
    static constexpr int stripeWidth = 4;
    static constexpr int compactButton = 32;
    static inline const QRgb briefColor = 0xFF5D4037;    // brown 700
    static inline const QRgb questionColor = 0xFF009688; // teal
    static inline const QRgb systemColor = 0xFFBDBDBD;   // grey 400

private:
    QRectF _mirror(const QRectF &rect) const;
    TextBlock _layoutText(const QString &text, const QFont &font, qreal lineHeight, qreal width,
                          int maxLines, bool justify, const QColor &color) const;
    // The height `text` would take, from its length alone (no font is made or measured), after
    // `leading` characters on its first line.
    static TextBlock _estimateText(QStringView text, int pixelSize, qreal lineHeight, qreal width,
                                   int maxLines, qsizetype leading = 0);

    TimelineItem _item;
    int _width;
    Options _options;
    int _height = 0;
    QColor _cardColor;
    QString _headerIcon;
    QString _headerTitle;
    QString _copyText;
    QString _copyMessage;
    QString _previewText;
    QString _dateText;
    QColor _dateColor;
    QColor _markerColor;
    QString _markerIcon;

    QRectF _card;
    QRectF _badge;
    QRectF _title;
    QRectF _copy;
    QRectF _edit;
    QRectF _fullText;
    QRectF _answer;
    QRectF _markerIconRect;
    QRectF _connector;
    QRectF _date;
    QString _answerLabel;
    std::vector<TextBlock> _blocks; // title, source line, description
    TextBlock _preview;
};

} // namespace kelvora
