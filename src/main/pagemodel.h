#pragma once
// The list model of long deductee lists: one page (up to 200 000 rows) of a challan's Tran rows, read by key
// (DDSrNo, then rowid; never by OFFSET), held as compact typed columns (numbers, amounts and dates as 8-byte
// values, texts in one UTF-8 pool per column) rather than a string per cell, and fetched in chunks as the
// view scrolls (canFetchMore/fetchMore). Each row keeps the key of its Tran row, so an action on a row of the
// view always reaches that row, also after sorting.
//
// Use:
//   PageModel model(store, { { "Sr No", "DDSrNo" }, { "Name of the Party", "PartyName" }, ... });
//   view->setModel(&model);
//   const auto starts = store.deducteePageStarts(period, PageModel::PageSize);
//   model.showPage(period, starts.value(page - 1));   // the view asks for the rows it shows
//   qint64 tranRowId = model.rowIdAt(view->currentIndex().row());
//   store.deductee(tranRowId);                          // the submitted row with its correction
//   model.setMarks(store.deducteeMarks(period));        // colours of corrected rows
//
// Columns name Tran columns of the field registry; their type comes from the registry.

#include "main/fieldregistry.h"
#include "main/statementstore.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <vector>

namespace amendara {

struct PageColumn
{
    QString header; // the view's column title
    QString column; // Tran column (a deductee key of the registry)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class PageModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 200000; // rows of one page of a challan's list
    static constexpr int DefaultFetchSize = 4096; // rows read per fetch as the view scrolls

    PageModel(StatementStore &store, const QList<PageColumn> &columns, QObject *parent = nullptr);

    // Lists the rows of challan `period` after `start` (DeducteeKey::first() for the first page), at most
    // `pageSize`. Rows are read as the view asks for them; the sort order is reset to the key order.
    void showPage(const QString &period, const DeducteeKey &start = DeducteeKey::first(), int pageSize = PageSize);
    void clear();
    // Reads the rest of the page at once.
    void fetchAll();
    void setFetchSize(int rows) { m_fetchSize = rows > 0 ? rows : DefaultFetchSize; }

    QString period() const { return m_period; }
    // The Tran rowid and DDSrNo (nothing when Null) of a view row; the view row of a Tran rowid, -1 when it is
    // not (yet) listed.
    qint64 rowIdAt(int row) const;
    std::optional<qint64> serialAt(int row) const;
    int rowOfRowId(qint64 rowId) const;
    // The key after the last row read: where the next page or fetch continues.
    DeducteeKey lastKey() const { return m_last; }
    bool pageComplete() const { return !m_more; }

    // Colours and bold type of the rows with a correction, by DDSrNo: Updated blue, Deleted red, Added
    // magenta (its name column shows the corrected name); another mode takes the colour of the mark before it.
    // The serial, name and date columns are marked. Replaces the marks set before.
    void setMarks(const QList<DeducteeMark> &marks);

    // The value of a cell as a box shows it (Null as empty; amounts plain; dates dd/MM/yyyy).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Reads the whole page first, then orders its rows by the column's values (numbers, amounts and dates by
    // value, texts by their characters); equal values keep the key order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Column
    {
        PageColumn spec;
        fields::Type type = fields::Type::Text;
        std::vector<qint64> values; // numbers; Null as kNull
        std::vector<quint32> textEnd; // Text: end offset of row i in `pool` (start: textEnd[i - 1])
        QByteArray pool;
        bool marked = false; // carries the mark's colour and bold type
        bool isName = false; // shows an added row's corrected name
    };
    struct Mark
    {
        QColor colour;
        CorrectionMode mode;
        QString partyName;
    };

    int sourceRow(int row) const { return m_order.empty() ? row : m_order[std::size_t(row)]; }
    void readRows(int limit);
    qint64 number(const Column &c, int source) const { return c.values[std::size_t(source)]; }
    QByteArrayView textBytes(const Column &c, int source) const;
    QString cellText(const Column &c, int source) const;

    StatementStore &m_store;
    std::vector<Column> m_columns;
    QStringList m_sourceColumns;
    QString m_period;
    DeducteeKey m_last;
    int m_pageSize = PageSize;
    int m_fetchSize = DefaultFetchSize;
    bool m_more = false;
    std::vector<qint64> m_rowIds;
    std::vector<qint64> m_serials; // Null as kNull
    std::vector<int> m_order; // view row -> source row once sorted; empty: key order
    QHash<qint64, Mark> m_marks;
};

} // namespace amendara
