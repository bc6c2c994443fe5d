#include "writer/rowreader.h"

#include "writer/recordformat.h"

namespace amendara::writer {

using platform::db::Statement;

namespace {
// Every ColumnName, by number. Filled while the program starts, before any query runs.
std::vector<const char *> &columnNames()
{
    static std::vector<const char *> names;
    return names;
}
} // namespace

ColumnName::ColumnName(const char *name)
    : m_name(name)
    , m_id(int(columnNames().size()))
{
    columnNames().push_back(name);
}

bool ColumnName::known(const QString &name)
{
    for (const char *known : columnNames()) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

RowReader::RowReader(const Statement &statement, int first, int count)
    : m_st(statement)
{
    const int end = count < 0 ? statement.columnCount() : first + count;
    for (int i = first; i < end; ++i) {
        const QString name = statement.columnName(i).toLower();
        if (!m_byName.contains(name))
            m_byName.insert(name, i);
    }
    const std::vector<const char *> &names = columnNames();
    m_positions.reserve(names.size());
    for (const char *name : names)
        m_positions.push_back(m_byName.value(QString::fromLatin1(name).toLower(), -1));
}

int RowReader::index(const char *name) const
{
    auto it = m_byLiteral.constFind(name);
    if (it != m_byLiteral.constEnd() && qstrcmp(it->second.constData(), name) == 0)
        return it->first;
    const int i = m_byName.value(QString::fromLatin1(name).toLower(), -1);
    m_byLiteral.insert(name, { i, QByteArray(name) });
    return i;
}

bool RowReader::isNullAt(int i) const
{
    return i < 0 || m_st.isNull(i);
}

bool RowReader::isEmptyCorrectionAt(int i) const
{
    if (i < 0)
        return true;
    switch (m_st.type(i)) {
    case Statement::Type::Null:
        return true;
    case Statement::Type::Text:
    case Statement::Type::Blob:
        return m_st.bytes(i) == 0;
    default:
        return false; // a number is never an empty correction
    }
}

QString RowReader::textAt(int i) const
{
    return i < 0 ? QString() : valueText(m_st, i);
}

QString valueText(const Statement &st, int i)
{
    switch (st.type(i)) {
    case Statement::Type::Null:
        return QString();
    case Statement::Type::Integer:
        return QString::number(st.int64(i));
    case Statement::Type::Real:
        return numberText(st.real(i));
    default:
        return st.text(i);
    }
}

Currency RowReader::currencyAt(int i) const
{
    return isNullAt(i) ? Currency() : m_st.currency(i);
}

double RowReader::realAt(int i) const
{
    return isNullAt(i) ? 0.0 : m_st.real(i);
}

qint64 RowReader::int64At(int i) const
{
    return isNullAt(i) ? 0 : m_st.int64(i);
}

QDate RowReader::dateAt(int i) const
{
    return isNullAt(i) ? QDate() : m_st.date(i);
}

} // namespace amendara::writer
