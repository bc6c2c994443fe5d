#pragma once
// The two lists of the PAN and reason screen. The party list holds every name and PAN of a statement (a bank's
// statement has hundreds of thousands) read by one query into shared pools of the UTF-8 bytes the engine
// returned, made into a string only for the cell painted or the party chosen; the grid holds the rows of the
// chosen party with their correction cells.

#include "panrules.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace amendara::pan {

// Texts kept one after the other in blocks that never move once written, each told by its number: a list of
// hundreds of thousands of names grows without copying what it holds (a copy would take all of that memory a
// second time, which costs more than reading the names).
class TextPool
{
public:
    static constexpr int BlockBits = 20; // blocks of 1 MB
    static constexpr quint64 BlockSize = quint64(1) << BlockBits;

    void append(const char *bytes, qsizetype size);
    QByteArrayView at(std::size_t i) const;
    std::size_t size() const { return m_ends.size(); }
    void clear();

private:
    static constexpr quint64 InBlock = BlockSize - 1;
    // Where a text ends in the pool's addresses. A text that does not fit in what is left of its block starts at
    // the next block; one longer than a block takes blocks of its own.
    std::vector<quint32> m_ends;
    std::vector<char *> m_blocks; // the start of each block of the addresses
    std::vector<std::unique_ptr<char[]>> m_owned;
};

class PartyListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Columns { Name = 0, Pan = 1 };

    explicit PartyListModel(QObject *parent = nullptr);

    void clear();
    // Lists the parties of a query of StatementStore::parties in place of those listed: name, PAN and, for
    // employees, SalRecNo and the Salary rowid. A failing query keeps the parties read before it.
    void list(platform::db::Statement &parties, bool employees);
    // Blue bold type for the listed parties that have one of these names with its PAN; marks are only added.
    void mark(const QList<PartyKey> &corrected);

    PartyKey party(int row) const;
    QString name(int row) const;
    QString pan(int row) const; // as shown: a Null PAN is empty
    QString salRecNo(int row) const; // employees: the record number as text (Null: empty)
    qint64 salaryRowId(int row) const;
    bool isMarked(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    enum Flag : quint8 { NameNull = 1, PanNull = 2, SalRecNoNull = 4, Marked = 8 };
    // A listed party as stored: its name and PAN as UTF-8 bytes, either of them possibly Null.
    struct Stored
    {
        QByteArrayView name, pan;
        bool nameNull = false, panNull = false;
        // In the engine's order of parties grouped by name and PAN: Null before any text, texts by their bytes.
        bool before(const Stored &other) const;
        size_t hash() const;
        QByteArray key() const; // one text for both, a Null apart from an empty text
    };
    Stored stored(int row) const;
    void clearRows();

    TextPool m_names, m_pans; // the UTF-8 texts of all rows, a Null as an empty text
    std::vector<quint8> m_flags;
    std::vector<qint64> m_salRecNo, m_salaryRowId;
    // Every row comes after the one before it in the engine's order (the deductees' grouped list): a corrected
    // party is then looked up by halving, not found by reading every listed party.
    bool m_inKeyOrder = true;
};

class PartyGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PartyGridModel(QObject *parent = nullptr);

    // The columns of a mode: five, or six with the certificate column; cuts the grid back to its headers.
    void setColumns(PartyCorrection mode, bool certificateColumn);
    void setRows(std::vector<GridRow> rows);
    void clear(); // back to the header row
    // The cells of rows() were changed in place.
    void rowsChanged();
    std::vector<GridRow> &rows() { return m_rows; }
    const std::vector<GridRow> &rows() const { return m_rows; }

    QString cell(int row, int column) const;
    // Only the correction and certificate columns take a text.
    void setCell(int row, int column, const QString &text);
    // The column's width in twips, as designed.
    static int designWidth(int column);
    // The longest value the column is meant to show in full.
    static QString longestValue(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PartyCorrection m_mode = PartyCorrection::DeducteePan;
    int m_columns = 5;
    std::vector<GridRow> m_rows;
};

// The grid rows of the rows read for a party, their correction cells as the screen shows them.
std::vector<GridRow> gridRows(const QList<PartyRow> &rows, PartyCorrection mode);

} // namespace amendara::pan
