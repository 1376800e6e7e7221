#include "platform/camera_module.h"

#include "platform/module_library.h"
#include "utils/diagnostics.h"

#include <QLibrary>

namespace kelvora {

namespace {

using AvailableFunction = bool (*)();
using CreateFunction = QDialog *(*)(const QString &, QWidget *);

struct Module {
    AvailableFunction available = nullptr;
    CreateFunction create = nullptr;
};

const Module &module() {
    static const Module loaded = [] {
        Module result;
        // Kept loaded for the rest of the run: dialogs made by it may still be open.
        if (QLibrary *library = ModuleLibrary::load(QStringLiteral("kelvora-camera"))) {
            result.available =
                reinterpret_cast<AvailableFunction>(library->resolve("kelvoraCameraAvailable"));
            result.create =
                reinterpret_cast<CreateFunction>(library->resolve("kelvoraCreateCameraDialog"));
            if (result.available && result.create)
                return result;
            qCDebug(lcApp) << "Camera module without its entry points:" << library->fileName();
            return Module();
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

} // namespace kelvora
