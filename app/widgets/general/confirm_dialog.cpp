#include "widgets/general/confirm_dialog.h"

#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"

namespace kelvora {

QCoro::Task<std::optional<bool>> ConfirmDialog::show(QWidget *context, QString content,
                                                     QString title) {
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("confirm-dialog"));
    dialog->setCornerRadius(cornerRadius);
    dialog->setTitle(title);
    dialog->setBodyText(content);
    auto *cancel = new DialogActionButton(QStringLiteral("انصراف"), DialogActionButton::Kind::text);
    cancel->setObjectName(QStringLiteral("confirm-dialog-cancel"));
    auto *confirm =
        new DialogActionButton(QStringLiteral("تایید"), DialogActionButton::Kind::filled);
    confirm->setObjectName(QStringLiteral("confirm-dialog-confirm"));
    dialog->addActionButton(cancel, false);
    dialog->addActionButton(confirm, true);

    const QVariant result = co_await Dialog::show(context, dialog);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

} // namespace kelvora
