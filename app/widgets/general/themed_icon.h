#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace kelvora {

// An outlined icon glyph in a colour of the current theme, repainted when the theme changes.
class KELVORA_APP_EXPORT ThemedIcon : public QWidget {
public:
    using ColorOf = std::function<QColor(const ColorScheme &)>;

    ThemedIcon(QString name, ColorOf color, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    ColorOf _color;
};

} // namespace kelvora
