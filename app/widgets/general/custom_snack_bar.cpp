#include "widgets/general/custom_snack_bar.h"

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
