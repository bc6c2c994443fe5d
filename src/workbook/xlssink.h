#pragma once
// The .xls reader hands on what it reads through a sink: into a Workbook in this process, or as a stream of
// records to the process that asked (xlsisolated.cpp). A text is handed on once, before the first cell that
// shows it, and cells name it by its index.

#include "workbook.h"

namespace workbook {

class XlsSink
{
public:
    virtual ~XlsSink() = default;
    virtual void sheet(const QString &name, bool cellsRead) = 0;
    virtual void text(qint32 index, const QString &text) = 0;
    // `text` is the index of the cell's text for a text cell, else -1.
    virtual void cell(int row, int column, Cell cell, qint32 text) = 0;
    virtual void active(int index) = 0;
};

void readXlsCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink);

// Builds a Workbook, within the limits' memory budget, checking what it is handed as if it came from outside.
class BookSink : public XlsSink
{
public:
    explicit BookSink(const Limits &limits);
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
};

} // namespace workbook
