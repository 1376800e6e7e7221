#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>

#include <functional>

namespace kelvora {

// The secondary action of a form: full width, 50 high, corners rounded 12, outlined in the
// primary colour with primary icon and label (gap 8, label at 16 pixels).
class KELVORA_APP_EXPORT SecondaryButton : public QAbstractButton {
    Q_OBJECT
public:
    SecondaryButton(const QString &label, const QString &icon = {}, QWidget *parent = nullptr);

    // Null disables the button.
    void setOnPressed(std::function<void()> onPressed);
    QString iconName() const { return _icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int buttonHeight = 50;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal outlineWidth = 1;
    static constexpr int horizontalPadding = 24;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString _icon;
    std::function<void()> _onPressed;
    bool _hovered = false;
};

} // namespace kelvora
