#pragma once
// Reads the columns of a query row by name, as the record writers need them: a column that the statement
// database of this year or form does not have reads like a Null value. Names are matched without regard to
// case and resolved once per query, so reading a million rows costs no name search per value.

#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <utility>

namespace amendara::writer {

using platform::Currency;

// The text of a column value: the empty text for Null, numbers in their plain form, text as stored.
QString valueText(const platform::db::Statement &statement, int column);

class RowReader
{
public:
    // The columns [first, first + count) of `statement` (count -1: up to the last column), for a join whose
    // tables both bring columns of the same names.
    explicit RowReader(const platform::db::Statement &statement, int first = 0, int count = -1);

    bool has(const char *name) const { return index(name) >= 0; }
    bool isNull(const char *name) const;
    // A corrected value that keeps the submitted one: Null (or a missing column) or the empty text.
    bool isEmptyCorrection(const char *name) const;
    // Null (or a missing column) gives the empty text; numbers give their plain text.
    QString text(const char *name) const;
    // Null gives 0.
    Currency currency(const char *name) const;
    double real(const char *name) const;
    qint64 int64(const char *name) const;
    QDate date(const char *name) const;

private:
    int index(const char *name) const;

    const platform::db::Statement &m_st;
    QHash<QString, int> m_byName; // lower-case name -> column
    // The names the code asks for, resolved once per call site; the stored name guards against a pointer that
    // was reused for another name.
    mutable QHash<const char *, std::pair<int, QByteArray>> m_byLiteral;
};

} // namespace amendara::writer
