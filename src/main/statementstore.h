#pragma once
// The statement store: the queries the screens, the main window and the writers share over one open statement
// database. Every value is bound; table and column names come from the field registry. A change is one
// transaction: it is either stored whole or, on failure, rolled back and reported by throwing
// platform::db::Error (nothing half-written).
//
// Typed values: the records the store reads hold Text as QString, Currency as platform::Currency, Date as
// QDate, Rate as double and Integer as qint64 (Null as a null QVariant); saves accept the same, and also a
// text for any type (read as the box would give it: Currency::parse, dd/MM/yyyy, a number).

#include "main/correction.h"
#include "main/statementkind.h"
#include "platform/db/database.h"
#include "platform/text.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <bitset>
#include <optional>
#include <vector>

namespace amendara {

// The counters of the main window, read in one pass per table (RTran is read once, not four times).
// A table that cannot be read (an older database without it) ends the reading: its counts and those of the
// tables after it stay 0 and `complete` is false. Tables are read in the order of the members.
struct ChangeCounts
{
    bool deductorModified = false; // RParameter has a row
    qint64 challansModified = 0; // RChallan zEzaMode "M"
    qint64 challansAdded = 0; // RChallan zEzaMode "A"
    qint64 deducteesAdded = 0; // RTran Mode "A"
    qint64 deducteesModified = 0; // RTran Mode "U"
    qint64 deducteesDeleted = 0; // RTran Mode "D"
    qint64 reasonsModified = 0; // RTran Mode "U" with a SplSection
    qint64 pansModified = 0; // Tran rows with a corrected PAN (PartyRef)
    qint64 salaryPansModified = 0; // Salary rows with a new PAN
    qint64 salaryAdded = 0; // Salary Mode "A"
    qint64 salaryDeleted = 0; // Salary Mode "D"
    bool complete = true;

    // Some counter that makes a correction statement worth writing is not 0 (the salary ones do not count).
    bool anyCorrection() const;
};

// The deductor's category: Status of the first row of Parameter (as submitted) and of RParameter (as
// corrected); nothing for a table without a row.
struct DeductorCategory
{
    std::optional<QString> submitted;
    std::optional<QString> corrected;

    // The category in force: the corrected row's once it exists (its Null stays Null, read as ""), else the
    // submitted row's, else "".
    QString inForce() const { return corrected ? *corrected : submitted.value_or(QString()); }
};

// Where a page of deductee rows starts: after the row with this key in the order DDSrNo, then rowid (rows
// whose DDSrNo is Null come first). The start key reads from the first row.
struct DeducteeKey
{
    bool start = true;
    std::optional<qint64> ddSrNo; // nothing: the row's DDSrNo is Null
    qint64 rowId = 0;

    static DeducteeKey first() { return {}; }
    static DeducteeKey after(std::optional<qint64> ddSrNo, qint64 rowId) { return { false, ddSrNo, rowId }; }
    friend bool operator==(const DeducteeKey &, const DeducteeKey &) = default;
    // The list's order: the start key first, then Null serials, then by serial and rowid.
    friend bool operator<(const DeducteeKey &a, const DeducteeKey &b)
    {
        if (a.start || b.start)
            return a.start && !b.start;
        if (a.ddSrNo != b.ddSrNo)
            return a.ddSrNo < b.ddSrNo; // nothing (Null) before any serial
        return a.rowId < b.rowId;
    }
};

// What the PAN and reason screen corrects, party by party: a deductee's PAN (Tran.PartyRef), an employee's PAN
// (Salary.NewPAN) or a deductee's reason for deduction (RTran.SplSection with RSection and RCertNo).
enum class PartyCorrection { DeducteePan, EmployeePan, Reason };

// A party's name and PAN as stored. A null QString is a Null column, which only a Null matches; the empty text
// is a value of its own.
struct PartyKey
{
    QString name;
    QString pan;
};
// One text for a name and a PAN that keeps Null apart from the empty text.
QString partyKeyText(QStringView name, QStringView pan, bool nameNull, bool panNull);
inline QString partyKeyText(const QString &name, const QString &pan)
{
    return partyKeyText(name, pan, name.isNull(), pan.isNull());
}

// One row of a party on the PAN and reason screen: a Tran row (deductees) or a Salary record (employees).
struct PartyRow
{
    qint64 rowId = 0; // rowid of the Tran or Salary row
    QVariant key; // DocNo (text) or SalRecNo (integer)
    QVariant date; // DocDt or EmpFromDate
    QVariant amount; // DocAmt or GrossTotIncome
    QVariant pan; // Pan or EmpPan
    bool panValid = false; // IsPanValid is Yes (No and Null are not)
    std::optional<qint64> panChanges; // PanChangedCounter; nothing when Null
    QVariant correction; // PartyRef, NewPAN, or (reasons) SplSection of the revised row
    QVariant reason; // SplSection of the Tran row
    QVariant certificate; // RCertNo of the revised row
    QVariant section; // Section of the Tran row from 2013-14, else TdsCd of its challan
    bool reportedIn26A = false; // UpdMode of the Tran row is "F"
    qint64 revisedRowId = 0; // the first RTran row of the DocNo; 0 when there is none
    CorrectionMode revisedMode = CorrectionMode::None;
};

// What a save writes for one row of a party.
struct PartyRowUpdate
{
    qint64 rowId = 0; // rowid of the Tran or Salary row
    QString docNo; // reasons: the DocNo whose revised row is written
    QString correction; // the new PAN or reason; empty: none (Null)
    QString certificate; // reasons from 2013-14: the AO certificate number
};

// The correction mark of one deductee serial of a challan (RTran), for the list's colours.
struct DeducteeMark
{
    qint64 ddSrNo = 0;
    CorrectionMode mode = CorrectionMode::None;
    QString partyName; // the corrected name, which an added row shows in the list
};

// The challan's deposit in force: tax, surcharge, cess, interest and others, each term its value in force (a
// correction that is Null or the empty text keeps the submitted value); a term neither side holds counts 0.
platform::Currency challanDeposit(const CorrectionRecord &challan);
// What the challan leaves to its deductees: its deposit in force less the interest and the other amounts
// allocated in force.
platform::Currency challanAllocatable(const CorrectionRecord &challan);

class StatementStore
{
public:
    StatementStore(platform::db::Database &db, const StatementKind &kind);

    platform::db::Database &database() { return m_db; }
    const StatementKind &kind() const { return m_kind; }

    // --- A change made of many --------------------------------------------------------------------------

    // One change made of many (a whole workbook, a wizard step): the store's writes and the edit services'
    // changes made while it is open join it, each still checking and writing as on its own, and none is kept
    // until commit(). Left without commit() (a refused row, a failure, a stop) it rolls all of them back.
    class Batch
    {
    public:
        explicit Batch(StatementStore &store);
        void commit();

    private:
        platform::db::Transaction m_transaction;
    };

    // --- Rows in force ------------------------------------------------------------------------------------

    // The deductor block: the first row of Parameter as submitted and the first row of RParameter as
    // corrected (every registered column); nothing when neither has a row.
    std::optional<CorrectionRecord> deductor();
    // The deductor's category as submitted and as corrected.
    DeductorCategory deductorCategory();
    // Status of the deductor row in force (RParameter's row when it has one, else Parameter's); "" for none.
    QString deductorCategoryInForce() { return deductorCategory().inForce(); }

    // The challan `period` as submitted (Challan) with its correction (RChallan of the same Period, mode
    // from zEzaMode); nothing when neither table has the period.
    std::optional<CorrectionRecord> challan(const QString &period);

    // Every challan of Challan with its correction (the first RChallan row of its Period), in the order of the
    // serials' numbers: one query.
    QList<CorrectionRecord> challans();
    // challanAllocatable() of challan `period`; nothing when Challan has no such row.
    std::optional<platform::Currency> challanAllocatableAmount(const QString &period);

    // The deductee row `tranRowId` of Tran with its correction: the first RTran row of the same Period and
    // DDSrNo, of any mode. An added row (mode A) keeps only its keys (Period, DDSrNo, DocNo) on the submitted
    // side. Nothing when Tran has no such row.
    std::optional<CorrectionRecord> deductee(qint64 tranRowId);

    // The salary record with this SalRecNo (its first row); the values are on the submitted side, the mode
    // from Salary.Mode.
    std::optional<CorrectionRecord> salary(qint64 salRecNo);

    // --- Change counts ----------------------------------------------------------------------------------

    ChangeCounts changeCounts();

    // --- Pages of deductee rows -------------------------------------------------------------------------

    // Number of Tran rows of the challan.
    qint64 deducteeCount(const QString &period);
    // The start key of each page of `pageSize` rows of the challan, in order; one page (the first key) for a
    // challan without rows. One pass over the challan's index entries, no table rows read.
    QList<DeducteeKey> deducteePageStarts(const QString &period, int pageSize);
    // A query over the challan's Tran rows after `after`, in the order DDSrNo, then rowid, at most `limit`
    // rows. Its columns: 0 the rowid, 1 DDSrNo, then `columns` (Tran column names from the registry) in order.
    platform::db::Statement deducteePage(const QString &period, const DeducteeKey &after, int limit,
                                         const QStringList &columns);
    // The key of the row a page query stands on.
    static DeducteeKey keyOf(const platform::db::Statement &pageRow);
    // A query of one Tran row by its rowid (bound as ?1), its columns those of deducteePage.
    platform::db::Statement deducteeRowQuery(const QStringList &columns);
    // The key of the Tran row `tranRowId` when it belongs to challan `period`.
    std::optional<DeducteeKey> deducteeKey(const QString &period, qint64 tranRowId);
    // How many of the challan's rows come before the row with this key in the list's order (from the index).
    qint64 deducteePosition(const QString &period, const DeducteeKey &key);
    // The RTran rows of the challan, in table order (the marks of its list).
    QList<DeducteeMark> deducteeMarks(const QString &period);

    // --- The deductee screen ---------------------------------------------------------------------------

    // Some Tran row of the challan with this serial is reported in Form 26A (UpdMode "F"): it cannot be deleted.
    bool deducteeReported26A(const QString &period, qint64 ddSrNo);
    // The Total Tax Deposited of the challan's deductees as corrected so far: every submitted row once with its
    // value in force, nothing for a row marked deleted, and each added row with its own value. A Null amount
    // or an empty sum counts 0.
    platform::Currency deducteeTaxTotal(const QString &period);
    // deducteeTaxTotal of every challan, by its serial as stored, in one pass over the statement (a challan
    // without deductees or corrections is left out): for work that needs the totals of many challans, where one
    // call per challan would read every correction of the statement each time.
    QHash<QString, platform::Currency> deducteeTaxTotals();
    // deducteeTaxTotal of the challans with these serials (as stored) only, every one of them given: their own
    // submitted rows and the statement's corrections are read, not every challan's rows.
    QHash<QString, platform::Currency> deducteeTaxTotals(const QSet<QString> &periods);
    // PendingBalance and DeducteeAnnexAmt of the challan as the TIN system reported them (Null as 0); nothing
    // when Challan has no such row.
    struct TinAmounts
    {
        platform::Currency pendingBalance;
        platform::Currency deducteeAnnexAmount;
    };
    std::optional<TinAmounts> challanTinAmounts(const QString &period);

    // --- Adding, deleting and renumbering deductees -----------------------------------------------------
    // Each write runs in the caller's transaction when one is open (a save or a delete is one transaction).

    // The rowid of the first Tran row, or of the first RTran row (any mode), of the challan with this serial.
    std::optional<qint64> deducteeRowId(const QString &period, qint64 ddSrNo);
    std::optional<qint64> deducteeCorrectionRowId(const QString &period, qint64 ddSrNo);
    // deducteeRowId for row after row (an import): the query prepared once and run again for every serial.
    class DeducteeRowIds
    {
    public:
        explicit DeducteeRowIds(StatementStore &store);
        std::optional<qint64> find(const QString &period, qint64 ddSrNo);

    private:
        platform::db::Statement m_query;
    };
    // The highest DDSrNo of the challan's Tran rows; nothing when it has none.
    std::optional<qint64> lastDeducteeSerial(const QString &period);
    // The DocNo an added deductee gets: the largest DocNo of Tran read as a number, plus 1 ("1" for none).
    QString nextDeducteeDocNo();
    // The Tran row that holds an added deductee's place and gives it its DocNo: Glcd 1, the keys, the name and
    // the date of deduction (Null when invalid). Returns its rowid.
    qint64 addDeducteeStub(const QString &period, qint64 ddSrNo, const QString &docNo, const QString &partyName,
                           const QDate &dedDt);
    // Tran.Is115BAC of one row: "Y" or "N".
    void setDeducteeIs115BAC(qint64 tranRowId, const QString &flag);
    // Removes the Tran rows, or the RTran rows, of a DocNo; the RTran rows of a challan's serial.
    void deleteDeducteeRows(const QString &docNo);
    void deleteDeducteeCorrections(const QString &docNo);
    void deleteDeducteeCorrections(const QString &period, qint64 ddSrNo);
    // Closes the gap a removed deductee of serial `freed` leaves: the challan's Tran rows after it, in serial
    // order, take `freed`, `freed` + 1 ..., and every RTran row of each one's DocNo takes its new serial.
    void renumberDeductees(const QString &period, qint64 freed);

    // --- Saving a correction ----------------------------------------------------------------------------

    // Stores the record's corrected values (every key given one, Null included) with its mode, in one
    // transaction (the caller's when one is open): updates its corrected row (correctedRowId) or adds one and sets
    // correctedRowId. The mode column is written as modeLetter(mode) unless the mode is None. For Salary, the values
    // are written into the Salary row itself (submittedRowId), or a new row when it has none. For the deductor,
    // RParameter's first row is updated or added. Throws platform::db::Error after rolling back; std::invalid_argument
    // for a key the registry does not know or that has no corrected column.
    void saveCorrection(CorrectionRecord &record);

    // Adds a row to the submitted table of the record's table (Challan, Tran ...) holding the record's submitted
    // values by registry key (every key must name a field with a submitted column, whatever the statement's
    // year), and `ownColumns` by name: columns that a database of its own carries beyond the statement's (the
    // wizard's working database), each checked to be a column of that table (whose columns the store reads once),
    // their values bound as given. Keys and columns not given keep the table's defaults. One INSERT, in the
    // caller's transaction when one is open; returns the new row's rowid. Throws platform::db::Error, or
    // std::invalid_argument for an unknown key or column.
    qint64 addSubmittedRow(const CorrectionRecord &row, const QList<QPair<QString, QVariant>> &ownColumns = {});
    // Empties the submitted tables Tran, Challan, Payee and Parameter, in this order, in the caller's batch when
    // one is open: for a database of our own filled afresh (the wizard's working database), never a statement.
    void removeSubmittedRows();

    // --- PAN and reason updates, party by party ----------------------------------------------------------

    // A query over the parties, in the order they are listed. Deductees: each distinct name and PAN of Tran
    // (columns 0 PartyName, 1 Pan). Employees: each Salary record as loaded, Mode Null, in table order (columns
    // 0 EmpName, 1 EmpPan, 2 SalRecNo, 3 rowid). A `contains` that is not empty keeps the parties whose name or
    // PAN holds it, letters in either case; every character of it, wildcards included, stands for itself.
    platform::db::Statement parties(PartyCorrection kind, const QString &contains = QString());
    // The names and PANs of the parties that carry a correction of `kind`: Tran rows with a PartyRef; Salary
    // rows of any mark with a NewPAN; Tran rows whose revised row holds a reason (mode "U" with a SplSection,
    // or an added or deleted row whose SplSection is a reason: neither empty nor "L"). Each pair once.
    QList<PartyKey> correctedParties(PartyCorrection kind);
    // The Tran rows of the deductee `party`, in table order, each with the first RTran row of its DocNo; the
    // correction is PartyRef (DeducteePan) or the revised row's SplSection (Reason).
    QList<PartyRow> partyRows(PartyCorrection kind, const PartyKey &party);
    // The Salary record with this rowid.
    std::optional<PartyRow> employeeRow(qint64 salaryRowId);
    // Some Tran row with this PAN is reported in Form 26A (UpdMode "F"). A placeholder ("PANNOTAVBL",
    // "PANAPPLIED", "PANINVALID", anything not shaped as a PAN) stands for no one and is never reported.
    bool panReportedIn26A(const QString &pan);
    // Writes one party's corrections in one transaction (the caller's when one is open); throws
    // platform::db::Error after rolling back.
    //   DeducteePan: Tran.PartyRef of each row; EmployeePan: Salary.NewPAN; an empty correction writes Null.
    //   Reason: the first RTran row of the DocNo takes SplSection and, from 2013-14, RCertNo (each Null when empty),
    //   and RSection from the Tran row while it is Null; a reason makes its mode "U", except that an added or
    //   a deleted row keeps its mode. With no RTran row, a reason that is not blank adds one ("U") with the
    //   Tran row's keys, PaidCr "N" and, from 2013-14, its section and the certificate, trimmed.
    void savePartyCorrections(PartyCorrection kind, const QList<PartyRowUpdate> &rows);

private:
    platform::db::Database &m_db;
    StatementKind m_kind;
    // The columns of the tables that addSubmittedRow was given columns of a database's own for, read once.
    QHash<QString, QStringList> m_tableColumns;
    // What a text of saveCorrection's statements depends on: the table, the kind of write, the columns (by key
    // number) and whether the mode is written.
    struct SaveShape
    {
        quint8 table = 0;
        bool update = false;
        bool mode = false;
        std::bitset<fields::MaxKeys> columns;
        friend bool operator==(const SaveShape &, const SaveShape &) = default;
        friend size_t qHash(const SaveShape &shape, size_t seed = 0)
        {
            return qHashMulti(seed, shape.table, shape.update, shape.mode,
                              std::hash<std::bitset<fields::MaxKeys>>()(shape.columns));
        }
    };
    // The texts of saveCorrection's statements, by their shape.
    QHash<SaveShape, QString> m_saveTexts;
};

} // namespace amendara
