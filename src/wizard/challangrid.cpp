/*
 * Splits each row into its cells, which the base model keeps and shows, and its marked columns,
 * which stay here in a second list of the same order; the yellow background is looked up there by
 * row and column number.
 */
#include "wizard/challangrid.h"

#include <QColor>

namespace amendara::wizard {

ChallanGridModel::ChallanGridModel(QObject *parent)
    : RowListModel(challanGridHeadings(), parent)
{
}

void ChallanGridModel::setRows(QList<GridRow> rows)
{
    QVector<QStringList> cells;
    cells.reserve(rows.size());
    m_marked.clear();
    m_marked.reserve(rows.size());
    for (GridRow &r : rows) {
        cells << std::move(r.cells);
        m_marked << std::move(r.marked);
    }
    RowListModel::setRows(std::move(cells));
}

void ChallanGridModel::clear()
{
    m_marked.clear();
    RowListModel::clear();
}

QVariant ChallanGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole) {
        // A cell without a mark gets an empty variant, which leaves the view its normal
        // background.
        if (index.isValid() && index.row() < m_marked.size() && m_marked.at(index.row()).contains(index.column()))
            return QColor(255, 255, 0);
        return QVariant();
    }
    return RowListModel::data(index, role);
}

} // namespace amendara::wizard
