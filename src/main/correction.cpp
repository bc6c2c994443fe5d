/*
 * Works out which value of a corrected record counts, the submitted or the corrected one, and
 * turns modes and values into text. CorrectionRecord keeps one Values container for each side and
 * asks both when a key is looked up. Values puts the keys that have a number in the table into an
 * array allocated on the first insert, and other keys into a list. The array is raw memory: a bit
 * in m_given is set exactly while its slot holds a constructed QVariant, and copying, moving and
 * clearing all have to keep that true.
 */
#include "main/correction.h"

#include "platform/text.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace amendara {

// None and Other have no letter and give a null string, which modeSql writes as NULL.
QString modeLetter(CorrectionMode mode)
{
    switch (mode) {
    case CorrectionMode::Added:
        return QStringLiteral("A");
    case CorrectionMode::Updated:
        return QStringLiteral("U");
    case CorrectionMode::Deleted:
        return QStringLiteral("D");
    case CorrectionMode::Modified:
        return QStringLiteral("M");
    case CorrectionMode::Reported26A:
        return QStringLiteral("F");
    case CorrectionMode::None:
    case CorrectionMode::Other:
        break;
    }
    return QString();
}

QString modeSql(CorrectionMode mode)
{
    const QString letter = modeLetter(mode);
    return letter.isNull() ? QStringLiteral("NULL") : u'\'' + letter + u'\'';
}

// Null means no mode, while an empty string, a longer one or a lower-case letter is Other.
CorrectionMode modeFromStored(const QString &stored)
{
    if (stored.isNull())
        return CorrectionMode::None;
    if (stored.size() != 1)
        return CorrectionMode::Other;
    switch (stored.at(0).unicode()) {
    case u'A':
        return CorrectionMode::Added;
    case u'U':
        return CorrectionMode::Updated;
    case u'D':
        return CorrectionMode::Deleted;
    case u'M':
        return CorrectionMode::Modified;
    case u'F':
        return CorrectionMode::Reported26A;
    default:
        return CorrectionMode::Other;
    }
}

CorrectionMode modeFromStored(const QVariant &stored)
{
    if (stored.isNull())
        return CorrectionMode::None;
    const QString text = stored.toString();
    // A variant can be non-null and still give a null string; that is passed on as an empty one,
    // so it reads as Other and not as None.
    return modeFromStored(text.isNull() ? QStringLiteral("") : text);
}

// Only null and empty text count as no correction. A zero is a correction: over a submitted 1500,
// valueInForce returns the 0.
bool isEmptyCorrection(const QVariant &corrected)
{
    if (corrected.isNull())
        return true;
    return corrected.typeId() == QMetaType::QString && corrected.toString().isEmpty();
}

QVariant valueInForce(const QVariant &corrected, const QVariant &submitted)
{
    return isEmptyCorrection(corrected) ? submitted : corrected;
}

namespace {

// An amount in its plain form: no trailing zeros after the point, no point for a whole amount ("1500", "1500.5",
// "-0.25"), written into the one text returned.
QString amountText(qint64 raw)
{
    QString text = platform::Currency::fromRaw(raw).format(4); // always with a point and four decimals
    qsizetype size = text.size();
    // The point stops this loop at the latest, so zeros of the whole part stay: "1500.0000"
    // shrinks to "1500." and then to "1500".
    while (text.at(size - 1) == u'0')
        --size;
    if (text.at(size - 1) == u'.')
        --size;
    text.truncate(size);
    return text;
}

} // namespace

QString displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(value.constData());
    case QMetaType::QDate:
        return platform::toDayFirst(*static_cast<const QDate *>(value.constData()));
    case QMetaType::Double: {
        // A number of four decimals at most (most rates) is written as an amount is: the same text as the
        // general form of fifteen digits gives it, without the general formatting. Zero keeps that form (-0).
        const double number = *static_cast<const double *>(value.constData());
        // Below 1e11 there are at most eleven digits before the point, which with four decimals
        // makes the fifteen of the general form. NaN and infinity fail the comparison and take
        // that form too.
        if (number != 0 && std::fabs(number) < 1e11) {
            const qint64 raw = std::llround(number * double(platform::Currency::Scale));
            // Only a number that survives the round trip has four decimals or fewer: 7.5 passes,
            // while 0.33333 comes back as 0.3333 and takes the general form.
            if (double(raw) / double(platform::Currency::Scale) == number)
                return amountText(raw);
        }
        return QString::number(number, 'g', 15);
    }
    default:
        // The type id of a class such as Currency is given out at run time, so it cannot be a case
        // label.
        if (value.metaType() == QMetaType::fromType<platform::Currency>())
            return amountText(static_cast<const platform::Currency *>(value.constData())->raw());
        return value.toString();
    }
}

// --- The values of one side ---------------------------------------------------------------------------------

const QVariant *CorrectionRecord::Values::find(fields::Table table, QLatin1StringView key) const
{
    // A negative number means that the table does not number this key. A null pointer means the
    // key was not given, unlike a pointer to a null value. A pointer into m_other may dangle after
    // a later insert.
    const int number = fields::keyNumber(table, key);
    if (number >= 0)
        return findAt(number);
    for (const auto &[other, value] : m_other) {
        if (other == key)
            return &value;
    }
    return nullptr;
}

// Copies only the constructed slots. Each bit is set after its QVariant is built, so if a copy
// throws, destroyGiven removes just those already made. The destructor does not run for an object
// whose constructor threw, so the handler frees the array itself.
CorrectionRecord::Values::Values(const Values &other)
    : m_other(other.m_other)
{
    if (!other.m_slots)
        return;
    m_slots = std::allocator<QVariant>().allocate(size_t(other.m_room));
    m_room = other.m_room;
    try {
        for (int word = 0; word < Words; ++word) {
            // bits &= bits - 1 drops the lowest set bit, so the loop runs once for each given
            // slot; bit 3 of word 1 is slot 67.
            for (quint64 bits = other.m_given[word]; bits != 0; bits &= bits - 1) {
                const int number = word * 64 + qCountTrailingZeroBits(bits);
                new (m_slots + number) QVariant(other.m_slots[number]);
                m_given[word] |= quint64(1) << (number % 64);
            }
        }
    } catch (...) {
        destroyGiven();
        std::allocator<QVariant>().deallocate(m_slots, size_t(m_room));
        throw;
    }
}

CorrectionRecord::Values::Values(Values &&other) noexcept
    : m_slots(std::exchange(other.m_slots, nullptr))
    , m_room(std::exchange(other.m_room, 0))
    , m_other(std::move(other.m_other))
{
    std::copy(std::begin(other.m_given), std::end(other.m_given), std::begin(m_given));
    // Bits left set without an array would make the destructor of the moved-from object destroy
    // values through a null pointer.
    std::fill(std::begin(other.m_given), std::end(other.m_given), 0);
}

CorrectionRecord::Values &CorrectionRecord::Values::operator=(const Values &other)
{
    // The copy is complete before the old values are touched, so a throwing copy leaves this
    // object as it was.
    if (this != &other)
        *this = Values(other);
    return *this;
}

CorrectionRecord::Values &CorrectionRecord::Values::operator=(Values &&other) noexcept
{
    if (this != &other) {
        // The old values go first, while m_given and m_room still describe the old array;
        // deallocate needs the size it was allocated with.
        destroyGiven();
        if (m_slots)
            std::allocator<QVariant>().deallocate(m_slots, size_t(m_room));
        m_slots = std::exchange(other.m_slots, nullptr);
        m_room = std::exchange(other.m_room, 0);
        std::copy(std::begin(other.m_given), std::end(other.m_given), std::begin(m_given));
        std::fill(std::begin(other.m_given), std::end(other.m_given), 0);
        m_other = std::move(other.m_other);
    }
    return *this;
}

CorrectionRecord::Values::~Values()
{
    destroyGiven();
    if (m_slots)
        std::allocator<QVariant>().deallocate(m_slots, size_t(m_room));
}

// Ends the given values but keeps the array, so after clear the next insert reuses it.
void CorrectionRecord::Values::destroyGiven()
{
    for (int word = 0; word < Words; ++word) {
        for (quint64 bits = m_given[word]; bits != 0; bits &= bits - 1)
            std::destroy_at(m_slots + word * 64 + qCountTrailingZeroBits(bits));
        m_given[word] = 0;
    }
}

// The array gets its size from the table of the first insert and does not grow, so one container
// has to be used with one table throughout, even after clear.
void CorrectionRecord::Values::insertAt(fields::Table table, int number, QVariant &&value)
{
    if (!m_slots) {
        m_room = fields::keyCount(table);
        m_slots = std::allocator<QVariant>().allocate(size_t(m_room));
    }
    // A constructed slot is assigned to; an empty one is raw memory and needs placement new, with
    // its bit set only afterwards.
    if (isGiven(number)) {
        m_slots[number] = std::move(value);
        return;
    }
    new (m_slots + number) QVariant(std::move(value));
    m_given[number / 64] |= quint64(1) << (number % 64);
}

void CorrectionRecord::Values::insert(fields::Table table, QLatin1StringView key, const QVariant &value)
{
    const int number = fields::keyNumber(table, key);
    if (number >= 0)
        return insertAt(table, number, QVariant(value));
    insertOther(key, value);
}

void CorrectionRecord::Values::insert(fields::Table table, const QString &key, const QVariant &value)
{
    const int number = fields::keyNumber(table, QStringView(key));
    if (number >= 0)
        return insertAt(table, number, QVariant(value));
    insertOther(key, value);
}

// Replaces the value of a key already listed, so each key stands in the list once and keeps its
// place.
void CorrectionRecord::Values::insertOther(QAnyStringView key, const QVariant &value)
{
    for (auto &[other, held] : m_other) {
        if (QAnyStringView::equal(other, key)) {
            held = value;
            return;
        }
    }
    m_other.append({ key.toString(), value });
}

QStringList CorrectionRecord::Values::keys(fields::Table table) const
{
    QStringList out;
    out.reserve(size());
    forEach(table, [&out](const QString &key, const QVariant &) { out.append(key); });
    return out;
}

void CorrectionRecord::Values::clear()
{
    destroyGiven();
    m_other.clear();
}

// Counts what was inserted, including keys given with a null value.
qsizetype CorrectionRecord::Values::size() const
{
    qsizetype n = m_other.size();
    for (quint64 word : m_given)
        n += qPopulationCount(word);
    return n;
}

// --- The record ---------------------------------------------------------------------------------------------

QVariant CorrectionRecord::inForce(QLatin1StringView key) const
{
    // A deductor's corrected row replaces the submitted one as a whole, so a blank or absent field
    // there is the value in force. In other tables the choice is made field by field: with "X"
    // submitted and "" corrected the result is "X", where a deductor with a corrected row gives
    // "".
    const QVariant *corrected = m_corrected.find(m_table, key);
    if (m_table == fields::Table::Deductor && hasCorrectedRow)
        return corrected ? *corrected : QVariant();
    if (m_table != fields::Table::Deductor && corrected && !isEmptyCorrection(*corrected))
        return *corrected;
    const QVariant *submitted = m_submitted.find(m_table, key);
    return submitted ? *submitted : QVariant();
}

bool CorrectionRecord::isCorrected(QLatin1StringView key) const
{
    // A deductor's corrected row also carries unchanged fields, so only a difference counts.
    // Elsewhere a filled corrected value counts even when it equals the submitted one.
    if (m_table == fields::Table::Deductor)
        return hasCorrectedRow && corrected(key) != submitted(key);
    const QVariant *corrected = m_corrected.find(m_table, key);
    return corrected && !isEmptyCorrection(*corrected);
}

bool CorrectionRecord::anyCorrected() const
{
    // An added or deleted record is a correction in itself, whatever its fields hold; for the
    // other modes a field has to be corrected.
    if (mode == CorrectionMode::Added || mode == CorrectionMode::Deleted)
        return true;
    bool any = false;
    m_corrected.forEach(m_table, [&](const QString &key, const QVariant &) {
        if (!any && isCorrected(QLatin1StringView(key.toLatin1())))
            any = true;
    });
    return any;
}

QString CorrectionRecord::submittedText(QLatin1StringView key) const
{
    const QVariant *value = m_submitted.find(m_table, key);
    // A key not given and a null value both show as an empty string.
    return value ? displayText(*value) : QString();
}

QString CorrectionRecord::correctedText(QLatin1StringView key) const
{
    const QVariant *value = m_corrected.find(m_table, key);
    return value ? displayText(*value) : QString();
}

QString CorrectionRecord::inForceText(QLatin1StringView key) const
{
    return displayText(inForce(key));
}

} // namespace amendara
