/* The floor of the load benchmark: the leanest loader of a Form 26Q consolidated statement that still stores
 * what the program stores. Plain C against the sqlcipher API: the schema given (every table and index of a
 * statement database), the deductee rows inserted through one prepared statement with each field bound straight
 * from the line, the full indexes created after the rows, all in one transaction; the same cipher settings as a
 * statement database, and the one engine setting the program makes. Knows only the deductee record of Form 26Q
 * from 2020-21, quarters 2 to 4 (the shape tdsgen writes); other records are skipped.
 *
 *   leanload FILE.tds DB KEY SCHEMA.sql
 *
 * SCHEMA.sql holds what is created before the rows (the tables, the partial indexes), a line "-- indexes", then
 * the indexes created after them. Prints the rows stored and its own peak memory in KB. */

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MaxFields = 64 };

static void die(sqlite3 *db, const char *what)
{
    fprintf(stderr, "leanload: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    exit(1);
}

static void run(sqlite3 *db, const char *sql)
{
    char *error = NULL;
    if (sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "leanload: %s\n", error ? error : "?");
        exit(1);
    }
}

static int blank(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] != ' ')
            return 0;
    return 1;
}

/* "1234.5" as ten-thousandths. */
static sqlite3_int64 amount(const char *s, int n)
{
    sqlite3_int64 whole = 0, frac = 0;
    int i = 0, negative = 0, decimals = 0;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        whole = whole * 10 + (s[i] - '0');
    if (i < n && s[i] == '.')
        for (++i; i < n && s[i] >= '0' && s[i] <= '9' && decimals < 4; ++i, ++decimals)
            frac = frac * 10 + (s[i] - '0');
    for (; decimals < 4; ++decimals)
        frac *= 10;
    return negative ? -(whole * 10000 + frac) : whole * 10000 + frac;
}

/* The program stores no book entry whose text, blanks trimmed, reads NULL in any case. */
static int nullWord(const char *s, int n)
{
    while (n > 0 && s[0] == ' ')
        ++s, --n;
    while (n > 0 && s[n - 1] == ' ')
        --n;
    if (n != 4)
        return 0;
    for (int i = 0; i < 4; ++i)
        if ((s[i] | 0x20) != "null"[i])
            return 0;
    return 1;
}

static sqlite3_int64 whole(const char *s, int n)
{
    sqlite3_int64 v = 0;
    for (int i = 0; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: leanload FILE.tds DB KEY SCHEMA.sql\n");
        return 2;
    }
    FILE *schemaFile = fopen(argv[4], "rb");
    if (!schemaFile)
        die(NULL, "cannot read the schema");
    static char schema[1 << 20];
    const size_t schemaSize = fread(schema, 1, sizeof schema - 1, schemaFile);
    fclose(schemaFile);
    schema[schemaSize] = 0;
    char *indexes = strstr(schema, "-- indexes");
    if (!indexes)
        die(NULL, "the schema has no index part");
    *indexes = 0;
    indexes += strlen("-- indexes");

    /* The one engine setting the program makes before it opens anything. */
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL)
        != SQLITE_OK)
        die(db, "open");
    run(db, "PRAGMA cipher_default_page_size = 4096");
    if (sqlite3_key(db, argv[3], (int)strlen(argv[3])) != SQLITE_OK)
        die(db, "key");
    run(db, "BEGIN IMMEDIATE");
    run(db, schema);

    sqlite3_stmt *insert = NULL;
    const char *sql = "INSERT INTO Tran (TdsRate, Glcd, Period, DocNo, DDSrNo, Status, UpdMode, DocAmt, DocDt, "
                      "GrossingUp, GrossAmt, SurAmt, EduCess, TdsAmt, TaxAllot, DedDt, PaidCr, SplSection, "
                      "PartyName, Pan, PanRef, IsPanValid, PanChangedCounter, Section, CertNo, Excess1cr, "
                      "Less1Crore, More1Crore) VALUES (?1, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                      "?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28)";
    if (sqlite3_prepare_v2(db, sql, -1, &insert, NULL) != SQLITE_OK)
        die(db, "prepare");

    FILE *in = fopen(argv[1], "rb");
    if (!in)
        die(NULL, "cannot read the statement file");
    static char line[1 << 16];
    const char *f[MaxFields + 1];
    int len[MaxFields + 1];
    long rows = 0;
    while (fgets(line, sizeof line, in)) {
        int n = (int)strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        /* Fields numbered from 1, as in the record layout. */
        int count = 0;
        const char *start = line;
        for (char *p = line;; ++p) {
            if (*p == '^' || *p == 0) {
                if (count < MaxFields) {
                    f[++count] = start;
                    len[count] = (int)(p - start);
                }
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
        if (count < 46 || len[2] != 2 || memcmp(f[2], "DD", 2) != 0)
            continue;
        char docDate[10], dedDate[10];
        const int dates[2] = { 23, 24 };
        char *isoOut[2] = { docDate, dedDate };
        for (int d = 0; d < 2; ++d) {
            const char *s = f[dates[d]];
            char *o = isoOut[d];
            memcpy(o, s + 4, 4);
            o[4] = '-';
            memcpy(o + 5, s + 2, 2);
            o[7] = '-';
            memcpy(o + 8, s, 2);
        }
        sqlite3_bind_double(insert, 1, strtod(f[26], NULL));
        sqlite3_bind_text(insert, 3, f[4], len[4], SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, f[1], len[1], SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, whole(f[5], len[5]));
        sqlite3_bind_int64(insert, 6, whole(f[8], len[8]));
        if (len[6] == 1 && f[6][0] == 'O')
            sqlite3_bind_null(insert, 7);
        else
            sqlite3_bind_text(insert, 7, f[6], len[6], SQLITE_STATIC);
        sqlite3_bind_int64(insert, 8, amount(f[22], len[22]));
        if (len[23] == 8)
            sqlite3_bind_text(insert, 9, docDate, 10, SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 9);
        static const int optional[] = { 10, 27, 17, 28, 18, 30 };
        for (int i = 0; i < 6; i += 2) {
            const int field = optional[i + 1];
            if (len[field] > 0 && !(field == 28 && nullWord(f[field], len[field])))
                sqlite3_bind_text(insert, optional[i], f[field], len[field], SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, optional[i]);
        }
        sqlite3_bind_int64(insert, 11, amount(f[14], len[14]));
        sqlite3_bind_int64(insert, 12, amount(f[15], len[15]));
        sqlite3_bind_int64(insert, 13, amount(f[16], len[16]));
        sqlite3_bind_int64(insert, 14, amount(f[17], len[17]));
        sqlite3_bind_int64(insert, 15, amount(f[19], len[19]));
        if (len[24] == 8)
            sqlite3_bind_text(insert, 16, dedDate, 10, SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 16);
        sqlite3_bind_text(insert, 19, f[13], len[13], SQLITE_STATIC);
        static const int texts[] = { 20, 10, 21, 12, 24, 34, 25, 35 };
        for (int i = 0; i < 8; i += 2) {
            const int field = texts[i + 1];
            if (!blank(f[field], len[field]))
                sqlite3_bind_text(insert, texts[i], f[field], len[field], SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, texts[i]);
        }
        sqlite3_bind_int(insert, 22, len[31] == 1 && (f[31][0] == 'Y' || f[31][0] == 'y'));
        if (!blank(f[32], len[32]))
            sqlite3_bind_int64(insert, 23, whole(f[32], len[32]));
        else
            sqlite3_bind_null(insert, 23);
        for (int i = 0; i < 3; ++i) {
            const int field = 44 + i;
            if (!blank(f[field], len[field]))
                sqlite3_bind_int64(insert, 26 + i, amount(f[field], len[field]));
            else
                sqlite3_bind_null(insert, 26 + i);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            die(db, "insert");
        sqlite3_reset(insert);
        ++rows;
    }
    fclose(in);
    sqlite3_finalize(insert);
    run(db, indexes);
    run(db, "COMMIT");
    sqlite3_close(db);
    /* The floor's own peak memory: the peak of this program's own memory map (the system's count of a process's
     * peak keeps that of the copy of its parent it started as, the loader's). */
    long peakKb = 0;
    FILE *status = fopen("/proc/self/status", "r");
    if (status) {
        char text[256];
        while (fgets(text, sizeof text, status))
            if (sscanf(text, "VmHWM: %ld", &peakKb) == 1)
                break;
        fclose(status);
    }
    printf("%ld %ld\n", rows, peakKb);
    return 0;
}
