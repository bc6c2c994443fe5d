#pragma once
// Small helpers the benchmarks share: the statement schema in a new database, resident memory, times, the
// bare query and keys pressed on a list until it is painted.
// AMENDARA_SOURCE_DIR is defined by each benchmark's build rule.

#include "platform/db/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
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

inline volatile quint64 g_readSink = 0; // what the bare reads add up to, kept so that they are not left out

// The bare query, a screen's floor: every row stepped and every column read in its stored type, each by one call
// of the engine, nothing made of the values. Returns the rows read.
inline qint64 readBare(platform::db::Statement &st)
{
    using Type = platform::db::Statement::Type;
    qint64 rows = 0;
    quint64 sink = 0;
    const int columns = st.columnCount();
    while (st.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (st.type(c)) {
            case Type::Integer:
                sink += quint64(st.int64(c));
                break;
            case Type::Real:
                sink += quint64(st.real(c));
                break;
            case Type::Text:
                sink += quint64(*st.utf8(c)) + quint64(st.bytes(c));
                break;
            case Type::Blob:
                sink += quint64(st.bytes(c));
                break;
            case Type::Null:
                break;
            }
        }
    }
    g_readSink = sink;
    return rows;
}

inline double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A key pressed on `widget`, handled before this returns.
inline void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The last visible row of the view once painted.
inline int lastPaintedRow(QTableView &table)
{
    table.grab();
    return table.rowAt(table.viewport()->height() - 1);
}

} // namespace amendara::bench
