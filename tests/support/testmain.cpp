#include "testmain.h"
#include "seams.h"

#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace amendara::test {
namespace {
struct Entry
{
    const char *name;
    Factory factory;
};
std::vector<Entry> &registry()
{
    static std::vector<Entry> r;
    return r;
}
} // namespace

int registerTestClass(const char *name, Factory factory)
{
    registry().push_back({ name, factory });
    return int(registry().size());
}

namespace {
// Boxes nobody expected outside a test function (initTestCase data, destructors) fail the class afterwards.
int unexpectedOutsideTests = 0;

void failUnexpected(const QString &description)
{
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(description), __FILE__, __LINE__);
    } else {
        ++unexpectedOutsideTests;
        std::fprintf(stderr, "FAIL outside a test function: %s\n", qPrintable(description));
    }
}
} // namespace
} // namespace amendara::test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Every run gets a program folder of its own, even when one is inherited: tests never touch a user's
    // statements, and test programs running side by side never share a folder.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary program folder: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("AMENDARA_HOME", home.path().toLocal8Bit());

    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    const int classArg = int(args.indexOf(QStringLiteral("-class")));
    if (classArg >= 0 && classArg + 1 < args.size()) {
        only = args.at(classArg + 1);
        args.remove(classArg, 2);
    }

    platform::ui::testing::setUnexpectedHandler(amendara::test::failUnexpected);
    int failed = 0, ran = 0;
    for (const auto &entry : amendara::test::registry()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name))
            continue;
        platform::ui::testing::enable();
        platform::ui::testing::reset();
        amendara::test::clearExpectedBoxes();
        amendara::test::unexpectedOutsideTests = 0;
        platform::shell::testing::enable();
        platform::shell::testing::reset();
        platform::clock::reset();
        // Each class starts on an empty program folder of its own, as it does when it runs alone. The folders
        // stay until the run ends: a class that never prepares its folder keeps using the last one prepared.
        const QString classHome = home.filePath(QString::fromLatin1(entry.name));
        if (!QDir().mkpath(classHome)) {
            std::fprintf(stderr, "cannot create a program folder for %s\n", entry.name);
            return 1;
        }
        qputenv("AMENDARA_HOME", classHome.toLocal8Bit());
        QObject *obj = entry.factory();
        const int rc = QTest::qExec(obj, args) + amendara::test::unexpectedOutsideTests;
        delete obj;
        ++ran;
        if (rc != 0) {
            ++failed;
            std::fprintf(stderr, "FAILED: %s\n", entry.name);
        }
    }
    std::printf("%d test classes ran, %d failed\n", ran, failed);
    if (ran == 0 && !only.isEmpty()) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(only));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
