/*
 * A themed panel stacks a title, a replaceable body and a row of buttons, and is presented over a
 * context widget. Each button added carries a result, and clicking it closes the dialog with that
 * result; Return clicks the filled button. Changes to the content ask for a new layout, and the
 * resting rectangle is worked out from the size hint and the area at hand.
 */
#include "widgets/general/dialog.h"

#include "configs/theme.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/shortcut_bindings.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora {

namespace {
constexpr int titleToBodyGap = 16;
constexpr int bodyToActionsGap = 24;
constexpr int actionSpacing = 8;
} // namespace

Dialog::Dialog(QWidget *parent)
    : OverlayPanel(parent), _layout(new QVBoxLayout(this)), _title(new QLabel(this)),
      _actions(new QHBoxLayout) {
    setObjectName(QStringLiteral("dialog"));
    _layout->setContentsMargins(padding, padding, padding, padding);
    _layout->setSpacing(0);
    _title->setObjectName(QStringLiteral("dialog-title"));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->hide();
    _layout->addWidget(_title);
    _layout->addSpacing(titleToBodyGap);
    _actions->setSpacing(actionSpacing);
    // The stretch comes first and buttons are appended after it, so they gather at the trailing
    // end of the row.
    _actions->addStretch(1);
    _layout->addSpacing(bodyToActionsGap);
    _layout->addLayout(_actions);
    _applyTheme();
    // Queued: the label palettes are set again after the application style has been swapped,
    // which puts back the palettes the labels had when they were first styled.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &Dialog::_applyTheme,
            Qt::QueuedConnection);
}

QCoro::Task<QVariant> Dialog::show(QWidget *context, Dialog *dialog) {
    return OverlayPanel::present(context, dialog);
}

void Dialog::setTitle(const QString &title) {
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
    relayout();
}

QString Dialog::title() const {
    return _title->text();
}

void Dialog::setBodyText(const QString &text) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("dialog-body"));
    label->setWordWrap(true);
    setBody(label);
}

void Dialog::setBody(QWidget *body) {
    if (_body)
        _body->deleteLater();
    _body = body;
    // Index 2 counts the title (0) and its gap (1); the gap above the actions moves from 2 to 3. A
    // change to the items built in the constructor must keep this index in step.
    if (body)
        _layout->insertWidget(2, body); // after the title and its gap
    // A new label has not been through the theme yet, so it gets its colour and font here rather
    // than at the next theme change.
    _applyTheme();
    relayout();
}

QAbstractButton *Dialog::addActionButton(QAbstractButton *button, const QVariant &result) {
    _actions->addWidget(button);
    if (auto *action = qobject_cast<DialogActionButton *>(button);
        action && action->kind() == DialogActionButton::Kind::filled) {
        // When several filled buttons are added, the last one answers Return.
        _defaultAction = action;
        ShortcutBindings::bindButton(action);
    }
    // The result is captured by value, so it outlives the caller's variable.
    connect(button, &QAbstractButton::clicked, this, [this, result] { close(result); });
    relayout();
    return button;
}

void Dialog::keyPressEvent(QKeyEvent *event) {
    // Return anywhere in the dialog (a focused button takes it first) is the filled action.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat is left out so that a Return key held down cannot confirm by repeating. A
    // disabled or hidden default action leaves the key to the base class.
    if (enter && !event->isAutoRepeat() && _defaultAction && _defaultAction->isEnabled() &&
        _defaultAction->isVisible()) {
        event->accept();
        // Going through click() closes with the result bound in addActionButton().
        _defaultAction->click();
        return;
    }
    OverlayPanel::keyPressEvent(event);
}

void Dialog::setCornerRadius(qreal radius) {
    _radius = radius;
    update();
}

QRect Dialog::restingGeometry(const QSize &area) const {
    // An area narrower than both insets gives 0 instead of a negative width.
    const int available = std::max(0, area.width() - 2 * horizontalInset);
    // The limit of the area is applied after the clamp, so in a narrow area the dialog may become
    // smaller than minimumWidth.
    const int width =
        std::min(std::clamp(sizeHint().width(), minimumWidth, maximumWidth), available);
    // Wrapped text grows taller as it gets narrower, so the width has to be settled before the
    // height is asked for.
    const int natural = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    const int height = std::min(natural, std::max(0, area.height() - 2 * verticalInset));
    // Centred in the area: a width of 400 in an area of 1000 starts at x = 300.
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void Dialog::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    const QColor fill =
        colors.surfaceContainerHigh.isValid() ? colors.surfaceContainerHigh : colors.surface;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
}

void Dialog::_applyTheme() {
    const Theme &theme = CurrentTheme::get();
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::WindowText, theme.colors.onSurface);
    _title->setPalette(titlePalette);
    _title->setFont(theme.text.titleLarge.font);
    // Only a body that is itself a label is styled; other widgets keep their own look, and a null
    // body fails the cast.
    if (auto *label = qobject_cast<QLabel *>(_body)) {
        QPalette bodyPalette = label->palette();
        bodyPalette.setColor(QPalette::WindowText, theme.colors.onSurfaceVariant);
        label->setPalette(bodyPalette);
        label->setFont(theme.text.bodyMedium.font);
    }
    update();
}

} // namespace kelvora
