#pragma once
// The list model of long deductee lists: one page (up to 200 000 rows) of a challan's Tran rows in the order
// DDSrNo, then rowid. The page's row count is known as soon as it is shown (one pass over the challan's index,
// which also notes the key where each block of rows starts), so a view reaches any row at once; rows are read
// by position as the view paints them, a block at a time from the key before the block (never by OFFSET), and
// only a bounded number of blocks is kept (the least recently used goes). A block holds its values compactly:
// numbers, amounts and dates as 8-byte values, texts as the UTF-8 bytes the engine returned, made into a
// QString only for the cell asked for. Each row keeps the rowid of its Tran row, so an action on a row of the
// view always reaches that row, also after sorting.
//
// Use:
//   PageModel model(store, { { "Sr No", "DDSrNo" }, { "Name of the Party", "PartyName" }, ... });
//   view->setModel(&model);
//   const auto starts = store.deducteePageStarts(period, PageModel::PageSize);
//   model.showPage(period, starts.value(page - 1));
//   qint64 tranRowId = model.rowIdAt(view->currentIndex().row());
//   store.deductee(tranRowId);                          // the submitted row with its correction
//   model.setMarks(store.deducteeMarks(period));        // colours of corrected rows
//   view->setCurrentIndex(model.index(model.rowOfRowId(tranRowId), 0));   // the same row after a change
//
// Columns name Tran columns of the field registry; their type comes from the registry.

#include "main/fieldregistry.h"
#include "main/statementstore.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <memory>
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
    static constexpr int DefaultBlockRows = 256; // rows read at once
    static constexpr int DefaultCachedBlocks = 64; // blocks kept: a few screens' worth in any direction

    PageModel(StatementStore &store, const QList<PageColumn> &columns, QObject *parent = nullptr);
    ~PageModel() override;

    // Lists the rows of challan `period` after `start` (DeducteeKey::first() for the first page), at most
    // `pageSize`. Counts them at once; their values are read as the view asks for them. The sort order is reset
    // to the key order. Shown again, a page reads its rows afresh (after a change of them).
    void showPage(const QString &period, const DeducteeKey &start = DeducteeKey::first(), int pageSize = PageSize);
    void clear();
    // How many rows a block holds and how many blocks are kept; clears the model.
    void setCacheShape(int blockRows, int blocks);
    // Rows held in memory now (at most blockRows * blocks).
    int cachedRows() const;

    QString period() const { return m_period; }
    // The Tran rowid and DDSrNo (nothing when Null) of a view row (std::out_of_range for a row not listed);
    // the view row of a Tran rowid, -1 when it is not on this page.
    qint64 rowIdAt(int row) const;
    std::optional<qint64> serialAt(int row) const;
    int rowOfRowId(qint64 rowId) const;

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
    // Orders the page's rows by the column's values (numbers, amounts and dates by value, texts by their
    // bytes); equal values keep the key order. Reads that column of the whole page once.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Column
    {
        PageColumn spec;
        fields::Type type = fields::Type::Text;
        int slot = 0; // index among the columns of its kind (texts or numbers) in a block's row
        bool marked = false; // carries the mark's colour and bold type
        bool isName = false; // shows an added row's corrected name
    };
    struct Block;
    struct Mark
    {
        QColor colour;
        CorrectionMode mode;
        QString partyName;
    };

    // The block of view row `row`, read when it is not held; nullptr when it cannot be read.
    const Block *blockOf(int row) const;
    const Block &needBlockOf(int row) const;
    void readBlock(Block &block, int index) const;
    void appendRow(Block &block, const platform::db::Statement &st) const;
    static qint64 numberOf(fields::Type type, const platform::db::Statement &st, int column);
    QString cellText(const Column &c, const Block &block, int row) const;
    void dropBlocks();

    StatementStore &m_store;
    std::vector<Column> m_columns;
    QStringList m_sourceColumns;
    int m_textColumns = 0;
    int m_numberColumns = 0;
    QString m_period;
    int m_rowCount = 0;
    int m_blockRows = DefaultBlockRows;
    int m_cachedBlocks = DefaultCachedBlocks;
    // Key order: the key before the first row of each block (the page's start key for block 0).
    std::vector<DeducteeKey> m_blockAfter;
    // Once sorted: the Tran rowid of each view row; empty in key order.
    std::vector<qint64> m_sortedRowIds;
    mutable std::vector<std::unique_ptr<Block>> m_blocks;
    mutable const Block *m_recent = nullptr;
    mutable quint64 m_clock = 0;
    QHash<qint64, Mark> m_marks;
};

} // namespace amendara
