#pragma once

#include "kelvora_export.h"

#include "models/ai_answer_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <optional>

namespace kelvora {

// Stored AI answers ("/AiAnswer"). Stateless.
class KELVORA_CORE_EXPORT AiAnswerApiService : public ApiServiceBase {
public:
    // None when the server has no such answer yet (404). Refusals raise StateError with the
    // server's message or "خطا در دریافت پاسخ".
    QCoro::Task<std::optional<AiAnswerModel>> getAiAnswer(qint64 answerId);
};

} // namespace kelvora
