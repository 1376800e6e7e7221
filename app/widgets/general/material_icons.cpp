#include "widgets/general/material_icons.h"

#include "widgets/general/app_fonts.h"

#include <QPainter>
#include <QPixmapCache>
#include <QRectF>

namespace kelvora {

namespace MaterialIcons {

QStringList allNames() {
    return {arrowBack,    arrowForward, person, notifications,  folder,     gavel,
            description,  search,       home,   dashboard,      settings,   add,
            close,        contentCopy,  info,   deleteIcon,     share,      uploadFile,
            cameraAlt,    photoLibrary, edit,   check,          expandMore, chevronLeft,
            chevronRight, refresh,      logout, darkMode,       lightMode,  phone,
            help,         event,        note,   questionAnswer, article,    menuBook};
}

bool mirrorsInRightToLeft(const QString &name) {
    return name == arrowBack || name == arrowForward || name == chevronLeft ||
           name == chevronRight || name == logout;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, IconVariant variant,
           const QColor &color, Qt::LayoutDirection direction) {
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(AppFonts::iconFont(variant, qMax(1, qRound(side))));
    painter.setPen(color);
    painter.translate(rect.center());
    if (direction == Qt::RightToLeft && mirrorsInRightToLeft(name))
        painter.scale(-1, 1);
    const QRectF box(-side / 2, -side / 2, side, side);
    // The ligature is Latin text: draw it left to right whatever the painter's direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, name);
    painter.restore();
}

QPixmap pixmap(const QString &name, IconVariant variant, const QColor &color, int size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    // One image for every widget showing the same glyph. The style keeps the copies it makes of
    // a button's icon (scaled, greyed when disabled) in the pixmap cache under the image's own
    // identity, so an image drawn afresh for each button would leave new copies there with every
    // page opened, until the cache's limit.
    const QString key = QStringLiteral("kelvora-glyph:%1:%2:%3:%4:%5:%6")
                            .arg(name)
                            .arg(int(variant))
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(ratio)
                            .arg(int(direction));
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    image = QPixmap(QSize(size, size) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(painter, QRectF(0, 0, size, size), name, variant, color, direction);
    }
    QPixmapCache::insert(key, image);
    return image;
}

QIcon icon(const QString &name, IconVariant variant, const QColor &color, int size) {
    return QIcon(pixmap(name, variant, color, size));
}

} // namespace MaterialIcons

} // namespace kelvora
