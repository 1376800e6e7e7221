/*
 * Wraps a screen and opens a single announcement dialog over it. The constructor only places the
 * child; the first show event queues _announce, which builds the dialog from the stored message
 * and waits for it to close. The message is not tested for being blank here, so the creator
 * decides whether a host is needed, as StartupGate does.
 */
#include "features/remote/startup_message_host.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

StartupMessageHost::StartupMessageHost(QString message, QWidget *child, QWidget *parent)
    : QWidget(parent), _message(std::move(message)), _child(child) {
    setObjectName(QStringLiteral("startup-message-host"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null child leaves the host empty. Otherwise adding it to the layout makes the host its
    // parent and so its owner.
    if (_child)
        layout->addWidget(_child);
}

void StartupMessageHost::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Show events come again whenever the host is hidden and shown. The flag is set before the
    // timer is queued, so a second show cannot queue another dialog.
    if (_announced)
        return;
    _announced = true;
    // After the first frame of the screen underneath, and only if it is still shown then.
    QPointer<StartupMessageHost> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self && self->isVisible())
            self->_announce();
    });
}

QCoro::Task<> StartupMessageHost::_announce() {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("startup-message-dialog"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(body);
    icon->setTextFormat(Qt::PlainText);
    Themed::setIcon(icon, QStringLiteral("notifications_active"), IconVariant::round,
                    &ColorScheme::primary, 24);
    auto *title = new QLabel(QStringLiteral("اطلاعیه کلورا"), body);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("startup-message-title"));
    title->setFont(AppFonts::vazir(18, QFont::Bold));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    // Rich text only for the line height; the message itself is escaped.
    auto *text = new QLabel(body);
    text->setObjectName(QStringLiteral("startup-message-text"));
    text->setLayoutDirection(Qt::RightToLeft);
    text->setWordWrap(true);
    text->setFont(AppFonts::vazir(14));
    text->setTextFormat(Qt::RichText);
    // Escaping has to come before the newline replacement, or the inserted line breaks would be
    // escaped too and appear as text. The message is put in by one arg call, so a "%1" inside it
    // stays as it is.
    text->setText(QStringLiteral("<div dir=\"rtl\" style=\"line-height: 180%;\">%1</div>")
                      .arg(_message.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    // Gives assistive tools the raw message instead of the label's markup.
    text->setAccessibleName(_message);
    column->addWidget(text);
    dialog->setBody(body);

    auto *ok =
        new DialogActionButton(QStringLiteral("متوجه شدم"), DialogActionButton::Kind::filled);
    ok->setObjectName(QStringLiteral("startup-message-ok"));
    dialog->addActionButton(ok, true);
    co_await Dialog::show(this, dialog);
}

} // namespace kelvora
