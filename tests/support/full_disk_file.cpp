#include "support/full_disk_file.h"

#include <algorithm>

qint64 FullDiskFile::writeData(const char *data, qint64 length) {
    const qint64 room = _capacity - _taken;
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 step = std::min(room, length);
    const qint64 written = QFile::writeData(data, step);
    if (written > 0)
        _taken += written;
    return written;
}
