/*
 * Answers questions about challans from the statement database by reading alone. The list, the
 * correction marks and the deductee-row test run their own SQL here, while lookups of one challan
 * go through StatementStore, whose record holds the submitted and the corrected side together.
 * Those lookups fetch the record again on every call and nothing is cached, so asking several
 * questions about one challan repeats the read. Serials are bound as decimal text.
 */
#include "challanstore.h"

#include "challanedit.h"

#include "main/correction.h"
#include "main/fieldregistry.h"
#include "main/routines.h"
#include "main/statementstore.h"

#include <limits>

namespace amendara::challan {

using platform::db::Statement;

namespace {

enum class Kind { Text, Amount, Date };

Kind kindOf(const QString &column)
{
    static const QHash<QString, Kind> kinds {
        { QStringLiteral("tdsamt"), Kind::Amount },   { QStringLiteral("tdssur"), Kind::Amount },
        { QStringLiteral("educess"), Kind::Amount },  { QStringLiteral("tdsint"), Kind::Amount },
        { QStringLiteral("tdsoth"), Kind::Amount },   { QStringLiteral("amtpaid"), Kind::Amount },
        { QStringLiteral("intallot"), Kind::Amount }, { QStringLiteral("othsallot"), Kind::Amount },
        { QStringLiteral("fees"), Kind::Amount },     { QStringLiteral("chlndt"), Kind::Date },
    };
    // The name is lower-cased first, so "TdsAmt" finds "tdsamt". A column outside the table is
    // shown as text, so a new amount or date column has to be added above.
    return kinds.value(column.toLower(), Kind::Text);
}

// The text a box shows for a stored value.
QString shownText(const Statement &st, int i, Kind kind)
{
    if (st.isNull(i))
        return QString();
    switch (kind) {
    case Kind::Amount:
        return plainText(st.currency(i));
    case Kind::Date:
        return platform::toDayFirst(st.date(i));
    case Kind::Text:
        break;
    }
    return st.text(i);
}

QString serialText(qint32 serial)
{
    return QString::number(serial);
}

// The challan as submitted and as corrected (every registered column, which reads alike in every statement).
std::optional<CorrectionRecord> readChallan(Database &db, qint32 serial)
{
    return StatementStore(db, StatementKind {}).challan(serialText(serial));
}

bool exists(Database &db, const QString &sql, qint32 serial)
{
    return db.scalar(sql, serialText(serial)).isValid();
}

} // namespace

std::optional<qint32> serialOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Parsing in 64 bits and then checking the range rejects "3000000000", which a bare cast would
    // turn into a different serial. " 12 " gives 12, and empty text fails the parse.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

QList<QStringList> readChallanList(Database &db, const Layout &layout)
{
    const QStringList columns = listColumns(layout);
    // Column names cannot be bound as parameters, so they are joined into the text. The cast puts
    // serial 2 before 10, which text order would reverse; rowid settles equal serials.
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM Challan ORDER BY CAST(Period AS INTEGER), rowid")
                                  .arg(columns.join(QLatin1String(", "))));
    QList<Kind> kinds;
    for (const QString &column : columns)
        kinds << kindOf(column);
    QList<QStringList> rows;
    while (st.next()) {
        QStringList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << shownText(st, i, kinds.at(i));
        rows << row;
    }
    return rows;
}

QList<std::pair<QString, QString>> readCorrectionMarks(Database &db)
{
    QList<std::pair<QString, QString>> marks;
    Statement st = db.prepare(QStringLiteral("SELECT Period, zEzaMode FROM RChallan ORDER BY rowid"));
    while (st.next())
        marks.append({ st.text(0), st.text(1) });
    return marks;
}

std::optional<QHash<QString, QString>> readCorrection(Database &db, qint32 serial, const Layout &layout)
{
    const std::optional<CorrectionRecord> record = readChallan(db, serial);
    if (!record || !record->hasCorrectedRow)
        return std::nullopt;
    const Boxes shown = snapshotFromRecord(*record, layout, ShownFacts());
    QHash<QString, QString> boxes;
    // The snapshot is built from the whole record, so the correction boxes are picked out of it by
    // control name and the rest is left behind.
    for (const auto &[key, control] : correctionBoxes(layout))
        boxes.insert(control, shown.text(control));
    return boxes;
}

std::optional<QString> readMatchingIndicator(Database &db, qint32 serial)
{
    const std::optional<CorrectionRecord> record = readChallan(db, serial);
    if (!record || !record->hasSubmittedRow)
        return std::nullopt;
    return record->submittedText(QLatin1StringView("ChallanMatchingIndicator"));
}

Currency allocatedPerDeductee(Database &db, qint32 serial)
{
    return StatementStore(db, StatementKind {}).deducteeTaxTotal(serialText(serial));
}

bool hasCorrection(Database &db, qint32 serial)
{
    const std::optional<CorrectionRecord> record = readChallan(db, serial);
    return record && record->hasCorrectedRow;
}

bool hasAddedCorrection(Database &db, qint32 serial)
{
    const std::optional<CorrectionRecord> record = readChallan(db, serial);
    // A corrected challan has a correction row too, so the mode decides: for "M" this is false
    // while hasCorrection is true.
    return record && record->mode == CorrectionMode::Added;
}

bool hasDeducteeRows(Database &db, qint32 serial)
{
    // ?1 appears twice, so one bound serial serves both tables, and LIMIT 1 ends the search at the
    // first row found in either.
    return exists(db,
                  QStringLiteral("SELECT 1 FROM Tran WHERE Period = ?1 UNION ALL SELECT 1 FROM RTran "
                                 "WHERE Period = ?1 LIMIT 1"),
                  serial);
}

} // namespace amendara::challan
