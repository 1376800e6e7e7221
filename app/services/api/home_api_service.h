#pragma once

#include "models/dashboard_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>

// The home dashboard's one request.
class HomeApiService : public ApiServiceBase {
public:
    // The counts and recent cases of the user. Raises StateError with the server's message
    // or "خطا در دریافت داشبورد", or a transport or format error.
    QCoro::Task<DashboardModel> getDashboard();
};
