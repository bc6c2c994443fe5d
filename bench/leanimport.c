/* The lean floor of the import benchmark (see leanimport.h). */
#include "leanimport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Applies a list of changes to the Tran and RTran tables inside one transaction. leanImport
   prepares its statements up front, then settles a serial and a DocNo for each change: an addition
   computes new ones and inserts a Tran row, the other kinds take the DocNo from the Tran row they
   find. An RTran lookup by period and serial then decides whether write() runs the update or the
   insert of that kind. The SQL builders and write() share one parameter order: column values,
   Period, DocNo, DDSrNo, then the rowid for an update. */
enum { MaxColumns = 64, MaxSql = 4096 };

/* Returns 1 so that a caller can report and return in one expression. The message is the
   connection's latest error, so call this before using db again. */
static int fail(sqlite3 *db, const char *what)
{
    fprintf(stderr, "leanimport: %s: %s\n", what, sqlite3_errmsg(db));
    return 1;
}

static sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &st, NULL) != SQLITE_OK) {
        fail(db, sql);
        return NULL;
    }
    return st;
}

/* "INSERT INTO RTran (c1, ..., Glcd, Period, DocNo, DDSrNo, Mode) VALUES (?, ..., 1, ?, ?, ?, 'M')": the key
 * parameters follow the columns. */
static sqlite3_stmt *prepareInsert(sqlite3 *db, const struct LeanColumns *columns, char mode)
{
    char sql[MaxSql] = "INSERT INTO RTran (";
    for (int i = 0; i < columns->count; ++i) {
        /* Each name brings its own trailing comma because the fixed keys always follow. Columns A
           and B with mode U give ("A", "B", Glcd, Period, DocNo, DDSrNo, Mode) VALUES (?, ?, 1, ?,
           ?, ?, 'U'). */
        strcat(sql, "\"");
        strcat(sql, columns->names[i]);
        strcat(sql, "\", ");
    }
    strcat(sql, "Glcd, Period, DocNo, DDSrNo, Mode) VALUES (");
    for (int i = 0; i < columns->count; ++i)
        strcat(sql, "?, ");
    char tail[32];
    snprintf(tail, sizeof tail, "1, ?, ?, ?, '%c')", mode);
    strcat(sql, tail);
    return prepare(db, sql);
}

/* "UPDATE RTran SET c1 = ?, ..., Glcd = 1, Period = ?, DocNo = ?, DDSrNo = ? WHERE rowid = ?": a revised row that
 * is there already keeps its mark. */
static sqlite3_stmt *prepareUpdate(sqlite3 *db, const struct LeanColumns *columns)
{
    char sql[MaxSql] = "UPDATE RTran SET ";
    for (int i = 0; i < columns->count; ++i) {
        strcat(sql, "\"");
        strcat(sql, columns->names[i]);
        strcat(sql, "\" = ?, ");
    }
    strcat(sql, "Glcd = 1, Period = ?, DocNo = ?, DDSrNo = ? WHERE rowid = ?");
    return prepare(db, sql);
}

/* The match is exact, case included. The index also fits a change's values, which follow the same
   order; -1 means the name is not listed. */
static int columnOf(const struct LeanColumns *columns, const char *name)
{
    for (int i = 0; i < columns->count; ++i)
        if (strcmp(columns->names[i], name) == 0)
            return i;
    return -1;
}

/* Binds the change's values, then the keys; runs the write. */
static int write(sqlite3 *db, sqlite3_stmt *st, const struct LeanColumns *columns, const struct LeanChange *change,
                 const char *docNo, sqlite3_int64 serial, sqlite3_int64 rowId)
{
    /* Parameters count from 1. With three columns the values take 1 to 3, the period 4, DocNo 5,
       the serial 6 and an update's rowid 7. */
    int p = 1;
    for (int i = 0; i < columns->count; ++i)
        sqlite3_bind_value(st, p++, change->values[i]);
    sqlite3_bind_text(st, p++, change->period, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, p++, docNo, -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, p++, serial);
    /* A rowId of 0 marks an insert, whose SQL has no seventh-style rowid parameter to bind. */
    if (rowId > 0)
        sqlite3_bind_int64(st, p++, rowId);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? 0 : fail(db, "write");
}

/* The first row of a serial in `st` (rowid first); 0 when there is none. */
static sqlite3_int64 find(sqlite3_stmt *st, const char *period, sqlite3_int64 serial)
{
    /* SQLite refuses new bindings on a statement that is still on a row. After a hit the statement
       stays there, so the caller can read further columns until it resets it. */
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, period, -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, serial);
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
}

int leanImport(sqlite3 *db, const struct LeanColumns columns[3], const struct LeanChange *changes, int count,
               int consolidated)
{
    /* Takes the write lock at once, so no other connection can add rows between reading the
       highest serial or DocNo and using it. */
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "begin");
    sqlite3_stmt *tran
        = prepare(db, "SELECT rowid, DocNo, UpdMode FROM Tran WHERE Period = ? AND DDSrNo = ? ORDER BY rowid LIMIT 1");
    sqlite3_stmt *revised
        = prepare(db, "SELECT rowid FROM RTran WHERE Period = ? AND DDSrNo = ? ORDER BY rowid LIMIT 1");
    sqlite3_stmt *removeRevised = prepare(db, "DELETE FROM RTran WHERE DocNo = ?");
    /* ?1 appears twice but is bound once. A period without rows starts at serial 1; the second
       column is NULL when there is no challan row. */
    sqlite3_stmt *nextSerial
        = prepare(db,
                  "SELECT coalesce((SELECT max(DDSrNo) FROM Tran WHERE Period = ?1), 0) + 1, (SELECT "
                  "ExpectedDedLineNumber FROM Challan WHERE Period = ?1 ORDER BY rowid LIMIT 1)");
    /* Compares DocNo as a number: as text, "9" would sort above "10". */
    sqlite3_stmt *nextDocNo
        = prepare(db, "SELECT CAST(DocNo AS INTEGER) FROM Tran ORDER BY CAST(DocNo AS INTEGER) DESC LIMIT 1");
    sqlite3_stmt *stub
        = prepare(db, "INSERT INTO Tran (Glcd, DocNo, PartyName, DedDt, DDSrNo, Period) VALUES (1, ?, ?, ?, ?, ?)");
    sqlite3_stmt *insert[3], *update[3];
    for (int kind = 0; kind < 3; ++kind) {
        /* The enum values index both the columns and this string: modify is U, delete D, add A. */
        insert[kind] = prepareInsert(db, &columns[kind], "UDA"[kind]);
        update[kind] = prepareUpdate(db, &columns[kind]);
    }
    if (!tran || !revised || !removeRevised || !nextSerial || !nextDocNo || !stub || !insert[0] || !insert[1]
        || !insert[2] || !update[0] || !update[1] || !update[2])
        return 1;
    const int name = columnOf(&columns[LeanAdd], "PartyName"), dedDt = columnOf(&columns[LeanAdd], "DedDt");

    int failed = 0;
    char docNo[64];
    for (int i = 0; i < count && !failed; ++i) {
        const struct LeanChange *c = &changes[i];
        sqlite3_int64 serial = c->serial;
        if (c->kind == LeanAdd) {
            sqlite3_reset(nextSerial);
            sqlite3_bind_text(nextSerial, 1, c->period, -1, SQLITE_STATIC);
            if (sqlite3_step(nextSerial) != SQLITE_ROW)
                return fail(db, "next serial");
            serial = sqlite3_column_int64(nextSerial, 0);
            /* With a highest serial of 7 and an expected number of 12, a consolidated addition
               gets 12, any other 8. */
            if (consolidated && sqlite3_column_type(nextSerial, 1) != SQLITE_NULL
                && sqlite3_column_int64(nextSerial, 1) > serial)
                serial = sqlite3_column_int64(nextSerial, 1);
            sqlite3_reset(nextDocNo);
            const sqlite3_int64 last = sqlite3_step(nextDocNo) == SQLITE_ROW ? sqlite3_column_int64(nextDocNo, 0) : 0;
            snprintf(docNo, sizeof docNo, "%lld", (long long)(last + 1));
            /* This row must go in before the next change: the following addition reads its serial
               and DocNo from Tran and so counts on from them. */
            sqlite3_bind_text(stub, 1, docNo, -1, SQLITE_STATIC);
            sqlite3_bind_value(stub, 2, c->values[name]);
            sqlite3_bind_value(stub, 3, c->values[dedDt]);
            sqlite3_bind_int64(stub, 4, serial);
            sqlite3_bind_text(stub, 5, c->period, -1, SQLITE_STATIC);
            if (sqlite3_step(stub) != SQLITE_DONE)
                return fail(db, "stub row");
            sqlite3_reset(stub);
        } else {
            if (find(tran, c->period, serial) == 0)
                return fail(db, "no such deductee");
            /* Copied because the column text is no longer valid once tran is reset below. */
            snprintf(docNo, sizeof docNo, "%s", (const char *)sqlite3_column_text(tran, 1));
            const unsigned char *mark = sqlite3_column_text(tran, 2);
            /* The mark can be NULL, hence the test before strcmp. It blocks deletions only; a
               modification of such a row goes through. */
            if (c->kind == LeanDelete && mark && strcmp((const char *)mark, "F") == 0)
                return fail(db, "reported in Form 26A");
            sqlite3_reset(tran);
            /* Must come before the RTran lookup. An earlier correction found there would be
               updated and keep its old Mode instead of giving way to a new D row. */
            if (c->kind == LeanDelete) {
                sqlite3_bind_text(removeRevised, 1, docNo, -1, SQLITE_STATIC);
                if (sqlite3_step(removeRevised) != SQLITE_DONE)
                    return fail(db, "removing the corrections");
                sqlite3_reset(removeRevised);
            }
        }
        const sqlite3_int64 existing = find(revised, c->period, serial);
        sqlite3_reset(revised);
        /* A failed write ends the loop through the flag, so the statements below are still
           finalized. */
        failed = existing ? write(db, update[c->kind], &columns[c->kind], c, docNo, serial, existing)
                          : write(db, insert[c->kind], &columns[c->kind], c, docNo, serial, 0);
    }
    sqlite3_stmt *all[] = { tran,      revised,   removeRevised, nextSerial, nextDocNo, stub,
                            insert[0], insert[1], insert[2],     update[0],  update[1], update[2] };
    for (size_t i = 0; i < sizeof all / sizeof *all; ++i)
        sqlite3_finalize(all[i]);
    if (failed)
        return 1;
    if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK)
        return fail(db, "commit");
    return 0;
}
