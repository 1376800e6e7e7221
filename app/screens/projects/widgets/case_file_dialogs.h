#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace kelvora {

// The dialogs of the case files screen. Each is a Dialog over the window of `context`.
class KELVORA_APP_EXPORT CaseFileDialogs {
public:
    // "عنوان فایل" with one text input; the typed text as it is, or none for "انصراف" or a
    // dismissal.
    static QCoro::Task<std::optional<QString>> askFileTitle(QWidget *context);
    // True only when "حذف" was pressed.
    static QCoro::Task<bool> confirmDelete(QWidget *context, QString fileTitle);
    // True only when "حذف فایل‌ها" was pressed.
    static QCoro::Task<bool> confirmGroupDelete(QWidget *context, int count);
    // The file would run as a program if opened: it is not opened, and "نمایش در پوشه" (true)
    // shows it in the file manager instead.
    static QCoro::Task<bool> warnExecutable(QWidget *context, QString fileTitle);
    // The account's storage is full; "تماس با پشتیبانی" dials the support number of the
    // remote configuration (when there is one) and leaves the dialog open.
    static QCoro::Task<> showStorageFull(QWidget *context);
};

// A filled dialog action with an optional icon glyph before its label, in the primary
// colours or, for a destructive choice, in the error colours.
class KELVORA_APP_EXPORT FilledDialogAction : public QAbstractButton {
    Q_OBJECT
public:
    FilledDialogAction(const QString &label, const QString &icon, bool destructive,
                       QWidget *parent = nullptr);
    QString iconName() const { return _icon; }
    QSize sizeHint() const override;

    static constexpr int iconSize = 18;
    static constexpr int iconGap = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    bool _destructive;
};

} // namespace kelvora
