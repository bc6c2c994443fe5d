#pragma once
// Workbooks read for the imports: .xls (BIFF, its workbook stream read through libgsf) and .xlsx (Office Open XML,
// through libzip; every part by a lean UTF-8 XML scanner of our own, QXmlStreamReader only wording the message for a
// part the scanner refuses). The sheets asked for are read when the workbook is opened, in a process of their own held
// by the kernel to a memory and a time ceiling, within fixed bounds and a memory budget counted as the cells are read,
// so that a damaged or hostile file is refused with a message instead of exhausting the machine. Cells are held
// sparsely (an empty cell takes no room, wherever the filled ones stand) and a shared string is held once however many
// cells show it. Nothing here knows of statements: rows and columns are counted from 1 as a spreadsheet program shows
// them.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace workbook {

// UnsavedFormula: a formula saved without its result (as a script that writes workbooks may leave it), or with a
// stand-in result its writer never worked out, which only a spreadsheet program can work out: the cell holds no
// value to read.
// Error: an error value (#N/A, #DIV/0!, #REF!, ...), held by the cell or saved as its formula's result; `text`
// holds it as the sheet shows it. It is no value either.
enum class CellKind { Empty, Number, Date, Text, Boolean, UnsavedFormula, Error };

struct Cell
{
    CellKind kind = CellKind::Empty;
    // Number, Boolean (0/1), Date (the serial day number). A number cell that holds no number (NaN, an infinity,
    // or a value no number reads from) has NaN or an infinity here.
    double number = 0;
    // Text; the error as the sheet shows it ("#N/A") for an error cell; for a number cell that holds no number, the
    // value as the file writes it ("NAN", "INF", "1e400"), where the file writes one.
    QString text;
    QDate date; // Date
    // Zeros a number is shown with on the left, from a number format such as "0000000" (the section of the format
    // that shows this number: see NumberFormat::describe).
    int zeroPaddedWidth = 0;
    // The number format shows the number as a percentage (0.1 as "10%"), in the section that shows this number.
    bool percent = false;
    // That section shows more than the number's digits (its zeros, grouping and decimals) and its own sign: text
    // of its own ("MUM"0000000 shows 1234 as "MUM0001234"), a currency however written ([$₹-4009]0, "Rs. "0,
    // ₹0, 0 €, or a currency or accounting format the workbook leaves to the reader's locale), a sign the number
    // does not have or a negative number without its own ((0), +0, 0;0), a time, a fraction, an exponent. The
    // sheet shows other than valueAsText() holds. A percentage is told by `percent` alone.
    bool shownWithText = false;

    bool isEmpty() const { return kind == CellKind::Empty || (kind == CellKind::Text && text.isEmpty()); }
    // A number cell whose value is no number: NaN or an infinity (which some programs write), or a text that
    // reads as no number.
    bool holdsNoNumber() const { return kind == CellKind::Number && !std::isfinite(number); }
    // The value as the text a spreadsheet program shows for it, the same on every machine: numbers to 15
    // significant digits (whole numbers to 2^53 in full, as LibreOffice Calc shows them) with a point and no thousands
    // separators or exponent ("1250.5", "-3", 2.0000000000000004 as "2"), whole numbers so shown padded as their format
    // pads them ("0510308", "-05"), dates as dd/MM/yyyy, booleans as TRUE/FALSE, text as stored. A number cell that
    // holds no number gives asWritten(); a formula without its result the empty text.
    QString valueAsText() const;
    // The value as the file holds it, for a message that quotes the cell: a number by the shortest digits that
    // give it back exactly ("0.9999999999999999", "1E+308", not the 15 digits a spreadsheet shows), one that holds
    // no number as the file writes it ("NAN", "INF", "-INF" where the file holds only the number); any other cell
    // as valueAsText().
    QString asWritten() const;
    // An identifier held in a number cell (a BSR code, a serial) written with the leading zeros the spreadsheet
    // program dropped, up to `digits` digits: 510308 with 7 digits is "0510308". Other cells as valueAsText().
    QString identifierText(int digits) const;
    // The cell as a number, as the spreadsheet's SUM counts it: numbers and dates; text and empty cells are 0.
    double numericValue() const;
};

// A workbook refused while it is read.
struct ReadError
{
    QString message;
    bool tooLarge = false; // past a bound of memory: the message is the plain "too large to be read"
};
[[noreturn]] inline void refuse(const QString &message)
{
    throw ReadError { message };
}
[[noreturn]] inline void refuseTooLarge()
{
    throw ReadError { QStringLiteral("it is too large to be read."), true };
}

// The memory a read may still take; charging past it refuses the workbook as too large.
class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 bytes)
        : m_left(bytes)
    {
    }
    void charge(qint64 bytes)
    {
        m_left -= bytes;
        if (m_left < 0)
            refuseTooLarge();
    }
    void release(qint64 bytes) { m_left += bytes; }
    qint64 left() const { return m_left; }

private:
    qint64 m_left;
};
// The room a text takes beside its cell.
inline qint64 textBytes(const QString &text)
{
    return text.isEmpty() ? 0 : 32 + 2 * text.size();
}

class Sheet
{
public:
    // A filled cell of a row and its column.
    struct Entry
    {
        int column = 0;
        Cell cell;
    };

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
    // The filled cells of a 1-based row, left to right (once the sheet is finished; see set()).
    std::span<const Entry> rowCells(int row) const;
    // Whether the sheet's cells were read; false for a sheet listed by name only (see SheetSelection).
    bool cellsRead() const { return m_cellsRead; }

    // For the readers and tests. Room taken by the cells is charged to `budget` when one is given.
    explicit Sheet(QString name, MemoryBudget *budget = nullptr)
        : m_name(std::move(name))
        , m_budget(budget)
    {
    }
    // Only the rows that hold a cell take room. Cells set row by row, left to right, are placed at once; a cell
    // set again is replaced where it stands; a cell set above or left of those already there (which a hostile file
    // may do on every row) is put in place by finish() at the latest, and is found meanwhile by a search. The
    // last value set for a cell counts.
    void set(int row, int column, Cell cell);
    void finish();
    void setCellsRead(bool read) { m_cellsRead = read; }

private:
    // Rows, and the cells of a row, are held in order of their number, most of them arriving in order: one past
    // the last is appended; one held already is found by a binary search and replaced; any other waits in a tail,
    // merged in once the tail is as long as the ordered part, so each costs O(log n) amortized and one set again
    // and again is held a bounded number of times.
    struct Row
    {
        std::vector<Entry> cells;
        quint32 ordered = 0; // cells[0, ordered) are in column order, each column once
        int number = 0;
    };
    void charge(qint64 bytes);
    // setInRow charges the cell's own text; placeInRow puts a cell whose text was charged already.
    void setInRow(Row &row, int column, Cell &&cell);
    void placeInRow(Row &row, int column, Cell &&cell);
    void mergeRow(Row &row);
    void mergeRows();

    QString m_name;
    MemoryBudget *m_budget = nullptr;
    bool m_cellsRead = true;
    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<Row> m_rows; // only the rows that hold a cell
    quint32 m_orderedRows = 0; // m_rows[0, m_orderedRows) are in row order, each row once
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
    // The longest token of an .xlsx part (a cell's text, a tag with its attribute values, a comment, a CDATA
    // section, a processing instruction), in bytes of UTF-8: past the 32767 characters a cell holds even when
    // each is written as a reference, and so what a parser holds of a part at once, whichever parser reads it. A
    // longer token refuses the workbook as too large.
    qint64 maxTokenBytes = 1024 * 1024;
    // Memory the read may take (cells, strings, the reader library's tables), past which the workbook is refused
    // as too large.
    qint64 maxMemoryBytes = 1LL << 30;
    // Ceilings the operating system holds the reader process to, whatever shape the file has: the memory it may
    // take past what it held when it started, and the processor time, in seconds. 0 sets each from the file's
    // size, with a floor, so that a plain workbook reads well inside them.
    qint64 readerMemoryBytes = 0;
    int readerSeconds = 0;
};

// Which sheets an open reads the cells of. Every sheet is listed by name; one not chosen has no cells.
struct SheetSelection
{
    bool all = true;
    bool active = false; // the sheet the workbook was saved on
    QStringList names; // compared without regard to letter case

    static SheetSelection everySheet() { return {}; }
    static SheetSelection namesOnly() { return { false, false, {} }; }
    bool takes(const QString &name, bool isActive) const;
};

class Workbook
{
public:
    // Opens an .xls or .xlsx (told apart by the file's first bytes, not its name). Null, with a message for the
    // user in `error`, when the file cannot be read, is not a workbook, is damaged or passes a limit.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error, const Limits &limits = Limits(),
                                          const SheetSelection &selection = SheetSelection());

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    const Sheet &sheet(int index) const { return *m_sheets.at(size_t(index)); }
    // The sheet of that name (compared without regard to letter case, as a spreadsheet program compares sheet
    // names); null when there is none.
    const Sheet *sheet(const QString &name) const;
    // The sheet the workbook was saved on, which opens first; the first sheet where the file does not record it.
    int activeSheetIndex() const { return m_active; }

    // For the readers.
    // The room the sheets' cells take is charged to the budget once one is set.
    Sheet &addSheet(const QString &name);
    void setActiveSheetIndex(int index) { m_active = index; }
    MemoryBudget &setMemoryBudget(qint64 bytes)
    {
        m_budget = std::make_unique<MemoryBudget>(bytes);
        return *m_budget;
    }

private:
    std::unique_ptr<MemoryBudget> m_budget;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    int m_active = 0;
};

// The readers. Workbook::open reads both formats in a process of its own (the program amendara-xlsread beside
// the running one, which calls runXlsReader), held to the limits' ceilings: a crash, a hang or a file that needs
// more than its size allows refuses the file instead of ending Amendara, and this process holds only the cells
// handed over. readXls and readXlsxIsolated read that way; readXlsx and readXlsInProcess are the readers
// themselves, for that process, the fuzz targets and tests. Each throws ReadError.
std::unique_ptr<Workbook> readXlsx(const QString &path, const Limits &limits,
                                   const SheetSelection &selection = SheetSelection());
std::unique_ptr<Workbook> readXlsxIsolated(const QString &path, const Limits &limits,
                                           const SheetSelection &selection = SheetSelection());
std::unique_ptr<Workbook> readXls(const QString &path, const Limits &limits,
                                  const SheetSelection &selection = SheetSelection());
std::unique_ptr<Workbook> readXlsInProcess(const QString &path, const Limits &limits,
                                           const SheetSelection &selection = SheetSelection());
int runXlsReader(const QStringList &arguments);
// Where the reader program is; by default amendara-xlsread in the running program's folder.
void setXlsReaderProgram(const QString &path);
// Called with the reader program's error output when it ends by a crash (the file is refused all the same); the
// fuzz target uses it to report the crash.
void setXlsReaderCrashHandler(std::function<void(const QByteArray &errorOutput)> handler);

// A spreadsheet serial day number (1900 date system, with its phantom 29 February 1900, or the 1904 system) as
// a date; invalid for a number no date can have.
QDate serialToDate(double serial, bool system1904 = false);
// What a number format shows a number as, for both readers; parse each format once. A format code is read as a
// spreadsheet program reads it: sections split at the ";" outside quotes and brackets, the first for positive
// numbers (and for all when it is the only one); locale tags ([$-4009], [$€-409]), colours ([Red]) and
// conditions ([>0]) show nothing of the number, nor do quoted ("...") or escaped (\x) literals, blanks (_x)
// and fills (*x). A format with no code of its own (a built-in id) is read by the code the id stands for.
struct NumberFormat
{
    bool date = false; // a date (see isDateFormat)
    // The first section's: the number times 100, followed by "%" (the built-in formats 9 and 10, or an unquoted
    // "%" in the code).
    bool percent = false;
    // The first section's: the digits a whole number is padded to with zeros on the left, when the section shows
    // zeros, maybe after digits shown only where the number has them and with thousands separators between them,
    // and maybe with text that holds no digit before or after them (0000000: 7, [$-4009]00: 2, #0000: 4,
    // 00,000: 5, "No. "00000: 5, 000"-"000: 0, 0000,: 0); else 0.
    int zeroPaddedWidth = 0;

    // Each section that shows numbers (the text section, "@", left out), and the condition that chooses it where
    // it carries one: op is '<', '>', '=', 'l' (<=), 'g' (>=), 'n' (<>), or 0 for none.
    struct Section
    {
        bool percent = false;
        bool literal = false; // more than the digits beside the number (see Cell::shownWithText)
        bool minus = false; // a "-" shown before the digits
        char op = 0;
        int zeroPaddedWidth = 0;
        double bound = 0;
    };
    std::array<Section, 3> sections {};
    int sectionCount = 0;
    // The section that shows `value` (-1 for none: the number is shown as in the general format).
    int sectionOf(double value) const;
    // Sets a number cell's percent, zeroPaddedWidth and shownWithText by the section that shows its number: a negative
    // number or 0 may have a section of its own, shown with the minus it writes (the first section's own too).
    void describe(Cell &cell) const;
};
NumberFormat numberFormat(int formatId, const QString &code);
// Whether a number format shows a date: the built-in date formats 14-17 and 22, or a format code with day,
// month or year parts outside quotes and brackets; a time of day alone ("h:mm", "hh:mm:ss AM/PM") or an elapsed
// time ("[h]:mm", "[mm]:ss") is no date.
bool isDateFormat(int formatId, const QString &code);

} // namespace workbook
