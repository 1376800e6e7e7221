#pragma once

#include "kelvora_export.h"

#include "models/note_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace kelvora {

// The sheet that edits a note's subject and text. It yields what the fields held when "save"
// was pressed, or none when cancelled or dismissed.
class KELVORA_APP_EXPORT EditNoteSheet {
public:
    EditNoteSheet() = delete;

    struct Edit {
        QString subject;
        QString text;
    };

    static QCoro::Task<std::optional<Edit>> show(QWidget *context, const NoteModel &note);
    // The note's title trimmed, or none when absent or blank.
    static std::optional<QString> _extractNoteTitle(const NoteModel &note);
};

} // namespace kelvora
