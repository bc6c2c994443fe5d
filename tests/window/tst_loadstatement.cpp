// The load command and Reset All Changes, driven through the main window with the seam answering the file
// dialog and the message boxes.

#include "controls.h"
#include "deductor/frmDeductor.h"
#include "main/invalidpanreport.h"
#include "main/loader.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "pictures.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "statementfixture.h"
#include "storagefaults.h"
#include "tdsfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kTan = QStringLiteral("TANL12345A");
const QString kPrn = QStringLiteral("123456789012345");
const QString kPrevPrn = QStringLiteral("111111111111111");
const QString kFileDate = QStringLiteral("15062023");
const QString kDataFile = QStringLiteral("TANL12345A26QQ1-2324-C.data");

const QString kDataReadingOver = QStringLiteral("Data Reading Successfully Over");
const QString kAlreadyMade = QStringLiteral("Corrections already made for this FVU File");
const QString kNewerDownload = QStringLiteral(
    "An earlier version of consolidated FVU file for this period is already available. \r\nIt is understood that "
    "you have downloaded a newer version of the file. Data in the newer version \r\nwill be considered for "
    "correction and data in the older version will be ignored.");
const QString kResetQuestion = QStringLiteral("Do you want to Delete all Changes");
const QString kStopLoading
    = QStringLiteral("A statement is being loaded. Do you want to stop loading and close Amendara?");
const QString kResetFailed
    = QStringLiteral("The statement could not be built again from the consolidated file. All changes are kept as they "
                     "were.");

struct StatementSpec
{
    QString form = QStringLiteral("26Q");
    QString quarter = QStringLiteral("Q1");
    QString prn = kPrn;
    QString prevPrn = kPrevPrn;
    QString fileDate = kFileDate;
    QString category = QStringLiteral("A");
    QStringList invalidPanNames; // deductee rows whose PAN is not valid ("" gives a row without a name)
    int moreDeductees = 0; // further deductee rows with a valid PAN, for a statement that takes a while to load
};

TdsFixture statementFile(const StatementSpec &s)
{
    TdsFixture f;
    f.record(QStringLiteral("FH"), 18, { { 5, s.fileDate }, { 9, "1" }, { 12, "FVU8.7" }, { 15, "H15" } });
    f.record(QStringLiteral("BH"), 71,
             { { 3, "1" },
               { 5, s.form },
               { 8, s.prn },
               { 9, s.prevPrn },
               { 13, kTan },
               { 17, "202324" },
               { 18, s.quarter },
               { 19, "Deductor Traders" },
               { 32, s.category },
               { 33, "Person" } });
    f.record(QStringLiteral("CD"), 41, { { 4, "1" }, { 18, "05042023" }, { 22, "100.00" }, { 27, "100.00" } });
    const auto deductee = [&f](int row, const QString &name, bool panValid) {
        f.record(QStringLiteral("DD"), 46,
                 { { 4, "1" },
                   { 5, QString::number(row) },
                   { 10, "ABCPE1234F" },
                   { 13, name },
                   { 17, "10.00" },
                   { 22, "100.00" },
                   { 23, "01042023" },
                   { 24, "01042023" },
                   { 31, panValid ? "Y" : "N" } });
    };
    deductee(1, QStringLiteral("Valid Payee"), true);
    int row = 2;
    for (const QString &name : s.invalidPanNames)
        deductee(row++, name, false);
    for (int i = 0; i < s.moreDeductees; ++i)
        deductee(row++, QStringLiteral("Payee"), true);
    return f;
}

QVariant scalar(const QString &sql)
{
    return gDb.scalar(sql);
}

QStringList counterTexts(frmRMain &w)
{
    QStringList texts;
    for (QLabel *l :
         { control<QLabel>(&w, "lblDeductor"), control<QLabel>(&w, "lblChlnAdded"), control<QLabel>(&w, "lblChlnMOd"),
           control<QLabel>(&w, "lblDedAdd"), control<QLabel>(&w, "lblDedMod"), control<QLabel>(&w, "lblDedDel"),
           control<QLabel>(&w, "LblDedReasonMod"), control<QLabel>(&w, "lblPanMod"), control<QLabel>(&w, "lblPanSal"),
           control<QLabel>(&w, "LblSalAdd"), control<QLabel>(&w, "LblSalDel") })
        texts << l->text();
    texts.removeAll(QString());
    return texts;
}

QString backupPath()
{
    return platform::ProgramFolder::file(QStringLiteral("Backup/TANL12345A26QQ1-2324-C.bak"));
}

// The database at `path` opens with `key`.
bool opensWith(const QString &path, const QString &key)
{
    try {
        platform::db::Database db;
        db.open(path, key);
        return true;
    } catch (const platform::db::Error &) {
        return false;
    }
}

// Sets the database password line to `password` until the guard it returns ends; then the shipped password is in
// force again, and a start puts the shipped template back.
auto passwordLine(const QString &password)
{
    const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
    platform::ProgramFolder::setSetting(QStringLiteral("database/password"), password);
    return qScopeGuard([shipped] {
        gDb.close();
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), shipped);
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::path(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
    });
}

// Root may read and write every file, so what a file of another account keeps from the user is tried as another
// account: `work` runs in a child process as nobody (65534), which owns the program folder and what it holds
// meanwhile (the folders above it let it pass). `arrange` runs before, as root, to give files other owners and
// rights. The message boxes take `answers` in turn, then OK. Returns the texts of the message boxes the child
// showed, or "<child failed>"; nothing when this account cannot give files to another one (it is not root).
constexpr uid_t kNobody = test::NobodyUid;

std::optional<QStringList> runAsNobody(const std::function<void()> &arrange, const QList<ui::MsgResult> &answers,
                                       const std::function<void()> &work)
{
    if (::geteuid() != 0)
        return std::nullopt;
    const QString folder = platform::ProgramFolder::path();
    const auto ownTree = [&folder](uid_t uid) {
        QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        ::lchown(QFile::encodeName(folder).constData(), uid, uid);
        while (it.hasNext())
            ::lchown(QFile::encodeName(it.next()).constData(), uid, uid);
    };
    QList<std::pair<QByteArray, mode_t>> passed;
    for (QDir above(folder); above.cdUp() && !above.isRoot();) {
        const QByteArray name = QFile::encodeName(above.path());
        struct stat st;
        if (::stat(name.constData(), &st) == 0 && !(st.st_mode & S_IXOTH)
            && ::chmod(name.constData(), st.st_mode | S_IXOTH) == 0)
            passed.append({ name, st.st_mode });
    }
    const auto restore = qScopeGuard([&] {
        ownTree(0);
        for (const auto &[name, mode] : passed)
            ::chmod(name.constData(), mode);
    });
    ownTree(kNobody);
    arrange();

    const QByteArray received = test::runInChild(
        [&] {
            // The threads that help paint stayed with the parent: a paint would wait for them for ever.
            for (QWidget *window : QApplication::topLevelWidgets())
                window->setUpdatesEnabled(false);
            ui::testing::reset();
            for (const ui::MsgResult answer : answers)
                ui::testing::setNextAnswer(answer);
            ui::testing::answerAllWith(ui::Ok);
            work();
            QByteArray texts;
            for (const ui::testing::Shown &box : ui::testing::shown())
                if (box.kind == ui::testing::Shown::MessageBox)
                    texts += box.text.toUtf8() + '\0';
            return texts;
        },
        test::NobodyUid, 60); // a child that hangs ends, and fails the test
    if (received.startsWith('<'))
        return QStringList { QStringLiteral("<child failed>") };
    QStringList texts;
    for (const QByteArray &text : received.split('\0'))
        if (!text.isEmpty())
            texts << QString::fromUtf8(text);
    return texts;
}

} // namespace

class TestLoadStatement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<frmRMain> m_window;

    QString write(const TdsFixture &f, const QString &name = QStringLiteral("statement.tds"))
    {
        const QString path = m_files.filePath(name);
        if (!f.write(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Chooses `path` in the file dialog of the load command.
    void load(const QString &path)
    {
        ui::testing::setNextFileName(path);
        QTest::mouseClick(control<QPushButton>(m_window, "CmdOrg"), Qt::LeftButton);
    }

    // A statement loaded afresh, with one deductee correction.
    void loadWithCorrection(const QString &path)
    {
        expectBox(kDataReadingOver);
        load(path);
        AMD_VERIFY_BOXES();
        QVERIFY(gDb.isOpen());
        gDb.exec(QStringLiteral("INSERT INTO RTran(DocNo, Period, Mode) VALUES('4','1','U')"));
        m_window->RefreshChangeCounters();
        QCOMPARE(counterTexts(*m_window), QStringList { QStringLiteral("Modified: 1") });
    }

    static qint64 corrections(const QString &path)
    {
        platform::db::Database db;
        db.open(path, platform::ProgramFolder::databasePassword());
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toLongLong();
    }

private slots:
    void initTestCase() { prepareProgramFolder(); }

    void init()
    {
        resetStatementSettings();
        removeStatementDatabases();
        QDir(platform::ProgramFolder::file(QStringLiteral("Backup"))).removeRecursively();
        QFile::remove(platform::ProgramFolder::file(QStringLiteral("Backup")));
        QFile::remove(invalidPanReportPath());
        QFile cert(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer")));
        QVERIFY(cert.open(QIODevice::WriteOnly));
        m_window = std::make_unique<frmRMain>();
        m_window->show();
    }

    void cleanup()
    {
        AMD_VERIFY_BOXES();
        QCOMPARE(ui::testing::pendingAnswers(), 0);
        m_window.reset();
        resetStatementSettings();
    }

    // A statement without a database: built from the file, opened, its command frame set by form and quarter.
    void newStatement_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("salaryCaption");
        QTest::addColumn<bool>("salaryEnabled");
        QTest::addColumn<bool>("panSalaryEnabled");
        QTest::addColumn<bool>("reasonsMode");
        QTest::newRow("26Q") << "26Q"
                             << "Q1"
                             << "Reasons For Deduction" << true << false << true;
        QTest::newRow("24Q Q4") << "24Q"
                                << "Q4"
                                << "Salary Details" << true << true << false;
        QTest::newRow("24Q Q2") << "24Q"
                                << "Q2"
                                << "&Salary Details" << false << false << false;
    }
    void newStatement()
    {
        QFETCH(QString, form);
        QFETCH(QString, quarter);
        StatementSpec s;
        s.form = form;
        s.quarter = quarter;
        const QString path = write(statementFile(s));
        expectBox(kDataReadingOver);
        const int derivations = platform::db::Database::keyDerivations();
        load(path);
        AMD_VERIFY_BOXES();
        // The key is derived at most once: the statement the built database became opens with the key derived for
        // it (a copy of the template, whose salt it shares, may have had its key derived before).
        QVERIFY(platform::db::Database::keyDerivations() - derivations <= 1);

        frmRMain &w = *m_window;
        QCOMPARE(control<QLineEdit>(&w, "txtOrgFVU")->text(), path);
        QVERIFY(w.mFileAccepted);
        QCOMPARE(control<QLineEdit>(&w, "txtFormNo")->text(), form);
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), kPrn);
        QVERIFY(gDb.isOpen());
        QCOMPARE(QFileInfo(gDb.path()).fileName(), gDataFileName);
        QCOMPARE(scalar(QStringLiteral("SELECT OrgRRRNo || '/' || PrevRRRNo || '/' || DateCreation FROM VersionInfo"))
                     .toString(),
                 kPrn + u'/' + kPrevPrn + u'/' + kFileDate);
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QVERIFY(control<QFrame>(&w, "fmHelp")->isHidden());
        QVERIFY(control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(control<platform::ui::DateBox>(&w, "mskCorrectionDate")->isEmpty());
        QCOMPARE(w.focusWidget(), control<QPushButton>(&w, "cmdCreate"));
        QTEST(control<QPushButton>(&w, "cmdSalaryDetails")->text(), "salaryCaption");
        QTEST(control<QPushButton>(&w, "cmdSalaryDetails")->isEnabled(), "salaryEnabled");
        QTEST(control<QPushButton>(&w, "cmdPanSalary")->isEnabled(), "panSalaryEnabled");
        QTEST(gReasonsMode, "reasonsMode");
        QCOMPARE(gDeductorStatus, QStringLiteral("A"));
        QCOMPARE(gDeductorStatusNew, QStringLiteral("A"));
        QVERIFY(counterTexts(w).isEmpty());
    }

    // The same file again: the database is reopened, nothing reset, the history told as recorded.
    void reopen_data()
    {
        QTest::addColumn<QString>("correctionsMade");
        QTest::addColumn<QString>("fileCreated");
        QTest::addColumn<QString>("history");
        QTest::newRow("window never closed") << QString() << QString() << QString();
        QTest::newRow("corrections made")
            << "2024-05-02 10:00:00" << QString()
            << "You carried out corrections in this FVU on 02/05/2024 value. It is understood that you are "
               "continuing the corrections.";
        QTest::newRow("correction file created")
            << "2024-05-02 10:00:00"
            << "2024-05-03 11:00:00"
            << "You had created correction statement for this FVU on 03/05/2024 value. \r\nFor doing any further "
               "corrections you have to download consolidated FVU file from NSDL website. \r\nIf you continue "
               "corrections in this file, your correction statement maybe rejected.";
    }
    void reopen()
    {
        QFETCH(QString, correctionsMade);
        QFETCH(QString, fileCreated);
        QFETCH(QString, history);
        const QString path = write(statementFile(StatementSpec()));
        loadWithCorrection(path);
        gDb.prepare(QStringLiteral("UPDATE VersionInfo SET CorrectionsMadeDate=?, FileCreatedDate=?"))
            .run(correctionsMade, fileCreated);

        expectBox(kAlreadyMade);
        if (!history.isEmpty())
            expectBox(history);
        const int derivations = platform::db::Database::keyDerivations();
        load(path);
        AMD_VERIFY_BOXES();
        // The statement opened once; the template it was copied from, attached for the reference rows the reopen
        // copies from it again, shares its salt and so its derived key: derived once at most.
        QVERIFY(platform::db::Database::keyDerivations() - derivations <= 1);
        QCOMPARE(QFileInfo(gDb.path()).fileName(), kDataFile);

        frmRMain &w = *m_window;
        QVERIFY(!control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QCOMPARE(corrections(platform::ProgramFolder::file(kDataFile)), 1);
        QCOMPARE(counterTexts(w), QStringList { QStringLiteral("Modified: 1") });
        QCOMPARE(control<platform::ui::DateBox>(&w, "mskCorrectionDate")->date(),
                 correctionsMade.isEmpty() ? QDate() : QDate(2024, 5, 2));
        QVERIFY(!QFile::exists(backupPath()));
    }

    // Another download of the statement (one of the three stored values differs): a warning, a backup of the
    // database with its corrections, and the statement built afresh from the new file without a question.
    void newerDownload_data()
    {
        QTest::addColumn<QString>("prn");
        QTest::addColumn<QString>("prevPrn");
        QTest::addColumn<QString>("fileDate");
        QTest::newRow("original PRN") << "123456789012399" << kPrevPrn << kFileDate;
        QTest::newRow("previous PRN") << kPrn << "111111111111199" << kFileDate;
        QTest::newRow("file date") << kPrn << kPrevPrn << "20072023";
    }
    void newerDownload()
    {
        QFETCH(QString, prn);
        QFETCH(QString, prevPrn);
        QFETCH(QString, fileDate);
        loadWithCorrection(write(statementFile(StatementSpec())));
        // An older backup of the same name is replaced.
        QVERIFY(QDir().mkpath(platform::ProgramFolder::file(QStringLiteral("Backup"))));
        QFile older(backupPath());
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
        older.close();
        QVERIFY(older.setPermissions(older.permissions() | QFile::ReadGroup | QFile::ReadOther));

        StatementSpec newer;
        newer.prn = prn;
        newer.prevPrn = prevPrn;
        newer.fileDate = fileDate;
        const QString path = write(statementFile(newer), QStringLiteral("newer.tds"));
        expectBox(kAlreadyMade);
        expectBox({ kNewerDownload, ui::Ok, ui::Exclamation, ui::applicationTitle() });
        load(path);
        AMD_VERIFY_BOXES();

        frmRMain &w = *m_window;
        QCOMPARE(corrections(backupPath()), 1);
        // The backup holds the statement's data: only the user may read it, whatever the older copy allowed.
        QCOMPARE(int(QFileInfo(backupPath()).permissions()) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(gDb.isOpen());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT OrgRRRNo || '/' || PrevRRRNo || '/' || DateCreation FROM VersionInfo"))
                     .toString(),
                 prn + u'/' + prevPrn + u'/' + fileDate);
        QVERIFY(counterTexts(w).isEmpty());
        QVERIFY(!control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QVERIFY(w.mAskBeforeReset);
        QCOMPARE(gDeductorStatusNew, QStringLiteral("A"));

        // Loading the new file again finds nothing newer.
        expectBox(kAlreadyMade);
        load(path);
        AMD_VERIFY_BOXES();
    }

    // A backup that cannot be written ends the command before anything is reset.
    void backupFails()
    {
        const QString first = write(statementFile(StatementSpec()));
        loadWithCorrection(first);
        QFile blocker(platform::ProgramFolder::file(QStringLiteral("Backup")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be

        StatementSpec newer;
        newer.prn = QStringLiteral("123456789012399");
        expectBox(kAlreadyMade);
        expectBox(kNewerDownload);
        expectBox({ QStringLiteral("[ ")
                        + QDir::toNativeSeparators(platform::ProgramFolder::file(QStringLiteral("Backup")))
                        + QStringLiteral(" ] does not have full rights. Please assign full rights to this folder"),
                    ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        load(write(statementFile(newer), QStringLiteral("newer.tds")));
        AMD_VERIFY_BOXES();
        QCOMPARE(corrections(platform::ProgramFolder::file(kDataFile)), 1);
        QVERIFY(m_window->mAskBeforeReset);
    }

    // A file the load or the reset cannot use because of the file itself (another account's, its rights taken,
    // immutable) is named with whose it is and the command that gives it back, not blamed on the program folder;
    // the statement stays as it was.
    void fileItselfNamed_data()
    {
        QTest::addColumn<QString>("file"); // "data", "backup" or "template"
        QTest::addColumn<QString>("state"); // "root 0600", "root 0644", "own 0400" (as nobody), "immutable"
        QTest::addColumn<QString>("command"); // "reopen", "reset" or "new" (another statement)
        QTest::addColumn<QStringList>("boxes"); // <file>, <me> and <owner> stand for the file's path and the accounts

        const QString otherAccount = QStringLiteral(
            "The file [ <file> ] belongs to the account <owner>, and Amendara, running as <me>, may not %1 it. Make it "
            "yours (sudo chown <me> \"<file>\") and try again.");
        const QString immutable = QStringLiteral(
            "The file [ <file> ] is immutable: its immutable flag is set, so nobody may change, rename or replace it, "
            "not even its owner or the administrator. Clear the flag (sudo chattr -i \"<file>\") and try again.");
        const QString rightsTaken = QStringLiteral("The file [ <file> ] is yours, but its rights no longer let you "
                                                   "read and write it. Give them back (chmod u+rw \"<file>\") and try "
                                                   "again.");
        const QString readWrite = otherAccount.arg(QStringLiteral("read and write"));
        QTest::newRow("reopen: another account's, only it may read")
            << "data"
            << "root 0600"
            << "reopen" << QStringList { kAlreadyMade, readWrite };
        QTest::newRow("reopen: another account's, others may read")
            << "data"
            << "root 0644"
            << "reopen" << QStringList { kAlreadyMade, readWrite };
        QTest::newRow("reopen: its owner's rights taken") << "data"
                                                          << "own 0400"
                                                          << "reopen" << QStringList { kAlreadyMade, rightsTaken };
        QTest::newRow("reopen: immutable") << "data"
                                           << "immutable"
                                           << "reopen" << QStringList { kAlreadyMade, immutable };
        QTest::newRow("reset: another account's, read for the backup")
            << "data"
            << "root 0600"
            << "reset" << QStringList { kResetQuestion, otherAccount.arg(QStringLiteral("read")) };
        QTest::newRow("reset: immutable, cannot be replaced")
            << "data"
            << "immutable"
            << "reset" << QStringList { kResetQuestion, immutable, kResetFailed };
        QTest::newRow("reset: immutable older backup")
            << "backup"
            << "immutable"
            << "reset" << QStringList { kResetQuestion, immutable, kResetFailed };
        QTest::newRow("reopen: another account's template, for the reference rows")
            << "template"
            << "root 0600"
            << "reopen" << QStringList { kAlreadyMade, readWrite };
        QTest::newRow("new statement: another account's template") << "template"
                                                                   << "root 0600"
                                                                   << "new" << QStringList { readWrite };
    }
    void fileItselfNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, state);
        QFETCH(QString, command);
        QFETCH(QStringList, boxes);
        // The statement file lies in the program folder, which the other account owns meanwhile.
        const QString path = platform::ProgramFolder::file(QStringLiteral("statement.tds"));
        QVERIFY(statementFile(StatementSpec()).write(path));
        const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
        loadWithCorrection(path);
        const QString data = platform::ProgramFolder::file(kDataFile);
        QString target = data;
        if (file == QLatin1String("backup")) {
            QVERIFY(QDir().mkpath(QFileInfo(backupPath()).path()));
            QVERIFY(QFile::copy(data, backupPath()));
            target = backupPath();
        } else if (file == QLatin1String("template")) {
            target = platform::ProgramFolder::file(templateFileName());
        }
        if (command == QLatin1String("reopen")) {
            gDb.close(); // the window was closed: the statement is opened again
        } else if (command == QLatin1String("reset")) {
            expectBox(kAlreadyMade); // the reopen shows Reset All Changes
            load(path);
            AMD_VERIFY_BOXES();
        }

        const auto act = [&] {
            if (command == QLatin1String("reset")) {
                QTest::mouseClick(control<QPushButton>(m_window, "cmdDelete"), Qt::LeftButton);
            } else if (command == QLatin1String("new")) {
                StatementSpec other;
                other.quarter = QStringLiteral("Q2");
                const QString otherPath = platform::ProgramFolder::file(QStringLiteral("other.tds"));
                statementFile(other).write(otherPath);
                load(otherPath);
                QFile::remove(otherPath);
            } else {
                load(path);
            }
        };
        const QByteArray name = QFile::encodeName(target);
        QList<ui::MsgResult> answers;
        for (const QString &box : boxes)
            answers << (box == kResetQuestion ? ui::Yes : ui::Ok);
        QStringList shown;
        QString me = QStringLiteral("root"), owner;
        if (state == QLatin1String("immutable")) {
            if (!setImmutable(target, true))
                QSKIP("no file here can be made immutable (needs root on a file system with immutable files)");
            const auto mutableAgain = qScopeGuard([&target] { setImmutable(target, false); });
            for (const ui::MsgResult answer : answers)
                ui::testing::setNextAnswer(answer);
            act();
            for (const ui::testing::Shown &box : ui::testing::takeShown())
                if (box.kind == ui::testing::Shown::MessageBox)
                    shown << box.text;
        } else {
            me = QString::fromLocal8Bit(::getpwuid(kNobody)->pw_name);
            owner = state.startsWith(QLatin1String("root")) ? QStringLiteral("root") : me;
            const std::optional<QStringList> asNobody = runAsNobody(
                [&] {
                    if (state.startsWith(QLatin1String("root")))
                        QVERIFY(::chown(name.constData(), 0, 0) == 0);
                    QVERIFY(::chmod(name.constData(), state.right(4).toUInt(nullptr, 8)) == 0);
                },
                answers, act);
            if (!asNobody)
                QSKIP("files cannot be given to another account here (needs root)");
            shown = *asNobody;
        }
        QStringList expected;
        for (QString box : boxes)
            expected << box.replace(QLatin1String("<file>"), QDir::toNativeSeparators(target))
                            .replace(QLatin1String("<me>"), me)
                            .replace(QLatin1String("<owner>"), owner);
        QCOMPARE(shown, expected);
        // The statement stands as it was, its correction kept.
        QCOMPARE(corrections(data), 1);
        ui::testing::reset();
    }

    void certificateMissing()
    {
        QVERIFY(QFile::remove(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer"))));
        const QString path = write(statementFile(StatementSpec()));
        QString folder = QDir::toNativeSeparators(platform::ProgramFolder::path());
        if (!folder.endsWith(QDir::separator()))
            folder += QDir::separator();
        expectBox({ QStringLiteral("NSDL-Root Certificate is missing from [") + folder + QStringLiteral("] folder."),
                    ui::Ok, ui::Critical, QStringLiteral("Amendara") });
        load(path);
        AMD_VERIFY_BOXES();
        QVERIFY(!gDb.isOpen());
        QVERIFY(control<QGroupBox>(m_window, "fmMain")->isHidden());
        QVERIFY(control<QLineEdit>(m_window, "txtFormNo")->text().isEmpty());
        QVERIFY(!QFile::exists(platform::ProgramFolder::file(kDataFile)));
    }

    // A rejected file leaves the statement loaded before open, named by the window and usable.
    void rejectedFileKeepsPreviousStatement_data()
    {
        QTest::addColumn<QString>("firstLoad"); // "new" or "reopened"
        QTest::addColumn<QStringList>("rejectedLines");
        QTest::addColumn<QStringList>("boxes");
        const QString fh = TdsFixture::line(1, QStringLiteral("FH"), 18, { { 5, "01012024" }, { 9, "1" } });
        const QString bh = TdsFixture::line(2, QStringLiteral("BH"), 71,
                                            { { 5, "24Q" }, { 13, "OTHR12345X" }, { 17, "202324" }, { 18, "Q4" } });
        const QString bhStructure = TdsFixture::line(2, QStringLiteral("BH"), 70, { { 8, kPrn } });
        const QString bhWithPrn
            = TdsFixture::line(2, QStringLiteral("BH"), 71,
                               { { 5, "24Q" }, { 8, kPrn }, { 13, "OTHR12345X" }, { 17, "202324" }, { 18, "Q4" } });
        const QString badRecord = TdsFixture::line(3, QStringLiteral("CD"), 12, {});
        for (const char *first : { "new", "reopened" }) {
            QTest::addRow("no receipt number, %s", first)
                << first << QStringList { fh, bh }
                << QStringList { QStringLiteral("Please Select The Proper File !!") };
            QTest::addRow("structure changed, %s", first)
                << first << QStringList { fh, bhStructure }
                << QStringList { QStringLiteral("Downloaded Consolidated file  structure has undergone change. "
                                                "Request  for the  latest consolidated file before proceeding. ") };
            QTest::addRow("broken record, %s", first)
                << first << QStringList { fh, bhWithPrn, badRecord }
                << QStringList { QStringLiteral("Invalid File: line 3: the CD record has 12 fields; it needs 41.") };
        }
    }
    void rejectedFileKeepsPreviousStatement()
    {
        QFETCH(QString, firstLoad);
        QFETCH(QStringList, rejectedLines);
        QFETCH(QStringList, boxes);
        const QString good = write(statementFile(StatementSpec()));
        loadWithCorrection(good);
        if (firstLoad == QLatin1String("reopened")) {
            expectBox(kAlreadyMade);
            load(good);
            AMD_VERIFY_BOXES();
        }
        frmRMain &w = *m_window;
        const bool resetShown = !control<QPushButton>(&w, "cmdDelete")->isHidden();
        const QString finYearCode = gFinYearCode;
        const QDate quarterEnd = gQuarterEnd;

        TdsFixture rejected;
        for (const QString &line : rejectedLines)
            rejected.raw(line);
        for (const QString &text : boxes)
            expectBox(text);
        load(write(rejected, QStringLiteral("rejected.tds")));
        AMD_VERIFY_BOXES();

        QVERIFY(!w.mFileAccepted);
        QVERIFY(!control<QFrame>(&w, "fmHelp")->isHidden());
        QCOMPARE(control<QLineEdit>(&w, "txtOrgFVU")->text(), good);
        QCOMPARE(control<QLineEdit>(&w, "txtFormNo")->text(), QStringLiteral("26Q"));
        QCOMPARE(control<QLineEdit>(&w, "txtTan")->text(), kTan);
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), kPrn);
        QCOMPARE(gFormNo, QStringLiteral("26Q"));
        QCOMPARE(gFinYearCode, finYearCode);
        QCOMPARE(gQuarterEnd, quarterEnd);
        QCOMPARE(gDataFileName, kDataFile);
        QVERIFY(gDb.isOpen());
        QCOMPARE(QFileInfo(gDb.path()).fileName(), kDataFile);
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QCOMPARE(!control<QPushButton>(&w, "cmdDelete")->isHidden(), resetShown);
        QVERIFY(!QFile::exists(platform::ProgramFolder::file(QStringLiteral("OTHR12345X24QQ4-2324-C.data"))));
        w.RefreshChangeCounters();
        QCOMPARE(counterTexts(w), QStringList { QStringLiteral("Modified: 1") });
    }

    // Reset All Changes asks first, with No as the answer Enter gives; Yes keeps a copy of the database with
    // its corrections under "Backup" and builds the statement again from the file, No keeps everything.
    void reset_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void reset()
    {
        QFETCH(bool, yes);
        StatementSpec s;
        s.category = QStringLiteral("K");
        const QString path = write(statementFile(s));
        loadWithCorrection(path);
        gDb.exec(QStringLiteral("INSERT INTO RParameter(Status) VALUES('A')"));
        expectBox(kAlreadyMade);
        load(path);
        AMD_VERIFY_BOXES();
        QCOMPARE(gDeductorStatusNew, QStringLiteral("A"));

        frmRMain &w = *m_window;
        expectBox({ kResetQuestion, yes ? ui::Yes : ui::No, ui::Question, ui::applicationTitle() });
        if (yes)
            expectBox(kDataReadingOver);
        QTest::mouseClick(control<QPushButton>(&w, "cmdDelete"), Qt::LeftButton);
        QCOMPARE(platform::ui::testing::shown().value(0).defaultButton, ui::DefaultButton2);
        AMD_VERIFY_BOXES();

        QVERIFY(gDb.isOpen());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), yes ? 0 : 1);
        QCOMPARE(corrections(platform::ProgramFolder::file(kDataFile)), yes ? 0 : 1);
        QCOMPARE(QFile::exists(backupPath()), yes);
        if (yes) {
            QCOMPARE(corrections(backupPath()), 1);
            QCOMPARE(int(QFileInfo(backupPath()).permissions()) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));
        }
        QCOMPARE(counterTexts(w).isEmpty(), yes);
        QVERIFY(!control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(control<QPushButton>(&w, "cmdDelete")->isEnabled());
        // After a reset the category settings are those of a fresh load of the file.
        QCOMPARE(gDeductorStatus, QStringLiteral("K"));
        QCOMPARE(gDeductorStatusNew, yes ? QStringLiteral("K") : QStringLiteral("A"));
        QVERIFY(!QFile::exists(platform::ProgramFolder::file(kDataFile) + QStringLiteral(".tmp")));
    }

    // A program killed while a reset shows a message, or at any moment of its rebuild, loses no correction: at
    // each of them the corrections stand under the statement database's name or under the backup's, never only
    // under a name the way back does not know. The backup takes its name before the rebuilt database takes the
    // statement's.
    void resetKeepsCorrectionsNamedAtEveryMoment_data()
    {
        QTest::addColumn<bool>("newerDownload");
        QTest::newRow("Reset All Changes") << false;
        QTest::newRow("newer download") << true;
    }
    void resetKeepsCorrectionsNamedAtEveryMoment()
    {
        QFETCH(bool, newerDownload);
        StatementSpec s;
        s.invalidPanNames = QStringList { QStringLiteral("Unmatched Payee") }; // one more message after the rebuild
        const QString path = write(statementFile(s));
        const QString panQuestion
            = QStringLiteral("1 PAN's not found in Income Tax Database. Do you want to see the list of such records ?");
        expectBox(kDataReadingOver);
        expectBox(panQuestion, ui::No);
        load(path);
        AMD_VERIFY_BOXES();
        gDb.exec(QStringLiteral("INSERT INTO RTran(DocNo, Period, Mode) VALUES('4','1','U')"));
        const QString statement = platform::ProgramFolder::file(kDataFile);

        // What a killed program leaves: the corrections under the statement's name and under the backup's.
        QStringList lost;
        int afterRebuild = 0;
        QMutex seen;
        const auto check = [&](const QString &moment) {
            const auto held = [](const QString &file) {
                try {
                    return corrections(file);
                } catch (const platform::db::Error &) {
                    return qint64(-1); // missing or not a database
                }
            };
            const qint64 inStatement = held(statement);
            const qint64 inBackup = held(backupPath());
            QMutexLocker lock(&seen);
            if (inStatement == 0)
                ++afterRebuild;
            if (inStatement != 1 && inBackup != 1)
                lost << moment;
        };
        ui::testing::setShownHandler([&](const ui::testing::Shown &box) { check(box.text); });
        testing::setLoadMomentHook([&](testing::LoadMoment moment) { check(QString::number(int(moment))); });
        const auto unhook = qScopeGuard([] {
            ui::testing::setShownHandler({});
            testing::setLoadMomentHook({});
        });

        if (newerDownload) {
            StatementSpec newer = s;
            newer.prn = QStringLiteral("123456789012399");
            expectBox(kAlreadyMade);
            expectBox(panQuestion, ui::No);
            expectBox(kNewerDownload);
            expectBox(panQuestion, ui::No);
            load(write(statementFile(newer), QStringLiteral("newer.tds")));
        } else {
            expectBox(kAlreadyMade);
            expectBox(panQuestion, ui::No);
            load(path);
            AMD_VERIFY_BOXES();
            expectBox(kResetQuestion, ui::Yes);
            expectBox(kDataReadingOver);
            expectBox(panQuestion, ui::No);
            QTest::mouseClick(control<QPushButton>(m_window, "cmdDelete"), Qt::LeftButton);
        }
        AMD_VERIFY_BOXES();
        QVERIFY2(lost.isEmpty(),
                 qPrintable(QStringLiteral("corrections only under a temporary name at: ") + lost.join(u'|')));
        QCOMPARE(afterRebuild, newerDownload ? 1 : 2); // the messages that follow the rebuild were looked at
        QCOMPARE(corrections(statement), 0);
        QCOMPARE(corrections(backupPath()), 1);
        QCOMPARE(QDir(platform::ProgramFolder::file(QStringLiteral("Backup"))).entryList(QDir::Files),
                 QStringList { QFileInfo(backupPath()).fileName() });
    }

    // A rebuild that fails keeps the old database, corrections and all, and says so.
    void resetFails_data()
    {
        QTest::addColumn<QString>("fileNow"); // what the path box names when the reset runs
        QTest::newRow("broken record") << "broken";
        QTest::newRow("file gone") << "gone";
        QTest::newRow("path box emptied") << "empty";
    }
    void resetFails()
    {
        QFETCH(QString, fileNow);
        const QString path = write(statementFile(StatementSpec()));
        loadWithCorrection(path);
        expectBox(kAlreadyMade);
        load(path);
        AMD_VERIFY_BOXES();
        frmRMain &w = *m_window;

        expectBox(kResetQuestion, ui::Yes);
        if (fileNow == QLatin1String("broken")) {
            TdsFixture broken = statementFile(StatementSpec());
            broken.raw(QStringLiteral("5^CD"));
            write(broken);
            expectBox(QStringLiteral("Invalid File: line 5: the CD record has 2 fields; it needs 41."));
        } else if (fileNow == QLatin1String("gone")) {
            QVERIFY(QFile::remove(path));
            expectBox(QStringLiteral("Invalid File: the file cannot be opened: No such file or directory."));
        } else {
            control<QLineEdit>(&w, "txtOrgFVU")->clear();
        }
        expectBox({ kResetFailed, ui::Ok, ui::Critical, ui::applicationTitle() });
        QTest::mouseClick(control<QPushButton>(&w, "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();

        QVERIFY(gDb.isOpen());
        QCOMPARE(QFileInfo(gDb.path()).fileName(), kDataFile);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        QCOMPARE(counterTexts(w), QStringList { QStringLiteral("Modified: 1") });
        QVERIFY(!control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(w.mFileAccepted);
        QCOMPARE(control<QLineEdit>(&w, "txtFormNo")->text(), QStringLiteral("26Q"));
        QCOMPARE(gDataFileName, kDataFile);
        // The database stands as it was, so no backup replaced an earlier one.
        QVERIFY(!QFile::exists(backupPath()));
        QCOMPARE(QDir(platform::ProgramFolder::file(QStringLiteral("Backup"))).entryList(QDir::Files), QStringList());
    }

    // The path box may have been edited to name another statement's file: the reset would replace that
    // statement's database, so it refuses and changes nothing.
    void resetRefusesAnotherStatementSpec()
    {
        const QString path = write(statementFile(StatementSpec()));
        loadWithCorrection(path);
        expectBox(kAlreadyMade);
        load(path);
        AMD_VERIFY_BOXES();

        StatementSpec other;
        other.quarter = QStringLiteral("Q2");
        control<QLineEdit>(m_window, "txtOrgFVU")->setText(write(statementFile(other), QStringLiteral("other.tds")));
        expectBox(kResetQuestion, ui::Yes);
        expectBox(QStringLiteral("The file in the path box is not the consolidated file of this statement. Choose "
                                 "its file again with \"<<\" to reset this statement."));
        QTest::mouseClick(control<QPushButton>(m_window, "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        QVERIFY(!QFile::exists(platform::ProgramFolder::file(QStringLiteral("TANL12345A26QQ2-2324-C.data"))));
    }

    // The invalid-PAN report is offered by the load and written with a row that has no name.
    void invalidPanReport()
    {
        StatementSpec s;
        s.invalidPanNames = QStringList { QString(), QStringLiteral("=Payee") };
        const QString path = write(statementFile(s));
        expectBox(kDataReadingOver);
        expectBox({ QStringLiteral("2 PAN's not found in Income Tax Database. Do you want to see the list of such "
                                   "records ?"),
                    ui::Yes, ui::Question, QStringLiteral("Amendara") });
        load(path);
        AMD_VERIFY_BOXES();

        QFile report(invalidPanReportPath());
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(report.readAll(), QByteArray("PartyName\tPAN\r\n\tABCPE1234F\r\n'=Payee\tABCPE1234F\r\n"));
        QCOMPARE(platform::shell::testing::calls().size(), 1);

        // Until the window has been closed on the statement, a reload offers it again, and so does the reset.
        const QString question
            = QStringLiteral("2 PAN's not found in Income Tax Database. Do you want to see the list of such records ?");
        expectBox(kAlreadyMade);
        expectBox(question, ui::No);
        load(path);
        AMD_VERIFY_BOXES();
        expectBox(kResetQuestion, ui::Yes);
        expectBox(kDataReadingOver);
        expectBox(question, ui::No);
        QTest::mouseClick(control<QPushButton>(m_window, "cmdDelete"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
    }

    // While a load runs nothing reaches a statement: Deductor Details is refused, and a close asks, stops the
    // load and then closes the window. Whatever the moment of the answer, the statement loaded before is as it
    // was, corrections and all, also when the load was the rebuild of a newer download of that statement, and
    // the program folder holds no file the stopped load made.
    void closeDuringLoad_data()
    {
        QTest::addColumn<bool>("newerDownload");
        QTest::addColumn<int>("moment");
        const std::pair<const char *, testing::LoadMoment> moments[] {
            { "before the records", testing::LoadMoment::BeforeRecords },
            { "during the records", testing::LoadMoment::InRecords },
            { "after the records", testing::LoadMoment::AfterRecords },
            { "database complete", testing::LoadMoment::Built },
        };
        for (const bool newer : { false, true })
            for (const auto &[name, moment] : moments)
                QTest::addRow("%s, %s", newer ? "newer download" : "another statement", name) << newer << int(moment);
    }
    void closeDuringLoad()
    {
        QFETCH(bool, newerDownload);
        QFETCH(int, moment);
        frmRMain &w = *m_window;
        loadWithCorrection(write(statementFile(StatementSpec())));
        const QString previous = gDb.path();
        const auto folderFiles = [] {
            QStringList files;
            QDirIterator it(platform::ProgramFolder::path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
            return files;
        };
        const QStringList filesBefore = folderFiles();

        StatementSpec next;
        next.moreDeductees = 20;
        if (newerDownload)
            next.prn = QStringLiteral("123456789012399");
        else
            next.quarter = QStringLiteral("Q2");
        const QString path = write(statementFile(next), QStringLiteral("next.tds"));
        if (newerDownload) {
            expectBox(kAlreadyMade);
            expectBox(kNewerDownload);
        }
        expectBox({ kStopLoading, ui::Yes, ui::Question, ui::applicationTitle() });

        // The user acts at the chosen moment while the loading thread waits.
        int acted = 0;
        bool deductorRefused = false, stayedOpen = false;
        QString modalOpened;
        testing::setLoadMomentHook([&](testing::LoadMoment reached) {
            if (int(reached) != moment)
                return;
            QMetaObject::invokeMethod(
                &w,
                [&] {
                    ++acted;
                    QTimer::singleShot(0, [&modalOpened] {
                        if (QWidget *modal = QApplication::activeModalWidget()) {
                            modalOpened = modal->objectName();
                            modal->close();
                        }
                    });
                    QTest::mouseClick(control<QPushButton>(&w, "cmdDeductor"), Qt::LeftButton);
                    deductorRefused
                        = !control<QPushButton>(&w, "cmdDeductor")->isEnabled() && !w.findChild<frmDeductor *>();
                    w.close();
                    stayedOpen = w.isVisible();
                },
                Qt::BlockingQueuedConnection);
        });
        load(path);
        testing::setLoadMomentHook({});
        AMD_VERIFY_BOXES();

        QCOMPARE(acted, 1);
        QVERIFY(deductorRefused);
        QVERIFY(modalOpened.isEmpty());
        QVERIFY(stayedOpen);
        QVERIFY(lastLoadStopped());
        QVERIFY(!w.isVisible()); // closed once the load had stopped
        QVERIFY(!gDb.isOpen());
        QCOMPARE(folderFiles(), filesBefore);
        QCOMPARE(corrections(previous), 1);
        platform::db::Database db;
        db.open(previous, platform::ProgramFolder::databasePassword());
        QCOMPARE(db.scalar(QStringLiteral("SELECT OrgRRRNo FROM VersionInfo")).toString(), kPrn);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran")).toInt(), 1);
    }

    // A password set in amendara.conf keys the databases from then on: the statement and the template still
    // keyed with the shipped one are re-keyed as they are next opened, corrections and all, and loads work.
    void changedPassword()
    {
        const QString first = write(statementFile(StatementSpec()));
        loadWithCorrection(first);
        const QString statement = gDb.path();
        // The program starts again with another password set.
        m_window.reset();
        gDb.close();
        resetStatementSettings();
        const QString shipped = platform::ProgramFolder::databasePassword();
        const QString configured = QStringLiteral("Kx9, a passphrase of our own");
        const auto restore = passwordLine(configured);
        QCOMPARE(platform::ProgramFolder::databasePassword(), configured);
        m_window = std::make_unique<frmRMain>();
        m_window->show();

        expectBox(kAlreadyMade);
        load(first);
        AMD_VERIFY_BOXES();
        QVERIFY(m_window->mFileAccepted);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        QVERIFY(opensWith(statement, configured));
        QVERIFY(!opensWith(statement, shipped));

        StatementSpec another;
        another.quarter = QStringLiteral("Q2");
        expectBox(kDataReadingOver);
        load(write(statementFile(another), QStringLiteral("q2.tds")));
        AMD_VERIFY_BOXES();
        QVERIFY(m_window->mFileAccepted);
        QCOMPARE(QFileInfo(gDb.path()).fileName(), QStringLiteral("TANL12345A26QQ2-2324-C.data"));
        QVERIFY(opensWith(gDb.path(), configured));
        QVERIFY(opensWith(platform::ProgramFolder::file(templateFileName()), configured));
        QCOMPARE(QDir(platform::ProgramFolder::path()).entryList({ QStringLiteral("*.building-*") }), QStringList());
    }

    // Once the password line names another password, a load whose statement does not open (keyed with the one set
    // before) still leaves the template keyed with the password in force, for the next new statement.
    void templateKeyedBeforeTheStatementOpens()
    {
        const QString first = QStringLiteral("F1rst key of our own");
        const QString second = QStringLiteral("Sec0nd key of our own");
        const QString templatePath = platform::ProgramFolder::file(templateFileName());
        const auto restore = passwordLine(first);
        const QString path = write(statementFile(StatementSpec()));
        expectBox(kDataReadingOver);
        load(path);
        AMD_VERIFY_BOXES();
        QVERIFY(opensWith(templatePath, first));

        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), second);
        expectBox(kAlreadyMade);
        expectBox({ QStringLiteral("The statement database %1 does not open with the database password in force. It "
                                   "was keyed with another password: set that password back in amendara.conf, on the "
                                   "line password= under [database], and it opens again. Or its first page is "
                                   "damaged, or it is no database at all: the database engine cannot tell these apart "
                                   "from another password.")
                        .arg(QDir::toNativeSeparators(platform::ProgramFolder::file(kDataFile))),
                    ui::Ok, ui::Critical, QString() });
        load(path);
        AMD_VERIFY_BOXES();
        QVERIFY(!m_window->mFileAccepted);
        QVERIFY(opensWith(templatePath, second));
        QVERIFY(opensWith(platform::ProgramFolder::file(kDataFile), first));
    }

    // A database left under construction by a load that never ended is removed at start.
    void leftoverBuildsRemoved()
    {
        const QStringList names { kDataFile + QStringLiteral(".building-Ab12Cd"),
                                  kDataFile + QStringLiteral(".building-Ab12Cd-journal") };
        for (const QString &name : names) {
            QFile f(platform::ProgramFolder::file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile kept(platform::ProgramFolder::file(QStringLiteral("notes.tmp")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        removeAbandonedBuilds(platform::ProgramFolder::path());
        for (const QString &name : names)
            QVERIFY2(!QFile::exists(platform::ProgramFolder::file(name)), qPrintable(name));
        QVERIFY(kept.exists());
        QVERIFY(kept.remove());
    }

    // A newer download that fails to load keeps the database and leaves the window, the file path and the
    // values of the correction file on the statement that is open: the correction file carries the stored
    // receipt number.
    void refusedNewerDownloadShowsOpenStatement()
    {
        frmRMain &w = *m_window;
        const QString first = write(statementFile(StatementSpec()));
        loadWithCorrection(first);

        StatementSpec newer;
        newer.prn = QStringLiteral("123456789012399");
        newer.prevPrn = QStringLiteral("111111111111199");
        newer.fileDate = QStringLiteral("20072023");
        QByteArray cut = statementFile(newer).bytes();
        cut.chop(20); // inside the last record
        const QString path = m_files.filePath(QStringLiteral("newer-cut.tds"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cut);
        }
        expectBox(kAlreadyMade);
        expectBox(kNewerDownload);
        expectBox(QStringLiteral("Invalid File: line 4: the DD record has 29 fields; it needs 35."));
        expectBox(kResetFailed);
        load(path);
        AMD_VERIFY_BOXES();

        QCOMPARE(corrections(platform::ProgramFolder::file(kDataFile)), 1);
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), kPrn);
        QCOMPARE(control<QLineEdit>(&w, "txtPrevRRRNo")->text(), kPrevPrn);
        QCOMPARE(control<QLineEdit>(&w, "txtOrgFVU")->text(), first);
        QCOMPARE(gFvuFilePath, first);
        QCOMPARE(w.mFileDate, kFileDate);
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());

        // The correction file of the open statement.
        gDb.exec(QStringLiteral("DELETE FROM RTran"));
        gDb.exec(QStringLiteral("INSERT INTO RParameter SELECT * FROM Parameter"));
        gDb.exec(QStringLiteral("UPDATE RParameter SET Status='A', TANRegNo='ABCPE1234F'"));
        gDb.exec(QStringLiteral("UPDATE Challan SET PaidBy='N'"));
        expectBox(QStringLiteral("File Successfully Created"));
        QTest::mouseClick(control<QPushButton>(&w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QFile written(gTxtFilePath);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(gTxtFilePath));
        const QList<QByteArray> lines = written.readAll().split('\n');
        QVERIFY(lines.size() > 1);
        QVERIFY2(lines[1].contains("^" + kPrn.toLatin1() + "^"), lines[1].constData());
        QVERIFY2(!lines[1].contains("123456789012399"), lines[1].constData());
    }

    // A statement database found damaged after it opened, by the reopen of the same file or by a screen's first
    // read, is told in one sentence and not kept open: its screen closes, the window shows no statement, and
    // nothing more is written to the file (not even the date stamped when the window closes).
    void damagedStatementIsClosed_data()
    {
        QTest::addColumn<QString>("table"); // whose first page is damaged
        QTest::addColumn<QString>("button"); // the screen whose read meets it; none: the reopen meets it
        QTest::newRow("read by the reopen") << "Parameter" << QString();
        QTest::newRow("read by a screen") << "Challan"
                                          << "cmdChallan";
    }
    void damagedStatementIsClosed()
    {
        QFETCH(QString, table);
        QFETCH(QString, button);
        frmRMain &w = *m_window;
        const QString path = write(statementFile(StatementSpec()));
        expectBox(kDataReadingOver);
        load(path);
        AMD_VERIFY_BOXES();
        const qint64 page
            = gDb.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), table).toLongLong();
        QVERIFY(page > 1);
        const QString dataPath = platform::ProgramFolder::file(kDataFile);
        const auto fileBytes = [&dataPath] {
            QFile f(dataPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        {
            QFile f(dataPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((page - 1) * 4096 + 1024));
            QCOMPARE(f.write(QByteArray(64, '\x5a')), qint64(64));
        }

        const ExpectedBox damaged { QStringLiteral("The statement database is damaged. Restore it from its backup or "
                                                   "load the consolidated file again."),
                                    ui::Ok, ui::NoIcon, QStringLiteral("Formivo") };
        expectBox(kAlreadyMade);
        if (button.isEmpty())
            expectBox(damaged);
        load(path);
        AMD_VERIFY_BOXES();
        const QByteArray before = fileBytes();
        if (!button.isEmpty()) {
            QVERIFY(gDb.isOpen());
            expectBox(damaged);
            // A screen left open would keep the test waiting: it is closed, and the test fails.
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, this, [] {
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
            guard.start(5000);
            QTest::mouseClick(control<QPushButton>(&w, qPrintable(button)), Qt::LeftButton);
            QVERIFY2(guard.isActive(), "the screen stayed open");
            AMD_VERIFY_BOXES();
        }
        QTRY_COMPARE(w.shownIdentity().tan, QString());
        QVERIFY(!gDb.isOpen());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(control<QGroupBox>(&w, "fmMain")->isHidden());
        QCOMPARE(control<QLineEdit>(&w, "txtOrgFVU")->text(), QString());
        QVERIFY(control<QPushButton>(&w, "cmdDelete")->isHidden());
        QVERIFY(!control<QFrame>(&w, "fmHelp")->isHidden());
        QVERIFY(!w.mFileAccepted);
        QVERIFY(gDataFileName.isEmpty());
        w.close();
        QVERIFY(ui::testing::shown().isEmpty());
        QVERIFY(fileBytes() == before);

        // The window goes on: the next load of a sound file works.
        removeStatementDatabases();
        m_window = std::make_unique<frmRMain>();
        m_window->show();
        expectBox(kDataReadingOver);
        load(path);
        AMD_VERIFY_BOXES();
        QVERIFY(gDb.isOpen());
    }

    // A load after a load with corrections: while the next file loads and while its messages are shown, the
    // window counts nothing, and the status line is gone behind the closing message; once loaded, the window
    // counts the corrections of the statement now open (after a rejected file, those of the statement kept).
    void countersDuringALoadAfterALoadWithCorrections_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("countersAfter");
        QTest::newRow("another statement") << "another" << QStringList { kDataReadingOver } << QStringList();
        QTest::newRow("the same statement again")
            << "same" << QStringList { kAlreadyMade } << QStringList { QStringLiteral("Modified: 1") };
        QTest::newRow("a rejected file") << "rejected"
                                         << QStringList { QStringLiteral(
                                                "Invalid File: line 5: the CD record has 12 fields; it needs 41.") }
                                         << QStringList { QStringLiteral("Modified: 1") };
    }
    void countersDuringALoadAfterALoadWithCorrections()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, countersAfter);
        const QString first = write(statementFile(StatementSpec()));
        loadWithCorrection(first);
        frmRMain &w = *m_window;
        auto *status = control<QLabel>(&w, "lblStatus");

        QString path = first;
        if (second == QLatin1String("another")) {
            StatementSpec s;
            s.quarter = QStringLiteral("Q2");
            s.moreDeductees = 300;
            path = write(statementFile(s), QStringLiteral("q2.tds"));
        } else if (second == QLatin1String("rejected")) {
            StatementSpec s;
            s.quarter = QStringLiteral("Q3");
            TdsFixture f = statementFile(s);
            f.record(QStringLiteral("CD"), 12, {}); // too few fields
            path = write(f, QStringLiteral("broken.tds"));
        }

        // What the window shows while the records are read, seen from the loading thread on the window's own.
        QStringList whileReading = { QStringLiteral("not seen") };
        testing::setLoadMomentHook([&](testing::LoadMoment moment) {
            if (moment != testing::LoadMoment::InRecords)
                return;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    whileReading = counterTexts(w);
                    savePicture(&w, QStringLiteral("frmRMain-loading-after-corrections-") + second);
                },
                Qt::BlockingQueuedConnection);
        });
        // What it shows behind each message of the load, answered Ok.
        QStringList seen;
        const auto previous = ui::testing::setUnexpectedHandler([&](const QString &) {
            const QString text = ui::testing::shown().constLast().text;
            seen << text + QStringLiteral(" | counters: ") + counterTexts(w).join(u',') + QStringLiteral(" | status: ")
                    + status->text();
            if (text == kDataReadingOver)
                savePicture(&w, QStringLiteral("frmRMain-closing-message"));
        });
        auto restore = qScopeGuard([&] {
            testing::setLoadMomentHook({});
            ui::testing::setUnexpectedHandler(previous);
        });
        load(path);
        restore.dismiss();
        testing::setLoadMomentHook({});
        ui::testing::setUnexpectedHandler(previous);

        QStringList expected;
        for (const QString &text : std::as_const(messages)) {
            QString shownStatus;
            if (second == QLatin1String("rejected"))
                shownStatus = status->text(); // the status line names the line the load stopped at
            expected << text + QStringLiteral(" | counters:  | status: ") + shownStatus;
        }
        QCOMPARE(seen, expected);
        QStringList shownTexts;
        for (const ui::testing::Shown &box : ui::testing::takeShown()) {
            if (box.kind == ui::testing::Shown::MessageBox)
                shownTexts << box.text;
        }
        QCOMPARE(shownTexts, messages);
        if (second != QLatin1String("same"))
            QCOMPARE(whileReading, QStringList());
        QCOMPARE(counterTexts(w), countersAfter);
        savePicture(&w, QStringLiteral("frmRMain-loaded-after-corrections-") + second);
    }

    // After a failed load the status line names the line at which the load stopped.
    void statusShowsFailingLine()
    {
        StatementSpec s;
        s.moreDeductees = 2000;
        TdsFixture f = statementFile(s);
        f.record(QStringLiteral("CD"), 12, {}); // too few fields
        const int failing = f.lineCount();
        f.record(QStringLiteral("DD"), 46, {});
        expectBox(QStringLiteral("Invalid File: line %1: the CD record has 12 fields; it needs 41.").arg(failing));
        load(write(f, QStringLiteral("broken.tds")));
        AMD_VERIFY_BOXES();
        QCOMPARE(control<QLabel>(m_window, "lblStatus")->text(),
                 QStringLiteral("Converting  Line No. :  %1  of  %2").arg(failing).arg(f.lineCount()));
        QCOMPARE(control<QProgressBar>(m_window, "pb1")->value(), failing);
    }

    // The sample statement loads through the window and no change is counted.
    void sampleLoadsWithoutChanges()
    {
        const QString sample
            = QStringLiteral(AMENDARA_TEST_SOURCE_DIR) + QStringLiteral("/samples/sample-26Q-Q1-2023-24.tds");
        QVERIFY(QFile::exists(sample));
        expectBox(kDataReadingOver);
        expectBox(QStringLiteral("1 PAN's not found in Income Tax Database. Do you want to see the list of such "
                                 "records ?"),
                  ui::No);
        load(sample);
        AMD_VERIFY_BOXES();

        frmRMain &w = *m_window;
        QVERIFY(w.mFileAccepted);
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QCOMPARE(control<QLineEdit>(&w, "txtFormNo")->text(), QStringLiteral("26Q"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tran")).toInt(), 5);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Challan")).toInt(), 2);
        w.RefreshChangeCounters();
        QVERIFY(counterTexts(w).isEmpty());
        QVERIFY(!w.mHasCorrections);
    }
};

AMENDARA_TEST(TestLoadStatement)
#include "tst_loadstatement.moc"
