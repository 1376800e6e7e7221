#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace kelvora {

// The system's way of choosing where a new file goes: a save dialog opened on `suggestedName`
// in the documents folder. Resolves with the chosen path (ending in `.extension`), or none
// when the user cancelled.
class KELVORA_CORE_EXPORT SaveFilePicker {
public:
    virtual ~SaveFilePicker() = default;

    // `extension` in lower case without its dot; `label` names the type in the dialog's filter.
    virtual QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName,
                                                             QString extension, QString label) = 0;

    // The path a dialog's answer stands for: `extension` added when the user left it out.
    static QString withExtension(const QString &path, const QString &extension);

    // The process-wide picker: the one installed last. The program installs the desktop
    // dialog at its start and tests their own; with none installed every pick fails with a
    // FilePickerError of code "no_picker".
    static SaveFilePicker &instance();
    static void setInstance(std::shared_ptr<SaveFilePicker> picker);
};

} // namespace kelvora
