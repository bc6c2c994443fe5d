// .xls (BIFF): the sheets chosen are read from the workbook stream (xlsglobals.cpp) and handed on through a
// sink, each text once.

#include "xlssink.h"

#include <QHash>

#include <algorithm>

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

// The texts handed on, by index, and which of them cells still show, so that what both sides hold for texts is
// bounded by the texts the cells show, not by every text ever shown (one cell may show each of a million shared
// strings in turn). A shared string's index is counted by the cells that name it; one no cell names any more is
// dead, and kept (a cell that shows it again names it again) until the dead texts take more than a few megabytes
// beside the live ones: then they are let go, and their indexes handed on again with the next texts shown (the
// other side holds what it was given at an index until then). Texts of a cell's own and errors' texts have
// indexes of their own that are never let go (see readXlsCells).
class SentTexts
{
public:
    SentTexts(XlsSink &sink, MemoryBudget &budget)
        : m_sink(sink)
        , m_budget(budget)
    {
    }
    // A new index for a text that is never let go.
    qint32 handOn(const QString &text)
    {
        const qint32 index = newIndex(-1, 0);
        m_sink.text(index, text);
        return index;
    }
    // The index that names shared string `shared`, handed on first where the other side does not hold it.
    qint32 shared(qint32 shared, const XlsStream &stream)
    {
        const auto it = m_byShared.constFind(shared);
        if (it != m_byShared.cend())
            return *it;
        const QString text = stream.sharedString(shared);
        const qint32 index = newIndex(shared, qint64(sizeof(QString)) + textBytes(text));
        m_sink.text(index, text);
        m_byShared.insert(shared, index);
        // A new text counts as dead until a cell names it.
        m_deadBytes += m_slots[size_t(index)].bytes;
        return index;
    }
    // A cell at `key` now names shared text `index` (-1: it shows no shared string).
    void place(quint64 key, qint32 index)
    {
        if (index >= 0)
            named(index, +1);
        qint32 before = -1;
        if (key > m_frontier) {
            // Cells come row by row, left to right: one past those before holds nothing yet.
            m_frontier = key;
            if (index >= 0) {
                grow(m_orderedKeys, key);
                grow(m_orderedTexts, index);
            }
        } else if (const auto at = std::lower_bound(m_orderedKeys.begin(), m_orderedKeys.end(), key);
                   at != m_orderedKeys.end() && *at == key) {
            qint32 &held = m_orderedTexts[size_t(at - m_orderedKeys.begin())];
            before = held;
            held = index;
        } else {
            const auto other = m_others.find(key);
            if (other != m_others.end()) {
                before = *other;
                if (index >= 0) {
                    *other = index;
                } else {
                    m_others.erase(other);
                    m_budget.release(kOtherBytes);
                }
            } else if (index >= 0) {
                m_budget.charge(kOtherBytes);
                m_others.insert(key, index);
            }
        }
        if (before >= 0)
            named(before, -1);
    }
    // A sheet's cells are all read: no cell of it is set again, and the texts they show stay.
    void sheetDone()
    {
        m_budget.release(qint64(m_orderedKeys.capacity()) * qint64(sizeof(quint64) + sizeof(qint32))
                         + kOtherBytes * m_others.size());
        m_orderedKeys = {};
        m_orderedTexts = {};
        m_others.clear();
        m_frontier = 0;
    }

private:
    static constexpr qint64 kOtherBytes = 32;
    static constexpr qint64 kDeadAllowance = 4 << 20;
    struct Slot
    {
        qint32 shared = -1; // the shared string held at this index; -1 for a text never let go, -2 for none
        qint32 cells = 0;
        qint64 bytes = 0; // what the text takes, on either side
    };

    template<typename T> void grow(std::vector<T> &items, T item)
    {
        if (items.size() == items.capacity()) {
            const size_t more = std::max<size_t>(1024, items.capacity());
            m_budget.charge(qint64(more * sizeof(T)));
            items.reserve(items.capacity() + more);
        }
        items.push_back(item);
    }
    qint32 newIndex(qint32 shared, qint64 bytes)
    {
        qint32 index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = qint32(m_slots.size());
            m_budget.charge(qint64(sizeof(Slot)) + kOtherBytes); // the slot and its entry in m_byShared
            m_slots.push_back({});
        }
        m_slots[size_t(index)] = Slot { shared, 0, bytes };
        return index;
    }
    void named(qint32 index, int change)
    {
        Slot &slot = m_slots[size_t(index)];
        if (slot.cells == 0 && change > 0)
            m_deadBytes -= slot.bytes, m_liveBytes += slot.bytes;
        slot.cells += change;
        if (slot.cells == 0) {
            m_liveBytes -= slot.bytes;
            m_deadBytes += slot.bytes;
            if (m_deadBytes > kDeadAllowance + m_liveBytes)
                sweep();
        }
    }
    void sweep()
    {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.shared >= 0 && slot.cells == 0) {
                m_byShared.remove(slot.shared);
                slot = Slot { -2, 0, 0 };
                m_free.push_back(qint32(i));
            }
        }
        m_deadBytes = 0;
    }

    XlsSink &m_sink;
    MemoryBudget &m_budget;
    QHash<qint32, qint32> m_byShared; // shared string -> index, for those the other side holds
    std::vector<Slot> m_slots; // by index
    std::vector<qint32> m_free;
    qint64 m_liveBytes = 0, m_deadBytes = 0;
    // The cells of the sheet being read that name a shared text, by row << 32 | column: those that came in order
    // (sorted), and those that did not.
    quint64 m_frontier = 0;
    std::vector<quint64> m_orderedKeys;
    std::vector<qint32> m_orderedTexts;
    QHash<quint64, qint32> m_others;
};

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
    SentTexts texts(sink, budget);
    QHash<QString, qint32> errorText;
    qint32 ownText = -1;
    QString lastOwnText;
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
                text = texts.shared(shared, stream);
            } else if (cell.kind == CellKind::Error) {
                const auto it = errorText.constFind(cell.text);
                text = it != errorText.constEnd() ? *it : errorText.insert(cell.text, texts.handOn(cell.text)).value();
                cell.text.clear();
            } else if (cell.kind == CellKind::Text) {
                if (ownText < 0) {
                    ownText = texts.handOn(cell.text);
                    lastOwnText = cell.text;
                } else if (cell.text != lastOwnText) {
                    // Let go of the text before first, so that the sink sees whether a cell still holds it.
                    lastOwnText = cell.text;
                    sink.text(ownText, lastOwnText);
                }
                text = ownText;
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
