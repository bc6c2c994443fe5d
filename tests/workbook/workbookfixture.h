#pragma once
// Workbooks for the reader tests: the same small content as .xlsx (written with libxlsxwriter) and as .xls
// (written by make_xls.py with Debian's python3-xlwt), and hand-made .xlsx parts for damaged files.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace workbookfixture {

using Parts = QList<QPair<QString, QByteArray>>;

// Sheets "Welcome" (G3 "26Q"), "Data" (saved as the active sheet) and "Empty". Data: headers in row 1
// (Action, PAN, BSR, Amount, Date, Flag); row 2 Add / ABCPE1234F / "0510308" as text / 1250.5 / 15/06/2023 /
// TRUE; row 3 Modify / - / 510308 as a number (shown "0510308" in the .xlsx) / -3 (a formula's result, saved as a
// spreadsheet program saves it) / "not a date"; row 4
// D "12 text"; row 5 Delete. Empty when the file cannot be made, with the reason in `error`.
QString makeXlsx(const QString &dir, QString *error);
QString makeXls(const QString &dir, QString *error);
// One sheet "Shared" whose column A shows one shared string of `length` characters on `rows` rows, with the row
// number in column B.
QString makeSharedStringXls(const QString &dir, int rows, int length, QString *error);
// One sheet "Long" whose column A holds a text of 20,000 characters "x", "after", one of 32,767 "y", "end".
QString makeLongTextXls(const QString &dir, QString *error);
// A compound file holding the named streams (an .xlsx saved with a password is one, holding its package
// encrypted).
QByteArray compoundFile(const Parts &streams);
// The .xls at `path` rewritten as saved with a password: a FILEPASS record after the globals' BOF, the sheet
// offsets moved past it. False when it cannot be done.
bool addFilePass(const QString &path);

// A BIFF record of `type` holding `body`.
QByteArray biffRecord(quint16 type, const QByteArray &body);
// The little-endian bytes of a number, for record bodies.
QByteArray le16(quint16 value);
QByteArray le32(quint32 value);
// The body of a cell record at a 0-based row and column, with cell format `xf`, then `rest`.
QByteArray cellBody(int row, int column, const QByteArray &rest, quint16 xf = 0);
// A compound file holding the smallest .xls of one worksheet "Sheet1": its globals' records after the BOF are
// `globals` (then the sheet entry), the sheet's records between its BOF and EOF are `cells`. A BIFF5 (Excel 5/95)
// workbook where `biff5`: its stream is "Book" and its texts 8-bit.
QByteArray xlsOf(const QByteArray &cells, const QByteArray &globals = QByteArray(), bool biff5 = false);

// The parts of the smallest .xlsx with one sheet "Sheet1" whose A1 holds `cellXml` (a <c> element).
Parts minimalXlsx(const QByteArray &cellXml);
// Writes the parts as a zip; each part stored or deflated.
QString writeZip(const QString &path, const Parts &parts);

// A part of `head`, then `piece` `repeats` times, then `tail`: made while the zip is written, never held whole, so
// that a test can write a tiny zip of a part far larger than the memory it may take.
struct RepeatedPart
{
    QString name;
    QByteArray head, piece;
    qint64 repeats = 0;
    QByteArray tail;
};
// Writes the parts and the repeated one as a zip, deflated.
QString writeZip(const QString &path, const Parts &parts, const RepeatedPart &large);

} // namespace workbookfixture
