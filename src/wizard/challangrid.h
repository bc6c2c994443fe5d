#pragma once
// The challan step's grid: the rows read, each cell marked wrong shown yellow. It can hold every row of a
// large sheet.

#include "platform/ui/listmodel.h"
#include "wizard/challanreader.h"

namespace amendara::wizard {

class ChallanGridModel : public platform::ui::RowListModel
{
    Q_OBJECT
public:
    explicit ChallanGridModel(QObject *parent = nullptr);

    // Replaces every row at once, with its marks.
    void setRows(QList<GridRow> rows);
    void clear();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<QList<int>> m_marked; // the marked columns of each row
};

} // namespace amendara::wizard
