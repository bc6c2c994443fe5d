/*
 * Runs the checks made before a statement is created against small real databases and made-up
 * window values, and pins the step that stops them, the messages, the outcome and the settings
 * handed back. SmallStatement supplies the tables and boxes() the window; both start from a state
 * that passes, and a case changes only what it is about. The steps run in order of their numbers
 * and end at the first refusal, so a case must pass the earlier ones to reach its own. Settings
 * travel inside the result, and applyCreateSettings alone copies them to the globals, which the
 * test using them resets before and after.
 */
#include "main/createchecks.h"
#include "main/settings.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace amendara;
using R = CreateCheckResult;

namespace {

// The clock is handed to the checks through the snapshot, so the date cases do not depend on the
// day of the run: 29 June 2024 passes and 30 June is refused as lying ahead.
const QDateTime kNow(QDate(2024, 6, 29), QTime(12, 0));

// A statement database of the program's schema: a deductor whose responsible person has a PAN, one challan
// paid through the bank; `rows` changes it for the case.
class SmallStatement
{
public:
    explicit SmallStatement(const QString &rows)
    {
        // No key: the checks read the same with or without one, and a keyed open costs a key derivation.
        amendara::test::createSchemaDatabase(m_db, m_dir.filePath(QStringLiteral("statement.data")));
        // These rows pass each check: TANRegNo holds the ten characters that the responsible
        // person's PAN check wants, and PaidBy 'N' raises no notice. They go in before the case's
        // own SQL, so its UPDATE and DELETE statements find something to change.
        m_db.exec(QStringLiteral("INSERT INTO Parameter (Status, TANRegNo, AINNo) VALUES ('S', 'ABCDE1234F', NULL);"
                                 "INSERT INTO Challan (Period, PaidBy) VALUES ('1', 'N');"));
        if (!rows.isEmpty())
            m_db.exec(rows);
    }
    platform::db::Database &db() { return m_db; }

private:
    // The folder is declared before the database because members are destroyed in reverse: the
    // database goes first, and only then is the folder with its file removed.
    QTemporaryDir m_dir;
    platform::db::Database m_db;
};

// The main window of a loaded 2023-24 statement of category "S" with a correction counted, pressed with
// today's date and a receipt number; `changes` names what the case alters.
CreateSnapshot boxes(const QVariantMap &changes)
{
    // A key missing from `changes` takes the passing default. A key that is present counts even
    // when its value is invalid, so { "date", QDate() } really gives an invalid date and not
    // today's.
    CreateSnapshot s;
    s.prnNo = changes.value(QStringLiteral("prn"), QStringLiteral("123456789012345")).toString();
    s.prevPrnNo = QStringLiteral("987654321098765");
    s.date = changes.value(QStringLiteral("date"), kNow.date()).toDate();
    s.dateEmpty = changes.value(QStringLiteral("dateEmpty"), false).toBool();
    s.kind = StatementKind::fromCodes(
        QStringLiteral("26Q"), changes.value(QStringLiteral("year"), QStringLiteral("2023-2024")).toString(), u"Q1");
    s.tan = QStringLiteral("AAAA00000A");
    s.cancel = changes.value(QStringLiteral("cancel"), false).toBool();
    s.hasCorrections = changes.value(QStringLiteral("corrections"), true).toBool();
    s.deductorStatus = changes.value(QStringLiteral("status"), QStringLiteral("S")).toString();
    // The new category follows the old one unless a case names it: { "status", "C" } sets both to
    // C, while { "statusNew", "K" } leaves the old one at S.
    s.deductorStatusNew = changes.value(QStringLiteral("statusNew"), s.deductorStatus).toString();
    s.now = kNow;
    return s;
}

const QString kNotice
    = QStringLiteral("Challans where book entry is blank are being treated as challans paid through bank.");
const QString kAin = QStringLiteral("Please update AIN number.");
const QString kNil = QStringLiteral("Nil challan(s)/transfer voucher(s) the Transaction is mandatory.");
const QString kNewType = QStringLiteral("Please select new deductor type before proceeding");
const QString kRespPan = QStringLiteral("Please enter Responsible Person PAN number in Deductor");
const QString kNoAdd = QStringLiteral("Addition of new Challans in Correction Statement(s) has been discontinued.");

// An added challan marked nil, in a period for which RTran has no row. It is a plain char pointer,
// so a case that appends SQL must turn it into a QString first.
const char *kAddedNilChallan = "INSERT INTO RChallan (Period, NilChln, zEzaMode) VALUES ('2', 'Y', 'A');";

} // namespace

class TestCreateChecks : public QObject
{
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<int>("step"); // 0: written
        QTest::addColumn<QStringList>("messages");
        // The settings show how far the checks came. Stops up to step 7 carry none, step 9 carries
        // cancel and tan, step 10 cancel alone, and step 12 the same cancel and receipt as a
        // written statement.
        QTest::addColumn<QString>("settings"); // which settings the steps reached set

        using M = QVariantMap;
        const QDate today = kNow.date();

        QTest::newRow("all well") << "" << M {} << 0 << QStringList() << "cancel receipt";
        // Three things are wrong here: the PRN, the date and the book entry. Only the message of
        // step 1 may appear, so the book entry notice must not be raised before it.
        QTest::newRow("empty PRN: nothing else checked")
            << "UPDATE Challan SET PaidBy = NULL" << M { { "prn", "" }, { "dateEmpty", true } } << 1
            << QStringList { "PRN No cannot be Empty" } << "";
        QTest::newRow("a blank PRN is not empty")
            << "" << M { { "prn", " " } } << 0 << QStringList() << "cancel receipt";
        // The date is invalid as well as empty, and step 2 must win over step 3. Steps 3 and 4
        // share one text, so only the step number tells an invalid date from a future one.
        QTest::newRow("no date") << "" << M { { "dateEmpty", true }, { "date", QDate() } } << 2
                                 << QStringList { "File Creation date cannot be empty" } << "";
        QTest::newRow("no real date") << "" << M { { "date", QDate() } } << 3 << QStringList { "Invalid Date" } << "";
        QTest::newRow("tomorrow") << "" << M { { "date", today.addDays(1) } } << 4 << QStringList { "Invalid Date" }
                                  << "";

        // The notice does not stop anything: it stays in the messages of a statement that is
        // written. Empty text and Null both count as a blank book entry, as the next case shows.
        QTest::newRow("blank book entry: notice, then written")
            << "INSERT INTO Challan (Period, PaidBy) VALUES ('2', '')" << M {} << 0 << QStringList { kNotice }
            << "cancel receipt";
        QTest::newRow("null book entry: notice before the stop")
            << "UPDATE Challan SET PaidBy = NULL; UPDATE Parameter SET TANRegNo = 'ABCDE1234'" << M {} << 10
            << QStringList { kNotice, kRespPan } << "cancel";

        const QString bookEntry
            = QStringLiteral("INSERT INTO RChallan (Period, PaidBy, zEzaMode) VALUES ('1', 'Y', 'M');");
        // The same challan without an AIN passes for 2012-13 and is refused for 2013-14, which
        // pins the first year that asks for the number.
        QTest::newRow("book entry 2012-13 without AIN")
            << bookEntry << M { { "year", "2012-2013" } } << 0 << QStringList() << "cancel receipt";
        QTest::newRow("book entry 2013-14 without AIN")
            << bookEntry << M { { "year", "2013-2014" } } << 6 << QStringList { kAin } << "";
        QTest::newRow("book entry with AIN")
            << bookEntry + "UPDATE Parameter SET AINNo = '123456'" << M {} << 0 << QStringList() << "cancel receipt";
        // Parameter has an AIN, but the row in RParameter replaces it as a whole, so its empty AIN
        // is the one that counts.
        QTest::newRow("corrected deductor without AIN wins") << bookEntry
                + "UPDATE Parameter SET AINNo = '123456';"
                  "INSERT INTO RParameter (Status, TANRegNo, AINNo) VALUES ('S', 'ABCDE1234F', '')"
                                                             << M {} << 6 << QStringList { kAin } << "";
        // A missing deductor row fails the AIN check, yet it passes the check of the responsible
        // person's PAN further down.
        QTest::newRow("book entry, no deductor row at all")
            << bookEntry + "DELETE FROM Parameter" << M {} << 6 << QStringList { kAin } << "";
        // Only book entries in RChallan ask for an AIN; one in Challan passes although the AIN is
        // Null.
        QTest::newRow("2013-14 without book entry in RChallan")
            << "UPDATE Challan SET PaidBy = 'Y'" << M { { "year", "2013-2014" } } << 0 << QStringList()
            << "cancel receipt";

        // The year is 2011-12 because step 12 lets an added challan of category S through there.
        // The next two cases can therefore end as written once an added deductee, or the lack of
        // counted corrections, gets them past step 7.
        QTest::newRow("added nil challan without deductee")
            << kAddedNilChallan << M { { "year", "2011-2012" } } << 7 << QStringList { kNil } << "";
        QTest::newRow("added nil challan with an added deductee")
            << QString::fromLatin1(kAddedNilChallan) + "INSERT INTO RTran (Period, DocNo, Mode) VALUES ('2', '7', 'A')"
            << M { { "year", "2011-2012" } } << 0 << QStringList() << "cancel receipt";
        QTest::newRow("added nil challan, no correction counted")
            << kAddedNilChallan << M { { "year", "2011-2012" }, { "corrections", false } } << 0 << QStringList()
            << "cancel receipt";

        // Step 9 is no refusal: the outcome sends the user to choose a deductor type, and this is
        // the one stop that carries the TAN.
        QTest::newRow("old category C: deductor screen")
            << "" << M { { "status", "C" } } << 9 << QStringList { kNewType } << "cancel tan";
        QTest::newRow("old category O, cancellation: written")
            << "" << M { { "status", "O" }, { "cancel", true } } << 0 << QStringList() << "cancel receipt";

        // Lengths 9 and 11 stand on both sides of the ten characters that pass, and a Null fails
        // like a wrong length.
        QTest::newRow("responsible PAN of 9")
            << "UPDATE Parameter SET TANRegNo = 'ABCDE1234'" << M {} << 10 << QStringList { kRespPan } << "cancel";
        QTest::newRow("responsible PAN of 11")
            << "UPDATE Parameter SET TANRegNo = 'ABCDE1234FF'" << M {} << 10 << QStringList { kRespPan } << "cancel";
        QTest::newRow("responsible PAN null")
            << "UPDATE Parameter SET TANRegNo = NULL" << M {} << 10 << QStringList { kRespPan } << "cancel";
        QTest::newRow("no deductor row passes")
            << "DELETE FROM Parameter" << M {} << 0 << QStringList() << "cancel receipt";

        const QString added = QStringLiteral("INSERT INTO RChallan (Period, zEzaMode) VALUES ('2', 'A');"
                                             "INSERT INTO RTran (Period, DocNo, Mode) VALUES ('2', '7', 'A')");
        // Year and new category decide together: S passes in 2011-12 and A in 2012-13, while K is
        // refused even in 2011-12.
        QTest::newRow("added challan, category S, 2011-12")
            << added << M { { "year", "2011-2012" } } << 0 << QStringList() << "cancel receipt";
        QTest::newRow("added challan, category A, 2012-13")
            << added << M { { "year", "2012-2013" }, { "statusNew", "A" } } << 0 << QStringList() << "cancel receipt";
        QTest::newRow("added challan, category S, 2013-14")
            << added << M {} << 12 << QStringList { kNoAdd } << "cancel receipt";
        QTest::newRow("added challan, category K") << added << M { { "year", "2011-2012" }, { "statusNew", "K" } } << 12
                                                   << QStringList { kNoAdd } << "cancel receipt";
    }

    void checks()
    {
        QFETCH(QString, rows);
        QFETCH(QVariantMap, changes);
        QFETCH(int, step);
        QFETCH(QStringList, messages);
        QFETCH(QString, settings);

        SmallStatement statement(rows);
        const CreateSnapshot snapshot = boxes(changes);
        const CreateCheckResult r = runCreateChecks(snapshot, statement.db());

        QCOMPARE(r.step, step);
        QStringList shown;
        for (const CreateMessage &m : r.messages)
            shown << m.text;
        QCOMPARE(shown, messages);
        // The outcome follows from the step, so the table has no column for it. A new step that
        // neither writes nor refuses needs its own branch here.
        const R::Outcome outcome = step == 0 ? R::Write : (step == 9 ? R::ChooseDeductor : R::Refused);
        QCOMPARE(r.outcome, outcome);

        // Names are gathered in the fixed order cancel, tan, receipt, and the settings column must
        // list them in that order with single spaces. Each value carried must also equal the
        // snapshot's.
        QStringList set;
        if (r.cancelStatement) {
            set << QStringLiteral("cancel");
            QCOMPARE(*r.cancelStatement, snapshot.cancel);
        }
        if (r.tan) {
            set << QStringLiteral("tan");
            QCOMPARE(*r.tan, snapshot.tan);
        }
        if (r.receipt) {
            set << QStringLiteral("receipt");
            QCOMPARE(r.receipt->prnNo, snapshot.prnNo);
            QCOMPARE(r.receipt->prevPrnNo, snapshot.prevPrnNo);
            QCOMPARE(r.receipt->fileCreationDate, snapshot.date);
        }
        QCOMPARE(set.join(u' '), settings);
    }

    // Icon, title and focus of each message, by step.
    void messageLooks()
    {
        struct Look
        {
            QString rows;
            QVariantMap changes;
            platform::ui::MsgIcon icon;
            QString title;
            R::Focus focus;
        };
        // The cases follow the order of the steps, and each must raise exactly one message. The
        // nil challan is an added one in 2023-24, which step 12 would refuse too, so it also shows
        // that the nil check comes first.
        const Look looks[] = {
            { {}, { { "prn", "" } }, platform::ui::Exclamation, {}, R::FocusPrnNo },
            { {}, { { "date", kNow.date().addDays(1) } }, platform::ui::Exclamation, {}, R::FocusDate },
            { "INSERT INTO RChallan (Period, PaidBy) VALUES ('1', 'Y')",
              {},
              platform::ui::Exclamation,
              "zEza",
              R::FocusNone },
            { kAddedNilChallan, {}, platform::ui::Exclamation, "zEza", R::FocusNone },
            { {}, { { "status", "C" } }, platform::ui::NoIcon, {}, R::FocusNone },
            { "UPDATE Parameter SET TANRegNo = ''", {}, platform::ui::Exclamation, {}, R::FocusNone },
            { "INSERT INTO RChallan (Period, zEzaMode) VALUES ('2', 'A')",
              {},
              platform::ui::Critical,
              {},
              R::FocusNone },
        };
        for (const Look &look : looks) {
            SmallStatement statement(look.rows);
            const CreateCheckResult r = runCreateChecks(boxes(look.changes), statement.db());
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages.first().icon, look.icon);
            QCOMPARE(r.messages.first().title, look.title);
            QCOMPARE(r.focus, look.focus);
        }
        // The blank book entry notice stands apart from the table because it stops nothing; it is
        // the one message with the information icon.
        SmallStatement statement(QStringLiteral("UPDATE Challan SET PaidBy = ''"));
        const CreateCheckResult notice = runCreateChecks(boxes({}), statement.db());
        QCOMPARE(notice.messages.first().icon, platform::ui::Information);
        QVERIFY(notice.messages.first().title.isEmpty());
    }

    // The writer changes between 2009-10 and 2010-11. It goes through the table as an int, so the
    // enum needs no metatype declaration.
    void writerByYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("writer");
        QTest::newRow("2009-10") << "2009-2010" << int(R::OlderWriter);
        QTest::newRow("2007-08") << "2007-2008" << int(R::OlderWriter);
        QTest::newRow("2010-11") << "2010-2011" << int(R::NewerWriter);
        QTest::newRow("2023-24") << "2023-2024" << int(R::NewerWriter);
    }
    void writerByYear()
    {
        QFETCH(QString, year);
        QFETCH(int, writer);
        SmallStatement statement({});
        const CreateCheckResult r = runCreateChecks(boxes({ { "year", year } }), statement.db());
        QCOMPARE(r.outcome, R::Write);
        QCOMPARE(int(r.writer), writer);
    }

    void settingsAreWrittenAsCarried()
    {
        resetStatementSettings();
        // A marker value: the first result carries no TAN, so applying it must leave this text in
        // place.
        gTan = QStringLiteral("before");
        CreateCheckResult r;
        r.cancelStatement = true;
        r.receipt = R::Receipt { QStringLiteral("1"), QStringLiteral("2"), QDate(2024, 1, 31) };
        applyCreateSettings(r);
        QCOMPARE(gCancelStatement, true);
        QCOMPARE(gTan, QStringLiteral("before")); // not carried: left alone
        QCOMPARE(gPrnNo, QStringLiteral("1"));
        QCOMPARE(gPrevPrnNo, QStringLiteral("2"));
        QCOMPARE(gFileCreationDate, QDate(2024, 1, 31));
        // A fresh result carries only the TAN. The PRN set by the first call must survive, which
        // shows that a setting not carried is skipped and not cleared.
        r = CreateCheckResult();
        r.tan = QStringLiteral("AAAA00000A");
        applyCreateSettings(r);
        QCOMPARE(gTan, QStringLiteral("AAAA00000A"));
        QCOMPARE(gPrnNo, QStringLiteral("1"));
        resetStatementSettings();
    }

    void databaseErrorsReachTheCaller()
    {
        QTemporaryDir dir;
        platform::db::Database db;
        db.open(dir.filePath(QStringLiteral("broken.data")), QString(), true);
        // The tables exist but lack columns of the full schema, such as TANRegNo and AINNo in
        // Parameter, so a query that names one fails. The error must come out as an exception and
        // not as a refusal or a pass.
        db.exec(QStringLiteral("CREATE TABLE Challan (Period TEXT, PaidBy TEXT);"
                               "CREATE TABLE RChallan (Period TEXT, PaidBy TEXT, NilChln TEXT, zEzaMode TEXT);"
                               "CREATE TABLE RTran (Period TEXT, Mode TEXT);"
                               "CREATE TABLE RParameter (Status TEXT);"
                               "CREATE TABLE Parameter (Status TEXT); INSERT INTO Parameter VALUES ('S');"));
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, runCreateChecks(boxes({}), db));
    }
};

AMENDARA_TEST(TestCreateChecks)
#include "tst_createchecks.moc"
