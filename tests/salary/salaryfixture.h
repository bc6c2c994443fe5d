#pragma once
// Statement databases for the salary tests: a throw-away database of the statement schema opened as gDb with
// the Salary table of a given year, the statement settings of that statement, and salary rows.

#include "main/settings.h"
#include "salary/salaryfields.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

namespace salarytest {

using Row = QVariantMap;

// Opens a fresh database as gDb for a Form 24Q statement of `finYear` ("2023-2024") and `quarter`, with the
// Salary table that year's statements have, and sets the statement settings (gSalaryRecCount to `floor`).
void openStatement(const QTemporaryDir &folder, const QString &finYear, const QString &quarter = QStringLiteral("Q4"),
                   qint32 floor = 0);

// Inserts a row; keys are column names fixed in the test.
void insertRow(const QString &table, const Row &row);
// A submitted salary row (mark Null) with the given numbers; `overrides` replace or add columns.
void insertSalary(qint64 lineNo, qint64 salRecNo, const QVariant &mode, const Row &overrides = {});

// The first row of Salary with this record number, by column name in lower case (empty when none).
Row salaryRow(qint64 salRecNo);
// One value of a query on gDb.
QVariant value(const QString &sql);

// An amount as stored (ten-thousandths).
QVariant amt(const char *text);

// Boxes of a record that passes every rule of `layout` for a 2023-24 (or the given) statement.
amendara::salary::Snapshot validBoxes(amendara::salary::Layout layout);

} // namespace salarytest
