#pragma once
// A read-only table model for long lists: rows of texts held in one vector, filled in one go.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace platform::ui {

class RowListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowListModel(const QStringList &headers, QObject *parent = nullptr);

    void setRows(QVector<QStringList> rows); // replaces every row at once
    void appendRow(const QStringList &row);
    void clear();
    const QStringList &row(int r) const { return m_rows.at(r); }
    QString cell(int r, int c) const;
    void setCell(int r, int c, const QString &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QVector<QStringList> m_rows;
};

} // namespace platform::ui
