// The challan screen driven as a user drives it, on small statements: what it shows for submitted, corrected
// and added challans, the matching status, Modify / Save, Add / Save, Delete with the renumbering, Cancel and
// Exit, the entry aids, and the correction file the saved challans give (C2 and C9 batches against golden
// files).

#include "challanfixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "testmain.h"
#include "testpaths.h"
#include "writer/correctionwriter.h"
#include "writer/createfile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace amendara;
using namespace challantest;
namespace ui = platform::ui;

namespace {

// The correction file of the open statement, as the writer builds it, with the utility's name neutral.
QStringList writeCorrectionFile()
{
    // The writer takes its context from global settings, so these must be set before
    // statementContextFromSettings is called. Fixed values keep the output the same from run to
    // run, as a golden file needs. The creation date falls on 10 January after the start of the
    // financial year, so a 2011-12 statement gives 10 January 2012.
    gParamYear = gFinYear;
    gPrnNo = QStringLiteral("123456789012345");
    gFileCreationDate = QDate(gFinYearStart.year() + 1, 1, 10);
    const writer::StatementContext ctx = writer::statementContextFromSettings();
    QStringList lines;
    // The writer hands over one line at a time through the callback. A QStringView does not own
    // its text, so each line is copied with toString before it is kept. The lambda holds a
    // reference to lines, which must therefore outlive the writer.
    writer::CorrectionWriter w(gDb, ctx, writer::readDeductorRow(gDb, false),
                               [&lines](QStringView line) { lines << line.toString(); });
    w.write(writer::planBatches(gDb, ctx));
    // Done after writing, on the whole list, so the golden files stay valid whatever name
    // preparingUtility returns.
    for (QString &line : lines)
        line.replace(writer::preparingUtility(), QStringLiteral("@UTILITY@"));
    return lines;
}

// Compares with tests/challan/golden/<name>.txt; AMENDARA_UPDATE_GOLDEN=1 writes the file instead.
QString compareGolden(const QString &name, const QStringList &lines)
{
    // The callers pass the name with its .txt ending, so nothing is appended here. The result is
    // an empty string on a match and otherwise a message for QVERIFY2 to print.
    const QString path = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/challan/golden/") + name;
    QFile file(path);
    // An unset variable reads as 0, so the normal run compares. In update mode the function
    // returns an empty string after writing, which lets the calling test pass without any
    // comparison.
    if (qEnvironmentVariableIntValue("AMENDARA_UPDATE_GOLDEN") == 1) {
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + path;
        // No text mode is used, so line ends are a bare newline on every platform and the golden
        // files do not differ between systems. A last newline closes the final line.
        file.write(lines.join(u'\n').toLatin1() + '\n');
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + path;
    // SkipEmptyParts removes the empty piece that the final newline would leave. It also drops
    // blank lines inside the file, so the comparison suits output that has none.
    const QStringList expected = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(expected.size(), lines.size()); ++i) {
        if (expected.value(i) != lines.value(i))
            return QStringLiteral("line %1:\n  want %2\n  got  %3").arg(i + 1).arg(expected.value(i), lines.value(i));
    }
    return QString();
}

} // namespace

// Tests that share the global database, the settings globals and the faked clock, message boxes
// and shell. A test opens a statement, stores the challan rows it needs and only then calls
// showScreen, because the first checks look at what the screen shows on opening. After that it
// works through the named widgets and checks both the screen and the stored rows. Submitted values
// are in the Challan table and corrections in RChallan, joined by the serial in Period.
class TestChallanScreen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so boxes expected or shell
    // calls recorded by one test cannot be counted in the next.
    void init()
    {
        ui::testing::reset();
        test::clearExpectedBoxes();
        platform::shell::testing::reset();
    }
    // Runs after a failed test too. A failing QCOMPARE returns from the test function at once, so
    // a reset at the end of the test body would be skipped and the fixed time would leak into
    // later tests.
    void cleanup() { platform::clock::reset(); }
    void cleanupTestCase() { gDb.close(); }

    // A 2011-12 statement: 17 columns, four in sight; no fee; the submitted challan beside its stored
    // correction; a corrected challan's row in bold blue.
    void showsSubmittedAndCorrectedChallans()
    {
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("K"));
        // TdsAmt and AmtPaid are both set because they feed different places: the list's third
        // column shows AmtPaid, while the amount box and the totals use TdsAmt.
        addChallan(QStringLiteral("1"), { { "TdsAmt", amt("1500") }, { "AmtPaid", amt("1500") } });
        addChallan(QStringLiteral("2"), { { "TdsInt", amt("25.5") } });
        // Only the tax amount and the date are corrected. The interest of 25.5 is left out on
        // purpose, so the allocatable amount has to mix a corrected value with a submitted one.
        insertRow(QStringLiteral("RChallan"),
                  { { "Period", "2" },
                    { "TdsAmt", amt("1100") },
                    { "ChlnDt", "2011-04-20" },
                    { "PaidBy", "N" },
                    { "NilChln", "N" },
                    { "zEzaMode", "M" } });
        deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("10"), "600");
        auto form = showScreen();
        QTreeWidget *l = list(form.get());
        QCOMPARE(l->columnCount(), 17);
        QCOMPARE(l->headerItem()->text(1), QStringLiteral("Tds Code"));
        // The list keeps the submitted figures: challan 2 still shows 1000 and 07/04/2011 although
        // its correction holds 1100 and 20/04/2011. Only the font and colour tell that a
        // correction exists.
        QCOMPARE(listTexts(form.get(), 2), (QStringList { "1500", "1000" }));
        QCOMPARE(listTexts(form.get(), 3), (QStringList { "07/04/2011", "07/04/2011" }));
        for (int c = 4; c < 17; ++c)
            QVERIFY(l->isColumnHidden(c));
        QVERIFY(!enabled(form.get(), "lblFees"));
        // The edit frame is closed in view mode and opens only through Modify or Add.
        QVERIFY(!enabled(form.get(), "fmEdit"));

        QCOMPARE(child<QGroupBox>(form.get(), QStringLiteral("fmTotals"))->title(), QStringLiteral("For Challan No 1"));
        QCOMPARE(text(form.get(), "txtTds"), QStringLiteral("1500"));
        QCOMPARE(text(form.get(), "txtChallanNo"), QStringLiteral("00101"));
        QCOMPARE(text(form.get(), "mskDepo"), QStringLiteral("07/04/2011"));
        QCOMPARE(text(form.get(), "cmbTdsCode_0"), QStringLiteral("194"));
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("1500"));
        QCOMPARE(text(form.get(), "txtTotAmt"), QStringLiteral("1500"));
        // The deductee row of 600 counts against the challan, so the balance is 1500 - 600 = 900.
        // The annexure amount checked next is a stored column of the challan and not this sum,
        // which is why it can be 1000.
        QCOMPARE(text(form.get(), "txtTotDed"), QStringLiteral("600"));
        QCOMPARE(text(form.get(), "txtBal"), QStringLiteral("900"));
        QCOMPARE(text(form.get(), "txtDedAnnexAmt"), QStringLiteral("1000"));
        // Challan 1 has no RChallan row, so its correction column stays blank instead of repeating
        // the submitted value.
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QString());
        // A submitted challan can be modified but not deleted; Delete is for challans added in the
        // correction.
        QVERIFY(!enabled(form.get(), "cmdDelete"));
        QVERIFY(enabled(form.get(), "cmdModify"));
        QVERIFY(!child(form.get(), QStringLiteral("cmbNilChln"))->isVisible());

        QTreeWidgetItem *corrected = l->topLevelItem(1);
        QVERIFY(corrected->font(0).bold());
        QCOMPARE(corrected->foreground(0).color(), QColor(0, 0, 255));
        QVERIFY(!l->topLevelItem(0)->font(0).bold());

        select(form.get(), 1);
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("1100"));
        QCOMPARE(text(form.get(), "mskRPayDate"), QStringLiteral("20/04/2011"));
        QCOMPARE(text(form.get(), "txtRTot"), QStringLiteral("1100"));
        // The submitted total is the default tax of 1000 plus the interest of 25.5. The corrected
        // total above is 1100 alone, because the correction holds no interest.
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("1025.5"));
        // The allocatable amount takes each corrected value where there is one, else the submitted one.
        QCOMPARE(text(form.get(), "txtTotAmt"), QStringLiteral("1125.5"));

        QVERIFY(test::savePicture(form.get(), QStringLiteral("challan-screen")));
    }

    // A 2013-14 statement shows fee and minor head; the section code and cheque number cannot be corrected.
    void yearRulesFrom2013()
    {
        openStatement(QStringLiteral("27EQ"), 2013, 2, QStringLiteral("K"));
        addChallan(QStringLiteral("1"), { { "Fees", amt("200") } });
        auto form = showScreen();
        QCOMPARE(list(form.get())->columnCount(), 19);
        QCOMPARE(list(form.get())->headerItem()->text(1), QStringLiteral("Tcs Code"));
        QCOMPARE(text(form.get(), "lblTds"), QStringLiteral("TCS  (403)"));
        QCOMPARE(text(form.get(), "txtFees"), QStringLiteral("200"));
        QCOMPARE(text(form.get(), "txtMinorHead"), QStringLiteral("200"));
        // The fee joins the total from this year on: 1000 tax + 200 fee = 1200. The minor head
        // also reads 200 but is a code and adds nothing.
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("1200"));
        QCOMPARE(text(form.get(), "cmbTdsCode_0"), QString());
        QCOMPARE(child<QComboBox>(form.get(), QStringLiteral("cmbTdsCode_1"))->count(), 12);
        // The two buttons change roles while editing: cmdModify becomes Cancel and cmdAdd becomes
        // Save. A second click on cmdModify therefore drops the edit, which the tests below rely
        // on.
        click(form.get(), "cmdModify");
        QVERIFY(!enabled(form.get(), "cmbTdsCode_1"));
        QVERIFY(!enabled(form.get(), "txtRChequeNo"));
        QVERIFY(enabled(form.get(), "txtRminorHead"));
        QVERIFY(enabled(form.get(), "txtRFees"));
        // Exit during an edit only returns to view mode, so the form must still be visible.
        click(form.get(), "cmdExit");
        QVERIFY(form->isVisible());
    }

    // Typing into the corrected amounts: digits only, the totals follow each key, the allocatable amount waits.
    void entryRules()
    {
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("K"));
        addChallan(QStringLiteral("1"));
        auto form = showScreen();
        click(form.get(), "cmdModify");
        // The point is refused as it is typed and the digits around it stay, so the result is 1250
        // and not 12.5.
        type(form.get(), "txtRTdsAmt", QStringLiteral("12.50"));
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("1250"));
        type(form.get(), "txtRInterest", QStringLiteral("500"));
        // 1250 + 500 = 1750 without leaving the box. The allocatable amount still shows the
        // submitted 1000, because it does not follow unsaved typing.
        QCOMPARE(text(form.get(), "txtRTot"), QStringLiteral("1750"));
        QCOMPARE(text(form.get(), "txtTotAmt"), QStringLiteral("1000"));
        type(form.get(), "txtRBsrCode", QStringLiteral("05a10"));
        QCOMPARE(text(form.get(), "txtRBsrCode"), QStringLiteral("0510"));
        // Leaving the cheque number while modifying goes to Save.
        child(form.get(), QStringLiteral("txtRChequeNo"))->setFocus();
        QTest::keyClick(child(form.get(), QStringLiteral("txtRChequeNo")), Qt::Key_Tab);
        // The comparison is retried for a while, since the focus may arrive at the Save button
        // only after the event loop has run.
        QTRY_COMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("cmdAdd")));
        click(form.get(), "cmdModify"); // Cancel: nothing written
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QString());
        QCOMPARE(rowCount(QStringLiteral("RChallan")), 0);
    }

    // A user corrects the amount and date of a submitted, unmatched challan of a consolidated statement; the
    // correction file then carries it in a C2 batch.
    void correctAChallanEndToEnd()
    {
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("K"), true);
        // A fixed time makes the result independent of the day the test runs; cleanup puts the
        // real clock back.
        platform::clock::setNow(QDateTime(QDate(2011, 7, 15), QTime(10, 0)));
        addChallan(QStringLiteral("1"), { { "ChallanMatchingIndicator", "U" } });
        addChallan(QStringLiteral("2"), { { "ChallanMatchingIndicator", "M" } });
        deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("10"), "1000");
        auto form = showScreen();
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicator"), QStringLiteral("Challan Not Matched"));
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicatorS"), QStringLiteral("Challan Unmatched."));
        click(form.get(), "cmdModify");
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Save"));
        // The list is locked during an edit, so the user cannot move to another challan while the
        // typed values belong to this one.
        QVERIFY(!enabled(form.get(), "lstChallan"));
        QVERIFY(enabled(form.get(), "txtRTVoucher"));
        type(form.get(), "txtRBookEntry", QStringLiteral("N"));
        type(form.get(), "txtRTdsAmt", QStringLiteral("1200"));
        // Only digits are typed; the date box supplies the separators. The eight digits are day,
        // month and year, so 10042011 is stored as 2011-04-10.
        type(form.get(), "mskRPayDate", QStringLiteral("10042011"));
        // The box must be announced before the click, since the save raises it while the click is
        // being handled. AMD_VERIFY_BOXES then checks it against what came up.
        test::expectBox(
            { QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Add"));
        // Saving writes a correction for the shown challan alone; challan 2 was not touched and
        // gets no row. The mode M marks a correction to a submitted challan, where an added one
        // carries A.
        QCOMPARE(rowCount(QStringLiteral("RChallan")), 1);
        const Row row = rowOf(QStringLiteral("RChallan"), QStringLiteral("1"));
        QCOMPARE(row.value("zezamode").toString(), QStringLiteral("M"));
        QCOMPARE(row.value("chlndt").toString(), QStringLiteral("2011-04-10"));
        QVERIFY(list(form.get())->topLevelItem(0)->font(0).bold());
        // After the save the screen is back in view mode and shows the stored correction, unlike
        // after Cancel, which leaves the box blank.
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("1200"));

        const QString mismatch = compareGolden(QStringLiteral("c2_corrected_challan.txt"), writeCorrectionFile());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The deposit date of an added challan takes the date typed after a click in the middle of the empty box,
    // where a click lands past the box's blanks.
    void dateBoxTakesTypingWhereClicked()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("A"));
        addChallan(QStringLiteral("1"));
        auto form = showScreen();
        click(form.get(), "cmdAdd");
        auto *box = child<ui::DateBox>(form.get(), QStringLiteral("mskRPayDate"));
        // Both conditions matter: typing has no effect in a disabled box, and a box already
        // holding a date would not test where the cursor lands.
        QVERIFY(box->isEnabled() && box->isEmpty());
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTest::keyClicks(box, QStringLiteral("15052012"));
        QCOMPARE(box->dateText(), QStringLiteral("15/05/2012"));
        QVERIFY(test::savePicture(form.get(), QStringLiteral("frmChallanDetailsFVU3-date-typed")));
        click(form.get(), "cmdModify"); // Cancel
    }

    // A Central Government deductor adds a challan to a 2012-13 statement; the correction file carries it in a
    // C9 batch.
    void addAChallanEndToEnd()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("A"));
        platform::clock::setNow(QDateTime(QDate(2012, 7, 15), QTime(10, 0)));
        addChallan(QStringLiteral("1"));
        auto form = showScreen();
        click(form.get(), "cmdAdd");
        QVERIFY(child(form.get(), QStringLiteral("cmbNilChln"))->isVisible());
        // An added challan starts with defaults and not with blanks: N for the nil challan and 0
        // for the amounts. Boxes the test does not type into, such as the surcharge, therefore
        // count as filled on saving.
        QCOMPARE(text(form.get(), "cmbNilChln"), QStringLiteral("N"));
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("txtRBookEntry")));
        // The challan being entered has no stored row yet, so there is nothing to delete.
        QVERIFY(!enabled(form.get(), "cmdDelete"));
        type(form.get(), "txtRBookEntry", QStringLiteral("N"));
        type(form.get(), "txtRSerialNo", QStringLiteral("00345"));
        type(form.get(), "txtRBsrCode", QStringLiteral("0510308"));
        type(form.get(), "mskRPayDate", QStringLiteral("15052012"));
        choose(form.get(), "cmbTdsCode_1", QStringLiteral("94C"));
        type(form.get(), "txtRTdsAmt", QStringLiteral("750"));
        type(form.get(), "txtRChequeNo", QStringLiteral("445566"));

        // A blank box is named first.
        type(form.get(), "txtREduCess", QString());
        test::expectBox(
            { QStringLiteral("Education Cess Can not Be Empty"), ui::Ok, ui::Exclamation, QStringLiteral("zEza") });
        // A refused save stays in edit mode and puts the focus on the box at fault. The other
        // typed values are kept, so only the cess has to be filled before saving again; 0 is
        // accepted where a blank is not.
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("txtREduCess")));
        type(form.get(), "txtREduCess", QStringLiteral("0"));

        test::expectBox({ QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        // The new challan takes the serial after the last one, here 2. Magenta sets it apart from
        // a corrected submitted challan, which is blue.
        QCOMPARE(listTexts(form.get(), 0), (QStringList { "1", "2" }));
        QTreeWidgetItem *added = list(form.get())->topLevelItem(1);
        QVERIFY(added->font(0).bold());
        QCOMPARE(added->foreground(0).color(), QColor(255, 0, 255));
        QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("2")).value("zezamode").toString(),
                 QStringLiteral("A"));
        // The deposit date typed on the screen is stored only in RChallan, so the submitted side
        // has none.
        QVERIFY(rowOf(QStringLiteral("Challan"), QStringLiteral("2")).value("chlndt").isNull());

        // The added challan shows its values in the correction column only, and may be deleted.
        select(form.get(), 1);
        QCOMPARE(text(form.get(), "txtTds"), QString());
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("750"));
        QVERIFY(enabled(form.get(), "cmdDelete"));
        QVERIFY(child(form.get(), QStringLiteral("cmbNilChln"))->isVisible());
        QVERIFY(test::savePicture(form.get(), QStringLiteral("challan-screen-added")));

        const QString mismatch = compareGolden(QStringLiteral("c9_added_challan.txt"), writeCorrectionFile());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // A statement without challans: nothing to show or modify; the first added challan takes serial 1.
    void statementWithoutChallans()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("A"), true);
        // A leftover minimum serial must not affect the numbering: with no challans stored, the
        // first one added is 1 and not 9 or 10.
        gMinChallanSerial = 9;
        platform::clock::setNow(QDateTime(QDate(2012, 7, 15), QTime(10, 0)));
        auto form = showScreen();
        QCOMPARE(list(form.get())->topLevelItemCount(), 0);
        QVERIFY(!enabled(form.get(), "cmdModify"));
        QVERIFY(!enabled(form.get(), "cmdDelete"));
        QCOMPARE(text(form.get(), "txtTotAmt"), QString());
        click(form.get(), "cmdAdd");
        type(form.get(), "txtRBookEntry", QStringLiteral("N"));
        type(form.get(), "txtRSerialNo", QStringLiteral("1"));
        type(form.get(), "txtRBsrCode", QStringLiteral("0510308"));
        type(form.get(), "mskRPayDate", QStringLiteral("01062012"));
        choose(form.get(), "cmbTdsCode_1", QStringLiteral("194"));
        type(form.get(), "txtRInterest", QStringLiteral("10"));
        type(form.get(), "txtRChequeNo", QStringLiteral("1"));
        test::expectBox({ QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(periods(QStringLiteral("RChallan")), QStringList { "1" });
        // Modify was closed while the list was empty and opens once there is a challan to show.
        QVERIFY(enabled(form.get(), "cmdModify"));
    }

    // The refusal depends on year and category together. State Government is refused here for
    // 2013-14, while exitLeavesEditingThenCloses adds for the same category in 2012-13.
    void addingIsRefused_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("category");
        QTest::newRow("State Government, 2013-14") << 2013 << "S";
        QTest::newRow("Company, 2011-12") << 2011 << "B";
    }
    void addingIsRefused()
    {
        QFETCH(int, year);
        QFETCH(QString, category);
        openStatement(QStringLiteral("26Q"), year, 1, category);
        addChallan(QStringLiteral("1"));
        auto form = showScreen();
        test::expectBox({ QStringLiteral("Addition of new Challans in Correction Statement(s) has been discontinued."),
                          ui::Ok, ui::Critical, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        // The refusal leaves the screen in view mode: the button does not turn into Save and the
        // edit frame stays closed.
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Add"));
        QVERIFY(!enabled(form.get(), "fmEdit"));
    }

    // Only an added challan without deductee rows can be deleted; the later serials close the gap, and the
    // screen shows the challan the list then selects. Delete is not offered while editing.
    void deleteAnAddedChallan()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("A"));
        addChallan(QStringLiteral("1"));
        for (const char *serial : { "2", "3", "4" }) {
            // An added challan needs a row in both tables, as the screen itself stores it. The
            // amount equals the serial, so after renumbering the amount still tells which challan
            // a row came from.
            insertRow(QStringLiteral("Challan"), { { "Period", serial } });
            insertRow(QStringLiteral("RChallan"),
                      { { "Period", serial }, { "TdsAmt", amt(serial) }, { "NilChln", "N" }, { "zEzaMode", "A" } });
        }
        // Serial 2 gets a submitted deductee row and serial 4 an added one, which leaves serial 3
        // as the only added challan that can be deleted.
        deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("20"), "1");
        deductee(QStringLiteral("RTran"), QStringLiteral("4"), QStringLiteral("40"), "1", QStringLiteral("A"));
        auto form = showScreen();

        // Rows count from 0, so row 2 is serial 3.
        select(form.get(), 2);
        QVERIFY(enabled(form.get(), "cmdDelete"));
        click(form.get(), "cmdModify");
        QVERIFY(!enabled(form.get(), "cmdDelete"));
        click(form.get(), "cmdModify");
        QVERIFY(enabled(form.get(), "cmdDelete"));

        test::expectBox({ QStringLiteral("Do you want to delete this challan"), ui::No, ui::Question, QString() });
        click(form.get(), "cmdDelete");
        AMD_VERIFY_BOXES();
        // Answering No leaves the four challans in place; only the Yes below deletes.
        QCOMPARE(periods(QStringLiteral("Challan")).size(), 4);

        test::expectBox({ QStringLiteral("Do you want to delete this challan"), ui::Yes, ui::Question, QString() });
        click(form.get(), "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(periods(QStringLiteral("Challan")), (QStringList { "1", "2", "3" }));
        // The old serial 4 has become 3 and kept its amount of 4. Its deductee row must move to
        // serial 3 as well, or it would belong to a challan that no longer exists. Money is stored
        // as a scaled integer, hence the comparison by raw value.
        QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("3")).value("tdsamt").toLongLong(),
                 platform::Currency::fromUnits(4).raw());
        QCOMPARE(periods(QStringLiteral("RTran")), QStringList { "3" });
        // The list falls back to challan 1 after the deletion. The totals and the Delete button
        // must follow it, and as it is a submitted challan, Delete closes.
        QCOMPARE(child<QGroupBox>(form.get(), QStringLiteral("fmTotals"))->title(), QStringLiteral("For Challan No 1"));
        QCOMPARE(text(form.get(), "txtTds"), QStringLiteral("1000"));
        QVERIFY(!enabled(form.get(), "cmdDelete"));

        // Deductee rows, submitted or corrected, keep a challan.
        for (int row : { 1, 2 }) {
            // These rows are now serial 2, held by its submitted deductee, and serial 3, the
            // former 4, held by the one added in the correction. Delete is offered for both and
            // refused only on the click, without asking for confirmation.
            select(form.get(), row);
            test::expectBox(
                { QStringLiteral("This challan has deductee details"), ui::Ok, ui::Exclamation, QString() });
            click(form.get(), "cmdDelete");
            AMD_VERIFY_BOXES();
        }
        QCOMPARE(periods(QStringLiteral("Challan")).size(), 3);
    }

    // What a matched challan closes stays with it: the next, unmatched challan opens as unmatched.
    void matchedLockFollowsTheShownChallan()
    {
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("K"), true);
        addChallan(QStringLiteral("1"), { { "ChallanMatchingIndicator", "P" } });
        addChallan(QStringLiteral("2"), { { "ChallanMatchingIndicator", "U" } });
        auto form = showScreen();
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicator"),
                 QStringLiteral("Challan Provisionally Booked. Editing not allowed"));
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicatorS"), QStringLiteral("Challan Matched."));
        click(form.get(), "cmdModify");
        // On a matched challan only the two allocation amounts and the section code can be
        // changed. The date box is made read-only instead of being disabled, so it is checked
        // separately.
        QCOMPARE(openCorrectionBoxes(form.get()), (QStringList { "txtRIntAsPerDed", "txtROthAsPerDed" }));
        QVERIFY(enabled(form.get(), "cmbTdsCode_1"));
        QVERIFY(child<QLineEdit>(form.get(), QStringLiteral("mskRPayDate"))->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("cmbTdsCode_1")));
        QVERIFY(test::savePicture(form.get(), QStringLiteral("challan-screen-matched")));
        // The edit has to be cancelled before another challan is selected, because the list is
        // locked while editing.
        click(form.get(), "cmdModify");

        select(form.get(), 1);
        click(form.get(), "cmdModify");
        QVERIFY(openCorrectionBoxes(form.get()).contains(QStringLiteral("txtRTVoucher")));
        QVERIFY(openCorrectionBoxes(form.get()).contains(QStringLiteral("txtRTdsAmt")));
        // The read-only state has to be lifted explicitly for the next challan; enabling the edit
        // frame alone would not make the date box writable again.
        QVERIFY(!child<QLineEdit>(form.get(), QStringLiteral("mskRPayDate"))->isReadOnly());
        click(form.get(), "cmdExit");
        QCOMPARE(text(form.get(), "cmdModify"), QStringLiteral("&Modify"));
        QVERIFY(form->isVisible());
    }

    // Esc while adding or modifying is ignored and keeps what was typed; Exit while adding leaves the form open
    // in view mode and writes nothing; Exit (or Esc) in view mode closes it.
    void exitLeavesEditingThenCloses()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("S"));
        addChallan(QStringLiteral("1"));
        auto form = showScreen();
        click(form.get(), "cmdModify");
        type(form.get(), "txtRTdsAmt", QStringLiteral("1234"));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(text(form.get(), "cmdModify"), QStringLiteral("&Cancel"));
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("1234"));
        // Cancel first, since cmdAdd would save the typed 1234 while modifying. Back in view mode,
        // the next click on it starts an addition.
        click(form.get(), "cmdModify");
        click(form.get(), "cmdAdd");
        type(form.get(), "txtRSerialNo", QStringLiteral("77"));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Save"));
        QCOMPARE(text(form.get(), "txtRSerialNo"), QStringLiteral("77"));
        click(form.get(), "cmdExit");
        QVERIFY(form->isVisible());
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Add"));
        QCOMPARE(text(form.get(), "cmdModify"), QStringLiteral("&Modify"));
        QVERIFY(enabled(form.get(), "lstChallan"));
        // Neither the cancelled change nor the abandoned addition left a row behind.
        QCOMPARE(rowCount(QStringLiteral("RChallan")), 0);
        // The same key that was ignored twice above now closes the form, because no edit is in
        // progress.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    // The list sorts by text on a header click; help and the verification page open outside.
    void sortingHelpAndLink()
    {
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("K"));
        // The verification link is built from this setting, so the test can expect a host of its
        // own choosing.
        platform::ProgramFolder::setSetting(QStringLiteral("validation/challanStatusHost"),
                                            QStringLiteral("tin.example"));
        addChallan(QStringLiteral("1"), { { "AmtPaid", amt("200") } });
        addChallan(QStringLiteral("2"), { { "AmtPaid", amt("1000") } });
        auto form = showScreen();
        QHeaderView *header = list(form.get())->header();
        // A header view takes mouse events on its viewport, so the click goes there, 5 pixels into
        // the third column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        // Sorting compares text, so "1000" comes before "200" because 1 sorts before 2. The rows
        // were stored the other way round, which shows that the click did the sorting.
        QCOMPARE(listTexts(form.get(), 2), (QStringList { "1000", "200" }));
        click(form.get(), "cmdHelp");
        QTest::mouseClick(child(form.get(), QStringLiteral("Label7")), Qt::LeftButton);
        // The calls are recorded in order, help first and the link second, and are checked by
        // target.
        const QList<platform::shell::testing::Call> calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls.at(0).target.endsWith(QLatin1String("/help/RChallan.html")));
        QCOMPARE(calls.at(1).target, QStringLiteral("https://tin.example/TIN/JSP/tds/linktoUnAuthorizedInput.jsp"));
        platform::ProgramFolder::setSetting(QStringLiteral("validation/challanStatusHost"), QString());
    }

    // Stored and computed amounts show whole, however long; the length a box takes limits typing only.
    void amountsShowWhole()
    {
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("K"));
        const char *longest = "888888888888.88"; // the longest amount a statement's amount field holds
        addChallan(QStringLiteral("1"),
                   { { "TdsAmt", amt("123456789.50") },
                     { "TdsSur", amt("1234567890000") },
                     { "TdsInt", amt(longest) },
                     { "TdsOth", amt(longest) },
                     { "Fees", amt(longest) },
                     { "IntAllot", amt(longest) },
                     { "OthsAllot", amt(longest) },
                     { "PendingBalance", amt(longest) },
                     { "DeducteeAnnexAmt", amt(longest) } });
        insertRow(QStringLiteral("RChallan"),
                  { { "Period", "1" },
                    { "TdsAmt", amt(longest) },
                    { "TdsSur", amt(longest) },
                    { "EduCess", amt(longest) },
                    { "TdsInt", amt(longest) },
                    { "TdsOth", amt(longest) },
                    { "Fees", amt(longest) },
                    { "IntAllot", amt(longest) },
                    { "OthsAllot", amt(longest) },
                    { "zEzaMode", "M" } });
        auto form = showScreen();
        QCOMPARE(text(form.get(), "txtTds"), QStringLiteral("123456789.5"));
        QCOMPARE(text(form.get(), "txtSurcharge"), QStringLiteral("1234567890000"));
        // 123456789.50 + 1234567890000 + 3 x 888888888888.88 (interest, others and fee) =
        // 3901358013456.14. The two allocation amounts are not part of the total.
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("3901358013456.14"));
        // Six corrected amounts of 888888888888.88 give 5333333333333.28; here too the allocation
        // amounts stay out.
        QCOMPARE(text(form.get(), "txtRTot"), QStringLiteral("5333333333333.28"));
        for (const char *name : { "txtInterest", "txtOthers", "txtFees", "txtIntAsPerDed", "txtOthAsPerDed",
                                  "txtRTdsAmt", "txtRSurcharge", "txtREduCess", "txtRInterest", "txtROthers",
                                  "txtRFees", "txtRIntAsPerDed", "txtROthAsPerDed", "txtNsdlBal", "txtDedAnnexAmt" })
            QCOMPARE(text(form.get(), name), QLatin1String(longest));
        QVERIFY(test::savePicture(form.get(), QStringLiteral("challan-screen-longest-amounts")));

        // Typing keeps to the box's length: an emptied correction box takes 13 characters again.
        click(form.get(), "cmdModify");
        type(form.get(), "txtRSurcharge", QStringLiteral("12345678901234567"));
        // 17 digits are typed and the first 13 are kept; the rest are dropped without a message.
        QCOMPARE(text(form.get(), "txtRSurcharge"), QStringLiteral("1234567890123"));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included after it; without that the test class would not link.
AMENDARA_TEST(TestChallanScreen)
#include "tst_challanscreen.moc"
