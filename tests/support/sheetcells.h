#pragma once
// Cells of a workbook sheet made in a test, and sheets of such rows, for the imports that read a sheet: a text, a
// number, a date as a spreadsheet program holds it (its serial day number beside it).

#include "workbook/workbook.h"

#include <QMap>
#include <memory>

namespace amendara::test {

inline workbook::Cell textCell(const QString &text)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Text;
    c.text = text;
    return c;
}

inline workbook::Cell numberCell(double number)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Number;
    c.number = number;
    return c;
}

inline workbook::Cell dateCell(const QDate &date)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Date;
    c.date = date;
    c.number = double(QDate(1899, 12, 30).daysTo(date));
    return c;
}

// A data row by column (1 = A); a column not given is an empty cell.
using SheetRow = QMap<int, workbook::Cell>;

// A workbook of one sheet: `heading` in A1, the rows from row 2.
inline std::unique_ptr<workbook::Workbook> bookOf(const QString &sheetName, const QList<SheetRow> &rows,
                                                  const QString &heading = QStringLiteral("Action"))
{
    auto b = std::make_unique<workbook::Workbook>();
    workbook::Sheet &sheet = b->addSheet(sheetName);
    sheet.set(1, 1, textCell(heading));
    for (int i = 0; i < rows.size(); ++i) {
        for (auto it = rows[i].begin(); it != rows[i].end(); ++it)
            sheet.set(i + 2, it.key(), it.value());
    }
    return b;
}

} // namespace amendara::test
