/*
 * Decides which salary fields apply to a layout and statement, and converts their values between
 * stored form and box text. The registry is narrowed first by the layout's years and then by the
 * statement's year, form and quarter; the resulting field list drives both directions, so
 * snapshotFromRecord and columnsFromBoxes handle the same columns. A field's Store value selects
 * its conversion. The Context carries the statement's settings, so apart from statementContext the
 * functions work on what they are given.
 */
#include "salaryfields.h"

#include "main/fieldregistry.h"
#include "main/settings.h"
#include "platform/clock.h"

#include <stdexcept>

namespace amendara::salary {

namespace {

// The whole view must be a number, so callers cut it first: "2023" gives 2023, but "2023-24" gives
// 0.
int leadingNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The years a layout serves.
struct Span
{
    int first;
    int last;
};
// The limits must agree with layoutForYear; 0 and 9999 stand for open ends. A year moved in one
// place only would give a layout the wrong fields.
Span spanOf(Layout layout)
{
    switch (layout) {
    case Layout::Upto1213:
        return { 0, 2012 };
    case Layout::From1314:
        return { 2013, 2017 };
    case Layout::From1819:
        break;
    }
    return { 2018, 9999 };
}

// The registered salary fields with a box on the layout, whatever the statement's year.
QList<const fields::Field *> boxFieldsOf(Layout layout)
{
    const Span span = spanOf(layout);
    QList<const fields::Field *> out;
    for (const fields::Field &f : fields::tableInfo(fields::Table::Salary).fields) {
        // The two year ranges need only overlap. A field from 2016 to 9999 belongs to From1314
        // (2013 to 2017), since 2016 <= 2017 and 9999 >= 2013, but not to Upto1213, which ends in
        // 2012.
        if (f.correctedControl && f.fromYear <= span.last && f.toYear >= span.first)
            out << &f;
    }
    return out;
}

// The statement's database has the field's column (its year, form and quarter).
bool inStatement(const fields::Field &f, const Context &context)
{
    if (context.startYear() < f.fromYear)
        return false;
    if (f.forms != fields::AllForms && !(fields::formBit(context.formNo) & f.forms))
        return false;
    // A first quarter of 0 means no limit. Where there is a limit, a statement without a quarter
    // counts as 0 and so lacks the field.
    return f.fromQuarter == 0 || context.quarterNumber() >= f.fromQuarter;
}

Store storeOf(const fields::Field &f)
{
    // The type decides first: for amounts and dates the registry's storage is not looked at. Rates
    // and integers travel as text, shaped only by their storage.
    switch (f.type) {
    case fields::Type::Currency:
        return Store::Amount;
    case fields::Type::Date:
        return Store::Date;
    case fields::Type::Text:
    case fields::Type::Rate:
    case fields::Type::Integer:
        break;
    }
    switch (f.storage) {
    case fields::Storage::TextOrNull:
        return Store::TextOrNull;
    case fields::Storage::HigherRate:
        return Store::HigherRate;
    case fields::Storage::Regime:
        return Store::Regime;
    case fields::Storage::Plain:
        break;
    }
    return Store::Text;
}

// A value as its box shows it: a text (a record an import gives) as it stands, so the check reads what was given.
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

QString amountFromColumn(const QVariant &value)
{
    // Null shows as "0" so that the box holds an amount, which the record check and the totals
    // need.
    if (value.isNull())
        return QStringLiteral("0");
    if (isText(value))
        return value.toString();
    return value.value<Currency>().shortest();
}

} // namespace

Layout layoutForYear(int startYear)
{
    if (startYear >= 2018)
        return Layout::From1819;
    if (startYear >= 2013)
        return Layout::From1314;
    return Layout::Upto1213;
}

QString formName(Layout layout)
{
    switch (layout) {
    case Layout::Upto1213:
        return QStringLiteral("frmSalary");
    case Layout::From1314:
        return QStringLiteral("frmSalary1314");
    case Layout::From1819:
        break;
    }
    return QStringLiteral("frmSalary1819");
}

int Context::startYear() const
{
    // "202324" is cut to "2023" and gives 2023, while yearCode reads all six digits.
    return leadingNumber(QStringView(finYearCode).left(4));
}

int Context::yearCode() const
{
    return leadingNumber(finYearCode);
}

int Context::quarterNumber() const
{
    // "Q4" is cut to "4" and gives 4; an empty quarter gives 0, which hasRegime and the quarter
    // limits treat as no quarter.
    return quarter.isEmpty() ? 0 : int(platform::vbVal(QStringView(quarter).mid(1, 2)));
}

bool Context::hasRegime() const
{
    return formNo == QLatin1String("24Q") && startYear() >= 2020 && quarterNumber() >= 1;
}

Context statementContext()
{
    // The settings are read once, so a context taken before another statement is opened still
    // describes the earlier one.
    Context c;
    c.formNo = gFormNo;
    c.finYear = gFinYear;
    c.finYearCode = gFinYearCode;
    c.quarter = gQuarter;
    c.finYearStart = gFinYearStart;
    c.quarterEnd = gQuarterEnd;
    c.today = platform::clock::today();
    return c;
}

std::optional<Currency> amountOf(const QString &text)
{
    bool ok = false;
    const Currency amount = Currency::parse(text, &ok);
    // No value is kept apart from zero, so callers can refuse unreadable text instead of counting
    // it as 0.
    if (!ok)
        return std::nullopt;
    return amount;
}

QList<Field> fieldsOf(Layout layout, const Context &context)
{
    QList<Field> out;
    for (const fields::Field *f : boxFieldsOf(layout)) {
        // amountsOutside applies the opposite test, so an amount field of the layout is either
        // read and written or shown as a fixed 0, not both.
        if (inStatement(*f, context))
            out << Field { QLatin1String(f->correctedControl), QLatin1String(f->corrected), storeOf(*f), f->panel };
    }
    return out;
}

QStringList amountsOutside(Layout layout, const Context &context)
{
    QStringList out;
    for (const fields::Field *f : boxFieldsOf(layout)) {
        if (f->type == fields::Type::Currency && !inStatement(*f, context))
            out << QLatin1String(f->correctedControl);
    }
    return out;
}

QString controlName(Layout layout, const QString &control)
{
    // Snapshots keep the table's name txtEmpPan on every layout; this name is for finding the
    // control on the screen.
    if (layout == Layout::Upto1213 && control == QLatin1String("txtEmpPan"))
        return QStringLiteral("txtEmpPAN");
    return control;
}

QString regimeToScreen(const QVariant &stored)
{
    const QString letter = stored.isNull() ? QString() : stored.toString();
    // The letters are inverted between store and screen. A stored "Y" shows "N" and is saved as
    // "Y" again; a stored "N" shows "Y" but is saved as the empty text, so "N" does not survive a
    // save.
    return letter.isEmpty() || letter == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
}

QString regimeToStore(const QString &screen)
{
    return screen.isEmpty() || screen == QLatin1String("Y") ? QStringLiteral("") : QStringLiteral("Y");
}

Snapshot snapshotFromRecord(const CorrectionRecord &record, Layout layout, const Context &context)
{
    Snapshot boxes;
    for (const Field &f : fieldsOf(layout, context)) {
        // Salary's registry keys are its column names.
        const QByteArray key = f.column.toLatin1();
        const QVariant value = record.inForce(QLatin1StringView(key));
        QString text;
        switch (f.store) {
        case Store::Amount:
            text = amountFromColumn(value);
            break;
        case Store::Date:
            text = isText(value) ? value.toString() : platform::toDayFirst(value.toDate());
            break;
        case Store::Regime:
            text = regimeToScreen(value);
            break;
        case Store::Text:
        case Store::TextOrNull:
        case Store::HigherRate:
            text = value.isNull() ? QString() : value.toString();
            break;
        }
        boxes.insert(f.control, text);
    }
    // These boxes have no column here, so a save does not write them; the 0 only gives rules and
    // totals an amount to read.
    for (const QString &control : amountsOutside(layout, context))
        boxes.insert(control, QStringLiteral("0"));
    return boxes;
}

QList<ColumnValue> columnsFromBoxes(const Snapshot &boxes, Layout layout, const Context &context)
{
    auto amount = [&](const QString &control) {
        // A control missing from the snapshot reads as empty text and counts 0; only text that is
        // no amount throws.
        const std::optional<Currency> value = amountOf(boxes.value(control));
        if (!value)
            throw std::invalid_argument("no amount in " + control.toStdString());
        return *value;
    };
    QList<ColumnValue> out;
    for (const Field &f : fieldsOf(layout, context)) {
        const QString text = boxes.value(f.control);
        QVariant value;
        switch (f.store) {
        case Store::Text:
            // A missing text is stored as empty text, whereas TextOrNull below leaves the column
            // Null.
            value = text.isNull() ? QStringLiteral("") : text;
            break;
        case Store::TextOrNull:
            if (!text.isEmpty())
                value = text;
            break;
        case Store::Amount:
            value = QVariant::fromValue(amount(f.control));
            break;
        case Store::Date: {
            // Text that is no date ends as Null, just like an empty box; unlike an amount, it does
            // not throw.
            const QDate date = platform::parseDayFirst(text);
            if (date.isValid())
                value = date;
            break;
        }
        case Store::HigherRate:
            value = text.isEmpty() ? QStringLiteral("N") : text;
            break;
        case Store::Regime:
            value = regimeToStore(text);
            break;
        }
        out << ColumnValue { f.column, value };
    }
    // This column is computed, not read from a box. With 2,500, 200 and a txtStdDed of 50,000,
    // From1819 stores 52,700; the older layouts store 2,700 and do not read txtStdDed.
    Currency incomeCharge = amount(QStringLiteral("txtEntAllowance")) + amount(QStringLiteral("txtPtax"));
    if (layout == Layout::From1819)
        incomeCharge += amount(QStringLiteral("txtStdDed"));
    out << ColumnValue { QStringLiteral("IncomeCharge"), QVariant::fromValue(incomeCharge) };
    return out;
}

} // namespace amendara::salary
