#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace kelvora {

// A one-line text that never wraps and is never cut: when the space is too narrow the text
// is shrunk as a whole until it fits.
class KELVORA_APP_EXPORT AdaptiveButtonLabel : public QWidget {
    Q_OBJECT
public:
    explicit AdaptiveButtonLabel(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    // The style: font and colour (an invalid colour paints in the palette's button text).
    void setTextFont(const QFont &font);
    QFont textFont() const { return _font; }
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);

    // The factor the text is drawn at in the current width (1 when it fits).
    qreal scale() const { return fittedScale(_text, _font, contentsRect().width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The factor (at most 1) that makes `text` in `font` fit `width`.
    static qreal fittedScale(const QString &text, const QFont &font, qreal width);
    // Draws `text` on one line in `rect`, shrunk to fit, aligned as given (horizontal
    // alignment follows the painter's layout direction for Qt::AlignLeading/Trailing).
    static void paintFitted(QPainter &painter, const QRectF &rect, const QString &text,
                            const QFont &font, const QColor &color, Qt::Alignment alignment,
                            Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QFont _font;
    QColor _color;
    Qt::Alignment _alignment = Qt::AlignCenter;
};

} // namespace kelvora
