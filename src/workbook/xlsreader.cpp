// .xls (BIFF): the sheets chosen are read from the workbook stream (xlsglobals.cpp) and handed on through a
// sink, each text once.

#include "senttexts.h"

#include <QHash>

namespace workbook {

namespace {

// The worksheets of the workbook's sheet list (chart and macro sheets hold no cells to read), where their
// records begin, and the index among them of the tab selected when it was saved (the first when that tab is no
// worksheet).
QStringList worksheetNames(const XlsGlobals &globals, int *active, std::vector<quint32> *offsets)
{
    QStringList names;
    *active = 0;
    for (size_t i = 0; i < globals.sheets.size(); ++i) {
        if (globals.sheets[i].type != 0)
            continue;
        if (int(i) == globals.selectedTab)
            *active = int(names.size());
        names << globals.sheets[i].name;
        offsets->push_back(globals.sheets[i].offset);
    }
    return names;
}

} // namespace

void readXlsCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink)
{
    // What this side holds (the shared strings, the texts handed on) within the same budget the workbook has.
    MemoryBudget budget(limits.maxMemoryBytes);
    // Reading the sheet names alone reads no more of the globals than names them.
    XlsStream stream(path, limits, budget, selection.all || selection.active || !selection.names.isEmpty());
    const XlsGlobals &globals = stream.globals();
    if (globals.password || globals.encryptedPackage)
        refuse(QStringLiteral("it is protected by a password."));

    int active = 0;
    std::vector<quint32> offsets;
    const QStringList names = worksheetNames(globals, &active, &offsets);
    // A shared string is handed on before the first cell that shows it, and again only where no cell showed it
    // for a while (see SentTexts); an error's text once for all its cells. A cell's own text (a LABEL's, a
    // formula's) is handed on under one index, each replacing the one before, and only when it differs from it:
    // the other side holds it for the cells that show it, not for every record that ever set a cell.
    SentTexts texts(sink, budget, [&stream](qint32 shared) { return stream.sharedString(shared); });
    QHash<QString, qint32> errorText;
    qint64 cells = 0;
    for (qsizetype s = 0; s < names.size(); ++s) {
        const QString &name = names[s];
        const bool taken = selection.takes(name, s == active);
        sink.sheet(name, taken);
        if (!taken)
            continue;
        stream.readSheet(name, offsets[size_t(s)], [&](int row, int column, Cell cell, qint32 shared) {
            if (shared < 0 && cell.isEmpty())
                return; // a formula whose saved result is the empty text shows nothing
            if (++cells > limits.maxCells)
                refuse(QStringLiteral("it holds more cells than can be read."));
            qint32 text = -1;
            if (shared >= 0) {
                text = texts.shared(shared);
            } else if (cell.kind == CellKind::Error) {
                const auto it = errorText.constFind(cell.text);
                text = it != errorText.constEnd() ? *it : errorText.insert(cell.text, texts.handOn(cell.text)).value();
                cell.text.clear();
            } else if (cell.kind == CellKind::Text) {
                text = texts.own(cell.text);
                cell.text.clear();
            }
            texts.place(quint64(row) << 32 | quint32(column), shared >= 0 ? text : -1);
            sink.cell(row, column, std::move(cell), text);
        });
        texts.sheetDone();
    }
    sink.active(active);
}

BookSink::BookSink(const Limits &limits, bool xlsErrors)
    : m_book(std::make_unique<Workbook>())
    , m_budget(m_book->setMemoryBudget(limits.maxMemoryBytes))
    , m_xlsErrors(xlsErrors)
{
}

void BookSink::sheet(const QString &name, bool cellsRead)
{
    if (m_sheet)
        m_sheet->finish();
    m_budget.charge(128 + textBytes(name));
    m_sheet = &m_book->addSheet(name);
    m_sheet->setCellsRead(cellsRead);
}

// A text is new (the next index) or replaces one handed on before, for the cells named after. A text is charged
// once, whoever holds it: here, and by the cells that show it; whichever lets it go last gives its room back (a
// cell set again gives back a text no longer held here; see Sheet::set).
void BookSink::text(qint32 index, const QString &text)
{
    if (index < 0 || index > qint32(m_texts.size()))
        refuse(QStringLiteral("it is damaged."));
    m_budget.charge(textBytes(text));
    if (index < qint32(m_texts.size())) {
        QString &held = m_texts[size_t(index)];
        if (held.isDetached())
            m_budget.release(textBytes(held));
        held = text;
        return;
    }
    const size_t before = m_texts.capacity();
    m_texts.push_back(text);
    m_budget.charge(qint64(m_texts.capacity() - before) * qint64(sizeof(QString)));
}

void BookSink::cell(int row, int column, Cell cell, qint32 text)
{
    if (!m_sheet || (text < 0 && carriesText(cell.kind)) || (m_xlsErrors && text >= 0 && !carriesText(cell.kind))
        || text >= qint32(m_texts.size())
        || (m_xlsErrors && cell.kind == CellKind::Error && !m_texts[size_t(text)].startsWith(QLatin1Char('#'))))
        refuse(QStringLiteral("it is damaged."));
    if (text >= 0)
        cell.text = m_texts[size_t(text)];
    m_sheet->set(row, column, std::move(cell));
}

void BookSink::active(int index)
{
    m_book->setActiveSheetIndex(index);
}

std::unique_ptr<Workbook> BookSink::take()
{
    if (m_sheet)
        m_sheet->finish();
    m_sheet = nullptr;
    m_texts.clear();
    return std::move(m_book);
}

std::unique_ptr<Workbook> readXlsInProcess(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    BookSink sink(limits);
    readXlsCells(path, limits, selection, sink);
    return sink.take();
}

} // namespace workbook
