#include "models/library_article.h"

#include "models/legal_search_reading.h"

namespace kelvora {

namespace {

Json optionalText(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json();
}

} // namespace

LibraryArticle LibraryArticle::fromJson(const Json &json) {
    LibraryArticle article;
    LegalSearchReading::required(json, "id");
    article.id = *LegalSearchReading::number(json, "id");
    LegalSearchReading::required(json, "lawId");
    article.lawId = *LegalSearchReading::number(json, "lawId");
    article.lawTitle = JsonRead::textFormOrEmpty(json, "lawTitle");
    article.number = JsonRead::textFormOrEmpty(json, "number");
    article.title = JsonRead::textForm(json, "title");
    article.sourceType = JsonRead::textForm(json, "sourceType");
    return article;
}

Json LibraryArticle::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["lawId"] = lawId;
    json["lawTitle"] = lawTitle.toStdString();
    json["number"] = number.toStdString();
    json["title"] = optionalText(title);
    json["sourceType"] = optionalText(sourceType);
    return json;
}

} // namespace kelvora
