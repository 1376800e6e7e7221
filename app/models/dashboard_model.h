#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "utils/json_read.h"

#include <QList>

namespace kelvora {

// The home dashboard: the number of cases, the most recent ones, and the number of answers.
struct KELVORA_CORE_EXPORT DashboardModel {
    qint64 totalCases = 0;
    QList<ProjectModel> lastCases; // in server order
    qint64 totalAIAnswers = 0;     // read, not shown

    // Items of "lastCases" that are not JSON objects are skipped. Throws FormatError when
    // `json` is not an object or a present value has the wrong kind.
    static DashboardModel fromJson(const Json &json);
};

} // namespace kelvora
