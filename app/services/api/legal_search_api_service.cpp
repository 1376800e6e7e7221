/*
 * Runs a topic search by POST and reads earlier searches back by GET, parsing the data after each
 * answer arrives. A new search and a stored one go through the same LegalSearchResult parser, so a
 * change to that format affects both.
 */
#include "services/api/legal_search_api_service.h"

namespace kelvora {

QCoro::Task<LegalSearchResult> LegalSearchApiService::search(QString query) {
    Json body = Json::object();
    body["query"] = query.toStdString();
    // Arguments are named locals: g++ 12 mishandles temporaries inside a co_await expression.
    const QString path = QStringLiteral("/LegalSearch");
    PostOptions options;
    options.body = JsonRead::dump(body);
    // Only the search sets a deadline of its own; the two history reads pass no options.
    options.timeoutSeconds = searchTimeoutSeconds;
    const RawResponse response = co_await postResponse(path, options);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return LegalSearchResult::fromJson(data); },
        QStringLiteral("جست‌وجوی قوانین انجام نشد"));
}

// Page 3 asks for "/LegalSearch/history?page=3". The number is not checked here, so 0 or a
// negative page is sent as it is.
QCoro::Task<LegalSearchHistoryPage> LegalSearchApiService::getHistory(int page) {
    // The page number is part of the path, not of the query map.
    const QString path = QStringLiteral("/LegalSearch/history?page=%1").arg(page);
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return LegalSearchHistoryPage::fromJson(data); },
        QStringLiteral("دریافت جست‌وجوهای قبلی انجام نشد"));
}

QCoro::Task<LegalSearchResult> LegalSearchApiService::getHistoryResult(qint64 id) {
    const QString path = QStringLiteral("/LegalSearch/history/%1").arg(id);
    const RawResponse response = co_await getResponse(path);
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return LegalSearchResult::fromJson(data); },
        QStringLiteral("دریافت نتایج جست‌وجوی قبلی انجام نشد"));
}

} // namespace kelvora
