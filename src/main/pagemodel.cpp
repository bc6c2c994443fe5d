/*
 * Serves one page of a challan's deductee rows to a Qt item view while holding only a few blocks
 * of rows in memory. showPage counts the page in one pass and notes the key before each block;
 * cells are then fetched through blockOf, which reads a block from the store on demand and reuses
 * the least recently used one when the cache is full. sort swaps key order for a list of rowids,
 * and blocks are read by rowid from then on. Marks are looked up by row serial and must be set
 * after showPage, which clears them.
 */
#include "main/pagemodel.h"

#include "main/correction.h"

#include <QDate>
#include <QFont>
#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace amendara {

namespace {

// Stands for a database null in the number and serial vectors. Being the smallest qint64, it sorts
// before every other number in an ascending integer sort without special handling.
constexpr qint64 kNull = std::numeric_limits<qint64>::min();

} // namespace

// Rows of the page from `first` on, row by row: the numbers of a row side by side in `numbers`, the end of each
// text of a row in `textEnds` (a text starts where the one before it ends), the texts' bytes in `bytes`.
struct PageModel::Block
{
    // -1 matches no row, so blockOf never finds a block that has not been read or whose read
    // failed.
    int index = -1;
    int first = 0; // view row of the block's first row
    // Value of m_clock when blockOf last fetched the block; the smallest one marks the block to
    // reuse.
    quint64 lastUse = 0;
    std::vector<qint64> rowIds;
    std::vector<qint64> serials; // Null as kNull
    std::vector<qint64> numbers;
    std::vector<quint32> textEnds;
    QByteArray bytes;

    int rows() const { return int(rowIds.size()); }
    void clear()
    {
        rowIds.clear();
        serials.clear();
        numbers.clear();
        textEnds.clear();
        bytes.clear();
    }
    // Works on one running list of ends for the whole block. With two texts per row and the texts
    // "ab", "", "cde", the ends are 2, 2, 5: row 1, slot 0 is entry 2 and spans bytes 2 to 5. The
    // view points into bytes, so it is valid only until the block is cleared or refilled.
    QByteArrayView text(int row, int slot, int perRow) const
    {
        const std::size_t i = std::size_t(row) * std::size_t(perRow) + std::size_t(slot);
        const quint32 begin = i == 0 ? 0 : textEnds[i - 1];
        return QByteArrayView(bytes.constData() + begin, qsizetype(textEnds[i] - begin));
    }
};

// Resolves each requested column against the field registry, which decides how its values are
// stored, sorted and shown. A column the registry does not list for the deductee table is refused
// with an exception.
PageModel::PageModel(StatementStore &store, const QList<PageColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
    for (const PageColumn &spec : columns) {
        Column c;
        c.spec = spec;
        const QByteArray key = spec.column.toLatin1();
        const fields::Field *field = nullptr;
        for (const fields::Field &f : fields::tableInfo(fields::Table::Deductee).fields) {
            if (f.submitted && key == f.submitted) {
                field = &f;
                break;
            }
        }
        if (!field)
            throw std::invalid_argument("not a Tran column of the registry");
        c.type = field->type;
        // Texts and numbers are slotted separately, as they live in separate vectors. Columns of
        // text, currency, text get slots 0, 0, 1, and the two counters end as 2 and 1, the strides
        // used to find a row's cells.
        c.slot = c.type == fields::Type::Text ? m_textColumns++ : m_numberColumns++;
        c.marked = key == "DDSrNo" || key == "PartyName" || key == "DedDt";
        c.isName = key == "PartyName";
        m_columns.push_back(std::move(c));
        // Kept in the same order as m_columns, because appendRow finds column i of the model at
        // result column i + 2.
        m_sourceColumns << spec.column;
    }
}

// Defined here because Block is a complete type only in this file, and destroying the owned blocks
// needs it complete.
PageModel::~PageModel() = default;

// m_recent points into m_blocks, so the two must be reset together. Call this whenever the order
// or the set of rows changes, since a block is recognised by its index alone.
void PageModel::dropBlocks()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_recent = nullptr;
}

void PageModel::clear()
{
    beginResetModel();
    m_period.clear();
    m_rowCount = 0;
    m_blockAfter.clear();
    m_blockAfter.shrink_to_fit();
    m_sortedRowIds.clear();
    m_sortedRowIds.shrink_to_fit();
    dropBlocks();
    m_marks.clear();
    endResetModel();
}

// Block boundaries and the keys in m_blockAfter depend on the block size, so the page is cleared
// first and showPage must be called again. The lower limit of 1 keeps the division in blockOf
// valid and leaves it at least one block to reuse.
void PageModel::setCacheShape(int blockRows, int blocks)
{
    clear();
    m_blockRows = std::max(1, blockRows);
    m_cachedBlocks = std::max(1, blocks);
}

int PageModel::cachedRows() const
{
    int rows = 0;
    for (const auto &b : m_blocks)
        rows += b->rows();
    return rows;
}

// Leaves m_blockAfter with at least one entry, the key before the page, even when the page is
// empty. A sort order from the page before is discarded, so rows start in key order.
void PageModel::showPage(const QString &period, const DeducteeKey &start, int pageSize)
{
    beginResetModel();
    m_period = period;
    m_rowCount = 0;
    m_blockAfter.assign(1, start);
    m_sortedRowIds = {};
    dropBlocks();
    m_marks.clear();
    // One pass over the challan's index (rowid and DDSrNo only): the row count, and the key before each block.
    if (pageSize > 0) {
        platform::db::Statement st = m_store.deducteePage(period, start, pageSize, {});
        int n = 0;
        while (st.next()) {
            // With blocks of 4 and 10 rows, keys are noted after rows 4 and 8, giving three
            // blocks. With exactly 8 rows the last key starts a block that has no rows, which
            // rowOfRowId has to rule out.
            if (++n % m_blockRows == 0)
                m_blockAfter.push_back(StatementStore::keyOf(st));
        }
        m_rowCount = n;
    }
    endResetModel();
}

// Packs a value into 64 bits according to its type: raw currency units, a Julian day, the bits of
// a double, or the integer itself. cellText and sort must undo exactly this packing.
qint64 PageModel::numberOf(fields::Type type, const platform::db::Statement &st, int column)
{
    if (st.isNull(column))
        return kNull;
    switch (type) {
    case fields::Type::Currency:
        return st.currency(column).raw();
    case fields::Type::Date: {
        const QDate d = st.date(column);
        return d.isValid() ? d.toJulianDay() : kNull;
    }
    case fields::Type::Rate:
        return std::bit_cast<qint64>(st.real(column));
    default:
        return st.int64(column);
    }
}

// Expects the rowid in result column 0, DDSrNo in column 1 and the source columns from 2 on. Each
// row must add exactly one entry per column to numbers or textEnds, or the slots of the rows after
// it shift.
void PageModel::appendRow(Block &block, const platform::db::Statement &st) const
{
    block.rowIds.push_back(st.int64(0));
    block.serials.push_back(st.isNull(1) ? kNull : st.int64(1));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        const int col = int(i) + 2;
        if (c.type == fields::Type::Text) {
            // The engine's bytes as they are: a QString is made only when the cell is shown.
            if (const char *utf8 = st.utf8(col))
                block.bytes.append(utf8, st.bytes(col));
            // Recorded for a null text too: the end then equals the one before it, which reads
            // back as an empty text.
            block.textEnds.push_back(quint32(block.bytes.size()));
        } else {
            block.numbers.push_back(numberOf(c.type, st, col));
        }
    }
}

// Fills the block with exactly the number of rows the page count promises, whatever the store
// returns, so that row lookups stay within the vectors.
void PageModel::readBlock(Block &block, int index) const
{
    block.clear();
    block.index = index;
    block.first = index * m_blockRows;
    // The last block may be short: with 10 rows in blocks of 4, block 2 starts at row 8 and holds
    // min(4, 2) = 2 rows.
    const int rows = std::min(m_blockRows, m_rowCount - block.first);
    block.rowIds.reserve(std::size_t(rows));
    block.serials.reserve(std::size_t(rows));
    block.numbers.reserve(std::size_t(rows) * std::size_t(m_numberColumns));
    block.textEnds.reserve(std::size_t(rows) * std::size_t(m_textColumns));
    if (m_sortedRowIds.empty()) {
        // In key order one query reads the block, starting from the key noted for it by showPage,
        // so no earlier rows need to be skipped.
        platform::db::Statement st
            = m_store.deducteePage(m_period, m_blockAfter[std::size_t(index)], rows, m_sourceColumns);
        while (st.next())
            appendRow(block, st);
    } else {
        // In sorted order the rows of a block are scattered over the page, so one statement is
        // rewound and bound anew for each rowid.
        platform::db::Statement st = m_store.deducteeRowQuery(m_sourceColumns);
        for (int row = block.first; row < block.first + rows; ++row) {
            const qint64 rowId = m_sortedRowIds[std::size_t(row)];
            st.rewind();
            st.bind(1, rowId);
            if (st.next()) {
                appendRow(block, st);
            } else {
                // Gone since the page was shown: the row keeps its rowid and shows nothing.
                block.rowIds.push_back(rowId);
                block.serials.push_back(kNull);
                block.numbers.insert(block.numbers.end(), std::size_t(m_numberColumns), kNull);
                block.textEnds.insert(block.textEnds.end(), std::size_t(m_textColumns), quint32(block.bytes.size()));
            }
        }
    }
    // Rows removed since the page was counted leave empty rows at the block's end until it is shown again.
    while (block.rows() < rows) {
        block.rowIds.push_back(0);
        block.serials.push_back(kNull);
        block.numbers.insert(block.numbers.end(), std::size_t(m_numberColumns), kNull);
        block.textEnds.insert(block.textEnds.end(), std::size_t(m_textColumns), quint32(block.bytes.size()));
    }
}

// Returns null for a row outside the page and lets read errors through. Though const, it changes
// the cache: the next call may refill the returned block with other rows, so don't keep the
// pointer across calls.
const PageModel::Block *PageModel::blockOf(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const int index = row / m_blockRows;
    // Neighbouring cells mostly ask for the same block. Its lastUse needs no update here, as it
    // already holds the newest stamp.
    if (m_recent && m_recent->index == index)
        return m_recent;
    Block *found = nullptr;
    for (const auto &b : m_blocks) {
        if (b->index == index) {
            found = b.get();
            break;
        }
    }
    if (!found) {
        if (int(m_blocks.size()) < m_cachedBlocks) {
            // Blocks are held by pointer, so growing the vector does not move them and m_recent
            // stays valid.
            m_blocks.push_back(std::make_unique<Block>());
            found = m_blocks.back().get();
        } else {
            // The least recently used block goes; its storage is reused.
            found = std::min_element(m_blocks.begin(), m_blocks.end(), [](const auto &a, const auto &b) {
                        return a->lastUse < b->lastUse;
                    })->get();
        }
        try {
            readBlock(*found, index);
        } catch (...) {
            // A half-read block must not be found later as if it were whole. It keeps its old
            // lastUse, so it stays among the first to be reused.
            found->clear();
            found->index = -1;
            m_recent = nullptr;
            throw;
        }
    }
    found->lastUse = ++m_clock;
    m_recent = found;
    return found;
}

// For callers that need a real row: a row outside the page throws here, where blockOf returns
// null.
const PageModel::Block &PageModel::needBlockOf(int row) const
{
    const Block *block = blockOf(row);
    if (!block)
        throw std::out_of_range("no such row in the list");
    return *block;
}

qint64 PageModel::rowIdAt(int row) const
{
    const Block &b = needBlockOf(row);
    return b.rowIds[std::size_t(row - b.first)];
}

std::optional<qint64> PageModel::serialAt(int row) const
{
    const Block &b = needBlockOf(row);
    const qint64 v = b.serials[std::size_t(row - b.first)];
    return v == kNull ? std::nullopt : std::optional<qint64>(v);
}

// Returns -1 when the row is not on the page. In sorted order it searches the rowid list; in key
// order it works out the block from the row's key and may read that block from the store, so it
// can throw.
int PageModel::rowOfRowId(qint64 rowId) const
{
    // After clear() m_blockAfter is empty, so this test must come before front() is used below.
    if (m_rowCount == 0)
        return -1;
    if (!m_sortedRowIds.empty()) {
        const auto it = std::find(m_sortedRowIds.begin(), m_sortedRowIds.end(), rowId);
        return it == m_sortedRowIds.end() ? -1 : int(it - m_sortedRowIds.begin());
    }
    // The block whose range of keys holds the row's key, then the row within it.
    const std::optional<DeducteeKey> key = m_store.deducteeKey(m_period, rowId);
    // Keys at or before the page's start belong to an earlier page. The test also guarantees that
    // lower_bound does not return begin(), so stepping back by one is valid.
    if (!key || !(m_blockAfter.front() < *key))
        return -1;
    // Picks the last noted key strictly below the row's key. A noted key is that of the last row
    // of the block before: with blocks of 4, the fourth row's key equals the second entry,
    // lower_bound stops there, and the step back gives block 0.
    const auto after = std::lower_bound(m_blockAfter.begin(), m_blockAfter.end(), *key) - 1;
    const int index = int(after - m_blockAfter.begin());
    // Rejects keys past the page's end, including the empty block noted when the row count is a
    // multiple of the block size.
    if (index * m_blockRows >= m_rowCount)
        return -1;
    const Block &b = needBlockOf(index * m_blockRows);
    for (int i = 0; i < b.rows(); ++i) {
        if (b.rowIds[std::size_t(i)] == rowId)
            return b.first + i;
    }
    return -1;
}

// Replaces all marks. A mark whose mode is none of the three takes the colour of the mark before
// it in the list, or black at the start, so the order of the list matters: Updated followed by
// another mode gives blue twice.
void PageModel::setMarks(const QList<DeducteeMark> &marks)
{
    m_marks.clear();
    QColor previous(Qt::black);
    for (const DeducteeMark &m : marks) {
        QColor colour = previous;
        switch (m.mode) {
        case CorrectionMode::Updated:
            colour = QColor(0, 0, 255);
            break;
        case CorrectionMode::Deleted:
            colour = QColor(255, 0, 0);
            break;
        case CorrectionMode::Added:
            colour = QColor(255, 0, 255);
            break;
        default:
            break;
        }
        previous = colour;
        m_marks.insert(m.ddSrNo, Mark { colour, m.mode, m.partyName });
    }
    // The whole page is announced, since rows that lost their mark must be repainted as well as
    // those that gained one.
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         { Qt::DisplayRole, Qt::ForegroundRole, Qt::FontRole });
}

QString PageModel::cellText(const Column &c, const Block &block, int row) const
{
    const int r = row - block.first;
    if (c.type == fields::Type::Text)
        return QString::fromUtf8(block.text(r, c.slot, m_textColumns));
    // Rows lie one after another: with 3 number columns, row 2 of the block and slot 1 is entry 2
    // * 3 + 1 = 7.
    const qint64 v = block.numbers[std::size_t(r) * std::size_t(m_numberColumns) + std::size_t(c.slot)];
    if (v == kNull)
        return QString();
    switch (c.type) {
    case fields::Type::Currency:
        return displayText(QVariant::fromValue(platform::Currency::fromRaw(v)));
    case fields::Type::Date:
        return displayText(QDate::fromJulianDay(v));
    case fields::Type::Rate:
        return displayText(std::bit_cast<double>(v));
    default:
        return QString::number(v);
    }
}

// Unlike data(), throws for a row or column outside the page and passes on read errors, so a
// caller can tell a failure from an empty cell.
QString PageModel::text(int row, int column) const
{
    const Column &c = m_columns.at(std::size_t(column));
    return cellText(c, needBlockOf(row), row);
}

int PageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int PageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const Column &c = m_columns[std::size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.spec.alignment);
    // Other roles are turned away before blockOf, so they cause no read from the store.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::FontRole)
        return QVariant();
    const Block *block = nullptr;
    try {
        block = blockOf(index.row());
    } catch (const std::exception &) {
        return QVariant(); // a paint shows an empty cell rather than end the program
    }
    if (!block)
        return QVariant();
    const Mark *mark = nullptr;
    if (!m_marks.isEmpty() && (c.marked || role == Qt::DisplayRole)) {
        const qint64 serial = block->serials[std::size_t(index.row() - block->first)];
        auto it = m_marks.constFind(serial);
        // A null serial carries no mark, even if the lookup finds an entry for that value.
        if (serial != kNull && it != m_marks.constEnd())
            mark = &it.value();
    }
    switch (role) {
    case Qt::DisplayRole:
        // An added row shows the party name carried by its mark in place of the stored one. This
        // affects display only; text() and sort() use the stored value.
        if (mark && c.isName && mark->mode == CorrectionMode::Added)
            return mark->partyName;
        return cellText(c, *block, index.row());
    case Qt::ForegroundRole:
        if (mark && c.marked)
            return mark->colour;
        return QVariant();
    default: // Qt::FontRole
        if (mark && c.marked) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall through to the base class, which numbers the rows of the page from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].spec.header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[std::size_t(section)].spec.alignment);
    return QVariant();
}

// Sorts the whole page, not just the cached blocks: one query reads the column, the sorted rowids
// become the new order, and the blocks are dropped to be read again by rowid. It starts from key
// order each time, so an earlier sort has no influence on how equal values fall.
void PageModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || m_rowCount == 0)
        return;
    const Column &c = m_columns[std::size_t(column)];

    // The column of the whole page in key order, with each row's rowid.
    std::vector<qint64> rowIds, values;
    std::vector<quint32> textEnds;
    QByteArray bytes;
    rowIds.reserve(std::size_t(m_rowCount));
    {
        platform::db::Statement st
            = m_store.deducteePage(m_period, m_blockAfter.front(), m_rowCount, { c.spec.column });
        while (st.next()) {
            rowIds.push_back(st.int64(0));
            if (c.type == fields::Type::Text) {
                if (const char *utf8 = st.utf8(2))
                    bytes.append(utf8, st.bytes(2));
                textEnds.push_back(quint32(bytes.size()));
            } else {
                values.push_back(numberOf(c.type, st, 2));
            }
        }
    }
    const int n = int(rowIds.size());
    std::vector<int> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[std::size_t(i)] = i; // key order, which keeps equal values in the order of the page
    const bool ascending = order == Qt::AscendingOrder;
    if (c.type == fields::Type::Text) {
        // Finds a text by the ends on either side of it, as Block::text does, with one column per
        // row. Comparison is by UTF-8 bytes, so it depends on case: "Z" comes before "a".
        const auto text = [&](int r) {
            const quint32 begin = r == 0 ? 0 : textEnds[std::size_t(r) - 1];
            return QByteArrayView(bytes.constData() + begin, qsizetype(textEnds[std::size_t(r)] - begin));
        };
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            // Descending swaps the operands instead of reversing the result, which keeps equal
            // values in page order. For values 5, 3, 5 the rows come out as 1, 0, 2 ascending and
            // 0, 2, 1 descending.
            return ascending ? text(a).compare(text(b)) < 0 : text(b).compare(text(a)) < 0;
        });
    } else if (c.type == fields::Type::Rate) {
        // Rates must be compared as doubles, because the bit patterns of negative doubles run in
        // the opposite order as integers. Null becomes minus infinity to come first when
        // ascending, as in the other number columns.
        const auto value = [&](int r) {
            const qint64 v = values[std::size_t(r)];
            return v == kNull ? -std::numeric_limits<double>::infinity() : std::bit_cast<double>(v);
        };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return ascending ? value(a) < value(b) : value(b) < value(a); });
    } else {
        // Null (the smallest number) first when ascending.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const qint64 x = values[std::size_t(a)], y = values[std::size_t(b)];
            return ascending ? x < y : y < x;
        });
    }
    std::vector<qint64> sorted(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        sorted[std::size_t(i)] = rowIds[std::size_t(rows[std::size_t(i)])];

    if (n != m_rowCount) {
        // Rows came or went since the page was counted: the view starts again on the page as it is now.
        beginResetModel();
        // The row count changes, which a layout change cannot express to the view, so the model is
        // reset and its persistent indexes are lost.
        m_rowCount = n;
        m_sortedRowIds = std::move(sorted);
        dropBlocks();
        endResetModel();
        return;
    }
    // Must be emitted before the persistent indexes are read, since views may save theirs as such
    // indexes in response.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the view's current row and selection) follow their rows.
    const QModelIndexList before = persistentIndexList();
    // Rowids are collected while the old order is still in place, because rowIdAt resolves a row
    // through m_sortedRowIds and the blocks.
    std::vector<qint64> beforeIds;
    beforeIds.reserve(std::size_t(before.size()));
    for (const QModelIndex &i : before) {
        // 0 is kept when the row cannot be read, so that one failed read does not stop the sort;
        // an id not found in the new order turns into an invalid index below.
        qint64 id = 0;
        try {
            id = rowIdAt(i.row());
        } catch (const std::exception &) {
        }
        beforeIds.push_back(id);
    }
    m_sortedRowIds = std::move(sorted);
    // Cached blocks still hold rows in the old order under the same indexes and would be served as
    // if current.
    dropBlocks();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = rowOfRowId(beforeIds[std::size_t(i)]);
        after << (row < 0 ? QModelIndex() : index(row, before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace amendara
