// The main road as a user travels it: start the program, load the consolidated statement, correct the
// deductor's name, create the correction file and validate it with the stand-in validation utility; then
// correct a challan on the challan screen, create the file again and validate it with a CSI file chosen in the dialog.
// The clock is fixed and the run has its own program folder, so the files written are always the same.

#include "challan/frmChallanDetailsFVU3.h"
#include "controls.h"
#include "deductor/frmDeductor.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"
#include "window/frmSplash.h"
#include "writer/correctionwriter.h"
#include "writer/frmCSIFile.h"
#include "writer/frmCreateFileFVU3.h"
#include "writer/validationrun.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kSample = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/sample-26Q-Q1-2023-24.tds");
const QString kStandIn = QStringLiteral(AMENDARA_TEST_BINARY_DIR "/tests/writer/fvu_standin/fvu_standin");
const QString kUnknownPan
    = QStringLiteral("1 PAN's not found in Income Tax Database. Do you want to see the list of such records ?");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

template<typename T> T *control(QWidget *form, const char *name)
{
    T *c = form->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The visible top-level window of class T.
template<typename T> T *visibleWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

// Runs `inside` on the modal window of class T that the next step opens, once it is up.
template<typename T> void whenModalOpens(std::function<void(T *)> inside)
{
    QTimer::singleShot(0, [inside] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal) {
            QTest::qFail("the expected window is not shown", __FILE__, __LINE__);
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        inside(modal);
        if (modal->isVisible()) // a failed step must not leave the test waiting on the window
            modal->close();
    });
}

// A correction file's records: lines end CRLF, line numbers run 1..n, the file header counts the batch
// headers and every record of a batch carries its batch number. Empty when all hold, else what broke.
QString checkInvariants(const QByteArray &bytes)
{
    if (!bytes.endsWith("\r\n"))
        return QStringLiteral("the last line does not end CRLF");
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    int batches = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (!line.endsWith('\r'))
            return QStringLiteral("line %1 does not end CRLF").arg(i + 1);
        line.chop(1);
        const QList<QByteArray> fields = line.split('^');
        if (fields.value(0) != QByteArray::number(i + 1))
            return QStringLiteral("line %1 is numbered %2").arg(i + 1).arg(QString::fromLatin1(fields.value(0)));
        const QByteArray type = fields.value(1);
        if ((i == 0) != (type == "FH"))
            return QStringLiteral("line %1 is a %2 record").arg(i + 1).arg(QString::fromLatin1(type));
        if (type == "BH")
            ++batches;
        if (i > 0 && fields.value(2) != QByteArray::number(batches))
            return QStringLiteral("line %1 carries batch %2 in batch %3")
                .arg(i + 1)
                .arg(QString::fromLatin1(fields.value(2)))
                .arg(batches);
    }
    const QByteArray fhBatches = lines.value(0).split('^').value(8);
    if (fhBatches != QByteArray::number(batches))
        return QStringLiteral("the file header counts %1 batches, the file has %2")
            .arg(QString::fromLatin1(fhBatches))
            .arg(batches);
    return QString();
}

// Compares a correction file with tests/e2e/golden/<name>.txt, whose lines end LF and name the preparing
// utility "@UTILITY@" so a new program version does not change it. Empty when they agree.
QString compareGolden(const QString &name, const QByteArray &written)
{
    const QString path = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/e2e/golden/") + name;
    QByteArray normalised = written;
    normalised.replace("\r\n", "\n").replace(writer::preparingUtility().toLatin1(), "@UTILITY@");
    if (qEnvironmentVariableIntValue("AMENDARA_UPDATE_GOLDEN") == 1) {
        writeFile(path, normalised);
        return QString();
    }
    const QList<QByteArray> want = readFile(path).split('\n'), got = normalised.split('\n');
    for (int i = 0; i < qMax(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return QStringLiteral("%1 line %2 differs\n expected: %3\n actual:   %4")
                .arg(name)
                .arg(i + 1)
                .arg(QString::fromLatin1(want.value(i)), QString::fromLatin1(got.value(i)));
    }
    return QString();
}

// With AMENDARA_PICTURES set, a picture of the window as the user sees it at this step, to be looked at.
void picture(QWidget *window, const QString &name)
{
    QVERIFY(test::savePicture(window, name));
}

} // namespace

class TestMainRoad : public QObject
{
    Q_OBJECT

    QPointer<frmRMain> m_main;

    QString jar() const { return platform::ProgramFolder::file(QStringLiteral("Valid87.Jar")); }

private slots:
    void initTestCase()
    {
        prepareProgramFolder();
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(14, 30, 15)));
        // No online version check; the validation utility is the stand-in, its jar a file of the program folder.
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QString());
        platform::ProgramFolder::setSetting(QLatin1String(validation::JavaCommandKey), kStandIn);
        QVERIFY2(QFileInfo(kStandIn).isExecutable(), qPrintable(kStandIn));
        writeFile(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer")), QByteArray());
        writeFile(jar(), "ok");
    }

    void cleanupTestCase()
    {
        if (m_main)
            m_main->close();
        QTRY_VERIFY(!m_main);
        AMD_VERIFY_BOXES();
        QCOMPARE(ui::testing::pendingAnswers(), 0);
        resetStatementSettings();
        platform::clock::reset();
        platform::ProgramFolder::setSetting(QLatin1String(validation::JavaCommandKey), QVariant());
    }

    // Each step goes on from where the one before left the program.
    void mainRoad()
    {
        for (void (TestMainRoad::*step)() : { &TestMainRoad::start, &TestMainRoad::loadTheStatement,
                                              &TestMainRoad::correctTheDeductorName, &TestMainRoad::createTheC1File,
                                              &TestMainRoad::validateWithoutCsiFile, &TestMainRoad::correctAChallanDate,
                                              &TestMainRoad::createTheC2File, &TestMainRoad::validateWithCsiFile }) {
            (this->*step)();
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // The splash's two pages lead to the main window.
    void start()
    {
        auto *splash = new frmSplash;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmSplash> alive(splash);
        splash->show();
        QTest::mouseClick(control<QPushButton>(splash, "cmdProceed2"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(splash, "cmdProceed"), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        m_main = visibleWindow<frmRMain>();
        QVERIFY(m_main);
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Correction Statement"));
        AMD_VERIFY_BOXES();
    }

    // "<<" and the sample statement chosen in the file dialog.
    void loadTheStatement()
    {
        QVERIFY(m_main);
        frmRMain &w = *m_main;
        ui::testing::setNextFileName(kSample);
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        expectBox({ kUnknownPan, ui::No, ui::Question, QStringLiteral("Amendara") });
        QTest::mouseClick(control<QPushButton>(&w, "CmdOrg"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(w.mFileAccepted);
        QCOMPARE(control<QLineEdit>(&w, "txtTan")->text(), QStringLiteral("SMPL12345S"));
        QCOMPARE(control<QLineEdit>(&w, "txtFormNo")->text(), QStringLiteral("26Q"));
        QCOMPARE(control<QLineEdit>(&w, "txtFYear")->text(), QStringLiteral("2023-2024"));
        QCOMPARE(control<QLineEdit>(&w, "txtQuarter")->text(), QStringLiteral("Q1"));
        QCOMPARE(control<QLineEdit>(&w, "txtRRRNo")->text(), QStringLiteral("100000000000001"));
        QVERIFY(!control<QGroupBox>(&w, "fmMain")->isHidden());
        QVERIFY(control<QLabel>(&w, "lblDeductor")->text().isEmpty());
        picture(&w, QStringLiteral("frmRMain-loaded"));
    }

    // "Deductor Details": Modify, a new name, Save, Exit; the main window counts the deductor as modified.
    void correctTheDeductorName()
    {
        QVERIFY(m_main);
        frmRMain &w = *m_main;
        QString shownName;
        whenModalOpens<frmDeductor>([&shownName](frmDeductor *screen) {
            auto *modify = control<QPushButton>(screen, "cmdModify");
            auto *name = control<QLineEdit>(screen, "txtCoName");
            shownName = name->text();
            QTest::mouseClick(modify, Qt::LeftButton);
            QCOMPARE(modify->text(), QStringLiteral("&Save"));
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("SAMPLE TRADING COMPANY PRIVATE LIMITED"));
            // The sample's deductor is complete: the save needs nothing more, as the README's steps say.
            expectBox(
                { QStringLiteral("Records Updated Successfully"), ui::Ok, ui::NoIcon, QStringLiteral("Narvelo") });
            QTest::mouseClick(modify, Qt::LeftButton);
            QCOMPARE(modify->text(), QStringLiteral("&Modify"));
            picture(screen, QStringLiteral("frmDeductor-saved"));
            QTest::mouseClick(control<QPushButton>(screen, "cmdExit"), Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(&w, "cmdDeductor"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(shownName, QStringLiteral("SAMPLE TRADERS PRIVATE LIMITED"));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT coname FROM RParameter")).toString(),
                 QStringLiteral("SAMPLE TRADING COMPANY PRIVATE LIMITED"));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT coname FROM Parameter")).toString(),
                 QStringLiteral("SAMPLE TRADERS PRIVATE LIMITED"));
        QCOMPARE(control<QLabel>(&w, "lblDeductor")->text(), QStringLiteral("Modified"));
    }

    // "Create zEza File" writes the correction file, equal to the golden file, and shows the result window
    // beside the main window, waiting for a validation.
    void createTheFile(const QString &golden, int batches)
    {
        QVERIFY(m_main);
        frmRMain &w = *m_main;
        expectBox({ kUnknownPan, ui::No, ui::Question, QStringLiteral("Amendara") });
        expectBox(QStringLiteral("File Successfully Created"));
        QTest::mouseClick(control<QPushButton>(&w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();

        auto *result = visibleWindow<frmCreateFileFVU3>();
        QVERIFY(result);
        QVERIFY(!result->isModal());
        QVERIFY(w.isEnabled());
        const QString folder
            = platform::ProgramFolder::file(QStringLiteral("SAMPLETRADINGCOMPANYPRIVATELIMITED202324"));
        QCOMPARE(result->paths().txtPath, folder + QStringLiteral("/Revised/26Q/26QCQ1.txt"));
        QCOMPARE(gTxtFilePath, result->paths().txtPath);
        QCOMPARE(gBatchCount, batches);

        const QByteArray written = readFile(gTxtFilePath);
        const QString broken = checkInvariants(written);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const QString differs = compareGolden(golden, written);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(!QFile::exists(result->paths().fvuPath)); // a validated file of an earlier build is gone
        QCOMPARE(control<QLabel>(result, "lbleTdsFilePath")->text(),
                 QStringLiteral("FVU file is not yet created.\nClick on Validate zEza File to Create FVU File"));
        picture(result, QStringLiteral("frmCreateFileFVU3-") + golden.section(u'.', 0, 0));
    }

    // "Validate zEZA File" starts the stand-in utility, at once when the file needs no CSI file, else once one
    // is chosen in the dialog; the result window then shows the validated file.
    void validate(const QString &csi)
    {
        auto *result = visibleWindow<frmCreateFileFVU3>();
        QVERIFY(result);
        const writer::OutputPaths paths = result->paths();
        // The utility runs for real: the shell seam that the harness enables is lifted while it starts.
        platform::shell::testing::disable();
        bool started = false;
        whenModalOpens<frmCSIFile>([&started, &csi](frmCSIFile *window) {
            if (!csi.isEmpty()) {
                QVERIFY(!window->utilityStarted());
                auto *validate = control<QPushButton>(window, "cmdValidate");
                expectBox(
                    { QStringLiteral("Select CSI File to Continue."), ui::Ok, ui::Critical, QStringLiteral("zEza") });
                QTest::mouseClick(validate, Qt::LeftButton);
                AMD_VERIFY_BOXES();
                ui::testing::setNextFileName(csi);
                QTest::mouseClick(control<QPushButton>(window, "cmdBrowes"), Qt::LeftButton);
                QCOMPARE(control<QLineEdit>(window, "txtBrowes")->text(), csi);
                QTest::mouseClick(validate, Qt::LeftButton);
            }
            started = window->utilityStarted();
            platform::shell::testing::enable();
            QMetaObject::invokeMethod(window, "Timer1_Timer"); // the window closes itself after a while
        });
        QTest::mouseClick(control<QPushButton>(result, "Command1"), Qt::LeftButton);
        platform::shell::testing::enable();
        AMD_VERIFY_BOXES();
        QVERIFY(started);

        auto *label = control<QLabel>(result, "lbleTdsFilePath");
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), paths.fvuPath, 15000);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QTRY_COMPARE_WITH_TIMEOUT(control<QPushButton>(result, "cmdErrorFile")->text(),
                                  QStringLiteral("&Response File"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(result, "Timer2")->isActive(), 15000); // the utility has ended
        QCOMPARE(readFile(paths.fvuPath), readFile(paths.txtPath));
        const QStringList args = QString::fromUtf8(readFile(jar() + QStringLiteral(".args"))).split(u'\n');
        QCOMPARE(
            args.mid(0, 10),
            validation::utilityArguments(jar(), paths.txtPath, paths.errHtmlPath, QStringLiteral("8.7"), csi, kSample));
    }

    void createTheC1File() { createTheFile(QStringLiteral("26Q-Q1-deductor.txt"), 1); }
    void validateWithoutCsiFile() { validate(QString()); }

    // The date of challan 2 is corrected on the challan screen. The challan is unmatched, so its correction
    // carries the whole deposit: the book entry, the minor head and the amount with the new date.
    void correctAChallanDate()
    {
        QVERIFY(m_main);
        whenModalOpens<frmChallanDetailsFVU3>([](frmChallanDetailsFVU3 *screen) {
            auto *challans = control<QTreeWidget>(screen, "lstChallan");
            QCOMPARE(challans->topLevelItemCount(), 2);
            challans->setCurrentItem(challans->topLevelItem(1));
            QCOMPARE(control<QLabel>(screen, "lblChallanMatchingIndicator")->text(),
                     QStringLiteral("Challan Not Matched"));
            QTest::mouseClick(control<QPushButton>(screen, "cmdModify"), Qt::LeftButton);
            const auto type = [screen](const char *box, const QString &keys) {
                auto *edit = control<QLineEdit>(screen, box);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, keys);
            };
            type("txtRBookEntry", QStringLiteral("N"));
            type("mskRPayDate", QStringLiteral("06062023"));
            type("txtRTdsAmt", QStringLiteral("12500"));
            type("txtRminorHead", QStringLiteral("200"));
            expectBox({ QStringLiteral("Record Updated Successfully"), ui::Ok, ui::Information, QString() });
            QTest::mouseClick(control<QPushButton>(screen, "cmdAdd"), Qt::LeftButton);
            AMD_VERIFY_BOXES();
            QTest::mouseClick(control<QPushButton>(screen, "cmdExit"), Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(m_main, "cmdChallan"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(m_main, "lblChlnMOd")->text(), QStringLiteral("Modified: 1"));
    }

    // With a corrected challan the deductor travels in the challan's C2 batch header instead of a C1 batch; the
    // challan needs its status checked, so the CSI file is asked for.
    void createTheC2File() { createTheFile(QStringLiteral("26Q-Q1-deductor-challan.txt"), 1); }
    void validateWithCsiFile()
    {
        const QString csi = platform::ProgramFolder::file(QStringLiteral("SMPL12345S_1.csi"));
        writeFile(csi, "CSI");
        validate(csi);
    }
};

AMENDARA_TEST(TestMainRoad)
#include "tst_mainroad.moc"
