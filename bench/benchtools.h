#pragma once
// Small helpers the benchmarks share: the statement schema in a new database, resident memory and times.
// AMENDARA_SOURCE_DIR is defined by each benchmark's build rule.

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace amendara::bench {

// Creates the statement tables and indexes of the source tree's schema in `db`; ends the run when the schema
// cannot be read.
inline void createStatementSchema(platform::db::Database &db)
{
    QFile schema(QStringLiteral(AMENDARA_SOURCE_DIR "/resources/schema/10-statement.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "schema not found\n");
        std::exit(1);
    }
    db.exec(QString::fromUtf8(schema.readAll()));
}

// Resident memory now, in kB (0 where the system does not tell).
inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

inline double residentMb()
{
    return double(residentKb()) / 1024.0;
}

inline double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace amendara::bench
