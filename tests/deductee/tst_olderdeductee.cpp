// The deductee screen of statements up to 2009-10 (frmTrans) as a user meets it: its look, challans without
// rows and nil challans, a challan listed whole, rows by their correction, the totals panel, the code lists and
// captions of each form, the modes with their captions, the serial of a new deductee, the total tax worked out
// from whole corrected rupees, and clearing the frame for a new deductee.

#include "deductee/screen/deducteepages.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/db/database.h"
#include "seams.h"
#include "testmain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace amendara;
using namespace deducteetest;

namespace {

constexpr qint64 Rs = 10000; // one rupee in stored ten-thousandths

QTableView *view(QWidget *form, const char *name)
{
    return child<QTableView>(form, QLatin1String(name));
}

// Chooses the row of a list whose first column reads `text`, as a click would.
void choose(QWidget *form, const char *list, const QString &text)
{
    QTableView *v = view(form, list);
    for (int row = 0; row < v->model()->rowCount(); ++row) {
        if (v->model()->index(row, 0).data().toString() == text) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 0)).center());
            QCOMPARE(v->currentIndex().row(), row);
            return;
        }
    }
    QFAIL("no such row");
}

QString cell(QWidget *form, const char *list, int row, int column)
{
    return view(form, list)->model()->index(row, column).data().toString();
}

bool enabledInFrame(QWidget *form, const char *name)
{
    return child(form, QLatin1String(name))->isEnabledTo(child(form, QStringLiteral("fmEdit")));
}

void click(QWidget *form, const char *button)
{
    QTest::mouseClick(child<QPushButton>(form, QLatin1String(button)), Qt::LeftButton);
}

QString buttonText(QWidget *form, const char *button)
{
    return child<QPushButton>(form, QLatin1String(button))->text();
}

} // namespace

class TestOlderDeductee : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        platform::ui::testing::reset();
        test::clearExpectedBoxes();
        clearStatement();
        gConsolidatedFile = false;
        setStatement(QStringLiteral("26Q"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
    }
    void cleanup()
    {
        deductee::setPageSize(0);
        AMD_VERIFY_BOXES();
    }
    void cleanupTestCase() { gDb.close(); }

    // A statement without challans loads without a word: the older look, both lists empty, nothing in the edit
    // frame or the totals.
    void loadsWithoutChallans()
    {
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(f->objectName(), QStringLiteral("frmTrans"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Deductee Details"));
        QCOMPARE(view(f, "lstChallan")->model()->rowCount(), 0);
        QCOMPARE(view(f, "lstDeductee")->model()->rowCount(), 0);
        for (const char *hidden : { "cmdReadExcel", "cmdValid69Help", "Combo1", "Label16", "lblSecCode", "lblCert",
                                    "lblIs115BAC", "cmdAdditionalDetails", "fmSelectExcel" })
            QVERIFY2(!shown(f, hidden), hidden);
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdReadExcel"))->text(), QStringLiteral("Read From Excel"));
        for (const char *empty : { "txtPan", "txtRPan", "txtTot", "txtTotAmt", "txtTotDed", "txtBal" })
            QVERIFY2(text(f, empty).isEmpty(), empty);
        QCOMPARE(view(f, "lstChallan")->model()->columnCount(), 13);
        QVERIFY(!child<QGroupBox>(f, QStringLiteral("fmEdit"))->isEnabled());
    }

    // A challan without rows, a nil challan by its flag and one whose flag is Null with nothing deposited: the
    // list's nil cell, the amount rows closed, Modify and Delete off and the totals still worked out.
    void emptyAndNilChallans()
    {
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 500 * Rs }, { "NilChln", "N" } });
        addChallan(QStringLiteral("2"), { { "TdsCd", "94C" }, { "TdsAmt", 0 }, { "NilChln", QVariant() } });
        addChallan(QStringLiteral("3"), { { "TdsCd", "94C" }, { "TdsAmt", 700 * Rs }, { "NilChln", "Y" } });
        addChallan(QStringLiteral("4"), { { "TdsCd", "94C" }, { "TdsAmt", 900 * Rs }, { "NilChln", QVariant() } });
        addTran(QStringLiteral("2"), 1, QStringLiteral("Nil Party"), { { "TaxAllot", 0 } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(cell(f, "lstChallan", 1, 12), QStringLiteral("Y"));
        QCOMPARE(cell(f, "lstChallan", 3, 12), QStringLiteral("N"));

        // Challan 1 (shown at load) has no rows.
        QCOMPARE(view(f, "lstDeductee")->model()->rowCount(), 0);
        QVERIFY(!child(f, QStringLiteral("cmdModify"))->isEnabled());
        QVERIFY(!child(f, QStringLiteral("cmdDelete"))->isEnabled());
        QCOMPARE(text(f, "txtTotAmt"), QStringLiteral("500"));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("0"));
        QCOMPARE(text(f, "txtBal"), QStringLiteral("500"));
        QVERIFY(enabledInFrame(f, "Frame1"));

        for (const char *nil : { "2", "3" }) {
            choose(f, "lstChallan", QLatin1String(nil));
            QVERIFY2(!enabledInFrame(f, "Frame1"), nil);
        }
        QCOMPARE(child<QGroupBox>(f, QStringLiteral("fmTotal"))->title(), QStringLiteral("For Challan No. 3"));
        choose(f, "lstChallan", QStringLiteral("4"));
        QVERIFY(enabledInFrame(f, "Frame1"));
    }

    // A challan of more rows than a page of the newer screen holds is listed whole, without the page selector.
    void challanListedWhole()
    {
        deductee::setPageSize(5);
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 100000 * Rs } });
        addDeductees(QStringLiteral("1"), 12);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(view(f, "lstDeductee")->model()->rowCount(), 12);
        QVERIFY(!shown(f, "Combo1"));
        QCOMPARE(cell(f, "lstDeductee", 11, 0), QStringLiteral("12"));
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("Party 1"));
    }

    // Each kind of row: the list's marks, both columns of the edit frame, Modify and Delete / UnDelete, and the
    // Total Tax Deposited in force; the totals panel with the challan's corrections and Null amounts as 0.
    void rowsByCorrection()
    {
        addChallan(QStringLiteral("1"),
                   { { "TdsCd", "94C" },
                     { "TdsAmt", 1000 * Rs },
                     { "TdsSur", 100 * Rs },
                     { "EduCess", QVariant() },
                     { "TdsInt", 50 * Rs },
                     { "TdsOth", 0 },
                     { "IntAllot", 50 * Rs },
                     { "OthsAllot", QVariant() },
                     { "PendingBalance", 12 * Rs },
                     { "DeducteeAnnexAmt", 900 * Rs } });
        // The corrected challan deposits 1200 tax; its others allotted stay Null.
        insertRow(QStringLiteral("RChallan"), { { "Period", "1" }, { "TdsAmt", 1200 * Rs }, { "zEzaMode", "M" } });
        const Row taxed { { "Pan", "AAAPA1111A" },   { "GrossAmt", 100 * Rs },  { "TdsAmt", 100 * Rs },
                          { "TaxAllot", 100 * Rs },  { "Status", 1 },           { "DocAmt", 1000 * Rs },
                          { "DedDt", "2009-10-05" }, { "DocDt", "2009-10-04" }, { "PaidCr", "N" },
                          { "SplSection", "L" },     { "TdsRate", 10.0 } };
        addTran(QStringLiteral("1"), 1, QStringLiteral("Plain"), taxed);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Updated"), taxed);
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"),
                 { { "PartyName", "Updated Ltd" },
                   { "TaxAllot", 80 * Rs },
                   { "GrossAmt", 80 * Rs },
                   { "SplSection", "A" },
                   { "PaidCr", "Y" } });
        addTran(QStringLiteral("1"), 3, QString(), { { "DedDt", "2009-10-06" } });
        addRTran(QStringLiteral("1"), 3, QStringLiteral("A"),
                 { { "PartyName", "Added Co" },
                   { "Pan", "AAAPB2222B" },
                   { "TaxAllot", 40 * Rs },
                   { "GrossAmt", 40 * Rs },
                   { "DocAmt", 400 * Rs },
                   { "Status", 2 } });
        addTran(QStringLiteral("1"), 4, QStringLiteral("Deleted"), taxed);
        addRTran(QStringLiteral("1"), 4, QStringLiteral("D"), { { "TaxAllot", 0 }, { "DocAmt", 0 } });
        Row locked = taxed;
        locked.insert(QStringLiteral("UpdMode"), QStringLiteral("F"));
        addTran(QStringLiteral("1"), 5, QStringLiteral("Locked"), locked);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        auto *model = view(f, "lstDeductee")->model();

        // Deposited 1200 + 100 + 0 + 50 + 0; allocatable less 50 interest allotted and Null others.
        QCOMPARE(cell(f, "lstChallan", 0, 2), QStringLiteral("1350"));
        QCOMPARE(cell(f, "lstChallan", 0, 6), QStringLiteral("1000")); // the hidden cells stay as submitted
        QCOMPARE(text(f, "txtTotAmt"), QStringLiteral("1350"));
        QCOMPARE(text(f, "txtAllocateAmt"), QStringLiteral("1300"));
        // Per deductees: 100 plain + 80 updated + 40 added + 0 deleted + 100 locked.
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("320"));
        QCOMPARE(text(f, "txtBal"), QStringLiteral("980"));
        QCOMPARE(text(f, "txtNsdlBal"), QStringLiteral("12"));
        QCOMPARE(text(f, "txtDedAnnexAmt"), QStringLiteral("900"));

        const auto colour
            = [model](int row) { return model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>(); };
        QVERIFY(!model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
        QCOMPARE(colour(1), QColor(0, 0, 255));
        QCOMPARE(colour(2), QColor(255, 0, 255));
        QCOMPARE(cell(f, "lstDeductee", 2, 1), QStringLiteral("Added Co"));
        QCOMPARE(colour(3), QColor(255, 0, 0));
        QVERIFY(model->data(model->index(3, 2), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model->data(model->index(3, 3), Qt::ForegroundRole).isValid());
        QCOMPARE(screen->deducteeValue(0, 14), QString()); // reason "L" reads as none

        struct Expect
        {
            const char *serial, *pan, *correctedName, *correctedPaid, *deleteCaption;
            bool modify, deletable;
            const char *prevTax;
        };
        const Expect rows[] = {
            { "1", "AAAPA1111A", "", "", "&Delete", true, true, "100" },
            { "2", "AAAPA1111A", "Updated Ltd", "80", "&Delete", true, true, "80" },
            { "3", "", "Added Co", "40", "&Delete", true, true, "40" },
            { "4", "AAAPA1111A", "", "", "&UnDelete", false, true, "100" },
            { "5", "AAAPA1111A", "", "", "&Delete", true, false, "100" },
        };
        for (const Expect &e : rows) {
            choose(f, "lstDeductee", QLatin1String(e.serial));
            QCOMPARE(text(f, "txtPan"), QLatin1String(e.pan));
            QCOMPARE(text(f, "txtRCoName"), QLatin1String(e.correctedName));
            QCOMPARE(text(f, "txtRPaid"), QLatin1String(e.correctedPaid));
            QCOMPARE(buttonText(f, "cmdDelete"), QLatin1String(e.deleteCaption));
            QCOMPARE(child(f, QStringLiteral("cmdModify"))->isEnabled(), e.modify);
            QCOMPARE(child(f, QStringLiteral("cmdDelete"))->isEnabled(), e.deletable);
            QCOMPARE(screen->prevTaxDeposited().shortest(), QLatin1String(e.prevTax));
        }
        choose(f, "lstDeductee", QStringLiteral("2"));
        QCOMPARE(text(f, "cmbSpl"), QString()); // "L" as submitted
        QCOMPARE(text(f, "cmbRSpl"), QStringLiteral("A"));
        QCOMPARE(text(f, "cmbBookEntry"), QStringLiteral("N"));
        QCOMPARE(text(f, "cmbRBookEntry"), QStringLiteral("Y"));
        QCOMPARE(text(f, "mskPaidDate"), QStringLiteral("04/10/2009"));
        QCOMPARE(text(f, "txtRate"), QStringLiteral("10"));
        QVERIFY(test::savePicture(f, QStringLiteral("frmTrans-rows-by-correction")));
    }

    // The code lists and captions of each form; the corrected reason "T" on Form 26Q from the third quarter of
    // 2009-10.
    void listsAndCaptionsByForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QStringList>("correctedReasons");
        QTest::addColumn<QStringList>("captions"); // lblCode, lblTds, lblDateofDed, lblRate, lblTotal, lblGrossing
        QTest::addColumn<QString>("extraRow"); // the grossing-up or purchase row shown, if any
        const QStringList with { "", "A", "B", "T", "NONE" };
        const QStringList without { "", "A", "B", "NONE" };
        const QStringList plain { "Deductee Code", "T.D.S", "Date of Deduction", "Rate of Tds", "Total Tax Deducted" };
        QTest::newRow("26Q 2009-10 Q3") << "26Q"
                                        << "2009-2010"
                                        << "Q3" << QStringList { "1", "2" } << with << plain << QString();
        QTest::newRow("26Q 2009-10 Q4") << "26Q"
                                        << "2009-2010"
                                        << "Q4" << QStringList { "1", "2" } << with << plain << QString();
        QTest::newRow("26Q 2009-10 Q2") << "26Q"
                                        << "2009-2010"
                                        << "Q2" << QStringList { "1", "2" } << without << plain << QString();
        QTest::newRow("26Q 2008-09 Q4") << "26Q"
                                        << "2008-2009"
                                        << "Q4" << QStringList { "1", "2" } << without << plain << QString();
        QTest::newRow("24Q 2009-10 Q4") << "24Q"
                                        << "2009-2010"
                                        << "Q4" << QStringList { "0" } << without
                                        << QStringList { "Deductee Code", "T.D.S", "Date of Deduction", "Emp. Sr.No",
                                                         "Total Tax Deducted" }
                                        << QString();
        QTest::newRow("27Q 2009-10 Q3") << "27Q"
                                        << "2009-2010"
                                        << "Q3" << QStringList { "1", "2" } << without
                                        << (plain + QStringList { "Grossingup Indicator" }) << "cmbRGrossingUp";
        QTest::newRow("27EQ 2009-10 Q3") << "27EQ"
                                         << "2009-2010"
                                         << "Q3" << QStringList { "1", "2" } << without
                                         << QStringList { "Collectee Code",      "T.C.S",
                                                          "Date of Collection",  "Rate of TCS",
                                                          "Total Tax Collected", "Value of Purchase" }
                                         << "txtRPurchase";
    }
    void listsAndCaptionsByForm()
    {
        QFETCH(QString, form);
        QFETCH(QString, finYear);
        QFETCH(QString, quarter);
        QFETCH(QStringList, code);
        QFETCH(QStringList, correctedReasons);
        QFETCH(QStringList, captions);
        QFETCH(QString, extraRow);
        setStatement(form, finYear, quarter);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(entries(f, "cmbCode"), code);
        QCOMPARE(entries(f, "cmbRCode"), (QStringList { "1", "2", "" }));
        QCOMPARE(entries(f, "cmbSpl"), (QStringList { "", "A", "B", "T", "L" }));
        QCOMPARE(entries(f, "cmbRSpl"), correctedReasons);
        QCOMPARE(entries(f, "cmbGrossingUp"), (QStringList { "Y", "N" }));
        QCOMPARE(entries(f, "cmbRGrossingUp"), (QStringList { "Y", "N", "" }));
        QCOMPARE(entries(f, "cmbRBookEntry"), (QStringList { "Y", "N" }));
        const char *labels[] = { "lblCode", "lblTds", "lblDateofDed", "lblRate", "lblTotal", "lblGrossing" };
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(caption(f, labels[i]), captions.at(i));
        QCOMPARE(shown(f, "lblGrossing"), !extraRow.isEmpty());
        QCOMPARE(shown(f, "cmbRGrossingUp"), extraRow == QLatin1String("cmbRGrossingUp"));
        QCOMPARE(shown(f, "txtRPurchase"), extraRow == QLatin1String("txtRPurchase"));
        const bool form24 = form == QLatin1String("24Q");
        for (const char *combo : { "cmbRCode", "cmbRBookEntry" })
            QCOMPARE(enabledInFrame(f, combo), !form24);
    }

    // Browse, Add and Modify through the captions: what each opens and closes, where the focus goes; Cancel
    // drops what was typed and shows the selected row again.
    void modes()
    {
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 1000 * Rs } });
        addTran(QStringLiteral("1"), 1, QStringLiteral("Real Pan"),
                { { "Pan", "AAAPA1111A" }, { "TaxAllot", 10 * Rs } });
        addTran(QStringLiteral("1"), 2, QStringLiteral("Applied"), { { "Pan", "PANAPPLIED" } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();

        click(f, "cmdAdd");
        QCOMPARE(buttonText(f, "cmdAdd"), QStringLiteral("&Save"));
        QCOMPARE(buttonText(f, "cmdModify"), QStringLiteral("&Cancel"));
        QVERIFY(!child(f, QStringLiteral("cmdDelete"))->isEnabled());
        QVERIFY(!view(f, "lstChallan")->isEnabled());
        QVERIFY(!view(f, "lstDeductee")->isEnabled());
        QVERIFY(child(f, QStringLiteral("fmEdit"))->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), child(f, QStringLiteral("txtRPan")));
        QCOMPARE(screen->newDDSrNo(), 3);
        QCOMPARE(screen->prevTaxDeposited().shortest(), QStringLiteral("0"));
        QTest::keyClicks(child(f, QStringLiteral("txtRPan")), QStringLiteral("AAAPZ9999Z"));
        click(f, "cmdModify"); // Cancel
        QCOMPARE(buttonText(f, "cmdAdd"), QStringLiteral("&Add"));
        QCOMPARE(buttonText(f, "cmdModify"), QStringLiteral("&Modify"));
        QVERIFY(!child(f, QStringLiteral("fmEdit"))->isEnabled());
        QVERIFY(view(f, "lstDeductee")->isEnabled());
        QCOMPARE(text(f, "txtRPan"), QString());
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("Real Pan"));

        // A real PAN as submitted is not corrected here: the focus goes to the code (to the name on 24Q).
        click(f, "cmdModify");
        QVERIFY(!child(f, QStringLiteral("txtRPan"))->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), child(f, QStringLiteral("cmbRCode")));
        click(f, "cmdModify");
        choose(f, "lstDeductee", QStringLiteral("2"));
        click(f, "cmdModify");
        QVERIFY(child(f, QStringLiteral("txtRPan"))->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), child(f, QStringLiteral("txtRPan")));
        QVERIFY(test::savePicture(f, QStringLiteral("frmTrans-modify-placeholder-pan")));
        click(f, "cmdModify");

        // Exit leaves the screen in any mode, dropping what was typed.
        click(f, "cmdAdd");
        QTest::keyClicks(child(f, QStringLiteral("txtRCoName")), QStringLiteral("Dropped"));
        click(f, "cmdExit");
        QVERIFY(!f->isVisible());
        platform::db::Statement revised = gDb.prepare(QStringLiteral("SELECT count(*) FROM RTran"));
        QVERIFY(revised.next());
        QCOMPARE(revised.int64(0), 0);
    }

    // The serial of a new deductee: after the challan's highest, 1 on an empty challan, raised to the line the
    // consolidated file expects.
    void newSerial_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariant>("expected"); // ExpectedDedLineNumber
        QTest::addColumn<bool>("consolidated");
        QTest::addColumn<int>("serial");
        QTest::newRow("empty") << 0 << QVariant() << false << 1;
        QTest::newRow("empty, expected 4") << 0 << QVariant(4) << true << 4;
        QTest::newRow("after 7") << 7 << QVariant(12) << false << 8;
        QTest::newRow("after 7, expected 12") << 7 << QVariant(12) << true << 12;
        QTest::newRow("after 7, expected 5") << 7 << QVariant(5) << true << 8;
    }
    void newSerial()
    {
        QFETCH(int, rows);
        QFETCH(QVariant, expected);
        QFETCH(bool, consolidated);
        QFETCH(int, serial);
        gConsolidatedFile = consolidated;
        addChallan(QStringLiteral("1"),
                   { { "TdsCd", "94C" }, { "TdsAmt", 1000 * Rs }, { "ExpectedDedLineNumber", expected } });
        addDeductees(QStringLiteral("1"), rows);
        auto screen = showScreen<frmTrans>();
        click(screen.get(), "cmdAdd");
        QCOMPARE(screen->newDDSrNo(), serial);
    }

    // The total tax deducted follows the corrected tax, surcharge and cess in whole rupees (100.50 counts 101,
    // 3.49 counts 3) beside a submitted surcharge as it stands; a corrected 0 counts 0.
    void totalTaxInWholeRupees()
    {
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 1000 * Rs } });
        addTran(QStringLiteral("1"), 1, QStringLiteral("Taxed"),
                { { "Pan", "PANAPPLIED" },
                  { "GrossAmt", 90 * Rs },
                  { "SurAmt", 102500 },
                  { "EduCess", 2 * Rs },
                  { "TdsAmt", 102500 + 92 * Rs } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(text(f, "txtTot"), QStringLiteral("102.25"));
        click(f, "cmdModify");
        QTest::keyClicks(child(f, QStringLiteral("txtRTds")), QStringLiteral("100.50"));
        QTest::keyClicks(child(f, QStringLiteral("txtREduCess")), QStringLiteral("3.49"));
        QCOMPARE(text(f, "txtTot"), QStringLiteral("114.25"));
        child<QLineEdit>(f, QStringLiteral("txtRTds"))->setText(QStringLiteral("0"));
        QCOMPARE(text(f, "txtTot"), QStringLiteral("13.25"));
        click(f, "cmdModify");
    }

    // Leaving an amount box with more than two decimals says so, in the words of the older screen for the
    // amount paid, and puts the focus back.
    void amountWithTooManyDecimals()
    {
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 1000 * Rs } });
        addTran(QStringLiteral("1"), 1, QStringLiteral("Paid"), { { "Pan", "PANAPPLIED" } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        click(f, "cmdModify");
        auto *paid = child<QLineEdit>(f, QStringLiteral("txtRPaid"));
        auto *tds = child<QLineEdit>(f, QStringLiteral("txtRTds"));
        paid->setFocus();
        QTest::keyClicks(paid, QStringLiteral("500.125"));
        test::expectBox({ QStringLiteral("Please enter maximum 2 digits after decimal places"), platform::ui::Ok,
                          platform::ui::NoIcon, platform::ui::applicationTitle() });
        tds->setFocus();
        AMD_VERIFY_BOXES();
        QTRY_VERIFY(paid->hasFocus() || !f->isActiveWindow());

        paid->clear();
        tds->setFocus();
        QTest::keyClicks(tds, QStringLiteral("1.234"));
        test::expectBox({ QStringLiteral("Only 2 decimal places are allowed"), platform::ui::Ok, platform::ui::NoIcon,
                          platform::ui::applicationTitle() });
        paid->setFocus();
        AMD_VERIFY_BOXES();
        QTRY_VERIFY(tds->hasFocus() || !f->isActiveWindow());
        tds->clear();
    }

    // Add empties every box of both columns, the lists of book entry and grossing up included, and the TIN
    // figures of the totals panel.
    void addClearsEveryBox()
    {
        setStatement(QStringLiteral("27Q"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "195" }, { "TdsAmt", 1000 * Rs }, { "PendingBalance", 5 * Rs } });
        addTran(QStringLiteral("1"), 1, QStringLiteral("Grossed"),
                { { "Pan", "AAAPA1111A" }, { "PaidCr", "Y" }, { "GrossingUp", "Y" }, { "Status", 2 } });
        addRTran(QStringLiteral("1"), 1, QStringLiteral("U"), { { "PaidCr", "N" }, { "GrossingUp", "N" } });
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QCOMPARE(text(f, "cmbRBookEntry"), QStringLiteral("N"));
        QCOMPARE(text(f, "cmbRGrossingUp"), QStringLiteral("N"));
        click(f, "cmdAdd");
        for (const char *name : { "txtPan", "cmbCode", "txtCoName", "cmbBookEntry", "cmbRBookEntry", "cmbGrossingUp",
                                  "cmbRGrossingUp", "txtRCoName", "txtTot", "txtNsdlBal", "txtDedAnnexAmt" })
            QVERIFY2(text(f, name).isEmpty(), name);
        click(f, "cmdModify");
        QCOMPARE(text(f, "cmbRGrossingUp"), QStringLiteral("N"));
    }
};

AMENDARA_TEST(TestOlderDeductee)
#include "tst_olderdeductee.moc"
