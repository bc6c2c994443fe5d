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

#include <QHash>
#include <QString>
#include <QVariant>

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
    QVariant submitted(QLatin1StringView key) const { return m_submitted.value(key); }
    QVariant corrected(QLatin1StringView key) const { return m_corrected.value(key); }
    void setSubmitted(QLatin1StringView key, const QVariant &value) { m_submitted.insert(QString(key), value); }
    void setCorrected(QLatin1StringView key, const QVariant &value) { m_corrected.insert(QString(key), value); }
    // The same with the key as a text already made (one text shared by many records).
    void setSubmitted(const QString &key, const QVariant &value) { m_submitted.insert(key, value); }
    void setCorrected(const QString &key, const QVariant &value) { m_corrected.insert(key, value); }
    // The keys given a submitted value (Null included), which adding a submitted row writes.
    QStringList submittedKeys() const { return m_submitted.keys(); }
    // The keys given a corrected value (Null included), which a save writes.
    QStringList correctedKeys() const { return m_corrected.keys(); }
    void clearCorrected() { m_corrected.clear(); }
    // Calls f(key, value) for every key given a corrected value, without a list of the keys made first.
    template<typename F> void forEachCorrected(F f) const
    {
        for (auto it = m_corrected.cbegin(); it != m_corrected.cend(); ++it)
            f(it.key(), it.value());
    }
    qsizetype correctedCount() const { return m_corrected.size(); }

    // The value in force (see the top of this file); for the deductor the whole corrected row once it exists.
    QVariant inForce(QLatin1StringView key) const;
    // The field holds a correction: a corrected value that is not empty (for the deductor: the corrected row
    // exists and its value differs from the submitted one).
    bool isCorrected(QLatin1StringView key) const;
    // Some field holds a correction, or the row is added or deleted.
    bool anyCorrected() const;

    // The text of a value as a box shows it: Null is the empty text.
    QString submittedText(QLatin1StringView key) const { return displayText(submitted(key)); }
    QString correctedText(QLatin1StringView key) const { return displayText(corrected(key)); }
    QString inForceText(QLatin1StringView key) const { return displayText(inForce(key)); }

private:
    fields::Table m_table;
    QHash<QString, QVariant> m_submitted;
    QHash<QString, QVariant> m_corrected;
};

} // namespace amendara
