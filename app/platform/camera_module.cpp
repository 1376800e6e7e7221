#include "platform/camera_module.h"

#include "utils/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

using AvailableFunction = bool (*)();
using CreateFunction = QDialog *(*)(const QString &, QWidget *);

struct Module {
    AvailableFunction available = nullptr;
    CreateFunction create = nullptr;
};

// Folders that may hold the module: the one of the application library itself (build trees
// and installs keep them together), then the program's folder and its sibling "lib".
QStringList candidateFolders() {
    QStringList folders;
#ifdef Q_OS_UNIX
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&CameraModule::cameraAvailable), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder << QDir(programFolder).filePath(QStringLiteral("../lib"));
    folders.removeDuplicates();
    return folders;
}

const Module &module() {
    static const Module loaded = [] {
        Module result;
        for (const QString &folder : candidateFolders()) {
            auto *library = new QLibrary(QDir(folder).filePath(QStringLiteral("kelvora-camera")));
            if (!library->load()) {
                delete library;
                continue;
            }
            // Kept loaded for the rest of the run: dialogs made by it may still be open.
            result.available =
                reinterpret_cast<AvailableFunction>(library->resolve("kelvoraCameraAvailable"));
            result.create =
                reinterpret_cast<CreateFunction>(library->resolve("kelvoraCreateCameraDialog"));
            if (result.available && result.create)
                return result;
            qCDebug(lcApp) << "Camera module without its entry points:" << library->fileName();
            result = Module();
        }
        qCDebug(lcApp) << "Camera module not found";
        return result;
    }();
    return loaded;
}

} // namespace

namespace CameraModule {

bool isLoaded() {
    return module().available != nullptr;
}

bool cameraAvailable() {
    return module().available && module().available();
}

QDialog *createCaptureDialog(const QString &targetPath, QWidget *parent) {
    return module().create ? module().create(targetPath, parent) : nullptr;
}

} // namespace CameraModule
