#pragma once
// The record check that Save runs on the deductee screen before a correction is written: a fixed sequence of
// steps over the edit frame's boxes, the selected challan and deductee, the statement and a few facts read
// from the statement database. The first step that refuses ends the check.
//
// The steps work on a snapshot (the boxes' texts and enabled states by object name, plus the facts) and
// return what to show: notices, then one refusal or one Yes/No question, the box that takes the focus, and
// the boxes the check rewrites (the PAN in capitals, the balance panel's three figures). A question is
// answered by the caller: after Yes the check goes on from `resumeAt`, after No it refuses without a further
// box.
//
// Amounts are read exactly (platform::Currency). An empty correction box means the submitted value: the steps
// that would otherwise refuse an empty amount test the amount in force (the correction, else the value as
// submitted).

#include "main/statementkind.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace amendara::deductee {

using platform::Currency;

// The steps in the order they run. Each refuses with its own message (several have more than one).
enum class CheckStep {
    // Amounts, PAN, dates and reasons
    AmountAgainstTotal,
    PurchaseValue,
    RateBelow100,
    PanStructure,
    PlaceholderWithSubmittedC,
    PanRefLength,
    PanRefRequired,
    PaymentDate,
    DeductionDate,
    BookEntry,
    CompulsoryFields,
    DeductionDateRequired,
    RateRequired,
    AmountCap24Q,
    AmountAgainstTotal24Q,
    DepositWithinChallan,
    NilRate,
    DepositMatchesDeducted,
    ReasonT,
    ReasonC,
    CertificateNo,
    TaxVariance,
    // PAN status, challan balance and section rules
    PanStatus, // a notice only
    ChallanBalance,
    PenalRate24Q,
    ReasonCLowRate, // a question
    PlaceholderWithoutC,
    ZeroAmount,
    ReasonS,
    SectionByRemark,
    Section4NFBelow1Crore,
    Section4NFAbove1Crore,
    // Remittance, nil challan, payment date, Form 26A and collection rules
    Section4LC,
    NatureInList,
    NatureNotBlank,
    CompulsoryCodes,
    NilChallanRemark,
    ReasonCNeedsPlaceholder,
    Section2AA,
    SectionLBC,
    SectionLMN,
    Email27Q,
    Form26ALock,
    Form26QFrom2017,
    CollectionLowRate, // a question
    NonResidentFlags,
    CollectionChallan,
    Passed, // every step passed
};

// The steps of the check of statements up to 2009-10 (the older deductee screen), in the order they run.
enum class OlderCheckStep {
    AmountAgainstTotal,
    PurchaseValue,
    RateBelow100,
    PanCapitals, // never refuses: the corrected PAN is put in capitals
    PanStructure,
    PanRefLength,
    PanRefRequired,
    PaymentDate,
    DeductionDate,
    AddedRow, // never refuses: whether the row modified was added in this correction (a fact)
    BookEntry,
    CompulsoryFields,
    AmountCap24Q,
    AmountAgainstTotal24Q,
    DepositWithinChallan,
    NilRate,
    ReasonT,
    PanStatus, // a notice only
    ChallanTotals, // never refuses: the balance panel worked out again
    ChallanBalance,
    ZeroAmount,
    NilChallanRemark,
    Form26ALock,
    Passed, // every step passed
};

// Object names of the controls the check reads (and the few it writes).
namespace box {
inline const QString txtPan = QStringLiteral("txtPan");
inline const QString txtRPan = QStringLiteral("txtRPan");
inline const QString txtPanRef = QStringLiteral("txtPanRef");
inline const QString txtRPanRef = QStringLiteral("txtRPanRef");
inline const QString cmbRCode = QStringLiteral("cmbRCode");
inline const QString txtRCoName = QStringLiteral("txtRCoName");
inline const QString mskPaidDate = QStringLiteral("mskPaidDate");
inline const QString mskRPayDate = QStringLiteral("mskRPayDate");
inline const QString txtGross = QStringLiteral("txtGross");
inline const QString txtRGross = QStringLiteral("txtRGross");
inline const QString cmbRBookEntry = QStringLiteral("cmbRBookEntry");
inline const QString txtTax = QStringLiteral("txtTax");
inline const QString txtRTds = QStringLiteral("txtRTds");
inline const QString txtTot = QStringLiteral("txtTot");
inline const QString txtPaid = QStringLiteral("txtPaid");
inline const QString txtRPaid = QStringLiteral("txtRPaid");
inline const QString mskRDEDDate = QStringLiteral("mskRDEDDate");
inline const QString txtRate = QStringLiteral("txtRate");
inline const QString txtRRate = QStringLiteral("txtRRate");
inline const QString cmbSpl = QStringLiteral("cmbSpl");
inline const QString cmbRSpl = QStringLiteral("cmbRSpl");
inline const QString txtRPurchase = QStringLiteral("txtRPurchase");
inline const QString cmbTdsCode0 = QStringLiteral("cmbTdsCode_0");
inline const QString cmbTdsCode1 = QStringLiteral("cmbTdsCode_1");
inline const QString txtRCertNo = QStringLiteral("txtRCertNo");
inline const QString cmbNatureOfRemit = QStringLiteral("cmbNatureOfRemit");
inline const QString cmbrNatureOfRemit = QStringLiteral("cmbrNatureOfRemit");
inline const QString cmbCountryOfRemit = QStringLiteral("cmbCountryOfRemit");
inline const QString cmbrCountryOfRemit = QStringLiteral("cmbrCountryOfRemit");
inline const QString txtREmailId = QStringLiteral("txtREmailId");
inline const QString cmbRTCS_NRI = QStringLiteral("cmbRTCS_NRI");
inline const QString cmbRTCS_NRI_PE = QStringLiteral("cmbRTCS_NRI_PE");
inline const QString txtRLiableToTDS = QStringLiteral("txtRLiableToTDS");
inline const QString txtRCHLNSrNo = QStringLiteral("txtRCHLNSrNo");
inline const QString MskdtRChallanPymtDate = QStringLiteral("MskdtRChallanPymtDate");
inline const QString txtLess1CroreR = QStringLiteral("txtLess1CroreR");
inline const QString txtMore1CroreR = QStringLiteral("txtMore1CroreR");
inline const QString txtTotAmt = QStringLiteral("txtTotAmt");
inline const QString txtTotDed = QStringLiteral("txtTotDed");
inline const QString txtAllocateAmt = QStringLiteral("txtAllocateAmt");
inline const QString txtBal = QStringLiteral("txtBal");
} // namespace box

// Every control of the snapshot, in the order above.
const QStringList &checkedBoxes();

// The statement database's answers the steps need, read for the row being saved (checkfacts.h reads them).
struct DeducteeFacts
{
    bool addedRowFound = false; // while modifying: RTran holds an added row of this serial in this challan
    Currency currentDeposit; // while modifying: the row's deposit in force (corrected, else submitted; Null 0)
    Currency deducteeTotal; // the challan's deposits per deductee (balance panel's "Amount paid as Per Deductee")
    std::optional<Currency> allocatable; // the challan's allocatable amount; none without a Challan row
    std::optional<bool> panValid; // while modifying: IsPanValid of the row with the PAN in use; none: not known
    bool challanHasAddedRows = false; // RTran holds added rows of this challan
    std::optional<QString> deductorCategory; // Status of the deductor row in force; none when Null
    bool submittedNatureListed = true; // the submitted nature's wording is in RemittNatureNew
    bool correctedNatureListed = true; // the corrected nature's wording is in RemittNatureNew
    bool nilChallan = false; // the challan in force is a nil challan / transfer voucher (NilChln "Y")
    struct Locked26A
    {
        QString pan;
        Currency totalTax; // TdsAmt; Null counts 0
    };
    std::optional<Locked26A> reported26A; // while modifying: the row reported in Form 26A (UpdMode "F")
};

// The edit frame and everything else the steps read.
struct DeducteeSnapshot
{
    StatementKind kind; // form, start year, quarter
    QDate finYearStart;
    QDate quarterStart;
    QDate quarterEnd;
    QDate today;

    bool adding = false; // a new deductee (mAddMode -1); else a displayed row is modified
    Currency prevTaxDeposited; // mPrevTaxDeposited: the deposit of the row as displayed (0 while adding)

    QString period; // the selected challan's serial (its list text)
    QString challanSection; // the selected challan's section code (its list's "Tds Code")
    QString ddSrNo; // the selected deductee's serial (its list text)
    QString docNo; // the selected deductee's DocNo

    DeducteeFacts facts;

    // The box's text as shown (a date box: "" when empty, else dd/MM/yyyy; a list: the chosen entry's text).
    QString text(const QString &name) const { return m_boxes.value(name).text; }
    // The box's own enabled flag (a box never set counts enabled).
    bool enabled(const QString &name) const { return m_boxes.value(name).enabled; }
    void setText(const QString &name, const QString &text) { m_boxes[name].text = text; }
    void setEnabled(const QString &name, bool enabled) { m_boxes[name].enabled = enabled; }

private:
    struct Box
    {
        QString text;
        bool enabled = true;
    };
    QHash<QString, Box> m_boxes;
};

struct CheckMessage
{
    QString text;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    QString title; // empty: the application's title
    platform::ui::MsgButtons buttons = platform::ui::OkOnly;
    friend bool operator==(const CheckMessage &, const CheckMessage &) = default;
};

template<typename Step> struct StepResult
{
    enum Outcome {
        Passed, // save
        Refused, // show the notices and the message, move the focus, do not save
        Question, // show the notices and the question; Yes: run again from resumeAt; No: do not save
    };
    Outcome outcome = Passed;
    Step step = Step::Passed; // the step that refused or asks
    QList<CheckMessage> notices; // shown first, in order, whatever follows (a warning that goes on)
    std::optional<CheckMessage> message; // the refusal or the question
    QString focus; // the box that takes the focus after a refusal ("" for none)
    Step resumeAt = Step::Passed; // after a question answered Yes
    QHash<QString, QString> rewritten; // boxes whose text the steps changed: name -> new text
};
using CheckResult = StepResult<CheckStep>;
using OlderCheckResult = StepResult<OlderCheckStep>;

// Runs the steps from `from` on. The snapshot's facts must have been read for its boxes (readCheckFacts).
CheckResult checkDeductee(DeducteeSnapshot snapshot, CheckStep from = CheckStep::AmountAgainstTotal);
// The check of statements up to 2009-10, over the same snapshot; it asks no question. The facts it reads
// differ in two places (readCheckFacts reads them by the snapshot's statement): the PAN whose status it
// tells is the submitted one (the corrected one when none was submitted), and a nil challan is one whose
// correction says so.
OlderCheckResult checkOlderDeductee(DeducteeSnapshot snapshot,
                                    OlderCheckStep from = OlderCheckStep::AmountAgainstTotal);

// The structure of a PAN: ten characters, five capitals (the fourth one of A B C F G H J L P T), four digits,
// one capital; "PANAPPLIED", "PANNOTAVBL" and "PANINVALID" in any case pass. Nothing is trimmed.
bool ValidatePan(const QString &text);

// One of the three texts that stand in for an unknown PAN, exactly as written.
bool isPlaceholderPan(const QString &text);

} // namespace amendara::deductee
