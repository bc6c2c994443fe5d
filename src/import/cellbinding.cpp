#include "cellbinding.h"

#include "importrun.h"
#include "platform/text.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace amendara::imports {

using platform::Currency;
using workbook::CellKind;

std::optional<Currency> amountOf(double value)
{
    // An amount holds whole rupees up to the exact type's range; beyond it the conversion would overflow.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / Currency::Scale);
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        return std::nullopt;
    return Currency::fromRaw(qint64(std::llround(value * double(Currency::Scale))));
}

namespace {

QDate dateOf(const workbook::Cell &cell)
{
    switch (cell.kind) {
    case CellKind::Date:
        return cell.date;
    case CellKind::Number:
        // A number the sheet shows as a number ("45123"), not as a date: its serial is not what the sheet shows.
        return QDate();
    default:
        return platform::parseDayFirst(platform::vbTrimmed(cell.valueAsText()));
    }
}

using platform::isAsciiDigit;

// The number a text shows when it is wholly one, written as plain ASCII that QString::toDouble and vbValCurrency
// read alike: blanks at its ends dropped; a sign "+", "-" or the Unicode minus sign U+2212 (which an amount copied
// from a PDF or a web page carries); digits maybe grouped by commas in the Indian (1,25,000.00) or the
// international (125,000.00) way; at most one point, with digits on either side of it or both (".5", "5."); an
// exponent after E or D ("1.2E3", "1e-3" with either minus). "" for a text of blanks alone. None for any other text
// ("12500 Rs", "1.2.3", "12,50", "NaN", "INF"): its leading digits alone are never its value.
std::optional<QString> shownNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    QString plain;
    plain.reserve(t.size());
    qsizetype i = 0;
    const auto sign = [&] {
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-' || t[i] == u'\u2212'))
            plain += t[i++] == u'+' ? u'+' : u'-';
    };
    const auto digits = [&] {
        const qsizetype from = i;
        for (; i < t.size() && isAsciiDigit(t[i]); ++i)
            plain += t[i];
        return i - from;
    };
    if (t.isEmpty())
        return plain;
    sign();
    // The whole part, in groups of digits between commas: the last of three, those before it all of three (the
    // first of one to three) or all of two (the first of one or two).
    qsizetype mantissa = 0, group = digits(), first = -1;
    bool threes = true, twos = true;
    mantissa += group;
    while (i < t.size() && t[i] == u',') {
        if (group == 0)
            return std::nullopt;
        ++i;
        if (first < 0) {
            first = group;
        } else {
            threes &= group == 3;
            twos &= group == 2;
        }
        group = digits();
        mantissa += group;
    }
    if (first >= 0 && (group != 3 || !((first <= 3 && threes) || (first <= 2 && twos))))
        return std::nullopt;
    if (i < t.size() && t[i] == u'.') {
        plain += u'.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        plain += u'e';
        ++i;
        sign();
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    return plain;
}

// A number as a spreadsheet shows it in its general format, to 15 significant digits: 2.0000000000000004 is 2.
double shownDigits(double value)
{
    if (!std::isfinite(value) || value == std::floor(value))
        return value;
    return QString::number(value, 'g', 15).toDouble();
}

QString outOfRange(const QString &text, fields::Type type)
{
    const char *what = type == fields::Type::Currency ? "an amount"
        : type == fields::Type::Rate                  ? "a rate"
        : type == fields::Type::Integer               ? "a whole number"
                                                      : "a number";
    return QStringLiteral("\"%1\" is beyond what %2 holds").arg(text, QLatin1String(what));
}

QString notANumber(const workbook::Cell &cell)
{
    return QStringLiteral("\"%1\" is not a number").arg(cell.asWritten());
}

// A whole number of 32 bits from a number that is one ("2", "2.0", "1e3"; a number cell as the sheet shows it, to
// 15 significant digits); `error` says why it cannot be, naming the cell as written: a fraction is refused, not
// rounded.
qint64 wholeNumberOf(double value, const workbook::Cell &cell, QString *error)
{
    if (cell.kind == CellKind::Number)
        value = shownDigits(value);
    if (std::isnan(value) || value != std::floor(value)) {
        *error = QStringLiteral("\"%1\" is not a whole number").arg(cell.asWritten());
        return 0;
    }
    bool ok = false;
    const qint32 whole = platform::vbCLng(value, &ok);
    if (!ok)
        *error = outOfRange(cell.asWritten(), fields::Type::Integer);
    return whole;
}

// The amount a number cell stands for when its number is an amount as it stands: four decimals at most and
// fifteen digits in all, so that the text the cell shows is that amount exactly (and reads back as the same
// number). Most amounts a workbook holds are such; none for any other number, whose text is read instead.
std::optional<Currency> plainAmount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e11)
        return std::nullopt;
    const qint64 raw = std::llround(value * double(Currency::Scale));
    if (double(raw) / double(Currency::Scale) != value)
        return std::nullopt;
    return Currency::fromRaw(raw);
}

// The value a cell gives a field of a number type (an amount, a rate, a whole number, or an amount's text), one
// rule for every number column of every import: a number cell as the sheet shows it, a text when it is wholly a
// number (shownNumber), an empty cell 0, any other cell (a date, TRUE or FALSE) refused. An amount is read from the
// digits the sheet shows, rounded to the ten-thousandth half away from zero, the same for the number 0.00015 and the
// text "0.00015". A rate whose cell is formatted as a percentage is the percentage the sheet shows (0.1 shown "10%"
// is 10), and a rate written as a text may end in "%" ("7.5%" is 7.5); a percentage is no amount and no whole
// number. A whole number is taken whole or refused (wholeNumberOf). A negative number is refused unless
// `negativeTaken`. `error` says why a cell cannot be taken, quoting it as written.
QVariant numberTaken(const workbook::Cell &cell, fields::Type type, bool negativeTaken, QString *error)
{
    const bool rate = type == fields::Type::Rate, whole = type == fields::Type::Integer;
    std::optional<Currency> amount;
    double value = 0;
    if (cell.kind == CellKind::Number && cell.percent) {
        if (!rate) {
            *error = QStringLiteral("\"%1\" is shown as a percentage, which is no %2")
                         .arg(cell.asWritten(), whole ? QLatin1String("whole number") : QLatin1String("amount"));
            return QVariant();
        }
        value = shownDigits(cell.number * 100);
    } else if (cell.kind == CellKind::Number) {
        value = cell.number;
        if (type == fields::Type::Currency || type == fields::Type::Text) {
            amount = plainAmount(value);
            if (!amount) {
                // The digits the sheet shows, read as a text is.
                bool ok = false;
                amount = platform::vbValCurrency(cell.valueAsText(), &ok);
                if (!ok) {
                    *error = outOfRange(cell.asWritten(), type);
                    return QVariant();
                }
            }
        }
    } else if (cell.kind == CellKind::Text) {
        QStringView text = cell.text;
        if (rate) {
            text = text.trimmed();
            if (text.endsWith(u'%'))
                text.chop(1);
        }
        const std::optional<QString> plain = shownNumber(text);
        if (!plain || (plain->isEmpty() && !cell.text.trimmed().isEmpty())) {
            *error = notANumber(cell);
            return QVariant();
        }
        if (type == fields::Type::Currency || type == fields::Type::Text) {
            bool ok = false;
            amount = platform::vbValCurrency(*plain, &ok);
            if (!ok) {
                *error = outOfRange(cell.asWritten(), type);
                return QVariant();
            }
        } else {
            value = plain->toDouble();
        }
    } else if (!cell.isEmpty()) {
        // A date or a boolean shows no number.
        *error = notANumber(cell);
        return QVariant();
    }
    if (whole) {
        const qint64 number = wholeNumberOf(value, cell, error);
        if (error->isEmpty() && number < 0 && !negativeTaken)
            *error = QStringLiteral("\"%1\" is negative; the column takes no number below 0").arg(cell.asWritten());
        return error->isEmpty() ? QVariant(number) : QVariant();
    }
    if (rate) {
        // A rate holds what an amount does: the checks and the writer read it as one.
        if (!amountOf(value)) {
            *error = outOfRange(cell.asWritten(), type);
            return QVariant();
        }
    } else if (!amount) {
        amount = Currency();
    }
    if (!negativeTaken && (amount ? amount->raw() < 0 : value < 0)) {
        *error = QStringLiteral("\"%1\" is negative; the column takes no amount below 0").arg(cell.asWritten());
        return QVariant();
    }
    switch (type) {
    case fields::Type::Currency:
        return QVariant::fromValue(*amount);
    case fields::Type::Text:
        return amount->shortest();
    default:
        return value == 0 ? 0.0 : value; // -0 is 0
    }
}

bool isNumberType(fields::Type type)
{
    return type == fields::Type::Currency || type == fields::Type::Rate || type == fields::Type::Integer;
}

// Why the text of a readable cell cannot be taken for a column that reads it as text: a number is taken only as the
// digits the sheet shows (maybe padded with zeros and grouped), and its number format shows more (a sign, a
// currency, a percentage, a time, a fraction, text of its own), which its value does not hold. Empty when it can.
QString textRefusal(const workbook::Cell &cell)
{
    if (cell.kind != CellKind::Number)
        return QString();
    if (cell.percent)
        return QStringLiteral("\"%1\" is shown as a percentage; write the value as text").arg(cell.asWritten());
    if (cell.shownWithText)
        return QStringLiteral("\"%1\" is shown with text its number format adds; write the whole value as text")
            .arg(cell.asWritten());
    return QString();
}

} // namespace

std::optional<double> numberInText(QStringView text)
{
    const std::optional<QString> plain = shownNumber(text);
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return plain->toDouble();
}

std::optional<Currency> amountInText(QStringView text)
{
    const std::optional<QString> plain = shownNumber(text);
    if (!plain || plain->isEmpty())
        return std::nullopt;
    bool ok = false;
    const Currency amount = platform::vbValCurrency(*plain, &ok);
    return ok ? std::optional<Currency>(amount) : std::nullopt;
}

QString unreadableCell(const workbook::Cell &cell)
{
    if (cell.kind == CellKind::UnsavedFormula)
        return QStringLiteral("it holds a formula whose result was never saved: open the workbook in a spreadsheet "
                              "program and save it there as .xlsx first");
    if (cell.kind == CellKind::Error)
        return QStringLiteral("it holds the error %1").arg(cell.text);
    if (cell.holdsNoNumber())
        return notANumber(cell);
    // A serial shown as a date that no calendar has (day 0, the 29/02/1900 the 1900 count invents, a day past
    // 31/12/9999): its serial is not what the sheet shows, in whatever column.
    if (cell.kind == CellKind::Date && !cell.date.isValid())
        return QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(cell.asWritten());
    return QString();
}

QVariant takeCell(const workbook::Cell &cell, Take take, const fields::Field &field, QString *error, bool negativeTaken)
{
    *error = unreadableCell(cell);
    if (!error->isEmpty())
        return QVariant();
    if (field.type == fields::Type::Date && take != Take::WholeNumber && take != Take::Number) {
        // A date cell, or a text dd/mm/yyyy; an empty cell none, and so a text of blanks alone, which the sheet
        // shows as an empty cell, however the column takes it.
        if (cell.isEmpty() || (cell.kind == CellKind::Text && cell.text.trimmed().isEmpty()))
            return QVariant();
        const QDate date = dateOf(cell);
        if (!date.isValid())
            *error = QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(cell.asWritten());
        return date;
    }
    switch (take) {
    case Take::Text:
    case Take::UpperCase:
        // An amount written as the box's text: the number the cell shows, by the rule of every amount column.
        if (isNumberType(field.type) && field.type != fields::Type::Integer) {
            if (cell.valueAsText().trimmed().isEmpty())
                return cell.valueAsText();
            const QVariant value = numberTaken(cell, field.type, negativeTaken, error);
            if (!error->isEmpty())
                return QVariant();
            return field.type == fields::Type::Currency ? value.value<Currency>().shortest()
                                                        : amountOf(value.toDouble())->shortest();
        }
        *error = textRefusal(cell);
        if (!error->isEmpty())
            return QVariant();
        return take == Take::UpperCase ? cell.valueAsText().toUpper() : cell.valueAsText();
    case Take::Number:
        return numberTaken(cell, field.type, negativeTaken, error);
    case Take::WholeNumber:
        return numberTaken(cell, fields::Type::Integer, negativeTaken, error);
    case Take::Unchanged:
        if (cell.isEmpty())
            return QVariant();
        if (isNumberType(field.type))
            return numberTaken(cell, field.type, negativeTaken, error);
        *error = textRefusal(cell);
        return error->isEmpty() ? QVariant(cell.valueAsText()) : QVariant();
    }
    return QVariant();
}

const workbook::Cell &readableCell(const workbook::Sheet &sheet, int row, int column)
{
    const workbook::Cell &cell = sheet.cell(row, column);
    if (const QString why = unreadableCell(cell); !why.isEmpty())
        throw RowsRefused({ row }, QStringLiteral("column %1: %2.").arg(columnLetters(column), why));
    return cell;
}

const workbook::Cell &readableTextCell(const workbook::Sheet &sheet, int row, int column)
{
    const workbook::Cell &cell = readableCell(sheet, row, column);
    if (const QString why = textRefusal(cell); !why.isEmpty())
        throw RowsRefused({ row }, QStringLiteral("column %1: %2.").arg(columnLetters(column), why));
    return cell;
}

QString cellText(const workbook::Sheet &sheet, int row, int column)
{
    return readableTextCell(sheet, row, column).valueAsText();
}

QVariant takeCellAt(const workbook::Sheet &sheet, int row, int column, Take take, const fields::Field &field,
                    bool negativeTaken)
{
    QString error;
    QVariant value = takeCell(sheet.cell(row, column), take, field, &error, negativeTaken);
    if (!error.isEmpty())
        throw RowsRefused({ row }, QStringLiteral("column %1: %2.").arg(columnLetters(column), error));
    return value;
}

namespace {

// The field of `key` that the statement's form has in some year.
const fields::Field *fieldOfAnyYear(fields::Table table, QLatin1StringView key, const StatementKind &kind)
{
    for (const fields::Field &f : fields::tableInfo(table).fields) {
        StatementKind when = kind;
        when.year = std::clamp(kind.year, f.fromYear, f.toYear);
        when.quarter = std::max(kind.quarter, f.fromQuarter);
        if (key == QLatin1StringView(f.key) && f.corrected && f.appliesTo(when))
            return &f;
    }
    return nullptr;
}

// The refusal of a text past its column's width; it says so when the text ends in blanks (a PAN or a code pasted
// with a blank after it), which the sheet does not show.
QString tooLong(const QString &text, int column, int width)
{
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(text.size() - 1 - blanks).isSpace())
        ++blanks;
    const QString ending = blanks == 0 ? QString()
        : blanks == 1                  ? QStringLiteral(", the last of them a blank")
                                       : QStringLiteral(", the last %1 of them blanks").arg(blanks);
    return QStringLiteral("column %1 holds %2 characters%3; it takes at most %4.")
        .arg(columnLetters(column))
        .arg(text.size())
        .arg(ending)
        .arg(width);
}

} // namespace

RowBinding::RowBinding(fields::Table table, std::span<const CellBinding> bindings, const StatementKind &kind,
                       Years years)
    : m_table(table)
{
    m_bound.reserve(bindings.size());
    for (const CellBinding &binding : bindings) {
        const QLatin1StringView key(binding.key);
        const fields::Field *field = fields::findField(table, key, kind);
        if (!field && years == Years::Every)
            field = fieldOfAnyYear(table, key, kind);
        if (field)
            m_bound.push_back({ binding, field, fields::keyNumber(table, key) });
    }
}

void RowBinding::bind(CorrectionRecord &record, const workbook::Sheet &sheet, int row) const
{
    const bool numbered = record.table() == m_table;
    QString error;
    for (const Bound &bound : m_bound) {
        const CellBinding &binding = bound.binding;
        const fields::Field *field = bound.field;
        QVariant value = takeCellAt(sheet, row, binding.column, binding.take, *field, binding.negative);
        const int width = binding.width > 0 ? binding.width : field->width;
        if (field->type == fields::Type::Text && width > 0 && value.toString().size() > width)
            throw RowsRefused({ row }, tooLong(value.toString(), binding.column, width));
        if (numbered && bound.number >= 0)
            record.setCorrectedAt(bound.number, std::move(value));
        else
            record.setCorrected(QLatin1StringView(binding.key), value);
    }
}

void bindRow(CorrectionRecord &record, const workbook::Sheet &sheet, int row, std::span<const CellBinding> bindings,
             const StatementKind &kind)
{
    RowBinding(record.table(), bindings, kind).bind(record, sheet, row);
}

} // namespace amendara::imports
