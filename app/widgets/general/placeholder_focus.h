#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"

#include <QObject>
#include <optional>

class QWidget;

namespace kelvora {

// Keeps the placeholder (hint) colour of a text field (QLineEdit, QTextEdit, QPlainTextEdit)
// in step with a FocusTextStyle: the hint shows while the field is not focused and turns fully
// transparent while it is. The application style attaches the theme's hint style to every text
// field; screens with a hint style of their own call attach() with it.
class KELVORA_APP_EXPORT PlaceholderFocus : public QObject {
    Q_OBJECT
public:
    // Follows the current theme's hint style, also across theme changes.
    static void attachThemed(QWidget *field);
    // Uses `style` (typically ThemeConfigs::hideHintOnFocus of the screen's own hint style).
    static void attach(QWidget *field, const FocusTextStyle &style);
    // The helper attached to `field`, or null.
    static PlaceholderFocus *of(const QWidget *field);

    // The placeholder colour the field should show now.
    QColor currentColor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlaceholderFocus(QWidget *field, std::optional<FocusTextStyle> style);
    void _apply();

    QWidget *_field;
    std::optional<FocusTextStyle> _style; // none: the current theme's hint style
};

} // namespace kelvora
