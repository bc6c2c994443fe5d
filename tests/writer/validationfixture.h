#pragma once
// Shared pieces of the result-window and validation tests: a statement database made from the schema, files
// written and read in the program folder, and the stand-in validation utility.

#include "main/settings.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "statementfixture.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace amendara::validationtest {

// Opens a new statement database with every table of the schema as gDb.
inline void openStatementDatabase(const QString &path)
{
    amendara::test::createSchemaDatabase(gDb, path, QStringLiteral("test-key"));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stand-in for the validation utility, built beside the tests.
inline QString standInUtility()
{
    return QStringLiteral(AMENDARA_TEST_BINARY_DIR "/tests/writer/fvu_standin/fvu_standin");
}

inline QString programFolder()
{
    return platform::ProgramFolder::path();
}

} // namespace amendara::validationtest
