#pragma once

#include "widgets/general/bottom_sheet.h"

enum class ThemeMode;
class QAbstractButton;

// The theme mode choice: three radio rows (system, light, dark) with the current one selected.
// Choosing a row closes the sheet with that mode (as an int); dismissing it gives none.
class ThemePickerSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit ThemePickerSheet(ThemeMode current, QWidget *parent = nullptr);

    // The row of a mode ("theme-mode-system", "-light", "-dark").
    QAbstractButton *row(ThemeMode mode) const;
};
