/*
 * Holds the rows behind two table views and answers what each cell shows. The party list copies
 * names and PANs from a query into block pools, keeps Null and mark bits in a parallel flag vector
 * whose length is the row count, and notes whether the rows arrived strictly sorted. Marking
 * corrected parties then searches by halving or scans by hash, depending on that note. The grid
 * takes rows built by gridRows, and its mode and column count must be set first, since setting
 * them empties it. Methods that replace rows do so inside a model reset; marks and cell texts are
 * announced by dataChanged.
 */
#include "panmodels.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace amendara::pan {

namespace {

// The engine's order of texts: Null before any text, texts by their bytes.
int compareText(QByteArrayView a, bool aNull, QByteArrayView b, bool bNull)
{
    // Two Nulls give 0 and count as equal; a single Null gives -1 when it is a and 1 when it is b.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    // The bytes are compared as unsigned values, so UTF-8 letters outside ASCII come after the
    // ASCII ones.
    return std::string_view(a.data(), std::size_t(a.size())).compare(std::string_view(b.data(), std::size_t(b.size())));
}

// The hex forms beside these colours run blue, green, red, the reverse of QColor's arguments.
const QColor kMarked(0, 0, 255); // &H00FF0000
const QColor kValidPan(0, 255, 0); // &H0000FF00
const QColor kOtherPan(255, 192, 255); // &H00FFC0FF

QFont markedFont()
{
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

// --- Text pool ----------------------------------------------------------------------------------------------

void TextPool::append(const char *bytes, qsizetype size)
{
    // An address counts bytes over all blocks: its low 20 bits are the place in a block, the bits
    // above them the block's number.
    const quint64 previous = m_ends.empty() ? 0 : m_ends.back();
    quint64 start = previous;
    if (size > 0) {
        // With 6 bytes left in block 0 (previous = 1048570), a text of 10 starts at 1048576 and
        // those 6 stay unused. A text that fits in one block is thus never split, and at() can
        // return it as one view.
        if (quint64(size) > BlockSize - (previous & InBlock))
            start = (previous | InBlock) + 1;
        const quint64 end = start + quint64(size);
        // Ends are kept in 32 bits, so the addresses, skipped bytes included, stay below 4 GB. The
        // throw comes before any change and leaves the pool as it was.
        if (end > std::numeric_limits<quint32>::max())
            throw std::length_error("more text than a list holds");
        if (end > quint64(m_blocks.size()) << BlockBits) {
            // A text longer than a block that starts where no block was made yet leaves that block unused.
            while (m_blocks.size() < (start >> BlockBits))
                m_blocks.push_back(nullptr);
            // A text of 2.5 MB takes 3 blocks, allocated as one array so that its bytes lie side
            // by side; what is left of the last one serves later texts.
            const quint64 blocks = ((end - 1) >> BlockBits) - (start >> BlockBits) + 1;
            // Not filled with zeros: memory is only taken as the texts are written into it.
            m_owned.push_back(std::make_unique_for_overwrite<char[]>(blocks << BlockBits));
            for (quint64 b = 0; b < blocks; ++b)
                m_blocks.push_back(m_owned.back().get() + (b << BlockBits));
        }
        std::memcpy(m_blocks[start >> BlockBits] + (start & InBlock), bytes, std::size_t(size));
    }
    // An empty text also gets an end, equal to the previous one, so that a text's number stays
    // equal to its row.
    m_ends.push_back(quint32(start + quint64(size)));
}

// Works out the start by repeating the choice append() made. A moved text shows because the
// skipped bytes count too: between the ends 1048570 and 1048586 lie 16 bytes, more than the 6
// left, so the text starts at 1048576. The number must be below size(), and the view is good until
// clear().
QByteArrayView TextPool::at(std::size_t i) const
{
    const quint64 end = m_ends[i], previous = i == 0 ? 0 : m_ends[i - 1];
    const quint64 start = end - previous <= BlockSize - (previous & InBlock) ? previous : (previous | InBlock) + 1;
    if (start == end)
        return QByteArrayView();
    return QByteArrayView(m_blocks[start >> BlockBits] + (start & InBlock), qsizetype(end - start));
}

// m_blocks only borrows its pointers from m_owned; freeing those arrays ends the life of every
// view handed out before.
void TextPool::clear()
{
    m_ends.clear();
    m_blocks.clear();
    m_owned.clear();
}

// --- Party list ---------------------------------------------------------------------------------------------

PartyListModel::PartyListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void PartyListModel::clear()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

// Sends no signal, so it must run inside a reset, as clear() and list() do. The marks go too,
// since they live in the flags.
void PartyListModel::clearRows()
{
    // An empty list counts as sorted; list() can only turn this off again.
    m_inKeyOrder = true;
    m_names.clear();
    m_pans.clear();
    m_flags.clear();
    m_salRecNo.clear();
    m_salaryRowId.clear();
}

// The PAN decides only between equal names. Equal parties are not before one another, which mark()
// uses to recognise a match.
bool PartyListModel::Stored::before(const Stored &other) const
{
    const int names = compareText(name, nameNull, other.name, other.nameNull);
    return names != 0 ? names < 0 : compareText(pan, panNull, other.pan, other.panNull) < 0;
}

// Parties with equal keys must hash alike. The factor 31 keeps a name equal to its PAN from
// cancelling out in the XOR.
size_t PartyListModel::Stored::hash() const
{
    return qHash(name) ^ (qHash(pan) * 31) ^ (nameNull ? 1 : 0) ^ (panNull ? 2 : 0);
}

// The name "AB" with a Null PAN gives the bytes 02 'A' 'B' 00 01. The result owns its bytes, so
// mark() can keep it after the texts it came from are gone.
QByteArray PartyListModel::Stored::key() const
{
    QByteArray key;
    key.reserve(name.size() + pan.size() + 3);
    key += nameNull ? '\x01' : '\x02';
    key += name;
    key += '\0';
    key += panNull ? '\x01' : '\x02';
    key += pan;
    return key;
}

void PartyListModel::list(platform::db::Statement &parties, bool employees)
{
    beginResetModel();
    // Ends the reset on every way out, also when a full pool throws, so that attached views are
    // not left inside an open reset.
    struct EndReset
    {
        PartyListModel *model;
        ~EndReset() { model->endResetModel(); }
    } endReset { this };
    clearRows();
    while (parties.next()) {
        quint8 flags = 0;
        if (parties.isNull(0))
            flags |= NameNull;
        if (parties.isNull(1))
            flags |= PanNull;
        // The bytes are read after the text: that call makes the text of a value that is stored as a number.
        const char *name = parties.utf8(0);
        m_names.append(name, parties.bytes(0));
        const char *pan = parties.utf8(1);
        m_pans.append(pan, parties.bytes(1));
        // For other lists these vectors stay empty, which salRecNo() and salaryRowId() answer with
        // an empty text and 0.
        if (employees) {
            if (parties.isNull(2))
                flags |= SalRecNoNull;
            m_salRecNo.push_back(parties.int64(2));
            m_salaryRowId.push_back(parties.int64(3));
        }
        // The row counts only from here, as rowCount() is the size of this vector; a throw earlier
        // in the row leaves it out of the list.
        m_flags.push_back(flags);
        const int row = int(m_flags.size()) - 1;
        // stored() reads the flags, so this follows the push. A repeated party also clears
        // m_inKeyOrder, because before() is strict; the search by halving therefore runs only on
        // lists without duplicates, where one hit per party is enough.
        if (m_inKeyOrder && row > 0 && !stored(row - 1).before(stored(row)))
            m_inKeyOrder = false;
    }
}

void PartyListModel::mark(const QList<PartyKey> &corrected)
{
    if (corrected.isEmpty() || m_flags.empty())
        return;
    const int rows = rowCount();
    if (m_inKeyOrder) {
        // Each corrected party looked up where the order puts it.
        for (const PartyKey &k : corrected) {
            const QByteArray name = k.name.toUtf8(), pan = k.pan.toUtf8();
            // Only views the two byte arrays above, which must live as long as it does.
            const Stored party { name, pan, k.name.isNull(), k.pan.isNull() };
            int first = 0, count = rows;
            // Narrows down to the first row not before the party. With 5 rows and the party in row
            // 3: row 2 is before it, so first = 3 and count = 2; row 4 is not, so count = 1; row 3
            // is not, so count = 0 and first stays 3.
            while (count > 0) {
                const int half = count / 2;
                if (stored(first + half).before(party)) {
                    first += half + 1;
                    count -= half + 1;
                } else {
                    count = half;
                }
            }
            // The row found is the party only if neither comes before the other; first equals rows
            // when every row comes before it.
            if (first < rows && !party.before(stored(first)))
                m_flags[std::size_t(first)] |= Marked;
        }
    } else {
        // Most parties differ by hash alone; a matching hash is confirmed on the texts.
        QSet<QByteArray> keys;
        // A hash is computed on the views, while a key builds a new byte array, so keys are made
        // only for rows whose hash matches.
        QSet<size_t> hashes;
        for (const PartyKey &k : corrected) {
            const QByteArray name = k.name.toUtf8(), pan = k.pan.toUtf8();
            const Stored party { name, pan, k.name.isNull(), k.pan.isNull() };
            keys.insert(party.key());
            hashes.insert(party.hash());
        }
        // Every row is visited, so all rows of a repeated party are marked.
        for (int row = 0; row < rows; ++row) {
            const Stored party = stored(row);
            if (hashes.contains(party.hash()) && keys.contains(party.key()))
                m_flags[std::size_t(row)] |= Marked;
        }
    }
    // One signal covers the whole table however many rows were marked, even none.
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), { Qt::ForegroundRole, Qt::FontRole });
}

PartyListModel::Stored PartyListModel::stored(int row) const
{
    const quint8 flags = m_flags[std::size_t(row)];
    return Stored { m_names.at(std::size_t(row)), m_pans.at(std::size_t(row)), bool(flags & NameNull),
                    bool(flags & PanNull) };
}

PartyKey PartyListModel::party(int row) const
{
    const quint8 flags = m_flags[std::size_t(row)];
    return PartyKey { flags & NameNull ? QString() : name(row), flags & PanNull ? QString() : pan(row) };
}

QString PartyListModel::name(int row) const
{
    return QString::fromUtf8(m_names.at(std::size_t(row)));
}

QString PartyListModel::pan(int row) const
{
    return QString::fromUtf8(m_pans.at(std::size_t(row)));
}

QString PartyListModel::salRecNo(int row) const
{
    // The size test comes first: it also catches a negative row, which turns into a huge unsigned
    // number, before the flags are indexed.
    if (std::size_t(row) >= m_salRecNo.size() || (m_flags[std::size_t(row)] & SalRecNoNull))
        return QString();
    return QString::number(m_salRecNo[std::size_t(row)]);
}

qint64 PartyListModel::salaryRowId(int row) const
{
    return std::size_t(row) < m_salaryRowId.size() ? m_salaryRowId[std::size_t(row)] : 0;
}

bool PartyListModel::isMarked(int row) const
{
    return m_flags[std::size_t(row)] & Marked;
}

int PartyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_flags.size());
}

int PartyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PartyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return index.column() == Name ? name(row) : pan(row);
    case Qt::ForegroundRole:
        return isMarked(row) ? QVariant(kMarked) : QVariant();
    case Qt::FontRole:
        return isMarked(row) ? QVariant(markedFont()) : QVariant();
    default:
        return QVariant();
    }
}

QVariant PartyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == Name ? QStringLiteral("Name of the Party") : QStringLiteral("PAN");
}

// --- Grid ---------------------------------------------------------------------------------------------------

PartyGridModel::PartyGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Drops the rows as well, so setRows() has to come after it.
void PartyGridModel::setColumns(PartyCorrection mode, bool certificateColumn)
{
    beginResetModel();
    m_mode = mode;
    m_columns = certificateColumn ? 6 : 5;
    m_rows.clear();
    endResetModel();
}

void PartyGridModel::setRows(std::vector<GridRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PartyGridModel::clear()
{
    setRows({});
}

void PartyGridModel::rowsChanged()
{
    // An empty grid has no last row to build an index from.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1), { Qt::DisplayRole });
}

QString PartyGridModel::cell(int row, int column) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return QString();
    const GridRow &r = m_rows[std::size_t(row)];
    switch (column) {
    case SrNo:
        return displayText(r.source.key);
    case Date:
        return displayText(r.source.date);
    case AmountPaid:
        return displayText(r.source.amount);
    case Existing:
        return isPanMode(m_mode) ? displayText(r.source.pan) : reasonText(r.source.reason);
    case Correction:
        return r.correction;
    case Certificate:
        return m_columns > Certificate ? r.certificate : QString();
    default:
        return QString();
    }
}

// The loaded texts of the row stay as they were, so checkSave() can still see what was changed.
void PartyGridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return;
    GridRow &r = m_rows[std::size_t(row)];
    if (column == Correction)
        r.correction = text;
    else if (column == Certificate && m_columns > Certificate)
        r.certificate = text;
    else
        return;
    emit dataChanged(index(row, column), index(row, column), { Qt::DisplayRole });
}

int PartyGridModel::designWidth(int column)
{
    switch (column) {
    case SrNo:
        return 500;
    case Date:
    case AmountPaid:
        return 1000;
    default:
        return 1500;
    }
}

QString PartyGridModel::longestValue(int column)
{
    switch (column) {
    case SrNo:
        return QStringLiteral("99999999");
    case Date:
        return QStringLiteral("28/02/2024");
    case AmountPaid:
        return QStringLiteral("999999999.99");
    case Certificate:
        return QStringLiteral("G123456789");
    default:
        return QStringLiteral("WWWWW8888W");
    }
}

int PartyGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PartyGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PartyGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    // The colour follows the PAN as read, not the text typed into the correction cell.
    if (role == Qt::BackgroundRole && index.column() == Existing && isPanMode(m_mode))
        return m_rows[std::size_t(index.row())].source.panValid ? kValidPan : kOtherPan;
    return QVariant();
}

QVariant PartyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const bool pans = isPanMode(m_mode);
    switch (section) {
    case SrNo:
        return QStringLiteral("Sr.No.");
    case Date:
        return QStringLiteral("Date");
    case AmountPaid:
        return QStringLiteral("Amount Paid");
    case Existing:
        return pans ? QStringLiteral("PAN") : QStringLiteral("Existing Reason");
    case Correction:
        return pans ? QStringLiteral("New PAN") : QStringLiteral("Correction");
    case Certificate:
        return QStringLiteral("AO CertificateNo");
    default:
        return QVariant();
    }
}

// Outside the PAN modes a correction is shown only for a row that has a revised row; in the PAN
// modes the certificate stays empty.
std::vector<GridRow> gridRows(const QList<PartyRow> &rows, PartyCorrection mode)
{
    std::vector<GridRow> grid;
    grid.reserve(std::size_t(rows.size()));
    for (const PartyRow &row : rows) {
        GridRow g;
        g.source = row;
        if (isPanMode(mode)) {
            g.correction = displayText(row.correction);
        } else {
            g.correction = row.revisedRowId ? reasonText(row.correction) : QString();
            g.certificate = displayText(row.certificate);
        }
        // Copied from the cell texts rather than the stored values: a stored "L" shows as empty
        // and so does not look like a change by the user.
        g.loadedCorrection = g.correction;
        g.loadedCertificate = g.certificate;
        grid.push_back(std::move(g));
    }
    return grid;
}

} // namespace amendara::pan
