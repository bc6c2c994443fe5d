#pragma once
// Conversions the statement files and screens rely on: exact money, VB-style numbers, day-first dates,
// caret-separated records and Latin-1 text files with CRLF line ends.

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// An exact amount in ten-thousandths of a rupee. Never a double for money.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency fromUnits(qint64 rupees) { return Currency(rupees * Scale); }
    // Parses "1234.50", "-7", "+3.1", " 12 " (blanks around are ignored). The empty text is 0 and valid.
    // More than four decimals are rounded half away from zero. Anything else is invalid (ok = false, 0 returned).
    static Currency parse(QStringView text, bool *ok = nullptr);

    constexpr qint64 raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Rounded to `decimals` (0..4) places.
    Currency roundHalfEven(int decimals) const;
    Currency roundHalfAwayFromZero(int decimals) const;

    // Fixed two decimals ("1234.50", "-7.00"), rounding half away from zero / half to even.
    QString toString() const { return format(2); }
    QString format(int decimals) const; // half away from zero
    void appendTo(QString &out, int decimals) const; // format(decimals) appended to `out`
    QString formatHalfEven(int decimals) const; // banker's rounding
    // Whole rupees, rounded half away from zero ("1235").
    QString formatWhole() const { return format(0); }
    // The shortest decimal text: no trailing zeros, no point for a whole amount ("1234.5", "0", "-7.25").
    QString shortest() const;

    friend constexpr Currency operator+(Currency a, Currency b) { return Currency(a.m_raw + b.m_raw); }
    friend constexpr Currency operator-(Currency a, Currency b) { return Currency(a.m_raw - b.m_raw); }
    constexpr Currency operator-() const { return Currency(-m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    constexpr explicit Currency(qint64 raw)
        : m_raw(raw)
    {
    }
    qint64 m_raw = 0;
};

// VB's Val: the leading numeric part of the text (blanks skipped, sign, digits, one decimal point, an
// exponent); 0 when there is none. "12abc" -> 12, "  -3.5x" -> -3.5, "abc" -> 0, "" -> 0.
double vbVal(QStringView text);
// The same leading part as an exact amount, its exponent moving the decimal point: "12.345abc" -> 12.345,
// "1.5E3" -> 1500, "2D2" -> 200. `ok` is false, and the result 0, for a number beyond what an amount holds.
Currency vbValCurrency(QStringView text, bool *ok = nullptr);

// VB's CLng and CInt: the value rounded to the nearest whole number, a half to the even one (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2); `ok` is false, and the result 0, where VB stops with "Overflow": outside 32 bits for
// CLng, outside 16 bits (-32768 to 32767) for CInt, and for a value that is no number.
qint32 vbCLng(double value, bool *ok = nullptr);
qint16 vbCInt(double value, bool *ok = nullptr);

// An ASCII digit 0-9 (QChar::isDigit takes the digits of every script).
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// VB's Trim: the text without its leading and trailing blanks (spaces only; tabs and line breaks stay), as a
// view into the text or as a copy.
QStringView vbTrimmed(QStringView text);
inline QString vbTrim(QStringView text)
{
    return vbTrimmed(text).toString();
}
// The number formed by the leading ASCII digits of the text after any leading blanks; 0 when there are none.
// "2023-24" -> 2023, " 19abc" -> 19, "x1" -> 0. Stops before the value would pass 10^15.
qint64 leadingNumber(QStringView text);

// Dates. A default QDate is the explicit invalid/empty state.
QDate parseDayFirst(QStringView text); // "dd/MM/yyyy" (also d/M/yyyy); invalid otherwise
QString toDayFirst(const QDate &d); // "dd/MM/yyyy", "" when invalid
QDate parseDdmmyyyy(QStringView text); // "ddmmyyyy" as in statement records
QString toDdmmyyyy(const QDate &d); // "ddmmyyyy", "" when invalid
void appendDdmmyyyy(QString &out, const QDate &d); // toDdmmyyyy(d) appended to `out`
QDate parseIsoDate(QStringView text); // "yyyy-MM-dd", also accepts a trailing " HH:mm:ss"
QString toIsoDate(const QDate &d); // "yyyy-MM-dd", "" when invalid

// Record fields: cut at every '^'; a trailing caret adds an empty field. field(fields, 1) is the first.
QStringList splitCaret(const QString &line);
inline QString field(const QStringList &fields, int oneBased)
{
    return (oneBased >= 1 && oneBased <= fields.size()) ? fields.at(oneBased - 1) : QString();
}

// Reads a text file line by line as Latin-1; a trailing CR is dropped from each line.
class Latin1LineReader
{
public:
    explicit Latin1LineReader(const QString &path);
    ~Latin1LineReader();
    bool open(); // false when the file cannot be opened
    QString errorString() const;
    // Next line into `line`; false at the end of the file. A file ending in a line break has no extra empty line.
    bool readLine(QString &line);
    qint64 bytesRead() const; // for progress
    qint64 size() const;

private:
    QFile m_file;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    bool m_eof = false;
};

// Writes Latin-1 text lines ending in CRLF.
class Latin1LineWriter
{
public:
    explicit Latin1LineWriter(QIODevice *device)
        : m_dev(device)
    {
    }
    bool writeLine(QStringView line); // false on a write error
    bool ok() const { return m_ok; }

private:
    QIODevice *m_dev;
    QByteArray m_line; // reused from line to line
    bool m_ok = true;
};

} // namespace platform
