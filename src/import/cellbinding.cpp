#include "cellbinding.h"

#include "importrun.h"
#include "platform/text.h"
#include "workbook/workbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace amendara::imports {

using platform::Currency;
using workbook::CellKind;

QString columnLetters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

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
        return workbook::serialToDate(cell.number);
    default:
        return platform::parseDayFirst(platform::vbTrimmed(cell.valueAsText()));
    }
}

// The number a text is as it stands, blanks at its ends aside (an exponent with E or D); none for any other text.
// It may be NaN or infinite.
std::optional<double> numberInText(QString plain)
{
    plain = plain.trimmed();
    const qsizetype d = plain.indexOf(QLatin1Char('D'), 0, Qt::CaseInsensitive);
    if (d > 0)
        plain[d] = QLatin1Char('e');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (ok || std::isinf(value))
        return value;
    return std::nullopt;
}

// The number a cell holds as a whole: a number cell's own, or a text that is a number as it stands; none for any
// other text. It may be NaN or infinite.
template<typename Text> std::optional<double> numberOf(const workbook::Cell &cell, const Text &text)
{
    if (cell.kind == CellKind::Number || cell.kind == CellKind::Date || cell.kind == CellKind::Boolean)
        return cell.number;
    return numberInText(text());
}

// The text an amount column reads as the number it shows, when it is wholly one: blanks at its ends dropped, and
// the commas that group its digits in the Indian (1,25,000.00) or the international (125,000.00) way; "" for a
// text of blanks alone. None for a text that is not wholly a number ("12500 Rs", "1.2.3", "12,50"): its leading
// digits alone are never its value.
std::optional<QString> shownNumber(const QString &text)
{
    QString plain = text.trimmed();
    if (plain.contains(QLatin1Char(','))) {
        static const QRegularExpression grouped(
            QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d{1,2}(,\\d{2})*,\\d{3})(\\.\\d*)?$"));
        if (!grouped.match(plain).hasMatch())
            return std::nullopt;
        plain.remove(QLatin1Char(','));
    }
    if (!plain.isEmpty() && !numberInText(plain))
        return std::nullopt;
    return plain;
}

// A whole number of 32 bits from a number that is one ("2", "2.0", "1e3"); `error` says why it cannot be,
// naming the cell as written: a fraction is refused, not rounded.
qint64 wholeNumberOf(double value, const workbook::Cell &cell, QString *error);

QString outOfRange(const QString &text, fields::Type type)
{
    const char *what = type == fields::Type::Currency ? "an amount"
        : type == fields::Type::Rate                  ? "a rate"
        : type == fields::Type::Integer               ? "a whole number"
                                                      : "a number";
    return QStringLiteral("\"%1\" is beyond what %2 holds").arg(text, QLatin1String(what));
}

qint64 wholeNumberOf(double value, const workbook::Cell &cell, QString *error)
{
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

// A number of `type` (an amount, a rate or a whole number) from `value`; `error` says why it cannot be, naming
// the cell as written.
QVariant numberFor(double value, fields::Type type, const workbook::Cell &cell, QString *error)
{
    if (std::isnan(value)) {
        *error = QStringLiteral("\"%1\" is not a number").arg(cell.asWritten());
        return QVariant();
    }
    switch (type) {
    case fields::Type::Integer:
        return wholeNumberOf(value, cell, error);
    case fields::Type::Currency:
    case fields::Type::Rate: {
        // A rate holds what an amount does: the checks and the writer read it as one.
        const std::optional<Currency> amount = amountOf(value);
        if (!amount) {
            *error = outOfRange(cell.asWritten(), type);
            return QVariant();
        }
        if (type == fields::Type::Currency)
            return QVariant::fromValue(*amount);
        return value == 0 ? 0.0 : value; // -0 is 0
    }
    default:
        return value;
    }
}

} // namespace

namespace {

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

} // namespace

QString unreadableCell(const workbook::Cell &cell)
{
    if (cell.kind == CellKind::UnsavedFormula)
        return QStringLiteral("it holds a formula whose result was never saved: open the workbook in a spreadsheet "
                              "program and save it there first");
    if (cell.kind == CellKind::Error)
        return QStringLiteral("it holds the error %1").arg(cell.text);
    if (cell.holdsNoNumber())
        return QStringLiteral("\"%1\" is not a number").arg(cell.asWritten());
    // A serial shown as a date that no calendar has (day 0, the 29/02/1900 the 1900 count invents, a day past
    // 31/12/9999): its serial is not what the sheet shows, in whatever column.
    if (cell.kind == CellKind::Date && !cell.date.isValid())
        return QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(cell.asWritten());
    return QString();
}

QVariant takeCell(const workbook::Cell &cell, Take take, const fields::Field &field, QString *error)
{
    *error = unreadableCell(cell);
    if (!error->isEmpty())
        return QVariant();
    // The text the cell shows, made only where the value or a refusal needs it: a number or a date shown as a
    // text costs more than taking its value.
    std::optional<QString> shown;
    const auto text = [&]() -> const QString & {
        if (!shown)
            shown = cell.valueAsText();
        return *shown;
    };
    switch (take) {
    case Take::Text:
    case Take::UpperCase: {
        const QString value = take == Take::UpperCase ? text().toUpper() : text();
        if (field.type == fields::Type::Date) {
            if (value.trimmed().isEmpty())
                return QVariant();
            const QDate date = dateOf(cell);
            if (!date.isValid())
                *error = QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(cell.asWritten());
            return date;
        }
        return value;
    }
    case Take::Number: {
        if (cell.kind == CellKind::Number && field.type != fields::Type::Integer) {
            if (const std::optional<Currency> amount = plainAmount(cell.number)) {
                // What the text the cell shows reads as (the amount, or the number itself), without the text.
                if (field.type == fields::Type::Currency)
                    return QVariant::fromValue(*amount);
                if (field.type == fields::Type::Text)
                    return amount->shortest();
                return numberFor(cell.number, field.type, cell, error);
            }
        }
        // The number the text shows; a text that is no number at all ("NaN", "INF") is refused rather than read as
        // 0.
        const std::optional<QString> plain = shownNumber(text());
        if (!plain) {
            *error = QStringLiteral("\"%1\" is not a number").arg(cell.asWritten());
            return QVariant();
        }
        if (const std::optional<double> whole = numberOf(cell, [&] { return *plain; });
            whole && !std::isfinite(*whole)) {
            *error = std::isnan(*whole) ? QStringLiteral("\"%1\" is not a number").arg(cell.asWritten())
                                        : outOfRange(cell.asWritten(), field.type);
            return QVariant();
        }
        bool ok = false;
        const Currency amount = platform::vbValCurrency(*plain, &ok);
        if (!ok) {
            *error = outOfRange(cell.asWritten(), field.type);
            return QVariant();
        }
        switch (field.type) {
        case fields::Type::Currency:
            return QVariant::fromValue(amount);
        case fields::Type::Text:
            return amount.shortest();
        case fields::Type::Integer:
            // A whole number from a number cell by its own value, not by the 15 digits the sheet shows of it.
            return numberFor(cell.kind == CellKind::Number ? cell.number : platform::vbVal(*plain), field.type, cell,
                             error);
        default:
            return numberFor(platform::vbVal(*plain), field.type, cell, error);
        }
    }
    case Take::WholeNumber: {
        if (cell.isEmpty())
            return qint64(0);
        const std::optional<double> value = numberOf(cell, text);
        if (!value) {
            *error = QStringLiteral("\"%1\" is not a whole number").arg(cell.asWritten());
            return qint64(0);
        }
        return wholeNumberOf(*value, cell, error);
    }
    case Take::Unchanged:
        if (cell.isEmpty())
            return QVariant();
        switch (field.type) {
        case fields::Type::Text:
            return text();
        case fields::Type::Date: {
            const QDate date = dateOf(cell);
            if (!date.isValid())
                *error = QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(cell.asWritten());
            return date;
        }
        case fields::Type::Currency:
        case fields::Type::Rate:
        case fields::Type::Integer: {
            const std::optional<double> value = numberOf(cell, text);
            if (!value) {
                *error = QStringLiteral("\"%1\" is not a number").arg(cell.asWritten());
                return QVariant();
            }
            return numberFor(*value, field.type, cell, error);
        }
        }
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

QString cellText(const workbook::Sheet &sheet, int row, int column)
{
    return readableCell(sheet, row, column).valueAsText();
}

QVariant takeCellAt(const workbook::Sheet &sheet, int row, int column, Take take, const fields::Field &field)
{
    QString error;
    QVariant value = takeCell(sheet.cell(row, column), take, field, &error);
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
        QVariant value = takeCellAt(sheet, row, binding.column, binding.take, *field);
        const int width = binding.width > 0 ? binding.width : field->width;
        if (field->type == fields::Type::Text && width > 0 && value.toString().size() > width)
            throw RowsRefused({ row },
                              QStringLiteral("column %1 holds %2 characters; it takes at most %3.")
                                  .arg(columnLetters(binding.column))
                                  .arg(value.toString().size())
                                  .arg(width));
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
