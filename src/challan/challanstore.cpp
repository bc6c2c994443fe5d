#include "challanstore.h"

#include "main/correction.h"
#include "main/routines.h"

#include <limits>

namespace amendara::challan {

using platform::db::Statement;
using platform::db::Transaction;

namespace {

enum class Kind { Text, Amount, Date };

struct Field
{
    const char *column; // RChallan (and Challan) column
    QString box; // the correction box that shows it
    Kind kind;
};

// The corrected columns in the order the save assigns them, with the boxes that carry them.
const QList<Field> &correctionFields()
{
    static const QList<Field> fields {
        { "TdsCd", box::cmbTdsCode1, Kind::Text },
        { "Challan", box::txtRSerialNo, Kind::Text },
        { "TVoucher", box::txtRTVoucher, Kind::Text },
        { "TdsAmt", box::txtRTdsAmt, Kind::Amount },
        { "TdsSur", box::txtRSurcharge, Kind::Amount },
        { "EduCess", box::txtREduCess, Kind::Amount },
        { "TdsInt", box::txtRInterest, Kind::Amount },
        { "TdsOth", box::txtROthers, Kind::Amount },
        { "ChlnDt", box::mskRPayDate, Kind::Date },
        { "BSRCode", box::txtRBsrCode, Kind::Text },
        { "ChqNo", box::txtRChequeNo, Kind::Text },
        { "PaidBy", box::txtRBookEntry, Kind::Text },
        { "IntAllot", box::txtRIntAsPerDed, Kind::Amount },
        { "OthsAllot", box::txtROthAsPerDed, Kind::Amount },
        { "Fees", box::txtRFees, Kind::Amount },
        { "MinorHead", box::txtRminorHead, Kind::Text },
    };
    return fields;
}

bool hasColumn(const QString &column, const Layout &layout)
{
    if (column == QLatin1String("Fees") || column == QLatin1String("MinorHead"))
        return layout.generation == Generation::Newer;
    return true;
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

bool exists(Database &db, const QString &sql, qint32 serial)
{
    return db.scalar(sql, serialText(serial)).isValid();
}

Currency sumOf(Database &db, const QString &sql, qint32 serial)
{
    Statement st = db.prepare(sql);
    st.bind(1, serialText(serial));
    return st.next() ? st.currency(0) : Currency();
}

// Binds the value a box stores: Null for an empty box, an amount as its exact number, a date as the date.
void bindBox(Statement &st, int index, const QString &text, Kind kind, const char *column)
{
    if (text.isEmpty()) {
        st.bind(index, platform::db::Null {});
        return;
    }
    switch (kind) {
    case Kind::Amount: {
        bool ok = false;
        const Currency amount = Currency::parse(text, &ok);
        if (!ok)
            throw AppError(13, QStringLiteral("Type mismatch (%1: %2)").arg(QLatin1String(column), text));
        st.bind(index, amount);
        return;
    }
    case Kind::Date: {
        const QDate date = platform::parseDayFirst(text);
        if (!date.isValid())
            throw AppError(13, QStringLiteral("Type mismatch (%1: %2)").arg(QLatin1String(column), text));
        st.bind(index, date);
        return;
    }
    case Kind::Text:
        st.bind(index, text);
        return;
    }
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
    QStringList columns;
    QList<const Field *> fields;
    for (const Field &field : correctionFields()) {
        if (!hasColumn(QLatin1String(field.column), layout))
            continue;
        columns << QLatin1String(field.column);
        fields << &field;
    }
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM RChallan WHERE Period = ? ORDER BY rowid LIMIT 1")
                                  .arg(columns.join(QLatin1String(", "))));
    st.bind(1, serialText(serial));
    if (!st.next())
        return std::nullopt;
    QHash<QString, QString> boxes;
    for (int i = 0; i < fields.size(); ++i)
        boxes.insert(fields.at(i)->box, shownText(st, i, fields.at(i)->kind));
    return boxes;
}

std::optional<QString> readMatchingIndicator(Database &db, qint32 serial)
{
    Statement st = db.prepare(QStringLiteral("SELECT ChallanMatchingIndicator FROM Challan WHERE Period = ? LIMIT 1"));
    st.bind(1, serialText(serial));
    if (!st.next())
        return std::nullopt;
    return st.isNull(0) ? QString() : st.text(0);
}

std::optional<TinAmounts> readTinAmounts(Database &db, qint32 serial)
{
    Statement st
        = db.prepare(QStringLiteral("SELECT PendingBalance, DeducteeAnnexAmt FROM Challan WHERE Period = ? LIMIT 1"));
    st.bind(1, serialText(serial));
    if (!st.next())
        return std::nullopt;
    return TinAmounts { st.currency(0), st.currency(1) };
}

Currency allocatedPerDeductee(Database &db, qint32 serial)
{
    // The challan's rows less those with an update: the first sum reads an index alone, the second looks up
    // the few updated rows by their key (the "+" keeps the serial's index out of that lookup).
    const Currency submitted = sumOf(db, QStringLiteral("SELECT sum(TaxAllot) FROM Tran WHERE Period = ?1"), serial)
        - sumOf(db,
                QStringLiteral(
                    "SELECT sum(TaxAllot) FROM Tran WHERE DocNo IN (SELECT DocNo FROM RTran WHERE Mode = %1) "
                    "AND +Period = ?1")
                    .arg(modeSql(CorrectionMode::Updated)),
                serial);
    const Currency deleted = sumOf(
        db,
        QStringLiteral("SELECT sum(TaxAllot) FROM Tran WHERE DocNo IN (SELECT DocNo FROM RTran WHERE Period = ?1 "
                       "AND Mode = %1)")
            .arg(modeSql(CorrectionMode::Deleted)),
        serial);
    const Currency added = sumOf(db,
                                 QStringLiteral("SELECT sum(TaxAllot) FROM RTran WHERE Period = ?1 AND Mode = %1")
                                     .arg(modeSql(CorrectionMode::Added)),
                                 serial);
    const Currency updated
        = sumOf(db,
                QStringLiteral("SELECT sum(COALESCE(a.TaxAllot, b.TaxAllot)) FROM RTran a LEFT JOIN Tran b ON "
                               "a.DocNo = b.DocNo WHERE a.Period = ?1 AND a.Mode = %1")
                    .arg(modeSql(CorrectionMode::Updated)),
                serial);
    return submitted - deleted + added + updated;
}

bool hasCorrection(Database &db, qint32 serial)
{
    return exists(db, QStringLiteral("SELECT 1 FROM RChallan WHERE Period = ? LIMIT 1"), serial);
}

bool hasAddedCorrection(Database &db, qint32 serial)
{
    return exists(db,
                  QStringLiteral("SELECT 1 FROM RChallan WHERE Period = ? AND zEzaMode = %1 LIMIT 1")
                      .arg(modeSql(CorrectionMode::Added)),
                  serial);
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
    const qint32 number = r.adding ? nextSerial(db, r.consolidated, r.minSerial) : r.serial;
    const QString serial = serialText(number);
    const QVariant rowid
        = db.scalar(QStringLiteral("SELECT rowid FROM RChallan WHERE Period = ? ORDER BY rowid LIMIT 1"), serial);

    QStringList columns { QStringLiteral("AmtPaid"), QStringLiteral("NilChln") };
    for (const Field &field : correctionFields()) {
        if (hasColumn(QLatin1String(field.column), r.layout))
            columns << QLatin1String(field.column);
    }
    QString sql;
    if (rowid.isValid()) {
        sql = QStringLiteral("UPDATE RChallan SET %1 = ? WHERE rowid = ?").arg(columns.join(QLatin1String(" = ?, ")));
    } else {
        columns << QStringLiteral("zEzaMode") << QStringLiteral("Period");
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO RChallan (%1) VALUES (%2)")
                  .arg(columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    Statement st = db.prepare(sql);
    int i = 1;
    st.bind(i++, numberValue(r.boxes.text(box::txtTotAmt)));
    st.bind(i++, r.boxes.text(box::cmbNilChln).isNull() ? QStringLiteral("") : r.boxes.text(box::cmbNilChln));
    for (const Field &field : correctionFields()) {
        if (hasColumn(QLatin1String(field.column), r.layout))
            bindBox(st, i++, r.boxes.text(field.box), field.kind, field.column);
    }
    if (rowid.isValid()) {
        st.bind(i++, rowid.toLongLong());
    } else {
        st.bind(i++, modeLetter(r.adding ? CorrectionMode::Added : CorrectionMode::Modified));
        st.bind(i++, serial);
    }
    st.exec();

    if (r.adding && !exists(db, QStringLiteral("SELECT 1 FROM Challan WHERE Period = ? LIMIT 1"), number)) {
        if (r.layout.traits().stubHoldsSectionCode) {
            Statement stub = db.prepare(QStringLiteral("INSERT INTO Challan (Period, TdsCd) VALUES (?, ?)"));
            stub.bind(1, serial);
            bindBox(stub, 2, r.boxes.text(box::cmbTdsCode1), Kind::Text, "TdsCd");
            stub.exec();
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
