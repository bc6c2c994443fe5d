/* The lean floor of the import benchmark: the changes of a deductee workbook made by the leanest code that still
 * stores what the import stores. Plain C against the sqlcipher API: every statement prepared once, one
 * transaction, for each change the look-ups it needs (the submitted row of its serial, the revised row of the
 * serial, the next serial and DocNo of an addition) and its writes (the revised row added or updated, the
 * corrections of a deleted row removed first, the stub row of an addition), nothing else: no record check, no
 * savepoint. */
#ifndef AMENDARA_BENCH_LEANIMPORT_H
#define AMENDARA_BENCH_LEANIMPORT_H

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#ifdef __cplusplus
extern "C" {
#endif

enum LeanKind { LeanModify = 0, LeanDelete = 1, LeanAdd = 2 };

/* The columns of the revised row a kind of change writes besides Glcd, Period, DocNo, DDSrNo and Mode. */
struct LeanColumns
{
    const char *const *names;
    int count;
};

struct LeanChange
{
    enum LeanKind kind;
    const char *period; /* the challan serial */
    sqlite3_int64 serial; /* the deductee serial of a change of a listed row */
    sqlite3_value *const *values; /* one per column of the kind, in order */
};

/* Makes the changes on `db` in one transaction; `consolidated`: the statement came from a consolidated file, so
 * an addition takes at least the challan's expected next line number. Returns 0, or 1 after printing why. */
int leanImport(sqlite3 *db, const struct LeanColumns columns[3], const struct LeanChange *changes, int count,
               int consolidated);

#ifdef __cplusplus
}
#endif

#endif
