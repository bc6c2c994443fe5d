#pragma once
// Cells of a workbook sheet made in a test, and sheets of such rows, for the imports that read a sheet: a text, a
// number, a date as a spreadsheet program holds it (its serial day number beside it).

#include "workbook/workbook.h"

#include <QMap>
#include <QVariant>
#include <limits>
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

// A date cell of a serial of the 1900 count, as a number typed into a cell formatted as a date is (1 shown
// "01/01/1900").
inline workbook::Cell serialDateCell(double serial)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Date;
    c.number = serial;
    c.date = workbook::serialToDate(serial);
    return c;
}

inline workbook::Cell booleanCell(bool value)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Boolean;
    c.number = value ? 1 : 0;
    return c;
}

// A number cell whose format shows it as a percentage (0.1 shown "10%").
inline workbook::Cell percentCell(double number)
{
    workbook::Cell c = numberCell(number);
    c.percent = true;
    return c;
}

// A date cell whose serial no calendar day has (day 0, the 1900 count's 29/02/1900, past 31/12/9999).
inline workbook::Cell noDateCell(double serial)
{
    workbook::Cell c;
    c.kind = workbook::CellKind::Date;
    c.number = serial;
    return c;
}

// A formula cell saved without its result, as a script that writes workbooks leaves it.
inline workbook::Cell unsavedFormulaCell()
{
    workbook::Cell c;
    c.kind = workbook::CellKind::UnsavedFormula;
    return c;
}

// A cell from a test table's value: a double a number cell (NaN and the infinities as a file holds them), a Cell
// itself, anything else a text cell.
inline workbook::Cell cellOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return numberCell(value.toDouble());
    if (value.metaType() == QMetaType::fromType<workbook::Cell>())
        return value.value<workbook::Cell>();
    return textCell(value.toString());
}

// The error values a spreadsheet program writes.
inline const char *const kErrorCodes[] = { "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A" };

// The cell of an error value as the .xlsx reader reads it from a workbook LibreOffice Calc saved
// (tests/workbook/xlsxfixtures/formulas-libreoffice.xlsx, column B); a text cell of the code where it reads none.
inline workbook::Cell errorCell(const QString &code)
{
    static const std::unique_ptr<workbook::Workbook> book
        = workbook::Workbook::open(qEnvironmentVariable("AMENDARA_SOURCE_DIR")
                                       + QStringLiteral("/tests/workbook/xlsxfixtures/formulas-libreoffice.xlsx"),
                                   nullptr);
    for (int row = 1; book && row <= book->sheet(0).rowCount(); ++row)
        if (book->sheet(0).cell(row, 2).text == code)
            return book->sheet(0).cell(row, 2);
    return textCell(code);
}

// A cell that holds no value, and why an import refuses it in any column: NaN and the infinities as a file holds
// them, a date cell of a serial no calendar day has, a formula whose result was never saved as `formula` gives one (by
// default such a cell of a sheet made in memory; a test that writes a workbook passes the formula it writes and drops
// the result of), and every error value (a test that writes a workbook writes the cell's error as a formula's result,
// see testworkbook.h).
struct NoValueCell
{
    const char *name;
    QVariant cell; // see cellOf
    QString why;
};
inline QList<NoValueCell> noValueCells(const QVariant &formula = QVariant::fromValue(unsavedFormulaCell()))
{
    const auto number
        = [](const char *written) { return QStringLiteral("\"%1\" is not a number").arg(QLatin1String(written)); };
    QList<NoValueCell> cells { { "NaN", std::numeric_limits<double>::quiet_NaN(), number("NAN") },
                               { "INF", std::numeric_limits<double>::infinity(), number("INF") },
                               { "-INF", -std::numeric_limits<double>::infinity(), number("-INF") },
                               { "unsaved formula", formula,
                                 QStringLiteral("it holds a formula whose result was never saved: open the workbook "
                                                "in a spreadsheet program and save it there as .xlsx first") },
                               { "no calendar day", QVariant::fromValue(noDateCell(60)),
                                 QStringLiteral("\"60\" is not a date (dd/mm/yyyy)") } };
    for (const char *code : kErrorCodes)
        cells.append({ code, QVariant::fromValue(errorCell(QLatin1String(code))),
                       QStringLiteral("it holds the error %1").arg(QLatin1String(code)) });
    return cells;
}

// Amounts as a sheet may hold them and the amount each stands for, in ten-thousandths, read alike by every amount
// column of every import: the minus sign U+2212 as a minus, digits grouped the Indian way, an exponent, a leading
// point, and the text and the number 0.00015 rounded alike. A negative one is taken only where the column takes a
// negative (see negativeRefusal).
struct AmountCell
{
    const char *name;
    QVariant cell; // see cellOf
    qint64 raw;
};
inline QList<AmountCell> amountCells()
{
    const QString minus(QChar(0x2212));
    return { { "U+2212 minus", QString(minus + QStringLiteral("1250")), -12500000 },
             { "text -50.00", QStringLiteral("-50.00"), -500000 },
             { "number -50 shown (50.00)", -50.0, -500000 },
             { "Indian grouping", QStringLiteral("6,00,000.00"), 6000000000 },
             { "exponent with U+2212", QString(QStringLiteral("1e") + minus + QStringLiteral("3")), 10 },
             { "leading point with U+2212", QString(minus + QStringLiteral(".5")), -5000 },
             { "text 0.00015", QStringLiteral("0.00015"), 2 },
             { "number 0.00015", 0.00015, 2 } };
}
// Why a column that takes no negative refuses `cell`.
inline QString negativeRefusal(const workbook::Cell &cell)
{
    return QStringLiteral("\"%1\" is negative; the column takes no amount below 0").arg(cell.asWritten());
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
