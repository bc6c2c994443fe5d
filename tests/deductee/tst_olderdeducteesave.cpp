// Saving, deleting and undeleting on the deductee screen of statements up to 2009-10, driven as a user does
// it: the revised rows and stub rows each leaves, the renumbering after an added row goes, the refusals of the
// record check and of UnDelete, and the correction file the older writer makes of it all.

#include "deducteefixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "seams.h"
#include "testmain.h"
#include "writer/correctionwriter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace amendara;
using namespace deducteetest;
namespace ui = platform::ui;

namespace {

// Drives the deductee screen through its own buttons and boxes and checks what each action leaves
// in the database. A test puts submitted rows into Tran, and corrections into RTran where it needs
// them, opens frmTrans, clicks and types, then reads both tables back with SQL. Each message box
// is queued as expected before the click that raises it, because the box appears while that click
// is still being handled. All tests share the gDb connection, and init sets the statement up
// afresh for each. The last test passes the stored rows to the correction writer and compares its
// lines.
constexpr qint64 Rs = 10000; // one rupee in stored ten-thousandths

void click(QWidget *form, const char *button)
{
    // The button is found by object name, not caption, since cmdAdd and cmdDelete change their
    // captions with the state of the screen.
    QTest::mouseClick(child<QPushButton>(form, QLatin1String(button)), Qt::LeftButton);
}

void type(QWidget *form, const char *box, const QString &text)
{
    // Focus comes first so that the box is entered as a user would enter it. The tests rely on the
    // keys replacing the old content: "First Renamed" typed over "First" must be stored as just
    // "First Renamed".
    QWidget *w = child(form, QLatin1String(box));
    w->setFocus();
    QTest::keyClicks(w, text);
}

void pick(QWidget *form, const char *combo, const QString &entry)
{
    // findText gives -1 for an entry the combo lacks, which leaves nothing selected and fails the
    // check with the combo's name. The failure returns from this helper only, so the calling test
    // runs on to its next check.
    auto *c = child<QComboBox>(form, QLatin1String(combo));
    c->setCurrentIndex(c->findText(entry));
    QVERIFY2(c->currentIndex() >= 0, combo);
}

void chooseRow(QWidget *form, int serial)
{
    // Finds the row whose first column shows the serial, so after a renumbering the current serial
    // must be passed, not the one the row was added with. The click goes to the viewport, where an
    // item view receives its mouse events and to which visualRect is relative. Nothing scrolls
    // here, so the row has to be in view already.
    auto *v = child<QTableView>(form, QStringLiteral("lstDeductee"));
    for (int row = 0; row < v->model()->rowCount(); ++row) {
        if (v->model()->index(row, 0).data().toString() == QString::number(serial)) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 1)).center());
            return;
        }
    }
    QFAIL("no such serial");
}

// Add, then every box of a new deductee typed or chosen: paid on 10/11/2009 and deducted the next day at 10%,
// the tax deposited as deducted, no book entry.
void typeAddedRow(QWidget *f, const QString &pan, const QString &code, const QString &name, const QString &amount,
                  const QString &tax)
{
    // This first click only starts the entry. The row stays unsaved until the caller queues the
    // expected box and clicks cmdAdd again, which lets a test look at the filled screen in
    // between. Amount and tax must agree with the fixed 10% rate, as 5000 and 500 do.
    click(f, "cmdAdd");
    type(f, "txtRPan", pan);
    pick(f, "cmbRCode", code);
    type(f, "txtRCoName", name);
    child<QLineEdit>(f, QStringLiteral("mskRPayDate"))->setText(QStringLiteral("10/11/2009"));
    type(f, "txtRGross", amount);
    pick(f, "cmbRBookEntry", QStringLiteral("N"));
    type(f, "txtRTds", tax);
    type(f, "txtRPaid", tax);
    child<QLineEdit>(f, QStringLiteral("mskRDEDDate"))->setText(QStringLiteral("11/11/2009"));
    type(f, "txtRRate", QStringLiteral("10"));
}

// The row of serial 1 modified as a user does it: one box typed, the book entry the check asks for chosen, saved.
void modifyFirstRow(QWidget *f, const char *box, const QString &text)
{
    // Ends with cmdAdd because that button does the saving while a row is being edited. Book entry
    // goes from the submitted N to Y, so a save made this way stores PaidCr as well as the box
    // that was typed.
    chooseRow(f, 1);
    click(f, "cmdModify");
    type(f, box, text);
    pick(f, "cmbRBookEntry", QStringLiteral("Y"));
    test::expectBox(QStringLiteral("Record Updated Successfully"));
    click(f, "cmdAdd");
}

// A row whose figures agree: 10% of 1000 paid is 100 of tax, with no surcharge or cess, all of it
// deposited. DocAmt is the amount paid, while GrossAmt is the tax before surcharge and cess,
// unlike the box txtRGross, which takes the amount paid.
const Row kSubmitted { { "Pan", "AAAPA1111A" },   { "GrossAmt", 100 * Rs },  { "SurAmt", 0 },   { "EduCess", 0 },
                       { "TdsAmt", 100 * Rs },    { "TaxAllot", 100 * Rs },  { "Status", 1 },   { "DocAmt", 1000 * Rs },
                       { "DocDt", "2009-10-04" }, { "DedDt", "2009-10-05" }, { "PaidCr", "N" }, { "TdsRate", 10.0 },
                       { "IsPanValid", 1 } };

// "DDSrNo:DocNo:Mode" of every RTran row, and "DDSrNo:DocNo" of every Tran row, in serial order.
QStringList revisedRows()
{
    // The whole table is listed, so a comparison also catches a row too many, not just a wrong
    // one.
    QStringList out;
    platform::db::Statement st
        = gDb.prepare(QStringLiteral("SELECT DDSrNo, DocNo, Mode FROM RTran ORDER BY DDSrNo, DocNo"));
    while (st.next())
        out << QStringLiteral("%1:%2:%3").arg(st.text(0), st.text(1), st.text(2));
    return out;
}

QStringList submittedRows()
{
    QStringList out;
    platform::db::Statement st = gDb.prepare(QStringLiteral("SELECT DDSrNo, DocNo FROM Tran ORDER BY DDSrNo, DocNo"));
    while (st.next())
        out << QStringLiteral("%1:%2").arg(st.text(0), st.text(1));
    return out;
}

// A column (or an expression over the columns) of the revised row of DocNo `docNo`, as text ("<null>" for
// Null).
QString revised(const QString &docNo, const char *column)
{
    // A column name cannot be a bound parameter, so it is spliced into the SQL, which also lets a
    // caller pass an expression such as "TdsRate = 0". Null and 0 must stay apart: Null in a
    // revised row means the field was not corrected, 0 means it was corrected to zero.
    platform::db::Statement st
        = gDb.prepare(QStringLiteral("SELECT %1 FROM RTran WHERE DocNo = ?").arg(QLatin1String(column)));
    st.bind(1, docNo);
    if (!st.next())
        return QStringLiteral("<no row>");
    return st.isNull(0) ? QStringLiteral("<null>") : st.text(0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// test. The tests reuse serial 1 and DocNo 101 and compare whole tables, so each depends on init
// for a fresh start and none on an earlier test.
class TestOlderDeducteeSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        // Expectations left by a test that stopped early are dropped here, so they cannot count
        // against the next one.
        ui::testing::reset();
        test::clearExpectedBoxes();
        olderStatement();
    }
    void cleanup()
    {
        // The box check runs even when a test returned early, so an expected box that never
        // appeared is reported for that test.
        platform::clock::reset();
        AMD_VERIFY_BOXES();
    }
    void cleanupTestCase() { gDb.close(); }

    // Add a deductee as a user types it, then correct a submitted row: its name (with the book entry the check
    // asks for) and then its surcharge alone, which stores the total tax deducted too.
    void addThenModify()
    {
        // Serials 1 and 2 get DocNo 101 and 102, so the row added on screen is expected as 103.
        addTran(QStringLiteral("1"), 1, QStringLiteral("First"), kSubmitted);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Second"), kSubmitted);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();

        // The PAN is typed in small letters on purpose; the stored value is checked in capitals
        // below.
        typeAddedRow(f, QStringLiteral("aaapb2222b"), QStringLiteral("2"), QStringLiteral("New Party"),
                     QStringLiteral("5000"), QStringLiteral("500"));
        QVERIFY(test::savePicture(f, QStringLiteral("frmTrans-adding")));
        test::expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        // The caption going back to Add shows that the screen has left the entry, not only that a
        // row was written.
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdAdd"))->text(), QStringLiteral("&Add"));
        // One add writes two rows: a stub in Tran that holds the serial, and the full entry in
        // RTran with mode A. The submitted rows get no RTran row.
        QCOMPARE(submittedRows(), (QStringList { "1:101", "2:102", "3:103" }));
        QCOMPARE(revisedRows(), (QStringList { "3:103:A" }));
        platform::db::Statement stub
            = gDb.prepare(QStringLiteral("SELECT PartyName, DedDt, Period, Glcd FROM Tran WHERE DocNo = '103'"));
        QVERIFY(stub.next());
        QCOMPARE(stub.text(0), QStringLiteral("New Party"));
        QCOMPARE(stub.text(1).left(10), QStringLiteral("2009-11-11"));
        QCOMPARE(stub.text(2), QStringLiteral("1"));
        QCOMPARE(revised(QStringLiteral("103"), "Pan"), QStringLiteral("AAAPB2222B"));
        QCOMPARE(revised(QStringLiteral("103"), "TdsAmt"), QString::number(500 * Rs));
        QCOMPARE(revised(QStringLiteral("103"), "PaidCr"), QStringLiteral("N"));
        // 100 + 100 submitted and 500 added make 700, so the total takes in the new row at once.
        QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtTotDed"))->text(), QStringLiteral("700"));

        modifyFirstRow(f, "txtRCoName", QStringLiteral("First Renamed"));
        AMD_VERIFY_BOXES();
        QCOMPARE(revised(QStringLiteral("101"), "Mode"), QStringLiteral("U"));
        QCOMPARE(revised(QStringLiteral("101"), "PartyName"), QStringLiteral("First Renamed"));
        QCOMPARE(revised(QStringLiteral("101"), "PaidCr"), QStringLiteral("Y"));
        // A correction stores only what changed; the other columns stay Null.
        for (const char *untouched : { "DocAmt", "GrossAmt", "TdsAmt", "TaxAllot", "Pan", "DedDt" })
            QCOMPARE(revised(QStringLiteral("101"), untouched), QStringLiteral("<null>"));

        // Total tax is worked out again as 100 + 10 + 0 = 110 and stored along with the surcharge,
        // though only the surcharge was typed.
        modifyFirstRow(f, "txtRSurcharge", QStringLiteral("10"));
        AMD_VERIFY_BOXES();
        QCOMPARE(revised(QStringLiteral("101"), "Mode"), QStringLiteral("U"));
        QCOMPARE(revised(QStringLiteral("101"), "SurAmt"), QString::number(10 * Rs));
        QCOMPARE(revised(QStringLiteral("101"), "TdsAmt"), QString::number(110 * Rs));
        // The second save went into the revised row that 101 already had; there is still only one.
        QCOMPARE(revisedRows(), (QStringList { "1:101:U", "3:103:A" }));
    }

    // A refused save keeps the mode and what was typed, the PAN in capitals, and moves the focus.
    void refusedSaveKeepsTheRow()
    {
        addTran(QStringLiteral("1"), 1, QStringLiteral("First"), kSubmitted);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        click(f, "cmdAdd");
        // The shape is right, five letters, four digits and a letter, and small letters are
        // accepted elsewhere, so neither explains the refusal.
        type(f, "txtRPan", QStringLiteral("abcdk1234l"));
        type(f, "txtRCoName", QStringLiteral("Typed"));
        test::expectBox({ QStringLiteral("Invalid PAN"), ui::Ok, ui::Exclamation, QString() });
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdAdd"))->text(), QStringLiteral("&Save"));
        QCOMPARE(text(f, "txtRPan"), QStringLiteral("ABCDK1234L"));
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("Typed"));
        // The focus may move only after the click has returned, so this waits for it instead of
        // comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), child(f, QStringLiteral("txtRPan")));
        QCOMPARE(revisedRows(), QStringList());
        click(f, "cmdModify");
    }

    // Deleting a corrected submitted row marks it deleted with its amounts 0 (its correction goes); deleting the
    // added row 5 of rows 1 to 7 (5 to 7 added) leaves 1 to 6, the former 6 and 7 numbered 5 and 6 in Tran and
    // RTran.
    void deleteSubmittedAndAdded()
    {
        for (int serial = 1; serial <= 4; ++serial)
            addTran(QStringLiteral("1"), serial, QStringLiteral("Submitted %1").arg(serial), kSubmitted);
        // Row 2 starts with a correction so that the test can show the deletion replacing it.
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"),
                 { { "PartyName", "Corrected" }, { "TaxAllot", 90 * Rs } });
        // Added rows are set up in both tables, the same pair that adding on the screen leaves.
        for (int serial = 5; serial <= 7; ++serial) {
            addTran(QStringLiteral("1"), serial, QStringLiteral("Added %1").arg(serial));
            addRTran(QStringLiteral("1"), serial, QStringLiteral("A"),
                     { { "PartyName", QStringLiteral("Added %1").arg(serial) }, { "TaxAllot", 10 * Rs } });
        }
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();

        chooseRow(f, 2);
        test::expectBox({ QStringLiteral("Do you want to Delete This record"), ui::Yes, ui::Question, QString() });
        test::expectBox({ QStringLiteral("Deletion of deductee is not allowed as per FVU 2.137. [Amount Paid / "
                                         "Credited],[TDS],[Rate of TDS] will be set to 0 and deductee will be marked "
                                         "as Modified."),
                          ui::Ok, ui::Information, QString() });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(revised(QStringLiteral("102"), "Mode"), QStringLiteral("D"));
        for (const char *zero : { "DocAmt", "GrossAmt", "SurAmt", "EduCess", "TdsAmt", "TaxAllot" })
            QCOMPARE(revised(QStringLiteral("102"), zero), QStringLiteral("0"));
        // Compared inside SQL, so the result does not depend on how a real number is written as
        // text.
        QCOMPARE(revised(QStringLiteral("102"), "TdsRate = 0"), QStringLiteral("1"));
        // Null here shows that the earlier name "Corrected" was dropped, not carried into the
        // deletion.
        QCOMPARE(revised(QStringLiteral("102"), "PartyName"), QStringLiteral("<null>"));
        QCOMPARE(revised(QStringLiteral("102"), "DedDt"), QStringLiteral("<null>"));
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdDelete"))->text(), QStringLiteral("&UnDelete"));

        // An added row was never submitted, so it is really removed, from both tables, and only
        // the question appears.
        chooseRow(f, 5);
        test::expectBox({ QStringLiteral("Do you want to Delete This record"), ui::Yes, ui::Question, QString() });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        // Only serials move: DocNo 106 goes from 6 to 5 and 107 from 7 to 6, each keeping its
        // DocNo, which still ties the Tran row to its RTran row. Row 2 keeps its place because
        // deleting a submitted row only marks it.
        QCOMPARE(submittedRows(), (QStringList { "1:101", "2:102", "3:103", "4:104", "5:106", "6:107" }));
        QCOMPARE(revisedRows(), (QStringList { "2:102:D", "5:106:A", "6:107:A" }));
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->model()->rowCount(), 6);

        // No answers the question: nothing changes.
        chooseRow(f, 1);
        test::expectBox({ QStringLiteral("Do you want to Delete This record"), ui::No, ui::Question, QString() });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(revisedRows(), (QStringList { "2:102:D", "5:106:A", "6:107:A" }));
    }

    // UnDelete takes the submitted deposit back: refused while the challan cannot bear it, else the row is as
    // submitted again (an earlier correction is not restored).
    void undelete()
    {
        addTran(QStringLiteral("1"), 1, QStringLiteral("Kept"), kSubmitted);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Gone"), kSubmitted);
        addRTran(QStringLiteral("1"), 2, QStringLiteral("D"), { { "TaxAllot", 0 }, { "DocAmt", 0 } });
        // The others use 950 of the 1000 deposited.
        addTran(QStringLiteral("1"), 3, QStringLiteral("Big"),
                { { "TaxAllot", 850 * Rs }, { "Pan", "AAAPA3333A" }, { "DocAmt", 9000 * Rs } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        chooseRow(f, 2);
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdDelete"))->text(), QStringLiteral("&UnDelete"));
        // 100 for row 1 and 850 for row 3 leave 50, and row 2 needs its 100 back. The refusal
        // comes in place of the question, so this is the only box expected.
        test::expectBox({ QStringLiteral("TDS  Deposited for this challan has been Used for Other transactions."),
                          ui::Ok, ui::Critical, QString() });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(revisedRows(), (QStringList { "2:102:D" }));

        // Now 100 + 800 + 100 comes to exactly the 1000 deposited, which must be accepted. The
        // update bypasses the open screen, so row 2 is left and chosen again before the next
        // attempt.
        gDb.exec(QStringLiteral("UPDATE Tran SET TaxAllot = 800 * 10000 WHERE DocNo = '103'"));
        chooseRow(f, 1);
        chooseRow(f, 2);
        test::expectBox({ QStringLiteral("Do you want to UnDelete This record"), ui::Yes, ui::Question, QString() });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        // Undeleting removes the RTran row altogether, so the Tran row counts as submitted once
        // more.
        QCOMPARE(revisedRows(), QStringList());
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdDelete"))->text(), QStringLiteral("&Delete"));
    }

    // What the screen stored is what the older writer reports: the challan's C3 batch with the updated, added
    // and deleted deductees.
    void endToEndThroughTheOlderWriter()
    {
        gDb.exec(QStringLiteral("UPDATE Parameter SET coname = 'A/B (India) Ltd.', Status = 'S', add1 = '1 Road', "
                                "state = '9', pin = '400001', person = 'S. Rao', pan = 'AABCA1234F'"));
        gDb.exec(QStringLiteral("UPDATE Challan SET Challan = '123', BSRCode = '0510002', ChlnDt = '2009-11-07', "
                                "TdsSur = 0, EduCess = 0, TdsInt = 0, TdsOth = 0"));
        addTran(QStringLiteral("1"), 1, QStringLiteral("Renamed Later"), kSubmitted);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Deleted Later"), kSubmitted);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();

        // No row is chosen first: the test relies on the screen opening with serial 1 selected.
        click(f, "cmdModify");
        type(f, "txtRCoName", QStringLiteral("Renamed"));
        pick(f, "cmbRBookEntry", QStringLiteral("N"));
        test::expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        chooseRow(f, 2);
        test::expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        test::expectBox(QString::fromLatin1("Deletion of deductee is not allowed as per FVU 2.137. [Amount Paid / "
                                            "Credited],[TDS],[Rate of TDS] will be set to 0 and deductee will be "
                                            "marked as Modified."));
        click(f, "cmdDelete");
        typeAddedRow(f, QStringLiteral("AAAPB2222B"), QStringLiteral("1"), QStringLiteral("Added Party"),
                     QStringLiteral("2000"), QStringLiteral("200"));
        test::expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        screen->close();

        writer::StatementContext ctx;
        ctx.formNo = QStringLiteral("26Q");
        ctx.quarter = QStringLiteral("Q3");
        ctx.finYearCode = QStringLiteral("200910");
        ctx.assessYearCode = QStringLiteral("201011");
        ctx.paramYear = QStringLiteral("2009-2010");
        ctx.prnNo = QStringLiteral("123456789012345");
        ctx.fileCreationDate = QDate(2010, 1, 20);
        // Guards the set-up: the lines compared below have the field positions of the older
        // layout.
        QVERIFY(ctx.olderLayout());
        QStringList lines;
        // The callback collects each line by reference, so lines has to outlive the writer.
        writer::CorrectionWriter w(gDb, ctx, writer::readDeductorRow(gDb, false),
                                   [&lines](QStringView line) { lines << line.toString(); });
        w.write(writer::planBatches(gDb, ctx));
        QStringList deductees;
        for (const QString &line : lines) {
            // Fields are counted from 0, so value(1) is the second one, the record type. value()
            // gives an empty string past the end, so short records are simply passed over.
            const QStringList f = line.split(QLatin1Char('^'));
            if (f.value(1) == QLatin1String("BH"))
                deductees << QStringLiteral("BH ") + f.value(5);
            else if (f.value(1) == QLatin1String("DD"))
                deductees << QStringLiteral("DD %1 %2 %3 %4 %5 %6")
                                 .arg(f.value(4), f.value(5), f.value(12), f.value(13), f.value(16), f.value(21));
        }
        // The deleted row is reported as U with zero amounts, not as D, and its name comes from
        // Tran because the RTran name is Null. Row 1 likewise shows its submitted 100.00 and
        // 1000.00, since only its name was corrected.
        QCOMPARE(deductees,
                 (QStringList { "BH C3", "DD 1 U Renamed 100.00 100.00 1000.00", "DD 2 U Deleted Later 0.00 0.00 0.00",
                                "DD 3 A Added Party 200.00 200.00 2000.00" }));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in this source file
// and not in a header.
AMENDARA_TEST(TestOlderDeducteeSave)
#include "tst_olderdeducteesave.moc"
