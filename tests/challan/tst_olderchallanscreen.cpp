// The challan screen of statements up to 2009-10 driven as a user drives it: no fee or minor head anywhere, its
// captions and shorter code lists, its matching captions, Modify / Save of an unmatched challan and of one
// without status, Add / Save of a book-entry challan with its stub row, Delete, and the leave-the-nil-box rule.

#include "challanfixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "seams.h"
#include "testmain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace amendara;
using namespace challantest;
namespace ui = platform::ui;

namespace {

std::unique_ptr<frmChallanDetails> showOlderScreen()
{
    return showScreen<frmChallanDetails>();
}

// Visible controls of the frame whose places overlap, as "a/b".
QStringList overlaps(QWidget *frame)
{
    QList<QWidget *> shown;
    for (QWidget *w : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown << w;
    }
    QStringList out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (shown.at(i)->geometry().intersects(shown.at(j)->geometry()))
                out << shown.at(i)->objectName() + u'/' + shown.at(j)->objectName();
        }
    }
    return out;
}

} // namespace

class TestOlderChallanScreen : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ui::testing::reset();
        test::clearExpectedBoxes();
        platform::clock::setNow(QDateTime(QDate(2009, 7, 15), QTime(10, 0)));
    }
    void cleanup() { platform::clock::reset(); }
    void cleanupTestCase() { gDb.close(); }

    // A consolidated 2009-10 statement: 17 columns, no fee or minor-head row, the older captions and codes, the
    // older matching captions; the rows below the removed fee row close up and nothing overlaps.
    void showsAnOlderStatement()
    {
        openStatement(QStringLiteral("26Q"), 2009, 1, QStringLiteral("K"), true);
        addChallan(QStringLiteral("1"), { { "ChallanMatchingIndicator", "U" }, { "TdsSur", amt("10") } });
        addChallan(QStringLiteral("2"), { { "ChallanMatchingIndicator", "M" } });
        addChallan(QStringLiteral("3"), { { "Fees", amt("99") } });
        auto form = showOlderScreen();
        QCOMPARE(form->objectName(), QStringLiteral("frmChallanDetails"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Challan Details"));
        QCOMPARE(list(form.get())->columnCount(), 17);
        QCOMPARE(list(form.get())->headerItem()->text(16), QStringLiteral("OthsAllot"));
        for (const char *absent : { "lblFees", "txtFees", "txtRFees", "lblMinorHead", "txtMinorHead", "txtRminorHead" })
            QVERIFY2(!form->findChild<QWidget *>(QLatin1String(absent)), absent);
        QCOMPARE(text(form.get(), "Label2"), QStringLiteral("Amt allocated as per deductee:"));
        QCOMPARE(text(form.get(), "Label23_1"), QStringLiteral("BSR Code"));
        QCOMPARE(text(form.get(), "Label23_2"), QStringLiteral("Date on Which Tax Deposited "));
        QCOMPARE(text(form.get(), "Label23_5"), QStringLiteral("Surcharge"));
        auto *codes = child<QComboBox>(form.get(), QStringLiteral("cmbTdsCode_1"));
        QCOMPARE(child<QComboBox>(form.get(), QStringLiteral("cmbTdsCode_0"))->count(), 14);
        QCOMPARE(codes->count(), 15);
        QCOMPARE(codes->itemText(13), QStringLiteral("94L"));
        QCOMPARE(codes->itemText(14), QString());

        QCOMPARE(text(form.get(), "lblChallanMatchingIndicator"), QStringLiteral("Challan Unmatched"));
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicatorS"), QStringLiteral("Challan Unmatched."));
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("1010"));
        QCOMPARE(text(form.get(), "cmbTdsCode_0"), QStringLiteral("194"));
        select(form.get(), 1);
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicator"),
                 QStringLiteral(
                     "Challan Matched. Only Section / Interest allocated / other Amt allocated can be modified."));
        select(form.get(), 2);
        QCOMPARE(text(form.get(), "lblChallanMatchingIndicator"), QString());
        QCOMPARE(text(form.get(), "txtTot"), QStringLiteral("1000")); // its fee counts nowhere

        QWidget *frame = child(form.get(), QStringLiteral("fmEdit"));
        QCOMPARE(child(form.get(), QStringLiteral("txtROthers"))->y(),
                 child(form.get(), QStringLiteral("txtRInterest"))->y() + 24);
        QVERIFY(frame->childrenRect().bottom() < frame->height());
        QCOMPARE(overlaps(frame), QStringList());
        click(form.get(), "cmdModify");
        QCOMPARE(overlaps(frame), QStringList());
        QVERIFY(test::savePicture(form.get(), QStringLiteral("older-challan-screen")));
        click(form.get(), "cmdModify");
    }

    // Modify of an unmatched challan opens every correction box but the total, the book entry among them; the
    // save writes no fee or minor head and keeps what the stored correction held in them. A challan without
    // status keeps its corrected book entry closed.
    void modifyAndSave()
    {
        openStatement(QStringLiteral("26Q"), 2009, 1, QStringLiteral("K"), true);
        addChallan(QStringLiteral("1"), { { "ChallanMatchingIndicator", "U" }, { "PaidBy", "Y" } });
        addChallan(QStringLiteral("2"));
        insertRow(QStringLiteral("RChallan"),
                  { { "Period", "1" },
                    { "TdsAmt", amt("900") },
                    { "NilChln", "N" },
                    { "Fees", amt("7") },
                    { "MinorHead", "200" },
                    { "zEzaMode", "M" } });
        auto form = showOlderScreen();
        QCOMPARE(text(form.get(), "txtRTdsAmt"), QStringLiteral("900"));
        click(form.get(), "cmdModify");
        QCOMPARE(openCorrectionBoxes(form.get()),
                 (QStringList { "txtRBookEntry", "txtRBsrCode", "txtRChequeNo", "txtREduCess", "txtRIntAsPerDed",
                                "txtRInterest", "txtROthAsPerDed", "txtROthers", "txtRSerialNo", "txtRSurcharge",
                                "txtRTVoucher", "txtRTdsAmt" }));
        type(form.get(), "txtRTdsAmt", QStringLiteral("1200"));
        // A corrected "N" book entry dates from 1 April of the previous year, though the submitted one is "Y".
        type(form.get(), "txtRBookEntry", QStringLiteral("N"));
        type(form.get(), "mskRPayDate", QStringLiteral("31032008"));
        test::expectBox(
            { QStringLiteral("Date cannot less than 01/04/2008"), ui::Ok, ui::Exclamation, QStringLiteral("zEza") });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        type(form.get(), "mskRPayDate", QStringLiteral("01042008"));
        test::expectBox({ QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        const Row row = rowOf(QStringLiteral("RChallan"), QStringLiteral("1"));
        QCOMPARE(row.value("tdsamt").toLongLong(), platform::Currency::fromUnits(1200).raw());
        QCOMPARE(row.value("chlndt").toString(), QStringLiteral("2008-04-01"));
        QCOMPARE(row.value("fees").toLongLong(), platform::Currency::fromUnits(7).raw());
        QCOMPARE(row.value("minorhead").toString(), QStringLiteral("200"));

        select(form.get(), 1);
        click(form.get(), "cmdModify");
        QVERIFY(!enabled(form.get(), "txtRBookEntry"));
        QVERIFY(enabled(form.get(), "txtRIntAsPerDed"));
        click(form.get(), "cmdModify");
        QCOMPARE(text(form.get(), "cmdModify"), QStringLiteral("&Modify"));
    }

    // A State Government deductor adds a book-entry challan: the bank details stay blank, the stub row keeps
    // its section code; leaving the nil-challan box goes to Save; the added challan can be deleted again.
    void addABookEntryChallanAndDeleteIt()
    {
        openStatement(QStringLiteral("26Q"), 2009, 1, QStringLiteral("S"));
        addChallan(QStringLiteral("1"));
        auto form = showOlderScreen();
        click(form.get(), "cmdAdd");
        QCOMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("txtRBookEntry")));
        auto *nil = child<QComboBox>(form.get(), QStringLiteral("cmbNilChln"));
        QVERIFY(nil->isVisible());
        nil->setFocus();
        QTest::keyClick(nil, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), child(form.get(), QStringLiteral("cmdAdd")));

        type(form.get(), "txtRBookEntry", QStringLiteral("Y"));
        type(form.get(), "txtRBsrCode", QStringLiteral("0510308"));
        type(form.get(), "txtRTVoucher", QStringLiteral("12345"));
        type(form.get(), "mskRPayDate", QStringLiteral("15052009"));
        choose(form.get(), "cmbTdsCode_1", QStringLiteral("94C"));
        type(form.get(), "txtRTdsAmt", QStringLiteral("750"));
        QCOMPARE(overlaps(child(form.get(), QStringLiteral("fmEdit"))), QStringList());
        QVERIFY(test::savePicture(form.get(), QStringLiteral("older-challan-adding")));
        test::expectBox({ QStringLiteral("BSR Code must be blank"), ui::Ok, ui::NoIcon, QStringLiteral("Narvelo") });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(text(form.get(), "cmdAdd"), QStringLiteral("&Save"));
        type(form.get(), "txtRBsrCode", QString());
        test::expectBox({ QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(listTexts(form.get(), 0), (QStringList { "1", "2" }));
        const Row stub = rowOf(QStringLiteral("Challan"), QStringLiteral("2"));
        QCOMPARE(stub.value("tdscd").toString(), QStringLiteral("94C"));
        QVERIFY(stub.value("chlndt").isNull());
        const Row added = rowOf(QStringLiteral("RChallan"), QStringLiteral("2"));
        QCOMPARE(added.value("zezamode").toString(), QStringLiteral("A"));
        QCOMPARE(added.value("paidby").toString(), QStringLiteral("Y"));
        QCOMPARE(added.value("tvoucher").toString(), QStringLiteral("12345"));
        QVERIFY(added.value("fees").isNull());

        select(form.get(), 1);
        QCOMPARE(text(form.get(), "cmbTdsCode_1"), QStringLiteral("94C"));
        test::expectBox({ QStringLiteral("Do you want to delete this challan"), ui::Yes, ui::Question, QString() });
        click(form.get(), "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(periods(QStringLiteral("Challan")), QStringList { "1" });
        QCOMPARE(rowCount(QStringLiteral("RChallan")), 0);
    }

    // Only a Central or State Government deductor adds challans.
    void addingIsRefused()
    {
        openStatement(QStringLiteral("27EQ"), 2008, 3, QStringLiteral("B"));
        addChallan(QStringLiteral("1"));
        auto form = showOlderScreen();
        QCOMPARE(text(form.get(), "lblTds"), QStringLiteral("TCS  (403)"));
        QCOMPARE(child<QComboBox>(form.get(), QStringLiteral("cmbTdsCode_0"))->count(), 9);
        test::expectBox({ QStringLiteral("Addition of new Challans in Correction Statement(s) has been discontinued."),
                          ui::Ok, ui::Critical, QString() });
        click(form.get(), "cmdAdd");
        AMD_VERIFY_BOXES();
        QVERIFY(!enabled(form.get(), "fmEdit"));
    }
};

AMENDARA_TEST(TestOlderChallanScreen)
#include "tst_olderchallanscreen.moc"
