#pragma once
// A cell of a test workbook written with libxlsxwriter: a QString is text, a double a number, a QDate a date
// (in `dates`, a dd/mm/yyyy format of the workbook); an invalid value leaves the cell empty.

#include <QDate>
#include <QVariant>
#include <xlsxwriter.h>

namespace deducteetest {

// `row` and `column` count from 1.
inline void writeCell(lxw_worksheet *sheet, int row, int column, const QVariant &v, lxw_format *dates)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (v.typeId() == QMetaType::Double) {
        worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
    } else if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        lxw_datetime when { d.year(), d.month(), d.day(), 0, 0, 0 };
        worksheet_write_datetime(sheet, r, c, &when, dates);
    } else if (v.isValid()) {
        worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
    }
}

} // namespace deducteetest
