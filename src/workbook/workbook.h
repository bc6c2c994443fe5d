#pragma once
// Workbooks read for the imports: .xls (BIFF, through FreeXL) and .xlsx (Office Open XML, through libzip and
// QXmlStreamReader). A workbook is read whole into memory when opened, within fixed bounds, so that a damaged
// or hostile file is refused with a message instead of exhausting the machine. Nothing here knows of
// statements: rows and columns are counted from 1 as a spreadsheet program shows them.

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace workbook {

enum class CellKind { Empty, Number, Date, Text, Boolean };

struct Cell
{
    CellKind kind = CellKind::Empty;
    double number = 0; // Number, Boolean (0/1), Date (the serial day number)
    QString text; // Text
    QDate date; // Date
    // Zeros a number is shown with on the left, from a number format such as "0000000" (.xlsx only: an .xls
    // reader is not told a cell's format).
    int zeroPaddedWidth = 0;

    bool isEmpty() const { return kind == CellKind::Empty || (kind == CellKind::Text && text.isEmpty()); }
    // The value as the text a spreadsheet program shows for it, the same on every machine: numbers with a
    // point and no thousands separators or exponent ("1250.5", "-3"), integers padded as their format pads them
    // ("0510308"), dates as dd/MM/yyyy, booleans as TRUE/FALSE, text as stored.
    QString valueAsText() const;
    // An identifier held in a number cell (a BSR code, a serial) written with the leading zeros the spreadsheet
    // program dropped, up to `digits` digits: 510308 with 7 digits is "0510308". Other cells as valueAsText().
    QString identifierText(int digits) const;
    // The cell as a number, as the spreadsheet's SUM counts it: numbers and dates; text and empty cells are 0.
    double numericValue() const;
};

class Sheet
{
public:
    QString name() const { return m_name; }
    // The used range's last row and column (0 for an empty sheet).
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    // The cell at a 1-based row and column; an empty cell outside the used range.
    const Cell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).valueAsText(); }
    // Row 1, the column headers, as text up to the used range's last column.
    QStringList headers() const;
    // The spreadsheet's SUM over one column from `firstRow` to `lastRow` (numbers and dates; text ignored).
    double columnSum(int column, int firstRow, int lastRow) const;
    // The last row of the data under the header row: the row before the first, from row 2 down, whose cell in
    // `column` is empty (1 when row 2's is).
    int lastFilledRow(int column) const;

    // For the readers.
    explicit Sheet(QString name)
        : m_name(std::move(name))
    {
    }
    void set(int row, int column, Cell cell);

private:
    QString m_name;
    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<std::vector<Cell>> m_rows; // m_rows[row - 1][column - 1], rows as long as their last cell
};

// How much of a file is read at most. A workbook past them is refused as a whole.
struct Limits
{
    qint64 maxFileBytes = 256LL * 1024 * 1024; // on disk
    qint64 maxUnpackedBytes = 512LL * 1024 * 1024; // all the parts of an .xlsx read, unpacked
    int maxRows = 1048576; // per sheet, as a spreadsheet program allows
    int maxColumns = 16384;
    qint64 maxCells = 20'000'000; // filled cells in the whole workbook
    int maxSheets = 1024;
};

class Workbook
{
public:
    // Opens an .xls or .xlsx (told apart by the file's first bytes, not its name). Null, with a message for the
    // user in `error`, when the file cannot be read, is not a workbook, is damaged or passes a limit.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error, const Limits &limits = Limits());

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    const Sheet &sheet(int index) const { return *m_sheets.at(size_t(index)); }
    // The sheet of that name (compared without regard to letter case, as a spreadsheet program compares sheet
    // names); null when there is none.
    const Sheet *sheet(const QString &name) const;
    // The sheet the workbook was saved on, which opens first; the first sheet where the file does not record
    // it (an .xls read here).
    int activeSheetIndex() const { return m_active; }

    // For the readers.
    Sheet &addSheet(const QString &name);
    void setActiveSheetIndex(int index) { m_active = index; }

private:
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    int m_active = 0;
};

// The two readers, for the fuzz targets and tests; Workbook::open picks one. Each throws ReadError.
struct ReadError
{
    QString message;
};
[[noreturn]] inline void refuse(const QString &message)
{
    throw ReadError { message };
}
std::unique_ptr<Workbook> readXlsx(const QString &path, const Limits &limits);
// The .xls reader library can crash on a damaged file, so readXls runs it in a process of its own (the
// program amendara-xlsread beside the running one, which calls runXlsReader): a crash refuses the file instead
// of ending Amendara. readXlsInProcess is the reader itself, for that process and the fuzz target.
std::unique_ptr<Workbook> readXls(const QString &path, const Limits &limits);
std::unique_ptr<Workbook> readXlsInProcess(const QString &path, const Limits &limits);
int runXlsReader(const QStringList &arguments);
// Where the reader program is; by default amendara-xlsread in the running program's folder.
void setXlsReaderProgram(const QString &path);

// A spreadsheet serial day number (1900 date system, with its phantom 29 February 1900, or the 1904 system) as
// a date; invalid for a number no date can have.
QDate serialToDate(double serial, bool system1904 = false);
// Whether a number format shows a date: the built-in date formats 14-22 and 45-47, or a format code with day,
// month or year parts outside quotes and brackets.
bool isDateFormat(int formatId, const QString &code);

} // namespace workbook
