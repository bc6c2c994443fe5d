// The statement store's queries of the PAN and reason screen: parties, their rows and the save of a party's
// corrections. Names and PANs are matched with IS, so a Null PAN (an added deductee's stub row) is a party too.

#include "main/statementstore.h"

#include <QDate>
#include <QSet>

namespace amendara {

using platform::db::Statement;
using platform::db::Transaction;

namespace {

// A LIKE pattern that finds `text` anywhere, its own characters matched as they are (escape character \).
QString containsPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += u'%';
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

QVariant dateAt(const Statement &st, int i)
{
    return st.isNull(i) ? QVariant() : QVariant(st.date(i));
}

QVariant amountAt(const Statement &st, int i)
{
    return st.isNull(i) ? QVariant() : QVariant::fromValue(st.currency(i));
}

// A PAN of a person or body: five letters, four digits and a letter. Only such a PAN ties rows together; the
// placeholders of a missing PAN ("PANNOTAVBL", "PANAPPLIED", "PANINVALID" and the like) stand for no one.
bool isRealPan(const QString &pan)
{
    if (pan.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const char16_t u = pan.at(i).unicode();
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if ((i >= 5 && i < 9) ? !(u >= u'0' && u <= u'9') : !letter)
            return false;
    }
    return true;
}

std::optional<qint64> countAt(const Statement &st, int i)
{
    return st.isNull(i) ? std::nullopt : std::optional<qint64>(st.int64(i));
}

// The values every mode shows, from column `first` on: the key, date, amount, PAN, PAN validity and count of
// valid-to-valid changes.
PartyRow partyRow(const Statement &st, qint64 rowId, int first)
{
    PartyRow row;
    row.rowId = rowId;
    row.key = st.value(first);
    row.date = dateAt(st, first + 1);
    row.amount = amountAt(st, first + 2);
    row.pan = st.value(first + 3);
    row.panValid = !st.isNull(first + 4) && st.int64(first + 4) != 0;
    row.panChanges = countAt(st, first + 5);
    return row;
}

} // namespace

QString partyKeyText(QStringView name, QStringView pan, bool nameNull, bool panNull)
{
    QString key;
    key.reserve(name.size() + pan.size() + 3);
    key += nameNull ? u'\x01' : u'\x02';
    key += name;
    key += u'\0';
    key += panNull ? u'\x01' : u'\x02';
    key += pan;
    return key;
}

Statement StatementStore::parties(PartyCorrection kind, const QString &contains)
{
    const bool employees = kind == PartyCorrection::EmployeePan;
    QString where;
    if (!contains.isEmpty()) {
        where = employees ? QStringLiteral(" AND (EmpName LIKE ?1 ESCAPE '\\' OR EmpPan LIKE ?1 ESCAPE '\\')")
                          : QStringLiteral(" WHERE PartyName LIKE ?1 ESCAPE '\\' OR Pan LIKE ?1 ESCAPE '\\'");
    }
    Statement st = m_db.prepare(
        employees
            ? QStringLiteral("SELECT EmpName, EmpPan, SalRecNo, rowid FROM Salary WHERE Mode IS NULL%1 ORDER BY rowid")
                  .arg(where)
            : QStringLiteral("SELECT PartyName, Pan FROM Tran%1 GROUP BY PartyName, Pan").arg(where));
    if (!contains.isEmpty())
        st.bind(1, containsPattern(contains));
    return st;
}

QList<PartyKey> StatementStore::correctedParties(PartyCorrection kind)
{
    // No DISTINCT: it would read the whole table in name order instead of the few rows the partial index of
    // corrected PANs holds. Pairs are made unique here.
    QString sql;
    switch (kind) {
    case PartyCorrection::EmployeePan:
        sql = QStringLiteral("SELECT EmpName, EmpPan FROM Salary WHERE NewPAN IS NOT NULL");
        break;
    case PartyCorrection::DeducteePan:
        sql = QStringLiteral("SELECT PartyName, Pan FROM Tran WHERE PartyRef IS NOT NULL");
        break;
    case PartyCorrection::Reason:
        sql = QStringLiteral("SELECT t.PartyName, t.Pan FROM RTran r JOIN Tran t ON t.DocNo = r.DocNo "
                             "WHERE r.SplSection IS NOT NULL AND (r.Mode = %1 OR (r.Mode IN (%2, %3) AND "
                             "r.SplSection NOT IN ('', 'L')))")
                  .arg(modeSql(CorrectionMode::Updated), modeSql(CorrectionMode::Added),
                       modeSql(CorrectionMode::Deleted));
        break;
    }
    QList<PartyKey> keys;
    QSet<QString> seen;
    Statement st = m_db.prepare(sql);
    while (st.next()) {
        const PartyKey key { st.text(0), st.text(1) };
        if (!seen.contains(partyKeyText(key.name, key.pan))) {
            seen.insert(partyKeyText(key.name, key.pan));
            keys << key;
        }
    }
    return keys;
}

QList<PartyRow> StatementStore::partyRows(PartyCorrection kind, const PartyKey &party)
{
    // The section that decides whether reason "S" applies: the row's own from 2013-14, else its challan's.
    const QString section = m_kind.from(2013)
        ? QStringLiteral("t.Section")
        : QStringLiteral("(SELECT c.TdsCd FROM Challan c WHERE c.Period = t.Period ORDER BY c.rowid LIMIT 1)");
    Statement st = m_db.prepare(
        QStringLiteral(
            "SELECT t.rowid, t.DocNo, t.DocDt, t.DocAmt, t.Pan, t.IsPanValid, t.PanChangedCounter, "
            "t.PartyRef, t.SplSection, t.UpdMode, %1, r.rowid, r.Mode, r.SplSection, r.RCertNo "
            "FROM Tran t LEFT JOIN RTran r ON r.rowid = (SELECT min(rowid) FROM RTran WHERE DocNo = t.DocNo) "
            "WHERE t.PartyName IS ?1 AND t.Pan IS ?2 ORDER BY t.rowid")
            .arg(section));
    st.bind(1, party.name);
    st.bind(2, party.pan);
    QList<PartyRow> rows;
    while (st.next()) {
        PartyRow row = partyRow(st, st.int64(0), 1);
        row.correction = kind == PartyCorrection::Reason ? st.value(13) : st.value(7);
        row.reason = st.value(8);
        row.reportedIn26A = modeFromStored(st.value(9)) == CorrectionMode::Reported26A;
        row.section = st.value(10);
        if (!st.isNull(11)) {
            row.revisedRowId = st.int64(11);
            row.revisedMode = modeFromStored(st.value(12));
        }
        row.certificate = st.value(14);
        rows << row;
    }
    return rows;
}

std::optional<PartyRow> StatementStore::employeeRow(qint64 salaryRowId)
{
    Statement st = m_db.prepare(QStringLiteral("SELECT SalRecNo, EmpFromDate, GrossTotIncome, EmpPan, IsPanValid, "
                                               "PanChangedCounter, NewPAN FROM Salary WHERE rowid = ?"));
    st.bind(1, salaryRowId);
    if (!st.next())
        return std::nullopt;
    PartyRow row = partyRow(st, salaryRowId, 0);
    row.correction = st.value(6);
    return row;
}

bool StatementStore::panReportedIn26A(const QString &pan)
{
    return isRealPan(pan)
        && !m_db.scalar(QStringLiteral("SELECT 1 FROM Tran WHERE UpdMode = %1 AND Pan = ? LIMIT 1")
                            .arg(modeSql(CorrectionMode::Reported26A)),
                        pan)
                .isNull();
}

void StatementStore::savePartyCorrections(PartyCorrection kind, const QList<PartyRowUpdate> &rows)
{
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    Transaction transaction(m_db);
    switch (kind) {
    case PartyCorrection::DeducteePan: {
        // PartyRef is a column of the submitted row that only this screen writes; it has no corrected twin.
        Statement st = m_db.prepare(QStringLiteral("UPDATE Tran SET PartyRef = ? WHERE rowid = ?"));
        for (const PartyRowUpdate &row : rows)
            st.run(orNull(row.correction), row.rowId);
        break;
    }
    case PartyCorrection::EmployeePan:
        for (const PartyRowUpdate &row : rows) {
            CorrectionRecord record(fields::Table::Salary);
            record.hasSubmittedRow = true;
            record.submittedRowId = row.rowId;
            record.setCorrected(QLatin1StringView("NewPAN"), orNull(row.correction));
            saveCorrection(record);
        }
        break;
    case PartyCorrection::Reason: {
        const bool certificates = m_kind.from(2013);
        Statement revised = m_db.prepare(
            QStringLiteral("SELECT rowid, Mode, RSection FROM RTran WHERE DocNo = ? ORDER BY rowid LIMIT 1"));
        Statement submitted
            = m_db.prepare(QStringLiteral("SELECT Glcd, DocNo, Period, DDSrNo, Section FROM Tran WHERE rowid = ?"));
        for (const PartyRowUpdate &row : rows) {
            CorrectionRecord record(fields::Table::Deductee);
            revised.reset();
            revised.bind(1, row.docNo);
            if (revised.next()) {
                record.hasCorrectedRow = true;
                record.correctedRowId = revised.int64(0);
                const CorrectionMode stored = modeFromStored(revised.value(1));
                const bool sectionEmpty = revised.isNull(2);
                revised.reset();
                if (!row.correction.isEmpty()) {
                    // An added or deleted deductee stays added or deleted: only its reason changes.
                    record.mode = stored == CorrectionMode::Added || stored == CorrectionMode::Deleted
                        ? stored
                        : CorrectionMode::Updated;
                    if (certificates && sectionEmpty) {
                        submitted.reset();
                        submitted.bind(1, row.rowId);
                        record.setCorrected(QLatin1StringView("Section"),
                                            submitted.next() ? submitted.value(4) : QVariant());
                    }
                }
                record.setCorrected(QLatin1StringView("SplSection"), orNull(row.correction));
                // The certificate goes with its reason: a reason taken away takes its certificate too, and the
                // submitted reason and certificate are in force again (an empty box stores Null, as on the
                // deductee screen).
                if (certificates)
                    record.setCorrected(QLatin1StringView("CertNo"), orNull(row.certificate));
            } else {
                revised.reset();
                if (row.correction.trimmed().isEmpty())
                    continue;
                submitted.reset();
                submitted.bind(1, row.rowId);
                if (!submitted.next())
                    continue;
                record.mode = CorrectionMode::Updated;
                record.setCorrected(QLatin1StringView("Glcd"), submitted.value(0));
                record.setCorrected(QLatin1StringView("DocNo"), submitted.value(1));
                record.setCorrected(QLatin1StringView("Period"), submitted.value(2));
                record.setCorrected(QLatin1StringView("DDSrNo"), submitted.value(3));
                record.setCorrected(QLatin1StringView("SplSection"), row.correction.trimmed());
                record.setCorrected(QLatin1StringView("PaidCr"), QStringLiteral("N"));
                if (certificates) {
                    record.setCorrected(QLatin1StringView("Section"), submitted.value(4));
                    record.setCorrected(QLatin1StringView("CertNo"), orNull(row.certificate.trimmed()));
                }
                submitted.reset();
            }
            saveCorrection(record);
        }
        break;
    }
    }
    transaction.commit();
}

} // namespace amendara
