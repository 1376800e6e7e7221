#include "platform/file_opener.h"

#include "utils/safe_file_name.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kelvora {

namespace {

std::shared_ptr<FileOpener> &installed() {
    static std::shared_ptr<FileOpener> opener;
    return opener;
}

// Shows the files selected in the file manager where the system offers that, else opens the
// folder of the first one. Paths go as separate arguments, never through a shell.
bool reveal(const QStringList &paths) {
#if defined(Q_OS_WIN)
    if (QProcess::startDetached(
            QStringLiteral("explorer.exe"),
            {QStringLiteral("/select,") + QDir::toNativeSeparators(paths.first())}))
        return true;
#elif defined(Q_OS_MACOS)
    QStringList arguments = {QStringLiteral("-R")};
    arguments.append(paths);
    if (QProcess::startDetached(QStringLiteral("open"), arguments))
        return true;
#else
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!dbusSend.isEmpty()) {
        QStringList uris;
        for (const QString &path : paths)
            uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        // A comma would split an item of dbus-send's array; such paths go to the folder below.
        const bool listable = !uris.join(QString()).contains(u',');
        if (listable &&
            QProcess::startDetached(
                dbusSend,
                {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                 QStringLiteral("--dest=org.freedesktop.FileManager1"),
                 QStringLiteral("/org/freedesktop/FileManager1"),
                 QStringLiteral("org.freedesktop.FileManager1."
                                "ShowItems"),
                 QStringLiteral("array:string:") + uris.join(u','), QStringLiteral("string:")}))
            return true;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
// Whether the desktop names an application for the file's type (or a type it derives from).
// The launcher is started detached and reports success even when it then finds no application,
// so the desktop's own table of default applications is asked first. When that cannot be asked
// the launcher decides.
bool desktopHasApplicationFor(const QString &path) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = {type.name()};
    names += type.allAncestors();
    for (const QString &name : std::as_const(names)) {
        QProcess process;
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"), name});
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished();
            return true;
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
            !process.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    return false;
}
#endif

} // namespace

FileOpener &FileOpener::instance() {
    static DesktopFileOpener desktop;
    if (installed())
        return *installed();
    return desktop;
}

void FileOpener::setInstance(std::shared_ptr<FileOpener> opener) {
    installed() = std::move(opener);
}

bool DesktopFileOpener::open(const QString &path) {
    // The default application of a program is the program itself.
    if (!QFileInfo::exists(path) || SafeFileName::isExecutable(path))
        return false;
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    if (!desktopHasApplicationFor(path))
        return false;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopFileOpener::showInFolder(const QString &path) {
    if (!QFileInfo::exists(path))
        return false;
    return reveal({path});
}

bool DesktopFileOpener::share(const QStringList &paths, const QString &text) {
    if (paths.isEmpty())
        return false;
    QList<QUrl> urls;
    QByteArray copiedFiles = "copy";
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        copiedFiles += '\n' + url.toEncoded();
    }
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    mime->setText(text.isEmpty() ? paths.join(u'\n') : text + u'\n' + paths.join(u'\n'));
    // File managers of the GNOME family paste files from this form.
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copiedFiles);
    bool copied = false;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setMimeData(mime);
        copied = true;
    } else {
        delete mime;
    }
    const bool shown = reveal(paths);
    return copied || shown;
}

} // namespace kelvora
