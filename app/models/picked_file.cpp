#include "models/picked_file.h"

#include <QFileInfo>

PickedFile PickedFile::fromPath(const QString &path) {
    return PickedFile{path, QFileInfo(path).fileName()};
}
