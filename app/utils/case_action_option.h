#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelvora {

// One action the user can start on a case, identified by its key ("question", "brief",
// "review-brief", "note", "files" or "manage"). `icon` is a Material Icons ligature.
struct KELVORA_CORE_EXPORT CaseActionOption {
    QString key;
    QString icon;
    QString title;
    QString subtitle;
    bool isAi = false;
    std::optional<QString> badge; // a small pill after the title (the file count)
};

// The five case actions in the order they are offered; none carries a badge.
KELVORA_CORE_EXPORT const QList<CaseActionOption> &caseActionOptions();
// The catalogue option of `key`; an empty option for an unknown key.
KELVORA_CORE_EXPORT CaseActionOption caseActionOption(const QString &key);

} // namespace kelvora
