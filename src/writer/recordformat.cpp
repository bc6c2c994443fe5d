/*
 * Turns values into the text of statement fields and cleans text before it enters a record. Money
 * and rates go through Currency with a fixed number of decimals, codes through digit padding, and
 * names through character filters. RecordBuilder uses integerText() and the field cleaning
 * directly on its own buffer to spare temporary strings.
 */
#include "writer/recordformat.h"

#include <algorithm>
#include <cmath>

namespace amendara::writer {

QString formatAmount(Currency value)
{
    return value.format(2);
}

QString formatAmountText(QStringView text)
{
    return formatAmount(platform::vbValCurrency(text));
}

Currency rateAmount(double value)
{
    // The finite check comes first because llround has no defined result for NaN or infinity.
    // Halves round away from zero.
    return std::isfinite(value) ? Currency::fromRaw(std::llround(value * double(Currency::Scale))) : Currency();
}

QString formatRate(double value)
{
    return rateAmount(value).format(4);
}

QString formatRate(Currency value)
{
    return value.format(4);
}

QString formatDate(const QDate &date)
{
    return platform::toDdmmyyyy(date);
}

// The returned view points into the caller's buffer and is valid only as long as that buffer. The
// longest result, 19 digits and a sign, fits in 24 characters.
QStringView integerText(qint64 value, char16_t (&digits)[24])
{
    char16_t *const end = digits + std::size(digits);
    char16_t *p = end;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart in the signed
    // type.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = u'-';
    return QStringView(p, end);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // The bound keeps the cast within qint64 and the digits exact. From 1e15 on the general format
    // applies, which prints 1e15 as "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString shortAmountText(Currency value)
{
    QString text = value.format(4);
    // The point stops this loop, so zeros before it survive: 1200.0000 becomes "1200." and then
    // "1200".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString removeBlanks(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

namespace {
// Accepts ASCII digits only. Empty text counts as not numeric, which is why callers return it
// unpadded.
bool isAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Formats a digits-only text with at least `width` digits; leading zeros beyond that are dropped.
QString padDigits(const QString &digits, int width)
{
    qsizetype first = 0;
    // The last digit is kept even when it is zero: "000" with width 2 shrinks to "0" and is padded
    // to "00".
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    QString out = digits.mid(first);
    if (out.size() < width)
        out.prepend(QString(width - out.size(), QLatin1Char('0')));
    return out;
}

QString leadingInteger(const QString &code)
{
    const double value = platform::vbVal(code);
    return numberText(value);
}

QString dropChars(const QString &text, QLatin1StringView set)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!set.contains(c))
            out += c;
    }
    return out;
}
} // namespace

QString formatStateCode(const QString &code)
{
    const QString trimmed = platform::vbTrim(code);
    return isAllDigits(trimmed) ? padDigits(trimmed, 2) : trimmed;
}

QString formatPin(const QString &pin)
{
    // Cut before the digit test, so characters after the sixth do not matter: "1234567" gives
    // "123456", while "12345" gives "012345".
    const QString first = platform::vbTrim(pin).left(6);
    return isAllDigits(first) ? padDigits(first, 6) : first;
}

QString padNumber(const QString &text, int width)
{
    return isAllDigits(text) ? padDigits(text, width) : text;
}

QString formatCountryCode(const QString &code)
{
    QString text = leadingInteger(code);
    // A negative number is returned without padding, since a zero in front would land before the
    // sign.
    if (text.startsWith(QLatin1Char('-')))
        return text;
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString formatNatureCode(const QString &code)
{
    return leadingInteger(code);
}

QString cleanFolderName(const QString &name)
{
    return dropChars(name, QLatin1StringView("\\/:*?\"<>|)( "));
}

QString cleanPersonName(const QString &name)
{
    return dropChars(name, QLatin1StringView("\\/:*?\"<>|)("));
}

QString safeFolderName(const QString &name)
{
    QString out;
    for (QChar c : cleanFolderName(name)) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        out += c;
    }
    // Runs after the control and format characters are gone, so none of them can shield a leading
    // dot. A name made of dots alone ends up empty.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out;
}

namespace {
// A caret would split the field; CR and LF the line; NUL and the other control characters are no text of a
// statement record.
bool isFieldBreaker(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || u == u'^';
}
} // namespace

QString cleanFieldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isFieldBreaker(c))
            out += c;
    }
    return out;
}

RecordBuilder &RecordBuilder::add(qint64 value)
{
    // No text of its own for every number of a record.
    char16_t digits[24];
    m_text += integerText(value, digits);
    m_text += QLatin1Char('^');
    return *this;
}

// The common case costs one scan and no temporary string; only a value with a breaking character
// is copied.
void RecordBuilder::appendClean(const QString &value)
{
    // Most values hold none of these characters: append them whole.
    if (std::none_of(value.cbegin(), value.cend(), isFieldBreaker))
        m_text += value;
    else
        m_text += cleanFieldText(value);
}

} // namespace amendara::writer
