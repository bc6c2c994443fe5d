#include "challanstore.h"

#include "main/correction.h"
#include "main/fieldregistry.h"
#include "main/routines.h"
#include "main/statementstore.h"

#include <limits>

namespace amendara::challan {

using platform::db::Statement;
using platform::db::Transaction;

namespace {

enum class Kind { Text, Amount, Date };

// The corrected columns (registry keys) the correction boxes show and a save stores beside the allocated
// total and the nil-challan indicator, in the order the save reads the boxes: a failed save names the first
// box that holds no value of its column's type.
constexpr const char *kCorrectionKeys[] = {
    "TdsCd",  "Challan", "TVoucher", "TdsAmt", "TdsSur",   "EduCess",   "TdsInt", "TdsOth",
    "ChlnDt", "BSRCode", "ChqNo",    "PaidBy", "IntAllot", "OthsAllot", "Fees",   "MinorHead",
};

bool hasColumn(QLatin1StringView key, const Layout &layout)
{
    if (key == QLatin1StringView("Fees") || key == QLatin1StringView("MinorHead"))
        return layout.generation == Generation::Newer;
    return true;
}

// The registered challan field of a key, whatever the statement's year (the older screen saves the same
// columns as the newer one).
const fields::Field &challanField(QLatin1StringView key)
{
    for (const fields::Field &f : fields::tableInfo(fields::Table::Challan).fields) {
        if (key == QLatin1StringView(f.key))
            return f;
    }
    throw std::invalid_argument("not a registered challan column");
}

// The correction boxes of the layout, each with its field.
QList<const fields::Field *> correctionFields(const Layout &layout)
{
    QList<const fields::Field *> out;
    for (const char *key : kCorrectionKeys) {
        if (hasColumn(QLatin1StringView(key), layout))
            out << &challanField(QLatin1StringView(key));
    }
    return out;
}

StatementKind kindOf(const Layout &layout)
{
    return StatementKind { layout.formNo, layout.startYear, layout.quarter };
}

Kind kindOf(const QString &column)
{
    static const QHash<QString, Kind> kinds {
        { QStringLiteral("tdsamt"), Kind::Amount },   { QStringLiteral("tdssur"), Kind::Amount },
        { QStringLiteral("educess"), Kind::Amount },  { QStringLiteral("tdsint"), Kind::Amount },
        { QStringLiteral("tdsoth"), Kind::Amount },   { QStringLiteral("amtpaid"), Kind::Amount },
        { QStringLiteral("intallot"), Kind::Amount }, { QStringLiteral("othsallot"), Kind::Amount },
        { QStringLiteral("fees"), Kind::Amount },     { QStringLiteral("chlndt"), Kind::Date },
    };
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

// The value a box stores in its column: Null for an empty box, an amount as its exact number, a date as the
// date, a cheque number as the whole number its digits make, any other text as it stands. A box that holds no
// value of its column's type fails the save.
QVariant boxValue(const QString &text, const fields::Field &field)
{
    if (text.isEmpty())
        return QVariant();
    const auto mismatch = [&] {
        return AppError(13, QStringLiteral("Type mismatch (%1: %2)").arg(QLatin1String(field.corrected), text));
    };
    switch (field.type) {
    case fields::Type::Currency: {
        bool ok = false;
        const Currency amount = Currency::parse(text, &ok);
        if (!ok)
            throw mismatch();
        return QVariant::fromValue(amount);
    }
    case fields::Type::Date: {
        const QDate date = platform::parseDayFirst(text);
        if (!date.isValid())
            throw mismatch();
        return date;
    }
    case fields::Type::Integer: {
        // The box takes digits only; a number beyond 64 bits is refused rather than stored cut or rounded.
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!ok)
            throw mismatch();
        return number;
    }
    case fields::Type::Text:
    case fields::Type::Rate:
        break;
    }
    return text;
}

// The text a correction box shows for a value of the record.
QString boxText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return plainText(value.value<Currency>());
    return displayText(value);
}

} // namespace

std::optional<qint32> serialOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

QList<QStringList> readChallanList(Database &db, const Layout &layout)
{
    const QStringList columns = listColumns(layout);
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
    QHash<QString, QString> boxes;
    for (const fields::Field *field : correctionFields(layout))
        boxes.insert(QLatin1String(field->correctedControl), boxText(record->corrected(QLatin1StringView(field->key))));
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
    return record && record->mode == CorrectionMode::Added;
}

bool hasDeducteeRows(Database &db, qint32 serial)
{
    return exists(db,
                  QStringLiteral("SELECT 1 FROM Tran WHERE Period = ?1 UNION ALL SELECT 1 FROM RTran "
                                 "WHERE Period = ?1 LIMIT 1"),
                  serial);
}

qint32 nextSerial(Database &db, bool consolidated, qint32 minSerial)
{
    const QVariant highest = db.scalar(QStringLiteral("SELECT max(CAST(Period AS INTEGER)) FROM Challan"));
    if (highest.isNull())
        return 1;
    const qint64 next = highest.toLongLong() + 1;
    if (next > std::numeric_limits<qint32>::max())
        throw AppError(6, QStringLiteral("Overflow"));
    qint32 serial = qint32(next);
    if (consolidated && minSerial > serial)
        serial = minSerial;
    return serial;
}

qint32 saveChallan(Database &db, const SaveRequest &r)
{
    Transaction transaction(db);
    StatementStore store(db, kindOf(r.layout));
    const qint32 number = r.adding ? nextSerial(db, r.consolidated, r.minSerial) : r.serial;
    const QString serial = serialText(number);

    // The challan's first correction row is written over; without one a row is added with its mark and serial.
    const std::optional<CorrectionRecord> stored = store.challan(serial);
    CorrectionRecord record(fields::Table::Challan);
    if (stored && stored->hasCorrectedRow) {
        record.hasCorrectedRow = true;
        record.correctedRowId = stored->correctedRowId; // its mark stays as it is
    } else {
        record.mode = r.adding ? CorrectionMode::Added : CorrectionMode::Modified;
        record.setCorrected(QLatin1StringView("Period"), serial);
    }
    record.setCorrected(QLatin1StringView("AmtPaid"), QVariant::fromValue(numberValue(r.boxes.text(box::txtTotAmt))));
    const QString nil = r.boxes.text(box::cmbNilChln);
    record.setCorrected(QLatin1StringView("NilChln"), nil.isNull() ? QStringLiteral("") : nil); // never Null
    for (const fields::Field *field : correctionFields(r.layout)) {
        record.setCorrected(QLatin1StringView(field->key),
                            boxValue(r.boxes.text(QLatin1String(field->correctedControl)), *field));
    }
    store.saveCorrection(record);

    if (r.adding && !exists(db, QStringLiteral("SELECT 1 FROM Challan WHERE Period = ? LIMIT 1"), number)) {
        if (r.layout.traits().stubHoldsSectionCode) {
            const QString code = r.boxes.text(box::cmbTdsCode1);
            db.prepare(QStringLiteral("INSERT INTO Challan (Period, TdsCd) VALUES (?, ?)"))
                .run(serial, code.isEmpty() ? QString() : code);
        } else {
            db.prepare(QStringLiteral("INSERT INTO Challan (Period) VALUES (?)")).run(serial);
        }
    }
    transaction.commit();
    return number;
}

void deleteChallan(Database &db, qint32 serial)
{
    Transaction transaction(db);
    const QString deleted = serialText(serial);
    db.prepare(QStringLiteral("DELETE FROM RChallan WHERE Period = ?")).run(deleted);
    db.prepare(QStringLiteral("DELETE FROM Challan WHERE Period = ?")).run(deleted);

    // The challans above the deleted one, in serial order, take its serial and the ones after it.
    QList<std::pair<qint64, QString>> later;
    {
        Statement st = db.prepare(QStringLiteral("SELECT rowid, Period FROM Challan WHERE CAST(Period AS INTEGER) > ? "
                                                 "ORDER BY CAST(Period AS INTEGER), rowid"));
        st.bind(1, qint64(serial));
        while (st.next())
            later.append({ st.int64(0), st.text(1) });
    }
    Statement challan = db.prepare(QStringLiteral("UPDATE Challan SET Period = ? WHERE rowid = ?"));
    Statement revised = db.prepare(QStringLiteral("UPDATE RChallan SET Period = ? WHERE Period = ?"));
    Statement tran = db.prepare(QStringLiteral("UPDATE Tran SET Period = ? WHERE Period = ?"));
    Statement rtran = db.prepare(QStringLiteral("UPDATE RTran SET Period = ? WHERE Period = ?"));
    qint64 next = serial;
    for (const auto &[rowid, old] : later) {
        const QString now = QString::number(next++);
        challan.run(now, rowid);
        revised.run(now, old);
        tran.run(now, old);
        rtran.run(now, old);
    }
    transaction.commit();
}

} // namespace amendara::challan
