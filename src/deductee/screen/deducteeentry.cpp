/*
 * Decides what the correction boxes accept, show and open, without touching a control: the screen
 * passes in box texts and the statement kind and applies the answer. Amounts are judged twice, by
 * key rules while typing and by amountCheckMessage() when the box is left, since a pasted text
 * bypasses the keys. Reasons are compared through reasonKey(), so case and surrounding blanks do
 * not matter, while section codes and submitted PANs must match exactly.
 */
#include "deducteeentry.h"

#include <cmath>

namespace amendara::deductee {

namespace {

// Digits of the whole part of the leading number of `text` (0 for a text without one).
int wholeDigits(const QString &text)
{
    const double value = platform::vbVal(text);
    // Sign and decimals are dropped before counting, so "-1234.56" gives 4. A value below 1 is
    // written "0" and counts as one digit.
    return int(QString::number(std::floor(std::abs(value)), 'f', 0).size());
}

} // namespace

QString reasonKey(const QString &reason)
{
    return platform::vbTrim(reason).toUpper();
}

bool refusesDecimalPoint(const QString &text)
{
    return text.contains(u'.') || wholeDigits(text) > 12;
}

bool amountLengthLocked(const QString &text)
{
    // The plain text of the value: digits, and a point with the decimals when there are any.
    const QString plain = QString::number(platform::vbVal(text), 'g', 15);
    // The point counts as a character and trailing zeros do not: 1234567890.50 is written
    // 1234567890.5, 12 characters, and still takes keys, while 1234567890.55 has 13 and is locked.
    return plain.size() > 12;
}

QString amountCheckMessage(const QString &text, const QString &tooManyDecimals)
{
    if (text.isEmpty())
        return QString();
    const QStringList parts = text.split(u'.');
    // Counts the characters typed, not the digits of the value, so leading zeros and a sign use up
    // the 12. This test comes first, so a text that breaks both limits gets this message.
    if (parts.at(0).size() > 12)
        return QStringLiteral("Please enter maximum 12 digits before decimal places");
    if (parts.size() == 1)
        return QString();
    if (parts.at(1).size() > 2)
        return tooManyDecimals;
    // A point with nothing after it, as in "12.", splits into "12" and an empty part; "12" alone
    // has one part and was accepted above.
    if (parts.at(1).isEmpty())
        return QStringLiteral("Please enter decimal places");
    return QString();
}

std::optional<QString> reasonCaption(const QString &reason, const StatementKind &kind)
{
    const QString r = reasonKey(reason);
    const bool from2020 = kind.from(2020);
    if (r == QLatin1String("NONE"))
        return QStringLiteral("Reason for Non-Ded will be removed");
    if (r == QLatin1String("A"))
        return QStringLiteral("Lower / Nil Rate");
    if (r == QLatin1String("B"))
        return QStringLiteral("Nil Rate");
    if (r == QLatin1String("C"))
        return QStringLiteral("Penal Rate");
    if (r == QLatin1String("T"))
        return QStringLiteral("Transporter");
    if (r.isEmpty())
        return QStringLiteral("Reason for Non-Ded will not change");
    if (r == QLatin1String("N"))
        return QStringLiteral("Reason for deduction u/s 94N");
    // From here some captions depend on form and year. A code that fails its condition falls
    // through to the end, so "D" on Form 27Q gives no caption.
    if (r == QLatin1String("D") && kind.is26Q() && from2020)
        return QStringLiteral("Reason for deduction 94A");
    if (r == QLatin1String("M") && (kind.is26Q() || kind.is27Q()) && from2020)
        return QStringLiteral("Reason for deduction 4NF");
    if (r == QLatin1String("O") && kind.is26Q() && from2020)
        return QStringLiteral("Reason for deduction BA1 or BA2");
    if (r == QLatin1String("O") && kind.is27Q() && from2020)
        return QStringLiteral("Reason for deduction BA1 or BA2 or BA3");
    if (r == QLatin1String("Y"))
        return QStringLiteral("Threshold Limit");
    if (r == QLatin1String("S"))
        return QStringLiteral("Software Vendor Transaction");
    return std::nullopt;
}

AdditionalDetails additionalDetailsFor(const QString &reason, const StatementKind &kind)
{
    if (reasonKey(reason) != QLatin1String("C"))
        return AdditionalDetails::None;
    // The two forms start a year apart: for 2016 a "C" opens the details on Form 27Q but not on
    // 27EQ.
    if (kind.is27Q() && kind.from(2016))
        return AdditionalDetails::Contacts27Q;
    if (kind.is27EQ() && kind.from(2017))
        return AdditionalDetails::NonResident27EQ;
    return AdditionalDetails::None;
}

bool isTcsChallanSection(const QString &section)
{
    return section == QLatin1String("6CO") || section == QLatin1String("6CP") || section == QLatin1String("6CQ")
        || section == QLatin1String("6CR");
}

SectionRows sectionRows(const QString &submitted, const QString &corrected)
{
    SectionRows rows;
    rows.submitted94N = submitted == QLatin1String("94N");
    rows.corrected94N = corrected == QLatin1String("94N");
    // The 94N and 4NF labels show when either column needs them, unlike the label of the 6CO to
    // 6CR rows. With "94C" submitted, a corrected "94N" shows its label, but a corrected "6CO"
    // leaves labelTcs false.
    rows.label94N = rows.submitted94N || rows.corrected94N;
    rows.submitted4NF = submitted == QLatin1String("4NF");
    rows.corrected4NF = corrected == QLatin1String("4NF");
    rows.label4NF = rows.submitted4NF || rows.corrected4NF;
    rows.submittedTcs = isTcsChallanSection(submitted);
    rows.correctedTcs = isTcsChallanSection(corrected);
    // The submitted code decides whenever there is one.
    rows.labelTcs = submitted.isEmpty() ? rows.correctedTcs : rows.submittedTcs;
    return rows;
}

int countryPosition(const QString &code)
{
    if (code.isEmpty())
        return -1;
    const qint64 n = platform::leadingNumber(code);
    if (n < 1)
        return -1;
    // The list has no entry for 99, so higher codes move up one place: 98 stands at position 97
    // and 100 at 98.
    return int(n <= 98 ? n - 1 : n - 2);
}

bool panOpensCorrections(const QString &correctedPan, const QString &submittedPan, const QString &submittedReason)
{
    const QString pan = platform::vbTrim(correctedPan);
    // All three conditions must hold. The screen only opens boxes on true and closes none on
    // false.
    return !pan.isEmpty() && pan.toUpper() != QLatin1String("PANNOTAVBL")
        && (submittedPan == QLatin1String("PANINVALID") || submittedPan == QLatin1String("PANNOTAVBL"))
        && reasonKey(submittedReason) == QLatin1String("C");
}

} // namespace amendara::deductee
