#pragma once

#include "kelvora_export.h"

#include "screens/profile/choice_picker_sheet.h"

class QAbstractButton;

namespace kelvora {

enum class ThemeMode;

// The theme mode choice: three radio rows (system, light, dark) with the current one selected.
// Choosing a row closes the sheet with that mode (as an int); dismissing it gives none.
class KELVORA_APP_EXPORT ThemePickerSheet : public ChoicePickerSheet {
    Q_OBJECT
public:
    explicit ThemePickerSheet(ThemeMode current, QWidget *parent = nullptr);

    // The row of a mode ("theme-mode-system", "-light", "-dark").
    QAbstractButton *row(ThemeMode mode) const;
};

} // namespace kelvora
