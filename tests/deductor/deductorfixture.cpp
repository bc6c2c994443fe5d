/*
 * Sets up what a deductor screen test runs on: a fresh copy of the template database opened as the
 * global gDb, the global statement settings, and a shown form whose boxes are set by object name.
 * A test calls openStatement and setStatement before showScreen, because the form reads both as it
 * loads, and edits boxes afterwards. An unknown control or combo box entry ends the whole run
 * through qFatal instead of failing one row.
 */
#include "deductorfixture.h"

#include "platform/programfolder.h"
#include "statementfixture.h"

#include <QFile>

using namespace amendara;

namespace deductortest {

Row validHeader()
{
    return Row {
        { "cocode", "2023" },
        { "Year", "2023-2024" },
        { "Tan", "MUMA12345B" },
        { "coname", "Acme Traders" },
        { "branch", "Fort" },
        { "add1", "12 Mill Road" },
        { "add2", "Ballard Estate" },
        { "state", "19" },
        { "pin", "400001" },
        { "Coemailid", "accounts@acme.example" },
        { "Costdcode", "022" },
        { "Cotelno", "22334455" },
        { "Status", "K" },
        { "pan", "AAACA1234F" },
        { "person", "Ravi Kumar" },
        { "desig", "Manager" },
        { "padd1", "Flat 4" },
        { "padd2", "Hill Road" },
        { "pstate", "19" },
        { "ppin", "400050" },
        { "pemailid", "ravi@acme.example" },
        { "pstdcode", "022" },
        { "ptelno", "22334466" },
        { "PMobileNo", "9876543210" },
        { "TANRegNo", "ABCPK1234F" },
        { "GSTN", "27AAACA1234F1Z5" },
    };
}

void openStatement(const QTemporaryDir &folder, const QString &table, const Row &header)
{
    // gDb is global and may still hold the file of the previous row, which has the same path; on
    // Windows an open file cannot be removed.
    if (gDb.isOpen())
        gDb.close();
    const QString path = folder.filePath(QStringLiteral("MUMA12345B26QQ1-2324.data"));
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    const QString base = platform::ProgramFolder::bundledResourcesPath() + QStringLiteral("/base.sys");
    if (!QFile::copy(base, path))
        qFatal("cannot copy the template %s", qPrintable(base));
    // QFile::copy carries the source's permissions over, so a read-only template would give a
    // database that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    gDb.open(path, platform::ProgramFolder::databasePassword());
    if (!header.isEmpty())
        insertRow(table, header);
}

void insertRow(const QString &table, const Row &row)
{
    amendara::test::insertRow(gDb, table, row);
}

void setStatement(const QString &formNo, const QString &finYearCode, const QString &submittedCategory,
                  bool newFvuFormat)
{
    gFormNo = formNo;
    gFinYearCode = finYearCode;
    gDeductorStatus = submittedCategory;
    gDeductorStatusNew = submittedCategory;
    gNewFvuFormat = newFvuFormat;
    gTan = QStringLiteral("MUMA12345B");
}

Row firstRow(const QString &table)
{
    // An SQL placeholder cannot stand for a table name, hence the arg(); pass fixed names here.
    auto st = gDb.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(table));
    Row row;
    if (st.next()) {
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i).toLower(), st.value(i));
    }
    return row;
}

int rowCount(const QString &table)
{
    return gDb.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

std::unique_ptr<frmDeductor> showScreen()
{
    auto form = std::make_unique<frmDeductor>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the deductor screen was not exposed");
    return form;
}

void setControl(QWidget *form, const QString &name, const QString &value)
{
    QWidget *w = child(form, name);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const int index = value == QLatin1String("<none>") ? -1 : combo->findText(value);
        if (index < 0 && value != QLatin1String("<none>"))
            qFatal("no entry %s in %s", qPrintable(value), qPrintable(name));
        combo->setCurrentIndex(index);
    } else {
        qFatal("%s is no box", qPrintable(name));
    }
}

void applyEdits(QWidget *form, const QStringList &edits)
{
    for (const QString &edit : edits) {
        // Splits at the first '=', so a value may contain more of them, and "txtCoName=" sets an
        // empty text.
        const qsizetype eq = edit.indexOf(u'=');
        setControl(form, edit.left(eq), edit.mid(eq + 1));
    }
}

} // namespace deductortest
