/*
 * Asks for one save path in a file dialog, suspending until its finished signal, and answers none
 * when the dialog was cancelled, returned no name or was destroyed meanwhile.
 */
#include "platform/desktop_save_file_picker.h"

#include "platform/desktop_file_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace kelvora {

QCoro::Task<std::optional<QString>>
DesktopSaveFilePicker::pickSavePath(QString suggestedName, QString extension, QString label) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // filePath() returns an absolute suggestedName unchanged; only a relative one is placed in the
    // documents folder.
    QPointer<QFileDialog> dialog = new QFileDialog(
        QApplication::activeWindow(), QStringLiteral("ذخیرهٔ فایل"),
        QDir(documents).filePath(suggestedName), DesktopFilePicker::nameFilter(label, {extension}));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(extension);
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (code != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    // The ending is settled here once more, because a platform dialog may not apply the default
    // suffix set above.
    co_return withExtension(chosen.first(), extension);
}

} // namespace kelvora
