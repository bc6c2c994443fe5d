#pragma once
// Pieces the statement loader reads records with: the field splitter, the conversions of field texts into
// column values, and the cells that carry a row to its prepared INSERT.
//
// A consolidated statement file is outside input: every conversion that cannot take its text throws
// BadInput, which ends the load with "Invalid File", then where and what is wrong, and leaves no statement
// database behind.

#include "platform/text.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace amendara::loader {

// The file cannot be loaded: what is wrong, and where when it is known (line and field from 1, 0 when not).
// The user sees "Invalid File" followed by the message.
class BadInput : public std::runtime_error
{
public:
    explicit BadInput(const QString &reason, int line = 0, int field = 0);
    // What is wrong, without where.
    QString reason() const { return m_reason; }
    int line() const { return m_line; }
    int field() const { return m_field; }
    // "line 3, field 18: "31022023" is no date"
    QString message() const;
    // The same fault placed at a line, or at a field, unless it already names one.
    BadInput atLine(int line) const;
    BadInput atField(int field) const;

private:
    QString m_reason;
    int m_line = 0;
    int m_field = 0;
};

// One record of the file: the line cut into fields at every "^" and at nothing else, so empty fields keep
// their places and a "^" at the end adds one more, empty, field. Fields are numbered from 1 (the line number).
class Record
{
public:
    Record() = default;
    explicit Record(QString line) { assign(std::move(line)); }
    // Takes the line; the caller's string is left with the record's previous text, whose buffer it can reuse.
    void assign(QString &&line);
    void assign(const QString &line) { assign(QString(line)); }

    int count() const { return m_count; }
    const QString &line() const { return m_line; }
    // The field's text; throws BadInput when the record is shorter.
    QStringView field(int oneBased) const
    {
        if (oneBased < 1 || oneBased > count())
            missingField(oneBased);
        return fieldOrEmpty(oneBased);
    }
    // The field's text, or the empty text when the record is shorter.
    QStringView fieldOrEmpty(int oneBased) const
    {
        if (oneBased < 1 || oneBased > count())
            return {};
        const int start = m_starts[size_t(oneBased - 1)];
        const int end = m_starts[size_t(oneBased)] - 1;
        return QStringView(m_line.constData() + start, end - start);
    }
    // Throws BadInput when the record has fewer than `fields` fields.
    void require(int fields) const;

private:
    [[noreturn]] void missingField(int oneBased) const;
    QString m_line;
    // Start of each field, then the end mark one past the line's end; each field ends one before the next start.
    std::vector<int> m_starts;
    int m_count = 0;
};

// --- Tests on field texts --------------------------------------------------------------------------------

// The text with spaces removed at both ends is empty.
inline bool isBlank(QStringView text)
{
    return platform::vbTrimmed(text).isEmpty();
}

// The text is exactly the given ASCII word: compared in place, as the record loop does for every line's type.
inline bool isWord(QStringView text, std::string_view word)
{
    if (size_t(text.size()) != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (text[qsizetype(i)] != QLatin1Char(word[i]))
            return false;
    }
    return true;
}

// --- Conversions ------------------------------------------------------------------------------------------

// "Read as a number": a number as Val reads it (sign, digits, one point, an exponent; blanks anywhere skipped),
// 0 for an empty or blank text. A text that holds anything else is bad input, not its leading digits: a
// damaged "10x00.00" must not load as 10. So is a value that no column can hold (beyond the exact amount range).
double readNumber(QStringView text);
// The same into an exact amount (an exponent is honoured).
platform::Currency readAmount(QStringView text);
// The same rounded to a whole number (half to even) that must fit 32 bits.
qint32 readWhole32(QStringView text);

// "The column converts it": the text must be a plain decimal number (blanks around allowed); the empty text
// and anything else is bad input.
platform::Currency convertAmount(QStringView text);
double convertNumber(QStringView text);
// A whole-number column: the number rounded half to even, which must fit 32 bits.
qint32 convertWhole32(QStringView text);

// ddmmyyyy: day in characters 1-2, month in 3-4, year in 5-8 (or, with `yearToEnd`, 5 to the end).
// A text that gives no calendar date is bad input.
QDate convertDate(QStringView text, bool yearToEnd = false);

// The Julian day of a Gregorian calendar date (years from 1, as QDate counts them), 0 when there is no such
// date; and back, for days from the year 1 on.
qint64 julianDayOf(int year, int month, int day);
void civilDateOf(qint64 julianDay, int &year, int &month, int &day);

// A text column of at most `width` characters (0: no limit); a longer text is bad input.
QString convertText(QStringView text, int width = 0);
// The same check, giving the text itself.
QStringView checkedText(QStringView text, int width);

// The same conversions of a record's field; a text they refuse is bad input naming the field.
double readNumber(const Record &r, int field);
platform::Currency readAmount(const Record &r, int field);
qint32 readWhole32(const Record &r, int field);
platform::Currency convertAmount(const Record &r, int field);
double convertNumber(const Record &r, int field);
qint32 convertWhole32(const Record &r, int field);
QDate convertDate(const Record &r, int field, bool yearToEnd = false);
QString convertText(const Record &r, int field, int width = 0);
QStringView checkedText(const Record &r, int field, int width);

// A challan serial in its one stored form, the integer's plain digits: "0007", "7" and "7.0" all give "7",
// so the challan and its deductee rows join whichever way the file writes the number.
QString canonicalSerial(QStringView text);

// --- Cells: one column value of a row on its way to a prepared INSERT -------------------------------------

struct Cell
{
    enum Kind : quint8 { Null, Text, Integer, Real, Amount, Date, Flag };
    Kind kind = Null;
    qint64 i = 0; // Integer, Amount (raw ten-thousandths), Date (Julian day), Flag (0/1)
    double d = 0; // Real
    QString s; // Text

    void clear() { kind = Null; }
    void setText(QString v)
    {
        kind = Text;
        s = std::move(v);
    }
    // The same from a view, copied into the cell's own text: a row reused from record to record allocates
    // nothing for it.
    void setText(QStringView v)
    {
        kind = Text;
        s.resize(v.size());
        std::copy(v.begin(), v.end(), s.begin());
    }
    // The decimal digits of a whole number as text: 7 gives "7".
    void setDigits(qint64 v);
    // A number as a text column receives it: a whole value as its digits (57 gives "57"), another in its
    // shortest form of up to 15 digits.
    void setNumberText(double v);
    void setInteger(qint64 v)
    {
        kind = Integer;
        i = v;
    }
    void setReal(double v)
    {
        kind = Real;
        d = v;
    }
    void setAmount(platform::Currency v)
    {
        kind = Amount;
        i = v.raw();
    }
    void setDate(const QDate &v)
    {
        kind = Date;
        i = v.toJulianDay();
    }
    void setFlag(bool v)
    {
        kind = Flag;
        i = v ? 1 : 0;
    }
    // A number column: whole values as integers, others as reals.
    void setNumber(double v);
};

} // namespace amendara::loader
