/*
 * Reads the new case's id and its number, which may be absent, from JSON.
 */
#include "models/create_case_result.h"

namespace kelvora {

CreateCaseResult CreateCaseResult::fromJson(const Json &json) {
    CreateCaseResult result;
    result.id = JsonRead::integer(json, "id");
    result.caseNumber = JsonRead::textForm(json, "caseNumber");
    return result;
}

} // namespace kelvora
