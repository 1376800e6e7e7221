#pragma once

#include "kelvora_export.h"

#include "models/note_model.h"
#include "models/question_model.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// The kind of one row of a case timeline.
enum class TimelineItemType {
    note,     // a hand-recorded or system note-like entry
    question, // a question to the assistant or a brief request
    system,   // the case-creation row
};

// One row of a case timeline, built by the case detail screen from the case's entries. Exactly
// one of `note`, `question` and `description` is set, matching `type`.
struct KELVORA_CORE_EXPORT TimelineItem {
    qint64 id = 0; // the entry's id; the case's id for the creation row
    TimelineItemType type = TimelineItemType::note;
    QDateTime date;
    std::optional<NoteModel> note;
    std::optional<QuestionModel> question;
    std::optional<QString> description;

    // The entry type of the row: the question's, else the note's; none for the creation row.
    std::optional<int> entryTypeId() const;
};

} // namespace kelvora
