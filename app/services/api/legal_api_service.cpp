/*
 * Sends a question or a drafting request about one case as a POST and builds the result from the
 * answer's data together with the case id and the text that was sent. Both methods take the same
 * path: fill PostOptions with the constructor's deadline, await postResponse, then await
 * readApiDataAsync with a parser and a fallback error text.
 */
#include "services/api/legal_api_service.h"

namespace kelvora {

namespace {

const QString questionError = QStringLiteral("خطا در ثبت سؤال");
const QString briefError = QStringLiteral("خطا در تنظیم لایحه");

} // namespace

QCoro::Task<LegalQuestionAnswerResult>
LegalApiService::createQuestionAndAnswerForCase(qint64 caseId, QString question) {
    PostOptions options;
    options.queryParameters = {{QStringLiteral("caseId"), QString::number(caseId)},
                               {QStringLiteral("question"), question}};
    options.timeoutSeconds = _timeoutSeconds;
    const RawResponse response =
        co_await postResponse(QStringLiteral("/Legal/CreateQuestionAndAnswerForCase"), options);
    // The parser borrows caseId and question by reference; both live in this coroutine's frame,
    // which outlasts the awaited read.
    co_return co_await readApiDataAsync(
        response,
        [&](const Json &data) {
            return LegalQuestionAnswerResult::fromJson(data, caseId, question);
        },
        questionError);
}

QCoro::Task<LegalBriefResult> LegalApiService::createBriefForCase(qint64 caseId, QString request) {
    Json body = Json::object();
    body["caseId"] = caseId;
    body["request"] = request.toStdString();
    PostOptions options;
    options.body = JsonRead::dump(body);
    options.timeoutSeconds = _timeoutSeconds;
    const RawResponse response =
        co_await postResponse(QStringLiteral("/Legal/CreateBriefForCase"), options);
    co_return co_await readApiDataAsync(
        response,
        [&](const Json &data) { return LegalBriefResult::fromJson(data, caseId, request); },
        briefError);
}

} // namespace kelvora
