#pragma once

#include "kelvora_export.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kelvora {

// The status pill of a case: the status label in the status colour on a fully rounded
// background of that colour at 10 % opacity, one line, at most 104 wide (the label elided).
class KELVORA_APP_EXPORT ProjectStatusBadgePainter {
public:
    static QFont font();
    static QSizeF size(const QString &status);
    // Draws the pill of `status` at the start of `rect` (its end in right-to-left), vertically
    // centred; gives the rectangle it took.
    static QRectF paint(QPainter &painter, const QRectF &rect, const QString &status,
                        Qt::LayoutDirection direction);
    // The label as drawn: elided to the pill's widest.
    static QString shownLabel(const QString &status);

    static constexpr qreal maxWidth = 104;
    static constexpr qreal horizontalPadding = 10;
    static constexpr qreal height = 24;
    static constexpr int fontPixelSize = 12;
    static constexpr qreal backgroundOpacity = 0.10;
};

} // namespace kelvora
