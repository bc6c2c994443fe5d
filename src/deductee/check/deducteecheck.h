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
#include <array>
#include <cstdint>
#include <iterator>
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

// Object names of the controls the check reads (and the few it writes), each in its place in one list: a
// snapshot keeps every box at the same place, so that a name given as one of these finds its box at once.
namespace box {
inline const QString names[] = {
    QStringLiteral("txtPan"),
    QStringLiteral("txtRPan"),
    QStringLiteral("txtPanRef"),
    QStringLiteral("txtRPanRef"),
    QStringLiteral("cmbRCode"),
    QStringLiteral("txtRCoName"),
    QStringLiteral("mskPaidDate"),
    QStringLiteral("mskRPayDate"),
    QStringLiteral("txtGross"),
    QStringLiteral("txtRGross"),
    QStringLiteral("cmbRBookEntry"),
    QStringLiteral("txtTax"),
    QStringLiteral("txtRTds"),
    QStringLiteral("txtTot"),
    QStringLiteral("txtPaid"),
    QStringLiteral("txtRPaid"),
    QStringLiteral("mskRDEDDate"),
    QStringLiteral("txtRate"),
    QStringLiteral("txtRRate"),
    QStringLiteral("cmbSpl"),
    QStringLiteral("cmbRSpl"),
    QStringLiteral("txtRPurchase"),
    QStringLiteral("cmbTdsCode_0"),
    QStringLiteral("cmbTdsCode_1"),
    QStringLiteral("txtRCertNo"),
    QStringLiteral("cmbNatureOfRemit"),
    QStringLiteral("cmbrNatureOfRemit"),
    QStringLiteral("cmbCountryOfRemit"),
    QStringLiteral("cmbrCountryOfRemit"),
    QStringLiteral("txtREmailId"),
    QStringLiteral("cmbRTCS_NRI"),
    QStringLiteral("cmbRTCS_NRI_PE"),
    QStringLiteral("txtRLiableToTDS"),
    QStringLiteral("txtRCHLNSrNo"),
    QStringLiteral("MskdtRChallanPymtDate"),
    QStringLiteral("txtLess1CroreR"),
    QStringLiteral("txtMore1CroreR"),
    QStringLiteral("txtTotAmt"),
    QStringLiteral("txtTotDed"),
    QStringLiteral("txtAllocateAmt"),
    QStringLiteral("txtBal"),
};
inline const QString &txtPan = names[0];
inline const QString &txtRPan = names[1];
inline const QString &txtPanRef = names[2];
inline const QString &txtRPanRef = names[3];
inline const QString &cmbRCode = names[4];
inline const QString &txtRCoName = names[5];
inline const QString &mskPaidDate = names[6];
inline const QString &mskRPayDate = names[7];
inline const QString &txtGross = names[8];
inline const QString &txtRGross = names[9];
inline const QString &cmbRBookEntry = names[10];
inline const QString &txtTax = names[11];
inline const QString &txtRTds = names[12];
inline const QString &txtTot = names[13];
inline const QString &txtPaid = names[14];
inline const QString &txtRPaid = names[15];
inline const QString &mskRDEDDate = names[16];
inline const QString &txtRate = names[17];
inline const QString &txtRRate = names[18];
inline const QString &cmbSpl = names[19];
inline const QString &cmbRSpl = names[20];
inline const QString &txtRPurchase = names[21];
inline const QString &cmbTdsCode0 = names[22];
inline const QString &cmbTdsCode1 = names[23];
inline const QString &txtRCertNo = names[24];
inline const QString &cmbNatureOfRemit = names[25];
inline const QString &cmbrNatureOfRemit = names[26];
inline const QString &cmbCountryOfRemit = names[27];
inline const QString &cmbrCountryOfRemit = names[28];
inline const QString &txtREmailId = names[29];
inline const QString &cmbRTCS_NRI = names[30];
inline const QString &cmbRTCS_NRI_PE = names[31];
inline const QString &txtRLiableToTDS = names[32];
inline const QString &txtRCHLNSrNo = names[33];
inline const QString &MskdtRChallanPymtDate = names[34];
inline const QString &txtLess1CroreR = names[35];
inline const QString &txtMore1CroreR = names[36];
inline const QString &txtTotAmt = names[37];
inline const QString &txtTotDed = names[38];
inline const QString &txtAllocateAmt = names[39];
inline const QString &txtBal = names[40];
} // namespace box

// Every control of the snapshot, in the order of box::names.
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
    const QString &text(const QString &name) const
    {
        const Box *b = find(name);
        return b ? b->text : emptyText();
    }
    // The box's own enabled flag (a box never set counts enabled).
    bool enabled(const QString &name) const
    {
        const Box *b = find(name);
        return !b || b->enabled;
    }
    void setText(const QString &name, QString text) { boxNamed(name).text = std::move(text); }
    void setEnabled(const QString &name, bool enabled) { boxNamed(name).enabled = enabled; }

private:
    struct Box
    {
        QString text;
        bool enabled = true;
    };
    static constexpr qsizetype kBoxes = std::size(box::names);
    // The place of a box in box::names: at once for the names themselves (box::txtPan), else by the text.
    static qsizetype placeOf(const QString &name)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(&name);
        const auto first = reinterpret_cast<std::uintptr_t>(&box::names[0]);
        if (at >= first && at < first + sizeof(box::names))
            return qsizetype((at - first) / sizeof(QString));
        return placeByText(name);
    }
    static qsizetype placeByText(const QString &name); // -1: not one of box::names
    static const QString &emptyText();
    const Box *find(const QString &name) const
    {
        const qsizetype place = placeOf(name);
        if (place >= 0)
            return &m_boxes[size_t(place)];
        const auto it = m_others.constFind(name);
        return it == m_others.cend() ? nullptr : &*it;
    }
    Box &boxNamed(const QString &name)
    {
        const qsizetype place = placeOf(name);
        return place >= 0 ? m_boxes[size_t(place)] : m_others[name];
    }
    std::array<Box, kBoxes> m_boxes;
    QHash<QString, Box> m_others; // boxes of other names, which no step reads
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
