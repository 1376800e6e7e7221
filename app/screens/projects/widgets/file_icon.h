#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace kelvora {

// The kinds of case files the grid tells apart by icon and colour.
enum class FileKind { pdf, word, spreadsheet, presentation, archive, image, other };

// A case file's icon: a rounded square (corner radius a quarter of its size) tinted with the
// kind's colour at 10 %, holding the kind's glyph at 0.52 of the size in that colour.
class KELVORA_APP_EXPORT FileIcon {
public:
    // The first row of the kind table that matches the trimmed, lower-cased type or the
    // lower-cased extension after the name's last ".".
    static FileKind kindFor(const QString &mimeType, const QString &fileName);
    static QString iconName(FileKind kind);
    static QColor color(FileKind kind);
    static void paint(QPainter &painter, const QRectF &square, FileKind kind);

    static constexpr qreal glyphScale = 0.52;
    static constexpr qreal tintOpacity = 0.10;
    static constexpr QRgb red = 0xFFF44336;
    static constexpr QRgb indigo = 0xFF3F51B5;
    static constexpr QRgb green = 0xFF4CAF50;
    static constexpr QRgb deepOrange = 0xFFFF5722;
    static constexpr QRgb amber800 = 0xFFFF8F00;
    static constexpr QRgb blue = 0xFF2196F3;
    static constexpr QRgb blueGrey = 0xFF607D8B;
};

} // namespace kelvora
