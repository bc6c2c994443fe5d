#pragma once
// The record list of a salary screen: one line per row of Salary with its record number, PAN, name, taxable
// income and tax, coloured by the row's mark.

#include "salaryedit.h"

#include <QAbstractTableModel>

namespace amendara::salary {

class SalaryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<ListRow> rows);
    const QList<ListRow> &rows() const { return m_rows; }
    int rowOf(qint64 salRecNo) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ListRow> m_rows;
};

} // namespace amendara::salary
