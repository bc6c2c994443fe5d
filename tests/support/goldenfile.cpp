/*
 * Runs the correction file writer on the open statement in a prepared program folder and compares
 * its text with a stored file. The folder, settings and clock must be set up first, because the
 * writer is given its folder and context from them. The message boxes are queued before the writer
 * runs and checked before its file is read.
 */
#include "goldenfile.h"

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "statementfixture.h"
#include "writer/correctionwriter.h"
#include "writer/createfile.h"

#include <QFile>
#include <QtTest>

namespace amendara::test {

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void prepareRoad()
{
    prepareProgramFolder();
    platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(14, 30, 15)));
    platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QString());
    QFile cert(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer")));
    QVERIFY(cert.open(QIODevice::WriteOnly));
}

void compareWithGolden(const QString &golden, const QList<ExpectedBox> &before)
{
    for (const ExpectedBox &box : before)
        expectBox(box);
    expectBox(QStringLiteral("File Successfully Created"));
    const writer::CreateFileResult result
        = writer::createCorrectionFile(gDb, writer::statementContextFromSettings(), platform::ProgramFolder::path());
    AMD_VERIFY_BOXES();
    QVERIFY(result.batchCount > 0);
    QByteArray written = readFile(result.paths.txtPath);
    written.replace("\r\n", "\n").replace(writer::preparingUtility().toLatin1(), "@UTILITY@");
    if (qEnvironmentVariableIntValue("AMENDARA_UPDATE_GOLDEN") == 1) {
        // `out` is closed at the end of this block, so its bytes are on disk when the comparison
        // below reads the golden file back.
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written);
    }
    const QList<QByteArray> want = readFile(golden).split('\n'), got = written.split('\n');
    // value(i) is empty past the end of a list, so 3 lines against 5 are still compared up to the
    // fifth.
    for (int i = 0; i < qMax(want.size(), got.size()); ++i)
        QCOMPARE(got.value(i), want.value(i));
}

} // namespace amendara::test
