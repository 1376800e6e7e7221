#include "models/timeline_item.h"

namespace kelvora {

std::optional<int> TimelineItem::entryTypeId() const {
    if (question)
        return question->entryTypeId;
    if (note)
        return note->entryTypeId;
    return std::nullopt;
}

} // namespace kelvora
