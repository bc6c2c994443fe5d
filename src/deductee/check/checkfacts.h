#pragma once
// What the deductee record check reads from the statement database for the row being saved: one small query
// per fact, every value bound.

#include "deducteecheck.h"

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// The facts for the snapshot's selection and boxes (the corrected PAN is read in capitals, as the check
// leaves it). `deducteeTotal`, when given, is the challan's deposits per deductee as the caller keeps them (an
// import that changes many rows of one challan), read from the database otherwise. Throws platform::db::Error
// when the database cannot answer.
DeducteeFacts readCheckFacts(platform::db::Database &db, const DeducteeSnapshot &snapshot,
                             std::optional<Currency> deducteeTotal = std::nullopt);

} // namespace amendara::deductee
