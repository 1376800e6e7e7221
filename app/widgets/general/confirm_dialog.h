#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace kelvora {

// Asks the user to confirm: a dialog (corners rounded 16) with the title, the content and the
// actions "انصراف" (text button) and "تایید" (filled button). Resolves with true for "تایید",
// false for "انصراف", and none when dismissed by an outside tap or the back action.
class KELVORA_APP_EXPORT ConfirmDialog {
public:
    static QCoro::Task<std::optional<bool>> show(QWidget *context, QString content, QString title);

    static constexpr qreal cornerRadius = 16;
};

} // namespace kelvora
