#pragma once
// Small judgements of text that the wizard's checks share: whether a text is a number and which, and whether the
// short-date form of today reads day, month and year in that order.

#include "platform/text.h"

#include <QDate>
#include <QString>
#include <optional>

namespace amendara::wizard {

// A number as a file's field or a part of a date may hold it: blanks around, an optional sign, digits with
// thousands separators, at most one decimal point, at least one digit ("1,500", "-1", "1500.", " 12 ").
// Exponents, currency signs and hexadecimal are not numbers here; neither is a blank between digits.
bool isNumeric(QStringView text);

// The number of a challan sheet's cell (its text as the sheet shows it), read as every import's number column
// reads a text (imports::numberInText): wholly a number, its digits maybe grouped in the Indian or the
// international way ("1,25,000" is 125000, never 1); none for any other text. cellValue: that number, 0 for none.
// cellAmountOf: the same as an exact amount, none also for a number beyond what an amount holds (1e15), which the
// checks refuse as an amount; cellAmount: that amount, 0 for none (an empty cell).
std::optional<double> cellNumber(QStringView text);
double cellValue(QStringView text);
std::optional<platform::Currency> cellAmountOf(QStringView text);
platform::Currency cellAmount(QStringView text);

// What the start screen's date-format check makes of `shown`, today's date written in a short-date form.
enum class ShortDateVerdict {
    Correct, // two-digit day, "/", two-digit month, "/", four-digit year
    DayNotFirst, // its first two characters are not today's day
    NotDayMonthYear, // the day comes first, but the separators, the month or the four-digit year are wrong
};
ShortDateVerdict checkShortDate(const QString &shown, const QDate &today);

} // namespace amendara::wizard
