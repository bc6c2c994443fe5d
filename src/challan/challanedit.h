#pragma once
// The challan edit service: every change of a challan without a screen. The challan screens, a workbook import
// or the older screens give it a correction keyed by the field registry's keys and it stores it, each change one
// transaction on the statement database that is stored whole or rolled back (nothing half-written):
//
//   add     the next serial, its correction marked "A" and its submitted stub row;
//   modify  the challan's correction row, added marked "M" when the challan has none (a stored one keeps its mark);
//   remove  the challan's rows, with the serials above it moved down in every table that names them.
//
// A rule refuses a change by throwing EditRefused before anything is written; a failing statement throws
// platform::db::Error after the rollback. Inside a transaction the caller holds open (a workbook import stores a
// whole sheet as one), each change is a savepoint of it: a refusal undoes only that change, and nothing is stored
// until the caller commits. The record check runs from a record as well as from the screen: the
// snapshot of the boxes that a record gives is the one the screen shows for it.

#include "challanrules.h"

#include "main/correction.h"
#include "main/editrefused.h"
#include "platform/db/database.h"

#include <QStringList>

namespace amendara::challan {

using amendara::EditRefused;

inline const QString kAddingClosed
    = QStringLiteral("Addition of new Challans in Correction Statement(s) has been discontinued.");
inline const QString kHasDeductees = QStringLiteral("This challan has deductee details");

// The registry keys a correction of this layout stores, in the order the screen reads its boxes (a failed
// conversion names the first box that holds no value of its column's type): the correction boxes, then the
// allocated total (AmtPaid) and the nil-challan indicator (NilChln).
QStringList correctionKeys(const Layout &layout);
// The correction boxes of the layout: each registry key with the object name of its box.
QList<std::pair<QString, QString>> correctionBoxes(const Layout &layout);

// Challans may be added to this statement by a deductor of this category (a State or Central Government one,
// in the years that still take added challans).
bool addingOpen(const Layout &layout, const QString &deductorCategory);

// The correction the screen's boxes hold, by registry key: an empty box is Null, an amount its exact number, a
// date the date, a cheque number the whole number its digits make, any other text as it stands; the allocated
// total is the number of its box; the nil-challan indicator is never Null. Throws AppError (type mismatch) for a
// box that holds no value of its column's type.
CorrectionRecord correctionFromBoxes(const Boxes &boxes, const Layout &layout);

// The serial an added challan takes: one above the highest, 1 for a statement without challans; on a
// consolidated statement at least `minSerial`. Throws AppError when it would not fit 32 bits.
qint32 nextSerial(platform::db::Database &db, bool consolidated, qint32 minSerial);

class ChallanEdit
{
public:
    ChallanEdit(platform::db::Database &db, const Layout &layout);

    // Adds a challan with this correction: it takes the next serial (consolidated: at least `minSerial`), its
    // correction row is marked "A" and a submitted stub row holds its serial (and, where the generation keeps
    // it, the corrected section code). Refused unless the deductor category in force may add challans to this
    // statement. Returns the serial.
    qint32 add(const CorrectionRecord &correction, bool consolidated, qint32 minSerial);

    // Stores the correction of challan `serial`: over its first correction row (whose mark stays), else in a
    // new one marked "M". Refused when the statement has no such challan.
    void modify(qint32 serial, const CorrectionRecord &correction);

    // Deletes challan `serial` (its submitted and corrected rows) and moves the serials above it down, closing
    // the gap in Challan, RChallan, Tran and RTran. Refused when deductee rows, submitted or corrected, name it.
    void remove(qint32 serial);

private:
    void store(const QString &serial, const CorrectionRecord &correction, CorrectionMode newMode);

    platform::db::Database &m_db;
    Layout m_layout;
};

// --- The record check from a record -------------------------------------------------------------------------

// What the screen shows beside a challan's own values, which the check reads too: the matching status captions,
// the amounts the deductee rows account for and the allocatable amount with its balance (empty while adding),
// and whether the deposit date is locked.
struct ShownFacts
{
    QString caption; // lblChallanMatchingIndicator
    QString shortCaption; // lblChallanMatchingIndicatorS
    QString allocated; // txtTotDed
    QString allocatable; // txtTotAmt
    QString balance; // txtBal
    bool dateLocked = false;
};

// The boxes the screen shows for a challan as the record holds it: the submitted values in the submitted boxes,
// the corrections in the correction boxes (a correction not given: an empty box), the nil-challan indicator of
// the correction, the facts, the totals, and every correction box as open as the year has it.
Boxes snapshotFromRecord(const CorrectionRecord &record, const Layout &layout, const ShownFacts &facts);

// The save-time check of a record, as the screen runs it on its boxes.
Verdict checkRecord(const CorrectionRecord &record, const ShownFacts &facts, const CheckContext &context,
                    const CheckLookups &lookups);

} // namespace amendara::challan
