#pragma once

#include "kelvora_export.h"

#include "models/legal_brief_result.h"
#include "models/legal_question_answer_result.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QString>

namespace kelvora {

// The AI's work on a case ("/Legal"): answering a question and writing a brief, each within
// one request that waits while the server searches the laws and writes. Stateless.
class KELVORA_CORE_EXPORT LegalApiService : public ApiServiceBase {
public:
    // The deadline of both requests: far longer than ordinary requests, because the answer
    // is written while the request waits.
    static constexpr int aiTimeoutSeconds = 120;

    // `timeoutSeconds` exists for tests of the time-out; callers keep the default.
    explicit LegalApiService(int timeoutSeconds = aiTimeoutSeconds)
        : _timeoutSeconds(timeoutSeconds) {}

    // POST with the case id and the question (already trimmed) as query parameters and no
    // body. Refusals raise StateError with the server's message or "خطا در ثبت سؤال".
    QCoro::Task<LegalQuestionAnswerResult> createQuestionAndAnswerForCase(qint64 caseId,
                                                                          QString question);
    // POST of {"caseId", "request"} (the request already trimmed). Refusals raise StateError
    // with the server's message or "خطا در تنظیم لایحه".
    QCoro::Task<LegalBriefResult> createBriefForCase(qint64 caseId, QString request);

private:
    int _timeoutSeconds;
};

} // namespace kelvora
