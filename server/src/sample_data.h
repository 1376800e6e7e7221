#pragma once

#include "database.h"

#include <cstdint>
#include <string>

namespace kelvora::server {

// Loads the sample material for development into the parts of the database that are still
// empty: a small synthetic law library (labelled as such in its own text, not a legal reference),
// the frequently asked questions and the read-only sample case. The sample case's court session
// lies two days after `now` (seconds since the epoch) and is moved on again whenever the server
// starts after it has passed, so the agenda of a newcomer is never empty.
void seedSampleData(Connection &conn, int64_t now);

// A few cases for a user who has just signed up, with court sessions in the coming days.
void seedUserCases(Connection &conn, int64_t userId, int64_t now);

// The Tehran wall clock `daysAhead` days after `now`'s day, at hour:minute, written as the
// client's session picker writes it (no offset): "2026-12-23T09:30:00".
std::string tehranSessionDate(int64_t now, int daysAhead, int hour, int minute);

} // namespace kelvora::server
