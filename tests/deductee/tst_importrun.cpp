// A workbook import's run: every row in one transaction on a connection of its own, off the GUI thread. What
// it stores when it goes through, and that a refused row, a failing statement or a stop asked at the last
// moment before the commit leave the statement database exactly as it was; the cells of a row taken by a
// binding table.

#include "challan/challanimport.h"
#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/deducteeimport.h"
#include "deductee/edit/olderdeducteeimport.h"
#include "deductee/edit/twosheetimport.h"
#include "deducteefixture.h"
#include "import/cellbinding.h"
#include "import/importdialog.h"
#include "import/importrun.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "salary/salaryimport.h"
#include "seams.h"
#include "sheetcells.h"
#include "statementfixture.h"
#include "testmain.h"
#include "workbook/workbook.h"

#include <QSet>

#include <limits>
#include <tuple>

using namespace amendara;
using namespace amendara::imports;
using namespace deducteetest;
using platform::Currency;

namespace {

// Raw Currency values count ten-thousandths, so n whole units are n * Rs raw: 5000 units are
// 50,000,000 and 12.5 is 125,000. Expected values below are written in raw so that a rounding slip
// in the fourth decimal shows.
constexpr qint64 Rs = 10000;

// Call this after init() has set the statement: the kind is read from the settings at the moment
// of the call. The path is that of the database gDb has open, so the tests read through gDb what
// an import wrote to the same file.
ImportTarget target()
{
    return { gDb.path(), platform::ProgramFolder::databasePassword(), StatementKind::fromSettings() };
}

// Adds `names` as deductees of challan 1 through the edit service, one sheet row each from row 2; a name "-"
// is skipped, a name "REFUSE" refused by the session.
ImportWork addNames(const QStringList &names)
{
    // The names are captured by copy because the work is run later, when the list the caller
    // passed, often a temporary, is gone.
    return [names](ImportSession &session) {
        // The count given here is the total that progress reports run up to, so it includes the
        // names that will be skipped or refused.
        session.setSheet(QStringLiteral("Deductees"), int(names.size()));
        // The edit service works on the session's store, which puts its additions inside the
        // import's transaction. An edit on gDb would write past it, and the rollback tests would
        // prove nothing.
        deductee::DeducteeEdit edit(session.store());
        for (int i = 0; i < names.size(); ++i) {
            const int row = i + 2;
            // The row is announced before anything that can fail, because the session blames a
            // failure on the row begun last. Index 0 is row 2, below the header.
            session.beginRow(row);
            if (names[i] == QLatin1String("-")) {
                session.skip(row);
                // Leaving here keeps countStored() from being reached, so a skipped row counts as
                // skipped and not as stored too.
                continue;
            }
            // There is no return after the refusal: the lambda relies on refuse() to leave by
            // itself, or REFUSE would go on to be added as an ordinary name.
            if (names[i] == QLatin1String("REFUSE"))
                session.refuse(QStringLiteral("no such challan."));
            CorrectionRecord record(fields::Table::Deductee);
            record.setCorrected(QLatin1StringView("PartyName"), names[i]);
            record.setCorrected(QLatin1StringView("TaxAllot"), QVariant::fromValue(Currency::fromUnits(10)));
            // The serial is asked for again on each pass, after the previous add, because the
            // service refuses a serial that the challan already uses.
            edit.add(QStringLiteral("1"), edit.nextSerial(QStringLiteral("1"), false), record);
            // Counted after add() has come back, so a row the service refuses is never in the
            // number of stored rows.
            session.countStored();
        }
    };
}

// Keeps the progress calls in order as (done, total) pairs, for a test to look at once runImport
// has returned.
struct Progress : ImportProgress
{
    QList<QPair<int, int>> seen;
    void progressed(int done, int total) override { seen.append({ done, total }); }
};

} // namespace

// The slots share one statement database, opened once. Qt Test runs init() and cleanup() around
// each test function and around each row of its _data() table, so a test may change the statement
// or set the commit hook without the next one noticing.
class TestImportRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { openStatement(); }
    // Builds the same small statement anew: 26Q of 2023-2024, Q2, with challan 1 and two deductees
    // under it. The order matters, as the challan has to be there before deductees are added to
    // it.
    void init()
    {
        clearStatement();
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
        // These two take up the first serials of challan 1. That is what makes adding serial 1 a
        // clash in anEditRefusalNamesItsRow().
        addDeductees(QStringLiteral("1"), 2);
    }
    // Qt Test calls this even when a QVERIFY has left the test function early. A stop hook left in
    // place would stop the next test's import as well.
    void cleanup() { testing::setBeforeCommitHook({}); }
    void cleanupTestCase() { gDb.close(); }

    void storesEveryRowAndCountsThem()
    {
        Progress progress;
        // The names stand in rows 2 to 5: ANIL in 2, the skipped "-" in 3, BINA in 4, CHAND in 5.
        // That gives three stored rows and row 3 in the skipped list.
        const ImportResult result = runImport(target(), addNames({ "ANIL", "-", "BINA", "CHAND" }), &progress);
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 3);
        QCOMPARE(result.skippedRows, QList<int> { 3 });
        QCOMPARE(result.skippedText(), QStringLiteral("Rows not imported: 3."));
        // Mode 'A' picks out what the import added from the deductees init() put there. The inner
        // ORDER BY feeds group_concat in serial order, which shows that sheet order became serial
        // order. Reading through gDb, a different connection from the import's, shows that the
        // rows were committed.
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT group_concat(PartyName, ',') FROM (SELECT PartyName FROM RTran "
                                           "WHERE Mode = 'A' ORDER BY DDSrNo)"))
                     .toString(),
                 QStringLiteral("ANIL,BINA,CHAND"));
        QVERIFY(!progress.seen.isEmpty());
        // The first report comes with nothing done yet. The last is 4 of 4 although three rows
        // were stored, since a skipped row is also a row dealt with.
        QCOMPARE(progress.seen.first(), qMakePair(0, 4));
        QCOMPARE(progress.seen.last(), qMakePair(4, 4));
    }

    // Whatever ends an import early, nothing of it stays.
    void nothingStaysOfAnImportThatEndsEarly_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("ending"); // refuse | edit | failure | stop
        QTest::addColumn<QString>("message");
        // REFUSE is the third name, so it stands in row 4. Two rows have been added by then, which
        // gives the rollback something to undo, and DEV behind it is never reached.
        QTest::newRow("a row the import refuses")
            << QStringList { "ANIL", "BINA", "REFUSE", "DEV" } << "refuse"
            << "Row 4 of sheet \"Deductees\": no such challan.\r\nNothing was imported.";
        // The message is compared by its start, because the database's own error text follows the
        // colon. Row 3 is named because BINA's row was the last one begun when the statement
        // failed.
        QTest::newRow("a failing statement") << QStringList { "ANIL", "BINA" } << "failure"
                                             << "The import failed at row 3 of sheet \"Deductees\": ";
        QTest::newRow("a stop asked just before the commit") << QStringList { "ANIL", "BINA" } << "stop"
                                                             << "The import was stopped; nothing was imported.";
    }
    void nothingStaysOfAnImportThatEndsEarly()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        // The dump covers the database as a whole and not just the deductee table, so a change
        // left behind in some other table would show too.
        const QString before = test::dumpDatabase(gDb);
        ImportWork work = addNames(names);
        if (ending == QLatin1String("failure")) {
            // The init-capture copies the original work before `work` is assigned the new lambda.
            // Capturing `work` by reference would make the lambda call itself without end.
            work = [inner = work](ImportSession &session) {
                inner(session);
                // Comes after both names have been added, so the failure finds written but
                // uncommitted rows.
                session.database().exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            };
        }
        // The stop is requested from inside the hook, when all rows are through. A check made
        // between rows therefore cannot see it; what is tested is the last check before the
        // commit.
        if (ending == QLatin1String("stop"))
            testing::setBeforeCommitHook([] { requestStop(); });
        const ImportResult result = runImport(target(), work);
        QVERIFY(!result.imported());
        QVERIFY2(result.failureText().startsWith(message), qPrintable(result.failureText()));
        QCOMPARE(test::dumpDatabase(gDb), before);
        // A rerun after the failure starts from the statement as it was.
        testing::setBeforeCommitHook({});
        // The hook has to be cleared first, or the rerun of the stop case would be stopped again.
        const ImportResult again = runImport(target(), addNames({ "ANIL" }));
        QVERIFY(again.imported());
        // ANIL was also in the import that ended early, in all three cases. A count of 1 means the
        // first attempt left none behind and the rerun stored its own; a leftover would give 2.
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran WHERE PartyName = 'ANIL'")).toInt(), 1);
    }

    // The window of a running import says that a stop left nothing imported, whichever screen started it.
    void aStopIsSaid()
    {
        const QString before = test::dumpDatabase(gDb);
        testing::setBeforeCommitHook([] { requestStop(); });
        // The expected box is registered before the run because it opens during the call below,
        // which would otherwise meet a box nobody has announced.
        test::expectBox(test::ExpectedBox { QStringLiteral("The import was stopped; nothing was imported."),
                                            platform::ui::Ok, platform::ui::Information, QString() });
        const ImportResult result
            = runImportShowingProgress(nullptr, QStringLiteral("Import From Excel"), target(), addNames({ "ANIL" }));
        AMD_VERIFY_BOXES();
        // A stop has an outcome of its own, so a caller can tell it from a refused row or a
        // failing statement without reading the message.
        QCOMPARE(result.outcome, ImportResult::Outcome::Stopped);
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    // A change the edit service refuses ends the import like a refused row, naming the row it stood on.
    void anEditRefusalNamesItsRow()
    {
        const QString before = test::dumpDatabase(gDb);
        const ImportResult result = runImport(target(), [](ImportSession &session) {
            session.setSheet(QStringLiteral("Data"), 1);
            // The edit service knows nothing of sheet rows. The 7 in the message can come only
            // from this call.
            session.beginRow(7);
            CorrectionRecord record(fields::Table::Deductee);
            // The work itself refuses nothing here: the refusal starts in add(), and the run has
            // to turn it into a refused row with the service's own wording, as if session.refuse()
            // had been called.
            deductee::DeducteeEdit(session.store()).add(QStringLiteral("1"), 1, record); // serial 1 is submitted
        });
        QCOMPARE(result.refusedRows, QList<int> { 7 });
        QCOMPARE(result.failureText(),
                 QStringLiteral("Row 7 of sheet \"Data\": Deductee Sr. No. 1 of this challan is "
                                "already in use.\r\nNothing was imported."));
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    // A cell as each way of taking it gives it to a field of each type.
    void cellsTakenByTheirBinding_data()
    {
        QTest::addColumn<QString>("key"); // registry key of a deductee field
        QTest::addColumn<int>("take");
        QTest::addColumn<QVariant>("cell"); // a double is a number cell, a QDate a date cell, else text
        // An invalid variant stands for a refusal, so a field that is expected to become Null
        // needs a valid variant of a type that holds null; see the empty unchanged cell below.
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        const auto amount = [](qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); };
        // An amount text is the number it shows when it is wholly one, never its leading digits alone.
        const struct
        {
            // Indian grouping (1,25,000) and grouping by thousands (1,234,567) are both taken.
            // "12,50" and "1,2500" are refused because the last group before the decimals is not
            // three digits long, and a unit or letters before or after the number spoil it as a
            // whole.
            const char *text;
            qint64 raw; // -1: refused
        } amountTexts[] = {
            { "1,25,000.00", 125000 * Rs },
            { "1,250.00", 1250 * Rs },
            { " 1250.5 ", 12505000 },
            { "12,34,56,789", 123456789 * Rs },
            { "1,234,567.5", 12345675000 },
            { "-1,250", -1 }, // no deductee amount is negative
            { "12500 Rs", -1 },
            { "1.2.3", -1 },
            { "abc", -1 },
            { "12,50", -1 },
            { "1,2500", -1 },
            { "Rs 100", -1 },
        };
        // A raw of -1 can serve as the mark for a refusal because no amount in this list is
        // accepted below zero.
        for (const auto &t : amountTexts)
            QTest::addRow("amount text \"%s\"", t.text)
                << "DocAmt" << int(Take::Number) << QVariant(t.text) << (t.raw == -1 ? QVariant() : amount(t.raw));
        // A text field gets the number's plain digits: the grouping commas and the trailing zero
        // of 1,25,000.50 are gone.
        QTest::newRow("amount text to a text field")
            << "15CA" << int(Take::Number) << QVariant("1,25,000.50") << QVariant("125000.5");
        QTest::newRow("a date is no amount")
            << "DocAmt" << int(Take::Number) << QVariant(QDate(2023, 7, 5)) << QVariant();
        // An empty cell taken as a number is the amount 0, not Null. The same emptiness taken
        // unchanged gives Null, as the Pan row below shows.
        QTest::newRow("Val of an empty cell") << "DocAmt" << int(Take::Number) << QVariant() << amount(0);
        QTest::newRow("Val of a number cell") << "GrossAmt" << int(Take::Number) << QVariant(12.5) << amount(125000);
        // 12.34565 is 123456.5 ten-thousandths, and the half goes up to 123457.
        QTest::newRow("Val of a number cell of five decimals")
            << "GrossAmt" << int(Take::Number) << QVariant(12.34565) << amount(123457);
        // The value is cut to the 15 digits a sheet shows before it becomes an amount:
        // 123456789012.3456 is read as 123456789012.346, which is 1234567890123460 raw. The
        // sixteenth digit is lost on purpose of the rule, not through rounding to four decimals.
        QTest::newRow("Val of a number cell of sixteen digits")
            << "GrossAmt" << int(Take::Number) << QVariant(123456789012.3456) << amount(1234567890123460);
        // One raw unit below zero, the smallest negative an amount can hold. It is refused and not
        // rounded away to 0.
        QTest::newRow("a negative number cell") << "GrossAmt" << int(Take::Number) << QVariant(-0.0001) << QVariant();
        QTest::newRow("rate of a number cell by Val")
            << "TdsRate" << int(Take::Number) << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("Val of a number cell to a text")
            << "15CA" << int(Take::Number) << QVariant(1500.25) << QVariant("1500.25");
        QTest::newRow("rate of a text") << "TdsRate" << int(Take::Number) << QVariant(" 7.5 ") << QVariant(7.5);
        // The percent sign is allowed on a rate, where 7.5% means 7.5. The next row gives the same
        // text to an amount field, which refuses it.
        QTest::newRow("rate of a text with a percent sign after it")
            << "TdsRate" << int(Take::Number) << QVariant("7.5%") << QVariant(7.5);
        QTest::newRow("an amount of a text with a percent sign after it")
            << "GrossAmt" << int(Take::Number) << QVariant("7.5%") << QVariant();
        QTest::newRow("whole number refuses a fraction")
            << "DDSrNo" << int(Take::WholeNumber) << QVariant(2.5) << QVariant();
        // Sixteen nines become 1 at 15 digits, so the fraction test has to come after that
        // rounding. Done the other way round, the cell would be refused as a fraction although the
        // sheet shows 1.
        QTest::newRow("whole number as the sheet shows it")
            << "DDSrNo" << int(Take::WholeNumber) << QVariant(0.9999999999999999) << QVariant(qint64(1));
        QTest::newRow("whole number from text")
            << "DDSrNo" << int(Take::WholeNumber) << QVariant(" 12 ") << QVariant(qint64(12));
        QTest::newRow("whole number refuses letters")
            << "DDSrNo" << int(Take::WholeNumber) << QVariant("x1") << QVariant();
        // 3,000,000,000 is a whole number but lies above 2,147,483,647, the largest signed 32-bit
        // value, so it is refused and does not wrap round.
        QTest::newRow("whole number past 32 bits") << "DDSrNo" << int(Take::WholeNumber) << QVariant(3e9) << QVariant();
        QTest::newRow("upper case") << "PanRef" << int(Take::UpperCase) << QVariant("ab12") << QVariant("AB12");
        // Formatting a double the default way would give something like 1.23457e+11, which would
        // spoil a long number kept as text.
        QTest::newRow("text of a number keeps no exponent")
            << "15CA" << int(Take::Text) << QVariant(123456789012.0) << QVariant("123456789012");
        QTest::newRow("a date cell to a date field")
            << "DedDt" << int(Take::Unchanged) << QVariant(QDate(2023, 7, 5)) << QVariant(QDate(2023, 7, 5));
        // The day comes first: this is 5 July, not 7 May. The 31/02/2023 row shows that the right
        // shape is not enough and the day has to exist.
        QTest::newRow("a date written as text")
            << "DocDt" << int(Take::Text) << QVariant("05/07/2023") << QVariant(QDate(2023, 7, 5));
        QTest::newRow("a text no date") << "DedDt" << int(Take::Unchanged) << QVariant("31/02/2023") << QVariant();
        // A valid variant of type QString that holds null. It is not the invalid variant that
        // marks a refusal, and the test function tells the two apart by isValid().
        QTest::newRow("an empty unchanged cell is Null")
            << "Pan" << int(Take::Unchanged) << QVariant("") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("a number to an amount unchanged")
            << "TaxAllot" << int(Take::Unchanged) << QVariant(99.99) << amount(999900);
        QTest::newRow("letters to an amount unchanged")
            << "TaxAllot" << int(Take::Unchanged) << QVariant("abc") << QVariant();
    }
    void cellsTakenByTheirBinding()
    {
        QFETCH(QString, key);
        QFETCH(int, take);
        QFETCH(QVariant, cell);
        QFETCH(QVariant, expected);
        // With an invalid variant none of the branches below is taken and the cell stays as
        // constructed, which is the empty cell.
        workbook::Cell c;
        if (cell.typeId() == QMetaType::Double) {
            c.kind = workbook::CellKind::Number;
            c.number = cell.toDouble();
        } else if (cell.typeId() == QMetaType::QDate) {
            c.kind = workbook::CellKind::Date;
            c.date = cell.toDate();
        } else if (cell.isValid()) {
            c.kind = workbook::CellKind::Text;
            c.text = cell.toString();
        }
        // The view passed to findField does not own its characters, so the byte array has to stay
        // in a variable while it is used.
        const QByteArray name = key.toLatin1();
        const StatementKind kind { QStringLiteral("27Q"), 2023, 2, true, true };
        const fields::Field *field
            = fields::findField(fields::Table::Deductee, QLatin1StringView(name.constData()), kind);
        // Without this a mistyped key in the table would dereference a null pointer further down.
        QVERIFY(field);
        QString error;
        const QVariant value = takeCell(c, Take(take), *field, &error);
        // A refusal is judged by the error text alone; the value returned with it is not looked
        // at.
        if (!expected.isValid()) {
            QVERIFY2(!error.isEmpty(), qPrintable(value.toString()));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Null is asked for by itself, because comparing the two variants would not tell a Null
        // from an empty string.
        if (expected.metaType() == QMetaType::fromType<QString>() && expected.isNull())
            QVERIFY(value.isNull());
        else if (expected.metaType() == QMetaType::fromType<Currency>())
            QCOMPARE(value.value<Currency>(), expected.value<Currency>());
        else
            QCOMPARE(value, expected);
    }

    // Every amount, rate and whole-number column of every import's layout takes a number with its exponent (E or
    // D) and -0 as 0, and refuses NaN, an infinity and a number beyond what its field holds, naming the column
    // and the cell as written.
    void numbersOfEveryColumn_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("take");
        QTest::addColumn<QVariant>("cell"); // a double is a number cell, else text
        QTest::addColumn<double>("expected"); // NaN: refused
        // NaN works as the mark for a refusal because it equals no number a column could be
        // expected to take. It has to be tested with isnan, since NaN is not even equal to itself.
        const double refused = std::numeric_limits<double>::quiet_NaN();
        const struct
        {
            // The accepted values are whole numbers so that one expected value fits amounts, rates
            // and whole-number fields alike. 1e15 is refused for an amount because its raw value,
            // 1e19, is past the 64-bit limit of about 9.22e18.
            const char *name;
            QVariant cell;
            double expected;
        } cells[] = {
            { "1.5E3", QVariant(QStringLiteral("1.5E3")), 1500 },
            { "2D2", QVariant(QStringLiteral("2D2")), 200 },
            { "1e15", QVariant(1e15), refused },
            { "1e308", QVariant(1e308), refused },
            { "NaN", QVariant(QStringLiteral("NaN")), refused },
            { "INF", QVariant(QStringLiteral("INF")), refused },
            { "-0", QVariant(-0.0), 0 },
        };
        // Crosses the bindings of one layout with all the cells above. A key the form has no field
        // for is passed over, as are text and date fields.
        const auto add = [&](fields::Table table, const QString &form, std::span<const CellBinding> bindings) {
            const char *tableName = table == fields::Table::Deductee ? "deductee"
                : table == fields::Table::Challan                    ? "challan"
                                                                     : "salary";
            const StatementKind kind { form, 2023, 4, true, true };
            for (const CellBinding &binding : bindings) {
                const fields::Field *field = fields::findField(table, QLatin1StringView(binding.key), kind);
                // A column taken as text goes to the record check as a box's text, which reads it itself.
                if (!field || field->type == fields::Type::Text || field->type == fields::Type::Date
                    || binding.take == Take::Text || binding.take == Take::UpperCase)
                    continue;
                for (const auto &c : cells)
                    QTest::addRow("%s %s %s %s", tableName, qPrintable(form), binding.key, c.name)
                        << int(table) << form << binding.column << QString::fromLatin1(binding.key) << int(binding.take)
                        << c.cell << c.expected;
            }
        };
        // Bound by hand at column 2, which puts a whole-number column of the deductee table
        // through the same cells under each form.
        const CellBinding serial[] = { { 2, "DDSrNo", Take::WholeNumber } };
        for (const char *form : { "24Q", "26Q", "27Q" }) {
            add(fields::Table::Deductee, QLatin1String(form), deductee::workbookLayout(QLatin1String(form)));
            add(fields::Table::Deductee, QLatin1String(form), serial);
        }
        add(fields::Table::Challan, QStringLiteral("26Q"), challan::challanSheetBindings());
        add(fields::Table::Salary, QStringLiteral("24Q"), salary::salarySheetBindings());
    }
    void numbersOfEveryColumn()
    {
        QFETCH(int, table);
        QFETCH(QString, form);
        QFETCH(int, column);
        QFETCH(QString, key);
        QFETCH(int, take);
        QFETCH(QVariant, cell);
        QFETCH(double, expected);
        workbook::Sheet sheet(QStringLiteral("Data"));
        // The rest of the sheet stays empty, so what bindRow reads or refuses can come from this
        // cell alone.
        sheet.set(2, column,
                  cell.typeId() == QMetaType::Double ? test::numberCell(cell.toDouble())
                                                     : test::textCell(cell.toString()));
        const StatementKind kind { form, 2023, 4, true, true };
        const QByteArray name = key.toLatin1();
        // The binding keeps a plain pointer to the key, so `name` has to outlive it.
        const CellBinding binding[] = { { column, name.constData(), Take(take) } };
        CorrectionRecord record { fields::Table(table) };
        try {
            // Coming back normally means the cell was taken; a refusal arrives as RowsRefused.
            // Both ways out are checked against `expected`, so a cell wrongly taken fails just
            // like one wrongly refused.
            bindRow(record, sheet, 2, binding, kind);
        } catch (const RowsRefused &refused) {
            QVERIFY2(std::isnan(expected), qPrintable(refused.reason()));
            QVERIFY2(
                refused.reason().startsWith(
                    QStringLiteral("column %1: \"%2\" ").arg(columnLetters(column), sheet.cell(2, column).asWritten())),
                qPrintable(refused.reason()));
            return;
        }
        QVERIFY2(!std::isnan(expected), "taken");
        const QVariant value = record.corrected(QLatin1StringView(name.constData()));
        if (value.metaType() == QMetaType::fromType<Currency>()) {
            // 1.5E3 has to arrive as 1500 * 10000 = 15,000,000 raw.
            QCOMPARE(value.value<Currency>(), Currency::fromRaw(qint64(expected) * Rs));
        } else {
            QCOMPARE(value.toDouble(), expected);
            // -0.0 compares equal to 0, so the line above would let it pass; the sign bit has to
            // be looked at separately.
            QVERIFY(!std::signbit(value.toDouble()));
        }
    }

    // The bindings of every import: each form's deductee layout and its serial, the two-sheet import's
    // modification columns and serial, the older import's header codes, the challan and salary sheets.
    // Each field once for each way of taking it, with a statement of a year whose form has the field.
    static QList<std::tuple<fields::Table, StatementKind, CellBinding>> everyBinding()
    {
        QList<std::tuple<fields::Table, StatementKind, CellBinding>> out;
        QSet<QString> seen;
        const auto add = [&](fields::Table table, const QString &form, std::span<const CellBinding> bindings) {
            for (const CellBinding &b : bindings) {
                // The form is not part of this text, so a field found in several layouts with the
                // same way of taking it is tried with the first form that lists it. A second way
                // of taking the same field makes another entry.
                const QString once
                    = QStringLiteral("%1 %2 %3").arg(int(table)).arg(QLatin1String(b.key)).arg(int(b.take));
                if (seen.contains(once))
                    continue;
                seen.insert(once);
                // Walks back from the newest year and stops at the first whose form has the field,
                // so a column that exists only in older forms is still tried. A binding with no
                // field in any of these years is left out.
                for (int year = 2023; year >= 2010; --year) {
                    const StatementKind kind { form, year, 4, true, true };
                    if (fields::findField(table, QLatin1StringView(b.key), kind)) {
                        // The binding is copied, but its key is still a pointer. The keys have to
                        // be strings that outlive this function, as the local list of older
                        // bindings does not.
                        out.append({ table, kind, b });
                        break;
                    }
                }
            }
        };
        const CellBinding serials[] = { { 2, "DDSrNo", Take::WholeNumber }, { 1, "DDSrNo", Take::WholeNumber } };
        for (const char *form : { "24Q", "26Q", "27Q" }) {
            add(fields::Table::Deductee, QLatin1String(form), deductee::workbookLayout(QLatin1String(form)));
            add(fields::Table::Deductee, QLatin1String(form), deductee::modificationColumns());
            add(fields::Table::Deductee, QLatin1String(form), serials);
        }
        // The older import finds its columns by header text, so its bindings come from a made-up
        // header row: the thirteen codes at indexes 2 to 14, "PAN Ref" at 15 and the rest empty.
        QStringList olderHeaders(19);
        const char *codes[] = { "(415)", "(416)", "(417)", "(418)", "(419)", "(420)", "(421)",
                                "(422)", "(423)", "(425)", "(426)", "(427)", "(428)" };
        for (int i = 0; i < int(std::size(codes)); ++i)
            olderHeaders[i + 2] = QLatin1String(codes[i]);
        olderHeaders[15] = QStringLiteral("PAN Ref");
        const QList<CellBinding> older = deductee::olderBindings(olderHeaders, QStringLiteral("26Q"));
        add(fields::Table::Deductee, QStringLiteral("26Q"), older);
        add(fields::Table::Challan, QStringLiteral("26Q"), challan::challanSheetBindings());
        add(fields::Table::Salary, QStringLiteral("24Q"), salary::salarySheetBindings());
        return out;
    }

    // Binds `cell` (see test::cellOf), standing in row 2, to `record` as `binding` says; throws RowsRefused.
    static void bindCell(CorrectionRecord &record, const StatementKind &kind, const CellBinding &binding,
                         const QVariant &cell)
    {
        workbook::Sheet sheet(QStringLiteral("Data"));
        sheet.set(2, binding.column, test::cellOf(cell));
        // The braces make a span of one over the caller's binding, so nothing else in row 2 is
        // read.
        bindRow(record, sheet, 2, { &binding, 1 }, kind);
    }

    // Every binding of every import, however it takes its cell (amount, text, identifier, date), refuses a cell
    // that holds no value (NaN or an infinity as a file holds it, a formula whose result was never saved), naming
    // the column and the cell as written; a whole-number binding takes a whole number however the cell holds it
    // (2, 2.0, 1e3) and refuses a fraction rather than round it.
    void cellsOfEveryColumn_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("take");
        QTest::addColumn<QVariant>("cell"); // see test::cellOf
        QTest::addColumn<QVariant>("expected"); // a QString: the refusal
        // Builds the whole reason as bindRow words it, with the column letter and the full stop;
        // column 2 gives "column B: ...".
        const auto refusal = [](int column, const QString &why) {
            return QVariant(QStringLiteral("column %1: %2.").arg(columnLetters(column), why));
        };
        const struct
        {
            const char *name;
            QVariant cell;
            // The fractions carry -1 and are expected to be refused. 1.5 and 2.5 are both there
            // because rounding half to even would turn each of them into 2 without a word.
            qint64 whole; // -1: a fraction
        } wholeNumbers[] = {
            { "2", 2.0, 2 },    { "2.0 as text", "2.0", 2 }, { "1e3 as text", "1e3", 1000 }, { "1E+3", 1e3, 1000 },
            { "1.5", 1.5, -1 }, { "2.5", 2.5, -1 },          { "2.5 as text", "2.5", -1 },
        };
        for (const auto &[table, kind, binding] : everyBinding()) {
            const auto add = [&](const char *name, const QVariant &cell, const QVariant &expected) {
                QTest::addRow("%s %s column %s %s", qPrintable(kind.formNo), binding.key,
                              qPrintable(columnLetters(binding.column)), name)
                    << int(table) << kind.formNo << kind.year << binding.column << QString::fromLatin1(binding.key)
                    << int(binding.take) << cell << expected;
            };
            // Added before the type is looked at: a cell without a value has to be refused by text
            // and date columns too, not just by those that read numbers.
            for (const test::NoValueCell &c : test::noValueCells())
                add(c.name, c.cell, refusal(binding.column, c.why));
            if (fields::findField(table, QLatin1StringView(binding.key), kind)->type != fields::Type::Integer
                || binding.take == Take::Text)
                continue;
            for (const auto &c : wholeNumbers) {
                // For a fraction the expected value is the message itself, which quotes the cell
                // as written: 2.5 in column B gives: column B: "2.5" is not a whole number.
                add(c.name, c.cell,
                    c.whole >= 0
                        ? QVariant(c.whole)
                        : refusal(
                            binding.column,
                            QStringLiteral("\"%1\" is not a whole number").arg(test::cellOf(c.cell).asWritten())));
            }
        }
    }
    void cellsOfEveryColumn()
    {
        QFETCH(int, table);
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, column);
        QFETCH(QString, key);
        QFETCH(int, take);
        QFETCH(QVariant, cell);
        QFETCH(QVariant, expected);
        const QByteArray name = key.toLatin1();
        CorrectionRecord record { fields::Table(table) };
        try {
            bindCell(record, { form, year, 4, true, true }, { column, name.constData(), Take(take) }, cell);
        } catch (const RowsRefused &refused) {
            QCOMPARE(refused.rows(), QList<int> { 2 });
            QCOMPARE(refused.reason(), expected.toString());
            return;
        }
        // The type of `expected` decides: a QString means a refusal was due, so getting this far
        // with one is a failure.
        QVERIFY2(expected.typeId() != QMetaType::QString, "taken");
        QCOMPARE(record.corrected(QLatin1StringView(name.constData())).toLongLong(), expected.toLongLong());
    }

    // Every column of every import reads a cell by the one rule of its field's type, however it takes it: an
    // amount as the sheet shows it (test::amountCells), a negative one refused unless the column's screen box
    // holds one; a rate shown as a percentage, or written "7.5%", as the percentage shown; a date only from a date
    // cell or a text dd/mm/yyyy, never from a number shown as a number; a whole number as its 15 digits show it.
    void numberRulesOfEveryColumn_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("take");
        // Travels with the row because the test function builds the binding again from its parts,
        // and a column that allows negatives would otherwise be tested as one that does not.
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QVariant>("cell"); // see test::cellOf
        QTest::addColumn<QString>("refusal"); // empty: taken as `expected`
        QTest::addColumn<QVariant>("expected");
        const workbook::Cell firstDay = test::serialDateCell(1); // 1 typed into a cell formatted as a date
        const workbook::Cell yes = test::booleanCell(true);
        // The number is 1234; its format pads it to seven digits and puts MUM before it. What the
        // sheet shows and what the cell holds are therefore two different things.
        workbook::Cell withText = test::numberCell(1234); // shown "MUM0001234" under "MUM"0000000
        withText.zeroPaddedWidth = 7;
        withText.shownWithText = true;
        const auto isAmount = [](fields::Table table, const StatementKind &kind, const CellBinding &binding) {
            return fields::findField(table, QLatin1StringView(binding.key), kind)->type == fields::Type::Currency;
        };
        for (const auto &[table, kind, binding] : everyBinding()) {
            // `why` is the middle of the message; the column before it and the full stop after it
            // are added here. An empty `why` stays empty and means that the cell is taken as
            // `expected`.
            const auto add = [&](const char *name, const QVariant &cell, const QString &why, const QVariant &expected) {
                QTest::addRow("%s %s column %s %s", qPrintable(kind.formNo), binding.key,
                              qPrintable(columnLetters(binding.column)), name)
                    << int(table) << kind.formNo << kind.year << binding.column << QString::fromLatin1(binding.key)
                    << int(binding.take) << binding.negative << cell
                    << (why.isEmpty() ? QString()
                                      : QStringLiteral("column %1: %2.").arg(columnLetters(binding.column), why))
                    << expected;
            };
            switch (fields::findField(table, QLatin1StringView(binding.key), kind)->type) {
            case fields::Type::Currency:
                for (const test::AmountCell &c : test::amountCells()) {
                    // The same cell can be right in one column and refused in the next: a negative
                    // raw value is refused just where the binding does not allow negatives. The
                    // amount is passed along either way and goes unread when the row is refused.
                    const bool refused = c.raw < 0 && !binding.negative;
                    add(c.name, c.cell, refused ? test::negativeRefusal(test::cellOf(c.cell)) : QString(),
                        QVariant::fromValue(Currency::fromRaw(c.raw)));
                }
                // 0.1 shown as 10% could mean 0.1 or 10, so an amount column refuses it and does
                // not choose. A rate column takes the same cell as 10.
                add("shown as a percentage", QVariant::fromValue(test::percentCell(0.1)),
                    QStringLiteral("\"0.1\" is shown as a percentage, which is no amount"), QVariant());
                break;
            case fields::Type::Rate:
                // The cell holds the fraction and the field the percentage, so the value goes up a
                // hundredfold: 0.1 becomes 10 and 0.075 becomes 7.5. The written "7.5%" already is
                // the percentage and is not scaled.
                add("10% shown", QVariant::fromValue(test::percentCell(0.1)), QString(), 10.0);
                add("7.5% shown", QVariant::fromValue(test::percentCell(0.075)), QString(), 7.5);
                add("7.5% written", "7.5%", QString(), 7.5);
                // The typographic minus sign is read as a minus, so the cell is refused for being
                // negative and not for being no number.
                add("U+2212 minus", QString(QChar(0x2212)) + QStringLiteral("2"),
                    test::negativeRefusal(test::cellOf(QString(QChar(0x2212)) + QStringLiteral("2"))), QVariant());
                add("number -2", -2.0, test::negativeRefusal(test::numberCell(-2)), QVariant());
                break;
            case fields::Type::Date:
                // A date cell also holds a day number underneath, but without a date format 45123
                // may be anything, so it is not turned into a date.
                add("a number shown as a number", 45123.0, QStringLiteral("\"45123\" is not a date (dd/mm/yyyy)"),
                    QVariant());
                add("a date cell", QVariant::fromValue(test::dateCell(QDate(2023, 7, 16))), QString(),
                    QDate(2023, 7, 16));
                break;
            case fields::Type::Integer:
                // Both cells differ from a whole number in the sixteenth digit only, one just
                // above 2 and one just below 1, so neither direction counts as a fraction.
                add("2.0000000000000004 shown 2", 2.0000000000000004, QString(), qint64(2));
                add("0.9999999999999999 shown 1", 0.9999999999999999, QString(), qint64(1));
                // A column taken as text (the older import's deductee code, an entry of a list) reads the text.
                if (binding.take == Take::Text)
                    break;
                // The value underneath is 1, which would make a believable serial. The refusal has
                // to come from what the cell shows, a date.
                add("1 in a date cell", QVariant::fromValue(firstDay), QStringLiteral("\"01/01/1900\" is not a number"),
                    QVariant());
                add("TRUE", QVariant::fromValue(yes), QStringLiteral("\"TRUE\" is not a number"), QVariant());
                add("100% shown", QVariant::fromValue(test::percentCell(1)),
                    QStringLiteral("\"1\" is shown as a percentage, which is no whole number"), QVariant());
                add("-1", -1.0,
                    binding.negative ? QString()
                                     : QStringLiteral("\"-1\" is negative; the column takes no number below 0"),
                    qint64(-1));
                break;
            case fields::Type::Text:
                // A text the sheet shows beside the number is no part of its value.
                if (binding.take != Take::Number)
                    add("shown with text of its format", QVariant::fromValue(withText),
                        QStringLiteral("\"1234\" is shown with text its number format adds; write the whole value as "
                                       "text"),
                        QVariant());
                break;
            }
            // For an amount the added text is mere decoration, like a currency sign, so the same
            // cell a text column refuses is taken here as 1234.
            if (isAmount(table, kind, binding))
                add("an amount shown with text of its format", QVariant::fromValue(withText), QString(),
                    QVariant::fromValue(Currency::fromUnits(1234)));
        }
    }
    void numberRulesOfEveryColumn()
    {
        QFETCH(int, table);
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, column);
        QFETCH(QString, key);
        QFETCH(int, take);
        QFETCH(bool, negative);
        QFETCH(QVariant, cell);
        QFETCH(QString, refusal);
        QFETCH(QVariant, expected);
        const QByteArray name = key.toLatin1();
        CorrectionRecord record { fields::Table(table) };
        try {
            // The width stands before `negative` in the binding, so it has to be written out to
            // reach it.
            bindCell(record, { form, year, 4, true, true }, { column, name.constData(), Take(take), 0, negative },
                     cell);
        } catch (const RowsRefused &refused) {
            // When the cell should have been taken, `refusal` is empty and this comparison fails,
            // showing the unexpected reason.
            QCOMPARE(refused.reason(), refusal);
            return;
        }
        QVERIFY2(refusal.isEmpty(), "taken");
        const QVariant value = record.corrected(QLatin1StringView(name.constData()));
        if (expected.metaType() == QMetaType::fromType<Currency>()) {
            // A column taken as text gets the amount's digits, as its box would show them.
            const Currency amount
                = value.typeId() == QMetaType::QString ? Currency::parse(value.toString()) : value.value<Currency>();
            QCOMPARE(amount, expected.value<Currency>());
        } else if (expected.typeId() == QMetaType::Double) {
            QCOMPARE(value.toDouble(), expected.toDouble());
        } else if (expected.typeId() == QMetaType::QDate) {
            QCOMPARE(value.toDate(), expected.toDate());
        } else {
            // Whole numbers end here, also those a text binding left as a string of digits. Text
            // fields do not get this far, as the rows made for them are all refusals.
            QCOMPARE(value.toLongLong(), expected.toLongLong());
        }
    }

    // A text longer than its column is refused, naming the row and the column; a binding's own width holds.
    void aTextPastItsWidthIsRefused()
    {
        workbook::Sheet sheet(QStringLiteral("Data"));
        workbook::Cell cell;
        cell.kind = workbook::CellKind::Text;
        cell.text = QStringLiteral("1234567890123456"); // 16 characters
        sheet.set(5, 22, cell);
        const StatementKind kind { QStringLiteral("27Q"), 2023, 2, true, true };
        CorrectionRecord record(fields::Table::Deductee);
        // No width is given, so the limit of 15 comes from the field itself.
        const CellBinding fifteen[] = { { 22, "15CA", Take::Text } };
        try {
            bindRow(record, sheet, 5, fifteen, kind);
            // QFAIL returns from the test, so the checks below the try block run only after the
            // refusal has been seen.
            QFAIL("a 16-character text was taken by a column of 15");
        } catch (const RowsRefused &refused) {
            QCOMPARE(refused.rows(), QList<int> { 5 });
            QCOMPARE(refused.reason(), QStringLiteral("column V holds 16 characters; it takes at most 15."));
        }
        // A fourth value in the binding replaces the field's limit: the same 16 characters that
        // were refused above now go in whole, into the same record.
        const CellBinding wider[] = { { 22, "15CA", Take::Text, 16 } };
        bindRow(record, sheet, 5, wider, kind);
        QCOMPARE(record.corrected(QLatin1StringView("15CA")).toString(), cell.text);
        // Columns count from 1, and after Z the letters go on in pairs: 28 is 26 + 2, hence AB.
        // The V above covers the single letters.
        QCOMPARE(columnLetters(28), QStringLiteral("AB"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header; without it the class's meta-object code would be missing at link time.
AMENDARA_TEST(TestImportRun)
#include "tst_importrun.moc"
