/*
 * Writes one sheet from a single column table, which gives the headings, the SELECT list and the
 * way each cell is written. The query returns its columns in table order without the computed
 * total, so reading a row means walking the table and the result side by side. A writer failure
 * ends in -1 with its error text, while a database error leaves as an exception.
 */
#include "deducteeexport.h"

#include "main/correction.h"
#include "platform/db/database.h"
#include "workbook/workbookwriter.h"

namespace amendara::deductee {

using workbook::CellStyle;

namespace {

// The columns of the workbook (1 = A) with their headings, the Tran column each shows and how.
enum class Kind { Identifier, Whole, Amount, Date, Rate };
struct Column
{
    int column;
    const char *heading;
    const char *tranColumn; // nullptr: the total tax (TDS + surcharge + cess)
    Kind kind;
};
// The order matters: "Total Tax" must follow the TDS, surcharge and cess entries, because it
// writes what has been summed by then. Sheet columns not listed, such as 5 and 6, get no heading
// and no value.
const Column kColumns[] = {
    { 1, "Deductee Sr. No.", "DDSrNo", Kind::Whole },
    { 2, "Challan Sr. No.", "Period", Kind::Identifier },
    { 3, "PAN Ref. No.", "PanRef", Kind::Identifier },
    { 4, "Glcd", "Glcd", Kind::Whole },
    { 7, "PAN of Deductee", "Pan", Kind::Identifier },
    { 9, "Name of Deductee", "PartyName", Kind::Identifier },
    { 11, "Section Code", "Section", Kind::Identifier },
    { 13, "Date of Payment/Credit", "DocDt", Kind::Date },
    { 15, "Amount Paid/Credited", "DocAmt", Kind::Amount },
    { 17, "TDS", "GrossAmt", Kind::Amount },
    { 19, "Surcharge", "SurAmt", Kind::Amount },
    { 21, "Education Cess", "EduCess", Kind::Amount },
    { 23, "Total Tax", nullptr, Kind::Amount },
    { 25, "Total Tax Deducted", "TdsAmt", Kind::Amount },
    { 27, "Date of Deduction", "DedDt", Kind::Date },
    { 29, "Rate of Deduction", "TdsRate", Kind::Rate },
    { 31, "Reason for Non/Lower Deduction", "SplSection", Kind::Identifier },
    { 33, "Certificate No.", "CertNo", Kind::Identifier },
};

// An amount as the number a workbook cell holds.
double asNumber(platform::Currency amount)
{
    // Both sides become double before the division, which keeps the fraction of a unit.
    return double(amount.raw()) / double(platform::Currency::Scale);
}

} // namespace

int exportChallanRows(platform::db::Database &db, const QString &period, const QString &path, QString *error)
{
    workbook::WorkbookWriter out(path);
    if (!out.begin()) {
        *error = out.error();
        return -1;
    }
    const int sheet = out.addSheet(QStringLiteral("Deductees"));
    QStringList selected;
    for (const Column &c : kColumns) {
        out.writeText(sheet, 1, c.column, QString::fromLatin1(c.heading), CellStyle::Heading);
        // Two characters wider than the heading, but at least 12: "Glcd" gets 12, the 30
        // characters of "Reason for Non/Lower Deduction" get 32.
        out.setColumnWidth(sheet, c.column, qMax<int>(12, int(qstrlen(c.heading)) + 2));
        if (c.tranColumn)
            selected << QStringLiteral("t.\"%1\"").arg(QLatin1String(c.tranColumn));
    }
    // The submitted rows of the challan, less the places of the deductees added in the correction.
    platform::db::Statement rows
        = db.prepare(QStringLiteral("SELECT %1 FROM Tran t WHERE t.Period = ?1 AND NOT EXISTS (SELECT 1 FROM RTran r"
                                    " WHERE r.Period = ?1 AND r.Mode = %2 AND r.DocNo = t.DocNo) ORDER BY t.rowid")
                         .arg(selected.join(QStringLiteral(", ")), modeSql(CorrectionMode::Added)));
    // One bind fills ?1 in the outer query and in the subquery.
    rows.bind(1, period);
    // The last sheet row written. It starts at the heading row, so the first deductee goes to row
    // 2.
    int row = 1;
    while (rows.next()) {
        ++row;
        int index = 0;
        platform::Currency tax; // summed exactly, written as a number once
        for (const Column &c : kColumns) {
            if (!c.tranColumn) {
                out.writeNumber(sheet, row, c.column, asNumber(tax), CellStyle::Amount);
                continue;
            }
            // Counts query columns, not table entries. "TdsAmt" is the fourteenth entry but has
            // index 12, since the total before it is not selected.
            const int i = index++;
            switch (c.kind) {
            case Kind::Identifier:
                // A null leaves the cell unwritten, which keeps it apart from an empty text or a
                // 0.
                if (!rows.isNull(i))
                    out.writeText(sheet, row, c.column, rows.text(i), CellStyle::Identifier);
                break;
            case Kind::Whole:
                if (!rows.isNull(i))
                    out.writeNumber(sheet, row, c.column, double(rows.int64(i)));
                break;
            case Kind::Rate:
                if (!rows.isNull(i))
                    out.writeNumber(sheet, row, c.column, rows.real(i));
                break;
            case Kind::Date:
                out.writeDate(sheet, row, c.column, rows.date(i));
                break;
            case Kind::Amount: {
                // An empty amount is 0, also in the total.
                const platform::Currency amount = rows.currency(i);
                // The sheet columns of TDS, surcharge and cess. Moving one of them in the table
                // means changing its number here, or it drops out of the total.
                if (c.column == 17 || c.column == 19 || c.column == 21)
                    tax += amount;
                out.writeNumber(sheet, row, c.column, asNumber(amount), CellStyle::Amount);
                break;
            }
            }
        }
    }
    // The rows count as exported only once this succeeds.
    if (!out.finish()) {
        *error = out.error();
        return -1;
    }
    // Takes off the heading row: three deductees end at row 4 and give 3. A challan without
    // submitted rows gives 0 and a workbook of headings alone.
    return row - 1;
}

} // namespace amendara::deductee
