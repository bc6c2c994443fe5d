#pragma once
// Small judgements of text that the wizard's checks share: whether a text is a number, and whether the
// short-date form of today reads day, month and year in that order.

#include <QDate>
#include <QString>

namespace amendara::wizard {

// A number as a spreadsheet cell or a typed box may hold it: blanks around, an optional sign, digits with
// thousands separators, at most one decimal point, at least one digit ("1,500", "-1", "1500.", " 12 ").
// Exponents, currency signs and hexadecimal are not numbers here; neither is a blank between digits.
bool isNumeric(QStringView text);

// The value of a cell: the number at its start (VB's Val: blanks skipped, 0 when there is none).
double cellValue(QStringView text);

// What the start screen's date-format check makes of `shown`, today's date written in a short-date form.
enum class ShortDateVerdict {
    Correct, // two-digit day, "/", two-digit month, "/", four-digit year
    DayNotFirst, // its first two characters are not today's day
    NotDayMonthYear, // the day comes first, but the separators, the month or the four-digit year are wrong
};
ShortDateVerdict checkShortDate(const QString &shown, const QDate &today);

} // namespace amendara::wizard
