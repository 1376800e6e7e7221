#pragma once

#include "kelvora_export.h"

#include "platform/save_file_picker.h"

namespace kelvora {

// The desktop save dialog, opened in the documents folder on the suggested name; it asks
// before replacing an existing file.
class KELVORA_APP_EXPORT DesktopSaveFilePicker : public SaveFilePicker {
public:
    QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName, QString extension,
                                                     QString label) override;
};

} // namespace kelvora
