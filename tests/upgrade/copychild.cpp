// A copy run in a process of its own, for the kill tests: copychild <package> <product> <code> <marker> <pending>
// <kill at change> <fail at commit step>. It kills itself just before the numbered change (0: never) and, when
// it runs to the end, prints the number of changes it made.
#include "upgrade/packagecopy.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8)
        return 2;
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
    return 0;
}
