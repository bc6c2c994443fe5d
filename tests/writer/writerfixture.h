#pragma once
// Small statement databases for the writer tests, built from the program's own schema, and the checks that
// every written correction file has to pass.

#include "platform/db/database.h"
#include "writer/correctionwriter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace writertest {

using platform::Currency;
using Row = QVariantMap;

// A row of column values: with({ { "Mode", QStringLiteral("U") } }).
Row with(std::initializer_list<std::pair<const char *, QVariant>> values);
// An amount for a currency column ("1234.50").
QVariant amt(const char *text);
// A date column ("2023-05-10").
QVariant day(const char *isoDate);

class StatementDb
{
public:
    StatementDb();
    platform::db::Database &db() { return m_db; }
    QString folder() const { return m_dir.path(); }

    // Inserts one row; the keys are column names fixed in the test.
    void insert(const QString &table, const Row &row);
    void exec(const QString &sql) { m_db.exec(sql); }

    // A deductor row (Parameter or RParameter) of category `status`, with the usual fields filled.
    void deductor(const QString &table, const QString &status, const Row &overrides = {});
    // A challan row (Challan or RChallan) of an ordinary cash deposit; `overrides` replace or add columns, an
    // invalid QVariant removes one.
    void challan(const QString &table, const QString &period, const Row &overrides = {});
    // A deductee row (Tran or RTran) of ten thousand paid and a thousand deducted.
    void deductee(const QString &table, const QString &period, const QString &docNo, int ddSrNo,
                  const Row &overrides = {});
    // A salary row.
    void salary(int lineNo, int salRecNo, const Row &overrides = {});

private:
    QTemporaryDir m_dir;
    platform::db::Database m_db;
};

// A statement of challan 1 in a batch of `batch`: the submitted challan with `submitted`; for C2 and C9 a
// corrected or added row with `revised`; for C3 a deductee correction of mode `deducteeMode` (and a corrected
// challan row when `revised` is not empty); for C5 a deductee whose PAN was corrected.
void challanBatchStatement(StatementDb &s, const QString &batch, const QString &status, const Row &submitted,
                           const Row &revised, const QString &deducteeMode = QStringLiteral("U"));

// The statement settings of a test statement: form, first year of the financial year and quarter.
amendara::writer::StatementContext context(const QString &form, int year, int quarter);

// The correction file of `db` written in memory, with what the writer gathered on the way.
struct Written
{
    QStringList lines;
    amendara::writer::Form27ASummary summary;
    bool csiRequired = false;
};
Written writeFile(platform::db::Database &db, const amendara::writer::StatementContext &ctx);

// The invariants every correction file keeps; an empty text when it keeps them all, else what is wrong.
QString checkInvariants(const QStringList &lines, const amendara::writer::StatementContext &ctx);

// Compares the lines with tests/writer/golden/<name>.txt; with AMENDARA_UPDATE_GOLDEN=1 in the environment the
// golden file is written instead. Returns an empty text when they agree.
QString compareGolden(const QString &name, const QStringList &lines);

// Field `oneBased` of a record line.
QString fieldOf(const QString &line, int oneBased);
// Number of carets of a record line: the layouts count a record by the caret that closes its last field.
int caretCount(const QString &line);
// The lines whose record type (field 2) is `type`.
QStringList recordsOf(const QStringList &lines, const QString &type);

} // namespace writertest
