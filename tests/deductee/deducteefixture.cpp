/*
 * Builds statement data in the global gDb and reads controls of the deductee screen back as plain
 * text. The row helpers need openStatement to have run first, since they write through that one
 * connection. setStatement then fills the global settings, which addDeducteesThroughEdit reads
 * when it works out the statement kind. Rows go in either by direct SQL or through the edit
 * service, and the screen readers find controls by object name through child, which aborts the run
 * when a name is missing.
 */
#include "deducteefixture.h"

#include "deductee/edit/deducteeedit.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/clock.h"
#include "statementfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace amendara;

namespace deducteetest {

void openStatement()
{
    // Each call uses the same file name, so a connection left open by an earlier test is closed
    // before the file is created again.
    if (gDb.isOpen())
        gDb.close();
    const QString name = QStringLiteral("MUMA12345B26QQ2-2324.data");
    test::createStatementDatabase(name);
    test::openStatementDatabase(gDb, name);
    // setStatement only updates Parameter, so without this row its Year would go nowhere.
    insertRow(QStringLiteral("Parameter"), { { "Year", "2023-2024" }, { "Tan", "MUMA12345B" } });
}

void setStatement(const QString &form, const QString &finYear, const QString &quarter, const QString &paramYear)
{
    gFormNo = form;
    deriveFinancialYear(finYear, quarter);
    // Only a null paramYear falls back to finYear; an empty but non-null string is written as it
    // stands.
    gDb.prepare(QStringLiteral("UPDATE Parameter SET Year = ?")).run(paramYear.isNull() ? finYear : paramYear);
}

void insertRow(const QString &table, const Row &row)
{
    test::insertRow(gDb, table, row);
}

void addChallan(const QString &period, const Row &columns)
{
    Row row = columns;
    row.insert(QStringLiteral("Period"), period);
    insertRow(QStringLiteral("Challan"), row);
}

void addDeductees(const QString &period, int count, int firstSrNo)
{
    // The first SELECT of the recursive query yields firstSrNo before any limit is tested, so a
    // count of 0 would still insert one row.
    if (count <= 0)
        return;
    // With period 2, firstSrNo 5 and count 3, i runs 5, 6, 7 and stops because 7 < 7 fails. Serial
    // 5 gets DocNo "2000005", 500 rupees paid and 5 of tax, as amounts are stored in
    // ten-thousandths.
    gDb.prepare(
           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ?2 UNION ALL SELECT i + 1 FROM n WHERE i < ?2 + ?3 - 1)"
                          " INSERT INTO Tran (Period, DDSrNo, DocNo, PartyName, Pan, TaxAllot, DocAmt, TdsAmt, DedDt)"
                          " SELECT ?1, i, CAST(?1 * 1000000 + i AS TEXT), 'Party ' || i, 'AAAPA1234A', i * 10000,"
                          " i * 1000000, i * 10000, '2023-07-10'"
                          " FROM n"))
        .run(period, firstSrNo, count);
}

void addDeducteesThroughEdit(const QString &period, int firstSrNo, int count)
{
    const StatementKind kind = StatementKind::fromSettings();
    StatementStore store(gDb, kind);
    deductee::DeducteeEdit edit(store);
    const auto key = [](const char *name) { return QLatin1StringView(name); };
    const auto rupees = [](qint64 amount) { return QVariant::fromValue(platform::Currency::fromRaw(amount * 10000)); };
    for (int serial = firstSrNo; serial < firstSrNo + count; ++serial) {
        CorrectionRecord added(fields::Table::Deductee);
        added.setCorrected(key("PartyName"), QStringLiteral("ADDED%1").arg(serial));
        added.setCorrected(key("Pan"), QStringLiteral("ABCPE1234F"));
        added.setCorrected(key("DocDt"), QDate(2023, 7, 15));
        added.setCorrected(key("DedDt"), QDate(2023, 7, 15));
        added.setCorrected(key("DocAmt"), rupees(10000));
        for (const char *tax : { "GrossAmt", "TdsAmt", "TaxAllot" })
            added.setCorrected(key(tax), rupees(1000));
        added.setCorrected(key("TdsRate"), 10.0);
        if (!kind.is24Q())
            added.setCorrected(key("Status"), QStringLiteral("2"));
        edit.add(period, serial, added);
    }
}

namespace {

Row keyed(const QString &period, int serial, Row row)
{
    // The keys go in last, so they replace any of the same name in the caller's columns. Period 1
    // and serial 3 give DocNo "103"; serial 101 would give "201", the number of period 2, serial
    // 1.
    row.insert(QStringLiteral("Period"), period);
    row.insert(QStringLiteral("DDSrNo"), serial);
    row.insert(QStringLiteral("DocNo"), QString::number(period.toInt() * 100 + serial));
    row.insert(QStringLiteral("Glcd"), 1);
    return row;
}

} // namespace

void addTran(const QString &period, int serial, const QString &name, const Row &more)
{
    Row row = keyed(period, serial, more);
    row.insert(QStringLiteral("PartyName"), name);
    insertRow(QStringLiteral("Tran"), row);
}

void addRTran(const QString &period, int serial, const QString &mode, const Row &more)
{
    // Equal period and serial give the same DocNo as addTran, which ties the revised row to its
    // original.
    Row row = keyed(period, serial, more);
    row.insert(QStringLiteral("Mode"), mode);
    insertRow(QStringLiteral("RTran"), row);
}

void clearStatement()
{
    // Parameter keeps its row, so setStatement still works afterwards.
    gDb.exec(QStringLiteral("DELETE FROM Challan; DELETE FROM RChallan; DELETE FROM Tran; DELETE FROM RTran;"
                            " DELETE FROM RangeDD"));
}

void olderStatement()
{
    clearStatement();
    gConsolidatedFile = false;
    setStatement(QStringLiteral("26Q"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
    platform::clock::setNow(QDateTime(QDate(2010, 1, 20), QTime(10, 0)));
    const qint64 deposited = 1000 * 10000; // rupees in stored ten-thousandths
    addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", deposited }, { "NilChln", "N" } });
}

bool shown(QWidget *form, const char *name)
{
    return child(form, QLatin1String(name))->isVisibleTo(form);
}

QString caption(QWidget *form, const char *name)
{
    return child<QLabel>(form, QLatin1String(name))->text();
}

QStringList entries(QWidget *form, const char *name)
{
    auto *combo = child<QComboBox>(form, QLatin1String(name));
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

QString text(QWidget *form, const char *name)
{
    // The classes are tried in turn, and a control of another class aborts the run with its name.
    QWidget *w = child(form, QLatin1String(name));
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    qFatal("no text in %s", name);
}

} // namespace deducteetest
