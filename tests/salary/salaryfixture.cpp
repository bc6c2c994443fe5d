/*
 * Builds the statement database and the sample data that the salary tests run on. The rows go
 * through the global gDb, so a test opens a statement first, then inserts rows, and reads back
 * what a screen stored. Amounts are put in as scaled integers, the form in which the columns hold
 * them. The box texts of a valid record are independent of the database and depend on the screen
 * layout alone.
 */
#include "salaryfixture.h"

#include "main/statementdb.h"
#include "statementfixture.h"

#include <QStringList>

namespace salarytest {

using platform::Currency;

// The order matters: the form number, year and quarter settings are in place before the Salary
// table is made, because both the table and the upgrade choice read gFinYearCode. Calling it again
// moves gDb to another statement, so a screen made earlier no longer has its own data behind it.
void openStatement(const QTemporaryDir &folder, const QString &finYear, const QString &quarter, qint32 floor)
{
    if (amendara::gDb.isOpen())
        amendara::gDb.close();
    const QString path = folder.filePath(QStringLiteral("salary.data"));
    amendara::test::createSchemaDatabase(amendara::gDb, path);
    amendara::gFormNo = QStringLiteral("24Q");
    amendara::deriveFinancialYear(finYear, quarter);
    amendara::deriveQuarter(quarter, finYear);
    amendara::gSalaryRecCount = floor;
    QString paramYear;
    // The schema may already hold a Salary table with other columns, so it is dropped and built
    // again in the shape of this statement's year.
    amendara::gDb.exec(QStringLiteral("DROP TABLE IF EXISTS Salary"));
    amendara::createSalaryTable(amendara::gDb, amendara::gFinYearCode, paramYear);
    // Only the first four digits of the year code decide: a code beginning 2023 gets the upgrade
    // list, one beginning 2016 does not. A code that is not numeric there gives 0 and also skips
    // it.
    if (amendara::gFinYearCode.left(4).toInt() >= 2020)
        amendara::applyUpgradeList(amendara::gDb, amendara::UpgradeList::Load, amendara::gFinYearCode,
                                   amendara::gFormNo, quarter);
}

void insertRow(const QString &table, const Row &row)
{
    amendara::test::insertRow(amendara::gDb, table, row);
}

void insertSalary(qint64 lineNo, qint64 salRecNo, const QVariant &mode, const Row &overrides)
{
    // The defaults are derived from the record number so that rows differ: number 7 gives the PAN
    // ABCPE0007E and the name EMPLOYEE 7. Four is a minimum width, so a number from 10000 up makes
    // a longer PAN.
    Row row { { QStringLiteral("LineNo"), lineNo },
              { QStringLiteral("SalRecNo"), salRecNo },
              { QStringLiteral("Mode"), mode },
              { QStringLiteral("EmpPan"), QStringLiteral("ABCPE%1E").arg(salRecNo, 4, 10, QLatin1Char('0')) },
              { QStringLiteral("EmpName"), QStringLiteral("EMPLOYEE %1").arg(salRecNo) },
              { QStringLiteral("EmpCategory"), QStringLiteral("W") },
              { QStringLiteral("TotTaxIncome"), amt("500000") },
              { QStringLiteral("IncomeTax"), amt("12500") } };
    // Overrides go in last so that they win over the defaults. Map keys are case sensitive, so an
    // override must spell the column exactly as above to replace it and not stand beside it.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        row.insert(it.key(), it.value());
    insertRow(QStringLiteral("Salary"), row);
}

Row salaryRow(qint64 salRecNo)
{
    // Record numbers may repeat in the table; the lowest rowid is taken so that the answer is the
    // same on each run.
    auto st = amendara::gDb.prepare(QStringLiteral("SELECT * FROM Salary WHERE SalRecNo = ? ORDER BY rowid LIMIT 1"));
    st.bind(1, salRecNo);
    Row row;
    if (st.next()) {
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i).toLower(), st.value(i));
    }
    return row;
}

QVariant value(const QString &sql)
{
    return amendara::gDb.scalar(sql);
}

// Parses the text as Currency and keeps the raw integer: "12500" becomes 125000000 and "0.75"
// becomes 7500. Column values compared with a test's amount need this form on both sides.
QVariant amt(const char *text)
{
    return qlonglong(Currency::parse(QString::fromLatin1(text)).raw());
}

// The amounts agree with each other, so changing one means changing those below it. In the newest
// layout 900000 less 2500 and the 50000 standard deduction is 847500, less 150000 is 697500; tax
// 30000 plus cess 1200 is 31200, all of it deducted, so the shortfall is 0.
amendara::salary::Snapshot validBoxes(amendara::salary::Layout layout)
{
    using amendara::salary::Layout;
    amendara::salary::Snapshot b {
        { QStringLiteral("txtEmpPan"), QStringLiteral("ABCPE1234F") },
        { QStringLiteral("txtPanRef"), QString() },
        { QStringLiteral("txtEmpName"), QStringLiteral("NEW EMPLOYEE") },
        { QStringLiteral("cmbCategory"), QStringLiteral("W") },
        { QStringLiteral("mskFromDate"), QStringLiteral("01/04/2023") },
        { QStringLiteral("mskToDate"), QStringLiteral("31/03/2024") },
        { QStringLiteral("txtTotSal"), QStringLiteral("900000") },
        { QStringLiteral("txtEntAllowance"), QStringLiteral("0") },
        { QStringLiteral("txtPtax"), QStringLiteral("2500") },
        { QStringLiteral("txtIncomeChargable"), QStringLiteral("847500") },
        { QStringLiteral("txtOtherSource"), QStringLiteral("0") },
        { QStringLiteral("txtGrossTotIn"), QStringLiteral("847500") },
        { QStringLiteral("txt80c"), QStringLiteral("150000") },
        { QStringLiteral("txtOtherAmt"), QStringLiteral("0") },
        { QStringLiteral("txtGrossTotAmt"), QStringLiteral("150000") },
        { QStringLiteral("txtTotTaxIncome"), QStringLiteral("697500") },
        { QStringLiteral("txtIncomeTax"), QStringLiteral("30000") },
        { QStringLiteral("txtSurcharge"), QStringLiteral("0") },
        { QStringLiteral("txtEduCess"), QStringLiteral("1200") },
        { QStringLiteral("txtRelief"), QStringLiteral("0") },
        { QStringLiteral("txtNetIncome"), QStringLiteral("31200") },
        { QStringLiteral("txtTotTaxDed"), QStringLiteral("31200") },
        { QStringLiteral("txtShorfall"), QStringLiteral("0") },
    };
    // Insert replaces an existing key, so the two parts become 100000 + 50000 and the total of
    // 150000 and the taxable income stay valid.
    if (layout == Layout::Upto1213) {
        // The oldest layout's 80C ceiling is 100000; the chapter VI-A total stays the same.
        b.insert(QStringLiteral("txt80c"), QStringLiteral("100000"));
        b.insert(QStringLiteral("txtOtherAmt"), QStringLiteral("50000"));
        b.insert(QStringLiteral("txt80ccf"), QStringLiteral("0"));
        return b;
    }
    // Both later layouts share these boxes; the oldest one has returned already.
    for (const char *name : { "txtTaxableAmt", "txtReportedAmt", "txtDedSource", "txtReportedTaxSrc",
                              "txtPrincipalAndIntfrmSuperAnnuation", "txtAverageRate", "txtAmtTaxDeducted" })
        b.insert(QLatin1String(name), QStringLiteral("0"));
    b.insert(QStringLiteral("cmbYNHigerRate"), QStringLiteral("N"));
    if (layout == Layout::From1314) {
        b.insert(QStringLiteral("txt80ccf"), QStringLiteral("0"));
        return b;
    }
    // Replaces the "0" put in by the loop above, to match the 900000 of gross salary in the panel.
    b.insert(QStringLiteral("txtTaxableAmt"), QStringLiteral("900000"));
    b.insert(QStringLiteral("txt80C_Gross"), QStringLiteral("150000"));
    b.insert(QStringLiteral("txtGrossSalA"), QStringLiteral("900000"));
    b.insert(QStringLiteral("txtStdDed"), QStringLiteral("50000"));
    b.insert(QStringLiteral("txtIncomeChargable"), QStringLiteral("847500"));
    b.insert(QStringLiteral("txtTotSal"), QStringLiteral("900000"));
    b.insert(QStringLiteral("cmbNewTaxRegime"), QStringLiteral("N"));
    // typeValidRecord types only boxes that are keys of this map, so the remaining boxes are
    // listed even though their amount is zero.
    for (const char *name : { "txtRebate",
                              "txtOtherThenHPSource",
                              "txt80ccg",
                              "txt80ccc",
                              "txt80cccd1",
                              "txt80ccd1b",
                              "txt80ccd2",
                              "txt80d",
                              "txt80e",
                              "txt80g",
                              "txt80tta",
                              "txtOther_Gross",
                              "txtOther_Qual",
                              "txt80CCC_Gross",
                              "txt80cccd1_Gross",
                              "txt80ccd1b_Gross",
                              "txt80ccd2_Gross",
                              "txt80d_Gross",
                              "txt80e_Gross",
                              "txt80g_Gross",
                              "txt80g_Qualifying",
                              "txt80tta_Gross",
                              "txt80tta_Qualifying",
                              "txtPerquisitesB",
                              "txtProfitsInLieuC",
                              "txtTravel",
                              "txtGratuity",
                              "txtPension",
                              "txtLeaveEncash",
                              "txtHRA",
                              "txtOtherSec",
                              "txtOtherSplAllowance" })
        b.insert(QLatin1String(name), QStringLiteral("0"));
    return b;
}

} // namespace salarytest
