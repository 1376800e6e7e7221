#pragma once

#include <QString>

class QWidget;

// Error and success toasts through the toast host of a screen's window.
class CustomSnackBar {
public:
    static void showError(QWidget *context, const QString &message);
    static void showSuccess(QWidget *context, const QString &message);
    static void showMessage(QWidget *context, const QString &message);
};
