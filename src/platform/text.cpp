#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr qint64 pow10(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

enum class Rounding { HalfAwayFromZero, HalfEven };

// The magnitude of an amount in units of its last place of `decimals` (0..4), rounded: 12.345 in units of
// 0.01 is 1235 (half away from zero). Worked on the magnitude so both modes are symmetric around zero.
quint64 roundedUnits(quint64 magnitude, int decimals, Rounding mode)
{
    if (decimals >= 4)
        return magnitude;
    const quint64 unit = quint64(pow10(4 - decimals));
    quint64 q = magnitude / unit;
    const quint64 rem = magnitude % unit;
    const quint64 half = unit / 2;
    if (rem > half || (rem == half && (mode == Rounding::HalfAwayFromZero || (q % 2) == 1)))
        ++q;
    return q;
}

quint64 magnitudeOf(qint64 raw)
{
    return raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
}

// Rounds a raw amount to `decimals` places (0..4), keeping the raw scale.
qint64 roundRaw(qint64 raw, int decimals, Rounding mode)
{
    if (decimals >= 4)
        return raw;
    if (decimals < 0)
        decimals = 0;
    const qint64 out = qint64(roundedUnits(magnitudeOf(raw), decimals, mode) * quint64(pow10(4 - decimals)));
    return raw < 0 ? -out : out;
}

// The text of an amount, written from the last digit back into `text`: a million amounts a file are formatted
// without the general number formatting, and without a string of their own when they are appended.
QStringView formatRaw(qint64 raw, int decimals, Rounding mode, char16_t (&text)[32])
{
    decimals = std::clamp(decimals, 0, 4);
    quint64 units = roundedUnits(magnitudeOf(raw), decimals, mode);
    const bool negative = raw < 0 && units != 0;
    char16_t *const end = text + std::size(text);
    char16_t *p = end;
    for (int i = 0; i < decimals; ++i, units /= 10)
        *--p = char16_t(u'0' + units % 10);
    if (decimals > 0)
        *--p = u'.';
    do {
        *--p = char16_t(u'0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (negative)
        *--p = u'-';
    return QStringView(p, end);
}

// A date's digits in the order `order` gives ('d', 'm', 'y'; anything else is copied) into `text`: "dmy" with no
// separators is ddmmyyyy. Years 1 to 9999 only; other dates give -1 and are left to the general formatting.
qsizetype dateDigits(const QDate &date, const char *order, char16_t (&text)[16])
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return -1;
    qsizetype n = 0;
    const auto put = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[n + i] = char16_t(u'0' + value % 10);
        n += width;
    };
    for (const char *c = order; *c; ++c) {
        if (*c == 'd')
            put(d, 2);
        else if (*c == 'm')
            put(m, 2);
        else if (*c == 'y')
            put(y, 4);
        else
            text[n++] = char16_t(*c);
    }
    return n;
}

QString dateText(const QDate &date, const char *order, const QString &generalFormat)
{
    char16_t text[16];
    const qsizetype n = dateDigits(date, order, text);
    return n < 0 ? date.toString(generalFormat) : QString(reinterpret_cast<const QChar *>(text), n);
}

// What Val passes over before and inside a number: blanks, tabs and line feeds.
bool isValBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

Currency Currency::parse(QStringView text, bool *ok)
{
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return Currency();
    };
    const QStringView t = text.trimmed();
    if (ok)
        *ok = true;
    if (t.isEmpty())
        return Currency();
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    quint64 whole = 0;
    int wholeDigits = 0;
    while (i < t.size() && isAsciiDigit(t[i])) {
        whole = whole * 10 + quint64(t[i].unicode() - '0');
        // Beyond 15 digits the amount no longer fits the exact type.
        if (++wholeDigits > 15 || whole > quint64(std::numeric_limits<qint64>::max() / Scale) - 1)
            return fail();
        ++i;
    }
    quint64 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1; // first digit past the fourth decimal
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && isAsciiDigit(t[i])) {
            const int d = t[i].unicode() - '0';
            if (fracDigits < 4) {
                frac = frac * 10 + quint64(d);
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            }
            ++i;
        }
        if (wholeDigits == 0 && fracDigits == 0)
            return fail();
    } else if (wholeDigits == 0) {
        return fail();
    }
    if (i != t.size())
        return fail();
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    quint64 raw = whole * quint64(Scale) + frac;
    if (roundDigit >= 5)
        ++raw;
    const qint64 value = qint64(raw);
    return Currency(negative ? -value : value);
}

Currency Currency::roundHalfEven(int decimals) const
{
    return Currency(roundRaw(m_raw, decimals, Rounding::HalfEven));
}

Currency Currency::roundHalfAwayFromZero(int decimals) const
{
    return Currency(roundRaw(m_raw, decimals, Rounding::HalfAwayFromZero));
}

QString Currency::format(int decimals) const
{
    char16_t text[32];
    return formatRaw(m_raw, decimals, Rounding::HalfAwayFromZero, text).toString();
}

void Currency::appendTo(QString &out, int decimals) const
{
    char16_t text[32];
    out += formatRaw(m_raw, decimals, Rounding::HalfAwayFromZero, text);
}

QString Currency::formatHalfEven(int decimals) const
{
    char16_t text[32];
    return formatRaw(m_raw, decimals, Rounding::HalfEven, text).toString();
}

QString Currency::shortest() const
{
    QString text = format(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

namespace {

// The extent of VB's Val prefix: blanks skipped, optional sign, digits with one point, optional exponent.
struct ValPrefix
{
    QString number; // normalised text of the prefix ("" when none)
    bool hasExponent = false;
};

ValPrefix valPrefix(QStringView text)
{
    ValPrefix p;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isValBlank(text[i]))
        ++i;
    QString out;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        if (text[i] == QLatin1Char('-'))
            out += QLatin1Char('-');
        ++i;
    }
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isValBlank(c))
            continue; // Val ignores blanks, tabs and line feeds inside the number
        if (isAsciiDigit(c)) {
            out += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            out += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return p;
    if (i < n
        && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('d')
            || text[i] == QLatin1Char('D'))) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exp += text[j++];
        bool expDigits = false;
        while (j < n && isAsciiDigit(text[j])) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits) {
            out += exp;
            p.hasExponent = true;
        }
    }
    p.number = out;
    return p;
}

// VB's "&H1F" and "&O17": hexadecimal and octal digits, blanks between them ignored. False when the text does
// not start with either prefix.
bool radixValue(QStringView text, double &value)
{
    qsizetype i = 0;
    while (i < text.size() && isValBlank(text[i]))
        ++i;
    if (i + 1 < text.size() && text[i] == QLatin1Char('&')) {
        const QChar kind = text[i + 1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base != 0) {
            double v = 0;
            for (qsizetype j = i + 2; j < text.size(); ++j) {
                const QChar c = text[j];
                if (isValBlank(c))
                    continue;
                const int digit = isAsciiDigit(c) ? c.unicode() - '0'
                    : (base == 16 && c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                    ? c.toUpper().unicode() - 'A' + 10
                    : -1;
                if (digit < 0 || digit >= base)
                    break;
                v = v * base + digit;
            }
            value = v;
            return true;
        }
    }
    return false;
}

// The common case of Val's prefix, read without a text of its own: blanks before it, a sign, digits with at most
// one point, ended by the text's end or by a character that is none of a blank, a digit or an exponent's letter.
// Anything else (a radix prefix, blanks inside the number, an exponent, a whole part beyond what an amount holds)
// is not plain and is left to the general reading, which gives the same result for the plain cases.
struct PlainNumber
{
    bool negative = false;
    bool digits = false; // no digits: Val gives 0
    quint64 whole = 0;
    quint64 fraction = 0; // its first four digits, padded to four
    int fractionDigits = 0; // every digit after the point
    int roundDigit = -1; // the fifth decimal, when there is one
    quint64 mantissa = 0; // every digit run together, while there are at most 15
    int mantissaDigits = 0;
};

// The largest whole part an amount holds (Currency::parse refuses beyond it).
constexpr quint64 kMaxWholeAmount = quint64(std::numeric_limits<qint64>::max() / Currency::Scale) - 1;

bool readPlainNumber(QStringView text, PlainNumber &n)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p != end && isValBlank(*p))
        ++p;
    if (p != end && *p == u'&')
        return false;
    if (p != end && (*p == u'-' || *p == u'+'))
        n.negative = *p++ == u'-';
    const auto digit = [&](int d) {
        n.digits = true;
        if (n.mantissaDigits < 16) {
            n.mantissa = n.mantissa * 10 + quint64(d);
            ++n.mantissaDigits;
        }
    };
    for (; p != end && *p >= u'0' && *p <= u'9'; ++p) {
        const int d = *p - u'0';
        n.whole = n.whole * 10 + quint64(d);
        if (n.whole > kMaxWholeAmount)
            return false;
        if (n.mantissaDigits > 0 || d != 0)
            digit(d);
        else
            n.digits = true;
    }
    if (p != end && *p == u'.') {
        for (++p; p != end && *p >= u'0' && *p <= u'9'; ++p) {
            const int d = *p - u'0';
            if (n.fractionDigits < 4)
                n.fraction = n.fraction * 10 + quint64(d);
            else if (n.roundDigit < 0)
                n.roundDigit = d;
            ++n.fractionDigits;
            digit(d);
        }
    }
    if (p != end && (isValBlank(*p) || *p == u'e' || *p == u'E' || *p == u'd' || *p == u'D'))
        return false;
    for (int i = std::min(n.fractionDigits, 4); i < 4; ++i)
        n.fraction *= 10;
    return true;
}

} // namespace

double vbVal(QStringView text)
{
    // A plain number of at most 15 digits is exact as a double, and so is a power of ten up to 10^22: their
    // quotient is the correctly rounded value, as the general conversion gives it.
    if (PlainNumber n; readPlainNumber(text, n) && n.mantissaDigits <= 15 && n.fractionDigits <= 22) {
        if (!n.digits)
            return 0.0;
        constexpr double powers[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
        const double value = double(n.mantissa) / powers[n.fractionDigits];
        return n.negative ? -value : value;
    }
    if (double v = 0; radixValue(text, v))
        return v;
    const ValPrefix p = valPrefix(text);
    if (p.number.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = p.number.toDouble(&ok);
    return ok ? v : 0.0;
}

namespace {

template<typename T> T roundHalfEven(double value, bool *ok)
{
    if (ok)
        *ok = false;
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode takes halves to the even neighbour
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return 0;
    if (ok)
        *ok = true;
    return T(r);
}

} // namespace

qint32 vbCLng(double value, bool *ok)
{
    return roundHalfEven<qint32>(value, ok);
}

qint16 vbCInt(double value, bool *ok)
{
    return roundHalfEven<qint16>(value, ok);
}

namespace {

// The amount a Val prefix ("-12.5", "1.5e3") stands for, exactly: its exponent moves the decimal point.
// `ok` false when the amount passes the type's range.
Currency prefixAmount(const ValPrefix &p, bool *ok)
{
    QStringView number = p.number;
    int exponent = 0;
    if (p.hasExponent) {
        const qsizetype e = number.indexOf(QLatin1Char('e'));
        // Beyond four digits the exponent leaves nothing of an amount but 0 or an overflow.
        const QStringView digits = number.mid(e + 1);
        const bool negative = digits.startsWith(QLatin1Char('-'));
        const QStringView magnitude
            = digits.mid(digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')) ? 1 : 0);
        const int value = magnitude.size() > 4 ? 10000 : magnitude.toInt();
        exponent = negative ? -value : value;
        number = number.left(e);
    }
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative)
        number = number.mid(1);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    QString whole = (point < 0 ? number : number.left(point)).toString();
    QString fraction = point < 0 ? QString() : number.mid(point + 1).toString();
    if (exponent > 0) {
        const qsizetype moved = std::min<qsizetype>(exponent, fraction.size());
        whole += fraction.left(moved);
        fraction.remove(0, moved);
        // Zeros beyond the type's digits would only be counted to refuse them.
        whole += QString(std::min(exponent - int(moved), 40), QLatin1Char('0'));
    } else if (exponent < 0) {
        const qsizetype moved = std::min<qsizetype>(-exponent, whole.size());
        fraction.prepend(whole.right(moved));
        whole.chop(moved);
        // Digits after the fifth decimal no longer count for an amount.
        fraction.prepend(QString(std::min(-exponent - int(moved), 6), QLatin1Char('0')));
    }
    qsizetype zeros = 0;
    while (zeros < whole.size() && whole.at(zeros) == QLatin1Char('0'))
        ++zeros;
    whole.remove(0, zeros);
    QString exact = negative ? QStringLiteral("-") : QString();
    exact += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        exact += QLatin1Char('.') + fraction;
    bool parsed = false;
    const Currency c = Currency::parse(exact, &parsed);
    if (ok)
        *ok = parsed;
    return parsed ? c : Currency();
}

} // namespace

Currency vbValCurrency(QStringView text, bool *ok)
{
    if (ok)
        *ok = true;
    if (PlainNumber n; readPlainNumber(text, n)) {
        if (!n.digits)
            return Currency();
        const qint64 raw = qint64(n.whole * quint64(Currency::Scale) + n.fraction + (n.roundDigit >= 5 ? 1 : 0));
        return Currency::fromRaw(n.negative ? -raw : raw);
    }
    if (double v = 0; radixValue(text, v)) {
        if (std::fabs(v) < 1e14)
            return Currency::fromRaw(qint64(v) * 10000);
        if (ok)
            *ok = false;
        return Currency();
    }
    const ValPrefix p = valPrefix(text);
    if (p.number.isEmpty())
        return Currency();
    return prefixAmount(p, ok);
}

QDate parseDayFirst(QStringView text)
{
    const QStringView t = text.trimmed();
    // A text of digits and slashes alone (every date a box or a record holds) is read where it stands.
    int value[3] = { 0, 0, 0 };
    qsizetype length[3] = { 0, 0, 0 };
    int part = 0;
    bool plain = true;
    for (const QChar c : t) {
        if (c == u'/') {
            if (++part > 2)
                return {};
        } else if (isAsciiDigit(c)) {
            if (++length[part] > 4)
                return {};
            value[part] = value[part] * 10 + (c.unicode() - u'0');
        } else {
            plain = false;
            break;
        }
    }
    if (plain) {
        if (part != 2 || length[0] < 1 || length[0] > 2 || length[1] < 1 || length[1] > 2 || length[2] != 4)
            return {};
        return QDate(value[2], value[1], value[0]);
    }
    const auto parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD);
    const int m = parts[1].toInt(&okM);
    const int y = parts[2].toInt(&okY);
    if (!okD || !okM || !okY || parts[2].size() != 4 || parts[0].size() > 2 || parts[1].size() > 2)
        return {};
    return QDate(y, m, d); // invalid when out of range
}

QString toDayFirst(const QDate &d)
{
    return d.isValid() ? dateText(d, "d/m/y", QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate parseDdmmyyyy(QStringView text)
{
    if (text.size() != 8)
        return {};
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return {};
    return QDate(text.mid(4, 4).toInt(), text.mid(2, 2).toInt(), text.mid(0, 2).toInt());
}

QString toDdmmyyyy(const QDate &d)
{
    return d.isValid() ? dateText(d, "dmy", QStringLiteral("ddMMyyyy")) : QString();
}

void appendDdmmyyyy(QString &out, const QDate &d)
{
    if (!d.isValid())
        return;
    char16_t text[16];
    const qsizetype n = dateDigits(d, "dmy", text);
    if (n < 0)
        out += toDdmmyyyy(d);
    else
        out += QStringView(text, n);
}

QDate parseIsoDate(QStringView text)
{
    if (text.size() < 10)
        return {};
    const QStringView head = text.left(10);
    if (head[4] != QLatin1Char('-') || head[7] != QLatin1Char('-'))
        return {};
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (!isAsciiDigit(head[i]))
            return {};
    if (text.size() > 10 && text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return {};
    return QDate(head.left(4).toInt(), head.mid(5, 2).toInt(), head.mid(8, 2).toInt());
}

QString toIsoDate(const QDate &d)
{
    return d.isValid() ? dateText(d, "y-m-d", QStringLiteral("yyyy-MM-dd")) : QString();
}

QStringList splitCaret(const QString &line)
{
    return line.split(QLatin1Char('^'), Qt::KeepEmptyParts);
}

Latin1LineReader::Latin1LineReader(const QString &path)
    : m_file(path)
{
}

Latin1LineReader::~Latin1LineReader() = default;

bool Latin1LineReader::open()
{
    return m_file.open(QIODevice::ReadOnly);
}

QString Latin1LineReader::errorString() const
{
    return m_file.errorString();
}

qint64 Latin1LineReader::bytesRead() const
{
    return m_consumed;
}

qint64 Latin1LineReader::size() const
{
    return m_file.size();
}

namespace {
// Latin-1 bytes into `line`, reusing its buffer when it is the caller's own: a file of a million lines read into
// the same string allocates nothing per line.
void assignLatin1(QString &line, const char *bytes, qsizetype size)
{
    line.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(line.data());
    const auto *in = reinterpret_cast<const uchar *>(bytes);
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: widening is most of what reading a line costs.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    std::copy(in + i, in + size, out + i);
}
} // namespace

bool Latin1LineReader::readLine(QString &line)
{
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        const qsizetype nl = m_buf.indexOf('\n', m_pos);
        if (nl >= 0) {
            qsizetype end = nl;
            if (end > m_pos && m_buf.at(end - 1) == '\r')
                --end;
            assignLatin1(line, m_buf.constData() + m_pos, end - m_pos);
            m_consumed += nl + 1 - m_pos;
            m_pos = nl + 1;
            return true;
        }
        if (m_eof) {
            if (m_pos >= m_buf.size())
                return false;
            qsizetype end = m_buf.size();
            if (m_buf.at(end - 1) == '\r')
                --end;
            assignLatin1(line, m_buf.constData() + m_pos, end - m_pos);
            m_consumed += m_buf.size() - m_pos;
            m_pos = m_buf.size();
            return true;
        }
        // Keep the unread tail, then append the next chunk.
        m_buf.remove(0, m_pos);
        m_pos = 0;
        const QByteArray more = m_file.read(Chunk);
        if (more.isEmpty())
            m_eof = true;
        else
            m_buf.append(more);
    }
}

bool Latin1LineWriter::writeLine(QStringView line)
{
    if (!m_ok)
        return false;
    // As toLatin1 gives it (a character beyond Latin-1 becomes "?"), into one buffer for every line.
    const qsizetype n = line.size();
    m_line.resize(n + 2);
    char *out = m_line.data();
    const char16_t *in = line.utf16();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = in[i] < 0x100 ? char(in[i]) : '?';
    out[n] = '\r';
    out[n + 1] = '\n';
    if (m_dev->write(m_line) != m_line.size())
        m_ok = false;
    return m_ok;
}

QStringView vbTrimmed(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

qint64 leadingNumber(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text.at(pos) == u' ')
        ++pos;
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text.at(pos).unicode();
        if (c < u'0' || c > u'9' || value >= 100000000000000)
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace platform
