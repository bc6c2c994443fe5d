#include "cellbinding.h"

#include "importrun.h"
#include "platform/text.h"
#include "workbook/workbook.h"

#include <cmath>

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

Currency amountOf(double value)
{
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

} // namespace

QVariant takeCell(const workbook::Cell &cell, Take take, const fields::Field &field, QString *error)
{
    error->clear();
    const QString text = cell.valueAsText();
    switch (take) {
    case Take::Text:
    case Take::UpperCase: {
        const QString value = take == Take::UpperCase ? text.toUpper() : text;
        if (field.type == fields::Type::Date) {
            if (value.trimmed().isEmpty())
                return QVariant();
            const QDate date = dateOf(cell);
            if (!date.isValid())
                *error = QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(value);
            return date;
        }
        return value;
    }
    case Take::Number: {
        const double value = platform::vbVal(text);
        switch (field.type) {
        case fields::Type::Currency:
            return QVariant::fromValue(platform::vbValCurrency(text));
        case fields::Type::Integer:
            return qint64(value);
        case fields::Type::Text:
            return platform::vbValCurrency(text).shortest();
        default:
            return value;
        }
    }
    case Take::WholeNumber: {
        if (cell.isEmpty())
            return qint64(0);
        bool numeric = cell.kind == CellKind::Number || cell.kind == CellKind::Date || cell.kind == CellKind::Boolean;
        double value = cell.number;
        if (!numeric) {
            const QString trimmed = text.trimmed();
            value = trimmed.toDouble(&numeric);
        }
        bool ok = numeric;
        const qint32 whole = numeric ? platform::vbCLng(value, &ok) : 0;
        if (!ok)
            *error = QStringLiteral("\"%1\" is not a whole number").arg(text);
        return qint64(whole);
    }
    case Take::Unchanged:
        if (cell.isEmpty())
            return QVariant();
        switch (field.type) {
        case fields::Type::Text:
            return text;
        case fields::Type::Date: {
            const QDate date = dateOf(cell);
            if (!date.isValid())
                *error = QStringLiteral("\"%1\" is not a date (dd/mm/yyyy)").arg(text);
            return date;
        }
        case fields::Type::Currency:
        case fields::Type::Rate:
        case fields::Type::Integer: {
            double value = cell.number;
            bool ok = cell.kind == CellKind::Number || cell.kind == CellKind::Boolean;
            if (!ok)
                value = text.trimmed().toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("\"%1\" is not a number").arg(text);
                return QVariant();
            }
            if (field.type == fields::Type::Currency)
                return QVariant::fromValue(amountOf(value));
            if (field.type == fields::Type::Integer)
                return qint64(platform::vbCLng(value));
            return value;
        }
        }
    }
    return QVariant();
}

RowBinding::RowBinding(fields::Table table, std::span<const CellBinding> bindings, const StatementKind &kind)
{
    m_bound.reserve(bindings.size());
    for (const CellBinding &binding : bindings) {
        if (const fields::Field *field = fields::findField(table, QLatin1StringView(binding.key), kind))
            m_bound.push_back({ binding, field });
    }
}

void RowBinding::bind(CorrectionRecord &record, const workbook::Sheet &sheet, int row) const
{
    for (const Bound &bound : m_bound) {
        const CellBinding &binding = bound.binding;
        const fields::Field *field = bound.field;
        const QLatin1StringView key(binding.key);
        QString error;
        const QVariant value = takeCell(sheet.cell(row, binding.column), binding.take, *field, &error);
        if (!error.isEmpty())
            throw RowsRefused({ row }, QStringLiteral("column %1: %2.").arg(columnLetters(binding.column), error));
        const int width = binding.width > 0 ? binding.width : field->width;
        if (field->type == fields::Type::Text && width > 0 && value.toString().size() > width)
            throw RowsRefused({ row },
                              QStringLiteral("column %1 holds %2 characters; it takes at most %3.")
                                  .arg(columnLetters(binding.column))
                                  .arg(value.toString().size())
                                  .arg(width));
        record.setCorrected(key, value);
    }
}

void bindRow(CorrectionRecord &record, const workbook::Sheet &sheet, int row, std::span<const CellBinding> bindings,
             const StatementKind &kind)
{
    RowBinding(record.table(), bindings, kind).bind(record, sheet, row);
}

} // namespace amendara::imports
