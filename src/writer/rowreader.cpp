#include "writer/rowreader.h"

#include "main/correction.h"
#include "writer/recordformat.h"

namespace amendara::writer {

RowReader::RowReader(const platform::db::Statement &statement, int first, int count)
    : m_st(statement)
{
    const int end = count < 0 ? statement.columnCount() : first + count;
    for (int i = first; i < end; ++i) {
        const QString name = statement.columnName(i).toLower();
        if (!m_byName.contains(name))
            m_byName.insert(name, i);
    }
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

bool RowReader::isNull(const char *name) const
{
    const int i = index(name);
    return i < 0 || m_st.isNull(i);
}

bool RowReader::isEmptyCorrection(const char *name) const
{
    const int i = index(name);
    return i < 0 || m_st.isNull(i) || amendara::isEmptyCorrection(valueText(m_st, i));
}

QString RowReader::text(const char *name) const
{
    const int i = index(name);
    return i < 0 ? QString() : valueText(m_st, i);
}

QString valueText(const platform::db::Statement &st, int i)
{
    if (st.isNull(i))
        return QString();
    const QVariant v = st.value(i);
    switch (v.typeId()) {
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

Currency RowReader::currency(const char *name) const
{
    const int i = index(name);
    return (i < 0 || m_st.isNull(i)) ? Currency() : m_st.currency(i);
}

double RowReader::real(const char *name) const
{
    const int i = index(name);
    return (i < 0 || m_st.isNull(i)) ? 0.0 : m_st.real(i);
}

qint64 RowReader::int64(const char *name) const
{
    const int i = index(name);
    return (i < 0 || m_st.isNull(i)) ? 0 : m_st.int64(i);
}

QDate RowReader::date(const char *name) const
{
    const int i = index(name);
    return (i < 0 || m_st.isNull(i)) ? QDate() : m_st.date(i);
}

} // namespace amendara::writer
