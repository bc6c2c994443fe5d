/*
 * Tests the database layer on encrypted SQLite files in a temporary folder: opening with a key,
 * locking, binding and reading values, transactions, reused statements and attached databases. A
 * test opens its own file, creating it by passing true as the third argument of open(), and then
 * works through statements that are prepared, bound, stepped with next() and read by column.
 * Failures arrive as Error exceptions, so many checks expect a throw and then look at the state
 * left behind. Where a block closes before the next step, it is there to end a connection, a
 * statement's loan or a transaction at that point.
 */
#include "platform/db/database.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

using platform::Currency;
using namespace platform::db;

class DatabaseTest : public QObject
{
    Q_OBJECT
private:
    // One folder serves all the tests of this object and is deleted with it, so each test needs
    // file names of its own.
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void keyedFileHasNoPlaintext()
    {
        const QString p = path("keyed.db");
        {
            // Lives in a block of its own, so that the connection is gone before the raw bytes are
            // read.
            Database db;
            db.open(p, QStringLiteral("first-key"), true);
            db.exec(QStringLiteral("CREATE TABLE Tran (PartyName TEXT)"));
            db.prepare(QStringLiteral("INSERT INTO Tran VALUES (?)")).run(QStringLiteral("VERY VISIBLE NAME"));
        }
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An unencrypted SQLite file begins with this text. The two checks after it look for a
        // stored value and for a column name, which SQLite would keep readable inside the table's
        // CREATE statement.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("VERY VISIBLE NAME"));
        QVERIFY(!bytes.contains("PartyName"));

        Database wrong;
        // A wrong key must fail in open() itself and not at the first query, and must leave the
        // object closed.
        QVERIFY_THROWS_EXCEPTION(Error, wrong.open(p, QStringLiteral("other-key")));
        QVERIFY(!wrong.isOpen());
        Database none;
        QVERIFY_THROWS_EXCEPTION(Error, none.open(p, QString()));

        Database right;
        right.open(p, QStringLiteral("first-key"));
        QCOMPARE(right.scalar(QStringLiteral("SELECT PartyName FROM Tran")).toString(),
                 QStringLiteral("VERY VISIBLE NAME"));
    }

    // A database another program holds locked is waited for; one held past the wait is said to be in use,
    // not to have another password.
    void lockedDatabaseIsWaitedForThenInUse()
    {
        const QString p = path("locked.db");
        Database holder;
        holder.open(p, QStringLiteral("key"), true);
        holder.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        // Takes the lock at once and keeps it, since no COMMIT follows in this batch.
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)"));
        {
            // Commits after 300 ms while this thread is inside open(). Until the thread is joined,
            // holder belongs to it and is not touched here.
            std::thread release([&holder] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                holder.exec(QStringLiteral("COMMIT"));
            });
            Database waiting;
            try {
                waiting.open(p, QStringLiteral("key"));
            } catch (const Error &e) {
                // QFAIL returns from the function, and destroying a std::thread that was not
                // joined would end the whole program.
                release.join();
                QFAIL(qPrintable(e.message()));
            }
            release.join();
            // The row shows that the open went through after the commit and sees its result.
            QCOMPARE(waiting.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        }
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t VALUES (2)"));
        Database late;
        QElapsedTimer timer;
        timer.start();
        try {
            // Waits at most 200 ms this time, and nobody releases the lock meanwhile.
            late.open(p, QStringLiteral("key"), false, 200);
            QFAIL("a locked database was opened");
        } catch (const Error &e) {
            // Shows that open() did wait and did not give up at the first refusal; the bound lies
            // 50 ms below the limit to allow for timing.
            QVERIFY(timer.elapsed() >= 150);
            QCOMPARE(e.code(), 5); // SQLITE_BUSY
            QCOMPARE(e.message(), QStringLiteral("The statement database locked.db is in use by another program"));
        }
        QVERIFY(!late.isOpen());
        holder.exec(QStringLiteral("ROLLBACK"));
    }

    void missingFileIsNotCreated()
    {
        Database db;
        // Without the third argument open() must not create anything, so a mistyped path leaves no
        // empty database behind.
        QVERIFY_THROWS_EXCEPTION(Error, db.open(path("absent.db"), QStringLiteral("k")));
        QVERIFY(!QFile::exists(path("absent.db")));
    }

    void bindAndReadEveryType()
    {
        Database db;
        db.open(path("types.db"), QStringLiteral("k"), true);
        db.exec(QStringLiteral("CREATE TABLE T (s TEXT, n INTEGER, amt INTEGER, d TEXT, dt TEXT, r REAL, z TEXT)"));
        Statement ins = db.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // The quote and the semicolon would break a statement built by joining texts; as a bound
        // value they are plain data. The shifted 1 needs more than 32 bits, so a value cut to an
        // int would show.
        ins.run(QStringLiteral("O'Brien; DROP TABLE T"), qint64(1) << 40, Currency::parse(u"1234.56"),
                QDate(2024, 3, 31), QDateTime(QDate(2024, 4, 1), QTime(13, 5, 9)), 2.5, Null {});
        // The empty counterparts: the null text, the invalid date, the invalid date and time and
        // the empty QVariant are stored as NULL, while Currency() is an ordinary zero.
        ins.run(QString(), 0, Currency(), QDate(), QDateTime(), 0.0, QVariant());

        Statement q = db.prepare(QStringLiteral("SELECT * FROM T ORDER BY rowid"));
        QVERIFY(q.next());
        // The column was created as s and is asked for as S: names are matched without regard to
        // case.
        QCOMPARE(q.text(QStringLiteral("S")), QStringLiteral("O'Brien; DROP TABLE T"));
        QCOMPARE(q.int64(QStringLiteral("n")), qint64(1) << 40);
        QCOMPARE(q.currency(QStringLiteral("amt")).toString(), QStringLiteral("1234.56"));
        // Amounts are stored as whole ten-thousandths, so 1234.56 becomes 12345600 and no binary
        // fraction is involved.
        QCOMPARE(q.int64(QStringLiteral("amt")), qint64(12345600));
        QCOMPARE(q.date(QStringLiteral("d")), QDate(2024, 3, 31));
        QCOMPARE(q.text(QStringLiteral("d")), QStringLiteral("2024-03-31"));
        QCOMPARE(q.dateTime(QStringLiteral("dt")), QDateTime(QDate(2024, 4, 1), QTime(13, 5, 9)));
        QCOMPARE(q.real(QStringLiteral("r")), 2.5);
        QVERIFY(q.isNull(QStringLiteral("z")));
        QVERIFY(q.next());
        QVERIFY(q.isNull(QStringLiteral("s")));
        QVERIFY(q.text(QStringLiteral("s")).isNull());
        QVERIFY(q.isNull(QStringLiteral("d")));
        QVERIFY(!q.date(QStringLiteral("d")).isValid());
        QVERIFY(q.isNull(QStringLiteral("dt")));
        QCOMPARE(q.currency(QStringLiteral("amt")), Currency());
        QVERIFY(!q.next());
        QVERIFY_THROWS_EXCEPTION(Error, q.text(QStringLiteral("nosuchcolumn")));

        Statement named = db.prepare(QStringLiteral("SELECT count(*) FROM T WHERE s = :name"));
        // A named parameter is bound with its colon. Numbered parameters count from 1, as in
        // bind(1, ...), but columns count from 0, as in int64(0) below.
        named.bind(":name", QStringLiteral("O'Brien; DROP TABLE T"));
        QVERIFY(named.next());
        QCOMPARE(named.int64(0), qint64(1));
    }

    // Texts bound one after another through one statement, each into the buffer the one before used: every
    // character survives, the empty text stays text, and a statement that runs refuses a new value and keeps the
    // one it reads.
    void storedTextsReadAsDatesOnlyInTheirIsoForm()
    {
        Database db;
        db.open(path("dates.db"), QStringLiteral("k"), true);
        // A date is accepted alone or followed by a blank or a T and a time. Another character
        // behind it, a day that does not exist, a one-digit month or missing dashes give an
        // invalid date. The rows with é matter because that letter takes two bytes in UTF-8, so
        // counting bytes and counting characters give different lengths.
        const struct
        {
            QString stored;
            QDate date;
        } cases[] = {
            { QStringLiteral("2024-03-31"), QDate(2024, 3, 31) },
            { QStringLiteral("2024-03-31 17:05:00"), QDate(2024, 3, 31) },
            { QStringLiteral("2024-03-31T17:05"), QDate(2024, 3, 31) },
            { QStringLiteral("2024-03-31x"), QDate() },
            { QStringLiteral("2024-02-30"), QDate() },
            { QStringLiteral("2024-3-31"), QDate() },
            { QStringLiteral("20240331"), QDate() },
            { QStringLiteral("2024-03-3\u00e9"), QDate() },
            { QStringLiteral("2024-03-31\u00e9"), QDate() },
            { QString(QLatin1String("")), QDate() },
        };
        for (const auto &c : cases) {
            // Returns the bound text unchanged, so the reading can be tested without a table.
            Statement q = db.prepare(QStringLiteral("SELECT ?"));
            q.bind(1, c.stored);
            QVERIFY(q.next());
            QCOMPARE(q.date(0), c.date);
        }
        // Here the value is an integer and not a text; its digits must not be taken for a date.
        Statement number = db.prepare(QStringLiteral("SELECT 20240331"));
        QVERIFY(number.next());
        QVERIFY(!number.date(0).isValid());
    }

    void textsRebindThroughOneStatement()
    {
        Database db;
        db.open(path("texts.db"), QStringLiteral("k"), true);
        db.exec(QStringLiteral("CREATE TABLE T (n INTEGER, s TEXT)"));
        // The lengths jump on purpose: 300 characters, then 4, then none, and at the end 257 times
        // é, which is 514 bytes in UTF-8. Leftovers of a longer text or a buffer sized by
        // characters would show up.
        const QStringList texts
            = { QString(300, u'x'),      QStringLiteral("Ramé"), QString(),         QStringLiteral(""),
                QStringLiteral("अमन 😀"), QStringLiteral("AB"),   QString(257, u'é') };
        Statement ins = db.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?)"));
        for (int i = 0; i < texts.size(); ++i) {
            ins.rewind();
            ins.bind(1, i);
            // Even rows go through bind() and odd ones through bindText(), so both ways take turns
            // on the same parameter.
            if (i % 2 == 0)
                ins.bind(2, texts.at(i));
            else
                ins.bindText(2, texts.at(i));
            ins.exec();
        }
        Statement q = db.prepare(QStringLiteral("SELECT s, typeof(s) FROM T WHERE n = ?"));
        for (int i = 0; i < texts.size(); ++i) {
            q.reset();
            q.bind(1, i);
            QVERIFY(q.next());
            QCOMPARE(q.text(0), texts.at(i));
            // QCOMPARE treats a null and an empty QString as equal, so the stored type has to tell
            // them apart. Row 2, the null text given to bind(), is NULL; row 3, the empty text,
            // stays text.
            QCOMPARE(q.text(1), texts.at(i).isNull() && i % 2 == 0 ? QStringLiteral("null") : QStringLiteral("text"));
        }

        // Row 0 is read first, and the refused bind must leave the search at B. Rows 1, 4 and 6
        // sort after B, the empty text and AB sort before it, and NULL matches no comparison. Had
        // A taken effect, AB would have appeared as well.
        Statement running = db.prepare(QStringLiteral("SELECT n FROM T WHERE s >= ?"));
        running.bindText(1, u"B");
        QVERIFY(running.next());
        QVERIFY_THROWS_EXCEPTION(Error, running.bindText(1, u"A"));
        QList<qint64> rest;
        while (running.next())
            rest << running.int64(0);
        QCOMPARE(rest, QList<qint64>({ 1, 4, 6 })); // not 5, "AB"
    }

    void transactionRollsBackOnException()
    {
        Database db;
        db.open(path("tx.db"), QStringLiteral("k"), true);
        db.exec(QStringLiteral("CREATE TABLE T (n INTEGER)"));
        try {
            Transaction tx(db);
            db.prepare(QStringLiteral("INSERT INTO T VALUES (?)")).run(1);
            // The table does not exist, so this throws before commit() is reached. Leaving the
            // block destroys the transaction, which takes back the row inserted above.
            db.exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            QFAIL("the failing statement must throw");
        } catch (const Error &e) {
            QVERIFY(e.message().contains(QStringLiteral("NoSuchTable")));
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
        {
            // The same connection must be able to start and commit a new transaction after the
            // rollback.
            Transaction tx(db);
            db.prepare(QStringLiteral("INSERT INTO T VALUES (?)")).run(2);
            tx.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
    }

    // A transaction inside another is part of it: committed only with it, rolled back alone or with it.
    void nestedTransactionIsPartOfTheOuter()
    {
        Database db;
        db.open(path("nested.db"), QStringLiteral("k"), true);
        db.exec(QStringLiteral("CREATE TABLE T (n INTEGER)"));
        const auto insert = [&db](int n) { db.prepare(QStringLiteral("INSERT INTO T VALUES (?)")).run(n); };
        {
            Transaction outer(db);
            insert(1);
            {
                Transaction inner(db);
                insert(2);
                inner.commit();
            }
            {
                Transaction inner(db);
                insert(3);
            } // rolled back alone
            // Ending an inner part must not end the outer transaction.
            QVERIFY(db.inTransaction());
        } // the outer rolls back, the committed inner part with it
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
        {
            Transaction outer(db);
            insert(1);
            {
                Transaction inner(db);
                insert(2);
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(n) FROM T")).toString(), QStringLiteral("1,2"));
    }

    // The key of a password is derived once for the salt a file begins with: opening the file again, or a copy
    // of it (as every statement database is a copy of the template), or attaching one, derives nothing more; a
    // wrong password is still refused, and the right one still opens.
    void keyDerivedOncePerSalt()
    {
        const QString key = QStringLiteral("derived once");
        {
            Database db;
            db.open(path("salt.db"), key, true);
            db.exec(QStringLiteral("CREATE TABLE T (n INTEGER); INSERT INTO T VALUES (7)"));
        }
        // A plain file copy keeps the first bytes, and so the salt. It is made after the block
        // above has ended the connection.
        QFile::copy(path("salt.db"), path("salt-copy.db"));
        // The counter belongs to the class and runs on across connections, so the test compares
        // two readings of it.
        const int before = Database::keyDerivations();
        Database db;
        db.open(path("salt.db"), key);
        db.close();
        db.open(path("salt.db"), key);
        db.attach(path("salt-copy.db"), QStringLiteral("copy"), key);
        QCOMPARE(db.scalar(QStringLiteral("SELECT n FROM copy.T")).toInt(), 7);
        db.close();
        db.open(path("salt-copy.db"), key);
        QCOMPARE(db.scalar(QStringLiteral("SELECT n FROM T")).toInt(), 7);
        // Two opens of the file, one attach and one open of its copy add up to a single
        // derivation. The count is read before the wrong passwords are tried.
        QCOMPARE(Database::keyDerivations() - before, 1);
        db.close();
        // Tried twice, so that a refused password is not let in because something was remembered
        // from the first attempt.
        QVERIFY_THROWS_EXCEPTION(Error, db.open(path("salt.db"), QStringLiteral("another")));
        QVERIFY_THROWS_EXCEPTION(Error, db.open(path("salt.db"), QStringLiteral("another")));
        db.open(path("salt.db"), key);
        QCOMPARE(db.scalar(QStringLiteral("SELECT n FROM T")).toInt(), 7);
    }

    // A statement reused: each loan starts with no values bound; one asked for while it is still being read (a
    // query inside the loop over the same query) is another statement, so neither loses its place; a connection
    // closed and opened again prepares its own.
    void reusedStatementLentOnceAtATime()
    {
        Database db;
        db.open(path("reuse.db"), QStringLiteral("k"), true);
        db.exec(QStringLiteral("CREATE TABLE T (n INTEGER, s TEXT)"));
        const QString insert = QStringLiteral("INSERT INTO T VALUES (?, ?)");
        // The loan is a temporary and ends with this line, which makes the statement free for the
        // next caller.
        db.reuse(insert)->run(1, QStringLiteral("a"));
        {
            ReusedStatement st = db.reuse(insert);
            st->bind(1, 2); // the text left unbound: Null, not the "a" of the loan before
            st->exec();
        }
        db.reuse(insert)->run(3, QStringLiteral("c"));
        const QString query = QStringLiteral("SELECT n FROM T WHERE n >= ? ORDER BY n");
        QStringList pairs;
        {
            // Both loops ask for the same text while the outer one is still being read. For the
            // rows 1, 2 and 3 the inner loop starts at the outer number, giving 11 12 13, then 22
            // 23, then 33. A shared statement would have been rebound under the outer loop.
            ReusedStatement outer = db.reuse(query);
            outer->bind(1, 1);
            while (outer->next()) {
                ReusedStatement inner = db.reuse(query);
                inner->bind(1, outer->int64(0));
                while (inner->next())
                    pairs << QStringLiteral("%1%2").arg(outer->int64(0)).arg(inner->int64(0));
            }
        }
        QCOMPARE(pairs.join(u' '), QStringLiteral("11 12 13 22 23 33"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T WHERE s IS NULL")).toInt(), 1);

        // Prepared statements belong to the connection they were made on, so the ones lent before
        // must not be handed out after the reopen.
        db.close();
        db.open(path("reuse.db"), QStringLiteral("k"));
        QCOMPARE(db.reuse(QStringLiteral("SELECT count(*) FROM T"))->next(), true);
        db.reuse(insert)->run(4, QStringLiteral("d"));
        // group_concat leaves out NULL, so row 2 does not appear between a and c.
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(s) FROM T")).toString(), QStringLiteral("a,c,d"));
    }

    void attachWithKeyAndSchemaQueries()
    {
        const QString other = path("template.db");
        {
            Database t;
            t.open(other, QStringLiteral("tkey"), true);
            t.exec(QStringLiteral("CREATE TABLE RemittNature (Code TEXT, Nature TEXT)"));
            t.prepare(QStringLiteral("INSERT INTO RemittNature VALUES (?, ?)"))
                .run(QStringLiteral("016"), QStringLiteral("DIVIDEND"));
        }
        Database db;
        db.open(path("main.db"), QStringLiteral("mkey"), true);
        db.exec(QStringLiteral("CREATE TABLE Tran (DocNo INTEGER, PartyName TEXT)"));
        // Both refused attempts use the name tpl or begin with it. The correct attach further down
        // takes the same name, so a failure must not leave a database attached under it.
        QVERIFY_THROWS_EXCEPTION(Error, db.attach(other, QStringLiteral("tpl"), QStringLiteral("wrong")));
        // A schema name stands in the SQL as an identifier, so a name that carries a second
        // statement has to be refused.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 db.attach(other, QStringLiteral("tpl; DROP TABLE Tran"), QStringLiteral("tkey")));
        db.attach(other, QStringLiteral("tpl"), QStringLiteral("tkey"));
        // Copies the rows into the main database; the query after the detach shows that they no
        // longer depend on the template.
        db.exec(QStringLiteral("CREATE TABLE RemittNature AS SELECT * FROM tpl.RemittNature"));
        db.detach(QStringLiteral("tpl"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Nature FROM RemittNature WHERE Code = ?"), QStringLiteral("016"))
                     .toString(),
                 QStringLiteral("DIVIDEND"));

        // Tables and columns are found without regard to case, while columns() and tables() below
        // return the names as they were created.
        QVERIFY(db.tableExists(QStringLiteral("tran")));
        QVERIFY(!db.tableExists(QStringLiteral("RTran")));
        QVERIFY(db.columnExists(QStringLiteral("Tran"), QStringLiteral("partyname")));
        QVERIFY(!db.columnExists(QStringLiteral("Tran"), QStringLiteral("Pan")));
        QCOMPARE(db.columns(QStringLiteral("Tran")), QStringList({ "DocNo", "PartyName" }));
        // Creation order, not the alphabet, which would put RemittNature first.
        QCOMPARE(db.tables(), QStringList({ "Tran", "RemittNature" }));
    }
};

AMENDARA_TEST(DatabaseTest)
#include "tst_database.moc"
