// Whole loads of small consolidated statement files through LoadConsolidatedFile, as the main window runs it:
// what lands in the statement database, in the settings and on the window, and what a bad file leaves behind.

#include "main/invalidpanreport.h"
#include "main/loader.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "platform/programfolder.h"
#include "queryplans.h"
#include "seams.h"
#include "statementfixture.h"
#include "storagefaults.h"
#include "tdsfixture.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace amendara;
using amendara::test::expectBox;
using amendara::test::ExpectedBox;
using amendara::test::TdsFields;
using amendara::test::TdsFixture;
namespace ui = platform::ui;

namespace {

// The main window as the loader sees it, recording what the loader did to it.
class TestWindow : public LoaderWindow
{
public:
    // What the path box would show. A test fills it before the load, since LoadConsolidatedFile
    // takes nothing but the window.
    QString path;
    // Works in both directions: a test sets it to ask for a reset, and the loader sets it when it
    // reopens a statement that already has a database.
    bool resetButton = false;
    // An empty path alone would not tell a box that was emptied from one that was never filled.
    bool pathCleared = false;
    bool identityCleared = false;
    // Has no value before the loader shows an identity and again after it clears one;
    // identityCleared tells the two apart.
    std::optional<loader::StatementIdentity> identity;
    QString fvuCaption;
    // Counted and not just kept as a state, so that a load that turns the busy state off twice, or
    // not at all, is noticed.
    int busyOn = 0, busyOff = 0;
    bool busyNow = false;
    // Stays -1 as long as showProgress is not called, which is how a test sees that the file was
    // not read.
    int progressMaximum = -1;
    bool progressVisible = false;
    QString status;

    QString pathText() const override { return path; }
    void clearPath() override
    {
        path.clear();
        pathCleared = true;
    }
    void setFvuVersionCaption(const QString &caption) override { fvuCaption = caption; }
    void showIdentity(const loader::StatementIdentity &id) override { identity = id; }
    void clearIdentity() override
    {
        identity.reset();
        identityCleared = true;
    }
    bool resetVisible() const override { return resetButton; }
    void setResetVisible(bool visible) override { resetButton = visible; }
    void setBusy(bool busy) override
    {
        busyNow = busy;
        // The conditional yields the counter itself, not a copy, so a single increment serves both
        // cases.
        ++(busy ? busyOn : busyOff);
    }
    void showProgress(int maximum) override
    {
        progressMaximum = maximum;
        progressVisible = true;
    }
    void setProgress(int, const QString &text) override { status = text; }
    void hideProgress() override
    {
        // The text is emptied together with the bar, so after a load both checks, hidden and no
        // text, depend on hideProgress having been called.
        progressVisible = false;
        status.clear();
    }
};

// The TAN is the first part of the database's file name, so dataFile() builds the expected name
// from the same constant that goes into the batch header.
const QString Tan = QStringLiteral("TANA12345A");
const QString Prn = QStringLiteral("123456789012345");

// The keys are field numbers counted from 1, as in the messages of the loader. Fields not listed
// are left to the fixture, and tests change or remove single entries before they write the record.
TdsFields batchHeaderFields(const QString &form, const QString &year, const QString &quarter)
{
    // Field 14 comes back as gMinChallanSerial, 5, and field 43 as gSalaryRecCount, 9. The two
    // differ so that a mix-up of the floors would show.
    return { { 3, "1" },           { 5, form },   { 8, Prn },       { 9, "111111111111111" },
             { 13, Tan },          { 14, "5" },   { 17, year },     { 18, quarter },
             { 19, "Deductor" },   { 32, "A" },   { 33, "Person" }, { 43, "9" },
             { 48, "9876543210" }, { 69, "AIN1" } };
}

// File header and batch header of a statement; records follow.
TdsFixture statement(const QString &form = QStringLiteral("26Q"), const QString &year = QStringLiteral("202324"),
                     const QString &quarter = QStringLiteral("Q1"), const QString &batches = QStringLiteral("1"))
{
    TdsFixture f;
    // Field 5 is the date that ends up in mFileDate and DateCreation, field 9 the number of
    // batches. FVU8.7 in field 12 gives both the caption with 8.7 and the file name with Valid87.
    f.record(QStringLiteral("FH"), 18, { { 5, "15062023" }, { 9, batches }, { 12, "FVU8.7" }, { 15, "H15" } });
    f.record(QStringLiteral("BH"), 71, batchHeaderFields(form, year, quarter));
    return f;
}

// Adds a challan with the fewest fields the form needs, 41. Entries in `more` replace the defaults
// of the same number. The deductees added next belong to this challan, so the order of the calls
// is the order of the file.
void addChallan(TdsFixture &f, const QString &serial, const TdsFields &more = {})
{
    TdsFields fields { { 4, serial }, { 18, "05042023" }, { 22, "100.00" }, { 27, "100.00" } };
    fields.insert(more);
    f.record(QStringLiteral("CD"), 41, fields);
}

// `serial` names the challan the deductee belongs to and `row` is its number within it. The
// default 10.00 of field 17 is what the tests find in TdsAmt, stored as 100000: amounts are kept
// in ten-thousandths.
void addDeductee(TdsFixture &f, const QString &serial, const QString &row, const TdsFields &more = {})
{
    TdsFields fields { { 4, serial },   { 5, row },       { 10, "ABCPE1234F" }, { 13, "Payee" },
                       { 17, "10.00" }, { 22, "100.00" }, { 23, "01042023" },   { 24, "01042023" } };
    fields.insert(more);
    f.record(QStringLiteral("DD"), 46, fields);
}

// `count` is the length of the record, which differs between layouts: the tests use 66 fields for
// a 2016 statement and 81 for a 2023 one.
void addSalary(TdsFixture &f, const QString &record, int count, const TdsFields &more = {})
{
    TdsFields fields { { 3, "1" },         { 4, record },      { 7, "ABCPE1234F" }, { 9, "Employee" },
                       { 11, "01042016" }, { 12, "31032017" }, { 39, "N" } };
    // These fields are read as amounts, so they get a valid number by default; a test of a bad
    // amount then has exactly one wrong field.
    for (int i : { 13, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30 })
        fields.insert(i, QStringLiteral("1000.00"));
    fields.insert(more);
    f.record(QStringLiteral("SD"), count, fields);
}

// The years are four digits, not the six of the header: with the defaults the name is
// TANA12345A26QQ1-2324-C.data.
QString dataFile(const QString &form = QStringLiteral("26Q"), const QString &quarter = QStringLiteral("Q1"),
                 const QString &years = QStringLiteral("2324"))
{
    return Tan + form + quarter + QLatin1Char('-') + years + QStringLiteral("-C.data");
}

// The box of a refused file: "Invalid File", then what is wrong.
ExpectedBox refusedWith(const QString &message)
{
    return ExpectedBox { QStringLiteral("Invalid File: ") + message, ui::Ok, ui::Critical, QStringLiteral("Narvelo") };
}

// Opens the file through a connection of its own, so the answer is what was written to the file
// and not what gDb may hold unfinished. The object closes at the end of the call, so no handle
// stays open for a later reset.
QVariant value(const QString &fileName, const QString &sql)
{
    platform::db::Database db;
    test::openStatementDatabase(db, fileName);
    return db.scalar(sql);
}

} // namespace

class LoaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Belongs to the whole class, so init replaces it by a new one; tests that need a second load
    // declare another window.
    TestWindow m_window;

    // Writes the fixture and loads it through a fresh window; the boxes the load shows must be expected first.
    void load(const TdsFixture &f, TestWindow &w, TdsFixture::Options options = {})
    {
        // The same name is used for each load, so a second load in a test finds a changed file at
        // the path of the first.
        const QString path = m_files.filePath(QStringLiteral("in.tds"));
        // A failed check leaves this helper but not the test that called it; the test is marked as
        // failed and goes on.
        QVERIFY(f.write(path, options));
        w.path = path;
        LoadConsolidatedFile(w);
    }

    // Writes `bytes` as a statement file and loads it through the test window.
    void loadBytes(const QByteArray &bytes)
    {
        const QString path = m_files.filePath(QStringLiteral("bytes.tds"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // Closing brings the buffered bytes to the file; the loader opens it by its path and would
        // otherwise find it short.
        out.close();
        m_window.path = path;
        LoadConsolidatedFile(m_window);
    }

    // The pattern has a second star, so it also finds what a load may leave beside a database,
    // such as a name ending in .data.tmp. A list with just the one expected name therefore shows
    // that nothing was left over.
    QStringList programFolderFiles() const
    {
        return QDir(platform::ProgramFolder::path()).entryList({ QStringLiteral("*.data*") }, QDir::Files);
    }

private slots:
    void initTestCase() { test::prepareProgramFolder(); }
    // A database left by the test before would make the same statement count as already corrected,
    // and its settings would hide values the loader failed to set, so both are removed first.
    void init()
    {
        test::removeStatementDatabases();
        resetStatementSettings();
        m_window = TestWindow();
    }
    // Runs after each test, so most tests do not verify the boxes themselves. Those that do want
    // the boxes checked at that point, before more are announced or something is put back.
    void cleanup() { AMD_VERIFY_BOXES(); }

    // A good file: its records in the tables, its identity in the settings and on the window.
    void loadsStatement()
    {
        TdsFixture f = statement();
        // The serial has leading zeros on purpose: 0001 is stored as 1, and the deductees below
        // name it as 01 and as 1.
        addChallan(f, QStringLiteral("0001"), { { 8, "3" }, { 9, "F" } });
        addDeductee(f, QStringLiteral("01"), QStringLiteral("1"));
        addDeductee(f, QStringLiteral("1"), QStringLiteral("2"), { { 6, "F" } });
        addChallan(f, QStringLiteral("2"));
        expectBox(ExpectedBox { QStringLiteral("Data Reading Successfully Over"), ui::Ok, ui::NoIcon,
                                QStringLiteral("Narvelo") });
        load(f, m_window);
        QVERIFY2(m_window.mFileAccepted, qPrintable(lastLoadFailure()));
        // The comparison of the whole list also shows that the file used for building was renamed
        // or removed.
        QCOMPARE(programFolderFiles(), QStringList { dataFile() });

        // Settings and window.
        QCOMPARE(gDataFileName, dataFile());
        QCOMPARE(gFormNo, QStringLiteral("26Q"));
        QCOMPARE(gFinYearCode, QStringLiteral("202324"));
        QCOMPARE(gQuarter, QStringLiteral("Q1"));
        QCOMPARE(gStatementTan, Tan);
        QCOMPARE(gStatementFinYear, QStringLiteral("2023-2024"));
        QCOMPARE(gFhField15, QStringLiteral("H15"));
        // The name comes from the FVU8.7 of the file header, with the point left out.
        QCOMPARE(gFvuJarName, QStringLiteral("\\Valid87.Jar"));
        QCOMPARE(gMinChallanSerial, 5);
        QCOMPARE(gSalaryRecCount, 9);
        QVERIFY(gDb.isOpen());
        QCOMPARE(m_window.mFileDate, QStringLiteral("15062023"));
        QCOMPARE(m_window.fvuCaption, QStringLiteral("Selected FVU was validated with version 8.7"));
        QVERIFY(m_window.identity);
        QCOMPARE(m_window.identity->prn, Prn);
        QCOMPARE(m_window.identity->coName, QStringLiteral("Deductor"));
        QCOMPARE(m_window.busyOn, 1);
        QCOMPARE(m_window.busyOff, 1);
        // Six is the number of lines in the file: two headers, two challans and two deductees.
        QCOMPARE(m_window.progressMaximum, 6);
        QVERIFY(!m_window.progressVisible);
        QVERIFY(m_window.status.isEmpty());

        // Challans in file order; "01" and "1" name the same challan.
        const QString file = dataFile();
        // group_concat promises no order of its own, so the rows are sorted by rowid in an inner
        // query first. 0001 and 2 come out as 1,2.
        QCOMPARE(value(file, "SELECT group_concat(Period, ',') FROM (SELECT Period FROM Challan ORDER BY rowid)"),
                 QVariant("1,2"));
        // Both deductees must join to the one challan; if 01 were stored as written, the count
        // would be 1.
        QCOMPARE(value(file, "SELECT count(*) FROM Tran t JOIN Challan c ON c.Period = t.Period WHERE c.Period='1'"),
                 QVariant(2));
        QCOMPARE(value(file, "SELECT ExpectedDedLineNumber || ChallanMatchingIndicator FROM Challan LIMIT 1"),
                 QVariant("3F"));
        // DocNo is the number of the line in the file: the headers are 1 and 2, the challan 3, the
        // deductees 4 and 5. A null mode would show as a dash, so the first entry proves an empty
        // text.
        QCOMPARE(value(file, "SELECT group_concat(DocNo || ':' || coalesce(UpdMode, '-'), ',') FROM Tran"),
                 QVariant("4:,5:F")); // an empty mode is stored as it stands
        // The 10.00 of the record times 10000. Whole numbers keep sums exact where fractions would
        // round.
        QCOMPARE(value(file, "SELECT TdsAmt FROM Tran LIMIT 1"), QVariant(100000));

        // The batch header in Parameter and VersionInfo, the floors beside them.
        QCOMPARE(value(file,
                       "SELECT cocode || '|' || Year || '|' || opdt || '|' || adddt || '|' || cldt || '|' || "
                       "Tan || '|' || coname || '|' || PMobileNo || '|' || AINNo FROM Parameter"),
                 QVariant("2023|2023-2024|2023-04-01|2024-03-31|2024-03-31|" + Tan + "|Deductor|9876543210|AIN1"));
        // The query above reads the first row only and would not notice a second one.
        QCOMPARE(value(file, "SELECT count(*) FROM Parameter"), QVariant(1));
        QCOMPARE(value(file, "SELECT OrgRRRNo || '|' || PrevRRRNo || '|' || DateCreation FROM VersionInfo"),
                 QVariant(Prn + "|111111111111111|15062023"));
        QCOMPARE(value(file, "SELECT count(*) FROM VersionInfo"), QVariant(1));
        QCOMPARE(value(file, "SELECT MinChallanSerial || ',' || SalaryRecCount FROM NumberingFloor"), QVariant("5,9"));
        // The new-database steps ran too.
        QCOMPARE(value(file, "SELECT count(*) FROM RemittNatureNew WHERE Code = '070'"), QVariant(1));
        // The indexes the loader builds after the rows are those of the template, no more and no fewer; the copy
        // of corrected rows is made with its triggers.
        const char *indexes = "SELECT group_concat(name || ': ' || sql, '\n') FROM (SELECT name, sql FROM "
                              "sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name <> "
                              "'SubmittedTran' ORDER BY name)";
        // Both sides are read by the same query, sorted by name, so a difference in the name or
        // the SQL of any index shows up as a difference in the text.
        QCOMPARE(value(file, indexes), value(templateFileName(), indexes));
        // If the query found nothing, both sides of the comparison above would be null and agree;
        // this makes sure that there was something to compare.
        QVERIFY(value(file, indexes).toString().contains(QLatin1String("Tran_DocNo: CREATE INDEX")));
        QCOMPARE(value(file,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                       "'SubmittedTran_%'"),
                 QVariant(6));
    }

    // The same statement chosen again: its database is reopened, the file is not read, the floors come back.
    void reopenLoadsNothing()
    {
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY(m_window.mFileAccepted);
        // The settings are emptied so that the values checked at the end must come from the stored
        // database and not from the first load.
        resetStatementSettings();

        // The file now has a second challan. The count of 1 at the end shows that it was not read
        // again, even though its contents changed.
        addChallan(f, QStringLiteral("2"));
        TestWindow again;
        expectBox(ExpectedBox { QStringLiteral("Corrections already made for this FVU File"), ui::Ok, ui::Exclamation,
                                QString() });
        load(f, again);
        QVERIFY(again.mFileAccepted);
        QVERIFY(again.resetButton);
        // No progress was shown, because no lines were read.
        QCOMPARE(again.progressMaximum, -1);
        QCOMPARE(value(dataFile(), "SELECT count(*) FROM Challan"), QVariant(1));
        QCOMPARE(gDataFileName, dataFile());
        QCOMPARE(gFormNo, QStringLiteral("26Q"));
        // The floors were stored in NumberingFloor by the first load; the settings had been reset
        // since, so they can only have been read back from there.
        QCOMPARE(gMinChallanSerial, 5);
        QCOMPARE(gSalaryRecCount, 9);
    }

    // A reset rebuilds the database from the file; a file that fails leaves the previous database untouched.
    void resetReplacesOnlyOnSuccess()
    {
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY(m_window.mFileAccepted);

        // A copy, so that the bad line does not stay in f, which the second half of the test
        // extends and loads. The line is the fourth, after two headers and a challan, and has no
        // separator.
        TdsFixture bad = f;
        bad.raw(QStringLiteral("broken"));
        TestWindow reset;
        // With the reset button showing, the loader rebuilds an existing database where it would
        // otherwise reopen it.
        reset.resetButton = true;
        expectBox(refusedWith(QStringLiteral("line 4: the record has 1 field; it needs 2.")));
        load(bad, reset);
        QVERIFY(!reset.mFileAccepted);
        QCOMPARE(programFolderFiles(), QStringList { dataFile() });
        // The new build was given up before it could take the place of the old file, so the one
        // challan of the first load is still there.
        QCOMPARE(value(dataFile(), "SELECT count(*) FROM Challan"), QVariant(1));

        addChallan(f, QStringLiteral("2"));
        reset.mAskBeforeReset = false; // the load command's own reset ends without the closing message
        // The same window is used again with the reset button still on. No box is announced for
        // this load, so a closing message would be unexpected.
        load(f, reset);
        QVERIFY(reset.mFileAccepted);
        QCOMPARE(programFolderFiles(), QStringList { dataFile() });
        QCOMPARE(value(dataFile(), "SELECT count(*) FROM Challan"), QVariant(2));
    }

    // A reset whose built database cannot be brought to the disk leaves the statement it was to replace open in
    // gDb, corrections and all, and says the disk failed.
    void failedSyncKeepsTheStatementOpen()
    {
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY(m_window.mFileAccepted);
        const QString statementPath = platform::ProgramFolder::file(dataFile());
        // The paths are made absolute before they are compared, since the same file can be spelled
        // in more than one way.
        QCOMPARE(QFileInfo(gDb.path()).absoluteFilePath(), QFileInfo(statementPath).absoluteFilePath());
        // Stands for a correction of the user. It is not in the statement file, so it would be
        // lost if the database were replaced.
        gDb.exec(QStringLiteral("INSERT INTO RTran(DocNo, Period, Mode) VALUES('9','1','U')"));

        QStringList synced;
        // The hook takes the place of the step that brings a file to the disk. Its false counts as
        // a failure, and it notes the paths to show that the step was reached.
        testing::setSyncHook([&synced](const QString &path) {
            synced << path;
            return false;
        });
        // Takes the hook out again however the test ends, as a failed check returns at once and
        // later loads would fail too. It is declared after `synced`, so it runs before that list
        // is destroyed and the hook never refers to a dead object.
        const auto unhook = qScopeGuard([] { testing::setSyncHook({}); });
        addChallan(f, QStringLiteral("2"));
        TestWindow reset;
        reset.resetButton = true;
        reset.mAskBeforeReset = false;
        expectBox(ExpectedBox { QStringLiteral("The disk of [ ")
                                    + QDir::toNativeSeparators(platform::ProgramFolder::path())
                                    + QStringLiteral(" ] is full or cannot be written. Make room on it and try again."),
                                ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        load(f, reset);
        AMD_VERIFY_BOXES();
        QVERIFY(!reset.mFileAccepted);
        // One entry means that the failure came from the hook, and that the loader did not try
        // again.
        QCOMPARE(synced.size(), 1);
        // gDb must be the old statement again: the same path, the correction in RTran, and one
        // challan, not the two of the new file.
        QVERIFY(gDb.isOpen());
        QCOMPARE(QFileInfo(gDb.path()).absoluteFilePath(), QFileInfo(statementPath).absoluteFilePath());
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")), QVariant(1));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM Challan")), QVariant(1));
        QCOMPARE(programFolderFiles(), QStringList { dataFile() });
    }

    void structureCheck_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("accepted");
        // The lengths on either side of 69 and 71 are tried too, so a check for a range or a
        // minimum would fail: 70 lies between two accepted lengths and is refused.
        QTest::newRow("68") << 68 << false;
        QTest::newRow("69") << 69 << true;
        QTest::newRow("70") << 70 << false;
        QTest::newRow("71") << 71 << true;
        QTest::newRow("72") << 72 << false;
    }
    void structureCheck()
    {
        QFETCH(int, fields);
        QFETCH(bool, accepted);
        TdsFixture f;
        f.record(QStringLiteral("FH"), 18, { { 9, "1" }, { 12, "FVU8.7" } });
        TdsFields bh = batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("Q1"));
        // The default fields include number 69, which a header of 68 fields has no room for;
        // without it the length is the only thing that varies.
        bh.remove(69);
        f.record(QStringLiteral("BH"), fields, bh);
        if (accepted) {
            expectBox(QStringLiteral("Data Reading Successfully Over"));
        } else {
            expectBox(ExpectedBox { QStringLiteral("Downloaded Consolidated file  structure has undergone change. "
                                                   "Request  for the  latest consolidated file before proceeding. "),
                                    ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        }
        load(f, m_window);
        QCOMPARE(m_window.mFileAccepted, accepted);
        // A file of another structure also loses its place in the path box, unlike one without a
        // receipt number.
        QCOMPARE(m_window.pathCleared, !accepted);
        QCOMPARE(programFolderFiles().size(), accepted ? 1 : 0);
        QCOMPARE(gFormNo.isEmpty(), !accepted);
    }

    // No receipt number: refused, the identity boxes emptied and the derived settings with them.
    void receiptNumberRequired()
    {
        // The settings are filled with another statement first; otherwise they would be empty at
        // the end whether or not the loader cleared them.
        gFormNo = QStringLiteral("24Q");
        deriveFinancialYear(QStringLiteral("2022-2023"), QStringLiteral("Q4"));
        deriveQuarter(QStringLiteral("Q4"), QStringLiteral("2022-2023"));
        TdsFixture f;
        f.record(QStringLiteral("FH"), 18, { { 9, "1" } });
        TdsFields bh = batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("Q1"));
        // Field 8 is the receipt number. The rest of the header stays valid, so nothing else can
        // be the cause of the refusal.
        bh.remove(8);
        f.record(QStringLiteral("BH"), 71, bh);
        expectBox(ExpectedBox { QStringLiteral("Please Select The Proper File !!"), ui::Ok, ui::Critical,
                                QStringLiteral("Error") });
        load(f, m_window);
        QVERIFY(!m_window.mFileAccepted);
        QVERIFY(m_window.identityCleared);
        // The path stays in its box although the identity is cleared.
        QVERIFY(!m_window.path.isEmpty());
        QVERIFY(gFormNo.isEmpty());
        QVERIFY(gFinYearCode.isEmpty());
        QVERIFY(gQuarter.isEmpty());
        QVERIFY(!gQuarterEnd.isValid());
        QVERIFY(programFolderFiles().isEmpty());
    }

    void batchCount_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("headers");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const QString tooMany = QStringLiteral("Can't convert. Mismatch in Total Batches.\r\nFile : ");
        QTest::newRow("1 of 1") << "1" << 1 << "";
        QTest::newRow("2 of 1") << "1" << 2 << tooMany;
        // Too many and too few batches are refused in different ways: too many with the mismatch
        // box, too few with Invalid File, since a file cut short looks like this.
        QTest::newRow("1 of 3") << "3" << 1
                                << "Invalid File: line 1: the file header counts 3 batches; the file holds 1: it is "
                                   "cut short or damaged.";
        // An empty count allows no batch, so the first header is already one too many.
        QTest::newRow("1 of none") << "" << 1 << tooMany;
    }
    void batchCount()
    {
        QFETCH(QString, announced);
        QFETCH(int, headers);
        QFETCH(QString, refusal);
        const bool accepted = refusal.isEmpty();
        TdsFixture f = statement(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("Q1"), announced);
        addChallan(f, QStringLiteral("1"));
        // statement() has written the first header, so the loop starts at 1 and adds nothing when
        // one header is wanted. The further headers follow the challan.
        for (int i = 1; i < headers; ++i)
            f.record(QStringLiteral("BH"), 71,
                     batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("Q1")));
        // The mismatch box ends with the path of the file, so this must be the same name that
        // load() writes to.
        const QString path = m_files.filePath(QStringLiteral("in.tds"));
        if (accepted)
            expectBox(QStringLiteral("Data Reading Successfully Over"));
        else if (refusal.startsWith(QLatin1String("Can't")))
            expectBox(ExpectedBox { refusal + path, ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        else
            expectBox(ExpectedBox { refusal, ui::Ok, ui::Critical, QStringLiteral("Narvelo") });
        load(f, m_window);
        QCOMPARE(m_window.mFileAccepted, accepted);
        QCOMPARE(programFolderFiles().size(), accepted ? 1 : 0);
        // Each batch header makes one row in Parameter.
        if (accepted)
            QCOMPARE(value(dataFile(), "SELECT count(*) FROM Parameter"), QVariant(headers));
    }

    // Damaged copies of the shipped sample (a batch of two challans, of three and two deductees): each is refused
    // with "Invalid File", then the line and what is wrong, and builds nothing, so the whole file loads afresh
    // after it (not taken for a statement already corrected).
    void damagedSample_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QFile in(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/sample-26Q-Q1-2023-24.tds"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Splitting leaves an empty piece after the last line break; taking nine keeps the real
        // lines: two headers, a challan with three deductees and a challan with two.
        const QList<QByteArray> sample = in.readAll().split('\n').mid(0, 9);
        QCOMPARE(sample.size(), 9);
        // The sample's first `lines` lines, line ends kept; then `tail` as it stands.
        const auto head = [&sample](int lines, const QByteArray &tail = {}) {
            QByteArray out;
            for (int i = 0; i < lines; ++i)
                out += sample.at(i) + '\n';
            return out + tail;
        };
        // The sample with field `field` (from 1) of line `line` (from 1) set to `value`.
        const auto withField = [&sample](int line, int field, const QByteArray &value) {
            // Works on copies, as `sample` is shared by all the rows. Lines and fields are counted
            // from 1, as in the messages, so each index is one less.
            QList<QByteArray> lines = sample;
            QList<QByteArray> fields = lines[line - 1].split('^');
            fields[field - 1] = value;
            lines[line - 1] = fields.join('^');
            return lines.join('\n') + '\n';
        };
        // Line 6 (the first challan's third deductee) up to its field `fields`, without a line end.
        const auto cutLine6 = [&sample](int fields) { return sample.at(5).split('^').mid(0, fields).join('^'); };
        const QString cutBatch
            = QStringLiteral("line 2: batch 1 counts 2 challans; the file holds 1: it is cut short or damaged.");

        QTest::newRow("cut after the first challan") << head(6) << cutBatch;
        // 36 fields are more than the 35 a deductee needs, so the cut line passes as a record and
        // the first challan has its three. The missing second challan is what gives the file away.
        QTest::newRow("cut inside a deductee after the fields the form needs") << head(5, cutLine6(36)) << cutBatch;
        QTest::newRow("cut inside a deductee before them")
            << head(5, cutLine6(20)) << "line 6: the DD record has 20 fields; it needs 35.";
        QTest::newRow("cut among the first challan's deductees")
            << head(5) << "line 3: challan 1 counts 3 deductees; the file holds 2: it is cut short or damaged.";
        QTest::newRow("cut after the batch header")
            << head(2) << "line 2: batch 1 counts 2 challans; the file holds 0: it is cut short or damaged.";
        QTest::newRow("cut after the file header")
            << head(1) << "the file holds one line; a statement begins with a file header and a batch header.";
        QTest::newRow("empty file") << QByteArray() << "the file is empty.";
        QTest::newRow("a deductee more than its challan counts")
            << withField(7, 5, "1") << "line 7: challan 2 counts 1 deductee; the file holds 2: it is damaged.";
        QTest::newRow("a challan more than the batch counts")
            << withField(2, 4, "1") << "line 2: batch 1 counts 1 challan; the file holds 2: it is damaged.";
        QTest::newRow("two batches counted") << withField(1, 9, "2")
                                             << "line 1: the file header counts 2 batches; the file holds 1: it is cut "
                                                "short or damaged.";
        QTest::newRow("a count that is no number")
            << withField(3, 5, "3x") << "line 3, field 5: \"3x\" is not a count of records.";
        // The letter stands in the middle of the number, so a reader that stopped at the first bad
        // character would take 10 for the amount.
        QTest::newRow("TDS 10x00.00") << withField(4, 14, "10x00.00")
                                      << "line 4, field 14: \"10x00.00\" is not a number.";
        QTest::newRow("amount with a comma")
            << withField(5, 22, "1,000,000.00") << "line 5, field 22: \"1,000,000.00\" is not a number.";
        QTest::newRow("challan amount with letters")
            << withField(3, 27, "30000.00 Rs") << "line 3, field 27: \"30000.00 Rs\" is not a number.";
        QTest::newRow("batch count with letters")
            << withField(1, 9, "one") << "line 1, field 9: \"one\" is not a number.";
        // The form of the date is right, eight digits with a month from 1 to 12, but February has
        // no day 31.
        QTest::newRow("date 31022023") << withField(3, 18, "31022023") << "line 3, field 18: \"31022023\" is no date.";
        QTest::newRow("form 99Q") << withField(2, 5, "99Q")
                                  << "line 2, field 5: the form \"99Q\" is not 24Q, 26Q, 27Q or 27EQ.";
        QTest::newRow("not a statement")
            << QByteArray("Dear sir,\r\nplease find the statement attached.\r\n")
            << "line 1: the file header (FH) record is missing; this is no statement file.";
        // Without its second line the file goes from the file header straight to a challan. The
        // lambda is called on the spot, as the row needs the finished bytes.
        QTest::newRow("no batch header") << [&sample] {
            QList<QByteArray> lines = sample;
            lines.removeAt(1);
            return lines.join('\n') + '\n';
        }() << "line 2: the batch header (BH) record is missing.";
    }
    void damagedSample()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        expectBox(refusedWith(message));
        loadBytes(bytes);
        // Checked here and not left to cleanup, so that a missing refusal is not mixed up with the
        // box announced for the second load.
        AMD_VERIFY_BOXES();
        QVERIFY(!m_window.mFileAccepted);
        QVERIFY(programFolderFiles().isEmpty());

        // The whole download, of the same date, is loaded anew.
        TestWindow later;
        later.path = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/sample-26Q-Q1-2023-24.tds");
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        LoadConsolidatedFile(later);
        QVERIFY2(later.mFileAccepted, qPrintable(lastLoadFailure()));
        // A visible reset button would mean that the refused load had left a database and the good
        // file was taken for a known one.
        QVERIFY(!later.resetButton);
        // The amounts sum to 425000000 ten-thousandths, which is 42500.00, over the five deductees
        // of both challans.
        QCOMPARE(value(gDataFileName,
                       "SELECT (SELECT count(*) FROM Challan) || ',' || (SELECT count(*) FROM Tran) || ',' || "
                       "(SELECT sum(TdsAmt) FROM Tran)"),
                 QVariant("2,5,425000000"));
    }

    // A salary statement's batch header counts its salary records too.
    void salaryRecordCount_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("as many as the file holds") << QByteArray("2") << "";
        QTest::newRow("one more") << QByteArray("3")
                                  << "Invalid File: line 2: batch 1 counts 3 salary records; the file holds 2: it is "
                                     "cut short or damaged.";
    }
    void salaryRecordCount()
    {
        QFETCH(QByteArray, count);
        QFETCH(QString, refusal);
        QFile in(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/fixtures/24Q-Q4-2023-24.tds"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = in.readAll().split('\n');
        QList<QByteArray> bh = lines[1].split('^');
        // Index 48 is field 49, the number of salary records. The fixture holds two, so 2 is
        // accepted and 3 is one too many.
        bh[48] = count;
        lines[1] = bh.join('^');
        expectBox(refusal.isEmpty() ? QStringLiteral("Data Reading Successfully Over") : refusal);
        loadBytes(lines.join('\n'));
        QCOMPARE(m_window.mFileAccepted, refusal.isEmpty());
        QCOMPARE(programFolderFiles().size(), refusal.isEmpty() ? 1 : 0);
    }

    // Whatever is wrong with the file, the load ends with "Invalid File" and what is wrong, leaves no database
    // behind and does not touch the settings of the statement loaded before.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // after "Invalid File: "
        const auto file = [](const std::function<void(TdsFixture &)> &more) {
            TdsFixture f = statement();
            addChallan(f, QStringLiteral("1"));
            more(f);
            return f.bytes();
        };
        QTest::newRow("one line") << statement().lines().first().toLatin1()
                                  << "the file holds one line; a statement begins with a file header and a batch "
                                     "header.";
        // The literal is split after \x7f because a hex escape takes in every hex digit that
        // follows, and the E would be one. The length is given because the bytes contain NULs, at
        // which a plain literal would end.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0\0\0^^^\x03\0>\0",
                                              20)
                                       .repeated(50)
                                << "line 1: the file header (FH) record is missing; this is no statement file.";
        // With no line break the whole file is one line. It is refused for its length, before it
        // is looked at as a record.
        QTest::newRow("binary without line ends")
            << QByteArray(200000, 'x') << "line 1: the line is too long for a statement record.";
        // A record follows the empty line, which sets this apart from the empty lines at the end
        // of a file, which are accepted.
        QTest::newRow("empty line inside") << file([](TdsFixture &f) {
            f.raw(QString());
            addChallan(f, QStringLiteral("2"));
        }) << "line 4: the line is empty.";
        // The record type is known, but one field is below the two any record needs, so the
        // message does not name the type.
        QTest::newRow("line of one field") << file([](TdsFixture &f) { f.raw(QStringLiteral("CD")); })
                                           << "line 4: the record has 1 field; it needs 2.";
        QTest::newRow("challan too short") << file([](TdsFixture &f) { f.record(QStringLiteral("CD"), 40); })
                                           << "line 4: the CD record has 40 fields; it needs 41.";
        QTest::newRow("deductee too short") << file([](TdsFixture &f) { f.record(QStringLiteral("DD"), 34); })
                                            << "line 4: the DD record has 34 fields; it needs 35.";
        QTest::newRow("deductee date") << file([](TdsFixture &f) {
            addDeductee(f, QStringLiteral("1"), QStringLiteral("1"), { { 23, "32012024" } });
        }) << "line 4, field 23: \"32012024\" is no date.";
        QTest::newRow("salary amount") << file([](TdsFixture &f) {
            addSalary(f, QStringLiteral("1"), 81, { { 13, "abc" } });
        }) << "line 4, field 13: \"abc\" is not an amount.";
        // A section belongs to the salary record before it. Here only a challan comes before, so
        // there is nothing to attach it to.
        QTest::newRow("section before any salary record") << file([](TdsFixture &f) {
            f.record(QStringLiteral("S16"), 7, { { 6, "16(ii)" }, { 7, "1" } });
        }) << "line 4: a salary section record before any salary detail record.";
        // The TAN becomes part of the database's file name, so one with slashes would name a file
        // in another folder. The form of the TAN is checked before a name is made from it.
        QTest::newRow("TAN with a path") << [] {
            TdsFixture f;
            f.record(QStringLiteral("FH"), 18, { { 9, "1" } });
            TdsFields bh = batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("Q1"));
            bh.insert(13, QStringLiteral("../../evil"));
            f.record(QStringLiteral("BH"), 71, bh);
            return f.bytes();
        }() << "line 2, field 13: the TAN \"../../evil\" is not four letters, five digits and a letter.";
        // The quarter is part of the file name as well, and only the four exact texts pass: a
        // small q, a blank at the end and the numbers 0 and 9 are refused.
        for (const char *quarter : { "..", "Q9", "Q0", "q1", "Q1 " }) {
            TdsFixture f;
            f.record(QStringLiteral("FH"), 18, { { 9, "1" } });
            f.record(QStringLiteral("BH"), 71,
                     batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("202324"), QString::fromLatin1(quarter)));
            QTest::addRow("quarter \"%s\"", quarter)
                << f.bytes()
                << QStringLiteral("line 2, field 18: the quarter \"%1\" is not Q1, Q2, Q3 or Q4.").arg(quarter);
        }
        // The second character is the letter O, not a zero, so the first four characters do not
        // form a year.
        QTest::newRow("year that is not a number") << [] {
            TdsFixture f;
            f.record(QStringLiteral("FH"), 18, { { 9, "1" } });
            f.record(QStringLiteral("BH"), 71,
                     batchHeaderFields(QStringLiteral("26Q"), QStringLiteral("2O2324"), QStringLiteral("Q1")));
            return f.bytes();
        }() << "line 2, field 17: the financial year \"2O2324\" does not start with a year.";
    }
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Two values that no file in this test would give, so they are still there at the end only
        // if the loader left the settings alone.
        gFormNo = QStringLiteral("24Q");
        gDataFileName = QStringLiteral("previous.data");
        expectBox(refusedWith(message));
        loadBytes(bytes);
        QVERIFY(!m_window.mFileAccepted);
        QVERIFY(programFolderFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(platform::ProgramFolder::path()).filePath("../evil26QQ1-2324-C.data")));
        QCOMPARE(gFormNo, QStringLiteral("24Q"));
        QCOMPARE(gDataFileName, QStringLiteral("previous.data"));
        QVERIFY(!m_window.identity);
        // The busy state must end on a refusal too, or the window would stay locked after the box.
        QCOMPARE(m_window.busyOff, 1);
    }

    void missingFileAndEmptyPath()
    {
        m_window.path = m_files.filePath(QStringLiteral("none.tds"));
        // The last part of the message is the system's own text for the error, passed on by the
        // loader.
        expectBox(QStringLiteral("Invalid File: the file cannot be opened: No such file or directory."));
        LoadConsolidatedFile(m_window);
        QVERIFY(!m_window.mFileAccepted);

        // An empty path box ends the load at once and changes nothing.
        m_window.mFileAccepted = true;
        // The flag was set to true by hand just before. It is still true after the call, so the
        // load ended before the point where it would be reset, and no box is announced.
        m_window.path.clear();
        LoadConsolidatedFile(m_window);
        QVERIFY(m_window.mFileAccepted);
    }

    // Empty lines at the very end of a file are no records; files may end with or without a line break.
    void fileEnds_data()
    {
        QTest::addColumn<int>("emptyLines");
        QTest::addColumn<bool>("finalLineBreak");
        // The cases vary both things, since an empty piece after the last break must not be taken
        // for an empty line inside the file.
        QTest::newRow("no final line break") << 0 << false;
        QTest::newRow("one empty line") << 1 << true;
        QTest::newRow("two empty lines") << 2 << false;
    }
    void fileEnds()
    {
        QFETCH(int, emptyLines);
        QFETCH(bool, finalLineBreak);
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        for (int i = 0; i < emptyLines; ++i)
            f.raw(QString());
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window, { true, finalLineBreak });
        QVERIFY2(m_window.mFileAccepted, qPrintable(lastLoadFailure()));
        QCOMPARE(value(dataFile(), "SELECT count(*) FROM Challan"), QVariant(1));
    }

    // A 2016 salary statement: the columns of later years exist and stay empty; sections attach to the salary
    // record before them.
    void salaryStatement()
    {
        TdsFixture f = statement(QStringLiteral("24Q"), QStringLiteral("201617"), QStringLiteral("Q4"));
        addChallan(f, QStringLiteral("1"));
        // 66 fields is the shorter layout of that year; field 61 is the fund name by which the
        // last query finds this record.
        addSalary(f, QStringLiteral("1"), 66, { { 61, "Fund" } });
        f.record(QStringLiteral("S16"), 7, { { 4, "1" }, { 6, "16(ii)" }, { 7, "2400.00" } });
        // Both salary records have the number 1, so the number cannot tell them apart; what
        // follows belongs to this one because of its place in the file.
        addSalary(f, QStringLiteral("1"), 66);
        f.record(QStringLiteral("C6A"), 9, { { 4, "9" }, { 6, "80G" }, { 7, "50" }, { 8, "70" }, { 9, "60" } });
        // This section has no record number at all, and its 80CCE amount goes into the column 80C:
        // 150 is stored as 1500000.
        f.record(QStringLiteral("C6A"), 7, { { 6, "80CCE" }, { 7, "150" } });
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY2(m_window.mFileAccepted, qPrintable(lastLoadFailure()));
        // The lines are two headers, a challan, a salary record on 4, its section on 5 and the
        // second salary record on 6.
        QCOMPARE(m_window.mLastSdLineNo, 6);
        const QString file = dataFile(QStringLiteral("24Q"), QStringLiteral("Q4"), QStringLiteral("1617"));
        QCOMPARE(value(file,
                       "SELECT group_concat(LineNo || ':' || coalesce(EntnAllowance, '-') || ':' || "
                       "coalesce(\"80G\", '-') || ':' || coalesce(\"80C\", '-'), ',') FROM Salary"),
                 QVariant("4:24000000:-:-,6:-:500000:1500000"));
        QCOMPARE(value(file,
                       "SELECT count(*) FROM Salary WHERE SuperAnnuationName = 'Fund' AND GrossSalaryA IS NULL "
                       "AND \"80G_Gross\" IS NULL AND OtherSplAllowance IS NULL AND StdDed IS NULL"),
                 QVariant(1));
    }

    // The shipped sample statement and the test fixtures load.
    void shippedFilesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("counts"); // challans, deductees, salary records
        QTest::newRow("sample 26Q") << "samples/sample-26Q-Q1-2023-24.tds"
                                    << "2,5,0";
        QTest::newRow("fixture 24Q Q4") << "tests/fixtures/24Q-Q4-2023-24.tds"
                                        << "1,2,2";
    }
    void shippedFilesLoad()
    {
        QFETCH(QString, file);
        QFETCH(QString, counts);
        m_window.path = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/") + file;
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        LoadConsolidatedFile(m_window);
        QVERIFY2(m_window.mFileAccepted, qPrintable(lastLoadFailure()));
        // One row with three counts shows at once that no record was dropped or put into the wrong
        // table.
        QCOMPARE(value(gDataFileName,
                       "SELECT (SELECT count(*) FROM Challan) || ',' || (SELECT count(*) FROM Tran) "
                       "|| ',' || (SELECT count(*) FROM Salary)"),
                 QVariant(counts));
    }

    // The queries of a load, and the count of invalid PANs offered after it, as the plans of the engine show
    // them: none reads a table once per row of another.
    void loadQueriesAreLinear_data() { shippedFilesLoad_data(); }
    void loadQueriesAreLinear()
    {
        QFETCH(QString, file);
        // Made before the load, since it has to be there while the queries run to record them.
        test::QueryPlans plans;
        m_window.path = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/") + file;
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        LoadConsolidatedFile(m_window);
        QVERIFY2(m_window.mFileAccepted, qPrintable(lastLoadFailure()));
        // This is the query offered after a load. It is run here by hand, as the loader itself
        // does not show the question in this test.
        countInvalidPans(gDb);
        // If nothing had been recorded, the list of slow steps would be empty as well and the test
        // would pass without having looked at anything.
        QVERIFY(plans.queries().size() > 10);
        const QStringList quadratic = plans.quadraticSteps();
        QVERIFY2(quadratic.isEmpty(), qPrintable(quadratic.join(u'\n')));
        // A covering index answers the count by itself, without reading the rows of Tran, so the
        // cost follows the number of invalid PANs and not the size of the table.
        const QString count = plans.planOf(QStringLiteral("COUNT(*) FROM Tran WHERE IsPanValid = 0"));
        QVERIFY2(count.contains(QLatin1String("COVERING INDEX Tran_InvalidPan (IsPanValid=?)")), qPrintable(count));
    }

    // The new statement database is built under a name of its own (another instance's build is not touched)
    // and, like everything in the program folder, only its user may read it.
    void buildIsPrivateAndNamedApart()
    {
        const QString target = platform::ProgramFolder::file(dataFile());
        // The obvious name for a build, the target with .tmp added, is taken by a file of someone
        // else. The load must neither write to it nor remove it.
        QFile other(target + QStringLiteral(".tmp"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another instance's build");
        other.close();
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY(m_window.mFileAccepted);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("another instance's build"));
        other.close();
        // Removed before the folder is listed, because its name matches the pattern of
        // programFolderFiles().
        QVERIFY(other.remove());
        QCOMPARE(programFolderFiles(), QStringList { dataFile() });
        // In Qt's permission values the digits stand for owner, current user, group and others.
        // The mask leaves out the second one, which repeats the rights of the owner here, so what
        // remains is read and write for the owner and nothing for group or others.
        QCOMPARE(int(QFileInfo(target).permissions()) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));
    }

    // A full disk, a folder the program may not write and a damaged template are told as what they are, not as
    // a fault of the statement file; nothing is left behind.
    void storageFailuresAreNotTheFilesFault()
    {
        TdsFixture f = statement();
        // 30 challans with 20 deductees each make 600 deductees, enough for the database to
        // outgrow the size of the template it starts from.
        for (int c = 1; c <= 30; ++c) {
            addChallan(f, QString::number(c));
            for (int d = 1; d <= 20; ++d)
                addDeductee(f, QString::number(c), QString::number(d));
        }
        const QString templatePath = platform::ProgramFolder::file(QStringLiteral("base.sys"));
        const QString diskMessage = QStringLiteral("The disk of [ ")
            + QDir::toNativeSeparators(platform::ProgramFolder::path())
            + QStringLiteral(" ] is full or cannot be written. Make room on it and try again.");

        // The template fits on the disk, the statement does not.
        m_window.path = m_files.filePath(QStringLiteral("big.tds"));
        // The statement file is written here, before the disk is made to look full, so that only
        // the database can run out of room.
        QVERIFY(f.write(m_window.path));
        // The limit is the size of the template, so copying it succeeds and the failure comes
        // later, while rows are being written. The boxes come back as a list and are not
        // announced.
        const QStringList full
            = test::runOnFullDisk(QFileInfo(templatePath).size(), [&] { LoadConsolidatedFile(m_window); });
        QCOMPARE(full, QStringList { diskMessage });
        QVERIFY(programFolderFiles().isEmpty());

        {
            // Limited to this block, because the steps after it rename and write files in the same
            // folder.
            test::UnwritableDatabaseFolder readOnly;
            expectBox(ExpectedBox { QStringLiteral("[ ") + QDir::toNativeSeparators(platform::ProgramFolder::path())
                                        + QStringLiteral(" ] does not have full rights. Please assign full rights "
                                                         "to this folder"),
                                    ui::Ok, ui::Critical, QStringLiteral("Amendara") });
            load(f, m_window);
            QVERIFY(!m_window.mFileAccepted);
            AMD_VERIFY_BOXES();
        }
        QVERIFY(programFolderFiles().isEmpty());

        // The template is renamed and not deleted, because later tests build their databases from
        // the same file.
        const QString aside = templatePath + QStringLiteral(".aside");
        QVERIFY(QFile::rename(templatePath, aside));
        {
            QFile damaged(templatePath);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // The file exists and can be read, but it is no database, which separates this case
            // from a missing template.
            damaged.write(QByteArray(8192, 'x'));
        }
        expectBox(ExpectedBox { QStringLiteral("The system file base.sys is damaged. Install the program again."),
                                ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        load(f, m_window);
        // The real template is put back before the result is checked: a failed check ends the test
        // at once and would leave the damaged file to the tests that follow.
        QVERIFY(QFile::remove(templatePath));
        QVERIFY(QFile::rename(aside, templatePath));
        QVERIFY(!m_window.mFileAccepted);
        QVERIFY(programFolderFiles().isEmpty());
    }

    // A statement database that cannot be written is not taken on again: corrections could not be saved.
    void unwritableReopenIsRefused()
    {
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        load(f, m_window);
        QVERIFY(m_window.mFileAccepted);

        // Made after the first load, which needs to write; from here on the existing database can
        // only be read.
        test::UnwritableDatabaseFolder readOnly;
        TestWindow again;
        // Two boxes in this order: the database is recognised first, and only then is it found
        // that it cannot be written.
        expectBox(ExpectedBox { QStringLiteral("Corrections already made for this FVU File"), ui::Ok, ui::Exclamation,
                                QString() });
        expectBox(ExpectedBox { QStringLiteral("[ ") + QDir::toNativeSeparators(platform::ProgramFolder::path())
                                    + QStringLiteral(" ] does not have full rights. Please assign full rights to this "
                                                     "folder"),
                                ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        load(f, again);
        QVERIFY(!again.mFileAccepted);
    }

    // Without the template no statement database can be made; nothing is left behind.
    void templateMissing()
    {
        const QString templatePath = platform::ProgramFolder::file(QStringLiteral("base.sys"));
        const QString aside = templatePath + QStringLiteral(".aside");
        QVERIFY(QFile::rename(templatePath, aside));
        TdsFixture f = statement();
        addChallan(f, QStringLiteral("1"));
        expectBox(ExpectedBox { QStringLiteral("System file is missing"), ui::Ok, ui::Critical, QString() });
        load(f, m_window);
        // Put back before the checks, so that a failure here does not take the template away from
        // later tests.
        QVERIFY(QFile::rename(aside, templatePath));
        QVERIFY(!m_window.mFileAccepted);
        QVERIFY(programFolderFiles().isEmpty());
        // The name is set only once a database exists; had it been set earlier, the program would
        // go on with a file that was never made.
        QVERIFY(gDataFileName.isEmpty());
    }
};

AMENDARA_TEST(LoaderTest)
#include "tst_loader.moc"
