#include "models/question_model.h"

namespace kelvora {

namespace {

template <typename T> Json orNull(const std::optional<T> &value) {
    return value ? Json(*value) : Json();
}

Json orNull(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json();
}

} // namespace

Json QuestionModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["caseId"] = caseId;
    json["entryTypeId"] = entryTypeId;
    json["aiAnswerId"] = orNull(aiAnswerId);
    json["question"] = question.toStdString();
    json["answer"] = orNull(answer);
    json["answerSource"] = orNull(answerSource);
    json["status"] = status.toStdString();
    json["createdAt"] = JsonRead::formatDateTime(createdAt).toStdString();
    json["answeredAt"] =
        answeredAt ? Json(JsonRead::formatDateTime(*answeredAt).toStdString()) : Json();
    json["answeredByUserId"] = orNull(answeredByUserId);
    return json;
}

} // namespace kelvora
