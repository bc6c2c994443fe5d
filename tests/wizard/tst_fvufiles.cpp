// The statement files of the wizard's start screen: the regular file's summary, the revised files' check,
// the combined problem message and the challan and deductee rows of the lists.

#include "testmain.h"
#include "wizard/fvufiles.h"
#include "wizardfixture.h"

using namespace amendara::wizard;
using namespace wizardfixture;

namespace {
// The TAN the revised-file checks start from. The rows that are refused expect it back unchanged,
// so a failed check must not move the TAN on.
const QString kTan = QStringLiteral("MUMA12345B");
// The TAN a correction moves to. It differs from kTan, so a TAN that was moved cannot be mistaken
// for one that was kept.
const QString kNewTan = QStringLiteral("MUMA54321C");
} // namespace

// Statements are built in memory as lists of lines and handed straight to the reading functions.
// Each slot with a _data partner runs once for each row of that partner.
class TestFvuFiles : public QObject
{
    Q_OBJECT

private slots:
    // The rows stop the reading at successive depths: a refused header leaves TAN and caption
    // empty, a refused batch leaves the TAN read, and a refused third line leaves both read
    // although the file has failed.
    void regularFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("checkChallan");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("tan");
        QTest::addColumn<QString>("caption"); // empty: the batch header was not read
        const QString fh = header(QStringLiteral("R"), kTan);
        const QString bh = batch(QStringLiteral("26Q"), QString(), QStringLiteral("Q2"));
        const QString summary = QStringLiteral("200506,26Q,Q2,MUMA12345B, ACME LTD");
        QTest::newRow("header, batch and challan") << regularStatement() << true << false << kTan << summary;
        // No lines at all is not a failure, even with the challan check on. A caller therefore
        // cannot take a false failed to mean that a TAN or a batch was read.
        QTest::newRow("empty file passes with nothing read")
            << QStringList() << true << false << QString() << QString();
        // The challan check is on, yet a missing third line passes; what it refuses is a third
        // line that is there and is not a complete challan.
        QTest::newRow("header and batch only") << QStringList { fh, bh } << true << false << kTan << summary;
        // The header carries kTan, but the expected TAN is empty: the missing stamp refuses the
        // file before the TAN is taken over.
        QTest::newRow("no validation stamp (a text file)")
            << QStringList { header(QStringLiteral("R"), kTan, QStringLiteral("1"), false), bh } << false << true
            << QString() << QString();
        QTest::newRow("a correction header")
            << QStringList { header(QStringLiteral("C"), kTan), bh } << false << true << QString() << QString();
        // The header is good and its TAN stays in the result, while the batch with its later years
        // fails. This is why failed and tan are compared separately.
        QTest::newRow("a statement of 2006-07: TAN read, batch refused")
            << QStringList { fh,
                             batch(QStringLiteral("26Q"), QString(), QStringLiteral("Q2"), QString(), QString(),
                                   QStringLiteral("200708"), QStringLiteral("200607")) }
            << false << true << kTan << QString();
        QTest::newRow("unknown form") << QStringList { fh,
                                                       batch(QStringLiteral("25Q"), QString(), QStringLiteral("Q2")) }
                                      << false << true << kTan << QString();
        // These three lines and those of the next row are the same; the checkChallan flag alone
        // decides between refusal and acceptance.
        QTest::newRow("third line not a challan, checked")
            << QStringList { fh, bh, deductee(1, QStringLiteral("ABCPE1234F"), QStringLiteral("A")) } << true << true
            << kTan << summary;
        QTest::newRow("third line not a challan, not checked")
            << QStringList { fh, bh, deductee(1, QStringLiteral("ABCPE1234F"), QStringLiteral("A")) } << false << false
            << kTan << summary;
        // The CD marker is in its place, but the record is short of a field, so the marker alone
        // does not make a challan.
        QTest::newRow("challan without its last field")
            << QStringList { fh, bh, record(38, { { 1, QStringLiteral("CD") } }) } << true << true << kTan << summary;
    }
    void regularFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, checkChallan);
        const RegularSummary s = readRegularFvu(lines, checkChallan);
        QTEST(s.failed, "failed");
        QTEST(s.tan, "tan");
        QFETCH(QString, caption);
        // An empty caption in the row stands for a batch that was not read. For the unknown form
        // this expects batchRead to be false and leaves caption() uncompared.
        QCOMPARE(s.batchRead, !caption.isEmpty());
        if (s.batchRead)
            QCOMPARE(s.caption(), caption);
    }

    // The values each row is checked against are fixed in revisedFile: years 200607 and 200506,
    // kTan, Form 26Q and Q2. The refused batches mostly differ from these in one value, so that
    // value is the cause.
    void revisedFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tanAfter");
        const QString c = QStringLiteral("C");
        const QString form = QStringLiteral("26Q");
        const QString q = QStringLiteral("Q2");
        QTest::newRow("C3 batch moving the TAN on")
            << QStringList { header(c, kTan), batch(form, QStringLiteral("C3"), q, kTan, kNewTan) } << false
            << QString() << kNewTan;
        // A C1 batch is given no old or new TAN here and still passes, unlike the C2 batch without
        // a new TAN further down.
        QTest::newRow("C1 batch keeps the TAN")
            << QStringList { header(c, kTan), batch(form, QStringLiteral("C1"), q) } << false << QString() << kTan;
        // The header announces 2 batches and both are read in turn: C1 leaves kTan as it is, then
        // C3 finds it as its old TAN and moves it to kNewTan.
        QTest::newRow("C1 then C3") << QStringList { header(c, kTan, QStringLiteral("2")),
                                                     batch(form, QStringLiteral("C1"), q),
                                                     batch(form, QStringLiteral("C3"), q, kTan, kNewTan) }
                                    << false << QString() << kNewTan;
        QTest::newRow("a regular file") << QStringList { header(QStringLiteral("R"), kTan) } << true
                                        << QStringLiteral("Select the Revised fvu file") << kTan;
        // Two things are wrong here, the R type and the missing stamp. The message for the type,
        // seen in the row before, is replaced by the one for the text file, so the order of the
        // checks matters.
        QTest::newRow("a regular text file: the later reason stands")
            << QStringList { header(QStringLiteral("R"), kTan, QStringLiteral("1"), false) } << true
            << QStringLiteral("Select the fvu file & not the txt file") << kTan;
        // A refusal can come without a message, so callers have to look at failed and not at
        // whether the message is empty.
        QTest::newRow("another TAN in the header")
            << QStringList { header(c, kNewTan), batch(form, QStringLiteral("C1"), q) } << true << QString() << kTan;
        QTest::newRow("another form") << QStringList { header(c, kTan),
                                                       batch(QStringLiteral("24Q"), QStringLiteral("C3"), q, kTan,
                                                             kNewTan) }
                                      << true << QStringLiteral("Select the same Quarter file") << kTan;
        QTest::newRow("another quarter: no reason")
            << QStringList { header(c, kTan), batch(form, QStringLiteral("C3"), QStringLiteral("Q3"), kTan, kNewTan) }
            << true << QString() << kTan;
        QTest::newRow("another assessment year")
            << QStringList { header(c, kTan),
                             batch(form, QStringLiteral("C3"), q, kTan, kNewTan, QStringLiteral("200708")) }
            << true << QStringLiteral("Select the same Accounting year file") << kTan;
        // The assessment year stays at the expected 200607, which leaves the financial year as the
        // one difference.
        QTest::newRow("another financial year")
            << QStringList { header(c, kTan),
                             batch(form, QStringLiteral("C3"), q, kTan, kNewTan, QStringLiteral("200607"),
                                   QStringLiteral("200607")) }
            << true << QStringLiteral("Select the same Financial year file") << kTan;
        QTest::newRow("correction type C4")
            << QStringList { header(c, kTan), batch(form, QStringLiteral("C4"), q, kTan, kNewTan) } << true << QString()
            << kTan;
        // The header names the current TAN, so it passes; the batch is refused because its old TAN
        // is kNewTan while the current one is still kTan.
        QTest::newRow("old TAN of the batch not the current one")
            << QStringList { header(c, kTan), batch(form, QStringLiteral("C2"), q, kNewTan, kNewTan) } << true
            << QString() << kTan;
        QTest::newRow("no new TAN") << QStringList { header(c, kTan),
                                                     batch(form, QStringLiteral("C2"), q, kTan, QString()) }
                                    << true << QString() << kTan;
        // The batch is for 24Q and would be refused if it were read, as the row for another form
        // shows. It passes because a count of 0 means no batch is looked at.
        QTest::newRow("0 batches: only the header is read")
            << QStringList { header(c, kTan, QStringLiteral("0")),
                             batch(QStringLiteral("24Q"), QStringLiteral("C3"), q) }
            << false << QString() << kTan;
        // An empty count is not taken as 0: the row above passes, this one fails.
        QTest::newRow("no batch count") << QStringList { header(c, kTan, QString()) } << true << QString() << kTan;
    }
    void revisedFile()
    {
        QFETCH(QStringList, lines);
        // The check changes this variable in place, so each row starts again from kTan and the
        // value left behind is compared last.
        QString tan = kTan;
        // The assessment year comes before the financial year; both are plain strings, so swapping
        // them would still compile.
        const RevisedCheck r = checkRevisedFvu(lines, QStringLiteral("200607"), QStringLiteral("200506"), tan,
                                               QStringLiteral("26Q"), QStringLiteral("Q2"));
        QTEST(r.failed, "failed");
        QTEST(r.message, "message");
        QTEST(tan, "tanAfter");
    }

    // Each revised file starts from the TAN the one before it ended with.
    void revisedFilesChainTheirTan()
    {
        const QString third = QStringLiteral("MUMA99999D");
        QString tan = kTan;
        const QStringList first { header(QStringLiteral("C"), kTan),
                                  batch(QStringLiteral("26Q"), QStringLiteral("C3"), QStringLiteral("Q2"), kTan,
                                        kNewTan) };
        // The header and the old TAN of this file are both kNewTan, the TAN the first file ends
        // with.
        const QStringList second { header(QStringLiteral("C"), kNewTan),
                                   batch(QStringLiteral("26Q"), QStringLiteral("C2"), QStringLiteral("Q2"), kNewTan,
                                         third) };
        // The TAN is captured by reference, so every call goes on from the value the call before
        // it left.
        auto check = [&tan](const QStringList &lines) {
            return checkRevisedFvu(lines, QStringLiteral("200607"), QStringLiteral("200506"), tan,
                                   QStringLiteral("26Q"), QStringLiteral("Q2"));
        };
        // The TAN goes from kTan to kNewTan with the first file and on to MUMA99999D with the
        // second.
        QVERIFY(!check(first).failed);
        QVERIFY(!check(second).failed);
        QCOMPARE(tan, third);
        tan = kTan;
        QVERIFY(check(second).failed); // out of order: the second file's header names the TAN of the first's end
    }

    void problemMessage_data()
    {
        QTest::addColumn<bool>("regular");
        // The place in the list gives the file number, counted from 1: true, false, true, false
        // names files 1 and 3.
        QTest::addColumn<QList<bool>>("revised");
        QTest::addColumn<QString>("message");
        // An empty message means there is nothing wrong, whether or not revised files were given.
        QTest::newRow("none") << false << QList<bool> { false, false } << QString();
        QTest::newRow("regular") << true << QList<bool> {}
                                 << QStringLiteral(
                                        "Can't import. Problem exists in Regular FVU file. Pls select Valid fvu files");
        QTest::newRow("revised 1 and 3") << false << QList<bool> { true, false, true, false }
                                         << QStringLiteral("Can't import. Problem exists in Revised FVU file 1, "
                                                           "Revised FVU file 3. Pls select Valid fvu files");
        QTest::newRow("regular and revised 4")
            << true << QList<bool> { false, false, false, true }
            << QStringLiteral(
                   "Can't import. Problem exists in Regular FVU file, Revised FVU file 4. Pls select Valid fvu files");
    }
    void problemMessage()
    {
        QFETCH(bool, regular);
        QFETCH(QList<bool>, revised);
        QTEST(fvuProblemMessage(regular, revised), "message");
    }

    // What counts is the end of the trimmed name, without regard to letter case; an .fvu earlier
    // in the name, as in 26Q.fvu.txt, is not enough.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("fvu") << "/d/26Q.fvu" << true;
        QTest::newRow("any letter case") << "/d/26Q.FvU" << true;
        QTest::newRow("blanks around") << "  /d/26Q.fvu  " << true;
        QTest::newRow("fvu.txt") << "/d/26Q.fvu.txt" << false;
        QTest::newRow("txt") << "/d/26Q.txt" << false;
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QTEST(hasFvuExtension(name), "taken");
    }

    void listsOfTheRegularFile()
    {
        const QStringList lines = regularStatement();
        const QList<QStringList> challans = fvuChallanRows(lines);
        QCOMPARE(challans.size(), 2);
        // Five leading columns are compared, the first being the challan's serial, which
        // fvuDeducteeRows takes to pick its deductees.
        QCOMPARE(challans.at(1).mid(0, 5), (QStringList { "2", "94J", "250.00", "07/09/2005", "002" }));
        // The deductees of challan 1 end at the next challan record.
        const QList<QStringList> first = fvuDeducteeRows(lines, 1);
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(0).mid(0, 3), (QStringList { "1", "ABCPE1234F", "RAVI KUMAR" }));
        QCOMPARE(first.at(2).at(0), QStringLiteral("3"));
        QCOMPARE(first.at(0).at(9), QStringLiteral("01/07/2005"));
        // The second challan has one deductee of its own, so the three of the first are not
        // carried over.
        QCOMPARE(fvuDeducteeRows(lines, 2).size(), 1);
        // A serial that no challan has gives an empty list, not the rows of some other challan.
        QVERIFY(fvuDeducteeRows(lines, 7).isEmpty());
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its generated .moc has to be included after
// it; without that the test would not link.
AMENDARA_TEST(TestFvuFiles)
#include "tst_fvufiles.moc"
