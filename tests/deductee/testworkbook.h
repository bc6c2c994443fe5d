#pragma once
// A cell of a test workbook written with libxlsxwriter: a QString is text, a double a number (NaN and the
// infinities as libxlsxwriter writes them), a QDate a date (in `dates`, a dd/mm/yyyy format of the workbook), a
// Formula a formula, a Formatted a number under its format, an error, date or boolean cell (workbook::Cell) an error
// value, a date's serial or TRUE/FALSE; an invalid value leaves the cell empty.

#include "workbook/workbook.h"
#include "zipparts.h"
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QVariant>

#include <xlsxwriter.h>

namespace deducteetest {

// A formula cell, saved with its result (see dropFormulaResults()).
struct Formula
{
    QString text;
    double result = 0;
};

// A number cell under a number format of its own (in a workbook given to writeCell).
struct Formatted
{
    double value = 0;
    QString code;
};

// `row` and `column` count from 1.
inline void writeCell(lxw_worksheet *sheet, int row, int column, const QVariant &v, lxw_format *dates,
                      lxw_workbook *book = nullptr)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (v.metaType() == QMetaType::fromType<Formatted>() && book) {
        lxw_format *format = workbook_add_format(book);
        format_set_num_format(format, v.value<Formatted>().code.toUtf8().constData());
        worksheet_write_number(sheet, r, c, v.value<Formatted>().value, format);
    } else if (v.metaType() == QMetaType::fromType<workbook::Cell>()
               && v.value<workbook::Cell>().kind == workbook::CellKind::Boolean) {
        worksheet_write_boolean(sheet, r, c, v.value<workbook::Cell>().number != 0, nullptr);
    } else if (v.typeId() == QMetaType::Double) {
        worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
    } else if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        lxw_datetime when { d.year(), d.month(), d.day(), 0, 0, 0 };
        worksheet_write_datetime(sheet, r, c, &when, dates);
    } else if (v.metaType() == QMetaType::fromType<Formula>()) {
        const Formula f = v.value<Formula>();
        worksheet_write_formula_num(sheet, r, c, f.text.toUtf8().constData(), nullptr, f.result);
    } else if (v.metaType() == QMetaType::fromType<workbook::Cell>()
               && v.value<workbook::Cell>().kind == workbook::CellKind::Error) {
        // An error value, as a formula of one error and its result (see savedBySpreadsheet()).
        const QByteArray code = v.value<workbook::Cell>().text.toUtf8();
        worksheet_write_formula_str(sheet, r, c, code.constData(), nullptr, code.constData());
    } else if (v.metaType() == QMetaType::fromType<workbook::Cell>()
               && v.value<workbook::Cell>().kind == workbook::CellKind::Date) {
        // A date cell as its serial under the date format, whether a calendar has its day or not.
        worksheet_write_number(sheet, r, c, v.value<workbook::Cell>().number, dates);
    } else if (v.isValid()) {
        worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
    }
}

// The .xlsx at `path` as a script that writes workbooks leaves it: its formulas without their saved results (but
// for the error values written as formulas).
inline bool dropFormulaResults(const QString &path)
{
    return amendara::test::rewriteParts(path, [](const QByteArray &name, QByteArray &part) {
        if (!name.startsWith("xl/worksheets/sheet"))
            return false;
        // Every "</f><v>...</v>": libxlsxwriter writes each formula's result so. An error value stays.
        for (qsizetype f = part.indexOf("</f><v>"); f >= 0; f = part.indexOf("</f><v>", f + 4)) {
            const qsizetype end = part.indexOf("</v>", f);
            if (end < 0)
                break;
            if (part.mid(f + 7, 1) == "#")
                continue;
            part.remove(f + 4, end + 4 - (f + 4));
        }
        return true;
    });
}

} // namespace deducteetest
