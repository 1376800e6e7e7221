#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

class QWidget;

// The sheet behind the timeline's "record next action" button: the question, brief and note
// actions in catalogue order, one card with dividers. It yields the chosen key, or none when
// dismissed.
class CaseActionsSheet {
public:
    CaseActionsSheet() = delete;

    static const QSet<QString> &allowedKeys();
    static QCoro::Task<std::optional<QString>> show(QWidget *context);
};
