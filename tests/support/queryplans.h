#pragma once
// The query plans of the statements a piece of work runs, caught as it runs them, and the check that none of
// them reads a table once per row of another: on a statement of a million rows such a query runs for minutes.
//
//     QueryPlans plans;                 // every connection opened from now on is watched
//     plans.watch(db);                  // and one opened before
//     createCorrectionFile(db, ...);
//     QVERIFY(plans.quadraticSteps().isEmpty());

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace amendara::test {

struct PlannedQuery
{
    QString sql; // as prepared, with its parameters unbound
    QStringList plan; // the engine's plan lines, "select|loop|from|detail"
};

class QueryPlans
{
public:
    QueryPlans();
    ~QueryPlans();
    QueryPlans(const QueryPlans &) = delete;
    QueryPlans &operator=(const QueryPlans &) = delete;

    void watch(platform::db::Database &db);

    // Every query run since the start (reads and writes; transaction control, schema and settings statements
    // left out), each once.
    QList<PlannedQuery> queries() const;
    // The plans of the queries whose text contains `fragment`, joined; empty when none ran.
    QString planOf(const QString &fragment) const;
    // One line per step that runs once per row of an outer loop and reads a whole table, or an index range
    // of a column with few distinct values (a mark or mode): "<detail> in <sql>". The tables of a row per
    // challan or fewer are left out.
    QStringList quadraticSteps() const;
};

// The quadratic steps of one plan (see QueryPlans::quadraticSteps).
QStringList quadraticSteps(const PlannedQuery &query);

} // namespace amendara::test
