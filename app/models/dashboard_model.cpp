/*
 * Fills the dashboard totals and its recent cases from one JSON object, leaving the conversion of
 * a case to ProjectModel.
 */
#include "models/dashboard_model.h"

namespace kelvora {

DashboardModel DashboardModel::fromJson(const Json &json) {
    DashboardModel dashboard;
    dashboard.totalCases = JsonRead::integer(json, "totalCases");
    // A null list leaves lastCases empty.
    if (const Json *cases = JsonRead::list(json, "lastCases")) {
        for (const Json &item : *cases) {
            if (item.is_object())
                dashboard.lastCases.append(ProjectModel::_projectFromDashboardJson(item));
        }
    }
    dashboard.totalAIAnswers = JsonRead::integer(json, "totalAIAnswers");
    return dashboard;
}

} // namespace kelvora
