// One build of the correction file as the user runs it: output folder and names, messages, the file put in
// place only when complete, and what the build leaves in the statement settings.

#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "storagefaults.h"
#include "testmain.h"
#include "writer/createfile.h"
#include "writer/frmCreateFileFVU3.h"
#include "writerfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace writertest;
using namespace amendara::writer;
namespace ui = platform::ui;

// Each test fills a statement database, lines up the answers for the message boxes, runs
// createCorrectionFile into a temporary folder and then looks at three things: the files on disk,
// the boxes shown and the global settings the build has changed. Only windowBuildsTheOpenStatement
// goes through the window and writes below the real program folder.
class CreateFileTest : public QObject
{
    Q_OBJECT

private:
    // Set by buildOk alone; buildRefused returns its box instead and leaves this list as it was.
    QList<ui::testing::Shown> m_shown; // the boxes of the last build

    // Runs a build that is expected to succeed and returns the file's lines (CRLF checked).
    QStringList buildOk(StatementDb &s, const StatementContext &ctx, const QString &programFolder,
                        CreateFileResult *out = nullptr)
    {
        // The answer has to be in place before the build starts, because the box is answered while
        // the build is running.
        ui::testing::setNextAnswer(ui::Ok);
        const CreateFileResult result = createCorrectionFile(s.db(), ctx, programFolder);
        if (out)
            *out = result;
        m_shown = ui::testing::takeShown();
        // The success message must be the last box, not the only one, since a notice may come
        // before it. qFail does not leave the function, so an empty list is returned and the line
        // counts of the callers fail as well.
        if (m_shown.isEmpty() || m_shown.last().text != QLatin1String("File Successfully Created")) {
            QTest::qFail("the build did not report success", __FILE__, __LINE__);
            return {};
        }
        QFile file(result.paths.txtPath);
        if (!file.open(QIODevice::ReadOnly)) {
            QTest::qFail("no statement file", __FILE__, __LINE__);
            return {};
        }
        const QByteArray bytes = file.readAll();
        // Without a final CR LF, removeLast below would drop a real line instead of the empty
        // piece after the last separator.
        if (!bytes.endsWith("\r\n"))
            QTest::qFail("the last line does not end with CR LF", __FILE__, __LINE__);
        // Latin-1 turns each byte into one character, so a control byte in the file is still there
        // for the tests to find. "a\r\nb\r\n" splits into "a", "b" and an empty string, which is
        // removed.
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    // Runs a build that is expected to write nothing and returns the one box it showed.
    ui::testing::Shown buildRefused(StatementDb &s, const StatementContext &ctx, const QString &programFolder)
    {
        ui::testing::setNextAnswer(ui::Ok);
        const CreateFileResult result = createCorrectionFile(s.db(), ctx, programFolder);
        const QList<ui::testing::Shown> shown = ui::testing::takeShown();
        // Both the returned count and the global one must be 0, and exactly one box must have been
        // shown. On failure an empty box is returned, so the text checks of the callers fail too.
        // Whether the folder stayed empty is left to the caller.
        if (result.batchCount != 0 || amendara::gBatchCount != 0 || shown.size() != 1) {
            QTest::qFail("the build did not refuse with one message", __FILE__, __LINE__);
            return {};
        }
        return shown.first();
    }

    // Walks the folders recursively and lists files only. A tree of empty folders therefore gives
    // an empty list, and a test that allows no folders either has to look at the top folder
    // itself.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList out;
        QDir dir(folder);
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (fi.isDir())
                out << filesBelow(fi.filePath());
            else
                out << fi.filePath();
        }
        return out;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so counts, paths and boxes
    // left by one build cannot decide the next test.
    void init()
    {
        amendara::resetStatementSettings();
        ui::testing::reset();
    }

    // A cancellation is written from the deductor as submitted and removes the deductor corrections once the
    // file is in place; a build that fails keeps them.
    void cancellationRemovesTheDeductorCorrections_data()
    {
        QTest::addColumn<bool>("written");
        // The year selects the layout, and both layouts must treat the corrections alike whether
        // the build succeeds or fails.
        QTest::addColumn<int>("year");
        QTest::newRow("file written") << true << 2023;
        QTest::newRow("build failed") << false << 2023;
        QTest::newRow("older layout, file written") << true << 2009;
        QTest::newRow("older layout, build failed") << false << 2009;
    }
    void cancellationRemovesTheDeductorCorrections()
    {
        QFETCH(bool, written);
        QFETCH(int, year);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // The corrected name differs from the submitted one, so field 19 and the folder name show
        // which of the two rows the build has read.
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"),
                   { { QStringLiteral("coname"), QStringLiteral("New Name") } });
        StatementContext ctx = context(QStringLiteral("26Q"), year, 1);
        ctx.cancelStatement = true;
        // The submitted name "A/B (India) Ltd." loses its slash, spaces and brackets but keeps the
        // final dot. For 2023 this gives "ABIndiaLtd.202324".
        const QString company = QStringLiteral("ABIndiaLtd.") + ctx.finYearCode;
        QTemporaryDir home;
        if (written) {
            CreateFileResult result;
            const QStringList lines = buildOk(s, ctx, home.path(), &result);
            // Two lines are the whole file: a cancellation carries no challan or deductee records.
            // The second line holds the cancellation mark and the deductor.
            QCOMPARE(lines.size(), 2);
            QCOMPARE(fieldOf(lines.at(1), 6), QStringLiteral("Y"));
            QCOMPARE(fieldOf(lines.at(1), 19), QStringLiteral("A/B (India) Ltd."));
            QCOMPARE(amendara::gBatchCount, 1);
            // The folder is named after the deductor as submitted.
            QCOMPARE(result.paths.txtPath,
                     home.path() + QLatin1Char('/') + company + QStringLiteral("/Revised/26Q/26QCQ1.txt"));
        } else {
            // A file where the company folder should be: nothing can be written.
            QFile blocker(home.filePath(company));
            // Opening creates the file. A folder cannot be made where a file of that name exists,
            // whatever rights the user has, so this failure does not depend on who runs the test.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            ui::testing::setNextAnswer(ui::Ok);
            QCOMPARE(createCorrectionFile(s.db(), ctx, home.path()).batchCount, 0);
            QCOMPARE(ui::testing::takeShown().size(), 1);
        }
        // The corrections may go only after the file is in place. Removing them earlier would lose
        // the user's work when the build then fails, so one row must remain in that case.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT count(*) FROM RParameter")).toInt(), written ? 0 : 1);
    }

    void noChangesWritesNothing_data()
    {
        QTest::addColumn<int>("year");
        QTest::newRow("newer layout") << 2023;
        QTest::newRow("older layout") << 2009;
    }
    void noChangesWritesNothing()
    {
        QFETCH(int, year);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // Only submitted rows are stored, with no row in RParameter, RChallan or RTran, so there
        // is nothing to correct.
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        // A count left by an earlier build. Starting from 3 shows that the build itself sets the
        // count to 0, which the reset in init() would otherwise hide.
        amendara::gBatchCount = 3;
        QTemporaryDir home;
        ui::testing::setNextAnswer(ui::Ok);
        const CreateFileResult result
            = createCorrectionFile(s.db(), context(QStringLiteral("26Q"), year, 1), home.path());
        QCOMPARE(result.batchCount, 0);
        QCOMPARE(amendara::gBatchCount, 0);
        const QList<ui::testing::Shown> shown = ui::testing::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("No Changes has been made.Cannot Create zEza File"));
        QCOMPARE(shown.first().icon, ui::Exclamation);
        QVERIFY(filesBelow(home.path()).isEmpty());
        // filesBelow would overlook empty folders, so this line checks that the company folder was
        // not created either.
        QVERIFY(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void outputNames()
    {
        StatementContext ctx = context(QStringLiteral("24Q"), 2023, 3);
        // The spaces around the TAN and its small letters are deliberate: the name of form 27A
        // expects it trimmed and in capitals, as MUMT12345A.
        const OutputPaths p = outputPaths(QStringLiteral("/home/u/Amendara"), QStringLiteral("A/B (India) Ltd."),
                                          QStringLiteral(" mumt12345a "), ctx);
        const QString form = QStringLiteral("/home/u/Amendara/ABIndiaLtd.202324/Revised/24Q/");
        QCOMPARE(p.revisedFolder, QStringLiteral("/home/u/Amendara/ABIndiaLtd.202324/Revised"));
        QCOMPARE(p.txtPath, form + QStringLiteral("24QCQ3.txt"));
        QCOMPARE(p.errHtmlPath, form + QStringLiteral("24QCQ3err.Html"));
        QCOMPARE(p.errPath, form + QStringLiteral("24QCQ3.err"));
        QCOMPARE(p.htmlPath, form + QStringLiteral("24QCQ3.Html"));
        QCOMPARE(p.fvuPath, form + QStringLiteral("24QCQ3.fvu"));
        QCOMPARE(p.form27APath, form + QStringLiteral("27A_MUMT12345A_24Q_Q3_202324.pdf"));
        // A company name that reads like a path stays one folder below the program folder.
        const OutputPaths hostile = outputPaths(QStringLiteral("/p"), QStringLiteral("../../etc/x"), QString(), ctx);
        // The slashes and the dots in front are gone, leaving "etcx" before the year code, while
        // the dot that ends "Ltd." above stays. An empty TAN does not matter here, as only the
        // folder is compared.
        QCOMPARE(hostile.companyFolder, QStringLiteral("/p/etcx202324"));
    }

    // A build that fails half-way leaves no statement file, no temporary file and no batch count behind.
    void failedBuildLeavesNothing_data()
    {
        QTest::addColumn<int>("year");
        QTest::newRow("newer layout") << 2023;
        QTest::newRow("older layout") << 2009;
    }
    void failedBuildLeavesNothing()
    {
        QFETCH(int, year);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // Challan 4 and deductee 41 are complete, so the build has valid rows to work on. The
        // correction for DocNo 99 has no submitted row in Tran, and this is what stops the build.
        s.challan(QStringLiteral("Challan"), QStringLiteral("4"));
        s.deductee(QStringLiteral("Tran"), QStringLiteral("4"), QStringLiteral("41"), 1);
        s.deductee(QStringLiteral("RTran"), QStringLiteral("4"), QStringLiteral("41"), 1,
                   { { QStringLiteral("Mode"), QStringLiteral("U") } });
        s.deductee(QStringLiteral("RTran"), QStringLiteral("4"), QStringLiteral("99"), 2,
                   { { QStringLiteral("Mode"), QStringLiteral("U") } });
        // Both globals start with values of an earlier build, and a failure treats them
        // differently: the count must drop to 0, while the path must still name the earlier file.
        amendara::gBatchCount = 2;
        amendara::gTxtFilePath = QStringLiteral("earlier.txt");
        QTemporaryDir home;
        ui::testing::setNextAnswer(ui::Ok);
        const CreateFileResult result
            = createCorrectionFile(s.db(), context(QStringLiteral("26Q"), year, 1), home.path());
        QCOMPARE(result.batchCount, 0);
        QCOMPARE(amendara::gBatchCount, 0);
        QCOMPARE(amendara::gTxtFilePath, QStringLiteral("earlier.txt"));
        const QList<ui::testing::Shown> shown = ui::testing::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.startsWith(QLatin1String("Error in Database")));
        // The message has to name both the deductee and the challan, so that the user can find the
        // row to correct.
        QVERIFY(shown.first().text.contains(QLatin1String("DocNo 99")));
        QVERIFY(shown.first().text.contains(QLatin1String("challan 4")));
        QCOMPARE(shown.first().icon, ui::Critical);
        // Only files are ruled out here; the failed build may leave its folders behind.
        QVERIFY2(filesBelow(home.path()).isEmpty(), qPrintable(filesBelow(home.path()).join(QLatin1Char(' '))));
    }

    // A new build replaces the statement file and removes the reports of the old one; the ".err" file stays.
    void rebuildRemovesOldOutputs()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        const StatementContext ctx = context(QStringLiteral("27EQ"), 2022, 2);
        QTemporaryDir home;
        CreateFileResult first;
        buildOk(s, ctx, home.path(), &first);
        // Opening for writing creates an empty file at each path. These stand for the reports on
        // the first build and must exist before the second one for their removal to mean anything.
        for (const QString &path :
             { first.paths.errHtmlPath, first.paths.htmlPath, first.paths.fvuPath, first.paths.errPath }) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The same statement and context give the same paths, so this build meets the files made
        // above.
        buildOk(s, ctx, home.path());
        QVERIFY(QFile::exists(first.paths.txtPath));
        QVERIFY(QFile::exists(first.paths.errPath));
        QVERIFY(!QFile::exists(first.paths.errHtmlPath));
        QVERIFY(!QFile::exists(first.paths.htmlPath));
        QVERIFY(!QFile::exists(first.paths.fvuPath));
        // After a successful build the globals name the new output, including the path of an error
        // report that does not exist at this point.
        QCOMPARE(amendara::gTxtFilePath, first.paths.txtPath);
        QCOMPARE(amendara::gErrHtmlPath, first.paths.errHtmlPath);
    }

    // The statement file and its folders are the user's alone; control characters in the statement's text
    // never reach the file.
    void fileIsPrivateAndHoldsNoControlCharacters()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // QStringLiteral takes its length from the array, so the text after an embedded NUL is
        // kept and reaches the database call. Control characters are dropped, not replaced:
        // "Acme", NUL, " Ltd", 0x01, tab, "." becomes "Acme Ltd.", with its ordinary space intact.
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"),
                   { { QStringLiteral("coname"), QStringLiteral("Acme\u0000 Ltd\x01\t.") },
                     { QStringLiteral("person"), QStringLiteral("Ravi\x1b\x7f Kumar") },
                     { QStringLiteral("add1"), QStringLiteral("\u0000Street\x0b") } });
        QTemporaryDir home;
        CreateFileResult result;
        const QStringList lines = buildOk(s, context(QStringLiteral("26Q"), 2023, 1), home.path(), &result);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(fieldOf(lines.at(1), 19), QStringLiteral("Acme Ltd."));
        QCOMPARE(fieldOf(lines.at(1), 21), QStringLiteral("Street"));
        // Covers the whole file, including the person's name, which is not compared field by field
        // above.
        for (const QString &line : lines) {
            for (QChar c : line)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(line));
        }
        // The mask keeps the bits for owner, group and others and drops 0x0700, Qt's bits for the
        // current user, which depend on who runs the test. A private file gives 0x6000 and a
        // private folder 0x7000, so any right for group or others makes the comparison fail.
        const auto mode = [](const QString &path) { return int(QFileInfo(path).permissions()) & 0x7077; };
        const int file = int(QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(mode(result.paths.txtPath), file);
        // A folder also needs the owner's execute right, without which it could not be entered.
        for (const QString &folder :
             { result.paths.formFolder, result.paths.revisedFolder, result.paths.companyFolder })
            QCOMPARE(mode(folder), file | int(QFile::ExeOwner));
    }

    // The form names the folder below "Revised": anything but the four forms writes nothing anywhere.
    void unknownFormWritesNothing()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        QTemporaryDir home;
        // As a folder name ".." would lead from "Revised" back up to the company folder, so the
        // form has to be refused before any path is made from it.
        const ui::testing::Shown box = buildRefused(s, context(QStringLiteral(".."), 2023, 1), home.path());
        QCOMPARE(box.icon, ui::Critical);
        QVERIFY2(box.text.contains(QLatin1String("24Q, 26Q, 27Q or 27EQ")), qPrintable(box.text));
        QVERIFY(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // A build whose final write fails (here the disk takes no more bytes) leaves the earlier statement file
    // and its reports as they were.
    void failingFinalWriteKeepsTheEarlierFile()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        const StatementContext ctx = context(QStringLiteral("26Q"), 2023, 1);
        QTemporaryDir home;
        CreateFileResult first;
        // The lines of the good file are kept to be compared with what is on disk after the failed
        // build.
        const QStringList before = buildOk(s, ctx, home.path(), &first);
        QVERIFY(!before.isEmpty());
        QFile report(first.paths.htmlPath);
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.close();
        // Changes the content of the next file. If the failed build had replaced the earlier file,
        // even in part, the comparison below would show it.
        s.exec(QStringLiteral("UPDATE RParameter SET add1 = 'A much longer first line of the address'"));

        // The whole file is written by the final flush; the disk refuses it.
        const QStringList shown
            = amendara::test::runOnFullDisk(16, [&] { createCorrectionFile(s.db(), ctx, home.path()); });
        // One box only, and its text must be about creating the file; the joined texts are printed
        // if this fails.
        QVERIFY2(shown.size() == 1
                     && shown.first().startsWith(QLatin1String("The correction file could not be created")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        QFile file(first.paths.txtPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // buildOk has removed the line ends, so they are put back, including the one after the
        // last line, to compare the file byte for byte.
        QCOMPARE(QString::fromLatin1(file.readAll()), before.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QVERIFY(QFile::exists(first.paths.htmlPath));
        // The two files are the statement file and the report created above.
        QCOMPARE(QDir(first.paths.formFolder).entryList(QDir::Files).size(), 2); // no temporary file is left
    }

    // A database that fails its integrity check gives no correction file, even when the build would read none
    // of its damaged pages.
    void damagedDatabaseWritesNothing()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        // Adds 64 rows of 2000 random bytes, about 128,000 bytes, in a table of which the build
        // knows nothing. This makes room for damage that no query of the build would meet.
        s.exec(QStringLiteral("CREATE TABLE Filler (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < 64) INSERT INTO Filler SELECT randomblob(2000) FROM n"));
        const QString path = s.db().path();
        // The database has to be closed before its file is changed, so that everything is on disk
        // and no page is served from memory later.
        s.db().close();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // 32 bytes are overwritten 2048 bytes before the end, far from the start of the file.
            // The database can therefore still be opened, and only a check of the whole file finds
            // the damage.
            QVERIFY(f.seek(f.size() - 2048));
            QCOMPARE(f.write(QByteArray(32, '\x5a')), qint64(32));
        }
        s.db().open(path, QStringLiteral("test-key"));
        QTemporaryDir home;
        const ui::testing::Shown box = buildRefused(s, context(QStringLiteral("26Q"), 2023, 1), home.path());
        QVERIFY2(box.text.contains(QLatin1String("the statement database is damaged")), qPrintable(box.text));
        QCOMPARE(box.icon, ui::Critical);
        QVERIFY(filesBelow(home.path()).isEmpty());
    }

    // Every build starts the challan-status mark afresh: only the challans of the new file decide it.
    void challanStatusMarkIsPerBuild_data()
    {
        QTest::addColumn<QString>("nilChln");
        QTest::addColumn<QString>("paidBy");
        QTest::addColumn<bool>("csiRequired");
        // Only a challan paid in cash needs the status file; the nil mark or the book entry alone
        // is enough to do without it.
        QTest::newRow("cash challan") << "N"
                                      << "N" << true;
        QTest::newRow("nil challan") << "Y"
                                     << "N" << false;
        QTest::newRow("book entry") << "N"
                                    << "Y" << false;
    }
    void challanStatusMarkIsPerBuild()
    {
        QFETCH(QString, nilChln);
        QFETCH(QString, paidBy);
        QFETCH(bool, csiRequired);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        // Mode M marks the challan as modified, which gives the build something to write.
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
                  { { QStringLiteral("zEzaMode"), QStringLiteral("M") },
                    { QStringLiteral("NilChln"), nilChln },
                    { QStringLiteral("PaidBy"), paidBy } });
        // The submitted row gets the same nil mark as the corrected one, so the result does not
        // depend on which of the two is read.
        s.exec(QStringLiteral("UPDATE Challan SET NilChln = '%1'").arg(nilChln));
        // Both marks start as true, as an earlier build could have left them. A build that only
        // set them and did not clear them first would fail for the nil challan and the book entry.
        amendara::gCsiRequired = true;
        amendara::gChallanUpdated = true;
        QTemporaryDir home;
        buildOk(s, context(QStringLiteral("26Q"), 2023, 1), home.path());
        QCOMPARE(amendara::gCsiRequired, csiRequired);
        QCOMPARE(amendara::gChallanUpdated, false);
        QCOMPARE(amendara::gDeductorStatus, QStringLiteral("K"));
    }

    // The window's CreateFile builds the file of the open statement below the program folder.
    void windowBuildsTheOpenStatement()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"));
        // Opens the file of the fixture's database as the open statement. The window takes no
        // context, so form, quarter, year code and date are given through the globals.
        amendara::gDb.open(s.folder() + QStringLiteral("/statement.data"), QStringLiteral("test-key"));
        amendara::gFormNo = QStringLiteral("26Q");
        amendara::gQuarter = QStringLiteral("Q2");
        amendara::gFinYearCode = QStringLiteral("202122");
        amendara::gFileCreationDate = QDate(2022, 1, 5);
        amendara::frmCreateFileFVU3 &window = amendara::frmCreateFileFVU3::instance();
        QCOMPARE(window.windowTitle(), QStringLiteral("Validated File"));
        ui::testing::setNextAnswer(ui::Ok);
        window.CreateFile();
        // Closed before the checks that follow: a failing check returns at once and would leave
        // the global database open on a file whose fixture is gone.
        amendara::gDb.close();
        QCOMPARE(amendara::gBatchCount, 1);
        const QString expected
            = platform::ProgramFolder::path() + QStringLiteral("/ABIndiaLtd.202122/Revised/26Q/26QCQ2.txt");
        QCOMPARE(window.paths().txtPath, expected);
        QVERIFY(QFile::exists(expected));
        // The output lies below the program folder, not in a temporary one, so the test has to
        // remove it. Otherwise a later run could find this file and pass without building
        // anything.
        QVERIFY(QFile::remove(expected));
    }

    void certificateNotice_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("notice");
        // The notice begins with 2013-14; the same rows one year earlier must pass without it.
        QTest::newRow("2013-14") << 2013 << true;
        QTest::newRow("2012-13") << 2012 << false;
    }
    void certificateNotice()
    {
        QFETCH(int, year);
        QFETCH(bool, notice);
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        for (int i = 1; i <= 2; ++i) {
            const QString doc = QString::number(10 + i);
            s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), doc, i);
            // Reason 'A' is set and no certificate number is given, which is the case that the
            // notice counts.
            s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), doc, i,
                       { { QStringLiteral("Mode"), QStringLiteral("U") },
                         { QStringLiteral("SplSection"), QStringLiteral("A") } });
        }
        QTemporaryDir home;
        // The notice is a second box and needs its own answer, in addition to the one that buildOk
        // provides for the success message.
        if (notice)
            ui::testing::setNextAnswer(ui::Ok);
        const QStringList lines = buildOk(s, context(QStringLiteral("26Q"), year, 1), home.path());
        // The notice only informs: both deductee records are still written.
        QCOMPARE(recordsOf(lines, QStringLiteral("DD")).size(), 2);
        QCOMPARE(m_shown.size(), notice ? 2 : 1);
        if (notice) {
            // The notice comes before the success message, so it is the first box. Its count is
            // the number of deductees, 2, shown in one box and not in one box each.
            QCOMPARE(m_shown.first().text,
                     QStringLiteral("2 deductee(s) have blank [Certificate No.by AO] for Reason for Non. Ded. = 'A'"));
            QCOMPARE(m_shown.first().title, QStringLiteral("Amendara"));
            QCOMPARE(m_shown.first().icon, ui::Information);
        }
    }
};

AMENDARA_TEST(CreateFileTest)
#include "tst_createfile.moc"
