#pragma once
// One correction of one statement row: the values as submitted, the values as corrected and the correction's
// mode. Every screen shows a submitted row beside its correction and saves the correction with a mode; the
// change counters, the writers and the stores read the same rule from here:
//
//   value in force = the corrected value, else the submitted one; a correction that is Null or the empty
//   text means "as submitted".
//
// The deductor block is the exception, kept as the program has always read it: once RParameter has a row,
// that whole row is in force (a Null there stays Null), and Parameter is read only while it has none.

#include "main/fieldregistry.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtAlgorithms>

#include <utility>

namespace amendara {

// The mark a row carries: RTran.Mode, RChallan.zEzaMode and Salary.Mode; Tran.UpdMode "F" marks a submitted
// deductee row reported in Form 26A (its PAN and tax are locked).
enum class CorrectionMode {
    None, // Null: no correction (a salary row as loaded)
    Added, // "A": the row was added by a correction; it has no submitted values
    Updated, // "U": a deductee row corrected (RTran)
    Deleted, // "D": a deductee row deleted (RTran) or a salary row marked deleted (Salary)
    Modified, // "M": a challan corrected (RChallan)
    Reported26A, // "F": Tran.UpdMode of a row reported in Form 26A; Salary.Mode of some rows as loaded
    Other, // any other stored text, the empty text included
};

// The stored letter: "A", "U", "D", "M", "F"; the null QString for None and Other.
QString modeLetter(CorrectionMode mode);
// The stored letter as an SQL literal ('A'), for query texts that name a mode where a bound value would keep
// SQLite from using a partial index; NULL for None and Other.
QString modeSql(CorrectionMode mode);
// The mode of a stored value: Null -> None; "A", "U", "D", "M", "F" (exactly, case counts) -> their modes;
// anything else, the empty text included -> Other.
CorrectionMode modeFromStored(const QVariant &stored);
CorrectionMode modeFromStored(const QString &stored);

// A correction value that is Null, or a text that is empty, keeps the submitted value.
bool isEmptyCorrection(const QVariant &corrected);
inline bool isEmptyCorrection(const QString &corrected)
{
    return corrected.isEmpty();
}
// The value in force of one field by the rule above.
QVariant valueInForce(const QVariant &corrected, const QVariant &submitted);

// A value as a box shows it: Null is the empty text, amounts (platform::Currency) in their plain form (1500,
// 1500.5), dates dd/MM/yyyy, rates and numbers plain.
QString displayText(const QVariant &value);

class CorrectionRecord
{
public:
    explicit CorrectionRecord(fields::Table table = fields::Table::Deductee)
        : m_table(table)
    {
    }

    fields::Table table() const { return m_table; }

    CorrectionMode mode = CorrectionMode::None;
    bool hasSubmittedRow = false; // a submitted row was read (an added row's stub counts)
    bool hasCorrectedRow = false; // a corrected row exists in the corrected table
    qint64 submittedRowId = 0; // rowid of the submitted row when there is one
    qint64 correctedRowId = 0; // rowid of the corrected row when there is one

    // Values by registry key (the Field's `key`, compared exactly). A key never set reads as Null.
    QVariant submitted(QLatin1StringView key) const { return m_submitted.value(m_table, key); }
    QVariant corrected(QLatin1StringView key) const { return m_corrected.value(m_table, key); }
    void setSubmitted(QLatin1StringView key, const QVariant &value) { m_submitted.insert(m_table, key, value); }
    void setCorrected(QLatin1StringView key, const QVariant &value) { m_corrected.insert(m_table, key, value); }
    // The same with the key as a text already made (one text shared by many records).
    void setSubmitted(const QString &key, const QVariant &value) { m_submitted.insert(m_table, key, value); }
    void setCorrected(const QString &key, const QVariant &value) { m_corrected.insert(m_table, key, value); }
    // The same by the key's number in the record's table (fields::keyNumber), for code that numbered its keys once.
    void setSubmittedAt(int keyNumber, QVariant value) { m_submitted.insertAt(m_table, keyNumber, std::move(value)); }
    void setCorrectedAt(int keyNumber, QVariant value) { m_corrected.insertAt(m_table, keyNumber, std::move(value)); }
    // The keys given a submitted value (Null included), which adding a submitted row writes.
    QStringList submittedKeys() const { return m_submitted.keys(m_table); }
    // The keys given a corrected value (Null included), which a save writes.
    QStringList correctedKeys() const { return m_corrected.keys(m_table); }
    void clearSubmitted() { m_submitted.clear(); }
    void clearCorrected() { m_corrected.clear(); }
    // Calls f(key, value) for every key given a corrected value, without a list of the keys made first: the keys
    // of the registry in its order, then any others in the order they were given.
    template<typename F> void forEachCorrected(F f) const { m_corrected.forEach(m_table, f); }
    qsizetype correctedCount() const { return m_corrected.size(); }
    // Calls f(number, value) for every registry key given a corrected value, by its number (fields::keyNumber) in
    // the registry's order; false, with nothing called, when a key was given that the record's table does not have.
    template<typename F> bool forEachCorrectedAt(F f) const { return m_corrected.forEachAt(f); }

    // The value in force (see the top of this file); for the deductor the whole corrected row once it exists.
    QVariant inForce(QLatin1StringView key) const;
    // The field holds a correction: a corrected value that is not empty (for the deductor: the corrected row
    // exists and its value differs from the submitted one).
    bool isCorrected(QLatin1StringView key) const;
    // Some field holds a correction, or the row is added or deleted.
    bool anyCorrected() const;

    // The text of a value as a box shows it: Null is the empty text.
    QString submittedText(QLatin1StringView key) const;
    QString correctedText(QLatin1StringView key) const;
    QString inForceText(QLatin1StringView key) const;

private:
    // The values of one side, by the numbers of the table's keys: records are made, copied and read for every
    // row of a statement, and a key looked up by its number makes no text and no node. A key the registry does
    // not know for the table (which a save refuses) is kept apart by its text.
    class Values
    {
    public:
        Values() = default;
        Values(const Values &other);
        Values(Values &&other) noexcept;
        Values &operator=(const Values &other);
        Values &operator=(Values &&other) noexcept;
        ~Values();

        // The value of a key given one; nullptr for a key never given.
        const QVariant *find(fields::Table table, QLatin1StringView key) const;
        const QVariant *findAt(int number) const { return isGiven(number) ? &m_slots[size_t(number)] : nullptr; }
        QVariant value(fields::Table table, QLatin1StringView key) const
        {
            const QVariant *v = find(table, key);
            return v ? *v : QVariant();
        }
        void insert(fields::Table table, QLatin1StringView key, const QVariant &value);
        void insert(fields::Table table, const QString &key, const QVariant &value);
        void insertAt(fields::Table table, int number, QVariant &&value);
        QStringList keys(fields::Table table) const;
        void clear();
        qsizetype size() const;

        template<typename F> void forEach(fields::Table table, F f) const
        {
            for (int word = 0; word < Words; ++word) {
                for (quint64 bits = m_given[word]; bits != 0; bits &= bits - 1) {
                    const int number = word * 64 + qCountTrailingZeroBits(bits);
                    f(fields::keyText(table, number), m_slots[size_t(number)]);
                }
            }
            for (const auto &[key, value] : m_other)
                f(key, value);
        }
        template<typename F> bool forEachAt(F f) const
        {
            if (!m_other.isEmpty())
                return false;
            for (int word = 0; word < Words; ++word) {
                for (quint64 bits = m_given[word]; bits != 0; bits &= bits - 1) {
                    const int number = word * 64 + qCountTrailingZeroBits(bits);
                    f(number, m_slots[size_t(number)]);
                }
            }
            return true;
        }

    private:
        static constexpr int Words = fields::MaxKeys / 64;
        void insertOther(QAnyStringView key, const QVariant &value);
        bool isGiven(int number) const { return (m_given[number / 64] >> (number % 64)) & 1; }
        void destroyGiven();
        quint64 m_given[Words] = {};
        // Room for a value of each of the table's keys, taken when the first is given; only the values given are
        // made (and copied, and destroyed), the rest is room.
        QVariant *m_slots = nullptr;
        int m_room = 0;
        QList<std::pair<QString, QVariant>> m_other; // keys the table does not register, in the order given
    };

    fields::Table m_table;
    Values m_submitted;
    Values m_corrected;
};

} // namespace amendara
