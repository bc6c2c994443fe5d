#pragma once
// Reads the columns of a query row by name, as the record writers need them: a column that the statement
// database of this year or form does not have reads like a Null value. Names are matched without regard to
// case. A ColumnName is found once per query: reading a million rows costs no search by name, and no value
// passes through a QVariant. What a column of the current row holds is asked of the engine once, however often
// the record reads it, and its text is kept until the statement steps on.

#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace amendara::writer {

using platform::Currency;

// The text of a column value: the empty text for Null, numbers in their plain form, text as stored.
QString valueText(const platform::db::Statement &statement, int column);

// A column the writers read, numbered once when the program starts; every RowReader finds all of them when
// its query starts.
class ColumnName
{
public:
    explicit ColumnName(const char *name);
    const char *name() const { return m_name; }
    int id() const { return m_id; }
    // Whether some ColumnName has this name (in any case).
    static bool known(const QString &name);

private:
    const char *m_name;
    int m_id;
};

class RowReader
{
public:
    // The columns [first, first + count) of `statement` (count -1: up to the last column), for a join whose
    // tables both bring columns of the same names.
    explicit RowReader(const platform::db::Statement &statement, int first = 0, int count = -1);

    bool has(const ColumnName &column) const { return position(column) >= 0; }
    bool isNull(const ColumnName &column) const { return isNullAt(position(column)); }
    // A corrected value that keeps the submitted one: Null (or a missing column) or the empty text.
    bool isEmptyCorrection(const ColumnName &column) const { return isEmptyCorrectionAt(position(column)); }
    // Null (or a missing column) gives the empty text; numbers give their plain text. The reference stays good
    // until the statement steps on.
    const QString &text(const ColumnName &column) const { return textAt(position(column)); }
    // Null gives 0.
    Currency currency(const ColumnName &column) const { return currencyAt(position(column)); }
    double real(const ColumnName &column) const { return realAt(position(column)); }
    qint64 int64(const ColumnName &column) const { return int64At(position(column)); }
    QDate date(const ColumnName &column) const { return dateAt(position(column)); }

    // The same for a name the code has as text; the position is looked up (and kept) on each call.
    bool has(const char *name) const { return index(name) >= 0; }
    bool isNull(const char *name) const { return isNullAt(index(name)); }
    bool isEmptyCorrection(const char *name) const { return isEmptyCorrectionAt(index(name)); }
    const QString &text(const char *name) const { return textAt(index(name)); }
    Currency currency(const char *name) const { return currencyAt(index(name)); }
    double real(const char *name) const { return realAt(index(name)); }
    qint64 int64(const char *name) const { return int64At(index(name)); }
    QDate date(const char *name) const { return dateAt(index(name)); }

private:
    int position(const ColumnName &column) const
    {
        const size_t id = size_t(column.id());
        return id < m_positions.size() ? m_positions[id] : index(column.name());
    }
    int index(const char *name) const;
    const QString &textAt(int i) const;
    Currency currencyAt(int i) const;
    double realAt(int i) const;
    qint64 int64At(int i) const;
    QDate dateAt(int i) const;

    // A column of the current row as far as it was read.
    struct Cell
    {
        quint64 step = 0; // the statement's step the cell was read at
        platform::db::Statement::Type type = platform::db::Statement::Type::Null;
        qint64 integer = 0; // the value of an Integer
        qsizetype bytes = 0; // the length of a Text or Blob
        quint64 textStep = 0; // the step `text` was made at
        QString text; // kept from row to row, so that its storage is reused
    };
    // The cell of column i, read from the engine when the statement has stepped since it was last read.
    const Cell &cell(int i) const
    {
        Cell &c = m_cells[size_t(i)];
        if (c.step != m_st.stepCount())
            read(c, i);
        return c;
    }
    void read(Cell &c, int i) const;
    bool isNullAt(int i) const { return i < 0 || cell(i).type == platform::db::Statement::Type::Null; }
    bool isEmptyCorrectionAt(int i) const
    {
        if (i < 0)
            return true;
        const Cell &c = cell(i);
        switch (c.type) {
        case platform::db::Statement::Type::Null:
            return true;
        case platform::db::Statement::Type::Text:
        case platform::db::Statement::Type::Blob:
            return c.bytes == 0;
        default:
            return false; // a number is never an empty correction
        }
    }

    const platform::db::Statement &m_st;
    mutable std::vector<Cell> m_cells; // by column
    QHash<QString, int> m_byName; // lower-case name -> column
    std::vector<int> m_positions; // ColumnName id -> column, -1 when the query has none
    // The names given as text, resolved once per call site; the stored name guards against a pointer that was
    // reused for another name.
    mutable QHash<const char *, std::pair<int, QByteArray>> m_byLiteral;
};

} // namespace amendara::writer
