/*
 * Reads the columns of the current row by name, with conversions cached per cell. Column names
 * declared as ColumnName objects get a number at construction, and each reader maps these numbers
 * to positions once, so later lookups need no string search. A cell carries the statement's step
 * count; when that differs from the current one, its content belongs to another row. The typed
 * getters treat an absent column like a null value.
 */
#include "writer/rowreader.h"

#include "writer/recordformat.h"

#include <algorithm>

namespace amendara::writer {

using platform::db::Statement;

namespace {
// Every ColumnName, by number. Filled while the program starts, before any query runs.
std::vector<const char *> &columnNames()
{
    // A local static exists from its first use on, so ColumnName objects in different source files
    // can register in any order of initialisation.
    static std::vector<const char *> names;
    return names;
}
} // namespace

// The id is the list's size before the name is appended, and thus the index of this name.
// RowReader relies on that for its positions.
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
    , m_cells(size_t(statement.columnCount()))
{
    // No cell belongs to a row yet.
    for (Cell &c : m_cells)
        c.step = c.textStep = statement.stepCount() - 1;
    // A negative count means every column of the statement, whatever `first` says about the end.
    const int end = count < 0 ? statement.columnCount() : first + count;
    for (int i = first; i < end; ++i) {
        const QString name = statement.columnName(i).toLower();
        // When a name occurs twice in the range, the leftmost column wins.
        if (!m_byName.contains(name))
            m_byName.insert(name, i);
    }
    const std::vector<const char *> &names = columnNames();
    m_positions.reserve(names.size());
    // Filled in id order, with -1 for a name this statement does not have.
    for (const char *name : names)
        m_positions.push_back(m_byName.value(QString::fromLatin1(name).toLower(), -1));
}

int RowReader::index(const char *name) const
{
    auto it = m_byLiteral.constFind(name);
    // The cache is looked up by the pointer, so the stored text is compared as well: the same
    // address may hold another name later. Absent columns are cached too, as -1.
    if (it != m_byLiteral.constEnd() && qstrcmp(it->second.constData(), name) == 0)
        return it->first;
    const int i = m_byName.value(QString::fromLatin1(name).toLower(), -1);
    m_byLiteral.insert(name, { i, QByteArray(name) });
    return i;
}

// Stamps the cell with the current step and fetches only what is cheap: the integer, or the byte
// count of a text or blob. Reals are left to the getters.
void RowReader::read(Cell &c, int i) const
{
    c.step = m_st.stepCount();
    c.type = m_st.type(i);
    if (c.type == Statement::Type::Integer)
        c.integer = m_st.int64(i);
    else if (c.type == Statement::Type::Text || c.type == Statement::Type::Blob)
        c.bytes = m_st.bytes(i);
}

// The reference may point into the cell's own text, which a later row overwrites, so a caller that
// needs it longer must copy it. Null gives a null string, and an empty text gives an empty one
// that is not null.
const QString &RowReader::textAt(int i) const
{
    static const QString null;
    static const QString empty = QStringLiteral("");
    if (i < 0)
        return null;
    const Cell &cached = cell(i);
    if (cached.type == Statement::Type::Null)
        return null;
    if ((cached.type == Statement::Type::Text || cached.type == Statement::Type::Blob) && cached.bytes == 0)
        return empty;
    Cell &c = m_cells[size_t(i)];
    // The text has a step of its own, because a cell can be read for its number without being
    // converted. Repeated calls on one row convert once.
    if (c.textStep == c.step)
        return c.text;
    c.textStep = c.step;
    if (c.type == Statement::Type::Integer) {
        char16_t digits[24];
        c.text.resize(0);
        c.text += integerText(c.integer, digits);
        return c.text;
    }
    if (c.type == Statement::Type::Text) {
        // Plain ASCII (nearly every value) is widened into the storage of the last row's text.
        const char *utf8 = m_st.utf8(i);
        // Only for pure ASCII do the UTF-8 bytes equal Latin-1; other text goes through
        // valueText() below.
        if (std::all_of(utf8, utf8 + c.bytes, [](char b) { return uchar(b) < 0x80; })) {
            c.text.resize(0);
            c.text += QLatin1StringView(utf8, c.bytes);
            return c.text;
        }
    }
    c.text = valueText(m_st, i);
    return c.text;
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
    if (i < 0)
        return Currency();
    const Cell &c = cell(i);
    switch (c.type) {
    case Statement::Type::Null:
        return Currency();
    case Statement::Type::Integer:
        // A stored integer is taken as the raw scaled amount, not as whole units; realAt() and
        // int64At() return the same integer unscaled.
        return Currency::fromRaw(c.integer);
    default:
        return m_st.currency(i);
    }
}

double RowReader::realAt(int i) const
{
    if (i < 0)
        return 0.0;
    const Cell &c = cell(i);
    switch (c.type) {
    case Statement::Type::Null:
        return 0.0;
    case Statement::Type::Integer:
        return double(c.integer);
    default:
        return m_st.real(i);
    }
}

qint64 RowReader::int64At(int i) const
{
    if (i < 0)
        return 0;
    const Cell &c = cell(i);
    switch (c.type) {
    case Statement::Type::Null:
        return 0;
    case Statement::Type::Integer:
        return c.integer;
    default:
        return m_st.int64(i);
    }
}

QDate RowReader::dateAt(int i) const
{
    // Null is answered here with an invalid date, before the statement is asked to convert
    // anything.
    return isNullAt(i) ? QDate() : m_st.date(i);
}

} // namespace amendara::writer
