#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>

#include <functional>

namespace kelvora {

class ProgressSpinner;

// The main action of a form: full width, 50 high, corners rounded 12, in the primary colours.
// It shows an optional icon glyph, a gap of 8 and the label (shrunk rather than cut). While
// loading it is disabled and shows only a spinner; without an action it is disabled.
class KELVORA_APP_EXPORT PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    PrimaryButton(const QString &label, const QString &icon = {}, QWidget *parent = nullptr);

    // Null disables the button.
    void setOnPressed(std::function<void()> onPressed);
    bool isLoading() const { return _loading; }
    void setLoading(bool loading);
    QString iconName() const { return _icon; }
    ProgressSpinner *spinner() const { return _spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int buttonHeight = 50;
    static constexpr qreal cornerRadius = 12;
    static constexpr int iconSize = 18;
    static constexpr int iconGap = 8;
    static constexpr int fontPixelSize = 16;
    static constexpr int horizontalPadding = 24;
    static constexpr int spinnerDiameter = 24;

    // Paints icon, gap and label centred in `rect` (shared with SecondaryButton).
    static void paintContent(QPainter &painter, const QRectF &rect, const QString &icon,
                             const QString &label, const QColor &color,
                             Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _updateEnabled();

    QString _icon;
    std::function<void()> _onPressed;
    bool _loading = false;
    bool _hovered = false;
    ProgressSpinner *_spinner;
};

} // namespace kelvora
