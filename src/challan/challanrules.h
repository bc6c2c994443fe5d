#pragma once
// The rules of the challan screens that need no widget: what differs by screen generation, form and year, the
// matching status of a challan, the section-code lists, the totals and the allocatable amount, the nil-challan
// rule, the modes' box states and the save-time checks. They all work on a snapshot of the screen's boxes
// (Boxes), keyed by the controls' object names, so they can be tested by table; the screen copies the snapshot
// back after a rule has changed it.

#include "platform/text.h"
#include "platform/ui/messagebox.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace amendara::challan {

using platform::Currency;

// --- Screen generation, form and year ---------------------------------------------------------------------

// The newer screen serves statements from 2010-11 on; the older one those up to 2009-10. The older one is a
// configuration of the same code: no fee or minor head, no year switches, shorter code lists.
enum class Generation { Older, Newer };

// What the two generations do differently beyond the boxes and lists the year gives them: one row per
// generation, read by the rules and the screen wherever they part.
struct GenerationTraits
{
    QString unmatchedCaption; // the long status of an unmatched challan; Modify and the checks recognise it
    bool bookEntryOpensInModify = true; // Modify leaves the corrected book entry open (else only an unmatched
                                        // challan's is, with the other correction boxes)
    bool bookEntryMayBeEmpty = false; // the letter check passes an empty book entry, whatever the nil indicator
    bool bookEntryNeedsVoucher = true; // a book entry names its BSR code and transfer voucher (else it leaves the
                                       // BSR code blank)
    bool allocatableNeedsStatus = false; // the allocatable-amount check only for a challan with matched status
    bool modifiedBookEntryYFromYearStart = true; // modifying: a "Y" book entry is dated from the year's start
                                                 // (else an "N" one from 1 April of the previous year)
    bool stubHoldsSectionCode = false; // an added challan's submitted stub row keeps its corrected section code
    bool nilIndicatorLeavesToAdd = false; // leaving the nil-challan indicator puts the focus on Add
};
const GenerationTraits &traitsOf(Generation generation);

struct Layout
{
    Generation generation = Generation::Newer;
    QString formNo; // "24Q", "26Q", "27Q", "27EQ"
    int startYear = 0; // the year the financial year starts in (2012 for 2012-13)
    int quarter = 0; // 1..4, 0 when unknown

    // The fee row, the "Fees" column and the fee in the totals (newer screen, from 2012-13).
    bool hasFee() const { return generation == Generation::Newer && startYear >= 2012; }
    // The minor-head row and the "MinorHead" column (newer screen, from 2013-14).
    bool hasMinorHead() const { return generation == Generation::Newer && startYear >= 2013; }
    // The section code and the cheque number can be corrected and the submitted section code is shown (the
    // older screen always; the newer one before 2013-14).
    bool sectionCorrectable() const { return generation == Generation::Older || startYear < 2013; }
    // Challans can be added in this year (by a State or Central Government deductor).
    bool addingOpen() const { return generation == Generation::Older || startYear < 2013; }
    const GenerationTraits &traits() const { return traitsOf(generation); }
};

// Start year of a financial year code ("201213" -> 2012): the number its first four characters make, 0 when
// they make none.
int startYearOf(const QString &finYearCode);
// Quarter number of "Q1".."Q4": the number its last character makes, 0 when none.
int quarterOf(const QString &quarter);

// The list's column headers, in order (17, 18 or 19), and the Challan columns whose values the list's items
// carry, in the same order (the first is Period, the item's own text).
QStringList listHeaders(const Layout &layout);
QStringList listColumns(const Layout &layout);
// Columns of the list that are out of sight (width 0) but carry the submitted values.
constexpr int kVisibleListColumns = 4;

// The section codes of both section lists, in order; the corrected list gets one more, empty, entry.
QStringList sectionCodes(const Layout &layout);

// --- Matching status --------------------------------------------------------------------------------------

inline const QString kMatchedShort = QStringLiteral("Challan Matched.");
inline const QString kUnmatchedShort = QStringLiteral("Challan Unmatched.");

struct MatchingStatus
{
    bool modifyEnabled = true;
    bool deleteEnabled = true;
    bool matched = false; // only section, interest allocated and other amount allocated may change
    QString caption; // the long status label
    QString shortCaption; // the status label beside the correction column
};
// The status that a consolidated statement's ChallanMatchingIndicator gives (an empty indicator: no status).
MatchingStatus matchingStatus(const QString &indicator, const Layout &layout);
// The long caption of an unmatched challan; Modify and the checks recognise the challan by it.
QString unmatchedCaption(const Layout &layout);

// --- Numbers ----------------------------------------------------------------------------------------------

// The number value of a box: its text read as a decimal number from the left, 0 when nothing can be read.
Currency numberValue(const QString &text);
// An amount as plain decimal text without thousands separators or trailing zeros ("1500", "1500.5", "0").
QString plainText(Currency amount);

// --- Snapshot of the boxes ---------------------------------------------------------------------------------

// Object names of the controls a snapshot holds.
namespace box {
inline const QString txtBookEntry = QStringLiteral("txtBookEntry");
inline const QString txtRBookEntry = QStringLiteral("txtRBookEntry");
inline const QString txtChallanNo = QStringLiteral("txtChallanNo");
inline const QString txtRSerialNo = QStringLiteral("txtRSerialNo");
inline const QString txtTVoucher = QStringLiteral("txtTVoucher");
inline const QString txtRTVoucher = QStringLiteral("txtRTVoucher");
inline const QString txtBsrCode = QStringLiteral("txtBsrCode");
inline const QString txtRBsrCode = QStringLiteral("txtRBsrCode");
inline const QString mskDepo = QStringLiteral("mskDepo");
inline const QString mskRPayDate = QStringLiteral("mskRPayDate");
inline const QString cmbTdsCode0 = QStringLiteral("cmbTdsCode_0");
inline const QString cmbTdsCode1 = QStringLiteral("cmbTdsCode_1");
inline const QString txtTds = QStringLiteral("txtTds");
inline const QString txtRTdsAmt = QStringLiteral("txtRTdsAmt");
inline const QString txtSurcharge = QStringLiteral("txtSurcharge");
inline const QString txtRSurcharge = QStringLiteral("txtRSurcharge");
inline const QString txtEduCess = QStringLiteral("txtEduCess");
inline const QString txtREduCess = QStringLiteral("txtREduCess");
inline const QString txtInterest = QStringLiteral("txtInterest");
inline const QString txtRInterest = QStringLiteral("txtRInterest");
inline const QString txtFees = QStringLiteral("txtFees");
inline const QString txtRFees = QStringLiteral("txtRFees");
inline const QString txtOthers = QStringLiteral("txtOthers");
inline const QString txtROthers = QStringLiteral("txtROthers");
inline const QString txtTot = QStringLiteral("txtTot");
inline const QString txtRTot = QStringLiteral("txtRTot");
inline const QString txtchequeNo = QStringLiteral("txtchequeNo");
inline const QString txtRChequeNo = QStringLiteral("txtRChequeNo");
inline const QString cmbNilChln = QStringLiteral("cmbNilChln");
inline const QString txtIntAsPerDed = QStringLiteral("txtIntAsPerDed");
inline const QString txtRIntAsPerDed = QStringLiteral("txtRIntAsPerDed");
inline const QString txtOthAsPerDed = QStringLiteral("txtOthAsPerDed");
inline const QString txtROthAsPerDed = QStringLiteral("txtROthAsPerDed");
inline const QString txtMinorHead = QStringLiteral("txtMinorHead");
inline const QString txtRminorHead = QStringLiteral("txtRminorHead");
inline const QString txtTotAmt = QStringLiteral("txtTotAmt");
inline const QString txtTotDed = QStringLiteral("txtTotDed");
inline const QString txtDedAnnexAmt = QStringLiteral("txtDedAnnexAmt");
inline const QString txtNsdlBal = QStringLiteral("txtNsdlBal");
inline const QString txtBal = QStringLiteral("txtBal");
inline const QString lblChallanMatchingIndicator = QStringLiteral("lblChallanMatchingIndicator");
inline const QString lblChallanMatchingIndicatorS = QStringLiteral("lblChallanMatchingIndicatorS");
} // namespace box

// Every control of a snapshot: the text boxes (submitted, corrected, totals), the date boxes, the two section
// lists, the nil-challan indicator and the two status labels.
const QStringList &snapshotNames();
// The text boxes among them (the masked date box, the lists and the labels are not).
bool isTextBox(const QString &name);

struct Box
{
    QString text; // a date box: its date text ("" when empty); a list: the selected entry's text
    bool enabled = true;
    bool locked = false; // the masked date box only
};

class Boxes
{
public:
    QString text(const QString &name) const { return m_boxes.value(name).text; }
    void setText(const QString &name, const QString &text) { m_boxes[name].text = text; }
    bool enabled(const QString &name) const { return m_boxes.value(name).enabled; }
    void setEnabled(const QString &name, bool enabled) { m_boxes[name].enabled = enabled; }
    bool dateLocked() const { return m_boxes.value(box::mskRPayDate).locked; }
    void setDateLocked(bool locked) { m_boxes[box::mskRPayDate].locked = locked; }
    Box at(const QString &name) const { return m_boxes.value(name); }
    void set(const QString &name, const Box &b) { m_boxes[name] = b; }

    // The number value of a box.
    Currency value(const QString &name) const { return numberValue(text(name)); }

private:
    QHash<QString, Box> m_boxes;
};

// --- Rules over the boxes ---------------------------------------------------------------------------------

// The enabled state the year gives a correction box before any mode or status closes it: the fee from
// 2012-13, the minor head from 2013-14, the section code and cheque number before 2013-14, the corrected
// total never, every other correction box always.
bool correctionBoxOpen(const QString &name, const Layout &layout);

// Writes the submitted and corrected totals (txtTot, txtRTot); the fee counts where the year has one. The
// corrected total counts empty correction boxes as 0.
void computeTotals(Boxes &b, const Layout &layout);

// The challan's allocatable amount (challanAllocatable) over the boxes: a correction box that is empty keeps
// the submitted box's amount; also writes the totals.
Currency allocatableAmount(Boxes &b, const Layout &layout);

// The nil-challan rule, by the text of cmbNilChln: "Y" closes and empties the serial, amount, fee, BSR, cheque
// and allocation boxes and the balance; anything else opens them (as far as the year has them) and unlocks the
// date box.
void applyNilRule(Boxes &b, const Layout &layout);

// Empties the detail frame for a new challan: both columns, the totals boxes, and "0" in the corrected amounts.
void clearChallanFields(Boxes &b, const Layout &layout);

// The states a challan click starts from: every correction box as the year has it, the date unlocked, the nil
// indicator open; then the nil-challan rule. So what a matched challan closed does not stay closed for the next.
void resetCorrectionColumn(Boxes &b, const Layout &layout);

// Entering modify mode (before the status rules): the nil indicator closes for a challan that cannot be
// deleted (a submitted one), the book entry and the two allocation boxes open (the book entry closes again where
// the generation keeps it for unmatched challans). Returns the box that takes the focus.
QString enterModify(Boxes &b, bool deletable, const Layout &layout);

// The status rules that follow entering modify mode and cancelling: a matched challan closes every text box
// and locks the date, then opens the section code's allocation boxes where the section is correctable; an
// unmatched challan opens every correction box the year has (not when adding). Returns the box that takes the
// focus ("" for none).
QString applyStatusLock(Boxes &b, const Layout &layout, bool matched, bool addMode);

// --- The save-time checks ---------------------------------------------------------------------------------

struct Message
{
    QString text;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    QString title; // empty: the application title
};

// What the checks read besides the boxes.
struct CheckContext
{
    Layout layout;
    bool addMode = false;
    bool matched = false; // the shown challan's status is "M", "P" or "O"
    QString deductorCategory; // category letter in force for the correction
    QDate finYearStart;
    QDate quarterEnd;
    QDateTime now;
    Currency savedCorrectedTotal; // corrected total of the shown challan's stored correction (0 without one)
};

// What the checks read from the statement for the shown challan.
struct CheckLookups
{
    Currency allocatedPerDeductee; // amount the deductee rows account for
    bool addedChallan = false; // the challan has a correction row of an added challan
    bool hasCorrectionRow = false; // the challan has a correction row
};

struct Verdict
{
    bool passed = false; // true: save, once `confirm` (when there is one) is answered Yes
    int step = 0; // the step that failed (1..16), 0 when all passed
    QList<Message> messages; // shown in order before the refusal
    QString focus; // the box that takes the focus after the messages ("" for none)
    std::optional<Message> confirm; // a Yes/No question; No refuses the save
    Boxes boxes; // the boxes as the checks leave them (nil preset, allocation resets, allocated amount)
};

// The 17 steps of the save-time check, in order; the first failing step refuses.
Verdict validateChallan(Boxes boxes, const CheckContext &context, const CheckLookups &lookups);

// True when the interest and other amounts allocated fit the challan's balance.
bool allocationFits(const Boxes &b);

} // namespace amendara::challan
