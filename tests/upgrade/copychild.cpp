// A copy run in a process of its own, for the kill and disk tests: copychild <package> <product> <code> <marker>
// <pending> <kill at change> <fail at commit step> [<file-size limit in bytes>]. It kills itself just before the
// numbered change (0: never) and, when it runs to the end, prints the number of changes it made, and the error
// of a copy that failed on its error output. With a file-size limit every write past that size fails as a write
// to a full disk would.
#include "platform/privatefiles.h"
#include "upgrade/packagecopy.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8 && args.size() != 9)
        return 2;
    if (args.size() == 9) {
        platform::failWritesPastSizeLimit(); // as Upgrade itself does at start
        rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        limit.rlim_cur = rlim_t(args.at(8).toLongLong());
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
    }
    const int killAt = args.at(6).toInt();
    int changes = 0;
    upgrade::setChangeHookForTesting([&](int change) {
        changes = change;
        if (change == killAt)
            std::raise(SIGKILL);
    });
    upgrade::failCommitStepForTesting(args.at(7).toInt());
    const upgrade::CopyOutcome outcome
        = upgrade::copyPackage({ args.at(1), args.at(2), args.at(3), args.at(4), args.at(5) });
    std::printf("%d %d\n", outcome.ok ? 1 : 0, changes);
    if (!outcome.ok)
        std::fprintf(stderr, "%d %s\n", outcome.error.number, qPrintable(outcome.error.description));
    return 0;
}
