#include "widgets/general/custom_snack_bar.h"

#include "services/api/api_errors.h"
#include "widgets/general/toast_host.h"

#include <QWidget>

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

QString CustomSnackBar::connectionFailedText() {
    return QStringLiteral("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید و دوباره "
                          "تلاش کنید.");
}

QString CustomSnackBar::timedOutText() {
    return QStringLiteral("پاسخ سرور دیر رسید. لطفاً دوباره تلاش کنید.");
}

QString CustomSnackBar::failureText(const std::exception &error, const QString &fallback,
                                   StateMessages shown) {
    if (const auto *state = dynamic_cast<const StateError *>(&error)) {
        constexpr int forbidden = 403;
        const QString message = state->message().trimmed();
        const bool wanted = shown == StateMessages::all || state->status() == forbidden;
        return message.isEmpty() || !wanted ? fallback : message;
    }
    if (dynamic_cast<const TimeoutError *>(&error))
        return timedOutText();
    if (dynamic_cast<const NetworkError *>(&error))
        return connectionFailedText();
    return fallback;
}

void CustomSnackBar::showFailure(QWidget *context, const std::exception &error,
                                 const QString &fallback, StateMessages shown) {
    showError(context, failureText(error, fallback, shown));
}
