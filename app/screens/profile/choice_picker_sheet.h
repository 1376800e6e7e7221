#pragma once

#include "kelvora_export.h"

#include "widgets/general/bottom_sheet.h"

#include <QList>
#include <QString>

class QAbstractButton;

namespace kelvora {

// A choice among a few settings in a bottom sheet: one radio row per choice (icon, name over
// description, the radio mark at the end) with the current one selected and focused. Choosing
// a row closes the sheet with its index (an int), even when it is the selected one; dismissing
// it gives none.
class KELVORA_APP_EXPORT ChoicePickerSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Choice {
        QString key; // the row's objectName
        QString title;
        QString description;
        QString icon;
    };

    ChoicePickerSheet(const QList<Choice> &choices, int current, QWidget *parent = nullptr);

    QAbstractButton *row(const QString &key) const;
};

} // namespace kelvora
