#pragma once
// Value formats and record assembly of the correction statement file: caret-separated records, amounts with
// exactly two decimals, dates as ddmmyyyy, two-digit codes. No locale and no floating point for money.

#include "platform/text.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace amendara::writer {

using platform::Currency;

// Amount patterns "#...#0.00": at least one integer digit, a point, two decimals, half away from zero.
QString formatAmount(Currency value);
// The same for a value given as text: the number the text begins with (blanks ignored); 0 when none.
QString formatAmountText(QStringView text);
// Four decimals ("###0.0000", "#0.#000"): 10 gives 10.0000, 7.5 gives 7.5000.
QString formatRate(double value);
QString formatRate(Currency value);
// A rate as an exact amount of four decimals (a value that is not finite gives 0).
Currency rateAmount(double value);
// "ddmmyyyy"; empty for an empty date.
QString formatDate(const QDate &date);

// The decimal digits of an integer ("-42"), written into `digits` from its end.
QStringView integerText(qint64 value, char16_t (&digits)[24]);
// A number as the program has always printed it: an integral value without decimals ("5", "-3"), other values
// in their shortest exact form ("7.5").
QString numberText(double value);
// A currency amount in its shortest form, without fixed decimals (1200 gives 1200, 12.5 gives 12.5).
QString shortAmountText(Currency value);

// Leading and trailing blanks (spaces only) removed.
// Every blank removed.
QString removeBlanks(const QString &text);

// A code trimmed and formatted "00": a numeric code gets a leading zero when it has one digit; an empty code
// stays empty; text that is not a number stays as it is.
QString formatStateCode(const QString &code);
// The first six characters of the trimmed PIN, formatted "000000" when numeric; other text stays unchanged.
QString formatPin(const QString &pin);
// A number of digits padded with leading zeros to `width` ("00000"); other text stays as it is.
QString padNumber(const QString &text, int width);
// The number the code begins with, formatted "00" (1 gives 01, 000 and "" give 00, 091 gives 91).
QString formatCountryCode(const QString &code);
// The number the code begins with, without leading zeros (016 gives 16; no number gives 0).
QString formatNatureCode(const QString &code);

// The company name without \ / : * ? " < > | ( ) and blanks.
QString cleanFolderName(const QString &name);
// The same set but blanks are kept.
QString cleanPersonName(const QString &name);
// A company name made safe as one folder name below the program folder: cleanFolderName, then control
// characters and leading dots removed, so it can neither climb out of the folder nor name a device.
QString safeFolderName(const QString &name);

// Last guard for text written into a record: a caret would split the field and CR/LF the line; NUL and the
// other control characters (and DEL) are dropped as well.
QString cleanFieldText(const QString &text);

// Assembles one record: every field is followed by "^". An "opened" value is appended without its caret; the
// next caret (of a later field or of closeFields) closes it. A builder used for record after record keeps its
// storage.
class RecordBuilder
{
public:
    RecordBuilder() { m_text.reserve(512); }

    void start(qint64 lineNo, const QString &type)
    {
        m_text.resize(0);
        add(lineNo);
        add(type);
    }
    RecordBuilder &add(const QString &value)
    {
        appendClean(value);
        m_text += QLatin1Char('^');
        return *this;
    }
    RecordBuilder &add(qint64 value);
    RecordBuilder &add(int value) { return add(qint64(value)); }
    RecordBuilder &add(const char *value) { return add(QString::fromLatin1(value)); }
    RecordBuilder &amount(Currency value)
    {
        value.appendTo(m_text, 2);
        m_text += QLatin1Char('^');
        return *this;
    }
    // An empty field when there is no amount.
    RecordBuilder &amount(const std::optional<Currency> &value)
    {
        if (value)
            value->appendTo(m_text, 2);
        m_text += QLatin1Char('^');
        return *this;
    }
    RecordBuilder &rate(double value)
    {
        rateAmount(value).appendTo(m_text, 4);
        m_text += QLatin1Char('^');
        return *this;
    }
    RecordBuilder &date(const QDate &value)
    {
        platform::appendDdmmyyyy(m_text, value);
        m_text += QLatin1Char('^');
        return *this;
    }
    // `count` empty fields (that many carets).
    RecordBuilder &carets(int count)
    {
        m_text.resize(m_text.size() + count, QLatin1Char('^'));
        return *this;
    }
    RecordBuilder &opened(const QString &value)
    {
        appendClean(value);
        return *this;
    }
    // Appends text that already holds its carets (fixed runs such as "N^0^^^^^^^^^").
    RecordBuilder &literal(const char *text)
    {
        m_text += QLatin1String(text);
        return *this;
    }
    const QString &text() const { return m_text; }

private:
    void appendClean(const QString &value);
    QString m_text;
};

// Records kept to be written later, in order (a challan record counts and sums the deductee records that
// follow it, so these are built first): one text holds them all, not a string each.
class RecordList
{
public:
    void clear()
    {
        m_text.resize(0); // keeps its storage for the next challan
        m_ends.clear();
    }
    void append(QStringView record)
    {
        m_text += record;
        m_ends.push_back(m_text.size());
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    QStringView at(qsizetype i) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QStringView(m_text).sliced(begin, m_ends[size_t(i)] - begin);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

} // namespace amendara::writer
