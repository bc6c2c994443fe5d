/*
 * Builds the test data for the wizard's tests in two forms: statement text with fields parted by
 * carets, and Excel workbooks. The functions for single statement lines name only the fields they
 * fill and leave the padding to record; regularStatement strings those lines together in file
 * order, and writeLines puts such a list on disk. For the workbook route, challanRow gives the
 * cells of one correct row, which a test may alter by index, and makeWorkbook writes sheets of
 * such rows under generated headings. Nothing is shared between calls, so each result depends on
 * its arguments alone.
 */
#include "wizardfixture.h"

#include "workbook/workbookwriter.h"

#include <QFile>

namespace wizardfixture {

// Fields count from 0 to highest inclusive, and those not in the map come out empty, so the line
// has exactly highest carets. For example, highest 3 with fields 0 = "1" and 2 = "x" gives
// "1^^x^". A field numbered above highest is dropped without notice.
QString record(int highest, const QMap<int, QString> &fields)
{
    QStringList f;
    for (int i = 0; i <= highest; ++i)
        f << fields.value(i);
    return f.join(u'^');
}

QString header(const QString &type, const QString &tan, const QString &batches, bool stamped)
{
    QMap<int, QString> f { { 0, QStringLiteral("1") },
                           { 1, QStringLiteral("FH") },
                           { 2, QStringLiteral("NS1") },
                           { 3, type },
                           { 4, QStringLiteral("20012006") },
                           { 5, QStringLiteral("1") },
                           { 6, QStringLiteral("D") },
                           { 7, tan },
                           { 8, batches } };
    // Only the contents of fields 9 and 10 change; the line has 16 fields with or without the
    // stamp.
    if (stamped) {
        f[9] = QStringLiteral("FVU");
        f[10] = QStringLiteral("1.8");
    }
    return record(15, f);
}

QString batch(const QString &form, const QString &type, const QString &quarter, const QString &oldTan,
              const QString &newTan, const QString &assessYear, const QString &finYear)
{
    return record(52,
                  { { 0, QStringLiteral("2") },
                    { 1, QStringLiteral("BH") },
                    { 2, QStringLiteral("1") },
                    { 4, form },
                    { 5, type },
                    { 11, oldTan },
                    { 12, newTan },
                    { 15, assessYear },
                    { 16, finYear },
                    { 17, quarter },
                    { 18, QStringLiteral("ACME LTD") },
                    { 52, QStringLiteral("1") } });
}

// The amount fills fields 21 and 26 alike, so the two agree. The challan number in field 11 is the
// serial after two zeros and not a fixed width: 1 gives 001, 12 gives 0012.
QString challan(int serial, const QString &section, const QString &amount, const QString &date)
{
    return record(38,
                  { { 0, QStringLiteral("3") },
                    { 1, QStringLiteral("CD") },
                    { 2, QStringLiteral("1") },
                    { 3, QString::number(serial) },
                    { 11, QStringLiteral("00%1").arg(serial) },
                    { 15, QStringLiteral("0510308") },
                    { 17, date },
                    { 20, section },
                    { 21, amount },
                    { 26, amount },
                    { 35, QStringLiteral("123456") },
                    { 38, QStringLiteral("1") } });
}

// The amounts and dates are the same in every deductee; tests tell them apart by serial, PAN and
// name.
QString deductee(int serial, const QString &pan, const QString &name)
{
    return record(29,
                  { { 0, QStringLiteral("4") },
                    { 1, QStringLiteral("DD") },
                    { 4, QString::number(serial) },
                    { 9, pan },
                    { 12, name },
                    { 16, QStringLiteral("100.00") },
                    { 21, QStringLiteral("5000.00") },
                    { 22, QStringLiteral("01072005") },
                    { 23, QStringLiteral("02072005") } });
}

// Order carries meaning: a deductee line names no challan and belongs to the challan line before
// it. Challan 1 has three deductees and challan 2 has one, whose serial starts at 1 again.
QStringList regularStatement()
{
    return { header(QStringLiteral("R"), QStringLiteral("MUMA12345B")),
             batch(QStringLiteral("26Q"), QString(), QStringLiteral("Q2")),
             challan(1),
             deductee(1, QStringLiteral("ABCPE1234F"), QStringLiteral("RAVI KUMAR")),
             deductee(2, QStringLiteral("ABCPE1235F"), QStringLiteral("SITA DEVI")),
             deductee(3, QStringLiteral("ABCPE1236F"), QStringLiteral("JOHN MATHEW")),
             challan(2, QStringLiteral("94J"), QStringLiteral("250.00"), QStringLiteral("07092005")),
             deductee(1, QStringLiteral("ABCPE1237F"), QStringLiteral("ASHA RAO")) };
}

// Tests overwrite cells by position, for example 9 for the BSR code and 16 for the NIL flag, so
// inserting or removing a cell here shifts what they change. The amount stands in cells 2 and 7.
QStringList challanRow(int serial, const QString &amount)
{
    return { QString::number(serial),
             "94C",
             amount,
             "",
             "",
             "",
             "",
             amount,
             "123456",
             "0510308",
             "15/06/2005",
             "12345",
             "N",
             "",
             "",
             "",
             "N",
             "",
             "",
             "",
             "" };
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    // WriteOnly empties an existing file, so nothing of an earlier one remains.
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &l : lines)
        f.write(l.toLatin1() + "\r\n");
    return true;
}

// Returns the path, or an empty string on failure with the reason in error if the caller passed
// one. On success error is not touched.
QString makeWorkbook(const QString &path, const QList<SheetSpec> &sheets, QString *error)
{
    workbook::WorkbookWriter w(path);
    if (!w.begin()) {
        if (error)
            *error = w.error();
        return QString();
    }
    for (const SheetSpec &spec : sheets) {
        const int s = w.addSheet(spec.name);
        for (int c = 1; c <= spec.columns; ++c)
            w.writeText(s, 1, c, QStringLiteral("C%1").arg(c));
        // Row 1 holds the headings, so data starts at row 2. Rows and columns count from 1 here,
        // while the cells of a row count from 0.
        int r = 2;
        for (const QStringList &row : spec.rows) {
            for (int c = 0; c < row.size(); ++c) {
                bool number = false;
                const double v = row.at(c).toDouble(&number);
                // An empty cell is left out of the sheet altogether, not written as empty text.
                if (row.at(c).isEmpty())
                    continue;
                if (number && !row.at(c).startsWith(u' ') && !row.at(c).endsWith(u' '))
                    w.writeNumber(s, r, c + 1, v);
                else
                    w.writeText(s, r, c + 1, row.at(c));
            }
            ++r;
        }
    }
    if (!w.finish()) {
        if (error)
            *error = w.error();
        return QString();
    }
    return path;
}

} // namespace wizardfixture
