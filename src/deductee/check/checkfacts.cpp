#include "checkfacts.h"

#include "main/statementstore.h"
#include "platform/db/database.h"

namespace amendara::deductee {

using platform::db::Statement;

namespace {

// A deductee serial is compared as a number; a text that holds none matches no row.
QVariant serialValue(const QString &text)
{
    bool ok = false;
    const qint64 serial = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(serial) : QVariant();
}

// A challan serial as the statement stores it ("12" for " 12"); nothing when the text holds none.
std::optional<QString> challanSerial(const QString &text)
{
    bool ok = false;
    const qint32 serial = text.trimmed().toInt(&ok);
    return ok ? std::optional<QString>(QString::number(serial)) : std::nullopt;
}

} // namespace

ChallanFacts readChallanFacts(platform::db::Database &db, const StatementKind &kind, const QString &period,
                              std::optional<Currency> deducteeTotal)
{
    using namespace Qt::StringLiterals;
    ChallanFacts facts;
    StatementStore store(db, kind);
    if (deducteeTotal)
        facts.deducteeTotal = *deducteeTotal;
    else if (const std::optional<QString> serial = challanSerial(period))
        facts.deducteeTotal = store.deducteeTaxTotal(*serial);
    if (const std::optional<CorrectionRecord> challan = store.challan(period)) {
        if (challan->hasSubmittedRow)
            facts.allocatable = challanAllocatable(*challan);
        // On older statements only the challan's correction makes it a nil challan for this rule.
        const QVariant nil = kind.olderScreens() ? challan->corrected("NilChln"_L1) : challan->inForce("NilChln"_L1);
        facts.nilChallan = nil.toString() == QLatin1String("Y");
    }
    const QString category = store.deductorCategoryInForce();
    if (!category.isNull())
        facts.deductorCategory = category;
    return facts;
}

// Each query prepared on its first use and run again for every later row.
struct CheckFactsReader::Queries
{
    std::optional<Statement> addedRow, deposit, status, reported, challanAdded, nature;
};

CheckFactsReader::CheckFactsReader(platform::db::Database &db)
    : m_db(db)
    , m_queries(std::make_unique<Queries>())
{
}

CheckFactsReader::~CheckFactsReader() = default;

namespace {

Statement &query(platform::db::Database &db, std::optional<Statement> &slot, const QString &sql)
{
    if (slot)
        slot->reset();
    else
        slot.emplace(db.prepare(sql));
    return *slot;
}

} // namespace

DeducteeFacts CheckFactsReader::read(const DeducteeSnapshot &s, const ChallanFacts *challan)
{
    // Every query is reset once read, so that none stays open between two rows.
    const auto found = [](Statement &st) {
        const bool row = st.next();
        st.reset();
        return row;
    };
    DeducteeFacts facts;
    const QVariant serial = serialValue(s.ddSrNo);
    // The texts made once: a statement prepared already is found before its text is looked at.
    static const QString addedRowSql
        = QStringLiteral("SELECT 1 FROM RTran WHERE Period = ?1 AND DDSrNo = ?2 AND Mode = %1 LIMIT 1")
              .arg(modeSql(CorrectionMode::Added));
    // The first submitted row of the DocNo and the first corrected row of it: each read down its own index, in
    // rowid order, so that nothing is sorted.
    static const QString depositSql = QStringLiteral(
        "SELECT COALESCE((SELECT b.TaxAllot FROM RTran b WHERE b.DocNo = a.DocNo ORDER BY b.rowid LIMIT 1), a.TaxAllot)"
        " FROM Tran a WHERE a.DocNo = ? ORDER BY a.rowid LIMIT 1");
    static const QString statusSql = QStringLiteral(
        "SELECT IsPanValid FROM Tran WHERE Period = ?1 AND DDSrNo = ?2 AND Pan = ?3 ORDER BY rowid LIMIT 1");
    static const QString reportedSql
        = QStringLiteral("SELECT Pan, TdsAmt FROM Tran WHERE Period = ?1 AND DDSrNo = ?2 AND UpdMode = %1 ORDER BY "
                         "rowid LIMIT 1")
              .arg(modeSql(CorrectionMode::Reported26A));
    static const QString challanAddedSql = QStringLiteral("SELECT 1 FROM RTran WHERE Period = ?1 AND Mode = %1 LIMIT 1")
                                               .arg(modeSql(CorrectionMode::Added));
    static const QString natureSql = QStringLiteral("SELECT 1 FROM RemittNatureNew WHERE Nature = ? LIMIT 1");

    if (!s.adding) {
        facts.addedRowFound = found(query(m_db, m_queries->addedRow, addedRowSql).bind(1, s.period).bind(2, serial));

        // The row's deposit in force; a row without one counts 0.
        Statement &deposit = query(m_db, m_queries->deposit, depositSql);
        deposit.bind(1, s.docNo);
        if (deposit.next())
            facts.currentDeposit = deposit.currency(0);
        deposit.reset();

        // The PAN whose status is asked: the corrected one when the submitted PAN is unknown (not on older
        // statements) or missing.
        const QString submittedPan = s.text(box::txtPan);
        const bool unknown = submittedPan == QLatin1String("PANNOTAVBL") && !s.kind.olderScreens();
        const QString pan = unknown || submittedPan.isEmpty() ? s.text(box::txtRPan).toUpper() : submittedPan;
        Statement &status = query(m_db, m_queries->status, statusSql);
        status.bind(1, s.period).bind(2, serial).bind(3, pan);
        if (status.next() && !status.isNull(0))
            facts.panValid = status.int64(0) != 0;
        status.reset();

        Statement &reported = query(m_db, m_queries->reported, reportedSql);
        reported.bind(1, s.period).bind(2, serial);
        if (reported.next())
            facts.reported26A = DeducteeFacts::Locked26A { reported.text(0), reported.currency(1) };
        reported.reset();
    }

    const ChallanFacts shared = challan ? *challan : readChallanFacts(m_db, s.kind, s.period);
    facts.deducteeTotal = shared.deducteeTotal;
    facts.allocatable = shared.allocatable;
    facts.nilChallan = shared.nilChallan;
    facts.deductorCategory = shared.deductorCategory;
    facts.challanHasAddedRows = found(query(m_db, m_queries->challanAdded, challanAddedSql).bind(1, s.period));

    const auto listed = [&](const QString &nature) {
        return nature.isEmpty() || found(query(m_db, m_queries->nature, natureSql).bind(1, nature));
    };
    facts.submittedNatureListed = listed(s.text(box::cmbNatureOfRemit));
    facts.correctedNatureListed = listed(s.text(box::cmbrNatureOfRemit));
    return facts;
}

DeducteeFacts readCheckFacts(platform::db::Database &db, const DeducteeSnapshot &s, const ChallanFacts *challan)
{
    return CheckFactsReader(db).read(s, challan);
}

} // namespace amendara::deductee
