#pragma once
// The field registry: for each pair of submitted and corrected tables, every field a screen shows or a
// correction stores, with its submitted column, its corrected column, its type and width, the object names of
// the screen's two boxes, and the statements (form, start year, quarter) that have it.
//
//   Deductor  Parameter / RParameter  one row; the screen shows the row in force in one box per field
//   Challan   Challan / RChallan      key Period; mode column RChallan.zEzaMode
//   Deductee  Tran / RTran            key Period + DDSrNo (DocNo names the row); mode column RTran.Mode
//   Salary    Salary                  marked in place: one column per field, mode column Salary.Mode;
//                                     the box names are those of the salary layout of the field's years, in
//                                     the order the screen fills them, each with its panel and storage
//
// Screens bind their boxes through the registry (find the control by name, fill it from the column), so a
// column is named once. Column names are fixed in code and safe to put into SQL text.

#include "main/statementkind.h"

#include <QList>
#include <QString>
#include <span>

class QWidget;

namespace amendara::fields {

enum class Table { Deductor, Challan, Deductee, Salary };

enum class Type {
    Text, // TEXT; `width` is the longest text the correction box takes (0: no limit)
    Currency, // INTEGER ten-thousandths (platform::Currency)
    Date, // ISO text, NULL when empty
    Rate, // REAL
    Integer, // INTEGER
};

// How a salary box's text becomes its column's value, beyond what the field's type says (a text as it stands and
// never Null, an amount, a date or Null).
enum class Storage {
    Plain,
    TextOrNull, // a text; Null when empty
    HigherRate, // a text; "N" when empty
    Regime, // the screen shows the inverse letter of the stored one
};

// The frame of the salary screen a box lies in; a refused box on a panel opens its panel. Other tables' fields
// keep the default.
enum class Panel { Details, TaxDetails, Exemptions, ChapterVIA, Additional };

// Forms a field is shown for, as a mask.
enum FormMask : unsigned {
    F24Q = 1,
    F26Q = 2,
    F27Q = 4,
    F27EQ = 8,
    AllForms = F24Q | F26Q | F27Q | F27EQ,
};
unsigned formBit(const QString &formNo); // 0 for an unknown form, which has only the fields of all forms

struct Field
{
    const char *key; // the name code asks for; unique within a table for any one statement
    const char *submitted; // column of the submitted table (Parameter, Challan, Tran, Salary); nullptr: none
    const char *corrected; // column of the corrected table (RParameter, RChallan, RTran); nullptr: none
    Type type = Type::Text;
    int width = 0; // Text: longest correction; 0: none given
    const char *submittedControl = nullptr; // object name of the box showing the submitted value; nullptr: none
    const char *correctedControl = nullptr; // object name of the correction box (the deductor's one box)
    int fromYear = 0; // first start year that has the field
    int toYear = 9999; // last start year that has it
    unsigned forms = AllForms;
    int fromQuarter = 0; // in each year from fromYear, quarters before this lack the field (0: none do)
    Panel panel = Panel::Details; // salary: the frame of its box
    Storage storage = Storage::Plain; // salary: how its box's text is stored

    // The statement has the field (form, year range and quarter).
    bool appliesTo(const StatementKind &kind) const;
};

struct TableInfo
{
    Table table;
    const char *submittedTable; // "Tran"
    const char *correctedTable; // "RTran"; equals submittedTable for Salary (marked in place)
    const char *modeColumn; // in the corrected table: "Mode", "zEzaMode"; nullptr for the deductor
    std::span<const Field> fields; // every entry, all years
};

const TableInfo &tableInfo(Table table);

// The fields of `table` that `kind` has, in registry order (the screen's top-to-bottom order). Made once for
// each table and kind; the list returned shares it.
QList<const Field *> fieldsFor(Table table, const StatementKind &kind);

// The keys of each table, numbered once for the run in registry order (a key registered for more than one layout
// has one number): a correction record keeps its values by these numbers, and a key's number is found from its
// text without a text of its own made for it.
constexpr int MaxKeys = 128; // no table has more keys
int keyCount(Table table);
// The number of `key` (compared exactly) in `table`; -1 for a key the table does not register.
int keyNumber(Table table, QLatin1StringView key);
int keyNumber(Table table, QStringView key);
// The key of a number, as a text made once.
const QString &keyText(Table table, int number);
// The first field registered with the key of a number: the one whose column and type a store reads and writes
// whatever the statement's year.
const Field &firstField(Table table, int number);

// The field of `table` with this key that `kind` has; nullptr when there is none.
const Field *findField(Table table, QLatin1StringView key, const StatementKind &kind);

// Limits the correction box (found below `form` by name) of every text field of `table` that `kind` has: no
// more characters than the field's width, and only characters a statement file can carry (Latin-1, and no
// "^", which parts its fields). The file would otherwise carry a text cut, changed or broken.
void limitTextBoxes(QWidget *form, Table table, const StatementKind &kind);

} // namespace amendara::fields
