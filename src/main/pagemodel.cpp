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

constexpr qint64 kNull = std::numeric_limits<qint64>::min();

} // namespace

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
        c.marked = key == "DDSrNo" || key == "PartyName" || key == "DedDt";
        c.isName = key == "PartyName";
        m_columns.push_back(std::move(c));
        m_sourceColumns << spec.column;
    }
}

void PageModel::clear()
{
    beginResetModel();
    m_period.clear();
    m_more = false;
    m_last = DeducteeKey::first();
    m_rowIds.clear();
    m_rowIds.shrink_to_fit();
    m_serials.clear();
    m_serials.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    for (Column &c : m_columns) {
        c.values = {};
        c.textEnd = {};
        c.pool = QByteArray();
    }
    m_marks.clear();
    endResetModel();
}

void PageModel::showPage(const QString &period, const DeducteeKey &start, int pageSize)
{
    clear();
    beginResetModel();
    m_period = period;
    m_last = start;
    m_pageSize = pageSize;
    m_more = pageSize > 0;
    endResetModel();
}

void PageModel::readRows(int limit)
{
    platform::db::Statement st = m_store.deducteePage(m_period, m_last, limit, m_sourceColumns);
    int read = 0;
    while (st.next()) {
        ++read;
        m_rowIds.push_back(st.int64(0));
        m_serials.push_back(st.isNull(1) ? kNull : st.int64(1));
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            const int col = int(i) + 2;
            const bool null = st.isNull(col);
            switch (c.type) {
            case fields::Type::Text: {
                if (!null)
                    c.pool += st.text(col).toUtf8();
                c.textEnd.push_back(quint32(c.pool.size()));
                break;
            }
            case fields::Type::Currency:
                c.values.push_back(null ? kNull : st.currency(col).raw());
                break;
            case fields::Type::Date: {
                const QDate d = null ? QDate() : st.date(col);
                c.values.push_back(d.isValid() ? d.toJulianDay() : kNull);
                break;
            }
            case fields::Type::Rate:
                c.values.push_back(null ? kNull : std::bit_cast<qint64>(st.real(col)));
                break;
            case fields::Type::Integer:
                c.values.push_back(null ? kNull : st.int64(col));
                break;
            }
        }
        m_last = StatementStore::keyOf(st);
    }
    if (read < limit)
        m_more = false;
}

bool PageModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void PageModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    const int first = int(m_rowIds.size());
    const int want = std::min(m_fetchSize, m_pageSize - first);
    // The rows are read before the view is told, so it learns their number at once.
    readRows(want);
    if (int(m_rowIds.size()) >= m_pageSize)
        m_more = false;
    const int last = int(m_rowIds.size()) - 1;
    if (last >= first) {
        beginInsertRows(QModelIndex(), first, last);
        endInsertRows();
    }
}

void PageModel::fetchAll()
{
    const int saved = m_fetchSize;
    m_fetchSize = m_pageSize;
    while (m_more)
        fetchMore(QModelIndex());
    m_fetchSize = saved;
}

qint64 PageModel::rowIdAt(int row) const
{
    return m_rowIds.at(std::size_t(sourceRow(row)));
}

std::optional<qint64> PageModel::serialAt(int row) const
{
    const qint64 v = m_serials.at(std::size_t(sourceRow(row)));
    return v == kNull ? std::nullopt : std::optional<qint64>(v);
}

int PageModel::rowOfRowId(qint64 rowId) const
{
    for (int row = 0; row < int(m_rowIds.size()); ++row) {
        if (m_rowIds[std::size_t(sourceRow(row))] == rowId)
            return row;
    }
    return -1;
}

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
    if (!m_rowIds.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         { Qt::DisplayRole, Qt::ForegroundRole, Qt::FontRole });
}

QByteArrayView PageModel::textBytes(const Column &c, int source) const
{
    const quint32 begin = source == 0 ? 0 : c.textEnd[std::size_t(source) - 1];
    const quint32 end = c.textEnd[std::size_t(source)];
    return QByteArrayView(c.pool.constData() + begin, end - begin);
}

QString PageModel::cellText(const Column &c, int source) const
{
    if (c.type == fields::Type::Text)
        return QString::fromUtf8(textBytes(c, source));
    const qint64 v = number(c, source);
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

QString PageModel::text(int row, int column) const
{
    return cellText(m_columns.at(std::size_t(column)), sourceRow(row));
}

int PageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rowIds.size());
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
    const int source = sourceRow(index.row());
    const Mark *mark = nullptr;
    if (!m_marks.isEmpty() && (c.marked || role == Qt::DisplayRole)) {
        const qint64 serial = m_serials[std::size_t(source)];
        auto it = m_marks.constFind(serial);
        if (serial != kNull && it != m_marks.constEnd())
            mark = &it.value();
    }
    switch (role) {
    case Qt::DisplayRole:
        if (mark && c.isName && mark->mode == CorrectionMode::Added)
            return mark->partyName;
        return cellText(c, source);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.spec.alignment);
    case Qt::ForegroundRole:
        if (mark && c.marked)
            return mark->colour;
        return QVariant();
    case Qt::FontRole:
        if (mark && c.marked) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].spec.header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[std::size_t(section)].spec.alignment);
    return QVariant();
}

void PageModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    fetchAll();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldOrder = m_order;
    const auto oldSource = [&](int row) { return oldOrder.empty() ? row : oldOrder[std::size_t(row)]; };

    const int n = int(m_rowIds.size());
    std::vector<int> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[std::size_t(i)] = i; // key order, which keeps equal values in the order of the page
    const Column &c = m_columns[std::size_t(column)];
    const bool ascending = order == Qt::AscendingOrder;
    if (c.type == fields::Type::Text) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const QByteArrayView x = textBytes(c, a), y = textBytes(c, b);
            return ascending ? x.compare(y) < 0 : y.compare(x) < 0;
        });
    } else {
        const auto value = [&](int r) {
            const qint64 v = number(c, r);
            if (c.type == fields::Type::Rate && v != kNull)
                return std::bit_cast<double>(v);
            return v == kNull ? -std::numeric_limits<double>::infinity() : double(v);
        };
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const qint64 x = number(c, a), y = number(c, b);
            if (c.type == fields::Type::Rate)
                return ascending ? value(a) < value(b) : value(b) < value(a);
            return ascending ? x < y : y < x; // Null (the smallest number) first when ascending
        });
    }
    m_order = std::move(rows);

    // Persistent indexes follow their rows.
    std::vector<int> viewOf(static_cast<std::size_t>(n));
    for (int row = 0; row < n; ++row)
        viewOf[std::size_t(m_order[std::size_t(row)])] = row;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(viewOf[std::size_t(oldSource(i.row()))], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace amendara
