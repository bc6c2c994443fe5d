// A chosen deductee on the deductee screen: its submitted values beside its correction by the correction's
// mode, the marks of the list, the challan's balance panel, the rows that follow the section and reason
// codes, and the rules of the correction boxes as a user types into them.

#include "deducteefixture.h"
#include "main/settings.h"
#include "seams.h"
#include "testmain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace amendara;
using namespace deducteetest;

namespace {

constexpr qint64 Rs = 10000; // one rupee in stored ten-thousandths

QTableView *deducteeList(QWidget *form)
{
    return child<QTableView>(form, QStringLiteral("lstDeductee"));
}

// Chooses the row of the list whose serial is `serial`, as a click would.
void choose(QWidget *form, int serial)
{
    QTableView *list = deducteeList(form);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data().toString() == QString::number(serial)) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 1)).center());
            QCOMPARE(list->currentIndex().row(), row);
            return;
        }
    }
    QFAIL("no such serial");
}

// One submitted row of challan `period` with its Total Tax Deposited in rupees (Null when below 0).
void addTran(const QString &period, int serial, const QString &name, qint64 taxAllot, Row more = {})
{
    if (!more.contains(QStringLiteral("TaxAllot")))
        more.insert(QStringLiteral("TaxAllot"), taxAllot < 0 ? QVariant() : QVariant(taxAllot * Rs));
    deducteetest::addTran(period, serial, name, more);
}

} // namespace

class TestDeducteeDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        platform::ui::testing::reset();
        clearStatement();
    }
    void cleanupTestCase() { gDb.close(); }

    // A row without a correction, updated, added, deleted and reported in Form 26A.
    void rowByMode_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("submittedName");
        QTest::addColumn<QString>("correctedName");
        QTest::addColumn<QString>("total"); // Total Tax Deducted
        QTest::addColumn<QString>("paid"); // corrected Total Tax Deposited
        QTest::addColumn<QString>("prevTax"); // Total Tax Deposited in force
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("deleteCaption");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::newRow("plain") << 1 << "Plain"
                               << ""
                               << "1000"
                               << ""
                               << "1000" << true << "&Delete" << true;
        QTest::newRow("updated") << 2 << "Updated"
                                 << "Updated Ltd"
                                 << "900"
                                 << "800"
                                 << "800" << true << "&Delete" << true;
        QTest::newRow("updated, deposit as submitted") << 3 << "Name only"
                                                       << "Name Changed"
                                                       << "1000"
                                                       << ""
                                                       << "1000" << true << "&Delete" << true;
        QTest::newRow("added") << 4 << ""
                               << "Added Co"
                               << ""
                               << ""
                               << "0" << true << "&Delete" << true;
        QTest::newRow("deleted") << 5 << "Deleted"
                                 << ""
                                 << "300"
                                 << ""
                                 << "300" << false << "&UnDelete" << true;
        QTest::newRow("26A") << 6 << "Locked"
                             << ""
                             << "700"
                             << ""
                             << "700" << true << "&Delete" << false;
    }
    void rowByMode()
    {
        QFETCH(int, serial);
        QFETCH(QString, submittedName);
        QFETCH(QString, correctedName);
        QFETCH(QString, total);
        QFETCH(QString, paid);
        QFETCH(QString, prevTax);
        QFETCH(bool, modify);
        QFETCH(QString, deleteCaption);
        QFETCH(bool, deleteEnabled);
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 100000 * Rs } });
        const Row taxed { { "Pan", "AAAPA1111A" }, { "GrossAmt", 1000 * Rs }, { "TdsAmt", 1000 * Rs },
                          { "Status", 1 },         { "DocAmt", 10000 * Rs },  { "SplSection", "A" } };
        addTran(QStringLiteral("1"), 1, QStringLiteral("Plain"), 1000, taxed);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Updated"), 1000, taxed);
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"),
                 { { "PartyName", "Updated Ltd" }, { "GrossAmt", 900 * Rs }, { "TaxAllot", 800 * Rs } });
        addTran(QStringLiteral("1"), 3, QStringLiteral("Name only"), 1000, taxed);
        addRTran(QStringLiteral("1"), 3, QStringLiteral("U"), { { "PartyName", "Name Changed" } });
        // An added deductee: its Tran row only holds its place.
        addTran(QStringLiteral("1"), 4, QStringLiteral("Added Co"), -1);
        addRTran(QStringLiteral("1"), 4, QStringLiteral("A"), { { "PartyName", "Added Co" }, { "Pan", "AAAPA4444A" } });
        addTran(QStringLiteral("1"), 5, QStringLiteral("Deleted"), 300, { { "TdsAmt", 300 * Rs } });
        addRTran(QStringLiteral("1"), 5, QStringLiteral("D"), { { "TaxAllot", 0 }, { "GrossAmt", 0 } });
        addTran(QStringLiteral("1"), 6, QStringLiteral("Locked"), 700, { { "TdsAmt", 700 * Rs }, { "UpdMode", "F" } });
        auto screen = showScreen();
        QWidget *f = screen.get();

        // Another row first, so nothing of it may stay.
        choose(f, serial == 1 ? 2 : 1);
        choose(f, serial);
        QCOMPARE(text(f, "txtCoName"), submittedName);
        QCOMPARE(text(f, "txtRCoName"), correctedName);
        QCOMPARE(text(f, "txtTot"), total);
        QCOMPARE(text(f, "txtRPaid"), paid);
        QCOMPARE(screen->prevTaxDeposited(), platform::Currency::parse(prevTax));
        QCOMPARE(child(f, QStringLiteral("cmdModify"))->isEnabled(), modify);
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdDelete"))->text(), deleteCaption);
        QCOMPARE(child(f, QStringLiteral("cmdDelete"))->isEnabled(), deleteEnabled);
        QVERIFY(child(f, QStringLiteral("cmdAdd"))->isEnabled());
        QVERIFY(!child(f, QStringLiteral("fmEdit"))->isEnabled());
        // The submitted column of an added row is empty; the others show the submitted PAN and reason.
        const bool added = serial == 4;
        QCOMPARE(text(f, "txtPan"), added || serial >= 5 ? QString() : QStringLiteral("AAAPA1111A"));
        QCOMPARE(text(f, "cmbSpl"), added || serial >= 5 ? QString() : QStringLiteral("A"));
        QCOMPARE(text(f, "txtRPan"), added ? QStringLiteral("AAAPA4444A") : QString());
        QCOMPARE(text(f, "txtRTds"), serial == 2 ? QStringLiteral("900") : QString());
        QVERIFY(platform::ui::testing::shown().isEmpty());
    }

    // The corrections a 27Q row of 2023-24 shows: codes chosen by their entries, the nature by its code, the
    // country by its position, the 94N excess, and the additional details of reason "C".
    void correctedCodes()
    {
        setStatement(QStringLiteral("27Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "195" }, { "TdsAmt", 5000 * Rs } });
        const QString nature
            = gDb.scalar(QStringLiteral("SELECT Nature FROM RemittNatureNew WHERE Code = '016'")).toString();
        addTran(QStringLiteral("1"), 1, QStringLiteral("Overseas"), 100,
                { { "SplSection", "C" },
                  { "Section", "195" },
                  { "NatureOfRemit", "16" },
                  { "CountryOfRemit", "98" },
                  { "EmailIdDeductee", "a@b.in" },
                  { "GrossingUp", " " } });
        addRTran(QStringLiteral("1"), 1, QStringLiteral("U"),
                 { { "RSection", "94N" },
                   { "RExcess1cr", 12345 * Rs },
                   { "RNatureOfRemit", "16" },
                   { "RCountryOfRemit", "100" },
                   { "RItTdsRate", "A" },
                   { "REmailIdDeductee", "x@y.in" },
                   { "GrossingUp", "Y" },
                   { "Status", 3 } });
        addTran(QStringLiteral("1"), 2, QStringLiteral("Second"), 100, { { "CountryOfRemit", "100" } });
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"), { { "RCountryOfRemit", "98" } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        const int natures = gDb.scalar(QStringLiteral("SELECT count(*) FROM RemittNatureNew")).toInt();

        for (int pass = 0; pass < 3; ++pass) {
            choose(f, 2);
            QCOMPARE(child<QComboBox>(f, QStringLiteral("cmbrCountryOfRemit"))->currentIndex(), 97);
            QCOMPARE(text(f, "cmbCountryOfRemit"), QStringLiteral("GUAM"));
            choose(f, 1);
        }
        QCOMPARE(child<QComboBox>(f, QStringLiteral("cmbrCountryOfRemit"))->currentIndex(), 98);
        QCOMPARE(text(f, "cmbrCountryOfRemit"), QStringLiteral("GUAM"));
        QCOMPARE(text(f, "cmbCountryOfRemit"), QStringLiteral("GUADELOUPE"));
        QCOMPARE(text(f, "cmbNatureOfRemit"), nature);
        QCOMPARE(text(f, "cmbrNatureOfRemit"), nature);
        QCOMPARE(entries(f, "cmbrNatureOfRemit").size(), natures); // each nature once, however often shown
        QCOMPARE(entries(f, "cmbNatureOfRemit").size(), natures);
        QCOMPARE(text(f, "cmbrItTdsRate"), QStringLiteral("A"));
        QCOMPARE(text(f, "cmbRCode"), QStringLiteral("3"));
        QCOMPARE(text(f, "cmbRGrossingUp"), QStringLiteral("Y"));
        QCOMPARE(child<QComboBox>(f, QStringLiteral("cmbGrossingUp"))->currentIndex(), -1); // blanks: no value
        // Section 94N corrected: its excess box shows on the correction side only.
        QCOMPARE(text(f, "cmbTdsCode_1"), QStringLiteral("94N"));
        QVERIFY(shown(f, "txtRExcess1cr") && shown(f, "lblExcess1cr") && !shown(f, "txtExcess1cr"));
        QCOMPARE(text(f, "txtRExcess1cr"), QStringLiteral("12345"));
        // Reason "C" on 27Q from 2016-17 offers the contacts, not the non-resident flags (opened while editing).
        QVERIFY(shown(f, "lblAdditionalDetail") && shown(f, "cmdAdditionalDetails"));
        child(f, QStringLiteral("fmEdit"))->setEnabled(true);
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdditionalDetails")), Qt::LeftButton);
        QVERIFY(shown(f, "frmAdditionalDetail"));
        QVERIFY(shown(f, "txtREmailId") && !shown(f, "Label14") && !shown(f, "cmbRTCS_NRI"));
        QCOMPARE(text(f, "txtEmailId"), QStringLiteral("a@b.in"));
        QCOMPARE(text(f, "txtREmailId"), QStringLiteral("x@y.in"));
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdditionalOK")), Qt::LeftButton);
        QVERIFY(!shown(f, "frmAdditionalDetail"));
        // A row without reason "C" is not offered them.
        choose(f, 2);
        QVERIFY(!shown(f, "lblAdditionalDetail") && !shown(f, "cmdAdditionalDetails"));
        QVERIFY(!shown(f, "txtRExcess1cr") && !shown(f, "lblExcess1cr"));
    }

    // The years and quarters that have a row decide what is shown of a correction.
    void correctionsByYear_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("finYear");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<bool>("section"); // section, certificate, contacts
        QTest::addColumn<bool>("oneCrore"); // 94N excess, 4NF amounts
        QTest::newRow("26Q 2012-13") << "26Q"
                                     << "2012-2013"
                                     << "Q4" << false << false;
        QTest::newRow("26Q 2020-21 Q1") << "26Q"
                                        << "2020-2021"
                                        << "Q1" << true << false;
        QTest::newRow("26Q 2020-21 Q2") << "26Q"
                                        << "2020-2021"
                                        << "Q2" << true << true;
    }
    void correctionsByYear()
    {
        QFETCH(QString, form);
        QFETCH(QString, finYear);
        QFETCH(QString, quarter);
        QFETCH(bool, section);
        QFETCH(bool, oneCrore);
        setStatement(form, finYear, quarter);
        addChallan(QStringLiteral("1"));
        addTran(QStringLiteral("1"), 1, QStringLiteral("A"), 10,
                { { "Section", "94N" }, { "Excess1cr", 5 * Rs }, { "CertNo", "G1" } });
        addRTran(QStringLiteral("1"), 1, QStringLiteral("U"),
                 { { "RSection", "4NF" },
                   { "RCertNo", "G2" },
                   { "RLess1Crore", 7 * Rs },
                   { "RMore1Crore", 8 * Rs },
                   { "RContactDeductee", "98765" },
                   { "GrossAmt", 4 * Rs },
                   { "SplSection", "B" } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        QCOMPARE(text(f, "txtRTds"), QStringLiteral("4"));
        QCOMPARE(text(f, "cmbRSpl"), QStringLiteral("B"));
        QCOMPARE(caption(f, "lblReason"), QStringLiteral("Nil Rate"));
        QCOMPARE(text(f, "txtRCertNo"), section ? QStringLiteral("G2") : QString());
        QCOMPARE(text(f, "cmbTdsCode_1"), oneCrore ? QStringLiteral("4NF") : QString()); // listed from Q2
        QCOMPARE(text(f, "txtRContact"), section ? QStringLiteral("98765") : QString());
        QCOMPARE(text(f, "txtLess1CroreR"), oneCrore ? QStringLiteral("7") : QString());
        QCOMPARE(text(f, "txtMore1CroreR"), oneCrore ? QStringLiteral("8") : QString());
        QCOMPARE(text(f, "txtExcess1cr"), oneCrore ? QStringLiteral("5") : QString());
        QCOMPARE(shown(f, "txtLess1CroreR"), oneCrore);
        QCOMPARE(shown(f, "lblExcess1cr4NF"), oneCrore);
        QCOMPARE(shown(f, "txtExcess1cr"), oneCrore);
        QVERIFY(!shown(f, "txtRExcess1cr"));
    }

    // The challan's rows of section 6CO to 6CR on Form 27EQ, and the non-resident flags of its additional details.
    void collectionRows()
    {
        setStatement(QStringLiteral("27EQ"), QStringLiteral("2019-2020"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"));
        addTran(QStringLiteral("1"), 1, QStringLiteral("Liable N"), 10,
                { { "Section", "6CA" }, { "SplSection", "C" }, { "IsNRI_TCS", "Y" } });
        addRTran(QStringLiteral("1"), 1, QStringLiteral("U"),
                 { { "RSection", "6CP" },
                   { "RLiableToTDS", "N" },
                   { "RCHLNSrNo", "12" },
                   { "IsRNRI_TCS", "y" },
                   { "IsRPE_NRI_TCS", "Y" } });
        addTran(QStringLiteral("1"), 2, QStringLiteral("Liable Y"), 10, { { "Section", "6CR" } });
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"),
                 { { "RSection", "6CO" },
                   { "RLiableToTDS", "Y" },
                   { "RCHLNSrNo", "12" },
                   { "RChallanPymtDate", "2019-08-07" } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        QCOMPARE(text(f, "txtRLiableToTDS"), QStringLiteral("N"));
        QCOMPARE(text(f, "txtRCHLNSrNo"), QString());
        // The submitted section is another one, and decides the row's caption.
        QVERIFY(shown(f, "txtRLiableToTDS") && !shown(f, "lblvalid70") && !shown(f, "txtLiableToTDS"));
        // The 27EQ layout: only the two flags, in the places of the e-mail and address rows.
        QVERIFY(shown(f, "cmdAdditionalDetails"));
        child(f, QStringLiteral("fmEdit"))->setEnabled(true);
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdditionalDetails")), Qt::LeftButton);
        QVERIFY(!shown(f, "txtREmailId") && !shown(f, "Label6") && shown(f, "Label14") && shown(f, "cmbRTCS_NRI_PE"));
        const auto gridRow = [f](const char *name) {
            auto *grid = f->findChild<QGridLayout *>(QStringLiteral("layoutAdditional"));
            int row = -1, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(child(f, QLatin1String(name))), &row, &column, &rows, &columns);
            return row;
        };
        QCOMPARE(gridRow("Label14"), gridRow("Label6"));
        QCOMPARE(gridRow("cmbRTCS_NRI"), gridRow("txtREmailId"));
        QCOMPARE(gridRow("cmbRTCS_NRI_PE"), gridRow("txtRAddress"));
        QVERIFY(child(f, QStringLiteral("Label14"))->y() < child(f, QStringLiteral("Label15"))->y());
        QCOMPARE(text(f, "cmbTCS_NRI"), QStringLiteral("Y"));
        QCOMPARE(text(f, "cmbRTCS_NRI"), QStringLiteral("N")); // any flag but "Y" reads "N"
        QCOMPARE(text(f, "cmbRTCS_NRI_PE"), QStringLiteral("Y"));
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdditionalOK")), Qt::LeftButton);

        choose(f, 2);
        QCOMPARE(text(f, "txtRLiableToTDS"), QStringLiteral("Y"));
        QCOMPARE(text(f, "txtRCHLNSrNo"), QStringLiteral("12"));
        QCOMPARE(text(f, "MskdtRChallanPymtDate"), QStringLiteral("07/08/2019"));
        QVERIFY(shown(f, "txtLiableToTDS") && shown(f, "lblvalid70")); // the submitted 6CR row
        QCOMPARE(child<QComboBox>(f, QStringLiteral("cmbRTCS_NRI"))->currentIndex(), 0); // blank entry

        // A corrected section outside the four empties the corrected challan boxes and hides them; the submitted
        // code still decides the caption.
        auto *section = child<QComboBox>(f, QStringLiteral("cmbTdsCode_1"));
        section->setCurrentIndex(section->findText(QStringLiteral("6CA")));
        QVERIFY(!shown(f, "txtRLiableToTDS") && !shown(f, "lblRChallanSrNo"));
        QCOMPARE(text(f, "txtRLiableToTDS"), QString());
        QCOMPARE(text(f, "txtRCHLNSrNo"), QString());
        QCOMPARE(text(f, "MskdtRChallanPymtDate"), QStringLiteral("00/00/0000"));
        QVERIFY(shown(f, "lblvalid70"));
    }

    // Marks of the list by the correction's mode; an added row shows its corrected name.
    void marks()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"));
        addChallan(QStringLiteral("2"));
        addTran(QStringLiteral("1"), 1, QStringLiteral("Plain"), 1);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Updated"), 1);
        addRTran(QStringLiteral("1"), 2, QStringLiteral("U"), { { "GrossAmt", 5 * Rs } });
        addTran(QStringLiteral("1"), 3, QStringLiteral("Deleted"), 1);
        addRTran(QStringLiteral("1"), 3, QStringLiteral("D"));
        addTran(QStringLiteral("1"), 4, QString(), -1);
        addRTran(QStringLiteral("1"), 4, QStringLiteral("A"), { { "PartyName", "Added Co" } });
        addTran(QStringLiteral("2"), 1, QStringLiteral("Other challan"), 1);
        auto screen = showScreen();
        QAbstractItemModel *model = deducteeList(screen.get())->model();
        const auto colour = [model](int row, int column) {
            return model->data(model->index(row, column), Qt::ForegroundRole).value<QColor>();
        };
        QVERIFY(!model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(colour(1, column), QColor(0, 0, 255));
            QCOMPARE(colour(2, column), QColor(255, 0, 0));
            QCOMPARE(colour(3, column), QColor(255, 0, 255));
            QVERIFY(model->data(model->index(1, column), Qt::FontRole).value<QFont>().bold());
        }
        QVERIFY(!model->data(model->index(1, 3), Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(3, 1).data().toString(), QStringLiteral("Added Co"));
        // Another challan is listed afresh: none of the marks stays.
        auto *challans = child<QTableView>(screen.get(), QStringLiteral("lstChallan"));
        challans->setCurrentIndex(challans->model()->index(1, 0));
        QVERIFY(!model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
    }

    // The balance panel: T = S1 - S2 + S3 + S4 over rows of every mode, the TIN figures, and an allocatable
    // amount one of whose terms is Null on both sides.
    void balancePanel()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("7"),
                   { { "TdsCd", "94C" },
                     { "TdsAmt", 3000 * Rs },
                     { "TdsSur", QVariant() },
                     { "EduCess", 100 * Rs },
                     { "IntAllot", 50 * Rs },
                     { "PendingBalance", 123 * Rs },
                     { "DeducteeAnnexAmt", QVariant() } });
        insertRow(QStringLiteral("RChallan"), { { "Period", "7" }, { "EduCess", 120 * Rs }, { "zEzaMode", "M" } });
        addTran(QStringLiteral("7"), 1, QStringLiteral("Plain"), 1000); // S1
        addTran(QStringLiteral("7"), 2, QStringLiteral("No deposit"), -1); // a Null amount counts 0
        addTran(QStringLiteral("7"), 3, QStringLiteral("Updated"), 1000); // S4: its corrected 800
        addRTran(QStringLiteral("7"), 3, QStringLiteral("U"), { { "TaxAllot", 800 * Rs } });
        addTran(QStringLiteral("7"), 4, QStringLiteral("Updated, deposit unchanged"), 500); // S4: 500 submitted
        addRTran(QStringLiteral("7"), 4, QStringLiteral("U"), { { "PartyName", "New" } });
        addTran(QStringLiteral("7"), 5, QStringLiteral("Deleted"), 300); // in S1, out by S2
        addRTran(QStringLiteral("7"), 5, QStringLiteral("D"), { { "TaxAllot", 0 } });
        addTran(QStringLiteral("7"), 6, QString(), -1); // added: S3
        addRTran(QStringLiteral("7"), 6, QStringLiteral("A"), { { "TaxAllot", 200 * Rs } });
        // Another challan's rows and corrections count nothing here.
        addChallan(QStringLiteral("8"));
        addTran(QStringLiteral("8"), 1, QStringLiteral("Elsewhere"), 9000);
        addRTran(QStringLiteral("8"), 1, QStringLiteral("U"), { { "TaxAllot", 1 * Rs } });
        addRTran(QStringLiteral("8"), 2, QStringLiteral("A"), { { "TaxAllot", 1 * Rs } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        QCOMPARE(child<QGroupBox>(f, QStringLiteral("fmTotal"))->title(), QStringLiteral("For Challan No. 7"));
        QCOMPARE(text(f, "txtTotAmt"), QStringLiteral("3120")); // 3000 + surcharge none + 120 corrected cess
        QCOMPARE(text(f, "txtAllocateAmt"), QStringLiteral("3070"));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("2500")); // 1000 + 800 + 500 + 200
        QCOMPARE(text(f, "txtBal"), QStringLiteral("570"));
        QCOMPARE(text(f, "txtNsdlBal"), QStringLiteral("123"));
        QCOMPARE(text(f, "txtDedAnnexAmt"), QStringLiteral("0"));

        // A challan without deductees: 0 used; the TIN figures of its own row.
        auto *challans = child<QTableView>(f, QStringLiteral("lstChallan"));
        addChallan(QStringLiteral("9"), { { "PendingBalance", 5 * Rs } });
        screen->close();
        screen->show();
        challans->setCurrentIndex(challans->model()->index(2, 0));
        QCOMPARE(text(f, "txtTotDed"), QStringLiteral("0"));
        QCOMPARE(text(f, "txtNsdlBal"), QStringLiteral("5"));
        QCOMPARE(text(f, "txtTotAmt"), QStringLiteral("0"));
    }

    // A statement database that cannot answer: the error is reported and the screen stays usable.
    void failedDisplay()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"));
        addTran(QStringLiteral("1"), 1, QStringLiteral("One"), 1);
        addTran(QStringLiteral("1"), 2, QStringLiteral("Two"), 2);
        auto screen = showScreen();
        gDb.exec(QStringLiteral("ALTER TABLE RTran RENAME TO RTranAway"));
        platform::ui::testing::setNextAnswer(platform::ui::Ok);
        choose(screen.get(), 2);
        gDb.exec(QStringLiteral("ALTER TABLE RTranAway RENAME TO RTran"));
        const QList<platform::ui::testing::Shown> shown = platform::ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, QStringLiteral("Formivo"));
        choose(screen.get(), 1);
        QCOMPARE(text(screen.get(), "txtCoName"), QStringLiteral("One"));
    }

    // Typing into the correction boxes: amounts keep to digits and one point, the total follows the corrected
    // amounts, leaving a malformed amount says so, the name takes no line break, and a PAN for a row submitted
    // without one under reason "C" opens the tax boxes.
    void typing()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsAmt", 1000 * Rs } });
        addTran(QStringLiteral("1"), 1, QStringLiteral("No PAN"), 100,
                { { "Pan", "PANNOTAVBL" },
                  { "SplSection", "C" },
                  { "GrossAmt", 100 * Rs },
                  { "SurAmt", 10 * Rs },
                  { "TdsAmt", 110 * Rs } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        child(f, QStringLiteral("fmEdit"))->setEnabled(true); // as Modify leaves it
        auto *tds = child<QLineEdit>(f, QStringLiteral("txtRTds"));
        tds->setFocus();
        QTest::keyClicks(tds, QStringLiteral("1a2.3.4-5"));
        QCOMPARE(tds->text(), QStringLiteral("12.345"));
        QCOMPARE(text(f, "txtTot"), QStringLiteral("22.35")); // 12.35 corrected + 10 submitted surcharge
        // Leaving it: three decimals are refused, and the focus comes back.
        platform::ui::testing::setNextAnswer(platform::ui::Ok);
        child<QLineEdit>(f, QStringLiteral("txtRPaid"))->setFocus();
        QCOMPARE(platform::ui::testing::shownTexts(),
                 QStringList { QStringLiteral("Only 2 decimal places are allowed") });
        QCOMPARE(platform::ui::testing::shown().at(0).title, QStringLiteral("Narvelo"));
        QTRY_VERIFY(tds->hasFocus() || !f->isActiveWindow());
        platform::ui::testing::reset();
        tds->setText(QStringLiteral("1234567890123"));
        tds->setCursorPosition(13);
        QTest::keyClick(tds, Qt::Key_Period);
        QCOMPARE(tds->text(), QStringLiteral("1234567890123"));
        tds->clear();
        QCOMPARE(text(f, "txtTot"), QStringLiteral("110"));
        auto *surcharge = child<QLineEdit>(f, QStringLiteral("txtRSurcharge"));
        QTest::keyClicks(surcharge, QStringLiteral("0"));
        QCOMPARE(text(f, "txtTot"), QStringLiteral("100"));
        // The rate box takes points as typed; the name no line break.
        QTest::keyClicks(child<QLineEdit>(f, QStringLiteral("txtRRate")), QStringLiteral("1.2.3x"));
        QCOMPARE(text(f, "txtRRate"), QStringLiteral("1.2.3"));
        auto *name = child<QPlainTextEdit>(f, QStringLiteral("txtRCoName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("New"));
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClicks(name, QStringLiteral(" Name"));
        QCOMPARE(name->toPlainText(), QStringLiteral("New Name"));
        name->insertPlainText(QStringLiteral("\nLtd"));
        QCOMPARE(name->toPlainText(), QStringLiteral("New Name Ltd"));

        // The PAN: the tax boxes were closed; a real PAN opens them.
        for (const char *box : { "txtRTds", "txtRGross", "txtRPaid" })
            child(f, QLatin1String(box))->setEnabled(false);
        auto *pan = child<QLineEdit>(f, QStringLiteral("txtRPan"));
        pan->setFocus();
        QTest::keyClicks(pan, QStringLiteral("ABCPE1234F"));
        name->setFocus();
        for (const char *box : { "txtRTds", "txtRGross", "txtRPaid" })
            QVERIFY2(child(f, QLatin1String(box))->isEnabled(), box);
        QVERIFY(!child(f, QStringLiteral("cmbRBookEntry"))->isEnabled()); // from 2013-14
        QVERIFY(platform::ui::testing::shown().isEmpty());
    }
};

AMENDARA_TEST(TestDeducteeDisplay)
#include "tst_deducteedisplay.moc"
