#pragma once
// What the three salary layouts share as data: which layout serves a statement, the statement at hand as the
// salary screens see it, the one conversion of an amount box's text, and the salary fields of the field
// registry as a layout shows them: the control that shows each column of Salary, how its text becomes the
// column's value, and in which layouts and years it is read and written.

#include "main/correction.h"
#include "main/fieldregistry.h"
#include "main/statementkind.h"
#include "platform/text.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace amendara::salary {

using platform::Currency;

// The generations of the salary annexure; each has a screen of its own design.
enum class Layout {
    Upto1213, // frmSalary: up to 2012-13
    From1314, // frmSalary1314: 2013-14 to 2017-18
    From1819, // frmSalary1819: from 2018-19
};

// The layout for the first year of a financial year (2018 for 2018-19); a year that is no number counts 0.
Layout layoutForYear(int startYear);
// The screen's form name ("frmSalary", "frmSalary1314", "frmSalary1819").
QString formName(Layout layout);

// The statement at hand, as the salary screens read it.
struct Context
{
    QString formNo; // "24Q"
    QString finYear; // "2023-2024"
    QString finYearCode; // "202324"
    QString quarter; // "Q1".."Q4"
    QDate finYearStart;
    QDate quarterEnd;
    QDate today;

    int startYear() const; // first four characters of the year code as a number, 0 when none
    int yearCode() const; // the year code as a number (202324), 0 when none
    int quarterNumber() const; // the value of the quarter from its second character on
    // The statement database has Salary.NewTaxRegime: Form 24Q from 2020-21, a quarter given.
    bool hasRegime() const;
    // The statement as the rules by form, year and quarter read it.
    StatementKind kind() const { return StatementKind::fromCodes(formNo, finYearCode, quarter); }
};
// The context of the open statement, from the statement settings and the clock.
Context statementContext();

// --- Amounts -------------------------------------------------------------------------------------------------

// The one reading of an amount box: an empty or blank text is 0; a plain decimal number (sign, digits, one
// point) is its exact amount; anything else is no amount (the record check refuses it).
std::optional<Currency> amountOf(const QString &text);

// --- Fields --------------------------------------------------------------------------------------------------
// The salary fields of the field registry as a layout shows them.

// How a box's content becomes the column's value (the registry's type and storage of the field).
enum class Store {
    Text, // the text as it stands (a list box's too)
    TextOrNull, // the text; Null when empty
    Amount, // amountOf the text
    Date, // the date box's date; Null when empty
    HigherRate, // the combo's text; "N" when empty
    Regime, // the inverse letter of the screen (see regimeToStore)
};

// The frame a box lies in; a refused box on a panel opens its panel.
using Panel = fields::Panel;

struct Field
{
    QString control; // object name on the screen
    QString column; // column of Salary
    Store store;
    Panel panel;
};

// The fields that a layout reads and writes for a statement of this context, in display order. Columns the
// statement's year lacks are left out (the other special allowance before 2023-24, the landlords and lenders
// before 2016-17, the regime outside the regime condition).
QList<Field> fieldsOf(Layout layout, const Context &context);
// The amount boxes of the layout whose columns the statement lacks (the other special allowance before
// 2023-24, which neither the statement database nor the correction file keeps): the screen does not offer
// them and a record shows them as 0, so no total counts them.
QStringList amountsOutside(Layout layout, const Context &context);
// The object name of a control of the table on this layout (the oldest layout names its PAN box txtEmpPAN).
QString controlName(Layout layout, const QString &control);

// The regime letter: the screen shows "Y" for a stored Null, empty or "N" and "N" for anything else; it
// stores "" for a screen "Y" or empty and "Y" for anything else.
QString regimeToScreen(const QVariant &stored);
// The text a regime box reports while neither a record nor the user has set it (its design-time text): it
// stores "Y", and the rebate check sets it no limit.
inline const QString kRegimeUntouched = QStringLiteral("cmbNewTaxRegime");
QString regimeToStore(const QString &screen);

// --- Rows and boxes ------------------------------------------------------------------------------------------

// The screen's boxes by control name: a text box's text, a combo's text ("" when nothing is chosen), a date
// box's text ("" when empty).
using Snapshot = QHash<QString, QString>;

// The texts that show a salary record on this layout (by control name), which the record check reads as it
// reads the screen's boxes: its values in force (the statement store reads a record's values on the submitted
// side; a record to be saved holds them on the corrected side). A Null amount shows "0", a Null text nothing;
// a value given as text shows as it stands.
Snapshot snapshotFromRecord(const CorrectionRecord &record, Layout layout, const Context &context);

struct ColumnValue
{
    QString column;
    QVariant value; // an amount as Currency, a date as QDate, Null as a null QVariant
};
// The columns a save writes from the boxes, IncomeCharge included, without the key and mark columns.
// Throws std::invalid_argument when an amount box holds no amount (the record check refuses that first).
QList<ColumnValue> columnsFromBoxes(const Snapshot &boxes, Layout layout, const Context &context);

} // namespace amendara::salary
