/*
 * Toasts go to the toast host found for a context widget, and a null context drops the message
 * without a sign. An exception is first reduced to text fit for the user, then takes the same path
 * as an error message.
 */
#include "widgets/general/custom_snack_bar.h"

#include "utils/api_errors.h"
#include "widgets/general/toast_host.h"

#include <QWidget>

namespace kelvora {

void CustomSnackBar::showError(QWidget *context, const QString &message) {
    if (context)
        ToastHost::of(context)->showToast(message, ToastKind::error);
}

void CustomSnackBar::showSuccess(QWidget *context, const QString &message) {
    if (context)
        ToastHost::of(context)->showToast(message, ToastKind::success);
}

void CustomSnackBar::showMessage(QWidget *context, const QString &message) {
    if (context)
        ToastHost::of(context)->showToast(message, ToastKind::plain);
}

QString CustomSnackBar::failureText(const std::exception &error, const QString &fallback,
                                    StateMessages shown) {
    if (const auto *state = dynamic_cast<const StateError *>(&error)) {
        // With refusalsOnly, a StateError of status 403 shows its own text while one of status 404
        // gives the fallback; with all, both show theirs. A message of blanks trims to empty and
        // gives the fallback in either mode.
        constexpr int forbidden = 403;
        const QString message = state->message().trimmed();
        const bool wanted = shown == StateMessages::all || state->status() == forbidden;
        return message.isEmpty() || !wanted ? fallback : message;
    }
    // Time-outs, refused connections, unreadable answers: the technical text stays in the log.
    return fallback;
}

void CustomSnackBar::showFailure(QWidget *context, const std::exception &error,
                                 const QString &fallback, StateMessages shown) {
    showError(context, failureText(error, fallback, shown));
}

} // namespace kelvora
