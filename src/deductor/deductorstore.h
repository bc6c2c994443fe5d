#pragma once
// Reading the deductor header the screen shows and storing the screen as the corrected header, both through
// the statement store and the field registry's deductor table.

#include "deductorrules.h"

#include "main/correction.h"
#include "platform/db/database.h"

#include <optional>

namespace amendara::deductor {

// The header: Parameter's first row as submitted and RParameter's as corrected; the row in force is the
// corrected one when RParameter has a row, else the submitted one (no column is ever taken from the other).
// Nothing when neither has a row.
std::optional<CorrectionRecord> readHeader(platform::db::Database &db, const Context &context);

// The boxes that show a header. The government columns are shown only for a stored government category,
// the alternate contacts from 2013-14 on and the AIN then only on Forms 24Q and 26Q; the rest stay empty.
Boxes boxesFromHeader(const CorrectionRecord &header, const Context &context);

struct SaveInput
{
    QString tan; // gTan
    Context context; // category in force and the year decide the government and alternate columns
    bool oldCategory = false; // the statement was submitted under "C" or "O": Parameter takes the new category
};

// Stores the boxes in RParameter (adding its row on the first save) and, for an old category, the chosen
// category and the government details in Parameter, all in one transaction. Throws the database's error
// after rolling back.
void saveDeductor(platform::db::Database &db, const Boxes &boxes, const SaveInput &input);

} // namespace amendara::deductor
