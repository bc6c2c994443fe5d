#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/packagecopy.h"

#include <QProcess>

using namespace upgrade;

namespace {

// A package for a product with a read-only program, an old help file that gives way, a folder the copy makes
// and a database that is kept.
void fill(const upgradetest::World &w)
{
    for (const char *name : { "ASSETRA.EXE", "b.rpt", "Assetra2.chm", "d.txt", "data.mdb" })
        w.packageFile(name, QByteArray("new ") + name);
    w.productFile("assetra.exe", "old program");
    QFile::setPermissions(w.product() + "/assetra.exe", QFile::ReadOwner | QFile::ExeOwner);
    w.productFile("Assetra Help.chm", "old help");
    w.productFile("d.txt", "old d");
    w.productFile("data.mdb", "the user's data");
    upgradetest::writeFile(w.marker(), w.product().toUtf8());
}

QString pending(const upgradetest::World &w)
{
    return w.config() + "/Upgrade/pending-upgrade.txt";
}

// Runs the copy in a child that kills itself before change `killAt`; its output, or nothing when it was killed.
QByteArray runChild(const upgradetest::World &w, int killAt, int failAt, QProcess::ExitStatus *status)
{
    QProcess child;
    child.start(QStringLiteral(UPGRADE_COPYCHILD),
                { w.package(), w.product(), "ASSETRA", w.marker(), pending(w), QString::number(killAt),
                  QString::number(failAt) });
    if (!child.waitForFinished(30000))
        qFatal("the copy did not end");
    *status = child.exitStatus();
    return child.readAllStandardOutput().trimmed();
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({ ".upgrade*" }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_CopyKill : public QObject
{
    Q_OBJECT
private slots:
    // A copy killed at any change it makes, then a start: the product is wholly as it was or wholly upgraded,
    // with nothing staged or backed up left behind; the marker goes exactly when the upgrade is complete. Also
    // for a copy that fails and is killed while it undoes itself.
    void killedAtEachChange_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("copy") << 0;
        QTest::newRow("undo after a failure") << 2;
    }
    void killedAtEachChange()
    {
        QFETCH(int, failAt);
        upgradetest::World first;
        fill(first);
        const auto before = upgradetest::snapshot(first.product());
        QProcess::ExitStatus status;
        const QList<QByteArray> whole = runChild(first, 0, failAt, &status).split(' ');
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(whole.size(), 2);
        QCOMPARE(whole.at(0), failAt ? QByteArray("0") : QByteArray("1"));
        const int changes = whole.at(1).toInt();
        QVERIFY(changes > 10);
        QCOMPARE(upgradetest::snapshot(first.product()).value("d.txt"), QByteArray(failAt ? "old d" : "new d.txt"));
        QVERIFY(leftovers(first.product()).isEmpty());

        upgradetest::World done;
        fill(done);
        QCOMPARE(runChild(done, 0, 0, &status).left(1), QByteArray("1"));
        const auto after = upgradetest::snapshot(done.product());
        QCOMPARE(after.value("Reports/b.rpt"), QByteArray("new b.rpt"));
        QCOMPARE(after.value("data.mdb"), QByteArray("the user's data"));

        int finished = 0;
        for (int killAt = 1; killAt <= changes; ++killAt) {
            const QString step = QStringLiteral("killed before change %1").arg(killAt);
            upgradetest::World w;
            fill(w);
            QVERIFY2(runChild(w, killAt, failAt, &status).isEmpty() && status == QProcess::CrashExit, qPrintable(step));
            recoverPendingCopy(pending(w), w.marker()); // the next start
            const auto now = upgradetest::snapshot(w.product());
            QVERIFY2(now == before || now == after, qPrintable(step + ": a mixed product"));
            QVERIFY2(leftovers(w.product()).isEmpty(), qPrintable(step + ": " + leftovers(w.product()).join(' ')));
            QVERIFY2(!QFile::exists(pending(w)), qPrintable(step));
            QCOMPARE(QFile::exists(w.marker()), now == before);
            QCOMPARE(QFileInfo::exists(w.product() + "/Reports"), now == after);
            if (now == before)
                QCOMPARE(QFile::permissions(w.product() + "/assetra.exe") & QFile::WriteOwner, QFile::Permissions());
            finished += now == after;
        }
        // Kills once every file is staged are finished; earlier ones are undone.
        QVERIFY(finished > 0 && finished < changes);
    }
};

AMENDARA_TEST(tst_CopyKill)
#include "tst_copykill.moc"
