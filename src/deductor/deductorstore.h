#pragma once
// Reading the deductor header the screen shows and storing the screen as the corrected header.

#include "deductorrules.h"

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

namespace amendara::deductor {

// One header row, by column name in lower case.
using Header = QHash<QString, QVariant>;

// The header in force: the first row of RParameter when it has one, else the first row of Parameter;
// nothing when neither has a row. No column is ever taken from the other table.
std::optional<Header> readHeader(platform::db::Database &db);

// The boxes that show a header. The government columns are shown only for a stored government category,
// the alternate contacts from 2013-14 on and the AIN then only on Forms 24Q and 26Q; the rest stay empty.
Boxes boxesFromHeader(const Header &header, const Context &context);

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
