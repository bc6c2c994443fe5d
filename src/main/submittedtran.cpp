/*
 * Builds and removes a second table of the Tran rows that RTran rows refer to, with the triggers
 * that maintain it. keepSubmittedTran() leaves a usable copy alone; otherwise it drops what is
 * there, recreates the table with Tran's current columns, fills it and then adds the triggers. The
 * fill and the triggers take their join condition from refersTo(), so they agree on which rows
 * belong.
 */
#include "main/submittedtran.h"

namespace amendara {

using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

// The order counts: keepSubmittedTran() picks names by index 0 to 5. The check and the drop walk
// the same list, so a trigger renamed here would stay behind in existing databases.
const char *const kTriggers[] = {
    "SubmittedTran_CorrectionAdded", "SubmittedTran_CorrectionMoved", "SubmittedTran_CorrectionRemoved",
    "SubmittedTran_RowAdded",        "SubmittedTran_RowChanged",      "SubmittedTran_RowRemoved",
};

QString quoted(const QString &identifier)
{
    // Inner quotes are doubled, so a"b becomes "a""b"; keywords and blanks in column names are
    // then harmless.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct TranColumn
{
    QString name;
    QString type;
};

QList<TranColumn> tranColumns(Database &db)
{
    QList<TranColumn> columns;
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(Tran)"));
    while (info.next())
        columns.append({ info.text(1), info.isNull(2) ? QString() : info.text(2) });
    return columns;
}

// "a.c1, a.c2, ..." (or "c1, c2, ..." without an alias) over Tran's columns.
QString columnList(const QList<TranColumn> &columns, const QString &alias = QString())
{
    QStringList list;
    for (const TranColumn &c : columns)
        list << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + quoted(c.name);
    return list.join(QStringLiteral(", "));
}

// The one condition under which a correction refers to a submitted row; the writer joins the two by it.
QString refersTo(const QString &correction, const QString &submitted)
{
    return QStringLiteral("%1.DocNo = %2.DocNo AND CAST(%1.Period AS INTEGER) = CAST(%2.Period AS INTEGER)")
        .arg(correction, submitted);
}

} // namespace

bool submittedTranUsable(Database &db)
{
    QStringList names { submittedTranTable() };
    for (const char *trigger : kTriggers)
        names << QString::fromLatin1(trigger);
    // One table and six triggers must count to 7. Only names are looked up, so a changed trigger
    // body reaches an existing copy only after dropSubmittedTran().
    Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'trigger') "
                                             "AND name IN ('%1')")
                                  .arg(names.join(QStringLiteral("', '"))));
    if (!st.next() || st.int64(0) != names.size())
        return false;
    QStringList copy = db.columns(submittedTranTable());
    // takeFirst() removes TranRowId, so the rest can be compared with Tran's columns, order
    // included.
    if (copy.isEmpty() || copy.takeFirst() != QLatin1String("TranRowId"))
        return false;
    return copy == db.columns(QStringLiteral("Tran"));
}

void dropSubmittedTran(Database &db)
{
    Transaction tx(db);
    // Triggers go before the table, since one left on Tran or RTran would write to a table that is
    // gone.
    for (const char *trigger : kTriggers)
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(submittedTranTable()));
    tx.commit();
}

void keepSubmittedTran(Database &db)
{
    if (!db.tableExists(QStringLiteral("Tran")) || !db.tableExists(QStringLiteral("RTran")))
        return;
    if (submittedTranUsable(db))
        return;
    Transaction tx(db);
    dropSubmittedTran(db);
    const QList<TranColumn> columns = tranColumns(db);
    QStringList definitions { QStringLiteral("TranRowId INTEGER PRIMARY KEY") };
    for (const TranColumn &c : columns)
        definitions << (quoted(c.name) + QLatin1Char(' ') + c.type).trimmed();
    const QString copy = submittedTranTable();
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(copy, definitions.join(QStringLiteral(", "))));
    db.exec(QStringLiteral("CREATE INDEX %1_DocNo ON %1 (DocNo)").arg(copy));

    const QString into = QStringLiteral("INTO %1 (TranRowId, %2)").arg(copy, columnList(columns));
    // Two corrections of one Tran row yield it twice in the join; the TranRowId primary key and OR
    // IGNORE keep it once.
    db.exec(
        QStringLiteral("INSERT OR IGNORE %1 SELECT t.rowid, %2 FROM RTran r JOIN Tran t ON %3")
            .arg(into, columnList(columns, QStringLiteral("t")), refersTo(QStringLiteral("r"), QStringLiteral("t"))));

    // A correction added or moved brings in the rows it now refers to; one removed or moved lets go of the
    // rows no other correction refers to.
    const QString bringIn = QStringLiteral("INSERT OR IGNORE %1 SELECT t.rowid, %2 FROM Tran t WHERE %3;")
                                .arg(into, columnList(columns, QStringLiteral("t")),
                                     refersTo(QStringLiteral("NEW"), QStringLiteral("t")));
    // RTran already holds the new state when this runs. If the only correction of DocNo 5 moves to
    // 7, nothing matches 5 and its copies go; another correction with DocNo 5 and the same Period
    // keeps them.
    const QString letGo = QStringLiteral("DELETE FROM %1 WHERE %2 AND NOT EXISTS (SELECT 1 FROM RTran r WHERE %3);")
                              .arg(copy, refersTo(QStringLiteral("OLD"), copy), refersTo(QStringLiteral("r"), copy));
    // A submitted row added or changed is copied as it now stands when a correction refers to it.
    const QString copyRow
        = QStringLiteral("INSERT OR REPLACE %1 SELECT NEW.rowid, %2 WHERE EXISTS (SELECT 1 FROM RTran r WHERE %3);")
              .arg(into, columnList(columns, QStringLiteral("NEW")),
                   refersTo(QStringLiteral("r"), QStringLiteral("NEW")));
    const QString dropRow = QStringLiteral("DELETE FROM %1 WHERE TranRowId = OLD.rowid;").arg(copy);

    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 BEGIN %3 END");
    db.exec(trigger.arg(QLatin1String(kTriggers[0]), QStringLiteral("INSERT ON RTran"), bringIn));
    db.exec(trigger.arg(QLatin1String(kTriggers[1]), QStringLiteral("UPDATE OF DocNo, Period ON RTran"),
                        letGo + QLatin1Char(' ') + bringIn));
    db.exec(trigger.arg(QLatin1String(kTriggers[2]), QStringLiteral("DELETE ON RTran"), letGo));
    db.exec(trigger.arg(QLatin1String(kTriggers[3]), QStringLiteral("INSERT ON Tran"), copyRow));
    // dropRow comes first and uses the old rowid, so a row whose new DocNo has no correction
    // leaves the copy; copyRow puts it back only while one refers to it.
    db.exec(trigger.arg(QLatin1String(kTriggers[4]), QStringLiteral("UPDATE ON Tran"),
                        dropRow + QLatin1Char(' ') + copyRow));
    db.exec(trigger.arg(QLatin1String(kTriggers[5]), QStringLiteral("DELETE ON Tran"), dropRow));
    tx.commit();
}

} // namespace amendara
