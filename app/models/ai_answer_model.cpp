/*
 * Fills an AI answer from one JSON object, key by key. A read that throws abandons the whole
 * model, so callers never get a half-filled one.
 */
#include "models/ai_answer_model.h"

namespace kelvora {

AiAnswerModel AiAnswerModel::fromJson(const Json &json) {
    AiAnswerModel model;
    model.id = JsonRead::integer(json, "id");
    model.caseId = JsonRead::integer(json, "caseId");
    model.questionEntryId = JsonRead::integer(json, "questionEntryId");
    model.question = JsonRead::text(json, "question");
    model.answer = JsonRead::text(json, "answer");
    model.citations = JsonRead::textForm(json, "citations");
    model.confidenceScore = JsonRead::real(json, "confidenceScore");
    model.modelVersion = JsonRead::textForm(json, "modelVersion");
    // Assigned only when present, so an absent time stays distinct from 0 and, below, an unrated
    // answer from one rated false.
    if (!JsonRead::isMissing(json, "processingTimeMs"))
        model.processingTimeMs = JsonRead::integer(json, "processingTimeMs");
    if (!JsonRead::isMissing(json, "isHelpful"))
        model.isHelpful = JsonRead::boolean(json, "isHelpful");
    model.createdAt = JsonRead::dateTime(json, "createdAt").value_or(QDateTime::currentDateTime());
    return model;
}

} // namespace kelvora
