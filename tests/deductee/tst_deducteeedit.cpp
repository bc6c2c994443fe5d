// The edit cycle of the deductee screen as a user goes through it: Add, Modify, Save and Cancel, Delete and
// UnDelete, with the rows they leave in the statement database.

#include "deductee/screen/deducteepages.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace amendara;
using namespace deducteetest;
using test::expectBox;
namespace ui = platform::ui;

namespace {

constexpr qint64 Rs = 10000; // one rupee in stored ten-thousandths

// A submitted row of challan `period` that every check accepts: 1000 deducted at 10% of 10000 under 94C,
// paid and deducted on 10/07/2023, its PAN known to the department.
void addRow(const QString &period, int serial, const QString &name, Row more = {})
{
    Row row { { "Period", period },
              { "DDSrNo", serial },
              { "DocNo", QString::number(period.toInt() * 100 + serial) },
              { "PartyName", name },
              { "Pan", QStringLiteral("ABCPA%1A").arg(1000 + serial) },
              { "IsPanValid", 1 },
              { "Status", 2 },
              { "DocAmt", 10000 * Rs },
              { "GrossAmt", 1000 * Rs },
              { "SurAmt", 0 },
              { "EduCess", 0 },
              { "TdsAmt", 1000 * Rs },
              { "TaxAllot", 1000 * Rs },
              { "TdsRate", 10.0 },
              { "DocDt", "2023-07-10" },
              { "DedDt", "2023-07-10" },
              { "PaidCr", "N" },
              { "Section", "94C" } };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow(QStringLiteral("Tran"), row);
}

QPushButton *button(QWidget *form, const char *name)
{
    return child<QPushButton>(form, QLatin1String(name));
}

void click(QWidget *form, const char *name)
{
    QTest::mouseClick(button(form, name), Qt::LeftButton);
}

void choose(QWidget *form, int row)
{
    auto *list = child<QTableView>(form, QStringLiteral("lstDeductee"));
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Types into a box as the user would: the old text selected and replaced (a list: the entry chosen).
void type(QWidget *form, const char *name, const QString &text)
{
    QWidget *w = child(form, QLatin1String(name));
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    w->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->selectAll();
        if (text.isEmpty())
            edit->del();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->selectAll();
        plain->textCursor().removeSelectedText();
    }
    QTest::keyClicks(w, text);
}

QString scalar(const QString &sql)
{
    const QVariant v = gDb.scalar(sql);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Adds a deductee of 500 deducted at 10% of 5000 under 94C on 12/08/2023, as a user types it after Add.
void typeNewDeductee(QWidget *form)
{
    type(form, "txtRPan", QStringLiteral("ABCPN1234N"));
    type(form, "cmbRCode", QStringLiteral("2"));
    type(form, "txtRCoName", QStringLiteral("NEW PAYEE"));
    type(form, "mskRPayDate", QStringLiteral("12082023"));
    type(form, "txtRGross", QStringLiteral("5000"));
    type(form, "txtRTds", QStringLiteral("500"));
    type(form, "txtRPaid", QStringLiteral("500"));
    type(form, "mskRDEDDate", QStringLiteral("12082023"));
    type(form, "txtRRate", QStringLiteral("10"));
    type(form, "cmbTdsCode_1", QStringLiteral("94C"));
}

bool editing(QWidget *form)
{
    return button(form, "cmdAdd")->text() == QLatin1String("&Save");
}

} // namespace

class TestDeducteeEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmTransFVU3> screenOf26Q(int rows)
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
        for (int serial = 1; serial <= rows; ++serial)
            addRow(QStringLiteral("1"), serial, QStringLiteral("PAYEE %1").arg(serial));
        return showActiveScreen();
    }

    // Form 27EQ of 2023-24, a collection under section 6CO: its one row modified, the corrected section 6CO.
    std::unique_ptr<frmTransFVU3> collectionOf27EQ()
    {
        setStatement(QStringLiteral("27EQ"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "6CO" }, { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
        addRow(QStringLiteral("1"), 1, QStringLiteral("BUYER ONE"), { { "Section", "6CO" } });
        auto screen = showActiveScreen();
        choose(screen.get(), 0);
        click(screen.get(), "cmdModify");
        type(screen.get(), "cmbTdsCode_1", QStringLiteral("6CO"));
        return screen;
    }

private slots:
    void initTestCase()
    {
        openStatement();
        platform::clock::setNow(QDateTime(QDate(2023, 10, 15), QTime(10, 0)));
    }
    void init()
    {
        ui::testing::reset();
        test::clearExpectedBoxes();
        clearStatement();
        gConsolidatedFile = true;
    }
    void cleanup() { AMD_VERIFY_BOXES(); }
    void cleanupTestCase()
    {
        platform::clock::reset();
        gDb.close();
    }

    // The serial of a new deductee: after the highest of the challan, or the line the consolidated file expects.
    void addSerial_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariant>("expected"); // ExpectedDedLineNumber
        QTest::addColumn<bool>("consolidated");
        QTest::addColumn<int>("serial");
        QTest::newRow("empty challan") << 0 << QVariant() << true << 1;
        QTest::newRow("after 3") << 3 << QVariant() << true << 4;
        QTest::newRow("expected line above") << 3 << QVariant(12) << true << 12;
        QTest::newRow("expected line below") << 7 << QVariant(5) << true << 8;
        QTest::newRow("not consolidated") << 3 << QVariant(12) << false << 4;
    }
    void addSerial()
    {
        QFETCH(int, rows);
        QFETCH(QVariant, expected);
        QFETCH(bool, consolidated);
        QFETCH(int, serial);
        gConsolidatedFile = consolidated;
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "ExpectedDedLineNumber", expected } });
        for (int n = 1; n <= rows; ++n)
            addRow(QStringLiteral("1"), n, QStringLiteral("P"));
        auto screen = showScreen();
        click(screen.get(), "cmdAdd");
        QCOMPARE(screen->newDDSrNo(), qint64(serial));
        QCOMPARE(screen->addMode(), -1);
    }

    // Add empties the frame and opens every correction box the statement has, whatever an earlier Modify or a
    // PAN typed left closed; Cancel shows the selected row again.
    void addAndCancel()
    {
        auto screen = screenOf26Q(3);
        QWidget *f = screen.get();
        choose(f, 1);
        // A row taxed at the penal rate with a real PAN: Modify closes its reason.
        gDb.exec(QStringLiteral("UPDATE Tran SET SplSection = 'C' WHERE DDSrNo = 2"));
        screen->lstChallan_ItemClick(0);
        choose(f, 1);
        click(f, "cmdModify");
        QVERIFY(editing(f));
        QVERIFY(!child(f, QStringLiteral("cmbRSpl"))->isEnabled());
        QVERIFY(!child(f, QStringLiteral("txtRPan"))->isEnabled());
        type(f, "txtRCoName", QStringLiteral("Typed"));
        click(f, "cmdModify"); // Cancel: the typed name goes, the row shows again
        QVERIFY(!editing(f));
        QCOMPARE(text(f, "txtRCoName"), QString());
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("PAYEE 2"));
        QVERIFY(child(f, QStringLiteral("lstDeductee"))->isEnabled());

        click(f, "cmdAdd");
        QVERIFY(editing(f));
        QCOMPARE(button(f, "cmdModify")->text(), QStringLiteral("&Cancel"));
        QVERIFY(!button(f, "cmdDelete")->isEnabled());
        QVERIFY(!child(f, QStringLiteral("lstChallan"))->isEnabled());
        QVERIFY(!child(f, QStringLiteral("lstDeductee"))->isEnabled());
        QVERIFY(child(f, QStringLiteral("fmEdit"))->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), child(f, QStringLiteral("txtRPan")));
        for (const char *name : { "txtPan", "txtCoName", "txtTot", "txtPaid", "cmbSpl", "txtRCoName", "cmbTdsCode_0" })
            QVERIFY2(text(f, name).isEmpty(), name);
        for (const char *name : { "txtRPan", "cmbRSpl", "txtRPurchase", "txtRTds", "cmbRCode", "mskRPayDate" })
            QVERIFY2(child(f, QLatin1String(name))->isEnabled(), name);
        QVERIFY(!child(f, QStringLiteral("cmbRBookEntry"))->isEnabled()); // from 2013-14
        QVERIFY(!child(f, QStringLiteral("txtPan"))->isEnabled());
        QCOMPARE(screen->prevTaxDeposited(), platform::Currency());

        click(f, "cmdModify"); // Cancel shows the selected row again
        QVERIFY(!editing(f));
        QCOMPARE(screen->addMode(), 0);
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("PAYEE 2"));
        QCOMPARE(screen->prevTaxDeposited(), platform::Currency::fromUnits(1000));
        QVERIFY(button(f, "cmdDelete")->isEnabled());
    }

    // Esc while adding or modifying keeps the screen and what was typed: only Cancel drops it. While browsing
    // Esc closes the screen.
    void escapeWhileEditing()
    {
        auto screen = screenOf26Q(2);
        QWidget *f = screen.get();
        for (const char *command : { "cmdAdd", "cmdModify" }) {
            click(f, command);
            QVERIFY(editing(f));
            type(f, "txtRCoName", QStringLiteral("Typed"));
            QTest::keyClick(child(f, QStringLiteral("txtRCoName")), Qt::Key_Escape);
            QVERIFY(f->isVisible());
            QVERIFY(editing(f));
            QCOMPARE(text(f, "txtRCoName"), QStringLiteral("Typed"));
            click(f, "cmdModify"); // Cancel
            QVERIFY(!editing(f));
        }
        QTest::keyClick(child(f, QStringLiteral("lstDeductee")), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    // Modify opens the corrections a row allows, by its PAN and its reason, and puts the focus on the first.
    void modifyStates_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<QString>("pan");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("panOpen");
        QTest::addColumn<bool>("reasonOpen");
        QTest::addColumn<bool>("bookEntryOpen");
        QTest::addColumn<bool>("purchaseOpen");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no PAN, penal rate") << "26Q"
                                            << "2023-2024"
                                            << "PANNOTAVBL"
                                            << "C" << true << true << false << false << "txtRPan";
        QTest::newRow("PAN, penal rate, 2012-13") << "26Q"
                                                  << "2012-2013"
                                                  << "ABCPA1001A"
                                                  << "C" << false << false << true << true << "";
        QTest::newRow("PAN, penal rate, 2013-14") << "26Q"
                                                  << "2013-2014"
                                                  << "ABCPA1001A"
                                                  << "C" << false << false << false << true << "";
        QTest::newRow("PAN, other reason") << "26Q"
                                           << "2023-2024"
                                           << "ABCPA1001A"
                                           << "A" << false << true << false << true << "cmbRCode";
        QTest::newRow("24Q PAN") << "24Q"
                                 << "2023-2024"
                                 << "ABCPA1001A"
                                 << "" << false << true << false << true << "txtRCoName";
        QTest::newRow("no PAN at all") << "26Q"
                                       << "2023-2024"
                                       << ""
                                       << "" << true << true << false << true << "txtRPan";
    }
    void modifyStates()
    {
        QFETCH(QString, form);
        QFETCH(QString, finYear);
        QFETCH(QString, pan);
        QFETCH(QString, reason);
        QFETCH(bool, panOpen);
        QFETCH(bool, reasonOpen);
        QFETCH(bool, bookEntryOpen);
        QFETCH(bool, purchaseOpen);
        QFETCH(QString, focus);
        setStatement(form, finYear, QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"));
        addRow(QStringLiteral("1"), 1, QStringLiteral("P"), { { "Pan", pan }, { "SplSection", reason } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        child(f, QStringLiteral("cmdExit"))->setFocus();
        click(f, "cmdModify");
        QCOMPARE(screen->addMode(), 0);
        QCOMPARE(child(f, QStringLiteral("txtRPan"))->isEnabled(), panOpen);
        QCOMPARE(child(f, QStringLiteral("cmbRSpl"))->isEnabled(), reasonOpen);
        QCOMPARE(child(f, QStringLiteral("cmbRBookEntry"))->isEnabled(), bookEntryOpen);
        QCOMPARE(child(f, QStringLiteral("txtRPurchase"))->isEnabled(), purchaseOpen);
        QCOMPARE(child(f, QStringLiteral("cmbRCode"))->isEnabled(), form != QLatin1String("24Q"));
        if (!focus.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget(), child(f, focus));
        QVERIFY(!button(f, "cmdDelete")->isEnabled());
    }

    // A new deductee: its place in Tran with the next DocNo by number, its added row, the message, and the
    // challan listed again with its first row shown.
    void addAndSave()
    {
        auto screen = screenOf26Q(3);
        QWidget *f = screen.get();
        gDb.exec(QStringLiteral("UPDATE Tran SET DocNo = CASE DDSrNo WHEN 1 THEN '7' WHEN 2 THEN '10' ELSE '9' END"));
        choose(f, 2);
        click(f, "cmdAdd");
        typeNewDeductee(f);
        QCOMPARE(text(f, "txtTot"), QStringLiteral("500"));
        expectBox(
            { QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QVERIFY(!editing(f));
        QCOMPARE(scalar(QStringLiteral("SELECT DocNo || ' ' || Glcd || ' ' || PartyName || ' ' || DedDt FROM Tran"
                                       " WHERE DDSrNo = 4")),
                 QStringLiteral("11 1 NEW PAYEE 2023-08-12"));
        QCOMPARE(scalar(QStringLiteral("SELECT Mode || ' ' || DocNo || ' ' || Period || ' ' || Pan || ' ' || TdsAmt"
                                       " || ' ' || SurAmt || ' ' || PaidCr || ' ' || RSection FROM RTran")),
                 QStringLiteral("A 11 1 ABCPN1234N 5000000 0 N 94C"));
        // An added row stores every column, also those Form 26Q does not show: the value of purchase 0, the
        // non-resident flags as their blank entries.
        QCOMPARE(scalar(QStringLiteral("SELECT quote(PostedTds) || ',' || quote(IsRNRI_TCS) || ',' || "
                                       "quote(IsRPE_NRI_TCS) FROM RTran")),
                 QStringLiteral("0,'',''"));
        // The list again with the new row marked, selected and shown; the deposit of the row shown is kept.
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->currentIndex().row(), 3);
        QCOMPARE(list->model()->index(3, 1).data().toString(), QStringLiteral("NEW PAYEE"));
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("NEW PAYEE"));
        QCOMPARE(screen->prevTaxDeposited(), platform::Currency::fromUnits(500));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("3500"));
        QCOMPARE(screen->addMode(), -1); // until the next Modify
    }

    // A correction writes the boxes that hold a value and Null for the others; saved again it edits the same
    // revised row, which keeps its mode; the total goes with a corrected surcharge.
    void modifyAndSave()
    {
        auto screen = screenOf26Q(2);
        QWidget *f = screen.get();
        choose(f, 1);
        click(f, "cmdModify");
        type(f, "txtRCoName", QStringLiteral("PAYEE TWO LTD"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) || ' ' || Mode || ' ' || DocNo || ' ' || DDSrNo || ' '"
                                       " || PartyName || ' ' || coalesce(TdsAmt, 'NULL') || ' ' ||"
                                       " coalesce(GrossAmt, 'NULL') || ' ' || coalesce(Pan, 'NULL') FROM RTran")),
                 QStringLiteral("1 U 102 2 PAYEE TWO LTD NULL NULL NULL"));
        // The saved row stays selected and shown.
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->currentIndex().row(), 1);
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("PAYEE 2"));
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("PAYEE TWO LTD"));
        click(f, "cmdModify");
        type(f, "txtRSurcharge", QStringLiteral("100"));
        type(f, "txtRPaid", QStringLiteral("1100"));
        QCOMPARE(text(f, "txtTot"), QStringLiteral("1100"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(
            scalar(QStringLiteral("SELECT count(*) || ' ' || Mode || ' ' || PartyName || ' ' || TdsAmt || ' '"
                                  " || SurAmt || ' ' || TaxAllot || ' ' || coalesce(GrossAmt, 'NULL') FROM RTran")),
            QStringLiteral("1 U PAYEE TWO LTD 11000000 1000000 11000000 NULL"));
    }

    // "Is 115 BAC?" is saved into the edited row only, and only where the statement shows it.
    void is115Bac()
    {
        setStatement(QStringLiteral("27Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "195" }, { "TdsAmt", 5000 * Rs } });
        const Row remittance { { "Section", "195" },        { "NatureOfRemit", "16" }, { "CountryOfRemit", "1" },
                               { "ItTdsRate", "A" },        { "15CA", "ACK1" },        { "GrossingUp", "N" },
                               { "SplSection", QString() }, { "Pan", "ABCPA1000A" } };
        addRow(QStringLiteral("1"), 1, QStringLiteral("SAME PAN ONE"), remittance);
        addRow(QStringLiteral("1"), 2, QStringLiteral("SAME PAN TWO"), remittance);
        auto screen = showScreen();
        QWidget *f = screen.get();
        choose(f, 1);
        click(f, "cmdModify");
        type(f, "cmbIs115BAC", QStringLiteral("Yes"));
        type(f, "txtRCoName", QStringLiteral("SAME PAN 2"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(coalesce(Is115BAC, 'NULL'), ' ') FROM Tran")),
                 QStringLiteral("NULL Y"));
        choose(f, 1);
        QCOMPARE(text(f, "cmbIs115BAC"), QStringLiteral("Yes")); // the row's own flag
        choose(f, 0);
        QCOMPARE(text(f, "cmbIs115BAC"), QString());
    }

    // Delete marks a submitted row deleted (an earlier correction goes), UnDelete brings it back when the
    // challan can bear its deposit again; No at the question changes nothing.
    void deleteAndUndelete()
    {
        auto screen = screenOf26Q(3);
        QWidget *f = screen.get();
        test::insertRow(
            gDb, QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 2 }, { "DocNo", "102" }, { "Mode", "U" }, { "PartyName", "X" } });
        screen->lstChallan_ItemClick(0);
        choose(f, 1);
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("3000"));
        expectBox(
            { QStringLiteral("Do you want to Delete This record"), ui::No, ui::Question, QStringLiteral("Narvelo") });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM RTran WHERE Mode = 'U'")), QStringLiteral("1"));

        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        expectBox({ QStringLiteral("Deletion of deductee is not allowed as per FVU 4.1. [Amount Paid / Credited],[TDS],"
                                   "[Rate of TDS] will be set to 0 and deductee will be marked as Modified."),
                    ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(
            scalar(QStringLiteral("SELECT count(*) || ' ' || Mode || ' ' || DocNo || ' ' || DDSrNo || ' ' || Glcd"
                                  " || ' ' || DocAmt || ' ' || GrossAmt || ' ' || SurAmt || ' ' || EduCess || ' '"
                                  " || TdsAmt || ' ' || TaxAllot || ' ' || TdsRate || ' ' || coalesce(DedDt, 'NULL')"
                                  " || ' ' || coalesce(PartyName, 'NULL') FROM RTran")),
            QStringLiteral("1 D 102 2 1 0 0 0 0 0 0 0.0 NULL NULL"));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("2000"));
        // The row deleted stays selected, now to be undeleted.
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->currentIndex().row(), 1);
        QCOMPARE(button(f, "cmdDelete")->text(), QStringLiteral("&UnDelete"));
        QVERIFY(!button(f, "cmdModify")->isEnabled());

        // The challan cannot bear the submitted deposit that would come back: refused.
        gDb.exec(QStringLiteral("UPDATE Tran SET TaxAllot = 4000 * 10000 WHERE DDSrNo = 2"));
        expectBox({ QStringLiteral("TDS  Deposited for this challan has been Used for Other transactions."), ui::Ok,
                    ui::Critical, QStringLiteral("Narvelo") });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM RTran")), QStringLiteral("1"));

        gDb.exec(QStringLiteral("UPDATE Tran SET TaxAllot = 3000 * 10000 WHERE DDSrNo = 2"));
        expectBox({ QStringLiteral("Do you want to UnDelete This record"), ui::Yes, ui::Question,
                    QStringLiteral("Narvelo") });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM RTran")), QStringLiteral("0"));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("5000"));
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->currentIndex().row(), 1);
        QCOMPARE(button(f, "cmdDelete")->text(), QStringLiteral("&Delete"));
    }

    // An added deductee goes with its place, and the later rows of the challan close up with their corrections.
    void deleteAdded()
    {
        auto screen = screenOf26Q(8);
        QWidget *f = screen.get();
        gDb.exec(QStringLiteral("UPDATE Tran SET PartyName = 'ADDED', Pan = NULL WHERE DDSrNo = 5"));
        test::insertRow(
            gDb, QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 5 }, { "DocNo", "105" }, { "Mode", "A" }, { "PartyName", "ADDED" } });
        test::insertRow(
            gDb, QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 7 }, { "DocNo", "107" }, { "Mode", "U" }, { "PartyName", "SEVEN" } });
        addChallan(QStringLiteral("2"));
        addRow(QStringLiteral("2"), 6, QStringLiteral("OTHER CHALLAN"));
        screen->lstChallan_ItemClick(0);
        choose(f, 4);
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("ADDED"));
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(DDSrNo || ':' || DocNo, ' ') FROM (SELECT * FROM Tran"
                                       " WHERE Period = '1' ORDER BY DDSrNo)")),
                 QStringLiteral("1:101 2:102 3:103 4:104 5:106 6:107 7:108"));
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(DDSrNo || ':' || DocNo || ':' || Mode, ' ') FROM RTran")),
                 QStringLiteral("6:107:U"));
        QCOMPARE(scalar(QStringLiteral("SELECT DDSrNo FROM Tran WHERE Period = '2'")), QStringLiteral("6"));
        // The row that took the deleted one's place is selected.
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->model()->rowCount(), 7);
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->currentIndex().row(), 4);
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("PAYEE 6"));
    }

    // In a challan listed in pages, a saved row stays selected and in view on its own page, and a row added
    // from another page is shown on the page that holds it.
    void savedRowKeptOnItsPage()
    {
        deductee::setPageSize(40);
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 100000 * Rs }, { "NilChln", "N" } });
        for (int serial = 1; serial <= 90; ++serial)
            addRow(QStringLiteral("1"), serial, QStringLiteral("PAYEE %1").arg(serial));
        auto screen = showScreen();
        QWidget *f = screen.get();
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        auto *pages = child<QComboBox>(f, QStringLiteral("Combo1"));
        const auto shownRow = [&](int page, int row) {
            QCOMPARE(pages->currentIndex(), page);
            QCOMPARE(list->currentIndex().row(), row);
            QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
        };

        pages->setCurrentIndex(1);
        choose(f, 39); // serial 80, the page's last row
        click(f, "cmdModify");
        type(f, "txtRCoName", QStringLiteral("PAYEE EIGHTY"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        shownRow(1, 39);
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("PAYEE 80"));
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("PAYEE EIGHTY"));
        QVERIFY(test::savePicture(f, QStringLiteral("frmTransFVU3-saved-row-kept")));

        pages->setCurrentIndex(0);
        click(f, "cmdAdd");
        typeNewDeductee(f);
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        shownRow(2, 10); // serial 91
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("NEW PAYEE"));
        deductee::setPageSize(0);
    }

    // Form 27Q from 2013-14: a row is deleted with its corrected country and nature of remittance.
    void deleteNeedsRemittance()
    {
        setStatement(QStringLiteral("27Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsAmt", 5000 * Rs } });
        addRow(QStringLiteral("1"), 1, QStringLiteral("ABROAD"));
        auto screen = showScreen();
        QWidget *f = screen.get();
        expectBox({ QStringLiteral("Update [Country of residence of Deductee] and then Delete the record."), ui::Ok,
                    ui::Critical, QStringLiteral("Narvelo") });
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QVERIFY(child(f, QStringLiteral("fmEdit"))->isEnabled());
        QVERIFY(child(f, QStringLiteral("cmbrCountryOfRemit"))->isEnabled());
        type(f, "cmbrCountryOfRemit", QStringLiteral("GUAM"));
        expectBox(QStringLiteral("Update [Nature of remittance] and then Delete the record."));
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        const QString nature
            = gDb.scalar(QStringLiteral("SELECT Nature FROM RemittNatureNew WHERE Code = '016'")).toString();
        type(f, "cmbrNatureOfRemit", nature);
        type(f, "txtREmailId", QStringLiteral("a@b.in"));
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        expectBox(QStringLiteral("Deletion of deductee is not allowed as per FVU 4.1. [Amount Paid / Credited],[TDS],"
                                 "[Rate of TDS] will be set to 0 and deductee will be marked as Modified."));
        click(f, "cmdDelete");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT Mode || ' ' || RCountryOfRemit || ' ' || RNatureOfRemit || ' ' ||"
                                       " REmailIdDeductee FROM RTran")),
                 QStringLiteral("D 100 016 a@b.in"));
    }

    // Form 27EQ, a collection under section 6CO: the corrected "Liable to tds" box takes only the flag "Y" or
    // "N" (a small letter as its capital, any other key refused), and the challan serial and payment date beside
    // it are open only while it reads "Y", so what they hold is what the save keeps.
    void liableToTdsFlag()
    {
        auto screen = collectionOf27EQ();
        QWidget *f = screen.get();
        QVERIFY(shown(f, "txtRLiableToTDS") && child(f, QStringLiteral("txtRLiableToTDS"))->isEnabled());
        // The state of the serial and date boxes: "open" or "closed", with the serial and the date they hold.
        const auto challan = [f] {
            const bool serial = child(f, QStringLiteral("txtRCHLNSrNo"))->isEnabled();
            auto *date = child<platform::ui::DateBox>(f, QStringLiteral("MskdtRChallanPymtDate"));
            return QString((serial && date->isEnabled())         ? "open"
                               : (!serial && !date->isEnabled()) ? "closed"
                                                                 : "half")
                + u' ' + text(f, "txtRCHLNSrNo") + u' ' + date->date().toString(QStringLiteral("dd/MM/yyyy"));
        };
        QCOMPARE(challan(), QStringLiteral("closed  "));
        type(f, "txtRLiableToTDS", QStringLiteral("5000"));
        QCOMPARE(text(f, "txtRLiableToTDS"), QString());
        QCOMPARE(challan(), QStringLiteral("closed  "));
        type(f, "txtRLiableToTDS", QStringLiteral("y"));
        QCOMPARE(text(f, "txtRLiableToTDS"), QStringLiteral("Y"));
        QCOMPARE(challan(), QStringLiteral("open  "));
        type(f, "txtRCHLNSrNo", QStringLiteral("12"));
        type(f, "MskdtRChallanPymtDate", QStringLiteral("07082023"));
        // No longer liable: the serial and date go with the flag.
        type(f, "txtRLiableToTDS", QStringLiteral("N"));
        QCOMPARE(challan(), QStringLiteral("closed  "));
        type(f, "txtRLiableToTDS", QStringLiteral("Y"));
        QCOMPARE(challan(), QStringLiteral("open  "));
        type(f, "txtRCHLNSrNo", QStringLiteral("12"));
        type(f, "MskdtRChallanPymtDate", QStringLiteral("07082023"));
        QCOMPARE(challan(), QStringLiteral("open 12 07/08/2023"));
        QVERIFY(test::savePicture(f, QStringLiteral("frmTransFVU3-liable")));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT RSection || ' ' || RLiableToTDS || ' ' || RCHLNSrNo || ' ' || "
                                       "RChallanPymtDate FROM RTran")),
                 QStringLiteral("6CO Y 12 2023-08-07"));
        // Shown again as stored, and open again at the next Modify.
        click(f, "cmdModify");
        QCOMPARE(text(f, "txtRLiableToTDS"), QStringLiteral("Y"));
        QCOMPARE(challan(), QStringLiteral("open 12 07/08/2023"));
        click(f, "cmdModify");
    }

    // The challan serial beside it takes digits only, up to the ten of its column, typed or pasted; what it
    // keeps is what the save stores (and the correction file carries).
    void challanSerialTakesDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters and a dash typed") << "ab12-" << false << "12";
        QTest::newRow("signs and blanks pasted") << " 3-4a5. " << true << "345";
        QTest::newRow("eleven digits typed") << "12345678901" << false << "1234567890";
        QTest::newRow("eleven digits pasted") << "98765432109" << true << "9876543210";
    }
    void challanSerialTakesDigits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, kept);
        auto screen = collectionOf27EQ();
        QWidget *f = screen.get();
        type(f, "txtRLiableToTDS", QStringLiteral("Y"));
        if (pasted) {
            auto *serial = child<QLineEdit>(f, QStringLiteral("txtRCHLNSrNo"));
            serial->setFocus();
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(serial, Qt::Key_V, Qt::ControlModifier);
            QGuiApplication::clipboard()->clear();
        } else {
            type(f, "txtRCHLNSrNo", typed);
        }
        QCOMPARE(text(f, "txtRCHLNSrNo"), kept);
        type(f, "MskdtRChallanPymtDate", QStringLiteral("07082023"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(f, "cmdAdd");
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT RCHLNSrNo FROM RTran")), kept);
    }

    // A save the database refuses half-way (the added row, after the Tran row that holds its place) is
    // reported, leaves the statement as it was and the frame in its edit state with what was typed.
    void failedSave()
    {
        auto screen = screenOf26Q(2);
        QWidget *f = screen.get();
        click(f, "cmdAdd");
        typeNewDeductee(f);
        gDb.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON RTran BEGIN SELECT RAISE(ABORT, 'disk"
                                " full'); END"));
        const QString before = test::dumpDatabase(gDb);
        ui::testing::setNextAnswer(ui::Ok);
        click(f, "cmdAdd");
        gDb.exec(QStringLiteral("DROP TRIGGER refuse"));
        const QList<ui::testing::Shown> shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, QStringLiteral("Formivo"));
        QVERIFY2(shown.at(0).text.contains(QLatin1String("disk full")), qPrintable(shown.at(0).text));
        QCOMPARE(test::dumpDatabase(gDb), before);
        QVERIFY(editing(f));
        QCOMPARE(text(f, "txtRCoName"), QStringLiteral("NEW PAYEE"));
    }
};

AMENDARA_TEST(TestDeducteeEdit)
#include "tst_deducteeedit.moc"
