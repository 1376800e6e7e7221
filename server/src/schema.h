#pragma once

#include "database.h"

namespace kelvora::server {

// Id of the read-only sample case every user sees; no case of a user ever gets it.
inline constexpr int64_t kSampleCaseId = 48;

// Creates the tables when missing (idempotent).
void createSchema(Connection &conn);

} // namespace kelvora::server
