#pragma once
// Statement files and workbooks for the wizard's tests: records of a 2005-06 statement built field by field,
// and workbooks with the wizard's sheets.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace wizardfixture {

// A record of `highest` + 1 fields, all empty but those given (index -> value).
QString record(int highest, const QMap<int, QString> &fields);

// A validated header: 16 fields, "FH", the type "R" or "C", the TAN, the batch count, a validation stamp.
QString header(const QString &type, const QString &tan, const QString &batches = QStringLiteral("1"),
               bool stamped = true);
// A batch header of 2005-06 (53 fields): form, correction type (empty for a regular statement), old and new
// TAN, quarter and deductor name; `years` overrides the assessment and financial years.
QString batch(const QString &form, const QString &type, const QString &quarter, const QString &oldTan = QString(),
              const QString &newTan = QString(), const QString &assessYear = QStringLiteral("200607"),
              const QString &finYear = QStringLiteral("200506"));
// A challan record (39 fields) with its serial, section, amount and date (ddmmyyyy).
QString challan(int serial, const QString &section = QStringLiteral("94C"),
                const QString &amount = QStringLiteral("1000.00"), const QString &date = QStringLiteral("15062005"));
// A deductee record (30 fields) with its serial, PAN and name.
QString deductee(int serial, const QString &pan, const QString &name);

// A regular statement of Form 26Q, quarter Q2, TAN "MUMA12345B", deductor "ACME LTD", with two challans,
// the first with three deductees.
QStringList regularStatement();

// A correct row of a CHALLAN sheet: the serial, section 94C, TDS `amount` making the total, a cheque, a BSR code, a
// date of deposit, a challan number, no book entry, no mode, NIL indicator "N".
QStringList challanRow(int serial, const QString &amount = QStringLiteral("1000"));

// Writes the lines (CRLF) to `path`; false when it cannot.
bool writeLines(const QString &path, const QStringList &lines);

// One sheet of a workbook: its name, a header row of `columns` titles ("C1".."Cn") and the rows below it.
struct SheetSpec
{
    QString name;
    int columns = 0;
    QList<QStringList> rows; // texts; a text that reads as a number is written as a number
};
// Writes an .xlsx of these sheets; the empty text when it cannot, with the reason in `error`.
QString makeWorkbook(const QString &path, const QList<SheetSpec> &sheets, QString *error = nullptr);

} // namespace wizardfixture
