#pragma once
// The readers hand on what they read through a sink as they read it: into a Workbook in this process (.xls), or
// as a stream of records to the process that asked (xlsisolated.cpp). A text is handed on before the first cell that
// shows it, and cells name it by its index. An index may be handed on again with another text (a cell's own text, sent
// under one reused index): the new text is what later cells naming it show.

#include "workbook.h"

#include <memory>

namespace workbook {

class XlsSink
{
public:
    virtual ~XlsSink() = default;
    virtual void sheet(const QString &name, bool cellsRead) = 0;
    virtual void text(qint32 index, const QString &text) = 0;
    // `text` is the index of the cell's text for a cell that holds one (a text, an error, a number of an .xlsx
    // written as a text), else -1.
    virtual void cell(int row, int column, Cell cell, qint32 text) = 0;
    virtual void active(int index) = 0;
};

// The kinds of cell that carry a text.
inline bool carriesText(CellKind kind)
{
    return kind == CellKind::Text || kind == CellKind::Error;
}

void readXlsCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink);
// An .xlsx's cells go out as its sheets are read (xlsxreader.cpp); an .xlsx's number cell may name a text.
void readXlsxCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink);

// Builds a Workbook, within the limits' memory budget, checking what it is handed as if it came from outside: an
// .xls's (`xlsErrors`) error cells show one of its error values, each beginning "#", and only text and error
// cells show a text; an .xlsx's error cells show what it holds, and a number cell may hold the text it is
// written as.
class BookSink : public XlsSink
{
public:
    explicit BookSink(const Limits &limits, bool xlsErrors = true);
    void sheet(const QString &name, bool cellsRead) override;
    void text(qint32 index, const QString &text) override;
    void cell(int row, int column, Cell cell, qint32 text) override;
    void active(int index) override;
    std::unique_ptr<Workbook> take();

private:
    std::unique_ptr<Workbook> m_book;
    MemoryBudget &m_budget;
    Sheet *m_sheet = nullptr;
    std::vector<QString> m_texts;
    bool m_xlsErrors = true;
};

// What an .xls's workbook globals say beside the cells: the sheets in tab order, the tab selected when it was
// saved, whether it is protected by a password. An .xlsx protected by a password is a compound file too (its
// package encrypted inside); `encryptedPackage` tells it.
struct XlsGlobals
{
    struct SheetEntry
    {
        QString name;
        int type = 0; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
        quint32 offset = 0; // of its records in the workbook stream
    };
    std::vector<SheetEntry> sheets;
    int selectedTab = 0;
    bool password = false;
    bool encryptedPackage = false;
};

// The workbook stream of an .xls (xlsglobals.cpp), opened with its globals read: the sheet list, the code page,
// what each cell format shows (a date, a percentage, zeros a whole number is padded to), the day count, the
// shared strings (charged to `budget`), and whether a spreadsheet program worked the formulas out when it saved.
// Where no cells are to be read (`cells` false) only the sheet list is read.
class XlsStream
{
public:
    XlsStream(const QString &path, const Limits &limits, MemoryBudget &budget, bool cells = true);
    ~XlsStream();
    XlsStream(const XlsStream &) = delete;
    XlsStream &operator=(const XlsStream &) = delete;

    const XlsGlobals &globals() const;
    qint32 sharedStringCount() const;
    QString sharedString(qint32 index) const;
    // The cells of the sheet named `name` whose records begin at `offset`, each handed to `cell` by row and column
    // (from 1) as the sheet shows it (a formula as the result it was saved with), a cell that shows a shared
    // string with that string's index and an empty text (else -1). A cell past the limits' rows or columns, or a
    // record that cannot be what it says, refuses the workbook; so do records that run into those of a sheet
    // read before, or begin among them, so that no record is read twice.
    void readSheet(const QString &name, quint32 offset,
                   const std::function<void(int row, int column, Cell cell, qint32 shared)> &cell);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace workbook
