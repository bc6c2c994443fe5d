#pragma once
// The challan step's grid: the rows read, each cell marked wrong shown yellow. It can hold every row of a
// large sheet.

#include "wizard/challanreader.h"

#include <QAbstractTableModel>
#include <QVector>

namespace amendara::wizard {

class ChallanGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ChallanGridModel(QObject *parent = nullptr);

    void setRows(QList<GridRow> rows);
    void clear();
    const GridRow &row(int r) const { return m_rows.at(r); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    QList<GridRow> m_rows;
};

} // namespace amendara::wizard
