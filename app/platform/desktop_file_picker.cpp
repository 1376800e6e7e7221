/*
 * Runs the file and camera dialogs as coroutines: each dialog is opened without blocking, the
 * coroutine suspends until its finished signal, and the result becomes a file, a path or none.
 * Image and file picks share _openDialog() and differ only in caption, start folder and filter,
 * while camera requests go to _capturePhoto(), which depends on the camera module. The dialogs are
 * held in QPointer because a parent window can take its dialog down with it during the wait. A
 * cancelled and a destroyed dialog give the same empty answer.
 */
#include "platform/desktop_file_picker.h"

#include "platform/camera_module.h"
#include "services/StorageServices/preference_store.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace kelvora {

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget *dialogParent() {
    return QApplication::activeWindow();
}

// The program's window a message of the picker is drawn in: the active one, else the first
// shown one.
QWidget *messageWindow() {
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Popups and tooltips are top-level widgets too, but they are too short-lived to carry a
    // message.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip)
            return widget;
    return nullptr;
}

} // namespace

QString DesktopFilePicker::nameFilter(const QString &label, const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension.toLower());
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    // An extension without letters, such as "001", is the same in both cases and would be listed
    // twice.
    patterns.removeDuplicates();
    return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

bool DesktopFilePicker::hasCamera() {
    return CameraModule::cameraAvailable();
}

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::pickImage(FileSource source) {
    // A source other than camera is handled as the gallery.
    if (source == FileSource::camera)
        co_return co_await _capturePhoto();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    co_return co_await _openDialog(QStringLiteral("انتخاب تصویر"), pictures,
                                   nameFilter(QStringLiteral("تصاویر"), imageExtensions()));
}

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::pickFile(QStringList extensions) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    co_return co_await _openDialog(
        QStringLiteral("انتخاب فایل"), documents,
        nameFilter(QStringLiteral("فایل‌های مجاز"), extensions));
}

QCoro::Task<std::optional<QString>>
DesktopFilePicker::pickSaveFile(QString suggestedName, QStringList extensions, QString label) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(
        dialogParent(), QStringLiteral("ذخیره در..."), QDir(documents).filePath(suggestedName),
        nameFilter(label.isEmpty() ? QStringLiteral("فایل") : label, extensions));
    // AnyFile accepts a name that does not exist yet, which a new file needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    // The plain pointer would dangle if the dialog had been destroyed during the wait; the
    // QPointer reads as null instead.
    if (!dialog)
        co_return std::nullopt;
    // The choice is copied out before the dialog is scheduled for deletion, so the exits below
    // have nothing left to clean up.
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (code != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    QString path = chosen.first();
    // Some platform dialogs do not add the default suffix.
    const bool known = std::any_of(extensions.begin(), extensions.end(), [&path](const QString &e) {
        // The dot is part of the comparison, so a file named "mycsv" does not pass for one ending
        // in ".csv".
        return path.endsWith(u'.' + e, Qt::CaseInsensitive);
    });
    // With {"xlsx", "csv"}, "report" becomes "report.xlsx", "report.CSV" stays as it is and
    // "report.txt" becomes "report.txt.xlsx".
    if (!extensions.isEmpty() && !known)
        path += u'.' + extensions.first();
    co_return path;
}

QCoro::Task<std::optional<PickedFile>>
DesktopFilePicker::_openDialog(QString caption, QString folder, QString filter) {
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(), caption, folder, filter);
    // ExistingFile limits the choice to a single file that is already there, so the first entry is
    // the whole answer.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (code != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return PickedFile::fromPath(chosen.first());
}

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::_capturePhoto() {
    if (!hasCamera()) {
        QWidget *window = messageWindow();
        // With no window to draw the message in, the pick ends silently.
        if (!window)
            co_return std::nullopt;
        auto *dialog = new Dialog;
        dialog->setObjectName(QStringLiteral("no-camera-message"));
        dialog->setTitle(QStringLiteral("دوربین"));
        dialog->setBodyText(noCameraMessage());
        auto *close =
            new DialogActionButton(QStringLiteral("متوجه شدم"), DialogActionButton::Kind::filled);
        close->setObjectName(QStringLiteral("no-camera-close"));
        dialog->addActionButton(close, QVariant());
        // The caller gets its empty answer only after this wait ends, not while the message is
        // still being shown.
        co_await Dialog::show(window, dialog);
        co_return std::nullopt;
    }
    const QString folder = PreferenceStore::dataDirectory() + QStringLiteral("/captures");
    // Creates missing parent folders as well, and succeeds when the folder already exists.
    QDir().mkpath(folder);
    // The local time names the photo to the second: a capture begun at 14:05:07 ends in
    // "-140507.jpg".
    const QString path =
        folder + QStringLiteral("/photo-%1.jpg")
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QPointer<QDialog> dialog = CameraModule::createCaptureDialog(path, dialogParent());
    if (!dialog)
        co_return std::nullopt;
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    // The dialog itself tells where the photo went, so this is used instead of `path`. A property
    // that was not set reads as an empty string and counts as no photo.
    const QString saved = dialog->property("savedPath").toString();
    dialog->deleteLater();
    if (code != QDialog::Accepted || saved.isEmpty())
        co_return std::nullopt;
    co_return PickedFile::fromPath(saved);
}

} // namespace kelvora
