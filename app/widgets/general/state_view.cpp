/*
 * Builds the loading and message pages of a screen and stacks them with its content. The static
 * builders return plain widgets without a parent, usable outside a StateView; the add methods pass
 * them to QStackedWidget, which takes ownership and returns the index. Indexes follow the order of
 * adding, and the first page added is the one shown until the screen switches.
 */
#include "widgets/general/state_view.h"

#include "widgets/general/progress_spinner.h"
#include "widgets/general/themed_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

StateView::StateView(QWidget *parent) : QStackedWidget(parent) {}

StateView::Message StateView::retryMessage(const QString &text, const QString &icon,
                                           const QString &retryKey, std::function<void()> retry) {
    Message message;
    message.text = text;
    message.icon = icon;
    // Only the text, icon and action are set; layout, fonts and colours keep the defaults of
    // Message and can be changed before the page is built.
    message.actionText = QStringLiteral("تلاش مجدد");
    message.actionKey = retryKey;
    message.onAction = std::move(retry);
    return message;
}

QWidget *StateView::loadingPage(const QString &key, int diameter) {
    auto *page = new QWidget;
    page->setObjectName(key);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 24, 16, 24);
    auto *spinner = new ProgressSpinner(page);
    if (diameter > 0)
        spinner->setDiameter(diameter);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QWidget *StateView::messagePage(const QString &key, const Message &message) {
    auto *page = new QWidget;
    page->setObjectName(key);
    auto *layout = new QVBoxLayout(page);
    // Unset margins leave the layout with those of the style.
    if (message.margins)
        layout->setContentsMargins(*message.margins);
    layout->setSpacing(message.spacing);
    // This stretch balances the one at the end to centre the content. Without it the last stretch
    // alone pushes everything to the top.
    if (message.centred)
        layout->addStretch(1);
    if (!message.icon.isEmpty()) {
        // Copied into the lambda because the icon asks for its colour at each paint, long after
        // the message may be gone.
        const SchemeColor color = message.iconColor;
        layout->addWidget(new ThemedIcon(
                              message.icon,
                              [color](const ColorScheme &scheme) { return color.of(scheme); },
                              message.iconSize, page),
                          0, Qt::AlignHCenter);
    }
    // A key without text still makes an empty label, which can be found by that name and filled
    // later.
    if (!message.text.isEmpty() || !message.textKey.isEmpty()) {
        auto *label = new QLabel(page);
        // Messages may carry a server's words: shown as written, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(message.text);
        // A page keyed "error" with no text key gets a label named "error-text".
        label->setObjectName(message.textKey.isEmpty() ? key + QStringLiteral("-text")
                                                       : message.textKey);
        label->setFont(message.font);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(message.wrap);
        if (message.textColor)
            Themed::setTextColor(label, *message.textColor);
        layout->addWidget(label);
    }
    // The screen's own button wins over actionText, and onAction, actionKey and actionFont are not
    // applied to it. The layout makes it a child of the page, so such a message serves one page
    // only.
    if (message.ownAction) {
        if (message.spaceBeforeAction > 0)
            layout->addSpacing(message.spaceBeforeAction);
        layout->addWidget(message.ownAction, 0, Qt::AlignHCenter);
    } else if (!message.actionText.isEmpty()) {
        if (message.spaceBeforeAction > 0)
            layout->addSpacing(message.spaceBeforeAction);
        auto *action = new QPushButton(message.actionText, page);
        action->setObjectName(message.actionKey);
        action->setFlat(message.flatAction);
        action->setCursor(Qt::PointingHandCursor);
        if (message.actionFont)
            action->setFont(*message.actionFont);
        // An empty std::function would throw when called, so it is not connected.
        if (message.onAction)
            QObject::connect(action, &QPushButton::clicked, page, message.onAction);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return page;
}

int StateView::addLoading(const QString &key, int diameter) {
    return addWidget(loadingPage(key, diameter));
}

int StateView::addMessage(const QString &key, const Message &message) {
    return addWidget(messagePage(key, message));
}

int StateView::addContent(QWidget *content) {
    return addWidget(content);
}

} // namespace kelvora
