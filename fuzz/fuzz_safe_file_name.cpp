// Download names over arbitrary server names: the sanitised name is one plain base name, and
// the file it names inside a case folder is inside that folder, never the folder itself,
// never deeper and never outside.

#include "fuzz_input.h"

#include "utils/safe_file_name.h"

#include <QDir>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString name = FuzzInput::text(data, size);
    const QString safe = SafeFileName::sanitize(name);

    if (safe.isEmpty())
        FuzzInput::fail("an empty name", name);
    if (safe.contains(u'/') || safe.contains(u'\\') || safe.contains(QChar(0)))
        FuzzInput::fail("a separator or NUL in the name", safe);
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        FuzzInput::fail("a name that is a folder reference", safe);
    if (safe.toUtf8().size() > SafeFileName::maxUtf8Bytes)
        FuzzInput::fail("a name longer than the bound", safe);

    const QString folder = QStringLiteral("/tmp/kelvora-downloads/case-12");
    const QString path = QDir(folder).filePath(safe);
    if (!SafeFileName::isInside(folder, path))
        FuzzInput::fail("the stored file is not directly inside its folder", path);
    if (!QDir::cleanPath(path).startsWith(folder + u'/'))
        FuzzInput::fail("the cleaned path leaves the folder", path);
    // And the check itself refuses the raw server name wherever that leads outside.
    const QString rawPath = folder + u'/' + name;
    if (SafeFileName::isInside(folder, rawPath) &&
        !QDir::cleanPath(rawPath).startsWith(folder + u'/'))
        FuzzInput::fail("isInside accepted a path outside the folder", rawPath);
    return 0;
}
