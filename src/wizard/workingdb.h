#pragma once
// The wizard's working database: Form.sys in the program folder, remade at every start of the challan step
// from the wizard's template Form1.sys, which is made once from the statement template base.sys with the
// wizard's own columns. Both are keyed with the database password setting, like every statement database, and
// can be read by the user only. What is written into it goes through its store (workingstore.h).

#include "platform/db/database.h"

#include <QString>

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

} // namespace amendara::wizard
