/*
 * Checks one deductee row, held as a snapshot of text boxes plus facts read beforehand, by walking
 * an enum of steps in order until one stops the run or the end is reached. A rule returns true to
 * go on; otherwise it has already stored a refusal or a question in the result and returns false.
 * Two step enums, a newer and an older one, drive the same class template and share many rules,
 * while the rest exist in one variant for each. Some steps rewrite boxes in the checker's own
 * copy, and later steps depend on reading the rewritten text. After a question, the caller can
 * start again at the step named in the result.
 */
#include "deducteecheck.h"

#include "main/routines.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace amendara::deductee {

using namespace Qt::StringLiterals;
using platform::ui::Critical;
using platform::ui::Exclamation;
using platform::ui::Information;
using platform::ui::NoIcon;

// The list is built once, on the first call, and lives until the program ends, so the returned
// reference can be kept.
const QStringList &checkedBoxes()
{
    static const QStringList names(std::begin(box::names), std::end(box::names));
    return names;
}

// Looks the name up in a hash built on the first call, so a lookup by text costs no scan of the
// array. An unknown name gives -1, which must not be used as an index.
qsizetype DeducteeSnapshot::placeByText(const QString &name)
{
    static const QHash<QString, qsizetype> places = [] {
        QHash<QString, qsizetype> places;
        // The value stored for a name is its position in box::names, so reordering that array
        // moves the places too.
        for (qsizetype i = 0; i < kBoxes; ++i)
            places.insert(box::names[i], i);
        return places;
    }();
    return places.value(name, -1);
}

// Gives functions that return a reference to text something to refer to when there is no text. The
// object is static, so the reference outlives the call.
const QString &DeducteeSnapshot::emptyText()
{
    static const QString empty;
    return empty;
}

// Compares exactly, capitals only: "panapplied" is not recognised. Callers therefore pass text
// that is already in capitals or convert it first, as ValidatePan does.
bool isPlaceholderPan(const QString &text)
{
    return text == QLatin1String("PANAPPLIED") || text == QLatin1String("PANNOTAVBL")
        || text == QLatin1String("PANINVALID");
}

// Tests the structure only: five capitals, four digits and a capital, with the fourth letter taken
// from a fixed set. "ABCPE1234F" passes; "ABCDE1234F" fails because D is not in the set, and
// "abcpe1234f" fails because small letters are not accepted. Empty text fails on its length, so
// callers that allow a blank box test for that themselves.
bool ValidatePan(const QString &text)
{
    if (text.size() != 10)
        return false;
    // The placeholders have ten characters but letters where the pattern wants digits, so they
    // must be let through before the pattern is tested. They are accepted in small letters too,
    // unlike a real PAN.
    if (isPlaceholderPan(text.toUpper()))
        return true;
    // Plain range tests keep this to the letters A to Z; a general capital-letter test would also
    // accept other alphabets.
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    for (int i = 0; i < 5; ++i) {
        // A small fourth letter can get past this test, but the capital test that follows still
        // refuses it.
        if (i == 3 && !QStringLiteral("ABCFGHJLPT").contains(text.at(i).toUpper()))
            return false;
        if (!capital(text.at(i)))
            return false;
    }
    for (int i = 5; i < 9; ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    return capital(text.at(9));
}

namespace {

// Titles for the message boxes; refusals given no title leave it empty.
const QString kZeza = QStringLiteral("zEza");
const QString kAmendara = QStringLiteral("Amendara");
// The section codes that allow a nil rate, run together: a code is listed when it occurs anywhere in the text.
const QString kNilRateSections = QStringLiteral("4DA19319494A4EE2AA94D");
// The collection and section codes that allow a certificate by the AO, each between underscores.
const QString kCertificateSections
    = QStringLiteral("_A_B_C_D_E_F_G_H_I_J_K_193_194_195_94A_94C_94D_94G_94H_4IA_4IB_94J_94L_92A_92B_92C_4JA_4JB_");

// An amount read from a box as the leading number of its text. A number too large for the exact type reads as
// a very large amount, never as 0, so that it cannot slip past a limit.
Currency amountOf(const QString &text)
{
    const Currency value = platform::vbValCurrency(text);
    // A zero here can be a real zero or a number that did not fit, so the text is read again as a
    // floating-point number to tell them apart. A real zero stays below the limit and is returned
    // as it is.
    if (value.isZero()) {
        const double approximate = platform::vbVal(text);
        // In ten-thousandths this is 10^18, which still fits a signed 64-bit integer and leaves
        // room for adding a few such amounts.
        constexpr qint64 limit = 100000000000000; // rupees
        if (approximate >= double(limit))
            return Currency::fromUnits(limit);
        if (approximate <= -double(limit))
            return Currency::fromUnits(-limit);
    }
    return value;
}

// n / d rounded to the nearest whole number, halves to the even neighbour (d > 0).
__int128 divideHalfEven(__int128 n, __int128 d)
{
    __int128 q = n / d;
    __int128 r = n % d;
    // C++ division cuts towards zero, so a negative n leaves a negative remainder. Moving to the
    // floor makes r lie between 0 and d - 1, as the rounding test needs. For -5 / 2, q = -2 and r
    // = -1 become q = -3 and r = 1; the tie then goes to the even -2.
    if (r < 0) { // floor division
        --q;
        r += d;
    }
    // 5 / 2 stays at 2 and 7 / 2 goes up to 4. Oddness is tested as "not 0" because q % 2 is -1
    // for a negative odd q.
    if (2 * r > d || (2 * r == d && q % 2 != 0))
        ++q;
    return q;
}

// The section codes that allow a nil rate on statements up to 2009-10.
const QString kOlderNilRateSections = QStringLiteral("19319494A4EE");

// Runs the steps of one check: the newer sequence (CheckStep) or the older one (OlderCheckStep), each step a
// rule of its own or one both share.
template<typename Step> class Checker
{
public:
    // The checker owns its snapshot, so rewriting a box during the check leaves the caller's
    // object as it was.
    explicit Checker(DeducteeSnapshot snapshot)
        : s(std::move(snapshot))
    {
    }

    // The steps run in the numeric order of the enum, which has to be without gaps and end with
    // Passed. A checker serves one run: notices and rewrites pile up in m_result and are not
    // cleared here.
    StepResult<Step> run(Step from)
    {
        for (int i = int(from); i < int(Step::Passed); ++i) {
            // Set before the rule runs, because ask() works out the step to resume at from it.
            m_step = Step(i);
            if (!runStep()) {
                // The rule that returned false has already filled in the outcome and the message
                // through refuse() or ask(); only the step is added here.
                m_result.step = m_step;
                return m_result;
            }
        }
        m_result.outcome = StepResult<Step>::Passed;
        m_result.step = Step::Passed;
        return m_result;
    }

private:
    // --- Reading the snapshot --------------------------------------------------------------------------------

    const QString &t(const QString &name) const { return s.text(name); }
    // Only text of length zero counts as empty; a box holding blanks counts as filled.
    bool empty(const QString &name) const { return s.text(name).isEmpty(); }
    Currency amt(const QString &name) const { return amountOf(s.text(name)); }
    // The amount in force: the correction, else (while modifying) the submitted value.
    Currency inForce(const QString &corrected, const QString &submitted) const
    {
        // While adding, the corrected box is read even when it is empty, so the submitted box
        // never stands in for it.
        return amountOf(s.adding || !empty(corrected) ? t(corrected) : t(submitted));
    }
    // The box's text without blanks around it, in capitals, is `value` (capitals). A text of ASCII alone is
    // compared where it stands; any other goes through the general capitals, which may change its length.
    bool upperIs(const QString &name, QLatin1StringView value) const
    {
        const QStringView trimmed = platform::vbTrimmed(t(name));
        const auto ascii = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 0x80; });
        // Capitals can be longer than the original, as when the German sharp s becomes SS, so the
        // length test below would be wrong for text outside ASCII.
        if (!ascii)
            return trimmed.toString().toUpper() == value;
        if (trimmed.size() != value.size())
            return false;
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            char16_t c = trimmed[i].unicode();
            // Only a to z are folded, which is enough because the text is known to be ASCII here.
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
            if (c != char16_t(uchar(value[i].toLatin1())))
                return false;
        }
        return true;
    }
    // The reason in force: the corrected one trimmed and in capitals, else the submitted one.
    bool reasonIs(QLatin1StringView reason) const
    {
        // A corrected reason of blanks alone falls back to the submitted one, and this does not
        // depend on whether a row is being added, unlike inForce().
        return platform::vbTrimmed(t(box::cmbRSpl)).isEmpty() ? upperIs(box::cmbSpl, reason)
                                                              : upperIs(box::cmbRSpl, reason);
    }
    // Exact comparison: neither blanks nor small letters are forgiven, so "c" is not "C". Use
    // upperIs() or reasonIs() where they should be.
    bool is(const QString &name, QLatin1StringView value) const { return t(name) == value; }
    bool form(const char *formNo) const { return s.kind.formNo == QLatin1StringView(formNo); }
    bool from(int year) const { return s.kind.from(year); }
    // The date of payment in force: the corrected box, else (while modifying) the submitted one; invalid when
    // neither holds a date.
    QDate paymentDate() const
    {
        // A corrected box that is filled but holds no readable date gives an invalid date; the
        // submitted date is not used in its place.
        if (!empty(box::mskRPayDate) || s.adding)
            return platform::parseDayFirst(t(box::mskRPayDate));
        return platform::parseDayFirst(t(box::mskPaidDate));
    }
    bool paidBefore(int year, int month, int day) const
    {
        // A missing or unreadable date counts as not before, so the rules built on this test do
        // not refuse for lack of a date.
        const QDate paid = paymentDate();
        return paid.isValid() && paid < QDate(year, month, day);
    }

    // --- Results ---------------------------------------------------------------------------------------------

    bool refuse(const QString &text, platform::ui::MsgIcon icon, const QString &title = QString(),
                const QString &focus = QString())
    {
        // The result is always false, so a rule can be written as "condition that must hold ||
        // refuse(...)". A second call in the same step would overwrite the message of the first.
        m_result.outcome = StepResult<Step>::Refused;
        m_result.message = CheckMessage { text, icon, title };
        m_result.focus = focus;
        return false;
    }
    bool ask(const QString &text)
    {
        // Stops the run like a refusal, but records where to go on if the user agrees. The next
        // step is used, because resuming at this one would ask the same question again.
        m_result.outcome = StepResult<Step>::Question;
        m_result.message = CheckMessage { text, platform::ui::Question, QString(), platform::ui::YesNo };
        m_result.resumeAt = Step(int(m_step) + 1);
        return false;
    }
    void rewrite(const QString &name, const QString &text)
    {
        // Both places are needed: the snapshot, so that later steps read the new text, and the
        // result, so that the caller learns which boxes changed.
        s.setText(name, text);
        m_result.rewritten.insert(name, text);
    }
    // The shared blank test: an exactly empty box is named, takes the focus and refuses.
    bool blank(const QString &name, const QString &caption)
    {
        // The sense is the reverse of a rule's: true means the box was empty and the refusal is
        // already stored. Rules therefore return the negated value, and a chain must stop at the
        // first true or a later box would replace the one reported.
        if (!empty(name))
            return false;
        refuse(caption + QLatin1String(" Can not Be Empty"), Exclamation, kZeza, name);
        return true;
    }

    bool runStep()
    {
        // The branch not taken is discarded at compile time. It has to be, since each of the two
        // switches names the values of its own enum and would not compile with the other.
        if constexpr (std::is_same_v<Step, OlderCheckStep>)
            return runOlderStep();
        else
            return runNewerStep();
    }

    bool runOlderStep()
    {
        using S = OlderCheckStep;
        // The order of the cases has no effect on the order of the checks, which comes from the
        // enum. A new step needs a case here, for a value without one falls through to the final
        // return and passes.
        switch (m_step) {
        case S::AmountAgainstTotal:
            return amountAgainstTotal();
        case S::PurchaseValue:
            return purchaseValue();
        case S::RateBelow100:
            return rateBelow100();
        // PanStructure accepts capitals only, so this step has to come before it. The newer
        // sequence does both in one step.
        case S::PanCapitals:
            panCapitals();
            return true;
        case S::PanStructure:
            // An empty box passes here; whether a PAN has to be given is decided by
            // CompulsoryFields.
            return empty(box::txtRPan) || ValidatePan(t(box::txtRPan))
                || refuse(QStringLiteral("Invalid PAN"), Exclamation, QString(), box::txtRPan);
        case S::PanRefLength:
            return panRefLength();
        case S::PanRefRequired:
            // Covers 24Q as well as 26Q, while the newer sequence asks for the reference number on
            // 26Q only.
            return !((form("24Q") || form("26Q")) && isPlaceholderPan(t(box::txtRPan)) && empty(box::txtRPanRef))
                || refuse(QStringLiteral("Pan. Ref. No. should not be empty"), Exclamation, QString(), box::txtRPanRef);
        case S::PaymentDate:
            return paymentDateInRange();
        case S::DeductionDate:
            return deductionDateInRange();
        case S::AddedRow:
            return true; // read with the facts
        case S::BookEntry:
            // The older sequence wants the entry whether or not the box is enabled; only 24Q is
            // exempt.
            return form("24Q") || !blank(box::cmbRBookEntry, QStringLiteral("Book Entry"));
        case S::CompulsoryFields:
            return olderCompulsoryFields();
        case S::AmountCap24Q:
            return amountCap24Q();
        case S::AmountAgainstTotal24Q:
            return amountAgainstTotal24Q();
        case S::DepositWithinChallan:
            return depositWithinChallan();
        case S::NilRate:
            // An empty challan section passes, because every text contains the empty one.
            return !(is(box::cmbRSpl, "B"_L1) && !kOlderNilRateSections.contains(s.challanSection))
                || refuse(QStringLiteral("Nil rate is not applicable for ") + s.challanSection, NoIcon);
        case S::ReasonT:
            return olderReasonT();
        case S::PanStatus:
            panStatus();
            return true;
        // Never refuses. It computes the balance box that ChallanBalance reads, so it must run
        // first; the newer sequence joins the two in challanBalance().
        case S::ChallanTotals:
            challanTotals();
            return true;
        case S::ChallanBalance:
            return balanceNotNegative();
        case S::ZeroAmount:
            return zeroAmount();
        case S::NilChallanRemark:
            return nilChallanRemark();
        case S::Form26ALock:
            return form26ALock();
        // The end marker is not a step, and run() stops before reaching it.
        case S::Passed:
            break;
        }
        return true;
    }

    bool runNewerStep()
    {
        switch (m_step) {
        case CheckStep::AmountAgainstTotal:
            return amountAgainstTotal();
        case CheckStep::PurchaseValue:
            return purchaseValue();
        case CheckStep::RateBelow100:
            return rateBelow100();
        case CheckStep::PanStructure:
            return panStructure();
        // Looks at the submitted reason, whatever the corrected one says, and leaves PANAPPLIED
        // alone.
        case CheckStep::PlaceholderWithSubmittedC:
            return !((is(box::txtRPan, "PANINVALID"_L1) || is(box::txtRPan, "PANNOTAVBL"_L1))
                     && is(box::cmbSpl, "C"_L1))
                || refuse(QStringLiteral("Invalid PAN"), Exclamation, QString(), box::txtRPan);
        case CheckStep::PanRefLength:
            return panRefLength();
        case CheckStep::PanRefRequired:
            return !(form("26Q") && isPlaceholderPan(t(box::txtRPan)) && empty(box::txtRPanRef))
                || refuse(QStringLiteral("Pan. Ref. No. should not be empty"), Exclamation, QString(), box::txtRPanRef);
        case CheckStep::PaymentDate:
            return paymentDateInRange();
        case CheckStep::DeductionDate:
            return deductionDateInRange();
        // A disabled box is not asked for, since the user could not fill it in.
        case CheckStep::BookEntry:
            return form("24Q") || !s.enabled(box::cmbRBookEntry)
                || !blank(box::cmbRBookEntry, QStringLiteral("Book Entry"));
        case CheckStep::CompulsoryFields:
            return compulsoryFields();
        case CheckStep::DeductionDateRequired:
            return deductionDateRequired();
        case CheckStep::RateRequired:
            return rateRequired();
        case CheckStep::AmountCap24Q:
            return amountCap24Q();
        case CheckStep::AmountAgainstTotal24Q:
            return amountAgainstTotal24Q();
        case CheckStep::DepositWithinChallan:
            return depositWithinChallan();
        case CheckStep::NilRate:
            return !(is(box::cmbRSpl, "B"_L1) && !kNilRateSections.contains(s.challanSection))
                || refuse(QStringLiteral("Nil rate is not applicable for ") + s.challanSection, NoIcon);
        case CheckStep::DepositMatchesDeducted:
            return depositMatchesDeducted();
        case CheckStep::ReasonT:
            return reasonT();
        // Refused only when neither the corrected nor the submitted tax is above zero; one
        // positive amount is enough to pass.
        case CheckStep::ReasonC:
            return !(reasonIs("C"_L1) && amt(box::txtRTds) <= Currency() && amt(box::txtTax) <= Currency())
                || refuse(QStringLiteral("Tds Amount must be greater than zero."), Information);
        case CheckStep::CertificateNo:
            return certificateNo();
        case CheckStep::TaxVariance:
            return taxVariance();
        case CheckStep::PanStatus:
            panStatus();
            return true;
        case CheckStep::ChallanBalance:
            return challanBalance();
        case CheckStep::PenalRate24Q:
            return penalRate24Q();
        // A question, not a refusal, so the user may go on with a low rate. Either reason box
        // holding C sets it off, but the rate is read from the corrected box alone.
        case CheckStep::ReasonCLowRate:
            return !(!form("24Q") && !form("27EQ") && (is(box::cmbSpl, "C"_L1) || is(box::cmbRSpl, "C"_L1))
                     && amt(box::txtRRate) < Currency::fromUnits(20))
                || ask(QStringLiteral("Flag is C and rate is less than 20%. Do you want to continue?"));
        case CheckStep::PlaceholderWithoutC:
            return placeholderWithoutC();
        case CheckStep::ZeroAmount:
            return zeroAmount();
        case CheckStep::ReasonS:
            return reasonS();
        case CheckStep::SectionByRemark:
            return sectionByRemark();
        // Both limits are exclusive. With 5000000 as the corrected amount, the box for the part
        // below one crore must not be zero; with 15000000 the next step asks the same of the other
        // box.
        case CheckStep::Section4NFBelow1Crore:
            return !(section4NF() && amt(box::txtRGross) > Currency::fromUnits(2000000)
                     && amt(box::txtRGross) < Currency::fromUnits(10000000) && amt(box::txtLess1CroreR).isZero())
                || refuse(QStringLiteral("Check the value for 20> and <1cr"), Exclamation, kZeza, box::txtLess1CroreR);
        case CheckStep::Section4NFAbove1Crore:
            return !(section4NF() && amt(box::txtRGross) > Currency::fromUnits(10000000)
                     && amt(box::txtMore1CroreR).isZero())
                || refuse(QStringLiteral("Check the value for >1cr"), Exclamation, kZeza, box::txtMore1CroreR);
        case CheckStep::Section4LC:
            return section4LC();
        case CheckStep::NatureInList:
            return natureInList();
        case CheckStep::NatureNotBlank:
            return natureNotBlank();
        case CheckStep::CompulsoryCodes:
            return compulsoryCodes();
        case CheckStep::NilChallanRemark:
            return nilChallanRemark();
        // The counterpart of PlaceholderWithoutC: that one demands C for a placeholder PAN, this
        // one demands a placeholder PAN for C. A change to one usually needs a look at the other,
        // as 27EQ is exempt from both.
        case CheckStep::ReasonCNeedsPlaceholder:
            return form("27EQ") || !is(box::cmbRSpl, "C"_L1) || isPlaceholderPan(t(box::txtRPan))
                || refuse(QStringLiteral("Flag is C applicable to invalid PAN only."), Critical, kAmendara);
        // The day named in the message itself passes and the day before is refused. The same holds
        // for the two steps that follow.
        case CheckStep::Section2AA:
            return !((form("26Q") || form("27Q")) && is(box::cmbTdsCode1, "2AA"_L1) && paidBefore(2015, 6, 1))
                || refuse(QStringLiteral("Section Code 2AA is applicable where the date of payment to deductee is on "
                                         "or after 01/06/2015."),
                          Critical, kAmendara);
        case CheckStep::SectionLBC:
            return !((form("26Q") || form("27Q")) && is(box::cmbTdsCode1, "LBC"_L1) && paidBefore(2016, 6, 1))
                || refuse(QStringLiteral("Section Code LBC is applicable where the date of payment to deductee is on "
                                         "or after 01/06/2016."),
                          Critical, kAmendara);
        case CheckStep::SectionLMN:
            return !(form("27EQ")
                     && (is(box::cmbTdsCode1, "L"_L1) || is(box::cmbTdsCode1, "M"_L1) || is(box::cmbTdsCode1, "N"_L1))
                     && paidBefore(2016, 6, 1))
                || refuse(QStringLiteral("Section Code L / M / N is applicable where the date of payment to deductee "
                                         "is on or after 01/06/2016."),
                          Critical, kAmendara);
        // The address is optional: blanks alone pass, and only text that is there has to be valid.
        case CheckStep::Email27Q:
            return !(form("27Q") && !platform::vbTrim(t(box::txtREmailId)).isEmpty()
                     && !IsValidEmail(t(box::txtREmailId)))
                || refuse(QStringLiteral("Invalid  eMail ID"), Critical);
        case CheckStep::Form26ALock:
            return form26ALock();
        case CheckStep::Form26QFrom2017:
            return form26QFrom2017();
        // Unlike ReasonCLowRate, which leaves 27EQ out, this covers 27EQ alone, with a limit of 5
        // instead of 20. A placeholder in either the corrected or the submitted PAN is enough.
        case CheckStep::CollectionLowRate:
            return !(form("27EQ") && from(2017)
                     && (isPlaceholderPan(t(box::txtRPan)) || isPlaceholderPan(t(box::txtPan)))
                     && (is(box::cmbRSpl, "C"_L1) || is(box::cmbSpl, "C"_L1))
                     && amt(box::txtRRate) < Currency::fromUnits(5))
                || ask(QStringLiteral("This transactions has [Reason for Non.] as 'C' and [Rate] is less than 5%. Do "
                                      "you want to continue?"));
        case CheckStep::NonResidentFlags:
            return nonResidentFlags();
        case CheckStep::CollectionChallan:
            return collectionChallan();
        case CheckStep::Passed:
            break;
        }
        return true;
    }

    // --- Amounts, PAN, dates and reasons ---------------------------------------------------------------------

    bool amountAgainstTotal()
    {
        // With no corrected amount, the submitted one is measured against the total tax, and the
        // focus goes to the tax box, since the amount was not what changed. Equal values pass.
        if (empty(box::txtRGross)) {
            return amt(box::txtGross) >= amt(box::txtTot)
                || refuse(QStringLiteral("Invalid Tds Amt"), Exclamation, QString(), box::txtRTds);
        }
        // 24Q is left out here because amountAgainstTotal24Q() makes this comparison for it with a
        // message of its own.
        return form("24Q") || amt(box::txtRGross) >= amt(box::txtTot)
            || refuse(QStringLiteral("Invalid Amount Paid/Credited"), Exclamation, QString(), box::txtRGross);
    }

    bool purchaseValue()
    {
        // The whole part written out in digits, a minus sign counting: 13 digits or more are too many.
        const double whole = std::floor(platform::vbVal(t(box::txtRPurchase)));
        // Format 'f' with no decimals keeps large values out of exponent form, which would hide
        // their length. 999999999999.99 gives 12 characters and passes, 1000000000000 gives 13 and
        // is refused, and so is -999999999999 because of its sign.
        return QString::number(whole, 'f', 0).size() <= 12
            || refuse(QStringLiteral("Invalid Purchase Amount"), Critical, QString(), box::txtRPurchase);
    }

    bool rateBelow100()
    {
        // On 24Q this box holds the employee serial number, as the captions of the compulsory
        // fields show, so a limit of 100 would make no sense there.
        return form("24Q") || empty(box::txtRRate) || amt(box::txtRRate) < Currency::fromUnits(100)
            || refuse(QStringLiteral("Rate should be less than 100"), NoIcon, QString(), box::txtRRate);
    }

    void panCapitals()
    {
        const QString upper = t(box::txtRPan).toUpper();
        // Rewriting only on a real difference keeps unchanged boxes out of the result.
        if (upper != t(box::txtRPan))
            rewrite(box::txtRPan, upper);
    }

    bool panStructure()
    {
        // Without this, "abcpe1234f" would be refused; now it becomes "ABCPE1234F" and passes. The
        // rewrite stays in the result even when the PAN is then refused.
        panCapitals();
        return empty(box::txtRPan) || ValidatePan(t(box::txtRPan))
            || refuse(QStringLiteral("Invalid PAN"), Exclamation, QString(), box::txtRPan);
    }

    bool panRefLength()
    {
        // The length is counted with blanks included, and the kind of characters is not looked at.
        return empty(box::txtRPanRef) || t(box::txtRPanRef).size() == 10
            || refuse(QStringLiteral("Pan. Ref. No. should be 10 Letters"), Exclamation, QString(), box::txtRPanRef);
    }

    bool amountCap24Q()
    {
        // 999999999 itself passes; 999999999.01 is already refused, as amounts keep their
        // decimals.
        return !(form("24Q") && amt(box::txtRGross) > Currency::fromUnits(999999999))
            || refuse(QStringLiteral("Amount Paid/ Credited value should be less then or equal to 999999999 "),
                      Exclamation, kZeza);
    }

    // An empty correction means the amount as submitted.
    bool amountAgainstTotal24Q()
    {
        // While modifying, an empty correction with 500 submitted and a total tax of 600 is
        // refused; equal amounts pass.
        return !(form("24Q") && inForce(box::txtRGross, box::txtGross) < amt(box::txtTot))
            || refuse(QStringLiteral("Total Tax deducted amount should be less than or equal to value of Amount "
                                     "paid/ credited"),
                      Critical);
    }

    bool zeroAmount()
    {
        // An empty correction while modifying is not a zero by itself, since the submitted amount
        // is then the one tested.
        return !inForce(box::txtRGross, box::txtGross).isZero()
            || refuse(QStringLiteral("Zero is not allowed in [Amount Paid/Credited]."), Critical);
    }

    bool paymentDateInRange()
    {
        // An empty date passes; the compulsory fields decide whether it has to be given.
        if (empty(box::mskRPayDate))
            return true;
        const QDate paid = platform::parseDayFirst(t(box::mskRPayDate));
        // The limits themselves are allowed. An invalid QDate sorts before every valid one, so
        // without the isValid() test an unknown quarter end would make every date look too late.
        const bool bad = !paid.isValid() || (s.quarterEnd.isValid() && paid > s.quarterEnd) || paid > s.today
            || (s.finYearStart.isValid() && paid < s.finYearStart);
        return !bad || refuse(QStringLiteral("Invalid Date"), Exclamation, QString(), box::mskRPayDate);
    }

    bool deductionDateInRange()
    {
        if (empty(box::mskRDEDDate))
            return true;
        const QDate deducted = platform::parseDayFirst(t(box::mskRDEDDate));
        // The limits differ from those of the payment date: a deduction may fall after the end of
        // the quarter, up to today, but not before its start. For a July to September quarter, a
        // June date is refused here though a payment in June would pass.
        const bool bad = !deducted.isValid() || deducted > s.today
            || (s.finYearStart.isValid() && deducted < s.finYearStart)
            || (s.quarterStart.isValid() && deducted < s.quarterStart);
        return !bad || refuse(QStringLiteral("Invalid Date"), Exclamation, QString(), box::mskRDEDDate);
    }

    // The compulsory fields apply to a new deductee and to a correction of an added one.
    bool fieldsCompulsory() const { return s.adding || s.facts.addedRowFound; }

    bool compulsoryFields()
    {
        // Correcting a row that was not an added one leaves empty boxes alone, since there an
        // empty correction keeps the submitted value.
        if (!fieldsCompulsory())
            return true;
        if (blank(box::txtRPan, QStringLiteral("PAN")))
            return false;
        if (!form("24Q") && blank(box::cmbRCode, QStringLiteral("Deductee Code")))
            return false;
        // The tests stop at the first empty box, so the user is told of one field at a time, in
        // this order.
        return !blank(box::txtRCoName, QStringLiteral("Name of the Dedctee"))
            && !blank(box::mskRPayDate, QStringLiteral("Date of Payment"))
            && !blank(box::txtRGross, QStringLiteral("Amount Paid"));
    }

    bool deductionDateRequired()
    {
        // S, B and Y count only in the corrected box and exactly as written; T also counts when it
        // comes from the submitted reason.
        if (!fieldsCompulsory() || is(box::cmbRSpl, "S"_L1) || is(box::cmbRSpl, "B"_L1) || is(box::cmbRSpl, "Y"_L1)
            || reasonIs("T"_L1))
            return true;
        return !blank(box::mskRDEDDate, QStringLiteral("Date of Deduction"));
    }

    // The compulsory fields of the older check, in its order: PAN, code and book entry, name, date of payment,
    // amount, date of deduction (not for reason B or T) and rate (not for reason B).
    bool olderCompulsoryFields()
    {
        // The order of the tests decides which missing field is named first, so keep it when
        // adding a field.
        if (!fieldsCompulsory())
            return true;
        if (blank(box::txtRPan, QStringLiteral("PAN")))
            return false;
        if (!form("24Q")
            && (blank(box::cmbRCode, QStringLiteral("Deductee Code"))
                || blank(box::cmbRBookEntry, QStringLiteral("Book Entry"))))
            return false;
        if (blank(box::txtRCoName, QStringLiteral("Name of the Dedctee"))
            || blank(box::mskRPayDate, QStringLiteral("Date of Payment"))
            || blank(box::txtRGross, QStringLiteral("Amount Paid")))
            return false;
        if (!is(box::cmbRSpl, "B"_L1) && !reasonIs("T"_L1)
            && blank(box::mskRDEDDate, QStringLiteral("Date of Deduction")))
            return false;
        // On 24Q the box holds the employee serial number, which is wanted for every reason, B
        // included. On the other forms reason B needs no rate.
        if (form("24Q"))
            return !blank(box::txtRRate, QStringLiteral("Employee Serial No."));
        return is(box::cmbRSpl, "B"_L1) || !blank(box::txtRRate, QStringLiteral("Rate of Tds"));
    }

    bool rateRequired()
    {
        if (!fieldsCompulsory())
            return true;
        // As in the older check, this box is the serial number on 24Q, so the exemption for reason
        // B does not reach that form.
        if (form("24Q"))
            return !blank(box::txtRRate, QStringLiteral("Employee Serial No."));
        return is(box::cmbRSpl, "B"_L1) || !blank(box::txtRRate, QStringLiteral("Rate of Tds"));
    }

    bool depositWithinChallan()
    {
        Currency total = amt(box::txtTotDed) + amt(box::txtRPaid);
        // The row's present deposit is already in the total, so it is taken out before the new one
        // counts. With 1000 deposited, 300 of it by this row, a new deposit of 400 gives 1000 +
        // 400 - 300 = 1100, which may equal the challan amount but not exceed it.
        if (!s.adding)
            total -= s.facts.currentDeposit;
        return total <= amt(box::txtTotAmt)
            || refuse(QStringLiteral("Total Tax Deposited should not be more than the Challan Amount."), Critical,
                      QString(), box::txtRPaid);
    }

    bool depositMatchesDeducted()
    {
        const Currency total = amt(box::txtTot);
        // While modifying, the corrected deposit is compared when it is filled and the submitted
        // one when it is not. While adding, the corrected deposit must match in any case.
        const bool differs = (!s.adding && !empty(box::txtRPaid) && amt(box::txtRPaid) != total)
            || (empty(box::txtRPaid) && amt(box::txtPaid) != total) || (s.adding && amt(box::txtRPaid) != total);
        return !differs
            || refuse(QStringLiteral("Total tax deposited is not matching with Total tax deducted."), Information,
                      kAmendara, box::txtRPaid);
    }

    bool reasonT()
    {
        if (!reasonIs("T"_L1))
            return true;
        const auto taxMustBeZero = [this] {
            return amt(box::txtRTds) <= Currency() || refuse(QStringLiteral("Tds Amount must be zero."), Information);
        };
        const QString mustBe94C = QStringLiteral("Tdscode must be 94C.");
        // Up to this point in time the section is that of the challan, and an empty one is
        // accepted; afterwards it is read from the row's own code boxes.
        if (!from(2013)) {
            if (s.challanSection != QLatin1String("94C") && !s.challanSection.isEmpty())
                return refuse(mustBe94C, Information);
            return taxMustBeZero();
        }
        if (is(box::cmbTdsCode1, "94C"_L1))
            return taxMustBeZero();
        return is(box::cmbTdsCode0, "94C"_L1) || refuse(mustBe94C, Information);
    }

    // Transporters (older statements): a PAN that is given must be one, the challan's section 94C, no TDS.
    bool olderReasonT()
    {
        if (!reasonIs("T"_L1))
            return true;
        // Blanks alone count as no PAN here and pass.
        const QString pan = t(box::txtRPan);
        if (!ValidatePan(pan) && !platform::vbTrim(pan).isEmpty())
            return refuse(QStringLiteral("Invalid PAN No."), Information);
        // Stricter than reasonT(): an empty challan section is refused as well.
        if (s.challanSection != QLatin1String("94C"))
            return refuse(QStringLiteral("Tdscode must be 94C."), Information);
        return amt(box::txtRTds) <= Currency() || refuse(QStringLiteral("Tds Amount must be zero."), Information);
    }

    bool certificateNo()
    {
        if (!from(2013))
            return true;
        const QString cert = t(box::txtRCertNo);
        // The number is measured without the blanks around it, while the later tests for an empty
        // box use the full text.
        const qsizetype trimmed = platform::vbTrimmed(cert).size();
        const bool reasonA = is(box::cmbRSpl, "A"_L1);
        const bool reasonB = is(box::cmbRSpl, "B"_L1);
        // The tests build on one another. A needs a number, no reason but A or B may have one, and
        // for A it must have exactly ten characters. The section and the form are looked at only
        // after that.
        if (reasonA && trimmed == 0)
            return refuse(QStringLiteral("[Certificate No.by AO] is compulsory if [Reason for Non. Ded.] is 'A'."),
                          Information);
        if (!reasonA && !reasonB && trimmed > 0)
            return refuse(
                QStringLiteral("if [Reason for Non. Ded.] is 'A' / 'B' then [Certificate No.by AO] is mandatory. "),
                Information, kAmendara);
        if (reasonA && trimmed != 10)
            return refuse(QStringLiteral("Certificate No.by AO cannot be less then 10 digits."), Information,
                          kAmendara);
        // The corrected code wins over the submitted one once it is filled.
        const QString section = empty(box::cmbTdsCode1) ? t(box::cmbTdsCode0) : t(box::cmbTdsCode1);
        // The underscores make the whole code match: "94" is looked up as "_94_" and not found,
        // though "94A" is listed. With no code at all the search is for "__", which is not in the
        // list, so a number is then refused.
        if (!kCertificateSections.contains(u'_' + section + u'_') && !cert.isEmpty())
            return refuse(QStringLiteral("[Certificate No.by AO] is not allowed for this section code"), Information,
                          kAmendara);
        if (!form("26Q") || !reasonB)
            return true;
        const int year = s.kind.year;
        // For reason B on 26Q the number is barred in 2013, in 2014 and in the first two quarters
        // of 2015; from the third quarter of 2015 it may be given, in the format tested below.
        if (!cert.isEmpty()
            && (year == 2013 || year == 2014 || (year == 2015 && (s.kind.quarter == 1 || s.kind.quarter == 2))))
            return refuse(QStringLiteral("if [Reason for Non. Ded.] is 'A' then [Certificate No.by AO] is mandatory. "),
                          Information, kAmendara);
        // A length of zero is let through, because for reason B the number is optional.
        if ((trimmed >= 1 && trimmed <= 9) || trimmed > 10)
            return refuse(QStringLiteral("Certificate No. should be 10 characters"), Information, kAmendara);
        return cert.isEmpty() || IsValidCertificateNo(cert)
            || refuse(QStringLiteral("Certificate number should begin with G or H followed by 9 digits"), Information,
                      kAmendara);
    }

    bool taxVariance()
    {
        // Reasons B and T allow a deduction that is nil or reduced, so no expected tax can be
        // worked out from the rate.
        if (form("24Q") || upperIs(box::cmbRSpl, "B"_L1) || upperIs(box::cmbRSpl, "T"_L1))
            return true;
        const Currency amount = inForce(box::txtRGross, box::txtGross);
        const Currency rate = inForce(box::txtRRate, box::txtRate);
        // Exact: amount and rate are in ten-thousandths, so amount x rate / 100 in paise is their product / 10^8.
        const __int128 expectedPaise = divideHalfEven(__int128(amount.raw()) * rate.raw(), 100000000);
        // 10000 paise give 90000 / 1000 = 90 rupees, so a tax of 90 passes and 89 does not. An
        // exact half goes to the even rupee: 500 paise give 4.5, taken as 4.
        const __int128 floorRupees = divideHalfEven(expectedPaise * 9, 1000); // 90% of it, whole rupees
        const bool below = __int128(amt(box::txtTot).raw()) < floorRupees * Currency::Scale;
        // On tiny amounts, rounding can lift the floor above the expected tax itself: 60 paise
        // give 0.54, rounded to 1 rupee. The second condition drops the test then, as even the
        // right tax would fail it.
        return !(below && floorRupees * 100 < expectedPaise)
            || refuse(QStringLiteral("Invalid tax deducted Amt. Variance in TDS Amt."), NoIcon);
    }

    // --- PAN status, challan balance and section rules -------------------------------------------------------

    void panStatus()
    {
        // Adds a notice and lets the check go on, so the message accompanies whatever outcome
        // follows.
        if (!s.adding && s.facts.panValid == false)
            m_result.notices.append(CheckMessage {
                QStringLiteral("PAN is invalid. PAN is not present in Income Tax Database, Update PAN in PAN "
                               "Deduction screen"),
                Critical, kAmendara });
    }

    // The balance panel as the database now has it: the deposits per deductee, the allocatable amount and the
    // balance that the row saved would leave.
    void challanTotals()
    {
        rewrite(box::txtTotDed, s.facts.deducteeTotal.shortest());
        // Without a fresh figure the box keeps its text, and the balance below is worked out from
        // that.
        if (s.facts.allocatable)
            rewrite(box::txtAllocateAmt, s.facts.allocatable->shortest());
        // Reads the boxes just rewritten, so it must come after them. The row's earlier deposit is
        // part of the total and is added back before the new one is taken off: 10000 - 7000 + 500
        // - 800 leaves 2700.
        const Currency balance
            = amt(box::txtAllocateAmt) - amt(box::txtTotDed) + s.prevTaxDeposited - amt(box::txtRPaid);
        rewrite(box::txtBal, balance.shortest());
    }

    bool balanceNotNegative()
    {
        // Trusts the balance box to be up to date, so challanTotals() must have run on this
        // snapshot. A balance of exactly zero passes.
        return amt(box::txtBal) >= Currency()
            || refuse(QStringLiteral("Increase in [Total Tax Deposited] is greater then [TIN Pending Balance] "),
                      Critical, kAmendara);
    }

    bool challanBalance()
    {
        challanTotals();
        return balanceNotNegative();
    }

    bool penalRate24Q()
    {
        // Applies to a row being added or to a challan that has added rows, and only with a
        // corrected reason of exactly C.
        if (!form("24Q") || !is(box::cmbRSpl, "C"_L1) || !(s.facts.challanHasAddedRows || s.adding))
            return true;
        // Total < amount x 0.2 - 10, in tenths so that it stays exact.
        const __int128 total = __int128(amt(box::txtTot).raw()) * 10;
        // Both sides are ten times the real amounts, and the 100 stands for the tolerance of 10
        // rupees. For 50000 the limit is 10000 - 10 = 9990: a total of 9990 passes and 9989 is
        // refused.
        const __int128 floor = __int128(amt(box::txtRGross).raw()) * 2 - 100 * Currency::Scale;
        if (total >= floor)
            return true;
        return refuse(QStringLiteral("Please verify your TDS calculations as:\r\n"
                                     "      >> Transaction without PAN, where \r\n"
                                     "             TDS is not at Penal Rate. \r\n"
                                     "             Including Tolerance limit of Rs 10(+/-)."),
                      Critical, kAmendara);
    }

    bool placeholderWithoutC()
    {
        // The submitted section counts only while the corrected one is empty, so changing 4LC to
        // another code ends the exemption.
        const bool section4LC
            = is(box::cmbTdsCode1, "4LC"_L1) || (is(box::cmbTdsCode0, "4LC"_L1) && empty(box::cmbTdsCode1));
        if (!isPlaceholderPan(t(box::txtRPan)) || section4LC || form("27EQ") || is(box::cmbRSpl, "C"_L1))
            return true;
        return refuse(QStringLiteral("If [Reason for Non. Ded.] is other than C.\r\n"
                                     "'PANAPPLIED/PANNOTAVBL/PANINVALID' in [PAN of Deductee] field is not allowed."),
                      Critical);
    }

    bool reasonS()
    {
        if (!(form("26Q") || form("27Q")) || !reasonIs("S"_L1))
            return true;
        // The guard above leaves only two forms, so anything that is not 26Q is 27Q here.
        const QString code = form("26Q") ? QStringLiteral("94J") : QStringLiteral("195");
        const QString mustBe = QStringLiteral("Tdscode must be %1.").arg(code);
        if (!from(2013)) {
            if (s.challanSection != code)
                return refuse(mustBe, Exclamation, kZeza);
        } else if (t(box::cmbTdsCode1) != code) {
            return t(box::cmbTdsCode0) == code || refuse(mustBe, Exclamation, kZeza);
        }
        // With no tax in force there is no deduction to date, so a date in the corrected box is
        // refused.
        return !(inForce(box::txtRTds, box::txtTax).isZero() && !empty(box::mskRDEDDate))
            || refuse(QStringLiteral("Date of Decuction must be blank."), Exclamation, kZeza);
    }

    bool sectionByRemark()
    {
        if (!(form("26Q") || form("27Q")) || !from(2020))
            return true;
        // One row ties a reason to the section codes it allows, with a flag for each form it
        // applies to. A new remark needs only a new row.
        struct Rule
        {
            QLatin1StringView remark;
            bool for26Q;
            bool for27Q;
            QStringList sections;
            QString message;
        };
        // O has two rows because 27Q allows one more section than 26Q and words its message
        // accordingly. No form has two rows for the same remark, so at most one rule applies to a
        // row.
        static const Rule rules[] = {
            { "D"_L1, true, false, { QStringLiteral("94A") }, QStringLiteral("Tdscode must be 94A") },
            { "M"_L1, true, true, { QStringLiteral("4NF") }, QStringLiteral("Tdscode must be 4NF") },
            { "N"_L1, true, true, { QStringLiteral("94N") }, QStringLiteral("Tdscode must be 94N") },
            { "O"_L1,
              true,
              false,
              { QStringLiteral("BA1"), QStringLiteral("BA2") },
              QStringLiteral("Tdscode must be BA1 Or BA2") },
            { "O"_L1,
              false,
              true,
              { QStringLiteral("BA1"), QStringLiteral("BA2"), QStringLiteral("BA3") },
              QStringLiteral("Tdscode must be BA1 or BA2 or BA3") },
        };
        for (const Rule &rule : rules) {
            if (!(form("26Q") ? rule.for26Q : rule.for27Q) || !reasonIs(rule.remark))
                continue;
            // Either code box may hold an allowed section, so a submitted code that fits is
            // enough.
            if (!rule.sections.contains(t(box::cmbTdsCode1)) && !rule.sections.contains(t(box::cmbTdsCode0)))
                return refuse(rule.message, Exclamation, kZeza);
        }
        return true;
    }

    // Goes by the corrected code alone; a submitted 4NF does not bring the two amount tests into
    // play.
    bool section4NF() const { return (form("26Q") || form("27Q")) && is(box::cmbTdsCode1, "4NF"_L1); }

    // --- Remittance, nil challan, payment date, Form 26A and collection rules --------------------------------

    bool section4LC()
    {
        // When the deductor's category is not known the rule is skipped, which also makes the
        // dereference below valid.
        if (!from(2013) || !form("27Q") || !is(box::cmbTdsCode1, "4LC"_L1) || !s.facts.deductorCategory)
            return true;
        const QString &category = *s.facts.deductorCategory;
        return category == QLatin1String("K") || category == QLatin1String("M")
            || refuse(QStringLiteral("4LC is applicable for Company  and Branch of company"), Exclamation, kZeza);
    }

    bool natureInList()
    {
        if (!from(2013) || !form("27Q") || s.adding)
            return true;
        // The nature in force is the one looked up: the corrected one if filled, else the
        // submitted one. With both empty this passes and leaves the refusal to natureNotBlank().
        const bool unlisted
            = (empty(box::cmbrNatureOfRemit) && !empty(box::cmbNatureOfRemit) && !s.facts.submittedNatureListed)
            || (!empty(box::cmbrNatureOfRemit) && !s.facts.correctedNatureListed);
        // The focus is named only when the box is enabled, as a disabled one could not take it.
        return !unlisted
            || refuse(QStringLiteral("Nature of remittance has to be changed as per the new list provided by NSDL. "
                                     "Click on Help to view the list of corrected [Nature of Remittances]."),
                      Exclamation, kZeza, s.enabled(box::cmbrNatureOfRemit) ? box::cmbrNatureOfRemit : QString());
    }

    bool natureNotBlank()
    {
        if (!from(2013) || !form("27Q") || !empty(box::cmbrNatureOfRemit))
            return true;
        // A submitted nature serves only while modifying; a new row has to fill in the corrected
        // box.
        return (!s.adding && !empty(box::cmbNatureOfRemit))
            || refuse(QStringLiteral("Nature of remittance cannot be blank."), Critical, kAmendara);
    }

    bool compulsoryCodes()
    {
        if (!from(2013))
            return true;
        // A correction may leave the code empty and keep the submitted one, but a new row may not.
        if (s.adding && blank(box::cmbTdsCode1, QStringLiteral("Section Code")))
            return false;
        if (upperIs(box::cmbRSpl, "A"_L1) && blank(box::txtRCertNo, QStringLiteral("Certificate No.")))
            return false;
        if (!form("27Q"))
            return true;
        // The corrected box is asked for only when the submitted one is empty too, and the focus
        // goes to the corrected box. The nature below works the same way.
        if (empty(box::cmbCountryOfRemit)
            && blank(box::cmbrCountryOfRemit, QStringLiteral("Country of residence of deductee")))
            return false;
        return !(empty(box::cmbNatureOfRemit) && blank(box::cmbrNatureOfRemit, QStringLiteral("Nature of remittance")));
    }

    bool nilChallanRemark()
    {
        // Only the corrected reason is read, so it must be filled even if a submitted one exists.
        // The word NONE and an empty box are both refused, with different messages.
        const bool none = is(box::cmbRSpl, "NONE"_L1);
        if (!s.facts.nilChallan || !(none || empty(box::cmbRSpl)))
            return true;
        if (none)
            return refuse(QStringLiteral("Nil challans/transfer vouchers the remarks for lower or non-deduction should "
                                         "be valid"),
                          Exclamation, kZeza);
        return refuse(
            QStringLiteral("Nil challans/transfer vouchers the remarks for lower or non-deduction is mandatory"),
            Exclamation, kZeza);
    }

    bool form26ALock()
    {
        // 27Q is not covered, and a new row cannot be locked. Testing reported26A last guards the
        // dereference below.
        if (s.adding || !(form("24Q") || form("26Q") || form("27EQ")) || !s.facts.reported26A)
            return true;
        const DeducteeFacts::Locked26A &row = *s.facts.reported26A;
        // Both PANs are compared without blanks and in capitals, so a difference in writing alone
        // is no change. An empty box means the PAN stays as it is.
        const QString pan = platform::vbTrim(t(box::txtRPan).toUpper());
        if (!pan.isEmpty() && pan != platform::vbTrim(row.pan.toUpper()))
            return refuse(QStringLiteral("Update in 'PAN of Employee/Deductee/Party' is not allowed as 26A has been "
                                         "submitted for this PAN"),
                          Information, kAmendara);
        const Currency total = amt(box::txtTot);
        // A total of zero is let through; any other must equal the reported one to the last
        // decimal.
        return total.isZero() || total == row.totalTax
            || refuse(QStringLiteral("Update in 'Total Income Tax Deducted at Source' is not allowed as 26A has been "
                                     "submitted for this PAN"),
                      Information, kAmendara);
    }

    bool form26QFrom2017()
    {
        // Without a readable date of payment paidBefore() is false, and both rules below are
        // passed over.
        if (!form("26Q") || !from(2017) || !paidBefore(2017, 4, 1))
            return true;
        if (is(box::cmbTdsCode1, "4IC"_L1))
            return refuse(QStringLiteral("Section Code 4IC is applicable where the date of payment to deductee is on "
                                         "or after 01/04/2017."),
                          Critical, kAmendara);
        return !(is(box::cmbTdsCode1, "94D"_L1) && is(box::cmbRSpl, "B"_L1))
            || refuse(QStringLiteral("Remark 'B' is applicable where the date of payment to deductee is on or after "
                                     "01/04/2017."),
                      Critical, kAmendara);
    }

    bool nonResidentFlags()
    {
        if (!form("27EQ") || !from(2017))
            return true;
        const QString pan = t(box::txtRPan);
        // Means only filled and not a placeholder; the structure of the PAN is the business of the
        // PanStructure step.
        const bool validPan = !pan.isEmpty() && !isPlaceholderPan(pan);
        if (!empty(box::cmbRTCS_NRI) && validPan)
            return refuse(QStringLiteral("[Is Non-Resident] should be blank if valid PAN is entered."), Critical,
                          kAmendara);
        if (!empty(box::cmbRTCS_NRI_PE) && validPan)
            return refuse(QStringLiteral("[Is Non-Resident having a PE] should be blank if valid PAN is entered."),
                          Critical, kAmendara);
        // An empty corrected PAN leaves the submitted one in force. If that is a real PAN, or
        // neither box is filled, the two flags are not demanded.
        const bool placeholderInForce = isPlaceholderPan(pan) || (pan.isEmpty() && isPlaceholderPan(t(box::txtPan)));
        if (!placeholderInForce)
            return true;
        if (empty(box::cmbRTCS_NRI))
            return refuse(QStringLiteral("[Is Non-Resident] cannot be blank."), Critical);
        // The second flag depends on the first: Y requires it and N forbids it.
        if (is(box::cmbRTCS_NRI, "Y"_L1) && empty(box::cmbRTCS_NRI_PE))
            return refuse(QStringLiteral("[Is Non-Resident having a PE] cannot be blank if the party is NRI."),
                          Critical);
        return !(is(box::cmbRTCS_NRI, "N"_L1) && !empty(box::cmbRTCS_NRI_PE))
            || refuse(QStringLiteral("[Is Non-Resident having a PE] should be blank if party is not a NRI."), Critical);
    }

    bool collectionChallan()
    {
        const QString section = t(box::cmbTdsCode1);
        const bool collectionSection = section == QLatin1String("6CO") || section == QLatin1String("6CP")
            || section == QLatin1String("6CQ") || section == QLatin1String("6CR");
        // The challan details are wanted only when all three hold: the form, one of the four
        // sections, and the liability box set to exactly Y.
        if (!form("27EQ") || !collectionSection || !is(box::txtRLiableToTDS, "Y"_L1))
            return true;
        if (empty(box::txtRCHLNSrNo))
            return refuse(QStringLiteral("Please Enter challan No"), Exclamation, QString(), box::txtRCHLNSrNo);
        // The date only has to be readable; it is not held against the quarter or today.
        return platform::parseDayFirst(t(box::MskdtRChallanPymtDate)).isValid()
            || refuse(QStringLiteral("Invalid Date"), Exclamation, QString(), box::MskdtRChallanPymtDate);
    }

    // Working copy: rewrite() changes it, so a box may read differently from one step to the next.
    DeducteeSnapshot s;
    StepResult<Step> m_result;
    // A placeholder until run() sets it. The name has to exist in both enums for the template to
    // compile.
    Step m_step = Step::AmountAgainstTotal;
};

} // namespace

// Give the first step for a full check, or the resumeAt of a question that was answered with yes.
// Each call starts with an empty result, and later steps read the PAN in capitals, so the rewrites
// of the earlier run should be in the snapshot handed in.
CheckResult checkDeductee(DeducteeSnapshot snapshot, CheckStep from)
{
    return Checker<CheckStep>(std::move(snapshot)).run(from);
}

// Works like checkDeductee() with the older sequence. None of its steps asks a question, so it
// ends either passed or refused.
OlderCheckResult checkOlderDeductee(DeducteeSnapshot snapshot, OlderCheckStep from)
{
    return Checker<OlderCheckStep>(std::move(snapshot)).run(from);
}

} // namespace amendara::deductee
