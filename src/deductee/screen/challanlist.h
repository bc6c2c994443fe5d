#pragma once
// The challan list of the deductee screens, read in one query.

#include "platform/text.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace amendara {
class StatementStore;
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
// deposited total is the submitted one; the total is the challan's deposit in force. A challan without a
// stored nil indicator is nil ("Y") exactly when its deposited total is 0 or less.
QVector<QStringList> readChallanList(StatementStore &store);

} // namespace amendara::deductee
