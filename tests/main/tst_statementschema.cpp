// The statement database schema: the template's tables and columns, the three upgrade lists on an older
// database (and on the template, where they find nothing to do), and the salary table by statement year.

#include "main/routines.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "main/submittedtran.h"
#include "platform/ui/messagebox.h"
#include "statementfixture.h"
#include "testmain.h"

using namespace amendara;
using platform::db::Database;
namespace ui = platform::ui;

// Checks the schema of statement databases made from the template and of older ones brought up to
// date. A test creates a database from the template and, where an older one is needed, strips it
// down with makeOlderDatabase before an upgrade list or the salary routine runs. The result is
// read back through has(), declaredType() or a dump of the database; equal dumps before and after
// show that a run changed nothing. Routines that are handed a database work on a local one, while
// UpgradeSchema and CreateSalaryTable use gDb and the global settings, which init and cleanup
// reset around each test.
Q_DECLARE_METATYPE(amendara::UpgradeList)

namespace {

// The lists above the tests are written as adjacent literals that join into one text. Empty parts
// are skipped, so a blank at the end of a list does no harm, but a literal that continues on the
// next line needs its closing blank, or two names would run together.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Columns of every table, in order, as the data model names them.
const char *const kParameterColumns
    = "cocode Year opdt adddt cldt Tan coname branch add1 add2 add3 add4 add5 state pin Coemailid Costdcode Cotelno "
      "Status pan person desig padd1 padd2 padd3 padd4 padd5 pstate ppin pemailid pstdcode ptelno PMobileNo "
      "StateGovt PAOCode DDOCode Ministry OtherMinistry PAORegNo DDORegNo TANRegNo AINNo DedSTDNoAlt DedTelNoAlt "
      "DedEmailAlt ResPerSTDNoAlt ResPerTelNoAlt ResPerEmailAlt GSTN";
// Ends with a blank on purpose: templateHoldsEveryTableAndColumn appends the names special to
// Challan or RChallan straight after MinorHead.
const char *const kChallanCommon = "Period TdsCd TdsAmt TdsSur EduCess TdsInt TdsOth AmtPaid Challan TVoucher ChlnDt "
                                   "BSRCode ChqNo NilChln PaidBy IntAllot OthsAllot Fees MinorHead ";
// The closing blank matters here too, as the names special to Tran or RTran are appended directly.
const char *const kTranCommon = "Glcd Period DocNo DDSrNo Status Pan PanRef PartyName TdsRate GrossAmt SurAmt EduCess "
                                "TdsAmt TaxAllot PostedTds DocAmt DocDt DedDt GrossingUp PaidCr SplSection ";
// Order matters in this list, unlike in the others: salaryTableByYear takes its first 38, 44, 60,
// 94 or 95 names as the exact layout for a year. A new column therefore belongs at the end of its
// year group, and the counts in salaryTableByYear_data have to grow with it.
const char *const kSalaryColumns
    = "LineNo RecType BatchNo SalRecNo Mode EmpPan PanRefNo EmpName EmpCategory EmpFromDate EmpToDate TolSalary "
      "EntnAllowance PTax16 IncomeCharge IncomeFromSalary IncomeOther GrossTotIncome 80C Other80C TotalVIA "
      "TotTaxIncome IncomeTax Surcharge EduCess IncomeTaxRel NetIncome TotAmtOfTax SortfallTax NewPAN "
      // always
      "80CCF IsPanValid PanChangedCounter taxableAmt reportedAmt TotAmtTaxDed RepAmtTaxDed TaxDedHigerRate "
      // 2013
      "SuperAnnuationName SuperAnnuationContributionFrom SuperAnnuationContributionTo "
      "PrincipalAndIntfrmSuperAnnuation SuperAnnuationAverageRate SuperAnnuationAmtTaxDeducted "
      // 2016
      "LandLordPAN1 LandLordPAN2 LandLordPAN3 LandLordPAN4 LandLordName1 LandLordName2 LandLordName3 LandLordName4 "
      "LenderPAN1 LenderPAN2 LenderPAN3 LenderPAN4 LenderName1 LenderName2 LenderName3 LenderName4 "
      // 2018
      "GrossSalaryA ValueOfPerquisitesB ProfitsInLieuOfSalaryC StdDed TravelConcession Gratuity CommutedValuePension "
      "LeaveEncashment HRA AmtOtherExemption 80CCC 80CCD1 80CCD1B 80CCD2 80D 80E 80G 80TTA TotAmtOfExemption "
      "OtherIncome Rebate87 Other_Gross Other_Qualifying 80C_Gross 80CCC_Gross 80CCD1_Gross 80CCD1B_Gross "
      "80CCD2_Gross 80D_Gross 80E_Gross 80G_Gross 80G_Qualifying 80TTA_Gross 80TTA_Qualifying "
      // 2023, then Form 24Q from 2020
      "OtherSplAllowance NewTaxRegime";

// Makes two lists comparable without regard to order or letter case, as SQLite ignores case in
// names too. Duplicates stay in, so a name listed twice still shows up as a difference. The list
// is taken by value, which leaves the caller's own order alone.
QStringList sorted(QStringList list)
{
    for (QString &s : list)
        s = s.toLower();
    list.sort();
    return list;
}

// Column "Table.Column" present?
bool has(Database &db, const QString &tableDotColumn)
{
    // "Tran.CertNo" splits at the dot into Tran and CertNo. A missing table counts as a missing
    // column, so a test for absence also passes when the whole table is gone.
    const QString table = tableDotColumn.section(QLatin1Char('.'), 0, 0);
    const QString column = tableDotColumn.section(QLatin1Char('.'), 1);
    return db.tableExists(table) && db.columnExists(table, column);
}

QString declaredType(Database &db, const QString &table, const QString &column)
{
    auto info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.next())
        if (info.text(1).compare(column, Qt::CaseInsensitive) == 0)
            return info.text(2);
    // A column that isn't found gives an empty text, which matches none of the expected types and
    // so fails the comparison in the caller.
    return QString();
}

// Rebuilds `table` without `dropped` (the engine has no DROP COLUMN), as an older program made it.
void dropColumns(Database &db, const QString &table, const QStringList &dropped)
{
    QStringList kept;
    // Keeps the remaining columns in their present order. The quotes are needed for names that
    // start with a digit, such as 80C or 15CA, which SQL would not accept bare.
    for (const QString &c : db.columns(table))
        if (!dropped.contains(c, Qt::CaseInsensitive))
            kept << QLatin1Char('"') + c + QLatin1Char('"');
    // The rows are copied, but CREATE TABLE AS carries over no defaults, keys, indexes or
    // triggers, so the rebuilt table is plainer than the template's.
    db.exec(QStringLiteral("CREATE TABLE older AS SELECT %1 FROM %2").arg(kept.join(QLatin1Char(',')), table));
    // The old table has to go before the rename, because its name must be free. Afterwards the
    // name "older" is free again, so the function can be called for one table after another.
    db.exec(QStringLiteral("DROP TABLE %1").arg(table));
    db.exec(QStringLiteral("ALTER TABLE older RENAME TO %1").arg(table));
}

// Columns that the upgrade lists and the salary routine add, as a database of an older program lacks them.
const char *const kLaterColumns[] = {
    "Challan.TVoucher Challan.ChallanMatchingIndicator Challan.ExpectedDedLineNumber Challan.PendingBalance "
    "Challan.DeducteeAnnexAmt Challan.Fees Challan.MinorHead",
    "RChallan.TVoucher RChallan.IntAllot RChallan.OthsAllot RChallan.Fees RChallan.MinorHead",
    "Parameter.PMobileNo Parameter.TANRegNo Parameter.AINNo Parameter.DedSTDNoAlt Parameter.DedTelNoAlt "
    "Parameter.DedEmailAlt Parameter.ResPerSTDNoAlt Parameter.ResPerTelNoAlt Parameter.ResPerEmailAlt "
    "Parameter.GSTN",
    "RParameter.PMobileNo RParameter.TANRegNo RParameter.AINNo RParameter.DedSTDNoAlt RParameter.DedTelNoAlt "
    "RParameter.DedEmailAlt RParameter.ResPerSTDNoAlt RParameter.ResPerTelNoAlt RParameter.ResPerEmailAlt "
    "RParameter.GSTN",
    "Tran.CertNo Tran.ItTdsRate Tran.NatureOfRemit Tran.15CA Tran.CountryOfRemit Tran.EmailIdDeductee "
    "Tran.ContactDeductee Tran.AddressDeductee Tran.TINDeductee Tran.Is115BAC Tran.IsNRI_TCS Tran.IsPE_NRI_TCS "
    "Tran.Excess1cr Tran.Less1Crore Tran.More1Crore Tran.LiableToTDS Tran.CHLNSrNo Tran.ChallanPymtDate "
    "Tran.IsPanValid Tran.PanChangedCounter Tran.Section",
    "RTran.RCertNo RTran.RSection RTran.RItTdsRate RTran.RNatureOfRemit RTran.R15CA RTran.RCountryOfRemit "
    "RTran.REmailIdDeductee RTran.RContactDeductee RTran.RAddressDeductee RTran.RTINDeductee RTran.IsRNRI_TCS "
    "RTran.IsRPE_NRI_TCS RTran.RExcess1cr RTran.RLess1Crore RTran.RMore1Crore RTran.RLiableToTDS RTran.RCHLNSrNo "
    "RTran.RChallanPymtDate RTran.Is115BAC",
};

// An older statement database: the template without the later columns, without Salary and RangeDD, with
// Tran.CertNo as a number column and VersionInfo in the older layout of eight columns with one row.
void makeOlderDatabase(Database &db)
{
    // A group may name columns of one table only, since the table is taken from its first entry.
    // "RChallan.TVoucher RChallan.IntAllot" and so on gives the table RChallan and the bare names
    // TVoucher, IntAllot and the rest.
    for (const char *group : kLaterColumns) {
        const QStringList columns = words(group);
        QStringList names;
        for (const QString &tc : columns)
            names << tc.section(QLatin1Char('.'), 1);
        dropColumns(db, columns.first().section(QLatin1Char('.'), 0, 0), names);
    }
    db.exec(QStringLiteral("DROP TABLE Salary"));
    db.exec(QStringLiteral("DROP TABLE RangeDD"));
    // The loop above has just removed the template's CertNo, so it can come back here with the
    // older number type. This must follow the loop, or the column would exist twice.
    db.exec(QStringLiteral("ALTER TABLE Tran ADD COLUMN CertNo INTEGER"));
    // This row is what newDatabaseListRebuildsCertNo looks for afterwards: DocNo '1' with 12345,
    // as a number or as the text "12345".
    db.exec(QStringLiteral("INSERT INTO Tran (DocNo, CertNo) VALUES ('1', 12345)"));
    db.exec(QStringLiteral("DROP TABLE VersionInfo"));
    db.exec(QStringLiteral("CREATE TABLE VersionInfo (Version TEXT, Dated TEXT, Detail TEXT, OrgRRRNo TEXT, "
                           "PrevRRRNo TEXT, DateCreation TEXT, CorrectionsMadeDate TEXT, FileCreatedDate TEXT)"));
    // The values from the fourth on are those of the current five columns. The last is NULL, so
    // that a test can see whether a rebuild keeps it null.
    db.exec(QStringLiteral("INSERT INTO VersionInfo VALUES ('1.0', '2019-01-01', 'old', '123456789012345', "
                           "'234567890123456', '05062019', '2019-07-01 09:00:00', NULL)"));
    // A second row that fills only the three columns the current layout lacks. Its receipt numbers
    // and dates are all null, and loadListRebuildsVersionInfoKeepingValues expects a single row
    // after the rebuild.
    db.exec(QStringLiteral("INSERT INTO VersionInfo (Version, Dated, Detail) VALUES ('1.1', '2019-02-01', 'x')"));
}

} // namespace

class StatementSchemaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareProgramFolder(); }
    // Runs before each test function and again before each of its data rows, so settings or
    // message box answers left by one row can't reach the next.
    void init()
    {
        resetStatementSettings();
        ui::testing::reset();
    }
    // Runs after a failed row as well. Removing the databases lets the next row create its file
    // afresh from the template, even under the same name.
    void cleanup()
    {
        resetStatementSettings();
        test::removeStatementDatabases();
    }

    void templateHoldsEveryTableAndColumn()
    {
        test::createStatementDatabase(QStringLiteral("schema.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("schema.data"));
        // An exact match in both directions: a table added to the template fails here until it is
        // listed. SubmittedTran is not in the list because a load makes it, not the template.
        QCOMPARE(sorted(db.tables()),
                 sorted(words("Parameter RParameter Challan RChallan Tran RTran Salary VersionInfo RangeDD "
                              "RemittNature RemittNatureNew RemittCountry Payee NumberingFloor")));
        const QList<std::pair<const char *, QString>> expected = {
            { "Parameter", QString::fromLatin1(kParameterColumns) },
            { "RParameter", QString::fromLatin1(kParameterColumns) },
            { "Challan",
              QString::fromLatin1(kChallanCommon)
                  + "ChallanMatchingIndicator ExpectedDedLineNumber PendingBalance DeducteeAnnexAmt" },
            { "RChallan", QString::fromLatin1(kChallanCommon) + "zEzaMode" },
            { "Tran",
              QString::fromLatin1(kTranCommon)
                  + "UpdMode PartyRef IsPanValid PanChangedCounter Section CertNo ItTdsRate NatureOfRemit "
                    "15CA CountryOfRemit EmailIdDeductee ContactDeductee AddressDeductee TINDeductee "
                    "IsNRI_TCS IsPE_NRI_TCS Excess1cr Less1Crore More1Crore LiableToTDS CHLNSrNo "
                    "ChallanPymtDate Is115BAC" },
            { "RTran",
              QString::fromLatin1(kTranCommon)
                  + "Mode RSection RCertNo RItTdsRate RNatureOfRemit R15CA RCountryOfRemit REmailIdDeductee "
                    "RContactDeductee RAddressDeductee RTINDeductee IsRNRI_TCS IsRPE_NRI_TCS RExcess1cr "
                    "RLess1Crore RMore1Crore RLiableToTDS RCHLNSrNo RChallanPymtDate Is115BAC" },
            { "Salary", QString::fromLatin1(kSalaryColumns) },
            { "VersionInfo", "OrgRRRNo PrevRRRNo DateCreation CorrectionsMadeDate FileCreatedDate" },
            { "RangeDD", "SrlNo frmLng toLng" },
            { "RemittNature", "Code Nature" },
            { "RemittNatureNew", "Code Nature" },
            { "RemittCountry", "Code Country" },
            { "Payee", "glcd acname pan1 pan2 SrNo" },
        };
        // Both sides go through sorted(), so only the set of columns counts here. Where position
        // matters, as for VersionInfo below, the lists are compared as they stand.
        for (const auto &[table, columns] : expected) {
            const QStringList want = columns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QCOMPARE(sorted(db.columns(QString::fromLatin1(table))), sorted(want));
        }
        // VersionInfo rows are added by position.
        QCOMPARE(db.columns(QStringLiteral("VersionInfo")),
                 words("OrgRRRNo PrevRRRNo DateCreation CorrectionsMadeDate FileCreatedDate"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toInt(), 0);
        // The template is not empty throughout: it has no transactions, but it does bring the rows
        // of its look-up table RemittNatureNew.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM RemittNatureNew")).toInt(), 8);
    }

    // Amounts are whole ten-thousandths, dates text, truth values 0/1 with No for a new row.
    void templateColumnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::newRow("amount") << "Tran"
                                << "TdsAmt"
                                << "INTEGER";
        QTest::newRow("salary amount") << "Salary"
                                       << "80CCD1B_Gross"
                                       << "INTEGER";
        QTest::newRow("range page") << "RangeDD"
                                    << "frmLng"
                                    << "INTEGER";
        QTest::newRow("rate") << "Tran"
                              << "TdsRate"
                              << "REAL";
        QTest::newRow("date") << "Challan"
                              << "ChlnDt"
                              << "TEXT";
        QTest::newRow("date-time") << "VersionInfo"
                                   << "CorrectionsMadeDate"
                                   << "TEXT";
        QTest::newRow("challan key") << "Challan"
                                     << "Period"
                                     << "TEXT";
        QTest::newRow("serial") << "Tran"
                                << "DDSrNo"
                                << "INTEGER";
        QTest::newRow("yes/no") << "Tran"
                                << "IsPanValid"
                                << "INTEGER";
    }

    void templateColumnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        test::createStatementDatabase(QStringLiteral("types.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("types.data"));
        // Only the first word of the declared type is compared, so anything that follows it after
        // a blank doesn't matter.
        QCOMPARE(declaredType(db, table, column).section(QLatin1Char(' '), 0, 0), type);
        db.exec(QStringLiteral("INSERT INTO Tran (DocNo) VALUES ('1')"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT IsPanValid FROM Tran")).toInt(), 0);
    }

    // The template already holds what any list or the salary routine could add, for any form and year.
    void listsFindNothingToDoOnTemplate_data()
    {
        QTest::addColumn<QString>("finYearCode");
        QTest::addColumn<QString>("formNo");
        QTest::addColumn<QString>("quarter");
        QTest::newRow("24Q 2023 Q4") << "202324"
                                     << "24Q"
                                     << "Q4";
        QTest::newRow("26Q 2019 Q1") << "201920"
                                     << "26Q"
                                     << "Q1";
        QTest::newRow("27Q 2012 Q3") << "201213"
                                     << "27Q"
                                     << "Q3";
        QTest::newRow("27EQ 2024 Q2") << "202425"
                                      << "27EQ"
                                      << "Q2";
    }

    void listsFindNothingToDoOnTemplate()
    {
        QFETCH(QString, finYearCode);
        QFETCH(QString, formNo);
        QFETCH(QString, quarter);
        test::createStatementDatabase(QStringLiteral("complete.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("complete.data"));
        // Gives createSalaryTable a Year to read, which the last check expects back in paramYear.
        // The year 2023-2024 is also one for which RTran.Is115BAC is wanted, and the template
        // already has it.
        db.exec(QStringLiteral("INSERT INTO Parameter (Year) VALUES ('2023-2024')"));
        keepSubmittedTran(db); // made by every load, not held by the template
        // Taken after the Parameter row and the copy of submitted rows are in place, so the dump
        // compared at the end can differ only through the routines under test.
        const QString before = test::dumpDatabase(db);
        QString paramYear;
        createSalaryTable(db, finYearCode, paramYear);
        // The three lists run one after another on the same database, so the final dump covers all
        // of them together with createSalaryTable and CreateRangeDD.
        for (UpgradeList list : { UpgradeList::NewDatabase, UpgradeList::Load, UpgradeList::Reset })
            applyUpgradeList(db, list, finYearCode, formNo, quarter);
        CreateRangeDD(db);
        QCOMPARE(test::dumpDatabase(db), before);
        QCOMPARE(paramYear, QStringLiteral("2023-2024"));
    }

    void upgradeListOnOlderDatabase_data()
    {
        // UpgradeList can be a column type because of the metatype declared at the top. The two
        // text columns hold "Table.Column" names: those that must exist after the list has run,
        // and those it must leave out for this year and form.
        QTest::addColumn<UpgradeList>("list");
        QTest::addColumn<QString>("finYearCode");
        QTest::addColumn<QString>("formNo");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        const auto N = UpgradeList::NewDatabase;
        const auto L = UpgradeList::Load;
        const auto R = UpgradeList::Reset;
        QTest::newRow("new 26Q 2019: one-crore columns")
            << N << "201920"
            << "26Q"
            << "Tran.Excess1cr RTran.RExcess1cr Tran.Less1Crore RTran.RMore1Crore Tran.ItTdsRate Tran.EmailIdDeductee "
               "Tran.Is115BAC Parameter.GSTN RTran.IsRNRI_TCS Challan.PendingBalance Tran.IsPanValid"
            << "Tran.LiableToTDS RTran.RCertNo Challan.Fees Tran.Section";
        QTest::newRow("new 24Q 2019: no one-crore columns, no new regime") << N << "201920"
                                                                           << "24Q"
                                                                           << "Tran.ItTdsRate"
                                                                           << "Tran.Excess1cr Salary.NewTaxRegime";
        // The form matters as well as the year: LiableToTDS is expected for 27EQ even in 2012,
        // while the 26Q row for 2019 expects it to be absent.
        QTest::newRow("new 27EQ 2012: liability columns, no 27Q columns")
            << N << "201213"
            << "27EQ"
            << "Tran.LiableToTDS RTran.RChallanPymtDate Tran.IsNRI_TCS"
            << "Tran.ItTdsRate RTran.RItTdsRate Tran.15CA Tran.CountryOfRemit";
        // Shares list, form and quarter with the row for 2020 below, so the year alone decides
        // that RTran.RCertNo is missing here and present there.
        QTest::newRow("load 2012: no certificate, section or 27Q twins")
            << L << "201213"
            << "24Q"
            << "Challan.TVoucher RChallan.IntAllot Challan.ExpectedDedLineNumber Parameter.PMobileNo "
               "RParameter.ResPerEmailAlt Challan.Fees Tran.Section Tran.Is115BAC RParameter.GSTN"
            << "RTran.RCertNo RTran.RSection Tran.ItTdsRate RTran.R15CA Challan.PendingBalance";
        // The empty last text splits into no names at all, so this row checks presence only.
        QTest::newRow("load 24Q 2020") << L << "202021"
                                       << "24Q"
                                       << "RTran.RCertNo Tran.15CA Salary.NewTaxRegime"
                                       << "";
        QTest::newRow("reset 2013") << R << "201314"
                                    << "26Q"
                                    << "RChallan.TVoucher Parameter.TANRegNo RTran.RSection Tran.TINDeductee"
                                    << "Parameter.GSTN Parameter.PMobileNo Tran.Section RChallan.IntAllot";
    }

    // Each list adds its columns once; the second run changes nothing at all.
    void upgradeListOnOlderDatabase()
    {
        QFETCH(UpgradeList, list);
        QFETCH(QString, finYearCode);
        QFETCH(QString, formNo);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        test::createStatementDatabase(QStringLiteral("older.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("older.data"));
        makeOlderDatabase(db);
        // makeOlderDatabase dropped Salary, so a narrow one is put back. Without it, has() would
        // be false for Salary.NewTaxRegime simply because the table is missing, and the row that
        // expects no such column would prove nothing.
        if (list == UpgradeList::Load || formNo == QLatin1String("24Q"))
            db.exec(QStringLiteral("CREATE TABLE Salary (LineNo INTEGER, SalRecNo INTEGER)"));

        applyUpgradeList(db, list, finYearCode, formNo, QStringLiteral("Q4"));
        for (const QString &c : present.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(has(db, c), qPrintable(c));
        // This works because the later columns were stripped beforehand: a name found here can
        // only have been added by the list.
        for (const QString &c : absent.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(!has(db, c), qPrintable(c));

        // The first run is allowed to change the database; the second must find its own work done.
        // The dump compares more than column names, so a row added twice would show up too.
        const QString once = test::dumpDatabase(db);
        applyUpgradeList(db, list, finYearCode, formNo, QStringLiteral("Q4"));
        QCOMPARE(test::dumpDatabase(db), once);
    }

    // From 2013 the new-database list makes Tran.CertNo a text column and keeps its values; before 2013 it is
    // left as it was.
    void newDatabaseListRebuildsCertNo_data()
    {
        QTest::addColumn<QString>("finYearCode");
        QTest::addColumn<QString>("type");
        // A QVariant, because one row expects a text and the other a 64-bit integer, and the check
        // is meant to see that difference.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("2013 rebuilt") << "201314"
                                      << "TEXT" << QVariant(QStringLiteral("12345"));
        QTest::newRow("2012 untouched") << "201213"
                                        << "INTEGER" << QVariant(qlonglong(12345));
    }

    void newDatabaseListRebuildsCertNo()
    {
        QFETCH(QString, finYearCode);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        test::createStatementDatabase(QStringLiteral("certno.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("certno.data"));
        makeOlderDatabase(db);
        // The copy and its triggers have to exist before the list runs, otherwise the trigger
        // count below would be 0 for both years and show nothing.
        keepSubmittedTran(db);
        applyUpgradeList(db, UpgradeList::NewDatabase, finYearCode, QStringLiteral("26Q"), QStringLiteral("Q1"));
        // Rebuilding Tran drops the copy of corrected rows first (its triggers name Tran); the load makes it again.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(),
                 type == QLatin1String("TEXT") ? 0 : 6);
        keepSubmittedTran(db);
        // Made again after the rebuild for 2013, and called on the copy still in place for 2012;
        // it must be usable in both cases.
        QVERIFY(submittedTranUsable(db));
        QCOMPARE(declaredType(db, QStringLiteral("Tran"), QStringLiteral("CertNo")), type);
        QCOMPARE(db.scalar(QStringLiteral("SELECT CertNo FROM Tran WHERE DocNo = '1'")), value);
        // No helper column may be left behind once the values are in the new CertNo.
        QVERIFY(!has(db, QStringLiteral("Tran.CertNo1")));
    }

    // The older VersionInfo ends with the five columns in order, and the stored receipt numbers and dates stay,
    // so a newer download of the statement is still recognised.
    void loadListRebuildsVersionInfoKeepingValues()
    {
        test::createStatementDatabase(QStringLiteral("version.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("version.data"));
        makeOlderDatabase(db);
        applyUpgradeList(db, UpgradeList::Load, QStringLiteral("201920"), QStringLiteral("26Q"), QStringLiteral("Q2"));
        // Compared without sorting, since rows go into VersionInfo by position: the right names in
        // another order would put values in the wrong columns.
        QCOMPARE(db.columns(QStringLiteral("VersionInfo")),
                 words("OrgRRRNo PrevRRRNo DateCreation CorrectionsMadeDate FileCreatedDate"));
        // makeOlderDatabase inserted two rows. Only the one with receipt numbers is left, and its
        // values are checked next.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM VersionInfo")).toInt(), 1);
        auto row = db.prepare(QStringLiteral("SELECT * FROM VersionInfo"));
        QVERIFY(row.next());
        QCOMPARE(row.text(0), QStringLiteral("123456789012345"));
        QCOMPARE(row.text(1), QStringLiteral("234567890123456"));
        QCOMPARE(row.text(2), QStringLiteral("05062019"));
        QCOMPARE(row.text(3), QStringLiteral("2019-07-01 09:00:00"));
        // Checks for null rather than for an empty text, so the rebuild must pass on a missing
        // date as missing.
        QVERIFY(row.isNull(4));
    }

    // The indexes the counts and the correction file's look-ups rely on: a load leaves those of the template
    // as they are (no index is built again on every load), and gives an older statement database the current
    // forms.
    void loadListIndexesForCounts()
    {
        test::createStatementDatabase(QStringLiteral("counts.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("counts.data"));
        // Each index by its text, and where it starts (a new build would start elsewhere).
        const auto indexes = [&db](const char *what) {
            // The name of the sqlite_master column is put in through %1, because a column can't be
            // bound as a value. Indexes that SQLite makes by itself have no sql and are left out,
            // as are those on SubmittedTran, a table the template doesn't hold. The inner ORDER BY
            // gives the joined text a steady order, so two calls can be compared.
            return db
                .scalar(QStringLiteral(
                            "SELECT group_concat(name || ' ' || %1, '\n') FROM (SELECT * FROM sqlite_master "
                            "WHERE type = 'index' AND sql IS NOT NULL AND tbl_name <> 'SubmittedTran' ORDER BY name)")
                            .arg(QLatin1String(what)))
                .toString();
        };
        const auto upgrade = [&db] {
            applyUpgradeList(db, UpgradeList::Load, QStringLiteral("202324"), QStringLiteral("26Q"),
                             QStringLiteral("Q2"));
        };
        // Both texts are taken before the first upgrade and serve as the reference for everything
        // below.
        const QString made = indexes("sql"), places = indexes("rootpage");
        upgrade();
        QCOMPARE(indexes("sql"), made);
        QCOMPARE(indexes("rootpage"), places);

        // Sets up three cases at once: indexes that are missing, Tran_UpdModeF under its current
        // name but with another definition, and Tran_UnknownPan, which the template doesn't have.
        // The upgrade has to add, replace and remove to get back to the template's set.
        db.exec(
            QStringLiteral("DROP INDEX RTran_Mode; DROP INDEX Salary_Mode; DROP INDEX Tran_UpdModeF; "
                           "DROP INDEX Tran_InvalidPan; "
                           "CREATE INDEX Tran_UpdModeF ON Tran (Period, DDSrNo) WHERE UpdMode = 'F'; "
                           "CREATE INDEX Tran_UnknownPan ON Tran (DocNo) WHERE IsPanValid = 0 AND PartyRef IS NULL"));
        upgrade();
        // Only the definitions are compared this time, as indexes that were built again may well
        // start on other pages.
        QCOMPARE(indexes("sql"), made);
    }

    // An unexpected failure is reported and leaves the database as it was.
    void failingUpgradeIsReportedAndRolledBack()
    {
        test::createStatementDatabase(QStringLiteral("failing.data"));
        // Opens gDb instead of a local database, because UpgradeSchema is given only the list and
        // takes the rest from the globals set below.
        test::openStatementDatabase(gDb, QStringLiteral("failing.data"));
        makeOlderDatabase(gDb);
        // A view where a table should be: it cannot gain columns.
        gDb.exec(QStringLiteral("DROP TABLE RChallan"));
        // SQLite refuses to add a column to a view, and the Load list wants several in RChallan.
        // The other tables lack columns too, so the run has real work that must be undone when
        // this step fails.
        gDb.exec(QStringLiteral("CREATE VIEW RChallan AS SELECT Period FROM Challan"));
        const QString before = test::dumpDatabase(gDb);
        gFinYearCode = QStringLiteral("202324");
        gFormNo = QStringLiteral("26Q");
        gQuarter = QStringLiteral("Q1");
        // The answer is set before the call, because the message box comes up while UpgradeSchema
        // is still running.
        ui::testing::setNextAnswer(ui::Ok);
        QVERIFY(!UpgradeSchema(UpgradeList::Load));
        QCOMPARE(ui::testing::shown().size(), 1);
        QCOMPARE(ui::testing::shown().first().title, QStringLiteral("Formivo"));
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    void salaryTableByYear_data()
    {
        QTest::addColumn<QString>("finYearCode");
        QTest::addColumn<int>("columns"); // leading columns of the full salary layout
        // The counts follow the groups of kSalaryColumns: 30 basic columns and 8 that are always
        // added make 38, 6 more give 44, 16 give 60, 34 give 94, and OtherSplAllowance makes 95.
        QTest::newRow("2012") << "201213" << 38;
        QTest::newRow("2013") << "201314" << 44;
        QTest::newRow("2017") << "201718" << 60;
        QTest::newRow("2018") << "201819" << 94;
        // One short of the full 96: NewTaxRegime is not added by createSalaryTable, but is
        // expected from the Load list for 24Q in 2020.
        QTest::newRow("2023") << "202324" << 95;
    }

    void salaryTableByYear()
    {
        QFETCH(QString, finYearCode);
        QFETCH(int, columns);
        test::createStatementDatabase(QStringLiteral("salary.data"));
        Database db;
        test::openStatementDatabase(db, QStringLiteral("salary.data"));
        makeOlderDatabase(db);
        // A marker value: makeOlderDatabase leaves Parameter without rows, so there is no year to
        // read and the text must come back unchanged.
        QString paramYear = QStringLiteral("kept");
        createSalaryTable(db, finYearCode, paramYear);
        // Compares names and order together. For 2013, mid(0, 44) ends with
        // SuperAnnuationAmtTaxDeducted, the last name of that year's group.
        QCOMPARE(db.columns(QStringLiteral("Salary")), words(kSalaryColumns).mid(0, columns));
        QCOMPARE(paramYear, QStringLiteral("kept")); // no Parameter row
        QCOMPARE(declaredType(db, QStringLiteral("Salary"), QStringLiteral("80C")), QStringLiteral("INTEGER"));

        const QString once = test::dumpDatabase(db);
        createSalaryTable(db, finYearCode, paramYear);
        QCOMPARE(test::dumpDatabase(db), once);
    }

    // RTran.Is115BAC follows the Year of the Parameter row, compared as text.
    void revised115BACByParameterYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("added");
        QTest::newRow("2023-2024") << "2023-2024" << true;
        QTest::newRow("2024-2025") << "2024-2025" << true;
        // As text, "2022-2023" sorts before "2023-2024" at the fourth character, so this year
        // falls just below the limit.
        QTest::newRow("2022-2023") << "2022-2023" << false;
    }

    void revised115BACByParameterYear()
    {
        QFETCH(QString, year);
        QFETCH(bool, added);
        test::createStatementDatabase(QStringLiteral("is115bac.data"));
        test::openStatementDatabase(gDb, QStringLiteral("is115bac.data"));
        // Removes Is115BAC from RTran along with the other later columns, so finding it at the end
        // means that the call below added it.
        makeOlderDatabase(gDb);
        gDb.prepare(QStringLiteral("INSERT INTO Parameter (Year) VALUES (?)")).run(year);
        // The same code is used for all three rows, so only the Year in the Parameter row can make
        // the difference between them.
        gFinYearCode = QStringLiteral("202324");
        QVERIFY(CreateSalaryTable());
        // The year read from the Parameter row also has to arrive in the global, as this form of
        // the routine has no argument to return it through.
        QCOMPARE(gParamYear, year);
        QCOMPARE(has(gDb, QStringLiteral("RTran.Is115BAC")), added);
    }
};

AMENDARA_TEST(StatementSchemaTest)
#include "tst_statementschema.moc"
