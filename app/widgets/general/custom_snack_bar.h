#pragma once

#include "kelvora_export.h"

#include <QString>

#include <exception>

class QWidget;

namespace kelvora {

// Error and success toasts through the toast host of a screen's window.
class KELVORA_APP_EXPORT CustomSnackBar {
public:
    static void showError(QWidget *context, const QString &message);
    static void showSuccess(QWidget *context, const QString &message);
    static void showMessage(QWidget *context, const QString &message);

    // Which messages of StateErrors a screen shows: those of every one (screens that show the
    // service's message), or only the server's refusal of the operation (403, such as a change
    // to the read-only sample case), with the screen's fixed text for the rest.
    enum class StateMessages { all, refusalsOnly };

    // The text a failure shows: the message meant for the user that a StateError carries (as
    // `shown` says), otherwise the screen's own `fallback` (time-outs, failed connections and
    // unreadable answers included). Never the technical text of an exception.
    static QString failureText(const std::exception &error, const QString &fallback,
                               StateMessages shown = StateMessages::all);
    // showError(context, failureText(error, fallback, shown)).
    static void showFailure(QWidget *context, const std::exception &error, const QString &fallback,
                            StateMessages shown = StateMessages::all);
};

} // namespace kelvora
