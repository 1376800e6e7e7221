#include "case_access.h"

#include "http_utils.h"
#include "schema.h"

namespace kelvora::server {

CaseAccess requireReadableCase(Connection &conn, int64_t caseId, int64_t userId) {
    auto stmt =
        conn.prepare("SELECT id, title FROM cases WHERE id = ? AND (user_id = ? OR id = ?)");
    stmt.bind(1, caseId).bind(2, userId).bind(3, kSampleCaseId);
    if (!stmt.step())
        throw notFound("پرونده پیدا نشد");
    return CaseAccess{stmt.getInt(0), stmt.getText(1), stmt.getInt(0) == kSampleCaseId};
}

CaseAccess requireWritableCase(Connection &conn, int64_t caseId, int64_t userId) {
    CaseAccess access = requireReadableCase(conn, caseId, userId);
    if (access.isSample)
        throw ApiError(403, kSampleCaseReadOnlyMessage, "SAMPLE_CASE_READ_ONLY");
    return access;
}

void touchCase(Connection &conn, int64_t caseId, const std::string &nowIso) {
    conn.prepare("UPDATE cases SET updated_at = ? WHERE id = ?")
        .bind(1, nowIso)
        .bind(2, caseId)
        .run();
}

} // namespace kelvora::server
