// The statement store's party queries of the PAN and reason screen over a small statement: the parties listed
// and searched (Null PANs, wildcards typed as text), the parties marked, a party's rows, and the save of a
// party's corrections in one transaction, modes of added and deleted deductees kept.

#include "main/statementstore.h"
#include "statementfixture.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace amendara;
using platform::db::Database;

namespace {

// Challan 1 (section 194C) and 2 (195). ANIL has two rows; the stub of an added deductee (DEV) and a row of
// BINA have a Null PAN; names carry the wildcard characters a search could meet.
const char *kParties = R"(
INSERT INTO Challan (Period, TdsCd) VALUES ('1', '194C'), ('2', '195');
INSERT INTO Tran (Period, DDSrNo, DocNo, Glcd, PartyName, Pan, DocAmt, DocDt, IsPanValid, PanChangedCounter,
                  PartyRef, SplSection, UpdMode, Section) VALUES
    ('1', 1, '11', 1, 'ANIL', 'ABCPA1234A', 1000000, '2023-04-10', 1, 0, NULL, NULL, NULL, '94C'),
    ('1', 2, '12', 1, 'BINA', NULL, 2000000, '2023-04-11', 0, NULL, NULL, 'L', NULL, '94C'),
    ('2', 1, '21', 1, 'ANIL', 'ABCPA1234A', 3000000, '2023-05-10', 1, 2, 'ABCPA9999A', 'A', 'F', '195'),
    ('2', 2, '22', 1, '50% OFF_TRADERS\', 'ABCFT1234T', 100, NULL, 0, NULL, NULL, NULL, NULL, '195'),
    ('2', 3, '23', 1, '50 PERCENT TRADERS', 'ABCFT5678T', 100, NULL, 0, NULL, NULL, NULL, NULL, '195'),
    ('2', 4, '24', NULL, 'DEV', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL),
    ('2', 5, '25', 1, 'ESHA', 'ABCPE1234E', 500, NULL, 1, NULL, NULL, NULL, NULL, NULL);
INSERT INTO RTran (Period, DDSrNo, DocNo, Mode, SplSection, RSection, RCertNo, PartyName) VALUES
    ('1', 1, '11', 'U', NULL, NULL, NULL, 'ANIL KUMAR'),
    ('2', 4, '24', 'A', '', '194C', NULL, 'DEV'),
    ('2', 5, '25', 'D', NULL, NULL, NULL, NULL);
INSERT INTO Salary (SalRecNo, Mode, EmpName, EmpPan, EmpFromDate, GrossTotIncome, IsPanValid, PanChangedCounter,
                    NewPAN) VALUES
    (1, NULL, 'HARI', 'ABCPH1234H', '2023-04-01', 50000000, 1, 0, NULL),
    (2, 'A', 'INDU', 'ABCPI1234I', NULL, 1, 0, NULL, NULL),
    (3, 'D', 'HARI', 'ABCPH1234H', NULL, 2, 0, NULL, 'ABCPH9999H'),
    (4, NULL, 'HARI', 'ABCPH1234H', NULL, 3, 0, 2, NULL);
)";

class Statement
{
public:
    Statement()
    {
        test::createSchemaDatabase(db, dir.filePath(QStringLiteral("s.data")));
        db.exec(QString::fromLatin1(kParties));
    }
    QTemporaryDir dir;
    Database db;
};

const StatementKind k26Q2023 { QStringLiteral("26Q"), 2023, 2, true, true };
const StatementKind k26Q2012 { QStringLiteral("26Q"), 2012, 2, true, true };

QStringList listed(StatementStore &store, PartyCorrection kind, const QString &contains = QString())
{
    QStringList out;
    platform::db::Statement st = store.parties(kind, contains);
    while (st.next()) {
        QString line = st.text(0) + u'|' + (st.isNull(1) ? QStringLiteral("<null>") : st.text(1));
        if (kind == PartyCorrection::EmployeePan)
            line += u'|' + st.text(2);
        out << line;
    }
    return out;
}

QStringList keys(const QList<PartyKey> &parties)
{
    QStringList out;
    for (const PartyKey &p : parties)
        out << p.name + u'|' + (p.pan.isNull() ? QStringLiteral("<null>") : p.pan);
    out.sort();
    return out;
}

// One row of RTran by DocNo: Mode, SplSection, RSection, RCertNo, Glcd, Period, DDSrNo, PaidCr ("<null>" for
// Null); empty when there is none; "2 rows" when there are two.
QString revised(Database &db, const char *docNo)
{
    platform::db::Statement st = db.prepare(QStringLiteral(
        "SELECT Mode, SplSection, RSection, RCertNo, Glcd, Period, DDSrNo, PaidCr FROM RTran WHERE DocNo = ?"));
    st.bind(1, QString::fromLatin1(docNo));
    QStringList values;
    int rows = 0;
    while (st.next()) {
        ++rows;
        for (int i = 0; i < 8; ++i)
            values << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
    }
    return rows > 1 ? QStringLiteral("2 rows") : values.join(u',');
}

} // namespace

class TestPartyStore : public QObject
{
    Q_OBJECT
private slots:
    void partiesListedAndSearched()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        QCOMPARE(listed(store, PartyCorrection::DeducteePan),
                 (QStringList { "50 PERCENT TRADERS|ABCFT5678T", "50% OFF_TRADERS\\|ABCFT1234T", "ANIL|ABCPA1234A",
                                "BINA|<null>", "DEV|<null>", "ESHA|ABCPE1234E" }));
        QCOMPARE(listed(store, PartyCorrection::Reason), listed(store, PartyCorrection::DeducteePan));
        // Each record as loaded, in table order, the same employee twice.
        QCOMPARE(listed(store, PartyCorrection::EmployeePan),
                 (QStringList { "HARI|ABCPH1234H|1", "HARI|ABCPH1234H|4" }));

        // Typed wildcards stand for themselves; letters match in either case; the PAN is searched too.
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("50%")),
                 QStringList { "50% OFF_TRADERS\\|ABCFT1234T" });
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("F_T")),
                 QStringList { "50% OFF_TRADERS\\|ABCFT1234T" });
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("S\\")),
                 QStringList { "50% OFF_TRADERS\\|ABCFT1234T" });
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("%")),
                 QStringList { "50% OFF_TRADERS\\|ABCFT1234T" });
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("*")), QStringList());
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("anil")),
                 QStringList { "ANIL|ABCPA1234A" });
        QCOMPARE(listed(store, PartyCorrection::DeducteePan, QStringLiteral("5678")),
                 QStringList { "50 PERCENT TRADERS|ABCFT5678T" });
        QCOMPARE(listed(store, PartyCorrection::EmployeePan, QStringLiteral("h1234")),
                 (QStringList { "HARI|ABCPH1234H|1", "HARI|ABCPH1234H|4" }));
        QCOMPARE(listed(store, PartyCorrection::EmployeePan, QStringLiteral("INDU")), QStringList());
    }

    void correctedParties()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        QCOMPARE(keys(store.correctedParties(PartyCorrection::DeducteePan)), QStringList { "ANIL|ABCPA1234A" });
        // Any record's new PAN marks the name and PAN, a deleted one's too.
        QCOMPARE(keys(store.correctedParties(PartyCorrection::EmployeePan)), QStringList { "HARI|ABCPH1234H" });
        QCOMPARE(keys(store.correctedParties(PartyCorrection::Reason)), QStringList());
        // A reason on an updated row marks its party; on an added or deleted row only a real reason does.
        s.db.exec(QStringLiteral("UPDATE RTran SET SplSection = '' WHERE DocNo = '11'; "
                                 "UPDATE RTran SET SplSection = 'L' WHERE DocNo = '25'"));
        QCOMPARE(keys(store.correctedParties(PartyCorrection::Reason)), QStringList { "ANIL|ABCPA1234A" });
        s.db.exec(QStringLiteral("UPDATE RTran SET SplSection = 'B' WHERE DocNo IN ('24', '25')"));
        QCOMPARE(keys(store.correctedParties(PartyCorrection::Reason)),
                 (QStringList { "ANIL|ABCPA1234A", "DEV|<null>", "ESHA|ABCPE1234E" }));
    }

    void rowsOfAParty()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        QList<PartyRow> anil = store.partyRows(PartyCorrection::DeducteePan, { "ANIL", "ABCPA1234A" });
        QCOMPARE(anil.size(), 2);
        QCOMPARE(anil[0].key.toString(), QStringLiteral("11"));
        QCOMPARE(displayText(anil[0].date), QStringLiteral("10/04/2023"));
        QCOMPARE(displayText(anil[0].amount), QStringLiteral("100"));
        QVERIFY(anil[0].panValid);
        QCOMPARE(anil[0].panChanges, std::optional<qint64>(0));
        QVERIFY(anil[0].correction.isNull());
        QCOMPARE(anil[0].revisedMode, CorrectionMode::Updated);
        QCOMPARE(anil[1].correction.toString(), QStringLiteral("ABCPA9999A"));
        QVERIFY(anil[1].reportedIn26A);
        QCOMPARE(anil[1].revisedRowId, 0);
        QCOMPARE(anil[1].section.toString(), QStringLiteral("195"));

        // A Null PAN is a party of its own, whose rows can be read.
        QList<PartyRow> dev = store.partyRows(PartyCorrection::Reason, { "DEV", QString() });
        QCOMPARE(dev.size(), 1);
        QCOMPARE(dev[0].revisedMode, CorrectionMode::Added);
        QCOMPARE(dev[0].correction.toString(), QStringLiteral(""));
        QVERIFY(!dev[0].panChanges);
        QCOMPARE(store.partyRows(PartyCorrection::Reason, { "BINA", QString() }).size(), 1);
        QCOMPARE(store.partyRows(PartyCorrection::Reason, { "BINA", QStringLiteral("") }).size(), 0);

        // Before 2013-14 the section is the challan's.
        StatementStore older(s.db, k26Q2012);
        QCOMPARE(older.partyRows(PartyCorrection::Reason, { "ANIL", "ABCPA1234A" })[0].section.toString(),
                 QStringLiteral("194C"));

        std::optional<PartyRow> hari = store.employeeRow(
            s.db.scalar(QStringLiteral("SELECT rowid FROM Salary WHERE SalRecNo = 4")).toLongLong());
        QVERIFY(hari);
        QCOMPARE(hari->key.toLongLong(), 4);
        QCOMPARE(hari->panChanges, std::optional<qint64>(2));
        QVERIFY(!store.employeeRow(999));

        QVERIFY(store.panReportedIn26A(QStringLiteral("ABCPA1234A")));
        QVERIFY(!store.panReportedIn26A(QStringLiteral("ABCPH1234H")));
    }

    void panCorrectionsSaved()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        const auto rowid = [&](const char *table, const char *where) {
            return s.db
                .scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where)))
                .toLongLong();
        };
        store.savePartyCorrections(PartyCorrection::DeducteePan,
                                   { { rowid("Tran", "DocNo = '11'"), "11", "ABCPA5555A", "" },
                                     { rowid("Tran", "DocNo = '21'"), "21", "", "" } });
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT PartyRef FROM Tran WHERE DocNo = '11'")).toString(),
                 QStringLiteral("ABCPA5555A"));
        QVERIFY(s.db.scalar(QStringLiteral("SELECT PartyRef IS NULL FROM Tran WHERE DocNo = '21'")).toBool());

        store.savePartyCorrections(PartyCorrection::EmployeePan,
                                   { { rowid("Salary", "SalRecNo = 4"), "4", "ABCPH7777H", "" } });
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT group_concat(coalesce(NewPAN, '-'), ',') FROM Salary")).toString(),
                 QStringLiteral("-,-,ABCPH9999H,ABCPH7777H"));
    }

    void reasonCorrectionsSaved()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        s.db.exec(QStringLiteral("UPDATE RTran SET RSection = '194J' WHERE DocNo = '11'"));
        const auto tranRow = [&](const char *docNo) {
            return s.db.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = ?"), QString::fromLatin1(docNo))
                .toLongLong();
        };
        store.savePartyCorrections(PartyCorrection::Reason,
                                   { { tranRow("11"), "11", "A", "G123" },
                                     { tranRow("21"), "21", " B ", "" },
                                     { tranRow("22"), "22", "  ", "" },
                                     { tranRow("24"), "24", "C", "" },
                                     { tranRow("25"), "25", "T", "" } });
        // Updated row: reason, certificate; its own section stays.
        QCOMPARE(revised(s.db, "11"), QStringLiteral("U,A,194J,G123,<null>,1,1,<null>"));
        // No revised row: one is added with the Tran row's keys and section, the reason trimmed.
        QCOMPARE(revised(s.db, "21"), QStringLiteral("U,B,195,<null>,1,2,1,N"));
        // Blanks only add nothing.
        QCOMPARE(revised(s.db, "22"), QString());
        // Added and deleted deductees keep their mode; a Null section is filled from the Tran row.
        QCOMPARE(revised(s.db, "24"), QStringLiteral("A,C,194C,<null>,<null>,2,4,<null>"));
        QCOMPARE(revised(s.db, "25"), QStringLiteral("D,T,<null>,<null>,<null>,2,5,<null>"));

        // A reason taken away leaves the row and its mode, and takes the certificate with it.
        store.savePartyCorrections(PartyCorrection::Reason,
                                   { { tranRow("11"), "11", "", "" }, { tranRow("24"), "24", "", "" } });
        QCOMPARE(revised(s.db, "11"), QStringLiteral("U,<null>,194J,<null>,<null>,1,1,<null>"));
        QCOMPARE(revised(s.db, "24"), QStringLiteral("A,<null>,194C,<null>,<null>,2,4,<null>"));

        // Before 2013-14 neither section nor certificate is written.
        StatementStore older(s.db, k26Q2012);
        older.savePartyCorrections(PartyCorrection::Reason, { { tranRow("23"), "23", "Y", "G9" } });
        QCOMPARE(revised(s.db, "23"), QStringLiteral("U,Y,<null>,<null>,1,2,3,N"));
    }

    // A save that fails part way writes nothing.
    void oneTransaction()
    {
        Statement s;
        StatementStore store(s.db, k26Q2023);
        s.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF PartyRef ON Tran WHEN NEW.DocNo = '21' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        s.db.exec(QStringLiteral("CREATE TRIGGER refuseReason BEFORE INSERT ON RTran WHEN NEW.DocNo = '23' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QString before = test::dumpDatabase(s.db);
        QVERIFY_THROWS_EXCEPTION(platform::db::Error,
                                 store.savePartyCorrections(PartyCorrection::DeducteePan,
                                                            { { 1, "11", "ABCPA5555A", "" }, { 3, "21", "", "" } }));
        QCOMPARE(test::dumpDatabase(s.db), before);
        QVERIFY_THROWS_EXCEPTION(
            platform::db::Error,
            store.savePartyCorrections(PartyCorrection::Reason, { { 1, "11", "B", "" }, { 5, "23", "B", "" } }));
        QCOMPARE(test::dumpDatabase(s.db), before);
    }
};

AMENDARA_TEST(TestPartyStore)
#include "tst_partystore.moc"
