#pragma once

#include "database.h"

namespace kelvora::server {

// Loads the sample material for development into the parts of the database that are still
// empty: a small synthetic law library (labelled as such in its own text, not a legal reference),
// the frequently asked questions and the read-only sample case.
void seedSampleData(Connection &conn);

} // namespace kelvora::server
