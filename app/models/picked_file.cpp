#include "models/picked_file.h"

#include <QFileInfo>

namespace kelvora {

PickedFile PickedFile::fromPath(const QString &path) {
    return PickedFile{path, QFileInfo(path).fileName()};
}

} // namespace kelvora
