// The challan screen's rules over a snapshot of its boxes: matching status, code lists, columns, the
// nil-challan rule with the modes' box states, and the 17 save-time checks as one table.

#include "challan/challanedit.h"
#include "challan/challanrules.h"
#include "main/fieldregistry.h"
#include "testmain.h"

using namespace amendara::challan;
using platform::Currency;
namespace ui = platform::ui;

namespace {

// The quarter defaults to 1, so callers name it only where a list changes within a year, as the
// 27EQ section codes do. baseCase builds its Layout directly instead, because there the generation
// is a parameter.
Layout newer(const QString &form, int year, int quarter = 1)
{
    return Layout { Generation::Newer, form, year, quarter };
}

Layout older(const QString &form, int year, int quarter = 1)
{
    return Layout { Generation::Older, form, year, quarter };
}

// Edits are applied in order, so a later one for the same box wins. That is what lets a table row
// override the base case, and lets a row put its own texts after a shared list such as bookY.
void applyEdits(Boxes &b, const QStringList &edits)
{
    for (const QString &edit : edits) {
        // The split is at the first equals sign and the rest is the value, so "txtRBookEntry="
        // empties the box. An entry needs that sign: without one, left(-1) and mid(0) would both
        // give the whole entry, as name and as text.
        const qsizetype eq = edit.indexOf(u'=');
        b.setText(edit.left(eq), edit.mid(eq + 1));
    }
}

// The three arguments of validateChallan, kept together so that applyEdits and applySettings can
// change them between baseCase and the call.
struct Case
{
    Boxes boxes;
    CheckContext context;
    CheckLookups lookups;
};

// A submitted, unmatched challan of a Company deductor being modified, and a challan being added by a Central
// Government deductor; both pass every check as they stand.
Case baseCase(const QString &kind, int year, Generation generation = Generation::Newer)
{
    Case c;
    c.context.layout = Layout { generation, QStringLiteral("26Q"), year, 1 };
    // The clock is part of the context, so results do not depend on the day the tests run. For
    // 2011 the year starts on 01/04/2011, the quarter ends on 30/06/2011 and now is noon on
    // 15/07/2011, which makes 15/07 today and 16/07 tomorrow for the date rows. A row that moves
    // the year must move its dates too.
    c.context.finYearStart = QDate(year, 4, 1);
    c.context.quarterEnd = QDate(year, 6, 30);
    c.context.now = QDateTime(QDate(year, 7, 15), QTime(12, 0));
    // The whole snapshot is filled first, with empty texts and the open state the layout gives, so
    // a rule that reads a box no edit mentions finds an empty text. The texts of the case come on
    // top afterwards.
    for (const QString &name : snapshotNames())
        c.boxes.set(name, Box { QString(), correctionBoxOpen(name, c.context.layout), false });
    // Any kind other than "modify" builds the challan being added, so a misspelt base name in a
    // table row is not reported.
    if (kind == QLatin1String("modify")) {
        c.context.deductorCategory = QStringLiteral("K");
        // The 800 equals txtTotDed below and is less than both the submitted tax of 1000 and the
        // corrected 1200, so step 6 has nothing to object to. The rows with "allocated=5000" go
        // beyond both. The corrected section stays empty here, and the rows of steps 10 and 13
        // build on that.
        c.lookups.allocatedPerDeductee = Currency::fromUnits(800);
        applyEdits(c.boxes,
                   { "txtBookEntry=N", "txtRBookEntry=N", "txtChallanNo=12", "txtBsrCode=0510308", "cmbTdsCode_0=194",
                     "txtTds=1000", "txtRTdsAmt=1200", "txtTotAmt=1000", "txtTotDed=800", "txtBal=200",
                     "cmbNilChln=N" });
    } else {
        c.context.addMode = true;
        c.context.deductorCategory = QStringLiteral("A");
        applyEdits(c.boxes,
                   { "txtRBookEntry=N", "txtRSerialNo=12345", "txtRBsrCode=0510308",
                     QStringLiteral("mskRPayDate=15/05/%1").arg(year), "cmbTdsCode_1=194", "txtRTdsAmt=1000",
                     "txtRSurcharge=0", "txtREduCess=0", "txtRInterest=0", "txtROthers=0", "txtRFees=0",
                     "txtRIntAsPerDed=0", "txtROthAsPerDed=0", "txtRChequeNo=123456", "cmbNilChln=N" });
    }
    return c;
}

// Settings of a case: "add=1", "matched=1", "cat=K", "allocated=5000", "added=1", "corrected=1",
// "saved=1000", "locked=1".
void applySettings(Case &c, const QStringList &settings)
{
    // For "added", "corrected" and "locked" the key alone switches the flag on and the value is
    // not read, so a row leaves the setting out to keep it off. "add" and "matched" do compare the
    // value with "1". An unknown key ends the program through qFatal, so a typing error cannot
    // turn into a row that passes.
    for (const QString &setting : settings) {
        const QString key = setting.section(u'=', 0, 0);
        const QString value = setting.section(u'=', 1);
        if (key == QLatin1String("add"))
            c.context.addMode = value == QLatin1String("1");
        else if (key == QLatin1String("matched"))
            c.context.matched = value == QLatin1String("1");
        else if (key == QLatin1String("cat"))
            c.context.deductorCategory = value;
        else if (key == QLatin1String("allocated"))
            c.lookups.allocatedPerDeductee = Currency::parse(value);
        else if (key == QLatin1String("added"))
            c.lookups.addedChallan = true;
        else if (key == QLatin1String("corrected"))
            c.lookups.hasCorrectionRow = true;
        else if (key == QLatin1String("saved"))
            c.context.savedCorrectedTotal = Currency::parse(value);
        else if (key == QLatin1String("locked"))
            c.boxes.setDateLocked(true);
        else
            qFatal("unknown setting %s", qPrintable(key));
    }
}

// The challan the boxes show as a record keyed by the registry (the texts as they stand), and what the screen
// shows beside it.
amendara::CorrectionRecord recordOf(const Boxes &b)
{
    amendara::CorrectionRecord record(amendara::fields::Table::Challan);
    // A field can have a submitted control, a corrected one, both or neither, so the two sides are
    // tested separately. checkRecord gets only this record, the facts from factsOf, the context
    // and the lookups: a box that a check reads has to reach it through the registry or through
    // factsOf, or the comparison in verifyChecks can fail.
    for (const amendara::fields::Field &f : amendara::fields::tableInfo(amendara::fields::Table::Challan).fields) {
        if (f.submittedControl)
            record.setSubmitted(QLatin1StringView(f.key), b.text(QLatin1String(f.submittedControl)));
        if (f.correctedControl)
            record.setCorrected(QLatin1StringView(f.key), b.text(QLatin1String(f.correctedControl)));
    }
    return record;
}

ShownFacts factsOf(const Boxes &b)
{
    // The values are given by position and must stay in the order in which ShownFacts takes them.
    // Five of the six are box texts, so a swapped pair is easy to miss when reading.
    return ShownFacts { b.text(box::lblChallanMatchingIndicator),
                        b.text(box::lblChallanMatchingIndicatorS),
                        b.text(box::txtTotDed),
                        b.text(box::txtTotAmt),
                        b.text(box::txtBal),
                        b.dateLocked() };
}

// The order of the messages is kept, because verifyChecks joins the texts with a bar and compares
// the result with a single column. Step 14 is the row with two of them.
QStringList messageTexts(const Verdict &v)
{
    QStringList texts;
    for (const Message &m : v.messages)
        texts << m.text;
    return texts;
}

QStringList openCorrectionControls(const Boxes &b)
{
    QStringList open;
    for (const QString &name : snapshotNames()) {
        // The prefix finds most correction boxes; the section, the payment date and the
        // nil-challan choice are named differently and are listed by hand. A new correction box
        // without the prefix has to be added here, or the status tables will not notice whether it
        // is open.
        const bool correction = name.startsWith(QLatin1String("txtR")) || name == box::cmbTdsCode1
            || name == box::mskRPayDate || name == box::cmbNilChln;
        // The date has two separate states, enabled and locked, and counts as open only when it is
        // enabled and not locked. Without the second condition, an enabled but locked date would
        // be listed as open for a matched challan.
        if (correction && b.enabled(name) && !(name == box::mskRPayDate && b.dateLocked()))
            open << name;
    }
    // The expected lists are compared element by element, so they must be written in this sorted
    // order. The sort is case-sensitive, which is why txtRminorHead stands after txtRTdsAmt.
    open.sort();
    return open;
}

} // namespace

// The tests work on a Boxes snapshot and the rule functions, with no window. A slot ending in
// _data fills the table for the slot of the same name, and Qt Test runs that slot once per row.
// Helpers stand in the plain private section, because a private slot would be run as a test of its
// own.
class TestChallanRules : public QObject
{
    Q_OBJECT

private slots:
    void matchingStatusTable_data()
    {
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("deletable");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortCaption");
        // An empty indicator is the one status here that leaves Delete enabled, and it has neither
        // caption. Any other text, even an unknown one, closes Delete.
        QTest::newRow("none") << "" << 2011 << true << false << ""
                              << "";
        QTest::newRow("M 2012") << "M" << 2012 << false << true
                                << "Challan Matched. Only Section / Interest allocated / other Amt allocated can be "
                                   "modified."
                                << "Challan Matched.";
        // From 2012 to 2013 the caption for M loses the word Section, in step with
        // modifyOpensByStatus, where a matched challan of 2013 no longer opens cmbTdsCode_1. The
        // caption for O still has the word in 2014, so the two indicators need separate texts.
        QTest::newRow("M 2013") << "M" << 2013 << false << true
                                << "Challan Matched. Only Interest allocated / other Amt allocated can be modified."
                                << "Challan Matched.";
        QTest::newRow("P") << "P" << 2011 << false << true << "Challan Provisionally Booked. Editing not allowed"
                           << "Challan Matched.";
        QTest::newRow("O") << "O" << 2014 << false << true
                           << "Challan OverBooked. Only Section/Interest allocated/other Amt allocated can be modified."
                           << "Challan Matched.";
        QTest::newRow("U") << "U" << 2011 << false << false << "Challan Not Matched"
                           << "Challan Unmatched.";
        // The comparison is case-sensitive: "m" falls through to the same result as "U" instead of
        // counting as matched.
        QTest::newRow("lower-case m is no match") << "m" << 2011 << false << false << "Challan Not Matched"
                                                  << "Challan Unmatched.";
    }
    void matchingStatusTable()
    {
        QFETCH(QString, indicator);
        QFETCH(int, year);
        const MatchingStatus s = matchingStatus(indicator, newer(QStringLiteral("26Q"), year));
        // Modify stays enabled for each status in the table, so it has no column. What may be
        // edited is narrowed later, by enterModify and applyStatusLock.
        QVERIFY(s.modifyEnabled);
        QTEST(s.deleteEnabled, "deletable");
        QTEST(s.matched, "matched");
        QTEST(s.caption, "caption");
        QTEST(s.shortCaption, "shortCaption");
    }

    void sectionCodesByFormAndYear_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // Only the length and the last code are pinned, so a changed code in the middle of a list
        // would go unnoticed. For 27Q the list grows by one in 2011 and again in 2012, each time
        // at the end.
        QTest::newRow("26Q 2011") << "26Q" << 2011 << 1 << 15 << "2AA";
        QTest::newRow("27Q 2010") << "27Q" << 2010 << 1 << 6 << "96D";
        QTest::newRow("27Q 2011") << "27Q" << 2011 << 1 << 7 << "4LB";
        QTest::newRow("27Q 2012") << "27Q" << 2012 << 1 << 8 << "4LC";
        QTest::newRow("24Q") << "24Q" << 2015 << 4 << 2 << "92B";
        QTest::newRow("27EQ 2012 Q1") << "27EQ" << 2012 << 1 << 9 << "I";
        QTest::newRow("27EQ 2012 Q2") << "27EQ" << 2012 << 2 << 11 << "K";
        // With 27EQ the two extra codes start in quarter 2 of 2012. This row has quarter 1 but a
        // later year and still expects 11, so year and quarter must be compared together; a test
        // of the quarter alone would give 9 here.
        QTest::newRow("27EQ 2013 Q1") << "27EQ" << 2013 << 1 << 11 << "K";
    }
    void sectionCodesByFormAndYear()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        const QStringList codes = sectionCodes(newer(form, year, quarter));
        QTEST(int(codes.size()), "count");
        QTEST(codes.last(), "last");
    }

    void listColumnsByYear()
    {
        // The newer screen has 17 columns in 2011, ends with Fees in 2012 and has 19 in 2013,
        // where the last one is MinorHead. The older layout below stays at 17 even in 2014.
        QCOMPARE(listHeaders(newer(QStringLiteral("26Q"), 2011)).size(), 17);
        QCOMPARE(listHeaders(newer(QStringLiteral("26Q"), 2012)).last(), QStringLiteral("Fees"));
        QCOMPARE(listHeaders(newer(QStringLiteral("26Q"), 2013)).size(), 19);
        QCOMPARE(listColumns(newer(QStringLiteral("26Q"), 2013)).last(), QStringLiteral("MinorHead"));
        QCOMPARE(listHeaders(newer(QStringLiteral("27EQ"), 2013)).at(1), QStringLiteral("Tcs Code"));
        // This local variable hides the function older() for the rest of the test.
        const Layout older { Generation::Older, QStringLiteral("26Q"), 2014, 1 };
        QCOMPARE(listHeaders(older).size(), 17);
        QCOMPARE(sectionCodes(older).last(), QStringLiteral("94L"));
    }

    void numbers()
    {
        QCOMPARE(plainText(Currency::fromUnits(1500)), QStringLiteral("1500"));
        // plainText drops trailing zeros of the fraction and puts in no thousands separator, so
        // 1500.50 becomes 1500.5. Expected box texts must be written in that form, not with two
        // decimals.
        QCOMPARE(plainText(Currency::parse(u"1500.50")), QStringLiteral("1500.5"));
        QCOMPARE(plainText(Currency()), QStringLiteral("0"));
        QCOMPARE(plainText(Currency::parse(u"-3.25")), QStringLiteral("-3.25"));
        // numberValue skips leading blanks and stops at the first character that is no part of a
        // number, so " 12abc" counts 12. A text with no number counts 0 and is not reported as an
        // error, so blank amounts can be summed without a test beforehand.
        QCOMPARE(numberValue(QStringLiteral(" 12abc")), Currency::fromUnits(12));
        QCOMPARE(numberValue(QStringLiteral("abc")), Currency());
    }

    // The fee counts in the totals from 2012-13; empty correction boxes count 0, not as submitted.
    void totalsAndAllocatableAmount()
    {
        for (int year : { 2011, 2012 }) {
            Boxes b;
            applyEdits(b,
                       { "txtTds=1000", "txtFees=200", "txtRTdsAmt=", "txtRInterest=500", "txtRFees=50",
                         "txtIntAsPerDed=100", "txtROthAsPerDed=40" });
            // Here a blank correction does fall back on the submitted amount, unlike in the
            // totals: 1000 tax plus 500 corrected interest, less 100 and 40 allocated, gives 1360.
            // The fee is left out in both years. The call also writes txtTot and txtRTot, so the
            // two comparisons below must come after it.
            const Currency allocatable = allocatableAmount(b, newer(QStringLiteral("26Q"), year));
            QCOMPARE(allocatable, Currency::fromUnits(1000 + 500 - 100 - 40));
            QCOMPARE(b.text(box::txtTot), year == 2011 ? QStringLiteral("1000") : QStringLiteral("1200"));
            // The corrected tax is blank and counts 0, so the total is the interest of 500 alone,
            // plus the fee of 50 from 2012 on. The submitted total goes from 1000 to 1200 in the
            // same way.
            QCOMPARE(b.text(box::txtRTot), year == 2011 ? QStringLiteral("500") : QStringLiteral("550"));
        }
    }

    void nilChallanRule()
    {
        const Layout layout = newer(QStringLiteral("26Q"), 2012);
        Boxes b;
        applyEdits(b,
                   { "cmbNilChln=Y", "txtRTdsAmt=100", "txtRFees=5", "txtRTVoucher=12345", "txtBal=7",
                     "mskRPayDate=30/06/2012", "txtRminorHead=200" });
        // With Y the rule empties and closes the amount boxes and empties the balance, but keeps
        // the voucher number and the date. The corrected total is worked out again and shows 0,
        // not an empty text.
        applyNilRule(b, layout);
        for (const QString &name : { box::txtRTdsAmt, box::txtRFees, box::txtBal })
            QCOMPARE(b.text(name), QString());
        QVERIFY(!b.enabled(box::txtRTdsAmt));
        QVERIFY(!b.enabled(box::txtRFees));
        QCOMPARE(b.text(box::txtRTVoucher), QStringLiteral("12345"));
        QCOMPARE(b.text(box::mskRPayDate), QStringLiteral("30/06/2012"));
        QCOMPARE(b.text(box::txtRTot), QStringLiteral("0"));
        b.setText(box::cmbNilChln, QStringLiteral("N"));
        // The lock is set by hand, so that the next call shows that going back to N releases it as
        // well as opening the boxes again.
        b.setDateLocked(true);
        applyNilRule(b, layout);
        QVERIFY(b.enabled(box::txtRTdsAmt) && b.enabled(box::txtRFees) && b.enabled(box::txtRChequeNo));
        QVERIFY(!b.dateLocked());
        // The same N closes the cheque box once the layout is of 2013, so which boxes N opens
        // depends on the year.
        applyNilRule(b, newer(QStringLiteral("26Q"), 2013));
        QVERIFY(!b.enabled(box::txtRChequeNo));
    }

    // What Modify leaves open, by status and year.
    void modifyOpensByStatus_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QStringList>("open");
        // A P challan is treated as matched and keeps the two allocation boxes open, and in 2011
        // the section too, although its caption says that editing is not allowed. The open boxes
        // follow from the matched flag and the year.
        QTest::newRow("provisionally booked 2011")
            << 2011 << "P" << QStringList { "cmbTdsCode_1", "txtRIntAsPerDed", "txtROthAsPerDed" };
        QTest::newRow("matched 2013") << 2013 << "M" << QStringList { "txtRIntAsPerDed", "txtROthAsPerDed" };
        QTest::newRow("unmatched 2011") << 2011 << "U"
                                        << QStringList { "cmbTdsCode_1",    "mskRPayDate",  "txtRBookEntry",
                                                         "txtRBsrCode",     "txtRChequeNo", "txtREduCess",
                                                         "txtRIntAsPerDed", "txtRInterest", "txtROthAsPerDed",
                                                         "txtROthers",      "txtRSerialNo", "txtRSurcharge",
                                                         "txtRTVoucher",    "txtRTdsAmt" };
        // Compared with 2011, the section and the cheque number are gone and the fee and the minor
        // head have come in, so the list has 14 names both times. cmbNilChln is collected by
        // openCorrectionControls but expected in no row, which means Modify must leave it closed.
        QTest::newRow("unmatched 2013 (fee and minor head, no cheque)")
            << 2013 << "U"
            << QStringList { "mskRPayDate",     "txtRBookEntry", "txtRBsrCode",     "txtREduCess",  "txtRFees",
                             "txtRIntAsPerDed", "txtRInterest",  "txtROthAsPerDed", "txtROthers",   "txtRSerialNo",
                             "txtRSurcharge",   "txtRTVoucher",  "txtRTdsAmt",      "txtRminorHead" };
    }
    void modifyOpensByStatus()
    {
        QFETCH(int, year);
        QFETCH(QString, indicator);
        const Layout layout = newer(QStringLiteral("26Q"), year);
        const MatchingStatus status = matchingStatus(indicator, layout);
        Boxes b;
        b.setText(box::cmbNilChln, QStringLiteral("N"));
        b.setText(box::txtRTdsAmt, QStringLiteral("1"));
        b.setText(box::lblChallanMatchingIndicator, status.caption);
        // The three calls work on the same snapshot one after the other: the correction column is
        // reset, Modify opens it, and the status lock is applied last. The assertion is on their
        // combined result, so a changed order would test something else.
        resetCorrectionColumn(b, layout);
        enterModify(b, status.deleteEnabled, layout);
        applyStatusLock(b, layout, status.matched, false);
        QTEST(openCorrectionControls(b), "open");
        // The date is locked exactly when the status is matched, which is why mskRPayDate is
        // missing from the P and M rows.
        QCOMPARE(b.dateLocked(), status.matched);
    }

    void allocationFitsTheBalance()
    {
        Boxes b;
        // The amount already allocated and the two corrected allocations must not exceed the
        // total: 800 + 600 + 400 is exactly 1800 and still fits, while one hundredth more does
        // not. The corrected total of 0 plays no part for a matched challan.
        applyEdits(b,
                   { "lblChallanMatchingIndicatorS=Challan Matched.", "txtTot=1800", "txtRTot=0", "txtTotDed=800",
                     "txtRIntAsPerDed=600", "txtROthAsPerDed=400" });
        QVERIFY(allocationFits(b));
        b.setText(box::txtROthAsPerDed, QStringLiteral("400.01"));
        QVERIFY(!allocationFits(b));
        // Unmatched: the corrected total when there is one.
        applyEdits(b, { "lblChallanMatchingIndicatorS=Challan Unmatched.", "txtRTot=2000" });
        // The sum is still 1800.01 from the step before. It is more than the submitted 1800 but
        // fits the corrected 2000, so it is the corrected total that counts here; at 1500 it no
        // longer does.
        QVERIFY(allocationFits(b));
        applyEdits(b, { "txtRTot=1500" });
        QVERIFY(!allocationFits(b));
    }

    void checks_data()
    {
        // A row states only what differs from its base case. The number at the start of its name
        // is the step expected to fail, and the step column holds 0 when the challan passes, even
        // if the name has a number. Such passing rows mark the edge of a check and belong with the
        // failing row beside them.
        checkColumns();
        const int none = ui::NoIcon, info = ui::Information, excl = ui::Exclamation, crit = ui::Critical;
        const QString amendara = QStringLiteral("Amendara"), zEza = QStringLiteral("zEza");
        QTest::newRow("modify passes") << "modify" << 2011 << QStringList() << QStringList() << 0 << "" << 0 << ""
                                       << "";
        QTest::newRow("add passes") << "add" << 2012 << QStringList() << QStringList() << 0 << "" << 0 << ""
                                    << "";
        QTest::newRow("2 empty book entry") << "add" << 2012 << QStringList { "txtRBookEntry=" } << QStringList() << 2
                                            << "Book Entry can be Y or N" << info << amendara << "";
        // The blank at the end belongs to the message and must stay, as the texts are compared
        // exactly. The last message of step 15 ends in the same way.
        QTest::newRow("3 minor head 300") << "modify" << 2013 << QStringList { "txtRminorHead=300" } << QStringList()
                                          << 3 << "Minor Head can be 200 or 400 " << info << amendara << "";
        QTest::newRow("3 minor head trimmed")
            << "modify" << 2013 << QStringList { "txtRminorHead= 200 " } << QStringList() << 0 << "" << 0 << ""
            << "";
        // The base deductor K may not have a book entry Y, as the row of step 11 shows. With
        // "cat=S" the Y is allowed, so the row fails for the box it is about. The step 4 rows need
        // the setting for the same reason.
        QTest::newRow("3 minor head with book entry")
            << "modify" << 2013 << QStringList { "txtRBookEntry=Y", "txtRminorHead=200" } << QStringList { "cat=S" }
            << 3 << "Minor Head should be blank" << info << amendara << "";
        // The step 4 rows build on each other, since one message is given at a time. First the BSR
        // code is missing, then it has 5 characters instead of 7, then the voucher has 4 instead
        // of 5. Only with both right do the serial number and the cheque number, which must be
        // blank, get their turn.
        QTest::newRow("4 BSR blank") << "modify" << 2011 << QStringList { "txtRBookEntry=Y" } << QStringList { "cat=S" }
                                     << 4 << "BSR Code cannot be blank" << none << ""
                                     << "";
        QTest::newRow("4 BSR length") << "modify" << 2011 << QStringList { "txtRBookEntry=Y", "txtRBsrCode=12345" }
                                      << QStringList { "cat=S" } << 4 << "BSR Code length is 7" << none << ""
                                      << "";
        QTest::newRow("4 voucher length")
            << "modify" << 2011 << QStringList { "txtRBookEntry=Y", "txtRBsrCode=1234567", "txtRTVoucher=1234" }
            << QStringList { "cat=S" } << 4 << "Transfer Voucher No length is 5" << none << ""
            << "";
        QTest::newRow("4 serial") << "modify" << 2011
                                  << QStringList { "txtRBookEntry=Y", "txtRBsrCode=1234567", "txtRTVoucher=12345",
                                                   "txtRSerialNo=1" }
                                  << QStringList { "cat=S" } << 4 << "Challan No must be blank" << none << ""
                                  << "";
        QTest::newRow("4 cheque") << "modify" << 2011
                                  << QStringList { "txtRBookEntry=Y", "txtRBsrCode=1234567", "txtRTVoucher=12345",
                                                   "txtRChequeNo=9" }
                                  << QStringList { "cat=S" } << 4 << "Chq No must be blank" << none << ""
                                  << "";
        QTest::newRow("5 voucher without book entry") << "modify" << 2011 << QStringList { "txtRTVoucher=12345" }
                                                      << QStringList() << 5 << "Tfr Voucher must be blank" << none << ""
                                                      << "";
        QTest::newRow("6 allocatable below allocated")
            << "modify" << 2011 << QStringList() << QStringList { "allocated=5000" } << 6
            << "Allocatable amt. should not be less than allocated amt" << crit << ""
            << "txtRTdsAmt";
        // The row above leaves the status label empty and is checked, while this one differs only
        // in the label and is skipped. In the newer screen an empty status therefore does not
        // switch step 6 off.
        QTest::newRow("6 skipped for an unmatched challan")
            << "modify" << 2011 << QStringList { "lblChallanMatchingIndicator=Challan Not Matched" }
            << QStringList { "allocated=5000" } << 0 << "" << 0 << ""
            << "";
        QTest::newRow("7 no calendar date") << "modify" << 2011 << QStringList { "mskRPayDate=31/02/2011" }
                                            << QStringList() << 7 << "Invalid Date" << none << ""
                                            << "mskRPayDate";
        // The limit for a challan without book entry is 1 April of the year before, here
        // 01/04/2011 for 2012. It is inclusive: 31/03/2011 fails and the next row passes with
        // 01/04/2011.
        QTest::newRow("7 add before previous April")
            << "add" << 2012 << QStringList { "mskRPayDate=31/03/2011" } << QStringList() << 7
            << "Date cannot less than 01/04/2011" << excl << zEza << "mskRPayDate";
        QTest::newRow("7 add on previous April")
            << "add" << 2012 << QStringList { "mskRPayDate=01/04/2011" } << QStringList() << 0 << "" << 0 << ""
            << "";
        // A book entry moves the limit up to the start of the year itself, 01/04/2012. The BSR
        // code and voucher are filled in and the serial and cheque numbers cleared only to satisfy
        // step 4, which would otherwise stop the row before the date is read.
        QTest::newRow("7 book entry before the year")
            << "add" << 2012 << QStringList { "txtRBookEntry=Y", "txtRBsrCode=1234567", "txtRTVoucher=12345",
                                              "txtRSerialNo=",   "txtRChequeNo=",       "mskRPayDate=31/03/2012" }
            << QStringList() << 7 << "Date cannot less than 01/04/2012" << excl << zEza << "mskRPayDate";
        QTest::newRow("7 modify, submitted N")
            << "modify" << 2011 << QStringList { "mskRPayDate=31/03/2010" } << QStringList() << 7
            << "Date cannot less than 01/04/2010" << excl << zEza << "mskRPayDate";
        QTest::newRow("7 tomorrow") << "modify" << 2011 << QStringList { "mskRPayDate=16/07/2011" } << QStringList()
                                    << 7 << "Date cannot Exceed the System Date" << excl << ""
                                    << "mskRPayDate";
        QTest::newRow("7 today") << "modify" << 2011 << QStringList { "mskRPayDate=15/07/2011" } << QStringList() << 0
                                 << "" << 0 << ""
                                 << "";
        // Step 5 refuses a voucher when the corrected book entry is N. Here the book entry is
        // empty and the challan matched, so the voucher gets past step 5 and it is step 8 that
        // finds both numbers filled.
        QTest::newRow("8 serial and voucher")
            << "modify" << 2011 << QStringList { "txtRBookEntry=", "txtRTVoucher=12345", "txtRSerialNo=12" }
            << QStringList { "matched=1" } << 8 << "Provide either Challan Sr No / T Voucher No" << none << ""
            << "";
        QTest::newRow("9 BSR") << "modify" << 2011 << QStringList { "txtRBsrCode=123" } << QStringList() << 9
                               << "Invalid BSR" << none << ""
                               << "";
        QTest::newRow("10 blank surcharge") << "add" << 2012 << QStringList { "txtRSurcharge=" } << QStringList() << 10
                                            << "Surcharge Can not Be Empty" << excl << zEza << "txtRSurcharge";
        QTest::newRow("10 blank section") << "add" << 2012 << QStringList { "cmbTdsCode_1=" } << QStringList() << 10
                                          << "Section Code Can not Be Empty" << excl << zEza << "cmbTdsCode_1";
        QTest::newRow("10 blank date") << "add" << 2012 << QStringList { "mskRPayDate=" } << QStringList() << 10
                                       << "Date of Payment Can not Be Empty" << excl << zEza << "mskRPayDate";
        // A challan being modified may leave corrections blank, as the base case does, unless it
        // was itself added by a correction; then the required boxes apply as for a new one. The
        // base also leaves the date, BSR code and surcharge empty, but only the section is named,
        // so the step stops at the first blank it meets.
        QTest::newRow("10 modifying an added challan")
            << "modify" << 2011 << QStringList() << QStringList { "added=1" } << 10 << "Section Code Can not Be Empty"
            << excl << zEza << "cmbTdsCode_1";
        QTest::newRow("10 nothing deposited") << "add" << 2012 << QStringList { "txtRTdsAmt=0" } << QStringList() << 10
                                              << "Total Tax Deposited Cannot be 0" << excl << ""
                                              << "txtRTdsAmt";
        // The tax of 0 alone fails in the row above. In 2012 the corrected total includes the fee,
        // so 5 is enough; the older screen has the opposite row.
        QTest::newRow("10 the fee alone is a deposit")
            << "add" << 2012 << QStringList { "txtRTdsAmt=0", "txtRFees=5" } << QStringList() << 0 << "" << 0 << ""
            << "";
        // A small y is taken as a book entry here, so the company is refused just as with a
        // capital letter.
        QTest::newRow("11 book entry for a company")
            << "modify" << 2011 << QStringList { "txtRBookEntry=y" } << QStringList { "matched=1" } << 11
            << "'Y' is allowed only for Central & State Government Deductor" << crit << ""
            << "txtRBookEntry";
        QTest::newRow("12 nil challan off the quarter end")
            << "add" << 2012 << QStringList { "cmbNilChln=Y", "mskRPayDate=15/06/2012" } << QStringList() << 12
            << "For Nil Challan [Date on which tax deposited] should be last date of quarter." << crit << ""
            << "mskRPayDate";
        // The date is the same 15/06/2012 that fails above, against a quarter end of 30/06/2012. A
        // locked date is not held to the quarter end.
        QTest::newRow("12 nil challan, date locked")
            << "add" << 2012 << QStringList { "cmbNilChln=Y", "mskRPayDate=15/06/2012" } << QStringList { "locked=1" }
            << 0 << "" << 0 << ""
            << "";
        QTest::newRow("12 nil challan on the quarter end")
            << "add" << 2012 << QStringList { "cmbNilChln=Y", "mskRPayDate=30/06/2012" } << QStringList() << 0 << ""
            << 0 << ""
            << "";
        // Choosing the section that was submitted, with no balance left, is refused. The base case
        // has a balance of 200, so a row for this step must set it to 0.
        QTest::newRow("13 section unchanged, no balance")
            << "modify" << 2011 << QStringList { "cmbTdsCode_1=194", "txtBal=0" } << QStringList() << 13
            << "Please Enter Valid Section-Code" << crit << ""
            << "cmbTdsCode_1";
        QTest::newRow("13 matched challan without a change")
            << "modify" << 2013 << QStringList { "txtBal=0" } << QStringList { "matched=1" } << 13
            << "Please Enter Valid Section-Code" << crit << ""
            << "cmbTdsCode_1";
        // A correction already stored for the challan lets it through with nothing changed on the
        // screen; without one, the same boxes fail in the row above.
        QTest::newRow("13 matched challan with a stored correction")
            << "modify" << 2013 << QStringList { "txtBal=0" } << QStringList { "matched=1", "corrected=1" } << 0 << ""
            << 0 << ""
            << "";
        // The challan is unmatched, so the corrected total of 1800 is the limit: 800 + 600 + 500
        // makes 1900. Either allocation alone would fit, at 1400 or 1300, yet both are reported,
        // and verifyChecks expects both to be set back to 0.
        QTest::newRow("14 both allocations too large")
            << "modify" << 2011
            << QStringList { "lblChallanMatchingIndicator=Challan Not Matched",
                             "lblChallanMatchingIndicatorS=Challan Unmatched.", "txtRTdsAmt=1800",
                             "txtRIntAsPerDed=600", "txtROthAsPerDed=500" }
            << QStringList() << 14
            << "Interest Allocated cannot be greater then balance|"
               "Other Allocated amount cannot be greater then balance"
            << none << ""
            << "";
        QTest::newRow("15 increase beyond the pending balance")
            << "modify" << 2011 << QStringList { "lblChallanMatchingIndicatorS=Challan Matched." }
            << QStringList { "matched=1", "saved=1000" } << 15
            << "Increase in [Amt allocated as per deductee] is greater then [TIN Pending Balance] " << none << ""
            << "";
        // The only difference from the row above is the saved total: 1000 fails, while 1200, the
        // same as txtRTdsAmt, passes.
        QTest::newRow("15 within the pending balance")
            << "modify" << 2011 << QStringList { "lblChallanMatchingIndicatorS=Challan Matched." }
            << QStringList { "matched=1", "saved=1200" } << 0 << "" << 0 << ""
            << "";
    }
    void checks() { verifyChecks(Generation::Newer); }

    // The older screen's checks where they part from the newer one's: the book entry may stay empty and leaves
    // the bank details blank, the allocatable amount only for a challan with matched status, a corrected "N"
    // book entry dated from 1 April of the previous year, no fee, and the year switches of 2010-11 whatever the
    // year.
    void olderChecks_data()
    {
        checkColumns();
        const int none = ui::NoIcon, excl = ui::Exclamation, crit = ui::Critical;
        const QString zEza = QStringLiteral("zEza");
        // The older screen wants the bank details empty for a book entry, where the newer one
        // requires a BSR code. The list clears what the add case fills in. Rows take a copy before
        // appending, because the list is const and shared.
        const QStringList bookY { "txtRBookEntry=Y", "txtRBsrCode=", "txtRSerialNo=", "txtRChequeNo=" };
        QTest::newRow("modify passes") << "modify" << 2009 << QStringList() << QStringList() << 0 << "" << 0 << ""
                                       << "";
        QTest::newRow("add passes") << "add" << 2009 << QStringList() << QStringList() << 0 << "" << 0 << ""
                                    << "";
        QTest::newRow("2 empty book entry passes")
            << "add" << 2009 << QStringList { "txtRBookEntry=" } << QStringList() << 0 << "" << 0 << ""
            << "";
        QTest::newRow("2 book entry X") << "modify" << 2009 << QStringList { "txtRBookEntry=X" } << QStringList() << 2
                                        << "Book Entry can be Y or N" << none << ""
                                        << "";
        QTest::newRow("4 BSR must be blank")
            << "modify" << 2009 << QStringList { "txtRBookEntry=Y", "txtRBsrCode=0510308" } << QStringList { "cat=S" }
            << 4 << "BSR Code must be blank" << none << ""
            << "";
        QTest::newRow("4 a voucher alone passes")
            << "modify" << 2009 << QStringList { "txtRBookEntry=Y", "txtRTVoucher=12345" } << QStringList { "cat=S" }
            << 0 << "" << 0 << ""
            << "";
        // Both numbers are filled but only the challan number is reported: the step ends at its
        // first message.
        QTest::newRow("4 serial and cheque")
            << "modify" << 2009 << QStringList { "txtRBookEntry=Y", "txtRSerialNo=1", "txtRChequeNo=9" }
            << QStringList { "cat=S" } << 4 << "Challan No must be blank" << none << ""
            << "";
        QTest::newRow("4 cheque, 2014") << "modify" << 2014 << QStringList { "txtRBookEntry=Y", "txtRChequeNo=9" }
                                        << QStringList { "cat=S" } << 4 << "Chq No must be blank" << none << ""
                                        << "";
        QTest::newRow("6 skipped without status")
            << "modify" << 2009 << QStringList() << QStringList { "allocated=5000" } << 0 << "" << 0 << ""
            << "";
        QTest::newRow("6 skipped when unmatched")
            << "modify" << 2009 << QStringList { "lblChallanMatchingIndicatorS=Challan Unmatched." }
            << QStringList { "allocated=5000" } << 0 << "" << 0 << ""
            << "";
        // Step 6 needs a matched status here, so the row gives both the short caption and the
        // matched flag. The two rows above show that neither an empty nor an unmatched status is
        // checked.
        QTest::newRow("6 made when matched")
            << "modify" << 2009 << QStringList { "lblChallanMatchingIndicatorS=Challan Matched." }
            << QStringList { "allocated=5000", "matched=1" } << 6
            << "Allocatable amt. should not be less than allocated amt" << crit << ""
            << "txtRTdsAmt";
        // The submitted entry is Y and the corrected one stays N from the base case, and the limit
        // is still 1 April of the year before. It is the corrected entry that decides.
        QTest::newRow("7 modify N before previous April")
            << "modify" << 2009 << QStringList { "txtBookEntry=Y", "mskRPayDate=31/03/2008" } << QStringList() << 7
            << "Date cannot less than 01/04/2008" << excl << zEza << "mskRPayDate";
        QTest::newRow("7 modify N on previous April")
            << "modify" << 2009 << QStringList { "txtBookEntry=Y", "mskRPayDate=01/04/2008" } << QStringList() << 0
            << "" << 0 << ""
            << "";
        // The same date, 31/03/2009, passes when a book entry is modified and fails in the next
        // row when one is added, so the lower limit for Y holds only for an added challan in the
        // older screen.
        QTest::newRow("7 modify Y before the year") << "modify" << 2009
                                                    << (QStringList(bookY) << "txtBookEntry=Y"
                                                                           << "mskRPayDate=31/03/2009")
                                                    << QStringList { "cat=S" } << 0 << "" << 0 << ""
                                                    << "";
        QTest::newRow("7 add Y before the year")
            << "add" << 2009 << (QStringList(bookY) << "mskRPayDate=31/03/2009") << QStringList() << 7
            << "Date cannot less than 01/04/2009" << excl << zEza << "mskRPayDate";
        // The year 2014 is chosen because the newer screen has closed the cheque box by then; here
        // the number is still required.
        QTest::newRow("10 cheque required, 2014")
            << "add" << 2014 << QStringList { "txtRChequeNo=" } << QStringList() << 10 << "Cheque No Can not Be Empty"
            << excl << zEza << "txtRChequeNo";
        QTest::newRow("10 a fee is no deposit")
            << "add" << 2012 << QStringList { "txtRTdsAmt=0", "txtRFees=5" } << QStringList() << 10
            << "Total Tax Deposited Cannot be 0" << excl << ""
            << "txtRTdsAmt";
        QTest::newRow("13 section unchanged, 2014")
            << "modify" << 2014 << QStringList { "cmbTdsCode_1=194", "txtBal=0" } << QStringList() << 13
            << "Please Enter Valid Section-Code" << crit << ""
            << "cmbTdsCode_1";
    }
    void olderChecks() { verifyChecks(Generation::Older); }

    // The older screen's lists, captions and Modify, whatever the year.
    void olderScreenConfiguration()
    {
        // The two years lie on either side of the newer screen's switches between 2011 and 2013.
        // The same expectations for both show that the older generation does not look at the year.
        for (int year : { 2007, 2014 }) {
            QCOMPARE(listHeaders(older(QStringLiteral("26Q"), year)).size(), 17);
            QCOMPARE(listColumns(older(QStringLiteral("26Q"), year)).last(), QStringLiteral("OthsAllot"));
            QCOMPARE(sectionCodes(older(QStringLiteral("26Q"), year)).size(), 14);
            QCOMPARE(sectionCodes(older(QStringLiteral("27Q"), year)).last(), QStringLiteral("96D"));
            QCOMPARE(sectionCodes(older(QStringLiteral("27EQ"), year, 2)).last(), QStringLiteral("I"));
            QCOMPARE(sectionCodes(older(QStringLiteral("24Q"), year)).size(), 2);
            QCOMPARE(matchingStatus(QStringLiteral("M"), older(QStringLiteral("26Q"), year)).caption,
                     QStringLiteral(
                         "Challan Matched. Only Section / Interest allocated / other Amt allocated can be modified."));
            const MatchingStatus unmatched = matchingStatus(QStringLiteral("X"), older(QStringLiteral("26Q"), year));
            QCOMPARE(unmatched.caption, QStringLiteral("Challan Unmatched"));
            QCOMPARE(unmatched.shortCaption, QStringLiteral("Challan Unmatched."));

            // Modify opens the corrected book entry only for an unmatched challan.
            for (const QString &indicator : { QString(), QStringLiteral("X") }) {
                const Layout layout = older(QStringLiteral("26Q"), year);
                const MatchingStatus status = matchingStatus(indicator, layout);
                Boxes b;
                b.setText(box::cmbNilChln, QStringLiteral("N"));
                b.setText(box::lblChallanMatchingIndicator, status.caption);
                resetCorrectionColumn(b, layout);
                enterModify(b, status.deleteEnabled, layout);
                applyStatusLock(b, layout, status.matched, false);
                // An empty indicator leaves Delete enabled and the book entry closed; the unknown
                // "X" counts as unmatched and opens it. The newer screen has no such row for an
                // empty indicator.
                QCOMPARE(b.enabled(box::txtRBookEntry), !indicator.isEmpty());
                QVERIFY(b.enabled(box::txtRChequeNo) && b.enabled(box::cmbTdsCode1));
                QVERIFY(!b.enabled(box::txtRFees) && !b.enabled(box::txtRminorHead));
            }
        }
    }

private:
    // The columns of a table of checks: the base case, its year, the boxes it changes, its other settings, and
    // the step that fails with its message, icon, title and focus.
    static void checkColumns()
    {
        // Values are streamed into a row by position, so the order and types here must match each
        // row of both check tables. The names must match the QFETCH variables and the QTEST texts
        // in verifyChecks; Qt Test looks them up only at run time.
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
    }

    void verifyChecks(Generation generation)
    {
        QFETCH(QString, base);
        QFETCH(int, year);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, settings);
        Case c = baseCase(base, year, generation);
        // The edits come before computeTotals, because the checks read totals worked out from the
        // changed boxes. Validating before that call would leave the totals of the snapshot empty
        // or out of date.
        applyEdits(c.boxes, edits);
        applySettings(c, settings);
        computeTotals(c.boxes, c.context.layout);
        const Verdict v = validateChallan(c.boxes, c.context, c.lookups);
        const QStringList texts = messageTexts(v);
        QTEST(v.step, "step");
        QCOMPARE(v.passed, v.step == 0);
        QTEST(texts.join(u'|'), "message");
        // A passing challan has no message to take an icon or title from, so 0 and an empty text
        // stand in and match the passing rows. The isEmpty test also keeps first() from being
        // called on an empty list.
        QTEST(v.messages.isEmpty() ? 0 : int(v.messages.first().icon), "icon");
        QTEST(v.messages.isEmpty() ? QString() : v.messages.first().title, "title");
        QTEST(v.focus, "focus");
        // No row of either table may lead to a question; that case has a test of its own,
        // zeroDepositIsAsked.
        QVERIFY(!v.confirm);
        if (v.step == 14) {
            QCOMPARE(v.boxes.text(box::txtRIntAsPerDed), QStringLiteral("0"));
            QCOMPARE(v.boxes.text(box::txtROthAsPerDed), QStringLiteral("0"));
        }
        // The same challan as a record (an import's row) passes or fails the same way.
        const Verdict fromRecord = checkRecord(recordOf(c.boxes), factsOf(c.boxes), c.context, c.lookups);
        QCOMPARE(fromRecord.step, v.step);
        QCOMPARE(messageTexts(fromRecord), texts);
        QCOMPARE(fromRecord.focus, v.focus);
        QCOMPARE(fromRecord.boxes.text(box::txtRIntAsPerDed), v.boxes.text(box::txtRIntAsPerDed));
    }

private slots:
    // A submitted challan whose corrected amounts are all 0 becomes a nil challan before the checks read it, and
    // its saving is asked for.
    void zeroDepositIsAsked()
    {
        Case c = baseCase(QStringLiteral("modify"), 2011);
        // The remaining corrected amounts are blank and count 0, so the corrected total is 0. The
        // date is the quarter end, because the challan becomes a nil challan and step 12 would
        // refuse another day.
        applyEdits(c.boxes, { "txtRTdsAmt=0", "txtRSurcharge=0", "mskRPayDate=30/06/2011" });
        computeTotals(c.boxes, c.context.layout);
        const Verdict v = validateChallan(c.boxes, c.context, c.lookups);
        QVERIFY(v.passed);
        // Passing and asking go together: confirm is set on a verdict that has passed, and saving
        // depends on the answer. This line must stay above the two that read through confirm,
        // since QVERIFY leaves the test when it is empty.
        QVERIFY(v.confirm);
        QCOMPARE(v.confirm->text, QStringLiteral("TDS Deposited amount is 0.00. Do you want to Save this record?"));
        QCOMPARE(v.confirm->icon, ui::Information);
        // The switch to Y and its effects, the emptied and closed amount box, are read from the
        // verdict's own boxes; a caller that goes on with its earlier snapshot would miss them.
        QCOMPARE(v.boxes.text(box::cmbNilChln), QStringLiteral("Y"));
        QCOMPARE(v.boxes.text(box::txtRTdsAmt), QString());
        QVERIFY(!v.boxes.enabled(box::txtRTdsAmt));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
AMENDARA_TEST(TestChallanRules)
#include "tst_challanrules.moc"
