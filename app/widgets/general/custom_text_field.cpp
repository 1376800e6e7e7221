#include "widgets/general/custom_text_field.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// The floating label's backing strip over the outline, beyond the text on each side.
constexpr int floatingLabelInset = 4;
} // namespace

CustomTextField::CustomTextField(const QString &labelText, QWidget *parent)
    : QWidget(parent), _editor(new QPlainTextEdit(this)), _label(labelText) {
    setObjectName(QStringLiteral("custom-text-field"));
    setFocusProxy(_editor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _editor->setFrameShape(QFrame::NoFrame);
    _editor->setFont(AppFonts::vazir(labelPixelSize));
    _editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    _editor->viewport()->setAutoFillBackground(false);
    _editor->setAccessibleName(labelText);
    _editor->installEventFilter(this);
    _editor->document()->setDocumentMargin(0);
    connect(_editor, &QPlainTextEdit::textChanged, this, [this] {
        _relayout();
        update();
        Q_EMIT textChanged();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &CustomTextField::_applyTheme);
    _applyTheme();
    _relayout();
}

QString CustomTextField::text() const {
    return _editor->toPlainText();
}

void CustomTextField::setText(const QString &text) {
    _editor->setPlainText(text);
}

void CustomTextField::setLabelText(const QString &label) {
    _label = label;
    _editor->setAccessibleName(label);
    update();
}

void CustomTextField::setLineCount(int minLines, int maxLines) {
    _minLines = std::max(1, minLines);
    _maxLines = std::max(_minLines, maxLines);
    _relayout();
}

bool CustomTextField::validate() {
    _error = _validator ? _validator(text()) : QString();
    _relayout();
    update();
    return _error.isEmpty();
}

bool CustomTextField::isLabelFloating() const {
    return _editor->hasFocus() || !text().isEmpty();
}

int CustomTextField::_lineHeight() const {
    return QFontMetrics(_editor->font()).lineSpacing();
}

int CustomTextField::_boxHeight() const {
    int lines = _editor->document()->lineCount();
    if (_editor->document()->documentLayout())
        lines = std::max(lines, int(_editor->document()->size().height()));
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
    return QSize(200, top + _boxHeight() + _errorHeight());
}

QSize CustomTextField::minimumSizeHint() const {
    return QSize(2 * horizontalPadding + 20, sizeHint().height());
}

void CustomTextField::_relayout() {
    const QRect box = _boxRect();
    _editor->setGeometry(
        box.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding));
    setFixedHeight(sizeHint().height());
}

void CustomTextField::resizeEvent(QResizeEvent *) {
    _relayout();
}

bool CustomTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void CustomTextField::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void CustomTextField::_applyTheme() {
    const auto &colors = CurrentTheme::get().colors;
    QPalette palette = _editor->palette();
    palette.setColor(QPalette::Text, colors.onSurface);
    palette.setColor(QPalette::Base, Qt::transparent);
    _editor->setPalette(palette);
    update();
}

void CustomTextField::paintEvent(QPaintEvent *) {
    const Theme &theme = CurrentTheme::get();
    const auto &colors = theme.colors;
    const bool focused = _editor->hasFocus();
    const bool failed = !_error.isEmpty();
    const Qt::Alignment textAlignment =
        Qt::AlignVCenter | Qt::AlignAbsolute |
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Where the label goes: inside the empty field, or floating on the outline.
    const bool floating = isLabelFloating();
    const QFont labelFont = AppFonts::vazir(floating ? floatingLabelPixelSize : labelPixelSize);
    const QFontMetrics labelMetrics(labelFont);
    QRect labelRect;
    if (!_label.isEmpty()) {
        const int textWidth = std::min(labelMetrics.horizontalAdvance(_label),
                                       std::max(0, width() - 4 * horizontalPadding));
        labelRect = floating ? QRect(horizontalPadding, 0, textWidth, labelMetrics.height())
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
        painter.setPen(failed ? colors.error : focused ? colors.primary : colors.onSurfaceVariant);
        painter.drawText(labelRect, textAlignment,
                         labelMetrics.elidedText(_label, Qt::ElideRight, labelRect.width()));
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
