#pragma once

#include "database.h"

#include <cstdint>
#include <string>

namespace kelvora::server {

struct CaseAccess {
    int64_t id = 0;
    std::string title;
    bool isSample = false;
};

// The case when the user may read it (their own or the sample case); a 404 otherwise, so another
// user's case looks exactly like one that does not exist.
CaseAccess requireReadableCase(Connection &conn, int64_t caseId, int64_t userId);
// As above, and refused with a Persian message for the read-only sample case.
CaseAccess requireWritableCase(Connection &conn, int64_t caseId, int64_t userId);
// Marks the case as changed now.
void touchCase(Connection &conn, int64_t caseId, const std::string &nowIso);

inline const char *kSampleCaseReadOnlyMessage =
    "این پرونده آزمایشی است و داده‌های آن قابل "
    "ویرایش نیست";

} // namespace kelvora::server
