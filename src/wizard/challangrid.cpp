#include "wizard/challangrid.h"

#include <QColor>

namespace amendara::wizard {

ChallanGridModel::ChallanGridModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headings(challanGridHeadings())
{
}

void ChallanGridModel::setRows(QList<GridRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ChallanGridModel::clear()
{
    setRows({});
}

int ChallanGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChallanGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kChallanGridColumns;
}

QVariant ChallanGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const GridRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return r.cells.value(index.column());
    if (role == Qt::BackgroundRole && r.marked.contains(index.column()))
        return QColor(255, 255, 0);
    return QVariant();
}

QVariant ChallanGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    return section + 1;
}

} // namespace amendara::wizard
