#pragma once
// The wizard's working database: Form.sys in the program folder, remade at every start of the challan step
// from the wizard's template Form1.sys, which is made once from the statement template base.sys with the
// wizard's own columns. Both are keyed with the database password setting, like every statement database, and
// can be read by the user only. The challan step stores each challan row in its table challan (the statement's
// Challan) through the statement store.

#include "main/correction.h"
#include "main/statementstore.h"
#include "platform/db/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace amendara::wizard {

QString wizardTemplatePath(); // <program folder>/Form1.sys
QString workingDatabasePath(); // <program folder>/Form.sys

// Makes Form1.sys from base.sys when it is missing: a complete copy, keyed as base.sys is, with the columns the
// wizard writes beyond the statement's (challan Remark and Bankadd, Payee add4 and StateCd), put in place in one
// rename. False when it cannot be made (the user was told why); an existing template is left as it is.
bool ensureWizardTemplate();

// Copies Form1.sys over Form.sys (under a temporary name, renamed when complete). False when it could not be
// copied, for example when the template is missing: the existing Form.sys is then used as it is.
bool copyWorkingTemplate();

// Opens Form.sys into `db` with the database password setting. Throws platform::db::Error.
void openWorkingDatabase(platform::db::Database &db, const QString &path = workingDatabasePath());
// Keys a working database written without a password with the database password setting, then opens it into
// `db`. A database another connection holds is left as it is and nothing is opened (false); any other failure
// of the keying (a database keyed already, for one) is passed over, and the open says what is wrong.
// Nothing in the program calls it: a working database is always made from the keyed template.
bool setWizardDbPassword(platform::db::Database &db, const QString &path = workingDatabasePath());

// Empties tran, challan, payee and parameter, in this order (in the caller's transaction when one is open).
void emptyWorkingTables(platform::db::Database &db);

// Adds the columns of older wizard templates, in this order, each by its own statement; the first that fails
// (a column that exists already) throws platform::db::Error and stops the list.
void addWizardColumns(platform::db::Database &db);

// The challan record of an accepted row of the grid (its 21 sheet cells, as the checks left them): Period, the
// section, the amounts, the challan number, date and BSR code when given, the allocations, the cheque number,
// the book-entry and nil flags by registry key; the wizard's own columns Remark and Bankadd in `own`.
CorrectionRecord challanRecord(const QStringList &cells, QList<QPair<QString, QVariant>> *own);
// Stores an accepted row; stores a rejected row's serial alone. Both in the caller's transaction.
void saveChallanRow(StatementStore &store, const QStringList &cells);
void saveRejectedRow(StatementStore &store, const QString &serialCell);

// Column sizes of the template's challan table that bound what is stored.
constexpr int kChallanNoSize = 9;
constexpr int kBsrCodeSize = 7;

} // namespace amendara::wizard
