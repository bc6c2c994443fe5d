/*
 * Turns the text of the correction boxes into a typed record and writes it to the statement's
 * challan tables. boxValue converts each text by its field's type, correctionFromBoxes gathers the
 * values, and one private step, store, writes them for both add and modify. Each public change
 * opens its transaction first and commits last, so an exception in between leaves nothing stored.
 * Deductee rows are tied to their challan by Period alone, so remove has to renumber four tables
 * together. The functions at the end go the other way, from a record back to boxes, for the save
 * check.
 */
#include "challanedit.h"

#include "main/fieldregistry.h"
#include "main/routines.h"
#include "main/statementstore.h"

#include <limits>
#include <stdexcept>

namespace amendara::challan {

using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

// The corrected columns the correction boxes show and a save stores beside the allocated total and the
// nil-challan indicator, in the order the screen reads the boxes.
constexpr const char *kBoxKeys[] = {
    "TdsCd",  "Challan", "TVoucher", "TdsAmt", "TdsSur",   "EduCess",   "TdsInt", "TdsOth",
    "ChlnDt", "BSRCode", "ChqNo",    "PaidBy", "IntAllot", "OthsAllot", "Fees",   "MinorHead",
};
// Kept out of kBoxKeys because each is read in its own way: the total through numberValue, the
// indicator with a guard against Null.
const QLatin1StringView kAmtPaid("AmtPaid");
const QLatin1StringView kNilChln("NilChln");
const QLatin1StringView kPeriod("Period");

// The generation alone decides which columns exist; whether the year opens the box is left to
// correctionBoxOpen.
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
QList<const fields::Field *> boxFields(const Layout &layout)
{
    QList<const fields::Field *> out;
    for (const char *key : kBoxKeys) {
        if (hasColumn(QLatin1StringView(key), layout))
            out << &challanField(QLatin1StringView(key));
    }
    return out;
}

// Queries and stored rows share this one form of a serial, without padding or separators: 12 gives
// "12".
QString serialText(qint32 serial)
{
    return QString::number(serial);
}

StatementKind kindOf(const Layout &layout)
{
    return StatementKind { layout.formNo, layout.startYear, layout.quarter };
}

// The value a box stores in its column. A box that holds no value of its column's type fails the save.
QVariant boxValue(const QString &text, const fields::Field &field)
{
    // Tested before the type, so that a cleared amount or date becomes Null instead of failing its
    // conversion.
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
        // For example 9223372036854775808, one above the largest qint64, clears ok and is refused.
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

// The text a box shows for a value of a record.
QString boxText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return plainText(value.value<Currency>());
    return displayText(value);
}

bool exists(Database &db, const QString &sql, const QString &serial)
{
    return db.scalar(sql, serial).isValid();
}

} // namespace

QStringList correctionKeys(const Layout &layout)
{
    QStringList keys;
    for (const fields::Field *f : boxFields(layout))
        keys << QLatin1String(f->key);
    keys << kAmtPaid << kNilChln;
    return keys;
}

QList<std::pair<QString, QString>> correctionBoxes(const Layout &layout)
{
    QList<std::pair<QString, QString>> boxes;
    for (const fields::Field *f : boxFields(layout))
        boxes.append({ QLatin1String(f->key), QLatin1String(f->correctedControl) });
    return boxes;
}

bool addingOpen(const Layout &layout, const QString &deductorCategory)
{
    const bool government = deductorCategory == QLatin1String("S") || deductorCategory == QLatin1String("A");
    return government && layout.addingOpen();
}

CorrectionRecord correctionFromBoxes(const Boxes &boxes, const Layout &layout)
{
    CorrectionRecord record(fields::Table::Challan);
    // Read with numberValue, not boxValue, so the record holds an amount for the total even when
    // its box is empty.
    record.setCorrected(kAmtPaid, QVariant::fromValue(numberValue(boxes.text(box::txtTotAmt))));
    const QString nil = boxes.text(box::cmbNilChln);
    record.setCorrected(kNilChln, nil.isNull() ? QStringLiteral("") : nil);
    for (const fields::Field *field : boxFields(layout)) {
        record.setCorrected(QLatin1StringView(field->key),
                            boxValue(boxes.text(QLatin1String(field->correctedControl)), *field));
    }
    return record;
}

qint32 nextSerial(Database &db, bool consolidated, qint32 minSerial)
{
    // The cast makes the comparison numeric; compared as text, "9" would rank above "10" and the
    // next serial would already be taken.
    const QVariant highest = db.scalar(QStringLiteral("SELECT max(CAST(Period AS INTEGER)) FROM Challan"));
    if (highest.isNull())
        return 1;
    // Added in 64 bits so that the limit test sees the true value: a highest serial of 2147483647
    // gives 2147483648 and throws instead of wrapping.
    const qint64 next = highest.toLongLong() + 1;
    if (next > std::numeric_limits<qint32>::max())
        throw AppError(6, QStringLiteral("Overflow"));
    qint32 serial = qint32(next);
    // With a highest serial of 4 and a minimum of 10 the result is 10; with a highest of 12 it
    // stays 13.
    if (consolidated && minSerial > serial)
        serial = minSerial;
    return serial;
}

// Holds a reference to the database, which must outlive this object, and its own copy of the
// layout.
ChallanEdit::ChallanEdit(Database &db, const Layout &layout)
    : m_db(db)
    , m_layout(layout)
{
}

// Opens no transaction of its own, so a caller must hold one around it.
void ChallanEdit::store(const QString &serial, const CorrectionRecord &correction, CorrectionMode newMode)
{
    StatementStore statements(m_db, kindOf(m_layout));
    // The challan's first correction row is written over; without one a row is added with its mark and serial.
    const std::optional<CorrectionRecord> stored = statements.challan(serial);
    // Only the identity of the stored row is carried over. Its old corrected values are not
    // needed, since each key of the layout is set again below.
    CorrectionRecord record(fields::Table::Challan);
    if (stored && stored->hasCorrectedRow) {
        record.hasCorrectedRow = true;
        record.correctedRowId = stored->correctedRowId; // its mark stays as it is
    } else {
        record.mode = newMode;
        // Period is not among correctionKeys, so a new row gets its serial here or not at all.
        record.setCorrected(kPeriod, serial);
    }
    // The correction stands whole: a key it does not give stores Null, as an empty box does.
    const QStringList keys = correctionKeys(m_layout);
    // The copying loop below looks only at the layout's keys, so without this test a foreign key
    // would be dropped silently.
    for (const QString &key : correction.correctedKeys()) {
        if (!keys.contains(key))
            throw std::invalid_argument("not a correction column of this challan layout");
    }
    for (const QString &key : keys) {
        // The Latin-1 view points into these bytes without owning them, so k has to live until the
        // value is set.
        const QByteArray k = key.toLatin1();
        QVariant value = correction.corrected(QLatin1StringView(k));
        if (k == "NilChln" && value.isNull())
            value = QStringLiteral(""); // never Null
        record.setCorrected(QLatin1StringView(k), value);
    }
    statements.saveCorrection(record);
}

qint32 ChallanEdit::add(const CorrectionRecord &correction, bool consolidated, qint32 minSerial)
{
    // Opened before the category and the highest serial are read, so that the serial is chosen in
    // the same transaction that uses it.
    Transaction transaction(m_db);
    if (!addingOpen(m_layout, StatementStore(m_db, kindOf(m_layout)).deductorCategoryInForce()))
        throw EditRefused(kAddingClosed);
    const qint32 number = nextSerial(m_db, consolidated, minSerial);
    const QString serial = serialText(number);
    store(serial, correction, CorrectionMode::Added);
    // The serial was above every one in Challan, so a row found now can only come from the store
    // step; a second stub would duplicate the challan.
    if (!exists(m_db, QStringLiteral("SELECT 1 FROM Challan WHERE Period = ? LIMIT 1"), serial)) {
        if (m_layout.traits().stubHoldsSectionCode) {
            const QVariant code = correction.corrected(QLatin1StringView("TdsCd"));
            const QString text = code.isNull() ? QString() : code.toString();
            m_db.prepare(QStringLiteral("INSERT INTO Challan (Period, TdsCd) VALUES (?, ?)"))
                .run(serial, text.isEmpty() ? QString() : text);
        } else {
            m_db.prepare(QStringLiteral("INSERT INTO Challan (Period) VALUES (?)")).run(serial);
        }
    }
    transaction.commit();
    return number;
}

void ChallanEdit::modify(qint32 serial, const CorrectionRecord &correction)
{
    Transaction transaction(m_db);
    const QString period = serialText(serial);
    // Without this test store would find no correction row and add one for a challan that is gone.
    if (!StatementStore(m_db, kindOf(m_layout)).challan(period))
        throw EditRefused(QStringLiteral("This challan no longer exists; it was not saved."));
    store(period, correction, CorrectionMode::Modified);
    transaction.commit();
}

void ChallanEdit::remove(qint32 serial)
{
    Transaction transaction(m_db);
    const QString deleted = serialText(serial);
    // The numbered parameter lets one bound serial serve both halves of the union.
    if (exists(m_db,
               QStringLiteral("SELECT 1 FROM Tran WHERE Period = ?1 UNION ALL SELECT 1 FROM RTran "
                              "WHERE Period = ?1 LIMIT 1"),
               deleted))
        throw EditRefused(kHasDeductees);
    m_db.prepare(QStringLiteral("DELETE FROM RChallan WHERE Period = ?")).run(deleted);
    m_db.prepare(QStringLiteral("DELETE FROM Challan WHERE Period = ?")).run(deleted);

    // The challans above the deleted one, in serial order, take its serial and the ones after it.
    QList<std::pair<qint64, QString>> later;
    {
        // The list is read to its end before the first update, because the updates change the
        // column this query filters and sorts by. The rowid settles the order of equal serials.
        Statement st = m_db.prepare(QStringLiteral("SELECT rowid, Period FROM Challan WHERE CAST(Period AS INTEGER) "
                                                   "> ? ORDER BY CAST(Period AS INTEGER), rowid"));
        st.bind(1, qint64(serial));
        while (st.next())
            later.append({ st.int64(0), st.text(1) });
    }
    Statement challan = m_db.prepare(QStringLiteral("UPDATE Challan SET Period = ? WHERE rowid = ?"));
    Statement revised = m_db.prepare(QStringLiteral("UPDATE RChallan SET Period = ? WHERE Period = ?"));
    Statement tran = m_db.prepare(QStringLiteral("UPDATE Tran SET Period = ? WHERE Period = ?"));
    Statement rtran = m_db.prepare(QStringLiteral("UPDATE RTran SET Period = ? WHERE Period = ?"));
    // Going upwards, each serial is free before it is given out: after 3 is deleted, 4 becomes 3,
    // then 5 becomes 4. Going downwards, the deductee rows of 5 would join those of 4 and move on
    // with them. Gaps close too: 4 and 7 become 3 and 4.
    qint64 next = serial;
    for (const auto &[rowid, old] : later) {
        const QString now = QString::number(next++);
        // The list holds rowids of Challan only, so the other three tables are found by the old
        // serial.
        challan.run(now, rowid);
        revised.run(now, old);
        tran.run(now, old);
        rtran.run(now, old);
    }
    transaction.commit();
}

// --- The record check from a record -------------------------------------------------------------------------

Boxes snapshotFromRecord(const CorrectionRecord &record, const Layout &layout, const ShownFacts &facts)
{
    Boxes b;
    // Each name gets an empty box first, so that a value the record lacks still has its box and
    // its open state.
    for (const QString &name : snapshotNames())
        b.set(name, Box { QString(), correctionBoxOpen(name, layout), false });
    for (const fields::Field &f : fields::tableInfo(fields::Table::Challan).fields) {
        const QLatin1StringView key(f.key);
        if (!hasColumn(key, layout))
            continue;
        // A field may have a submitted box, a corrected box, both or neither; a null control name
        // means none.
        if (f.submittedControl)
            b.setText(QLatin1String(f.submittedControl), boxText(record.submitted(key)));
        if (f.correctedControl)
            b.setText(QLatin1String(f.correctedControl), boxText(record.corrected(key)));
    }
    b.setText(box::lblChallanMatchingIndicator, facts.caption);
    b.setText(box::lblChallanMatchingIndicatorS, facts.shortCaption);
    b.setText(box::txtTotDed, facts.allocated);
    b.setText(box::txtTotAmt, facts.allocatable);
    b.setText(box::txtBal, facts.balance);
    b.setDateLocked(facts.dateLocked);
    // Comes last because the totals are summed from the box texts set above.
    computeTotals(b, layout);
    return b;
}

Verdict checkRecord(const CorrectionRecord &record, const ShownFacts &facts, const CheckContext &context,
                    const CheckLookups &lookups)
{
    // The record itself stays unchanged; what the check adjusts comes back in the verdict's boxes.
    return validateChallan(snapshotFromRecord(record, context.layout, facts), context, lookups);
}

} // namespace amendara::challan
