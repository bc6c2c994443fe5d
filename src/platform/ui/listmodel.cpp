/*
 * Serves rows of texts to Qt views as a flat table whose width comes from the headers, not the
 * rows. A row may be shorter than the headers: reading an absent cell gives an empty text, and
 * writing one pads the row. Changes to the rows are announced through the model's signals, which
 * keep attached views in step.
 */
#include "platform/ui/listmodel.h"

namespace platform::ui {

RowListModel::RowListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{
}

void RowListModel::setRows(QVector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RowListModel::appendRow(const QStringList &row)
{
    // The size before the append is the new row's index: with 3 rows, r is 3.
    const int r = int(m_rows.size());
    beginInsertRows(QModelIndex(), r, r);
    m_rows.append(row);
    endInsertRows();
}

void RowListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString RowListModel::cell(int r, int c) const
{
    if (r < 0 || r >= m_rows.size())
        return QString();
    const QStringList &row = m_rows.at(r);
    return (c >= 0 && c < row.size()) ? row.at(c) : QString();
}

void RowListModel::setCell(int r, int c, const QString &value)
{
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_headers.size())
        return;
    QStringList &row = m_rows[r];
    // Setting column 3 of a one-field row appends three empty texts, so index 3 exists.
    while (row.size() <= c)
        row.append(QString());
    row[c] = value;
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, { Qt::DisplayRole, Qt::EditRole });
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and table cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(index.row(), index.column());
}

QVariant RowListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return (section >= 0 && section < m_headers.size()) ? QVariant(m_headers.at(section)) : QVariant();
    return section + 1;
}

} // namespace platform::ui
