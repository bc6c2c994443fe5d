#pragma once
// The store of the wizard's working database (workingdb.h): the statement store with what the wizard writes
// beyond the statement's own rows. The wizard's template takes its own columns here, every start of the challan
// step empties the submitted tables (StatementStore::removeSubmittedRows), and each challan row of the sheet is stored
// here, in the caller's batch (StatementStore::Batch) when one is open.

#include "main/correction.h"
#include "main/statementstore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace amendara::wizard {

class WorkingStore : public StatementStore
{
public:
    WorkingStore(platform::db::Database &db, const StatementKind &kind);

    // Adds the columns the wizard writes beyond the statement's (challan Remark and Bankadd, Payee add4 and
    // StateCd) to a copy of the statement template, those it lacks, in one transaction. Throws
    // platform::db::Error.
    static void addTemplateColumns(platform::db::Database &db);
    // Adds the columns of older wizard templates, in this order, each by its own statement; the first that fails
    // (a column that exists already) throws platform::db::Error and stops the list.
    static void addOlderTemplateColumns(platform::db::Database &db);

    // Stores an accepted row of the grid (its 21 sheet cells, as the checks left them) as challanRecord() makes
    // it; stores a rejected row's serial alone.
    void addChallanRow(const QStringList &cells);
    void addRejectedChallan(const QString &serialCell);
    // A challan of this Period is stored already.
    bool hasChallan(const QString &period);

private:
    std::optional<platform::db::Statement> m_hasChallan;
};

// The challan record of an accepted row of the grid (its 21 sheet cells, as the checks left them): Period, the
// section, the amounts, the challan number, date and BSR code when given, the allocations, the cheque number,
// the book-entry and nil flags by registry key; the wizard's own columns Remark and Bankadd in `own`.
CorrectionRecord challanRecord(const QStringList &cells, QList<QPair<QString, QVariant>> *own);

// Column sizes of the template's challan table that bound what is stored.
constexpr int kChallanNoSize = 9;
constexpr int kBsrCodeSize = 7;

} // namespace amendara::wizard
