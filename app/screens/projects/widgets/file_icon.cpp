/*
 * Sorts a file into a kind by its type and name, and draws the badge for that kind. kindFor picks
 * the kind; paint takes it and asks color and iconName for the rest. No state is kept, but the
 * glyph's shade follows the current theme. A new kind needs a rule in kindFor and a case in both
 * switches.
 */
#include "screens/projects/widgets/file_icon.h"

#include "configs/theme.h"
#include "utils/readable_color.h"
#include "widgets/general/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace kelvora {

// Within a rule a match on either the type or the extension is enough, and the first rule that
// matches wins. So "scan.pdf" sent as "image/png" is a pdf, because the pdf rule is tried before
// the image one.
FileKind FileIcon::kindFor(const QString &mimeType, const QString &fileName) {
    const QString type = mimeType.trimmed().toLower();
    // Only what follows the last dot counts: "brief.old.docx" gives "docx". A name with no dot, or
    // one ending in a dot, gives an empty extension, which matches none of the lists.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const auto is = [&](std::initializer_list<const char *> types,
                        std::initializer_list<const char *> extensions) {
        for (const char *candidate : types)
            if (type == QLatin1String(candidate))
                return true;
        for (const char *candidate : extensions)
            if (extension == QLatin1String(candidate))
                return true;
        return false;
    };
    if (is({"application/pdf"}, {"pdf"}))
        return FileKind::pdf;
    if (is({"application/msword",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
           {"doc", "docx"}))
        return FileKind::word;
    if (is({"application/vnd.ms-excel",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
           {"xls", "xlsx"}))
        return FileKind::spreadsheet;
    if (is({"application/vnd.ms-powerpoint",
            "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
           {"ppt", "pptx"}))
        return FileKind::presentation;
    // Archives are told by extension alone; the type list is empty.
    if (is({}, {"zip", "rar", "7z"}))
        return FileKind::archive;
    // Any type under "image/" counts, so an image whose extension is not listed is still
    // recognised by its type.
    if (type.startsWith(QLatin1String("image/")) || is({}, {"jpg", "jpeg", "png", "webp", "gif"}))
        return FileKind::image;
    return FileKind::other;
}

// There is no default case, so a compiler can warn when a new kind is left out. `other`, and a
// number cast to FileKind that matches no kind, reach the return after the switch.
QString FileIcon::iconName(FileKind kind) {
    switch (kind) {
    case FileKind::pdf:
        return QStringLiteral("picture_as_pdf");
    case FileKind::word:
        return QStringLiteral("article");
    case FileKind::spreadsheet:
        return QStringLiteral("table_chart");
    case FileKind::presentation:
        return QStringLiteral("slideshow");
    case FileKind::archive:
        return QStringLiteral("folder_zip");
    case FileKind::image:
        return QStringLiteral("image");
    case FileKind::other:
        break;
    }
    return QStringLiteral("insert_drive_file");
}

// Built like iconName: `other` and unknown values end at the grey below the switch.
QColor FileIcon::color(FileKind kind) {
    switch (kind) {
    case FileKind::pdf:
        return QColor::fromRgba(red);
    case FileKind::word:
        return QColor::fromRgba(indigo);
    case FileKind::spreadsheet:
        return QColor::fromRgba(green);
    case FileKind::presentation:
        return QColor::fromRgba(deepOrange);
    case FileKind::archive:
        return QColor::fromRgba(amber800);
    case FileKind::image:
        return QColor::fromRgba(blue);
    case FileKind::other:
        break;
    }
    return QColor::fromRgba(blueGrey);
}

// Sizes come from the width alone, so the rectangle is expected to be square. At 58 the corner
// radius is 14.5 and the glyph 30.16, centred. The painter's state is saved and restored, so
// callers keep their pen and brush.
void FileIcon::paint(QPainter &painter, const QRectF &square, FileKind kind) {
    const QColor accent = color(kind);
    QColor tint = accent;
    tint.setAlphaF(tintOpacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    const qreal radius = square.width() / 4;
    painter.drawRoundedRect(square, radius, radius);
    const qreal glyph = square.width() * glyphScale;
    const QRectF glyphRect(square.center().x() - glyph / 2, square.center().y() - glyph / 2, glyph,
                           glyph);
    // On light pages the glyph is a shade of the kind's colour that keeps 3:1 on its tint.
    const ColorScheme &colors = CurrentTheme::get().colors;
    // The tint is translucent, so the colour it gives over the surface is worked out here, channel
    // by channel, for the contrast check: a surface of 0.9 under an accent of 0.2 gives 0.9 - 0.7
    // * 0.10 = 0.83.
    QColor under = colors.surfaceContainerHighest;
    under = QColor::fromRgbF(under.redF() + (accent.redF() - under.redF()) * tintOpacity,
                             under.greenF() + (accent.greenF() - under.greenF()) * tintOpacity,
                             under.blueF() + (accent.blueF() - under.blueF()) * tintOpacity);
    const QColor glyphColor = colors.dark ? accent : ReadableColor::on(accent, under, 3.0);
    MaterialIcons::paint(painter, glyphRect, iconName(kind), IconVariant::filled, glyphColor);
    painter.restore();
}

} // namespace kelvora
