#include "services/api/home_api_service.h"

namespace kelvora {

QCoro::Task<DashboardModel> HomeApiService::getDashboard() {
    const QString path = QStringLiteral("/home/dashboard");
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return DashboardModel::fromJson(data); },
        QStringLiteral("خطا در دریافت داشبورد"));
}

} // namespace kelvora
