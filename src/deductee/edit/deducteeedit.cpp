#include "deducteeedit.h"

#include "platform/db/database.h"
#include "platform/text.h"

#include <QDate>

namespace amendara::deductee {

using platform::Currency;
using platform::db::Transaction;

namespace {

QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// A challan serial as the statement stores it ("12" for " 12"); the text as it stands when it holds none.
QString storedSerial(const QString &period)
{
    bool ok = false;
    const qint32 serial = period.trimmed().toInt(&ok);
    return ok ? QString::number(serial) : period;
}

// What a deleted remittance keeps: its country, nature and contacts.
constexpr const char *kKeptOnDelete[]
    = { "CountryOfRemit", "NatureOfRemit", "EmailIdDeductee", "ContactDeductee", "AddressDeductee", "TINDeductee" };

// One change. On its own it is a transaction, begun at once so that what it reads stays true until it writes.
// Inside a transaction the caller holds open (a workbook import) it opens nothing while it reads and checks, and
// nothing for a single write, which the engine undoes whole when it fails; a change of several writes takes a
// savepoint before the first (severalWrites()), so that a failure half-way undoes its earlier writes and nothing
// of the caller's. A refusal comes before any write, so a refused change leaves nothing either way. (A savepoint
// for every change made the engine copy each page a change touches once more, encrypted, in an import.)
class Change
{
public:
    explicit Change(platform::db::Database &db)
        : m_db(db)
    {
        if (!m_db.inTransaction())
            m_transaction.emplace(m_db);
    }
    void severalWrites()
    {
        if (!m_transaction)
            m_transaction.emplace(m_db);
    }
    void commit()
    {
        if (m_transaction)
            m_transaction->commit();
    }

private:
    platform::db::Database &m_db;
    std::optional<Transaction> m_transaction;
};

} // namespace

DeducteeEdit::DeducteeEdit(StatementStore &store)
    : m_store(store)
{
}

qint64 DeducteeEdit::nextSerial(const QString &period, bool consolidated)
{
    qint64 serial = m_store.lastDeducteeSerial(period).value_or(0) + 1;
    if (consolidated) {
        if (const std::optional<CorrectionRecord> challan = m_store.challan(period)) {
            const QVariant expected = challan->submitted(k("ExpectedDedLineNumber"));
            if (!expected.isNull() && expected.toLongLong() > serial)
                serial = expected.toLongLong();
        }
    }
    return serial;
}

CorrectionRecord DeducteeEdit::current(qint64 tranRowId)
{
    std::optional<CorrectionRecord> row = m_store.deductee(tranRowId);
    if (!row)
        throw EditRefused(QStringLiteral("This deductee is no longer in the statement."));
    return *row;
}

// Writes `correction` as the revised row of `row` (its keys from the row), over the serial's first revised row
// when there is one (whose mark stays unless `newMode` is Added or Deleted), else as a new one marked `newMode`.
void DeducteeEdit::write(const CorrectionRecord &row, const CorrectionRecord &correction, CorrectionMode newMode)
{
    const QString period = row.submittedText(k("Period"));
    const qint64 serial = row.submitted(k("DDSrNo")).toLongLong();
    CorrectionRecord record(fields::Table::Deductee);
    if (const std::optional<qint64> revised = m_store.deducteeCorrectionRowId(period, serial)) {
        record.hasCorrectedRow = true;
        record.correctedRowId = *revised;
    }
    correction.forEachCorrected(
        [&record](const QString &key, const QVariant &value) { record.setCorrected(key, value); });
    record.setCorrected(k("Glcd"), 1);
    record.setCorrected(k("Period"), period);
    record.setCorrected(k("DocNo"), row.submittedText(k("DocNo")));
    record.setCorrected(k("DDSrNo"), serial);
    record.mode = record.hasCorrectedRow && newMode == CorrectionMode::Updated ? CorrectionMode::None : newMode;
    m_store.saveCorrection(record);
}

DeducteeEdit::Added DeducteeEdit::add(const QString &period, qint64 ddSrNo, const CorrectionRecord &correction,
                                      const QString &is115BAC)
{
    Change change(m_store.database());
    Added added;
    added.ddSrNo = ddSrNo;
    std::optional<qint64> tranRow = m_store.deducteeRowId(period, ddSrNo);
    if (tranRow) {
        // Only another added deductee's stub row gives its place up; a submitted row keeps its serial.
        const CorrectionRecord held = current(*tranRow);
        if (held.mode != CorrectionMode::Added)
            throw EditRefused(QStringLiteral("Deductee Sr. No. %1 of this challan is already in use.").arg(ddSrNo));
        added.docNo = held.submittedText(k("DocNo"));
        if (!is115BAC.isEmpty())
            change.severalWrites();
    } else {
        change.severalWrites();
        added.docNo = m_store.nextDeducteeDocNo();
        // The date of deduction as the revised row stores it (a text read as dd/MM/yyyy).
        const QVariant dedDt = correction.corrected(k("DedDt"));
        const QDate date
            = dedDt.typeId() == QMetaType::QString ? platform::parseDayFirst(dedDt.toString()) : dedDt.toDate();
        tranRow = m_store.addDeducteeStub(period, ddSrNo, added.docNo, correction.correctedText(k("PartyName")), date);
    }
    added.tranRowId = *tranRow;
    CorrectionRecord columns = correction;
    const QStringList given = correction.correctedKeys();
    if (!given.contains(QLatin1String("PostedTds")))
        columns.setCorrected(k("PostedTds"), QVariant::fromValue(Currency()));
    for (const char *flag : { "IsNRI_TCS", "IsPE_NRI_TCS" }) {
        if (!given.contains(QLatin1String(flag)))
            columns.setCorrected(k(flag), QStringLiteral(""));
    }
    write(current(*tranRow), columns, CorrectionMode::Added);
    if (!is115BAC.isEmpty())
        m_store.setDeducteeIs115BAC(*tranRow, is115BAC);
    change.commit();
    return added;
}

void DeducteeEdit::modify(qint64 tranRowId, const CorrectionRecord &correction, const QString &is115BAC)
{
    Change change(m_store.database());
    if (!is115BAC.isEmpty())
        change.severalWrites(); // the revised row and the Tran row
    modifyRow(current(tranRowId), correction, is115BAC);
    change.commit();
}

void DeducteeEdit::modify(const CorrectionRecord &row, const CorrectionRecord &correction, const QString &is115BAC)
{
    Change change(m_store.database());
    if (!is115BAC.isEmpty())
        change.severalWrites();
    modifyRow(row, correction, is115BAC);
    change.commit();
}

void DeducteeEdit::modifyRow(const CorrectionRecord &row, const CorrectionRecord &correction, const QString &is115BAC)
{
    if (row.mode == CorrectionMode::Deleted)
        throw EditRefused(QStringLiteral("A deleted deductee cannot be modified. UnDelete it first."));
    write(row, correction, CorrectionMode::Updated);
    if (!is115BAC.isEmpty())
        m_store.setDeducteeIs115BAC(row.submittedRowId, is115BAC);
}

std::optional<QString> DeducteeEdit::removeRefusal(qint64 tranRowId, const CorrectionRecord &kept)
{
    const CorrectionRecord row = current(tranRowId);
    const QString period = row.submittedText(k("Period"));
    if (m_store.deducteeReported26A(period, row.submitted(k("DDSrNo")).toLongLong()))
        return QStringLiteral("This deductee is reported in Form 26A and cannot be deleted.");
    if (row.mode == CorrectionMode::Deleted)
        return QStringLiteral("This deductee is deleted already.");
    const StatementKind &kind = m_store.kind();
    if (kind.is27Q() && kind.from(2013)) {
        if (kept.correctedText(k("CountryOfRemit")).isEmpty())
            return QStringLiteral("Update [Country of residence of Deductee] and then Delete the record.");
        if (kept.correctedText(k("NatureOfRemit")).isEmpty())
            return QStringLiteral("Update [Nature of remittance] and then Delete the record.");
    }
    return std::nullopt;
}

DeducteeEdit::Removed DeducteeEdit::remove(qint64 tranRowId, const CorrectionRecord &kept)
{
    Change change(m_store.database());
    if (const std::optional<QString> refusal = removeRefusal(tranRowId, kept))
        throw EditRefused(*refusal);
    const CorrectionRecord row = current(tranRowId);
    const QString period = row.submittedText(k("Period"));
    const QString docNo = row.submittedText(k("DocNo"));
    const qint64 serial = row.submitted(k("DDSrNo")).toLongLong();
    change.severalWrites();
    if (row.mode == CorrectionMode::Added) {
        m_store.deleteDeducteeRows(docNo);
        m_store.deleteDeducteeCorrections(docNo);
        m_store.renumberDeductees(period, serial);
        change.commit();
        return Removed::Removed;
    }
    // A submitted deductee cannot leave the statement: an earlier correction goes, and the row is marked deleted
    // with its amounts and rate 0; a remittance keeps its country, nature and contacts.
    m_store.deleteDeducteeCorrections(docNo);
    CorrectionRecord deleted(fields::Table::Deductee);
    for (const char *zero : { "DocAmt", "GrossAmt", "SurAmt", "EduCess", "TdsAmt", "TaxAllot" })
        deleted.setCorrected(k(zero), QVariant::fromValue(Currency()));
    deleted.setCorrected(k("TdsRate"), 0.0);
    deleted.setCorrected(k("DedDt"), QVariant());
    const StatementKind &kind = m_store.kind();
    if (kind.is27Q() && kind.from(2013)) {
        for (const char *key : kKeptOnDelete)
            deleted.setCorrected(k(key), kept.correctedText(k(key)));
    }
    write(row, deleted, CorrectionMode::Deleted);
    change.commit();
    return Removed::MarkedDeleted;
}

std::optional<QString> DeducteeEdit::undeleteRefusal(qint64 tranRowId)
{
    const CorrectionRecord row = current(tranRowId);
    if (row.mode != CorrectionMode::Deleted)
        return QStringLiteral("This deductee is not deleted.");
    const QVariant deposit = row.submitted(k("TaxAllot"));
    if (deposit.metaType() != QMetaType::fromType<Currency>())
        return std::nullopt;
    const QString period = row.submittedText(k("Period"));
    const std::optional<CorrectionRecord> challan = m_store.challan(period);
    const Currency deposited = challan && challan->hasSubmittedRow ? challanDeposit(*challan) : Currency();
    if (m_store.deducteeTaxTotal(storedSerial(period)) + deposit.value<Currency>() > deposited)
        return kUsedByOthers;
    return std::nullopt;
}

void DeducteeEdit::undelete(qint64 tranRowId)
{
    Change change(m_store.database());
    if (const std::optional<QString> refusal = undeleteRefusal(tranRowId))
        throw EditRefused(*refusal);
    const CorrectionRecord row = current(tranRowId);
    m_store.deleteDeducteeCorrections(row.submittedText(k("Period")), row.submitted(k("DDSrNo")).toLongLong());
    change.commit();
}

CorrectionRecord keptOnDelete(const CorrectionRecord &row)
{
    CorrectionRecord kept(fields::Table::Deductee);
    for (const char *key : kKeptOnDelete)
        kept.setCorrected(k(key), row.inForceText(k(key)));
    return kept;
}

} // namespace amendara::deductee
