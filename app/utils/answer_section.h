#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// One collapsible part of an AI answer: the text of its level-3 heading and the HTML that
// follows the heading up to the next one.
struct KELVORA_CORE_EXPORT AnswerSection {
    QString title;   // plain text
    QString content; // an HTML fragment
    bool operator==(const AnswerSection &) const = default;
};

} // namespace kelvora
