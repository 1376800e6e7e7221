/*
 * Looks up the module's entry point once and turns its answer into an Opened. isLoaded() and
 * open() share the cached function pointer, so whichever is called first does the loading.
 */
#include "platform/pdf_module.h"

#include "platform/module_library.h"
#include "utils/diagnostics.h"

#include <QLibrary>

namespace kelvora {

namespace {

PdfOpenFunction openFunction() {
    // A null result is cached as well, so a module that was not found is not searched for again in
    // this run.
    static const PdfOpenFunction loaded = []() -> PdfOpenFunction {
        QLibrary *library = ModuleLibrary::load(QStringLiteral("kelvora-pdf"));
        if (!library) {
            qCDebug(lcApp) << "PDF module not found";
            return nullptr;
        }
        auto function = reinterpret_cast<PdfOpenFunction>(library->resolve(pdfOpenFunctionName));
        if (!function)
            qCDebug(lcApp) << "PDF module without its entry point:" << library->fileName();
        return function;
    }();
    return loaded;
}

} // namespace

bool PdfModule::isLoaded() {
    return openFunction() != nullptr;
}

PdfModule::Opened PdfModule::open(const QString &path) {
    Opened result;
    const PdfOpenFunction function = openFunction();
    if (!function)
        return result;
    // Preset so that a null answer that leaves `status` untouched reads as damaged.
    int status = int(Status::damaged);
    result.pages.reset(function(path, &status));
    if (result.pages) {
        result.status = Status::opened;
        return result;
    }
    // The status arrives as a plain int, so its range is checked before the cast: 2 becomes
    // locked, 7 becomes damaged.
    result.status = status >= int(Status::opened) && status <= int(Status::unavailable)
                        ? Status(status)
                        : Status::damaged;
    if (result.status == Status::opened)
        result.status = Status::damaged; // no document is no page to show
    return result;
}

} // namespace kelvora
