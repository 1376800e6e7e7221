#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

class QWidget;

namespace kelvora {

// The sheet behind the timeline's "record next action" button: the question, brief and note
// actions in catalogue order, one card with dividers. It yields the chosen key, or none when
// dismissed.
class KELVORA_APP_EXPORT CaseActionsSheet {
public:
    CaseActionsSheet() = delete;

    static const QSet<QString> &allowedKeys();
    static QCoro::Task<std::optional<QString>> show(QWidget *context);
};

} // namespace kelvora
