#pragma once
// The challan side of the deductee screen: the rows of its challan list and the challan's allocatable
// amount, each read in one query.

#include "platform/text.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// Columns of the challan list, in order.
enum ChallanColumn {
    ChallanNo, // Period, the challan serial
    TdsCode,
    AmtDeposited, // deposited total: tax, surcharge, cess, interest and others in force
    DateOfDeposit,
    ChallanText,
    Bsr,
    Tds,
    Sur,
    EduCessColumn,
    Interest,
    Other,
    ChequeNo,
    NilChln, // nil-challan indicator
    ChallanColumnCount
};
QStringList challanHeaders();

// One row per Challan row in ascending number of Period; texts as the list shows them. Every value but the
// deposited total is the submitted one; the total takes each term from RChallan where it holds one. A term
// held by neither table counts 0. A challan without a stored nil indicator is nil ("Y") exactly when its
// deposited total is 0 or less.
QVector<QStringList> readChallanList(platform::db::Database &db);

// Tax + surcharge + cess + interest + others - interest allocated - others allocated of challan `period`,
// each term corrected where RChallan holds it, a term held by neither table counting 0; none when the
// statement has no such challan.
std::optional<platform::Currency> allocatableAmount(platform::db::Database &db, const QString &period);

} // namespace amendara::deductee
