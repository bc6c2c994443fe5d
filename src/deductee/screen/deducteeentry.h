#pragma once
// The rules behind the correction boxes of the deductee screen, as plain functions so each can be tested by
// table: the key rules and the amount check of the amount boxes, the caption of a corrected reason, when the
// additional details are offered and in which layout, which rows a section code shows, and where a corrected
// country stands in its list. (The total tax deducted, which the record check works out too, is the check's.)

#include "main/statementkind.h"
#include "platform/text.h"

#include <QString>
#include <optional>

namespace amendara::deductee {

// Decimal-point rule of an amount box holding `text`: a typed "." is refused when the text holds one
// already, or when the whole part of its value has more than 12 digits.
bool refusesDecimalPoint(const QString &text);

// Length lock of the amount paid box: every key is refused once the value of `text`, written plainly, is
// longer than 12 characters (a number of 10 whole digits and 2 decimals, say). Typing alone never gets there.
bool amountLengthLocked(const QString &text);

// The message shown when an amount box is left holding `text`; empty when the text is acceptable:
// "Please enter maximum 12 digits before decimal places", `tooManyDecimals` for more than two decimals,
// "Please enter decimal places".
inline constexpr const char *kTooManyDecimals = "Only 2 decimal places are allowed";
QString amountCheckMessage(const QString &text, const QString &tooManyDecimals = QLatin1String(kTooManyDecimals));

// The caption for a corrected reason (compared trimmed and in capitals); nothing when no caption applies, so
// the label keeps the one it shows.
std::optional<QString> reasonCaption(const QString &reason, const StatementKind &kind);

// Which layout of the additional details a row is offered: the e-mail, contact, address and TIN of Form 27Q
// from 2016-17, or the two non-resident flags of Form 27EQ from 2017-18, when a reason (submitted or
// corrected, trimmed and in capitals) is "C".
enum class AdditionalDetails { None, Contacts27Q, NonResident27EQ };
AdditionalDetails additionalDetailsFor(const QString &reason, const StatementKind &kind);

// The rows of the edit frame that the section codes shown call for. `submitted` and `corrected` are the texts
// of the two section boxes, compared exactly.
struct SectionRows
{
    bool submitted94N = false, corrected94N = false, label94N = false;
    bool submitted4NF = false, corrected4NF = false, label4NF = false;
    bool submittedTcs = false, correctedTcs = false, labelTcs = false; // 6CO, 6CP, 6CQ, 6CR
};
SectionRows sectionRows(const QString &submitted, const QString &corrected);
bool isTcsChallanSection(const QString &section); // "6CO", "6CP", "6CQ" or "6CR"

// Position of a corrected country code in the country list: code - 1 up to 98, code - 2 above (the list
// holds codes 1 to 98 and then the higher codes in order); -1 for no code.
int countryPosition(const QString &code);

// The corrected amount, tax and date boxes open when a PAN is given for a row submitted without a valid PAN
// ("PANINVALID" or "PANNOTAVBL", compared exactly) under reason "C": the corrected PAN, trimmed, is not empty
// and, in capitals, is not "PANNOTAVBL".
bool panOpensCorrections(const QString &correctedPan, const QString &submittedPan, const QString &submittedReason);

// A reason as the rules compare it: trimmed of blanks and in capitals.
QString reasonKey(const QString &reason);

} // namespace amendara::deductee
