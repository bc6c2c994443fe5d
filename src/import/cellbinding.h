#pragma once
// A workbook row as a correction record: a binding table names, for one layout, which column feeds which
// field of the registry and how its cell is taken. The value is made of the field's type (an amount, a date,
// a number or a text), and a text longer than its column takes is refused, not cut.

#include "main/correction.h"
#include "main/statementkind.h"
#include "platform/text.h"
#include "workbook/columnletters.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace workbook {
struct Cell;
class Sheet;
} // namespace workbook

namespace amendara::imports {

// Every column of a number type (an amount, a rate, a whole number) reads its cell by one rule, however it takes
// it: a number cell as the sheet shows it; a text when it is wholly a number, with blanks at its ends, a sign ("-"
// or the minus sign U+2212), its digits maybe grouped by commas in the Indian or the international way
// ("1,25,000.00" is 125000), one point and maybe an exponent ("1.2E3"); any other cell refused, never read by its
// leading digits; a date cell, TRUE and FALSE are no numbers. A negative number is refused unless the binding takes
// one; a rate shown as a percentage is the percentage shown (10% is 10, and so is the text "10%"), and a percentage
// is no amount nor whole number; a date is a date cell or a text dd/mm/yyyy, never a number shown as a number. A
// number cell is its value, to 15 significant digits: the decimals of its format round only what the sheet shows
// (1000.5 shown "1,001" is 1000.5). A column taken as text takes a number cell only as the digits the sheet shows
// (padded with zeros and grouped as its format shows them), the same from every writer: a number whose format shows
// more (a sign the number lacks, a currency however written, a percentage, a time, a fraction, text of its own, as
// 1234 shown "MUM0001234") is refused, since what the sheet shows is not the number's text. A date column takes a
// text of blanks alone as an empty cell, as the sheet shows it.
enum class Take {
    Text, // the value as the text the cell shows (identifiers keep their leading zeros); an amount field gets the
          // amount's plain digits ("" for an empty cell)
    UpperCase, // the same text in capitals
    Number, // the number the cell shows (see above); an empty cell 0
    WholeNumber, // the number as Number takes it, a whole number of 32 bits (2, 2.0, 1e3; a number cell as its 15
                 // digits show it, so 2.0000000000000004 is 2); an empty cell 0; a fraction: refused
    Unchanged, // the cell's own value, converted by the field's type; an empty cell leaves the field Null
};

struct CellBinding
{
    int column; // 1 = A
    const char *key; // registry key of the field
    Take take;
    int width = 0; // longest text the column takes; 0: the registry field's width
    // An amount the screen's box may hold below 0 (a loss, a shortfall): a negative is taken. Else refused.
    bool negative = false;
};

using workbook::columnLetters;
// The number a text shows by the rule of every number column (see Take): none for a text that is not wholly a
// number, nor for one of blanks alone. amountInText: the same number as an exact amount, rounded to the
// ten-thousandth; none also beyond what an amount holds.
std::optional<double> numberInText(QStringView text);
std::optional<platform::Currency> amountInText(QStringView text);
// The amount a cell's number stands for, to the ten-thousandth; none for NaN, an infinity or a number beyond
// what an amount holds.
std::optional<platform::Currency> amountOf(double value);

// Why no value can be taken from `cell`, whatever column it stands in and however it is taken: a number cell that
// holds no number (NaN, an infinity) or a formula whose result was never saved. Empty when a value can be taken.
QString unreadableCell(const workbook::Cell &cell);

// The value `cell` gives `field` as `take` says; a null QVariant for an empty Unchanged cell. Empty `error`
// on success, else why the cell cannot be taken, quoting the cell as written (the caller names the row). A whole
// number field takes whole numbers only: a fraction is refused, never rounded.
QVariant takeCell(const workbook::Cell &cell, Take take, const fields::Field &field, QString *error,
                  bool negativeTaken = false);
// The same for the cell at `row`, `column` of `sheet`; throws RowsRefused naming the row and the column when it
// cannot be taken.
QVariant takeCellAt(const workbook::Sheet &sheet, int row, int column, Take take, const fields::Field &field,
                    bool negativeTaken = false);

// The cell at `row`, `column` for an import that reads it itself (the kind of a row, a challan's serial, a cell a
// row check reads); throws RowsRefused naming the row and the column when unreadableCell() refuses it.
const workbook::Cell &readableCell(const workbook::Sheet &sheet, int row, int column);
// The same for a column that reads the cell's text: also refused when its number format shows more than the
// number's digits (see Take).
const workbook::Cell &readableTextCell(const workbook::Sheet &sheet, int row, int column);
// Its text as the sheet shows it (Cell::valueAsText), on the terms of readableTextCell().
QString cellText(const workbook::Sheet &sheet, int row, int column);

// A binding table made ready for the rows of one sheet: each binding's field looked up once in the registry,
// the bindings whose field the statement does not have left out.
class RowBinding
{
public:
    // Years::Every also binds a field the statement's form has in other years only (its column is in the
    // statement database whatever the year).
    enum class Years { OfStatement, Every };
    RowBinding(fields::Table table, std::span<const CellBinding> bindings, const StatementKind &kind,
               Years years = Years::OfStatement);
    // Sets the corrected value of every binding from row `row` of `sheet` (record of the binding's table).
    // Throws RowsRefused naming the row when a cell cannot be taken or a text passes its width.
    void bind(CorrectionRecord &record, const workbook::Sheet &sheet, int row) const;

private:
    struct Bound
    {
        CellBinding binding;
        const fields::Field *field;
        int number; // the key's number in the table (fields::keyNumber)
    };
    fields::Table m_table;
    std::vector<Bound> m_bound;
};

// One row bound by a binding table made ready for it alone (RowBinding::bind), for table `record.table()`.
void bindRow(CorrectionRecord &record, const workbook::Sheet &sheet, int row, std::span<const CellBinding> bindings,
             const StatementKind &kind);

} // namespace amendara::imports
