#include "widgets/general/custom_text_field.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/plain_text_rules.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {
// The floating label's backing strip over the outline, beyond the text on each side.
constexpr int floatingLabelInset = 4;

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// `text` with every line break (a CR LF pair counting as one) replaced by a blank; `position`
// (a cursor in `text`) is moved along when it is given.
QString blanksForLineBreaks(const QString &text, int *position = nullptr) {
    QString result;
    result.reserve(text.size());
    int moved = position ? *position : 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            result += c;
            continue;
        }
        result += QLatin1Char(' ');
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            if (position && i + 1 < *position)
                --moved;
            ++i;
        }
    }
    if (position)
        *position = moved;
    return result;
}

// The line editor's text never holds a line break: whatever arrives (paste, drop, input
// method) has them as blanks.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override {
        if (std::any_of(input.cbegin(), input.cend(), isLineBreak))
            input = blanksForLineBreaks(input, &position);
        return Acceptable;
    }
};

// The editors draw only their text: the outline, fill and padding are the field's own. The
// widget's own sheet wins over the application's, focused state included.
// The editors' own sheets, with the text colour of the theme in force (%1): a restyle after a
// theme change gives a styled widget back the palette it had when first styled, so a palette
// colour alone would stay the one of the first theme.
const char *const lineSheet =
    "QLineEdit { background: transparent; border: none; padding: 0; margin: 0; color: %1; }";
const char *const plainSheet =
    "QPlainTextEdit { background: transparent; border: none; padding: 0; margin: 0;"
    " color: %1; }";

} // namespace

CustomTextField::CustomTextField(const QString &labelText, QWidget *parent)
    : QWidget(parent), _label(labelText) {
    setObjectName(QStringLiteral("custom-text-field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _makeEditor(true);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &CustomTextField::_applyTheme);
}

QWidget *CustomTextField::editor() const {
    return _line ? static_cast<QWidget *>(_line) : static_cast<QWidget *>(_plain);
}

void CustomTextField::_makeEditor(bool singleLine) {
    if (singleLine == isSingleLine() && editor())
        return;
    const QString current = editor() ? text() : QString();
    const bool hadFocus = editor() && editor()->hasFocus();
    delete _line;
    delete _plain;
    _line = nullptr;
    _plain = nullptr;
    if (singleLine) {
        _line = new QLineEdit(this);
        _line->setFrame(false);
        _line->setValidator(new SingleLineValidator(_line));
        if (_maxLength > 0)
            _line->setMaxLength(_maxLength);
        _line->setReadOnly(_readOnly);
        connect(_line, &QLineEdit::textChanged, this, &CustomTextField::_editorTextChanged);
    } else {
        _plain = new QPlainTextEdit(this);
        _plain->setFrameShape(QFrame::NoFrame);
        _plain->viewport()->setAutoFillBackground(false);
        _plain->document()->setDocumentMargin(0);
        _plain->setTabChangesFocus(true);
        _plain->setReadOnly(_readOnly);
        PlainTextRules::alignByDirection(_plain);
        if (_maxLength > 0)
            PlainTextRules::limitLength(_plain, _maxLength);
        connect(_plain, &QPlainTextEdit::textChanged, this, &CustomTextField::_editorTextChanged);
    }
    QWidget *edit = editor();
    edit->setFont(AppFonts::vazir(labelPixelSize));
    edit->setAccessibleName(_label);
    edit->installEventFilter(this);
    setFocusProxy(edit);
    _applyTheme();
    setText(current);
    _alignLine();
    _updatePlaceholder();
    _relayout();
    edit->show();
    if (hadFocus)
        edit->setFocus(Qt::OtherFocusReason);
}

void CustomTextField::_alignLine() {
    // As the multi-line inputs: right unless the text starts with a left-to-right letter, so
    // a number or an empty field stays at the start side of the Persian form.
    if (!_line)
        return;
    const Qt::Alignment alignment =
        Qt::AlignVCenter | Qt::AlignAbsolute |
        (PlainTextRules::directionOf(_line->text()) == Qt::RightToLeft ? Qt::AlignRight
                                                                       : Qt::AlignLeft);
    if (_line->alignment() != alignment)
        _line->setAlignment(alignment);
}

void CustomTextField::_editorTextChanged() {
    _alignLine();
    _updatePlaceholder();
    _relayout();
    update();
    Q_EMIT textChanged();
}

QString CustomTextField::text() const {
    return _line ? _line->text() : _plain->toPlainText();
}

void CustomTextField::setText(const QString &text) {
    QString value = _line ? blanksForLineBreaks(text) : text;
    if (_maxLength > 0 && value.size() > _maxLength)
        value.truncate(_maxLength);
    if (_line)
        _line->setText(value);
    else
        _plain->setPlainText(value);
}

void CustomTextField::setPlaceholderText(const QString &hint) {
    _placeholder = hint;
    _updatePlaceholder();
}

void CustomTextField::_updatePlaceholder() {
    // A label sitting inside the empty field takes the hint's place.
    const QString shown = _label.isEmpty() || isLabelFloating() ? _placeholder : QString();
    if (_line && _line->placeholderText() != shown)
        _line->setPlaceholderText(shown);
    if (_plain && _plain->placeholderText() != shown)
        _plain->setPlaceholderText(shown);
}

void CustomTextField::setMaxLength(int maxLength) {
    _maxLength = std::max(0, maxLength);
    if (_line)
        _line->setMaxLength(_maxLength > 0 ? _maxLength : 32767);
    else
        PlainTextRules::limitLength(_plain, _maxLength);
}

void CustomTextField::setReadOnly(bool readOnly) {
    _readOnly = readOnly;
    if (_line)
        _line->setReadOnly(readOnly);
    else
        _plain->setReadOnly(readOnly);
}

void CustomTextField::setLineCount(int minLines, int maxLines) {
    _minLines = std::max(1, minLines);
    _maxLines = std::max(_minLines, maxLines);
    _makeEditor(_maxLines == 1);
    _relayout();
}

bool CustomTextField::validate() {
    _error = _validator ? _validator(text()) : QString();
    _relayout();
    update();
    return _error.isEmpty();
}

bool CustomTextField::isLabelFloating() const {
    return editor()->hasFocus() || !text().isEmpty();
}

int CustomTextField::_lineHeight() const {
    const QFontMetrics metrics(editor()->font());
    if (_line) // the line editor centres the glyphs' full height in its own height
        return std::max(metrics.lineSpacing(), metrics.height() + 2);
    return metrics.lineSpacing();
}

int CustomTextField::_boxHeight() const {
    int lines = 1;
    if (_plain) {
        lines = _plain->document()->lineCount();
        if (_plain->document()->documentLayout())
            lines = std::max(lines, int(_plain->document()->size().height()));
    }
    lines = std::clamp(lines, _minLines, _maxLines);
    return lines * _lineHeight() + 2 * verticalPadding;
}

int CustomTextField::_errorHeight() const {
    if (_error.isEmpty())
        return 0;
    return errorGap + QFontMetrics(AppFonts::vazir(errorPixelSize)).height();
}

QRect CustomTextField::_boxRect() const {
    // Room above the box for the label floating on the outline.
    const int top = QFontMetrics(AppFonts::vazir(floatingLabelPixelSize)).height() / 2;
    return QRect(0, top, width(), _boxHeight());
}

QSize CustomTextField::sizeHint() const {
    const int top = QFontMetrics(AppFonts::vazir(floatingLabelPixelSize)).height() / 2;
    // Wide enough for the label inside the box, where a dialog lets it be.
    const int label =
        _label.isEmpty() ? 0
                         : QFontMetrics(AppFonts::vazir(labelPixelSize)).horizontalAdvance(_label) +
                               4 * horizontalPadding + 2;
    return QSize(std::max(200, label), top + _boxHeight() + _errorHeight());
}

QSize CustomTextField::minimumSizeHint() const {
    return QSize(2 * horizontalPadding + 20, sizeHint().height());
}

void CustomTextField::_relayout() {
    if (!editor())
        return;
    const QRect box = _boxRect();
    editor()->setGeometry(
        box.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding));
    setFixedHeight(sizeHint().height());
}

void CustomTextField::resizeEvent(QResizeEvent *) {
    _relayout();
}

bool CustomTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == editor()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            _updatePlaceholder();
            update();
            break;
        case QEvent::KeyPress: {
            // The line editor lets Return through to its parent; the field hands it to the
            // form, or further up when the form does not listen.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (_line && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                isSignalConnected(QMetaMethod::fromSignal(&CustomTextField::returnPressed))) {
                Q_EMIT returnPressed();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomTextField::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void CustomTextField::_applyTheme() {
    const auto &colors = CurrentTheme::get().colors;
    QWidget *edit = editor();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colors.onSurface);
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    edit->setStyleSheet(
        QString::fromLatin1(_line ? lineSheet : plainSheet).arg(colors.onSurface.name()));
    update();
}

void CustomTextField::paintEvent(QPaintEvent *) {
    const Theme &theme = CurrentTheme::get();
    const auto &colors = theme.colors;
    const bool focused = editor()->hasFocus();
    const bool failed = !_error.isEmpty();
    const Qt::Alignment textAlignment =
        Qt::AlignVCenter | Qt::AlignAbsolute |
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Where the label goes: inside the empty field, or floating on the outline.
    const bool floating = isLabelFloating();
    const QFont labelFont = AppFonts::vazir(floating ? floatingLabelPixelSize : labelPixelSize);
    const QFontMetricsF labelMetrics(labelFont);
    QRect labelRect;
    int labelSpace = 0;
    if (!_label.isEmpty()) {
        // The label's own width, rounded up: a box of its rounded-down advance would elide it.
        const int natural = int(std::ceil(labelMetrics.horizontalAdvance(_label))) + 1;
        labelSpace = std::max(0, width() - 4 * horizontalPadding);
        const int textWidth = std::min(natural, labelSpace);
        const int height = int(std::ceil(labelMetrics.height()));
        labelRect = floating ? QRect(horizontalPadding, 0, textWidth, height)
                             : QRect(horizontalPadding, _boxRect().top() + verticalPadding,
                                     textWidth, _lineHeight());
        labelRect = QStyle::visualRect(layoutDirection(), rect(), labelRect);
    }

    const QRectF box = QRectF(_boxRect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(theme.isDark() ? darkFill : lightFill));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    QColor outline = failed    ? colors.error
                     : focused ? colors.primary
                               : QColor::fromRgba(enabledOutline);
    if (!isEnabled()) {
        outline = colors.onSurface;
        outline.setAlphaF(0.12f);
    }
    painter.save();
    if (floating && !labelRect.isEmpty()) // the floating label interrupts the outline
        painter.setClipRegion(QRegion(rect()) -
                              labelRect.adjusted(-floatingLabelInset, 0, floatingLabelInset, 0));
    painter.setPen(QPen(outline, focused ? focusedOutlineWidth : outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    painter.restore();

    if (!labelRect.isEmpty()) {
        painter.setFont(labelFont);
        QColor labelColor = failed    ? colors.error
                            : focused ? colors.primary
                                      : colors.onSurfaceVariant;
        if (!isEnabled()) // as faint as the outline says: nothing to type here now
            labelColor.setAlphaF(0.38f);
        painter.setPen(labelColor);
        const bool fits = labelMetrics.horizontalAdvance(_label) <= labelSpace;
        painter.drawText(labelRect, textAlignment,
                         fits ? _label
                              : labelMetrics.elidedText(_label, Qt::ElideRight, labelRect.width()));
    }

    if (failed) {
        const QFont font = AppFonts::vazir(errorPixelSize);
        painter.setFont(font);
        painter.setPen(colors.error);
        const QRect errorRect(horizontalPadding, _boxRect().bottom() + errorGap,
                              width() - 2 * horizontalPadding, QFontMetrics(font).height());
        painter.drawText(errorRect, textAlignment, _error);
    }
}

} // namespace kelvora
