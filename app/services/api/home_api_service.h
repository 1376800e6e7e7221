#pragma once

#include "kelvora_export.h"

#include "models/dashboard_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>

namespace kelvora {

// The home dashboard's one request.
class KELVORA_CORE_EXPORT HomeApiService : public ApiServiceBase {
public:
    // The counts and recent cases of the user. Raises StateError with the server's message
    // or "خطا در دریافت داشبورد", or a transport or format error.
    QCoro::Task<DashboardModel> getDashboard();
};

} // namespace kelvora
