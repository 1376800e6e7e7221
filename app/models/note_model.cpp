#include "models/note_model.h"

namespace kelvora {

Json NoteModel::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["caseId"] = caseId;
    json["entryTypeId"] = entryTypeId;
    json["entryTypeName"] = entryTypeName.toStdString();
    json["title"] = title ? Json(title->toStdString()) : Json();
    json["content"] = content.toStdString();
    json["createdAt"] = JsonRead::formatDateTime(createdAt).toStdString();
    json["isPinned"] = isPinned;
    if (sourceFileName)
        json["sourceFileName"] = sourceFileName->toStdString();
    return json;
}

} // namespace kelvora
