#pragma once
// The deductee edit service: every change of a deductee row without a screen. The deductee screens, a workbook
// import or a wizard step give it a correction keyed by the field registry's keys (CorrectionRecord, corrected
// side) and it stores it, each change one transaction on the statement store, stored whole or rolled back:
//
//   add       the Tran row that holds the added deductee's place and gives it its DocNo (the stub row), and
//             its revised row marked "A";
//   modify    the revised row of a listed deductee: a new one marked "U", a stored one keeps its mark (an added
//             deductee corrected again stays added);
//   remove    a submitted deductee is marked deleted, its amounts and rate 0; an added one leaves the challan
//             with its stub row, the later serials closing up;
//   undelete  a row marked deleted gets its submitted values back.
//
// The row's mark, its Form 26A lock and the challan's balance are read inside the change's transaction; a rule
// that refuses throws EditRefused before anything is written. A failing statement throws platform::db::Error
// after the rollback. Inside a transaction the caller holds open (a workbook import stores every row of a
// workbook as one) a change joins it: a refused change has written nothing, a change of several writes is a
// savepoint of it (a failure half-way undoes only that change), and nothing is stored until the caller commits.

#include "main/correction.h"
#include "main/editrefused.h"
#include "main/statementstore.h"

#include <QString>
#include <optional>

namespace amendara::deductee {

inline const QString kUsedByOthers
    = QStringLiteral("TDS  Deposited for this challan has been Used for Other transactions.");

// The values a deleted remittance keeps (the `kept` of remove): those in force of `row`.
CorrectionRecord keptOnDelete(const CorrectionRecord &row);

class DeducteeEdit
{
public:
    explicit DeducteeEdit(StatementStore &store);

    // The serial a deductee added to challan `period` takes: one after the challan's highest, 1 for a challan
    // without rows; on a statement from a consolidated file at least the challan's expected next line number.
    qint64 nextSerial(const QString &period, bool consolidated);

    struct Added
    {
        qint64 tranRowId = 0; // the stub row
        qint64 ddSrNo = 0;
        QString docNo;
    };
    // Adds a deductee to challan `period` at serial `ddSrNo` (nextSerial) with the corrected values of
    // `correction`; its keys Glcd, Period, DocNo and DDSrNo are the service's. An added deductee has no
    // submitted values, so it stores every column: the value of purchase 0 and the two non-resident flags
    // an empty text where the correction gives none, on every form. The stub row takes the next DocNo, the
    // corrected name and date of deduction. A serial whose Tran row is another added deductee's stub is taken
    // over (its revised row written again); one held by a submitted row is refused. `is115BAC` ("Y" or "N"),
    // when given, goes to the stub row.
    Added add(const QString &period, qint64 ddSrNo, const CorrectionRecord &correction,
              const QString &is115BAC = QString());

    // Stores the correction of the deductee of Tran row `tranRowId`. Refused for a row marked deleted.
    // `is115BAC` ("Y" or "N"), when given, goes to the Tran row.
    void modify(qint64 tranRowId, const CorrectionRecord &correction, const QString &is115BAC = QString());
    // The same for `row`, the deductee in force as the caller has just read it (StatementStore::deductee) inside
    // the transaction it holds open: an import that reads each row for its record check reads it once.
    void modify(const CorrectionRecord &row, const CorrectionRecord &correction, const QString &is115BAC = QString());

    // Why the deductee of Tran row `tranRowId` may not be deleted now, with `kept` (the values a deleted row of
    // Form 27Q from 2013-14 keeps: CountryOfRemit and NatureOfRemit codes, the contacts): the refusal's text;
    // nothing when it may. A row reported in Form 26A, one marked deleted already, or a remittance without
    // its country or nature is refused.
    std::optional<QString> removeRefusal(qint64 tranRowId, const CorrectionRecord &kept);
    enum class Removed { MarkedDeleted, Removed };
    // Deletes the deductee (see the top of this file); refused as removeRefusal says.
    Removed remove(qint64 tranRowId, const CorrectionRecord &kept = CorrectionRecord(fields::Table::Deductee));

    // Why the deductee of Tran row `tranRowId` may not be undeleted now: it is not marked deleted, or the
    // challan's deposit in force cannot bear its deposit beside its other deductees' (kUsedByOthers).
    std::optional<QString> undeleteRefusal(qint64 tranRowId);
    // Removes the deleted mark (every revised row of its serial); refused as undeleteRefusal says.
    void undelete(qint64 tranRowId);

private:
    CorrectionRecord current(qint64 tranRowId);
    void modifyRow(const CorrectionRecord &row, const CorrectionRecord &correction, const QString &is115BAC);
    void write(const CorrectionRecord &row, const CorrectionRecord &correction, CorrectionMode newMode);

    StatementStore &m_store;
};

} // namespace amendara::deductee
