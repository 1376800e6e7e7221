/*
 * Fetches one stored AI answer by its id and hands the envelope's data to AiAnswerModel.
 */
#include "services/api/ai_answer_api_service.h"

namespace kelvora {

QCoro::Task<std::optional<AiAnswerModel>> AiAnswerApiService::getAiAnswer(qint64 answerId) {
    const RawResponse response =
        co_await getResponse(QStringLiteral("/AiAnswer/") + QString::number(answerId));
    // Tested first, because readApiDataAsync raises an error for a 404.
    if (response.status == 404)
        co_return std::nullopt;
    co_return co_await readApiDataAsync(
        response, [](const Json &data) { return AiAnswerModel::fromJson(data); },
        QStringLiteral("خطا در دریافت پاسخ"));
}

} // namespace kelvora
