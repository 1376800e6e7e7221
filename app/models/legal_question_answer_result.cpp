#include "models/legal_question_answer_result.h"

namespace kelvora {

LegalQuestionAnswerResult LegalQuestionAnswerResult::fromJson(const Json &data, qint64 sentCaseId,
                                                              const QString &sentQuestion) {
    LegalQuestionAnswerResult result;
    result.answerId = JsonRead::integer(data, "answerId", 0);
    result.caseId = JsonRead::integer(data, "caseId", sentCaseId);
    result.question = JsonRead::textForm(data, "question").value_or(sentQuestion);
    result.answer = JsonRead::textForm(data, "answer");
    JsonRead::list(data, "citations"); // checked for its kind only
    return result;
}

} // namespace kelvora
