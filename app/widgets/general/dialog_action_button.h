#pragma once

#include "kelvora_export.h"

#include <QAbstractButton>

namespace kelvora {

// An action of a dialog: a filled button in the primary colour or a text button in it, with
// a one-line label that shrinks rather than being cut.
class KELVORA_APP_EXPORT DialogActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { filled, text };

    DialogActionButton(const QString &label, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return _kind; }

    static constexpr int buttonHeight = 40;
    static constexpr int horizontalPadding = 24; // filled; text buttons use half
    static constexpr int fontPixelSize = 14;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int _padding() const;
    QFont _labelFont() const;

    Kind _kind;
    bool _hovered = false;
};

} // namespace kelvora
