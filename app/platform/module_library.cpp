/*
 * Tries the candidate folders in order and hands out the first module that loads, logging why each
 * earlier one did not.
 */
#include "platform/module_library.h"

#include "utils/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <memory>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace kelvora {

namespace {

// dladdr() tells which binary contains load(), so the first folder is that of the library itself,
// wherever the program lies. Off Unix the list starts with the program's folder.
QStringList candidateFolders() {
    QStringList folders;
#ifdef Q_OS_UNIX
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&ModuleLibrary::load), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder << QDir(programFolder).filePath(QStringLiteral("../lib"));
    // Library and program may share a folder, which would otherwise be tried twice.
    folders.removeDuplicates();
    return folders;
}

} // namespace

namespace ModuleLibrary {

QLibrary *load(const QString &baseName) {
    // Never unloaded: objects and code of a module may be in use until the process ends.
    static QList<std::shared_ptr<QLibrary>> loaded;
    for (const QString &folder : candidateFolders()) {
        auto library = std::make_shared<QLibrary>(QDir(folder).filePath(baseName));
        if (library->load()) {
            // The list's reference keeps the returned raw pointer valid after the local one goes.
            loaded.append(library);
            return library.get();
        }
        qCDebug(lcApp).noquote() << "Module not loaded: " + library->errorString();
    }
    return nullptr;
}

} // namespace ModuleLibrary

} // namespace kelvora
