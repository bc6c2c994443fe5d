#include "main/loaderfields.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace amendara::loader {

using platform::Currency;

BadInput::BadInput(const QString &reason, int line, int field)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
    , m_line(line)
    , m_field(field)
{
}

QString BadInput::message() const
{
    QString where;
    if (m_line > 0)
        where = QStringLiteral("line %1").arg(m_line);
    if (m_field > 0)
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("field %1").arg(m_field);
    return where.isEmpty() ? m_reason : where + QStringLiteral(": ") + m_reason;
}

BadInput BadInput::atLine(int line) const
{
    return m_line > 0 ? *this : BadInput(m_reason, line, m_field);
}

BadInput BadInput::atField(int field) const
{
    return m_field > 0 ? *this : BadInput(m_reason, m_line, field);
}

// --- Record -----------------------------------------------------------------------------------------------

void Record::assign(QString &&line)
{
    m_line.swap(line);
    const char16_t *data = reinterpret_cast<const char16_t *>(m_line.constData());
    const int n = int(m_line.size());
    // Room for a field at every character and the end mark; the vector only grows, so a file of a million
    // lines sizes it once.
    if (m_starts.size() < size_t(n) + 2)
        m_starts.resize(size_t(n) + 2);
    int *starts = m_starts.data();
    int count = 0;
    starts[count++] = 0;
    int i = 0;
#if defined(__SSE2__)
    // Eight characters at a time; most of a record's characters are no caret.
    const __m128i caret = _mm_set1_epi16(short(u'^'));
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // Two mask bits for each caret found.
        unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, caret)));
        while (found != 0) {
            starts[count++] = i + int(std::countr_zero(found)) / 2 + 1;
            found &= found - 1;
            found &= found - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == u'^')
            starts[count++] = i + 1;
    }
    // The last field ends where a field after it would start, one past the line's end.
    starts[count] = n + 1;
    m_count = count;
}

namespace {

// "the DD record": how a record is named in a message, by its type as the file writes it.
QString recordName(const Record &r)
{
    const QStringView type = r.fieldOrEmpty(2);
    const bool plain = !type.isEmpty() && type.size() <= 4
        && std::all_of(type.begin(), type.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
    return plain ? QStringLiteral("the %1 record").arg(type) : QStringLiteral("the record");
}

QString fieldCount(int n)
{
    return n == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(n);
}

} // namespace

void Record::missingField(int oneBased) const
{
    throw BadInput(QStringLiteral("%1 ends at field %2").arg(recordName(*this)).arg(count()), 0, oneBased);
}

void Record::require(int fields) const
{
    if (count() < fields)
        throw BadInput(
            QStringLiteral("%1 has %2; it needs %3").arg(recordName(*this), fieldCount(count())).arg(fields));
}

// --- Tests ------------------------------------------------------------------------------------------------

// --- Conversions ------------------------------------------------------------------------------------------

namespace {

// Beyond this no exact amount column can hold the value.
constexpr double AmountLimit = 9.0e14;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qint32 whole32(double v, QStringView text)
{
    const double r = std::nearbyint(v); // the default rounding mode: half to even
    if (!std::isfinite(r) || r < double(std::numeric_limits<qint32>::min())
        || r > double(std::numeric_limits<qint32>::max()))
        throw BadInput(QStringLiteral("\"%1\" is beyond the whole numbers the field takes").arg(text));
    return qint32(r);
}

Currency amountFromDouble(double v, QStringView text)
{
    if (!std::isfinite(v) || std::fabs(v) >= AmountLimit)
        throw BadInput(QStringLiteral("\"%1\" is beyond any amount").arg(text));
    return Currency::fromRaw(std::llround(v * double(Currency::Scale)));
}

// A plain decimal text (sign, digits, point) reads the same whether Val or a strict parse reads it; the strict
// parse is much cheaper, and nearly every field of a statement file is written so.
bool isPlainDecimal(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isDigit(c) && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    }
    return true;
}

// The common shapes of a statement's numbers, read at once: up to 15 digits, or an amount of up to 15 digits
// with a minus sign and up to four decimals. Each gives exactly what the general readings give for the same
// text; any other text is left to them (false).
bool readDigits(QStringView text, qint64 &value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 15)
        return false;
    const char16_t *p = text.utf16();
    qint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned digit = unsigned(p[i]) - u'0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

// A minus sign, digits, a point and digits, fifteen digits in all: the digits as one whole number are exact in a
// double, and so is the power of ten, so their one division is rounded as the decimal itself is, just as
// from_chars rounds it.
bool readPlainDecimal(QStringView text, double &value)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == u'-';
    if (negative)
        ++i;
    quint64 digits = 0; // wraps past 19 digits, which are refused below
    int count = 0, decimals = 0;
    for (; i < n && unsigned(p[i]) - u'0' <= 9; ++i, ++count)
        digits = digits * 10 + quint64(p[i] - u'0');
    if (count == 0)
        return false;
    if (i < n && p[i] == u'.') {
        for (++i; i < n && unsigned(p[i]) - u'0' <= 9; ++i, ++count, ++decimals)
            digits = digits * 10 + quint64(p[i] - u'0');
        if (decimals == 0)
            return false;
    }
    if (i != n || count > 15)
        return false;
    static constexpr double powers[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const double v = double(digits) / powers[decimals];
    value = negative ? -v : v;
    return true;
}

bool readPlainAmount(QStringView text, Currency &amount)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == u'-';
    if (negative)
        ++i;
    quint64 digits = 0; // wraps past 19 digits, which are refused below
    const qsizetype wholeStart = i;
    for (; i < n && unsigned(p[i]) - u'0' <= 9; ++i)
        digits = digits * 10 + quint64(p[i] - u'0');
    const qsizetype wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || wholeDigits > 15)
        return false;
    const qint64 whole = qint64(digits);
    if (whole >= std::numeric_limits<qint64>::max() / Currency::Scale - 1)
        return false;
    qint64 frac = 0;
    int fracDigits = 0;
    if (i < n && p[i] == u'.') {
        for (++i; i < n && unsigned(p[i]) - u'0' <= 9 && fracDigits < 5; ++i, ++fracDigits)
            frac = frac * 10 + (p[i] - u'0');
        if (fracDigits == 0 || fracDigits > 4)
            return false;
    }
    if (i != n)
        return false;
    for (; fracDigits < 4; ++fracDigits)
        frac *= 10;
    const qint64 raw = whole * Currency::Scale + frac;
    amount = Currency::fromRaw(negative ? -raw : raw);
    return true;
}

// Val's blanks: spaces, tabs and line feeds, skipped anywhere in a number.
bool isValBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The whole text is a number as Val reads one: an optional sign, digits with at most one point, and an optional
// exponent, blanks anywhere. Then Val reads all of it, not a leading part.
bool isNumberText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && isValBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if (text[i] == QLatin1Char('.') && !point)
            point = true;
        else if (!isValBlank(text[i]))
            break;
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            ++i;
        if (i == n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    skipBlanks();
    return i == n;
}

// A field is converted; a text the conversion refuses is refused naming the field.
template<typename Convert> auto inField(int field, Convert &&convert)
{
    try {
        return convert();
    } catch (const BadInput &e) {
        throw e.atField(field);
    }
}

} // namespace

double readNumber(QStringView text)
{
    if (qint64 digits = 0; readDigits(text, digits))
        return double(digits);
    if (double plain = 0; readPlainDecimal(text, plain))
        return plain;
    if (isPlainDecimal(text) && text.size() < 64) {
        char digits[64];
        qsizetype n = 0;
        for (QChar c : text) {
            if (n > 0 || c != QLatin1Char('+')) // from_chars takes no plus sign
                digits[n++] = char(c.unicode());
        }
        double v = 0;
        const auto [end, error] = std::from_chars(digits, digits + n, v);
        if (error == std::errc() && end == digits + n && std::isfinite(v))
            return v;
    }
    // An empty field is 0; a field of anything but a number is no number, whatever digits it starts with.
    if (isBlank(text))
        return 0.0;
    if (!isNumberText(text))
        throw BadInput(QStringLiteral("\"%1\" is not a number").arg(text));
    const double v = platform::vbVal(text);
    return std::isfinite(v) ? v : 0.0;
}

Currency readAmount(QStringView text)
{
    if (Currency plain; readPlainAmount(text, plain))
        return plain;
    if (isPlainDecimal(text)) {
        bool ok = false;
        const Currency c = Currency::parse(text, &ok);
        if (ok)
            return c;
    }
    const double v = readNumber(text);
    if (std::fabs(v) >= AmountLimit)
        throw BadInput(QStringLiteral("\"%1\" is beyond any amount").arg(text));
    // The exact reading wins; it gives up only on an exponent or a long run of leading zeros, where the
    // double (exact enough within the amount range) takes over.
    const Currency exact = platform::vbValCurrency(text);
    const double exactValue = double(exact.raw()) / double(Currency::Scale);
    if (std::fabs(exactValue - v) <= 1e-9 * std::max(1.0, std::fabs(v)))
        return exact;
    return amountFromDouble(v, text);
}

qint32 readWhole32(QStringView text)
{
    return whole32(readNumber(text), text);
}

Currency convertAmount(QStringView text)
{
    bool ok = false;
    const Currency c = Currency::parse(text, &ok);
    if (!ok || text.trimmed().isEmpty())
        throw BadInput(QStringLiteral("\"%1\" is not an amount").arg(text));
    return c;
}

double convertNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    // Nearly every such field is a few plain digits: read them directly.
    if (!t.isEmpty() && t.size() <= 15 && std::all_of(t.begin(), t.end(), isDigit)) {
        qint64 v = 0;
        for (QChar c : t)
            v = v * 10 + (c.unicode() - '0');
        return double(v);
    }
    // A plain decimal number: sign, digits with at most one point, an optional exponent.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            digits = true;
        else if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (digits && i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j]))
                ++j;
            i = j;
        }
    }
    bool ok = digits && i == t.size();
    const double v = ok ? t.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(v))
        throw BadInput(QStringLiteral("\"%1\" is not a number").arg(text));
    return v;
}

qint32 convertWhole32(QStringView text)
{
    return whole32(convertNumber(text), text);
}

qint64 julianDayOf(int year, int month, int day)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return 0;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > days[month - 1] + (month == 2 && leap ? 1 : 0))
        return 0;
    const qint64 a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void civilDateOf(qint64 julianDay, int &year, int &month, int &day)
{
    const qint64 a = julianDay + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    const qint64 d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    day = int(e - (153 * m + 2) / 5 + 1);
    month = int(m + 3 - 12 * (m / 10));
    year = int(100 * b + d - 4800 + m / 10);
}

QDate convertDate(QStringView text, bool yearToEnd)
{
    // A year of more than four digits is no calendar date the columns can hold.
    const qsizetype yearLength = yearToEnd ? text.size() - 4 : 4;
    bool ok = yearLength > 0 && yearLength <= 4 && text.size() >= 4 + yearLength;
    const char16_t *p = text.utf16();
    const auto number = [&](qsizetype from, qsizetype length) {
        int v = 0;
        for (qsizetype i = from; ok && i < from + length; ++i) {
            const unsigned digit = unsigned(p[i]) - u'0';
            ok = digit <= 9;
            v = v * 10 + int(digit);
        }
        return v;
    };
    // The digits are checked against the calendar directly: the calendar's own conversions cost more than a
    // row's insert. The Gregorian calendar throughout, and no year 0, as a QDate has it.
    const int day = number(0, 2), month = number(2, 2), year = number(4, yearLength);
    const qint64 julianDay = ok ? julianDayOf(year, month, day) : 0;
    if (julianDay == 0)
        throw BadInput(QStringLiteral("\"%1\" is no date").arg(text));
    return QDate::fromJulianDay(julianDay);
}

QString convertText(QStringView text, int width)
{
    return checkedText(text, width).toString();
}

QStringView checkedText(QStringView text, int width)
{
    if (width > 0 && text.size() > width)
        throw BadInput(QStringLiteral("\"%1\" holds %2 characters; the field takes at most %3")
                           .arg(text)
                           .arg(text.size())
                           .arg(width));
    return text;
}

double readNumber(const Record &r, int field)
{
    return inField(field, [&] { return readNumber(r.field(field)); });
}

Currency readAmount(const Record &r, int field)
{
    return inField(field, [&] { return readAmount(r.field(field)); });
}

qint32 readWhole32(const Record &r, int field)
{
    return inField(field, [&] { return readWhole32(r.field(field)); });
}

Currency convertAmount(const Record &r, int field)
{
    return inField(field, [&] { return convertAmount(r.field(field)); });
}

double convertNumber(const Record &r, int field)
{
    return inField(field, [&] { return convertNumber(r.field(field)); });
}

qint32 convertWhole32(const Record &r, int field)
{
    return inField(field, [&] { return convertWhole32(r.field(field)); });
}

QDate convertDate(const Record &r, int field, bool yearToEnd)
{
    return inField(field, [&] { return convertDate(r.field(field), yearToEnd); });
}

QString convertText(const Record &r, int field, int width)
{
    return inField(field, [&] { return convertText(r.field(field), width); });
}

QStringView checkedText(const Record &r, int field, int width)
{
    return inField(field, [&] { return checkedText(r.field(field), width); });
}

QString canonicalSerial(QStringView text)
{
    return QString::number(readWhole32(text));
}

// --- Cell -------------------------------------------------------------------------------------------------

void Cell::setDigits(qint64 v)
{
    char16_t digits[24];
    char16_t *end = digits + std::size(digits), *p = end;
    const bool negative = v < 0;
    quint64 magnitude = negative ? quint64(0) - quint64(v) : quint64(v);
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = u'-';
    setText(QStringView(p, end));
}

void Cell::setNumberText(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
        setDigits(qint64(v));
    else
        setText(QString::number(v, 'g', 15));
}

void Cell::setNumber(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
        setInteger(qint64(v));
    else
        setReal(v);
}

} // namespace amendara::loader
