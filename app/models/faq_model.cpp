#include "models/faq_model.h"

#include "utils/api_errors.h"

namespace kelvora {

FaqModel FaqModel::fromJson(const Json &json) {
    if (!json.is_object())
        throw FormatError(QStringLiteral("expected a JSON object for a question, got %1")
                              .arg(QString::fromUtf8(json.type_name())));
    // Read for their kind rule only; a value that is not a decimal integer counts 0.
    JsonRead::lenientInteger(JsonRead::member(json, "id"), 0);
    JsonRead::lenientInteger(JsonRead::member(json, "displayOrder"), 0);
    FaqModel faq;
    faq.question = JsonRead::textFormOrEmpty(json, "question");
    faq.answer = JsonRead::textFormOrEmpty(json, "answer");
    return faq;
}

} // namespace kelvora
