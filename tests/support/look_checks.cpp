#include "look_checks.h"

#include "widgets/general/overlay_layer.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QFocusFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QWidget>
#include <cmath>

using namespace kelvora;

namespace LookChecks {

namespace {

// One run of text as a widget painted it: its text, its font, the colour it was painted in
// (its alpha included) and where it lies, in the coordinates of the rendered widget.
struct PaintedText {
    QString text;
    QFont font;
    QColor color;
    QRectF rect;
};

// A paint engine that keeps the text drawn through it and draws nothing else.
class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<PaintedText> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override {
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        const QFontMetricsF metrics(item.font());
        QRectF local(origin.x(), origin.y() - metrics.ascent(), item.width(),
                     metrics.ascent() + metrics.descent());
        QPainter *p = painter();
        if (p->hasClipping()) {
            local &= p->clipBoundingRect();
            if (local.isEmpty())
                return;
        }
        texts.append({text, item.font(), p->pen().color(), p->deviceTransform().mapRect(local)});
    }
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : _size(size) {}
    QPaintEngine *paintEngine() const override { return &_engine; }
    QList<PaintedText> texts() const { return _engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize _size;
    mutable TextRecordingEngine _engine;
};

// The text `root` paints, placed in the coordinates of `window`.
QList<PaintedText> paintedTexts(QWidget *window, QWidget *root) {
    TextRecordingDevice device(window->size());
    const QPoint offset = root->mapTo(window, QPoint(0, 0));
    root->render(&device, offset, QRegion(), QWidget::DrawChildren);
    return device.texts();
}

double channel(int value) {
    const double s = value / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double ratio(QRgb a, QRgb b) {
    double la = luminance(a);
    double lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

QString shortText(const QString &text) {
    QString simple = text.simplified();
    return simple.size() > 30 ? simple.left(30) + QStringLiteral("…") : simple;
}

// How a finding names a widget: its name, else its class, with the nearest named ancestor.
QString describe(const QWidget *widget) {
    QString name = widget->objectName().isEmpty()
                       ? QString::fromLatin1(widget->metaObject()->className())
                       : widget->objectName();
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            if (up->objectName() != name)
                name += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    return name;
}

QRect rectInWindow(const QWidget *widget, const QWidget *window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of a widget its ancestors leave visible, in window coordinates.
QRect clippedRect(const QWidget *widget, const QWidget *window) {
    QRect rect = rectInWindow(widget, window);
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        rect &= rectInWindow(up, window);
    return rect & window->rect();
}

// Overlays lie over other widgets by design: barriers, toasts, the theme fade, scroll bars,
// and decorations that let clicks through.
bool isOverlay(const QWidget *widget) {
    return qobject_cast<const OverlayLayer *>(widget) || qobject_cast<const ToastHost *>(widget) ||
           qobject_cast<const QScrollBar *>(widget) || qobject_cast<const QFocusFrame *>(widget) ||
           widget->objectName() == QLatin1String("theme-fade") ||
           widget->objectName() == QLatin1String("qt_scrollarea_hcontainer") ||
           widget->objectName() == QLatin1String("qt_scrollarea_vcontainer") ||
           widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool insideScrolledContent(const QWidget *widget, const QWidget *root) {
    for (const QWidget *up = widget->parentWidget(); up && up != root; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return true;
    }
    return false;
}

bool isIconFont(const QFont &font) {
    return font.family().startsWith(QLatin1String("Material Icons"));
}

QString plainText(const QLabel *label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

QList<QWidget *> visibleWidgets(QWidget *window, QWidget *root) {
    QList<QWidget *> shown;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        if (clippedRect(widget, window).isEmpty())
            continue;
        bool overlaid = false;
        for (QWidget *up = widget; up && up != root; up = up->parentWidget())
            overlaid =
                overlaid || (up != widget && isOverlay(up) && !qobject_cast<OverlayLayer *>(up) &&
                             !qobject_cast<ToastHost *>(up));
        if (!overlaid)
            shown << widget;
    }
    return shown;
}

void checkFieldLines(const QList<QWidget *> &widgets, QStringList &found) {
    for (QWidget *widget : widgets) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth =
                edit->hasFrame()
                    ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                    : 0;
            const QRect contents = edit->style()
                                       ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                       .marginsRemoved(edit->textMargins());
            const int line = edit->fontMetrics().height();
            if (contents.height() + 1 < line)
                found << QStringLiteral("%1 text area %2 px < %3 px")
                             .arg(describe(edit))
                             .arg(contents.height())
                             .arg(line);
            continue;
        }
        int viewport = -1;
        qreal margin = 0;
        QFont font;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(widget); plain && !plain->isReadOnly()) {
            viewport = plain->viewport()->height();
            margin = plain->document()->documentMargin();
            font = plain->document()->defaultFont();
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget); rich && !rich->isReadOnly()) {
            viewport = rich->viewport()->height();
            margin = rich->document()->documentMargin();
            font = rich->document()->defaultFont();
        }
        if (viewport < 0)
            continue;
        const int line = QFontMetrics(font).height();
        const int room = viewport - int(std::ceil(2 * margin));
        if (room + 1 < line)
            found << QStringLiteral("%1 viewport %2 px (%3 px for text) < %4 px")
                         .arg(describe(widget))
                         .arg(viewport)
                         .arg(room)
                         .arg(line);
    }
}

bool inLayout(const QLayout *layout, const QWidget *widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && inLayout(item->layout(), widget))
            return true;
    }
    return false;
}

void checkGeometry(QWidget *window, QWidget *root, const QList<QWidget *> &widgets,
                   QStringList &found) {
    QList<QWidget *> parents;
    for (QWidget *widget : widgets) {
        if (isOverlay(widget))
            continue;
        if (!insideScrolledContent(widget, root)) {
            const QRect rect = rectInWindow(widget, window);
            if (!window->rect().adjusted(-1, -1, 1, 1).contains(rect))
                found << QStringLiteral("%1 [%2,%3 %4x%5] outside the %6x%7 window")
                             .arg(describe(widget))
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(window->width())
                             .arg(window->height());
        }
        if (QWidget *parent = widget->parentWidget(); parent && !parents.contains(parent))
            parents << parent;
    }
    // Siblings placed by their parent's layout must not overlap; a child the parent places
    // by hand over its content (a floating button) is an overlay.
    for (QWidget *parent : parents) {
        QList<QWidget *> children;
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (widgets.contains(child) && !isOverlay(child) && !child->size().isEmpty() &&
                (!parent->layout() || inLayout(parent->layout(), child)))
                children << child;
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRect common = children[i]->geometry() & children[j]->geometry();
                if (common.width() > 1 && common.height() > 1)
                    found << QStringLiteral("%1 overlaps %2 by %3x%4 px")
                                 .arg(describe(children[i]), describe(children[j]))
                                 .arg(common.width())
                                 .arg(common.height());
            }
        }
    }
}

// Where the first line of a block of an editor starts, as the gap to the right edge of the
// text area, against what the block's own margins and indents account for.
void checkBlocks(QWidget *widget, QTextDocument *document, QWidget *viewport,
                 const std::function<QRect(const QTextCursor &)> &cursorRect, QStringList &found) {
    int checked = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid() && checked < 300;
         block = block.next()) {
        const QString text = block.text();
        if (text.trimmed().isEmpty() || !text.isRightToLeft())
            continue;
        ++checked;
        const QTextBlockFormat format = block.blockFormat();
        if (format.alignment() & Qt::AlignHCenter)
            continue;
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(0);
        qreal allowance = document->documentMargin() + format.rightMargin() + 8 +
                          format.textIndent() + format.indent() * document->indentWidth();
        if (QTextList *list = block.textList())
            allowance += list->format().indent() * document->indentWidth();
        if (line.naturalTextWidth() >= line.width() - 4)
            continue;
        QTextCursor cursor(block);
        const QRect caret = cursorRect(cursor);
        const int gap = viewport->width() - caret.right();
        if (gap > allowance) {
            found << QStringLiteral("%1 \"%2\" starts %3 px from the right edge")
                         .arg(describe(widget), shortText(text))
                         .arg(gap);
            return; // one line per document says enough
        }
    }
}

void checkAlignment(const QList<QWidget *> &widgets, QStringList &found) {
    for (QWidget *widget : widgets) {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const QString text = plainText(label);
            if (text.trimmed().isEmpty() || !text.isRightToLeft() || isIconFont(label->font()))
                continue;
            const int room = label->contentsRect().width() - 2 * label->margin() - label->indent();
            const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
            if (!label->wordWrap() && label->fontMetrics().horizontalAdvance(firstLine) >= room - 2)
                continue;
            const Qt::Alignment horizontal =
                QStyle::visualAlignment(label->layoutDirection(), label->alignment()) &
                Qt::AlignHorizontal_Mask;
            if (horizontal & Qt::AlignLeft)
                found << QStringLiteral("%1 \"%2\" aligned left")
                             .arg(describe(label), shortText(text));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            if (!text.isRightToLeft() && !text.isEmpty())
                continue;
            const Qt::Alignment horizontal =
                QStyle::visualAlignment(edit->layoutDirection(), edit->alignment()) &
                Qt::AlignHorizontal_Mask;
            if (horizontal & Qt::AlignLeft)
                found << QStringLiteral("%1 \"%2\" aligned left")
                             .arg(describe(edit), shortText(text));
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            if (plain->document()->isEmpty()) {
                if (plain->isReadOnly())
                    continue;
                const QRect caret = plain->cursorRect();
                if (caret.center().x() < plain->viewport()->width() / 2)
                    found << QStringLiteral("%1 empty, caret at the left").arg(describe(plain));
                continue;
            }
            checkBlocks(
                plain, plain->document(), plain->viewport(),
                [plain](const QTextCursor &c) { return plain->cursorRect(c); }, found);
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            if (rich->document()->isEmpty()) {
                if (rich->isReadOnly())
                    continue;
                const QRect caret = rich->cursorRect();
                if (caret.center().x() < rich->viewport()->width() / 2)
                    found << QStringLiteral("%1 empty, caret at the left").arg(describe(rich));
                continue;
            }
            checkBlocks(
                rich, rich->document(), rich->viewport(),
                [rich](const QTextCursor &c) { return rich->cursorRect(c); }, found);
        }
    }
}

// The commonest colour of `rect` in `image`.
QRgb commonestColor(const QImage &image, const QRect &rect) {
    QHash<QRgb, int> counts;
    const QRect area = rect & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

void checkPaintedText(QWidget *window, const QList<PaintedText> &texts, const QImage &image,
                      QStringList &contrast, QStringList &digits) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QSet<QString> seen;
    for (const PaintedText &painted : texts) {
        if (painted.color.alpha() == 0)
            continue; // drawn invisible on purpose (a hint while its field has focus)
        const QRect rect = painted.rect.toAlignedRect() & pixels.rect();
        if (rect.width() < 2 || rect.height() < 2)
            continue;
        // Disabled controls are exempt from the contrast rule.
        const QWidget *under = window->childAt(rect.center());
        const bool disabled = under && !under->isEnabled();
        const bool icon = isIconFont(painted.font);
        // What the user sees: the commonest colour of the text's box is what lies behind it,
        // and the pixel that stands out most from it is the ink.
        const QRgb background = commonestColor(pixels, rect);
        QRgb inkPixel = background;
        double measured = 1;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const double r = ratio(line[x], background);
                if (r > measured) {
                    measured = r;
                    inkPixel = line[x];
                }
            }
        }
        QColor ink = QColor::fromRgb(inkPixel);
        // One flat colour: either the text is drawn in the colour of what lies behind it, or
        // it is not drawn where its layout put it (covered, or painted from a cache
        // elsewhere). The colour it was painted in tells which.
        bool drawnHere = measured >= 1.02;
        if (!drawnHere) {
            const qreal a = painted.color.alphaF();
            const QColor pen =
                QColor::fromRgbF(painted.color.redF() * a + qRed(background) / 255.0 * (1 - a),
                                 painted.color.greenF() * a + qGreen(background) / 255.0 * (1 - a),
                                 painted.color.blueF() * a + qBlue(background) / 255.0 * (1 - a));
            if (ratio(pen.rgb(), background) < 1.02) {
                drawnHere = true;
                ink = pen;
            }
        }
        const double needed = icon ? 3.0 : 4.5;
        const QString key = painted.text + QString::number(int(measured * 10));
        if (drawnHere && !disabled && measured < needed && !seen.contains(key)) {
            seen.insert(key);
            contrast << QStringLiteral("\"%1\" %2:1 < %3:1 (%4 on %5 at %6,%7)")
                            .arg(shortText(painted.text))
                            .arg(measured, 0, 'f', 2)
                            .arg(needed, 0, 'f', 1)
                            .arg(ink.name(), QColor::fromRgb(background).name())
                            .arg(rect.x())
                            .arg(rect.y());
        }
        if (!icon && hasLatinNumber(painted.text) && !seen.contains(painted.text)) {
            seen.insert(painted.text);
            digits << QStringLiteral("\"%1\" at %2,%3")
                          .arg(shortText(painted.text))
                          .arg(rect.x())
                          .arg(rect.y());
        }
    }
}

} // namespace

QList<Check> allChecks() {
    return {Check::fieldLine, Check::contrast, Check::geometry, Check::alignment, Check::digits};
}

QString checkName(Check check) {
    switch (check) {
    case Check::fieldLine:
        return QStringLiteral("field line");
    case Check::contrast:
        return QStringLiteral("contrast");
    case Check::geometry:
        return QStringLiteral("geometry");
    case Check::alignment:
        return QStringLiteral("alignment");
    case Check::digits:
        return QStringLiteral("digits");
    }
    return {};
}

const QStringList &Findings::of(Check check) const {
    static const QStringList none;
    const auto it = found.constFind(check);
    return it == found.constEnd() ? none : *it;
}

double contrastRatio(QColor a, QColor b) {
    return ratio(a.rgb(), b.rgb());
}

bool hasLatinNumber(const QString &text) {
    // Telephone numbers, with or without spaces, dashes and a country prefix.
    static const QRegularExpression phone(QStringLiteral("\\+?[0-9][0-9 ()\\-]{5,}[0-9]"));
    static const QRegularExpression token(QStringLiteral("[0-9A-Za-z.+\\-:/_]+"));
    static const QRegularExpression version(QStringLiteral("^v?[0-9]+(\\.[0-9]+)+(\\+[0-9]+)?$"));
    QString rest = text;
    for (auto it = phone.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        int digits = 0;
        for (QChar c : match.captured())
            digits += c.isDigit() && c.unicode() < 128;
        if (digits >= 7)
            rest.replace(match.captured(), QStringLiteral(" "));
    }
    for (auto it = token.globalMatch(rest); it.hasNext();) {
        const QString word = it.next().captured();
        bool digit = false;
        bool letter = false;
        for (QChar c : word) {
            digit = digit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
            letter = letter || (c.isLetter() && c.unicode() < 128);
        }
        if (!digit)
            continue;
        // Codes: versions, identifiers with Latin letters.
        if (letter || version.match(word).hasMatch())
            continue;
        return true;
    }
    return false;
}

Findings run(QWidget *window, QWidget *root, const QImage &image) {
    Findings findings;
    const QList<QWidget *> widgets = visibleWidgets(window, root);
    checkFieldLines(widgets, findings.found[Check::fieldLine]);
    checkGeometry(window, root, widgets, findings.found[Check::geometry]);
    checkAlignment(widgets, findings.found[Check::alignment]);
    // Contrast and digits over everything painted as text: labels, buttons, painted cards and
    // list rows alike.
    checkPaintedText(window, paintedTexts(window, root), image, findings.found[Check::contrast],
                     findings.found[Check::digits]);
    return findings;
}

} // namespace LookChecks
