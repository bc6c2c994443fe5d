// The record check that Save runs on the deductee screen: each step's refusal (message, icon, title, focus),
// the questions, the date bounds against the clock, the tolerances, the PAN structure, the facts read from
// the statement database and the one call the screen makes.

#include "deductee/check/checkfacts.h"
#include "deductee/check/deducteecheck.h"
#include "deductee/check/validatedeductee.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace amendara;
using namespace amendara::deductee;
using platform::Currency;
using platform::ui::MsgIcon;

namespace {

// A statement and a row: the form, the year its financial year starts, the quarter, adding or modifying, and
// what differs from the row that passes every step. Keys of `set`: a box's object name sets its text; "!name"
// disables the box; the other keys set the selection or a fact (see apply()).
struct Case
{
    QString form = QStringLiteral("26Q");
    int year = 2023;
    int quarter = 2;
    bool adding = false;
    QVariantMap set;
};

struct Expect
{
    CheckStep step = CheckStep::Passed;
    QString text;
    MsgIcon icon = platform::ui::NoIcon;
    QString title;
    QString focus;
};

} // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(Expect)

namespace {

Currency money(const QString &text)
{
    return Currency::parse(text);
}

void apply(DeducteeSnapshot &s, const QVariantMap &set)
{
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        const QString &key = it.key();
        const QString value = it.value().toString();
        DeducteeFacts &f = s.facts;
        if (key.startsWith(u'!'))
            s.setEnabled(key.mid(1), false);
        else if (key == QLatin1String("challanSection"))
            s.challanSection = value;
        else if (key == QLatin1String("prevTax"))
            s.prevTaxDeposited = money(value);
        else if (key == QLatin1String("addedRowFound"))
            f.addedRowFound = it.value().toBool();
        else if (key == QLatin1String("currentDeposit"))
            f.currentDeposit = money(value);
        else if (key == QLatin1String("deducteeTotal"))
            f.deducteeTotal = money(value);
        else if (key == QLatin1String("allocatable"))
            f.allocatable = money(value);
        else if (key == QLatin1String("panValid"))
            f.panValid = it.value().toBool();
        else if (key == QLatin1String("challanHasAddedRows"))
            f.challanHasAddedRows = it.value().toBool();
        else if (key == QLatin1String("category"))
            f.deductorCategory = value;
        else if (key == QLatin1String("submittedNatureListed"))
            f.submittedNatureListed = it.value().toBool();
        else if (key == QLatin1String("correctedNatureListed"))
            f.correctedNatureListed = it.value().toBool();
        else if (key == QLatin1String("nilChallan"))
            f.nilChallan = it.value().toBool();
        else if (key == QLatin1String("reported26A"))
            f.reported26A = DeducteeFacts::Locked26A { value.section(u'|', 0, 0), money(value.section(u'|', 1)) };
        else
            s.setText(key, value);
    }
}

// A row that passes every step: modifying a submitted row with no correction typed, or adding a complete
// one. The quarter's dates follow the year and quarter; today is a fortnight after the quarter's end, and the
// row was paid and deducted ten days into the quarter.
DeducteeSnapshot snapshotOf(const Case &c)
{
    DeducteeSnapshot s;
    s.kind = StatementKind::fromCodes(c.form, QString::number(c.year), QStringLiteral("Q%1").arg(c.quarter));
    s.finYearStart = QDate(c.year, 4, 1);
    s.quarterStart = s.finYearStart.addMonths(3 * (c.quarter - 1));
    s.quarterEnd = s.quarterStart.addMonths(3).addDays(-1);
    s.today = s.quarterEnd.addDays(15);
    s.adding = c.adding;
    s.period = QStringLiteral("1");
    s.challanSection = QStringLiteral("94C");
    const QString paid = platform::toDayFirst(s.quarterStart.addDays(10));
    s.setText(box::txtTot, QStringLiteral("1000"));
    s.setText(box::txtTotAmt, QStringLiteral("5000"));
    s.setText(box::txtTotDed, QStringLiteral("3000"));
    s.setText(box::txtAllocateAmt, QStringLiteral("5000"));
    s.facts.deducteeTotal = Currency::fromUnits(3000);
    s.facts.allocatable = Currency::fromUnits(5000);
    // The screen closes the corrected book entry from 2013-14.
    s.setEnabled(box::cmbRBookEntry, c.year < 2013);
    s.setText(box::cmbRBookEntry, QStringLiteral("N"));
    const bool is27Q = c.form == QLatin1String("27Q");
    if (c.adding) {
        s.setText(box::txtRPan, QStringLiteral("ABCPK1234L"));
        s.setText(box::cmbRCode, QStringLiteral("1"));
        s.setText(box::txtRCoName, QStringLiteral("Party"));
        s.setText(box::mskRPayDate, paid);
        s.setText(box::mskRDEDDate, paid);
        s.setText(box::txtRGross, QStringLiteral("10000"));
        s.setText(box::txtRTds, QStringLiteral("1000"));
        s.setText(box::txtRPaid, QStringLiteral("1000"));
        s.setText(box::txtRRate, QStringLiteral("10"));
        s.setText(box::cmbTdsCode1, QStringLiteral("94C"));
        if (is27Q) {
            s.setText(box::cmbrNatureOfRemit, QStringLiteral("DIVIDEND"));
            s.setText(box::cmbrCountryOfRemit, QStringLiteral("FRANCE"));
        }
    } else {
        s.ddSrNo = QStringLiteral("1");
        s.docNo = QStringLiteral("11");
        s.prevTaxDeposited = Currency::fromUnits(1000);
        s.facts.currentDeposit = Currency::fromUnits(1000);
        s.setText(box::txtPan, QStringLiteral("ABCPK1234L"));
        s.setText(box::mskPaidDate, paid);
        s.setText(box::txtGross, QStringLiteral("10000"));
        s.setText(box::txtTax, QStringLiteral("1000"));
        s.setText(box::txtPaid, QStringLiteral("1000"));
        s.setText(box::txtRate, QStringLiteral("10"));
        s.setText(box::cmbTdsCode0, QStringLiteral("94C"));
        if (is27Q) {
            s.setText(box::cmbNatureOfRemit, QStringLiteral("DIVIDEND"));
            s.setText(box::cmbCountryOfRemit, QStringLiteral("FRANCE"));
        }
    }
    apply(s, c.set);
    return s;
}

Case modify(const char *form, const QVariantMap &set = {}, int year = 2023, int quarter = 2)
{
    return Case { QLatin1String(form), year, quarter, false, set };
}

Case add(const char *form, const QVariantMap &set = {}, int year = 2023, int quarter = 2)
{
    return Case { QLatin1String(form), year, quarter, true, set };
}

Expect refused(CheckStep step, const QString &text, MsgIcon icon, const char *title = "", const QString &focus = {})
{
    return Expect { step, text, icon, QLatin1String(title), focus };
}

Expect blankBox(CheckStep step, const QString &caption, const QString &name)
{
    return Expect { step, caption + QLatin1String(" Can not Be Empty"), platform::ui::Exclamation,
                    QStringLiteral("zEza"), name };
}

const Expect passes;

} // namespace

class TestDeducteeCheck : public QObject
{
    Q_OBJECT

    static void row(const char *name, const Case &c, const Expect &e) { QTest::newRow(name) << c << e; }

private slots:
    void init() { test::clearExpectedBoxes(); }

    void steps_data()
    {
        using namespace platform::ui;
        using S = CheckStep;
        QTest::addColumn<Case>("c");
        QTest::addColumn<Expect>("expect");

        for (const char *form : { "24Q", "26Q", "27Q", "27EQ" }) {
            row(qPrintable(QStringLiteral("modify %1 passes").arg(QLatin1String(form))), modify(form), passes);
            row(qPrintable(QStringLiteral("add %1 passes").arg(QLatin1String(form))), add(form), passes);
        }
        row("older year passes", modify("26Q", {}, 2012), passes);
        row("purchase of twelve whole digits passes", modify("27EQ", { { "txtRPurchase", "123456789012.99" } }),
            passes);

        // Amounts, PAN, dates and reasons
        row("submitted amount below the total", modify("26Q", { { "txtTot", "20000" }, { "txtPaid", "20000" } }),
            refused(S::AmountAgainstTotal, "Invalid Tds Amt", Exclamation, "", box::txtRTds));
        row("corrected amount below the total", modify("26Q", { { "txtRGross", "500" } }),
            refused(S::AmountAgainstTotal, "Invalid Amount Paid/Credited", Exclamation, "", box::txtRGross));
        row("purchase of thirteen digits", modify("27EQ", { { "txtRPurchase", "1234567890123" } }),
            refused(S::PurchaseValue, "Invalid Purchase Amount", Critical, "", box::txtRPurchase));
        row("purchase too long for an amount", modify("27EQ", { { "txtRPurchase", "99999999999999999999" } }),
            refused(S::PurchaseValue, "Invalid Purchase Amount", Critical, "", box::txtRPurchase));
        row("rate of 100", modify("26Q", { { "txtRRate", "100" } }),
            refused(S::RateBelow100, "Rate should be less than 100", NoIcon, "", box::txtRRate));
        row("PAN of a wrong fourth letter", modify("26Q", { { "txtRPan", "ABCDK1234L" } }),
            refused(S::PanStructure, "Invalid PAN", Exclamation, "", box::txtRPan));
        row("placeholder on a row submitted with C", modify("26Q", { { "txtRPan", "PANNOTAVBL" }, { "cmbSpl", "C" } }),
            refused(S::PlaceholderWithSubmittedC, "Invalid PAN", Exclamation, "", box::txtRPan));
        row("PAN reference of five", modify("26Q", { { "txtRPanRef", "ABC12" } }),
            refused(S::PanRefLength, "Pan. Ref. No. should be 10 Letters", Exclamation, "", box::txtRPanRef));
        row("26Q placeholder without reference", modify("26Q", { { "txtRPan", "PANAPPLIED" } }),
            refused(S::PanRefRequired, "Pan. Ref. No. should not be empty", Exclamation, "", box::txtRPanRef));
        row("payment after the quarter", modify("26Q", { { "mskRPayDate", "01/10/2023" } }),
            refused(S::PaymentDate, "Invalid Date", Exclamation, "", box::mskRPayDate));
        row("deduction before the quarter", modify("26Q", { { "mskRDEDDate", "30/06/2023" } }),
            refused(S::DeductionDate, "Invalid Date", Exclamation, "", box::mskRDEDDate));
        row("book entry open and empty", modify("26Q", { { "cmbRBookEntry", "" } }, 2012),
            blankBox(S::BookEntry, "Book Entry", box::cmbRBookEntry));
        row("book entry closed and empty", modify("26Q", { { "cmbRBookEntry", "" } }), passes);
        row("added row without a name", add("26Q", { { "txtRCoName", "" } }),
            blankBox(S::CompulsoryFields, "Name of the Dedctee", box::txtRCoName));
        row("added row without a deductee code", add("26Q", { { "cmbRCode", "" } }),
            blankBox(S::CompulsoryFields, "Deductee Code", box::cmbRCode));
        row("24Q added row needs no deductee code", add("24Q", { { "cmbRCode", "" } }), passes);
        row("correction of an added row without a PAN", modify("26Q", { { "addedRowFound", true } }),
            blankBox(S::CompulsoryFields, "PAN", box::txtRPan));
        row("added row without a date of deduction", add("26Q", { { "mskRDEDDate", "" } }),
            blankBox(S::DeductionDateRequired, "Date of Deduction", box::mskRDEDDate));
        row("24Q added row without an employee serial", add("24Q", { { "txtRRate", "" } }),
            blankBox(S::RateRequired, "Employee Serial No.", box::txtRRate));
        row("added row without a rate", add("26Q", { { "txtRRate", "" } }),
            blankBox(S::RateRequired, "Rate of Tds", box::txtRRate));
        row("24Q amount above the cap", add("24Q", { { "txtRGross", "1000000000" } }),
            refused(S::AmountCap24Q, "Amount Paid/ Credited value should be less then or equal to 999999999 ",
                    Exclamation, "zEza"));
        row("24Q amount below the total", add("24Q", { { "txtRGross", "500" } }),
            refused(S::AmountAgainstTotal24Q,
                    "Total Tax deducted amount should be less than or equal to value of Amount paid/ credited",
                    Critical));
        row("24Q amount as submitted passes", modify("24Q", { { "txtRGross", "" } }), passes);
        row("added deposit above the challan", add("26Q", { { "txtTotDed", "4000.01" } }),
            refused(S::DepositWithinChallan, "Total Tax Deposited should not be more than the Challan Amount.",
                    Critical, "", box::txtRPaid));
        row("added deposit up to the challan passes", add("26Q", { { "txtTotDed", "4000" } }), passes);
        row("corrected deposit above the challan",
            modify("26Q", { { "txtTotDed", "5000.01" }, { "txtRPaid", "1000" } }),
            refused(S::DepositWithinChallan, "Total Tax Deposited should not be more than the Challan Amount.",
                    Critical, "", box::txtRPaid));
        row("nil rate on 94C", modify("26Q", { { "cmbRSpl", "B" } }),
            refused(S::NilRate, "Nil rate is not applicable for 94C", NoIcon));
        row("deposit apart from the tax deducted", modify("26Q", { { "txtRPaid", "900" } }),
            refused(S::DepositMatchesDeducted, "Total tax deposited is not matching with Total tax deducted.",
                    Information, "Amendara", box::txtRPaid));
        row("reason T with tax", modify("26Q", { { "cmbRSpl", "T" }, { "cmbTdsCode_1", "94C" }, { "txtRTds", "5" } }),
            refused(S::ReasonT, "Tds Amount must be zero.", Information));
        row("reason T on another section", modify("26Q", { { "cmbSpl", "T" }, { "cmbTdsCode_0", "194" } }),
            refused(S::ReasonT, "Tdscode must be 94C.", Information));
        row("reason T on another challan, older year",
            modify("26Q", { { "cmbSpl", "T" }, { "challanSection", "94A" } }, 2012),
            refused(S::ReasonT, "Tdscode must be 94C.", Information));
        row("reason C without tax", modify("26Q", { { "cmbSpl", "C" }, { "txtTax", "0" } }),
            refused(S::ReasonC, "Tds Amount must be greater than zero.", Information));
        row("reason A without certificate", modify("26Q", { { "cmbRSpl", "A" } }),
            refused(S::CertificateNo, "[Certificate No.by AO] is compulsory if [Reason for Non. Ded.] is 'A'.",
                    Information));
        row("certificate with reason S", modify("26Q", { { "cmbRSpl", "S" }, { "txtRCertNo", "G123456789" } }),
            refused(S::CertificateNo,
                    "if [Reason for Non. Ded.] is 'A' / 'B' then [Certificate No.by AO] is mandatory. ", Information,
                    "Amendara"));
        row("reason A with nine characters", modify("26Q", { { "cmbRSpl", "A" }, { "txtRCertNo", "G12345678" } }),
            refused(S::CertificateNo, "Certificate No.by AO cannot be less then 10 digits.", Information, "Amendara"));
        row("certificate on an unlisted section",
            modify("26Q", { { "cmbRSpl", "A" }, { "txtRCertNo", "G123456789" }, { "cmbTdsCode_1", "4NF" } }),
            refused(S::CertificateNo, "[Certificate No.by AO] is not allowed for this section code", Information,
                    "Amendara"));
        const QVariantMap reasonB { { "cmbRSpl", "B" }, { "txtRCertNo", "G123456789" }, { "challanSection", "194" } };
        row("26Q reason B certificate in 2014", modify("26Q", reasonB, 2014),
            refused(S::CertificateNo, "if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. ",
                    Information, "Amendara"));
        row("26Q reason B certificate in 2015 Q2", modify("26Q", reasonB, 2015, 2),
            refused(S::CertificateNo, "if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. ",
                    Information, "Amendara"));
        row("26Q reason B certificate from 2015 Q3 passes", modify("26Q", reasonB, 2015, 3), passes);
        QVariantMap shortCertificate = reasonB;
        shortCertificate.insert(QStringLiteral("txtRCertNo"), QStringLiteral("G12345"));
        row("26Q reason B certificate of six", modify("26Q", shortCertificate),
            refused(S::CertificateNo, "Certificate No. should be 10 characters", Information, "Amendara"));
        QVariantMap otherLetter = reasonB;
        otherLetter.insert(QStringLiteral("txtRCertNo"), QStringLiteral("X123456789"));
        row("26Q reason B certificate of another letter", modify("26Q", otherLetter),
            refused(S::CertificateNo, "Certificate number should begin with G or H followed by 9 digits", Information,
                    "Amendara"));
        row("tax below the variance", modify("26Q", { { "txtTot", "899" }, { "txtPaid", "899" } }),
            refused(S::TaxVariance, "Invalid tax deducted Amt. Variance in TDS Amt.", NoIcon));

        // PAN status, challan balance and section rules
        row("balance below zero",
            modify("26Q", { { "prevTax", "999.99" }, { "deducteeTotal", "5000" }, { "txtRPaid", "1000" } }),
            refused(S::ChallanBalance, "Increase in [Total Tax Deposited] is greater then [TIN Pending Balance] ",
                    Critical, "Amendara"));
        row("balance of zero passes",
            modify("26Q", { { "prevTax", "1000" }, { "deducteeTotal", "5000" }, { "txtRPaid", "1000" } }), passes);
        row("placeholder without reason C",
            modify("26Q", { { "txtRPan", "PANAPPLIED" }, { "txtRPanRef", "ABCDE12345" } }),
            refused(S::PlaceholderWithoutC,
                    "If [Reason for Non. Ded.] is other than C.\r\n'PANAPPLIED/PANNOTAVBL/PANINVALID' in [PAN of "
                    "Deductee] field is not allowed.",
                    Critical));
        row("placeholder on submitted 4LC passes",
            modify("27Q", { { "txtRPan", "PANAPPLIED" }, { "cmbTdsCode_0", "4LC" } }), passes);
        row("zero amount", modify("26Q", { { "txtRGross", "0.00" }, { "txtTot", "0" }, { "txtPaid", "0" } }),
            refused(S::ZeroAmount, "Zero is not allowed in [Amount Paid/Credited].", Critical));
        row("reason S on another section", modify("26Q", { { "cmbRSpl", "S" }, { "cmbTdsCode_1", "94C" } }),
            refused(S::ReasonS, "Tdscode must be 94J.", Exclamation, "zEza"));
        row("reason S on another challan, older 27Q", modify("27Q", { { "cmbSpl", "S" } }, 2012),
            refused(S::ReasonS, "Tdscode must be 195.", Exclamation, "zEza"));
        row("reason S without tax, with a date of deduction",
            modify(
                "26Q",
                { { "cmbSpl", "S" }, { "cmbTdsCode_1", "94J" }, { "txtRTds", "0" }, { "mskRDEDDate", "10/07/2023" } }),
            refused(S::ReasonS, "Date of Decuction must be blank.", Exclamation, "zEza"));
        row("reason S with the tax as submitted passes",
            modify("26Q", { { "cmbSpl", "S" }, { "cmbTdsCode_1", "94J" }, { "mskRDEDDate", "10/07/2023" } }), passes);
        row("remark D off 94A", modify("26Q", { { "cmbRSpl", "D" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be 94A", Exclamation, "zEza"));
        row("remark D before 2020 passes", modify("26Q", { { "cmbRSpl", "D" } }, 2019), passes);
        row("26Q remark O on BA3",
            modify("26Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_1", "BA3" }, { "cmbTdsCode_0", "BA3" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be BA1 Or BA2", Exclamation, "zEza"));
        row("27Q remark O on BA3 passes",
            modify("27Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_1", "BA3" }, { "cmbTdsCode_0", "BA3" } }, 2021), passes);
        row("27Q remark O on 195", modify("27Q", { { "cmbRSpl", "O" }, { "cmbTdsCode_0", "195" } }, 2021),
            refused(S::SectionByRemark, "Tdscode must be BA1 or BA2 or BA3", Exclamation, "zEza"));
        row("4NF between twenty lakh and a crore",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "5000000" }, { "txtRRate", "0.02" } }),
            refused(S::Section4NFBelow1Crore, "Check the value for 20> and <1cr", Exclamation, "zEza",
                    box::txtLess1CroreR));
        row("4NF above a crore",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "20000000" }, { "txtRRate", "0.005" } }),
            refused(S::Section4NFAbove1Crore, "Check the value for >1cr", Exclamation, "zEza", box::txtMore1CroreR));
        row("4NF of exactly a crore passes",
            modify("26Q", { { "cmbTdsCode_1", "4NF" }, { "txtRGross", "10000000" }, { "txtRRate", "0.01" } }), passes);

        // Remittance, nil challan, payment date, Form 26A and collection rules
        row("4LC for a firm", modify("27Q", { { "cmbTdsCode_1", "4LC" }, { "category", "A" } }),
            refused(S::Section4LC, "4LC is applicable for Company  and Branch of company", Exclamation, "zEza"));
        row("4LC for a company passes", modify("27Q", { { "cmbTdsCode_1", "4LC" }, { "category", "K" } }), passes);
        row("4LC with no category passes", modify("27Q", { { "cmbTdsCode_1", "4LC" } }), passes);
        const QString natureList = QStringLiteral(
            "Nature of remittance has to be changed as per the new list provided by NSDL. Click on Help to view the "
            "list of corrected [Nature of Remittances].");
        row("submitted nature off the list", modify("27Q", { { "submittedNatureListed", false } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza", box::cmbrNatureOfRemit));
        row("submitted nature off the list, nature box closed",
            modify("27Q", { { "submittedNatureListed", false }, { "!cmbrNatureOfRemit", true } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza"));
        row("corrected nature off the list",
            modify("27Q", { { "cmbrNatureOfRemit", "ROYALTY" }, { "correctedNatureListed", false } }),
            refused(S::NatureInList, natureList, Exclamation, "zEza", box::cmbrNatureOfRemit));
        row("added 27Q without a nature", add("27Q", { { "cmbrNatureOfRemit", "" } }),
            refused(S::NatureNotBlank, "Nature of remittance cannot be blank.", Critical, "Amendara"));
        row("27Q without any nature", modify("27Q", { { "cmbNatureOfRemit", "" } }),
            refused(S::NatureNotBlank, "Nature of remittance cannot be blank.", Critical, "Amendara"));
        row("added row without a section", add("26Q", { { "cmbTdsCode_1", "" } }),
            blankBox(S::CompulsoryCodes, "Section Code", box::cmbTdsCode1));
        row("reason a without certificate", modify("26Q", { { "cmbRSpl", " a" } }),
            blankBox(S::CompulsoryCodes, "Certificate No.", box::txtRCertNo));
        row("added 27Q without a country", add("27Q", { { "cmbrCountryOfRemit", "" } }),
            blankBox(S::CompulsoryCodes, "Country of residence of deductee", box::cmbrCountryOfRemit));
        row("nil challan, remark NONE", modify("26Q", { { "nilChallan", true }, { "cmbRSpl", "NONE" } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction should be valid",
                    Exclamation, "zEza"));
        row("nil challan, no remark", modify("26Q", { { "nilChallan", true } }),
            refused(S::NilChallanRemark,
                    "Nil challans/transfer vouchers the remarks for lower or non-deduction is mandatory", Exclamation,
                    "zEza"));
        row("remark C with a real PAN", modify("24Q", { { "cmbRSpl", "C" } }),
            refused(S::ReasonCNeedsPlaceholder, "Flag is C applicable to invalid PAN only.", Critical, "Amendara"));
        row("2AA paid before June 2015", modify("26Q", { { "cmbTdsCode_1", "2AA" } }, 2015, 1),
            refused(S::Section2AA,
                    "Section Code 2AA is applicable where the date of payment to deductee is on or after 01/06/2015.",
                    Critical, "Amendara"));
        row("2AA paid on 1 June 2015 passes",
            modify("26Q", { { "cmbTdsCode_1", "2AA" }, { "mskRPayDate", "01/06/2015" } }, 2015, 1), passes);
        row("24Q 2AA is not tested", modify("24Q", { { "cmbTdsCode_1", "2AA" } }, 2015, 1), passes);
        row("LBC paid before June 2016", modify("27Q", { { "cmbTdsCode_1", "LBC" } }, 2016, 1),
            refused(S::SectionLBC,
                    "Section Code LBC is applicable where the date of payment to deductee is on or after 01/06/2016.",
                    Critical, "Amendara"));
        row("27EQ M paid before June 2016", modify("27EQ", { { "cmbTdsCode_1", "M" } }, 2016, 1),
            refused(S::SectionLMN,
                    "Section Code L / M / N is applicable where the date of payment to deductee is on or after "
                    "01/06/2016.",
                    Critical, "Amendara"));
        row("27EQ LBC is not tested", modify("27EQ", { { "cmbTdsCode_1", "LBC" } }, 2016, 1), passes);
        row("27Q e-mail without a dot", modify("27Q", { { "txtREmailId", "a@b" } }),
            refused(S::Email27Q, "Invalid  eMail ID", Critical));
        row("27Q e-mail of blanks passes", modify("27Q", { { "txtREmailId", "   " } }), passes);
        row("26A row with another PAN",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "ABCPK9999L" } }),
            refused(S::Form26ALock,
                    "Update in 'PAN of Employee/Deductee/Party' is not allowed as 26A has been submitted for this PAN",
                    Information, "Amendara"));
        row("26A row with another total",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtTot", "900" }, { "txtPaid", "900" } }),
            refused(S::Form26ALock,
                    "Update in 'Total Income Tax Deducted at Source' is not allowed as 26A has been submitted for "
                    "this PAN",
                    Information, "Amendara"));
        row("26A row with the same PAN in small letters passes",
            modify("26Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "abcpk1234l" } }), passes);
        row("27Q 26A row is not tested",
            modify("27Q", { { "reported26A", "ABCPK1234L|1000" }, { "txtRPan", "ABCPK9999L" } }), passes);
        row("4IC paid before April 2017",
            modify("26Q", { { "mskPaidDate", "31/03/2017" }, { "cmbTdsCode_1", "4IC" } }, 2017, 1),
            refused(S::Form26QFrom2017,
                    "Section Code 4IC is applicable where the date of payment to deductee is on or after 01/04/2017.",
                    Critical, "Amendara"));
        row("94D remark B paid before April 2017",
            modify("26Q",
                   { { "mskPaidDate", "31/03/2017" },
                     { "cmbTdsCode_1", "94D" },
                     { "cmbRSpl", "B" },
                     { "challanSection", "94D" } },
                   2017, 1),
            refused(S::Form26QFrom2017,
                    "Remark 'B' is applicable where the date of payment to deductee is on or after 01/04/2017.",
                    Critical, "Amendara"));
        const QVariantMap collection { { "cmbTdsCode_1", "6CQ" }, { "txtRLiableToTDS", "Y" } };
        row("6CQ liable without a challan", modify("27EQ", collection, 2021),
            refused(S::CollectionChallan, "Please Enter challan No", Exclamation, "", box::txtRCHLNSrNo));
        QVariantMap withSerial = collection;
        withSerial.insert(QStringLiteral("txtRCHLNSrNo"), QStringLiteral("3"));
        row("6CQ liable without a challan date", modify("27EQ", withSerial, 2021),
            refused(S::CollectionChallan, "Invalid Date", Exclamation, "", box::MskdtRChallanPymtDate));
        withSerial.insert(QStringLiteral("MskdtRChallanPymtDate"), QStringLiteral("05/07/2021"));
        row("6CQ liable with challan and date passes", modify("27EQ", withSerial, 2021), passes);
        row("6CQ liable in small letters passes",
            modify("27EQ", { { "cmbTdsCode_1", "6CQ" }, { "txtRLiableToTDS", "y" } }, 2021), passes);
    }
    void steps()
    {
        QFETCH(Case, c);
        QFETCH(Expect, expect);
        const CheckResult r = checkDeductee(snapshotOf(c));
        QCOMPARE(int(r.step), int(expect.step));
        if (expect.step == CheckStep::Passed) {
            QCOMPARE(r.outcome, CheckResult::Passed);
            QVERIFY(!r.message);
            return;
        }
        QCOMPARE(r.outcome, CheckResult::Refused);
        QVERIFY(r.message);
        QCOMPARE(r.message->text, expect.text);
        QCOMPARE(int(r.message->icon), int(expect.icon));
        QCOMPARE(r.message->title, expect.title);
        QCOMPARE(r.focus, expect.focus);
        QVERIFY(r.notices.isEmpty());
    }
};

AMENDARA_TEST(TestDeducteeCheck)

#include "tst_deducteecheck.moc"
