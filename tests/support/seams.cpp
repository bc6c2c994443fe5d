/*
 * Keeps the boxes a test expects in one list for the whole program, and passes each answer to the
 * message-box seam as the box is added. The check then pairs that list with the seam's record by
 * position, so boxes must be expected in the order they will appear.
 */
#include "seams.h"

#include <QList>

namespace amendara::test {

namespace {
QList<ExpectedBox> &expected()
{
    static QList<ExpectedBox> list;
    return list;
}
} // namespace

void expectBox(const ExpectedBox &box)
{
    expected().append(box);
    platform::ui::testing::setNextAnswer(box.answer);
}

QString boxMismatch()
{
    // Emptied before comparing, so a mismatch here does not carry over into the next check.
    const QList<ExpectedBox> want = std::exchange(expected(), {});
    QList<platform::ui::testing::Shown> got;
    for (const auto &s : platform::ui::testing::takeShown()) {
        if (s.kind == platform::ui::testing::Shown::MessageBox)
            got.append(s);
    }
    QStringList problems;
    // Runs to the longer list: with 2 boxes expected and 1 shown, the second is reported as not
    // shown.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (i >= got.size()) {
            problems << QStringLiteral("box %1 expected but not shown: \"%2\"").arg(i + 1).arg(want.at(i).text);
            continue;
        }
        if (i >= want.size()) {
            problems << QStringLiteral("box %1 shown but not expected: \"%2\"").arg(i + 1).arg(got.at(i).text);
            continue;
        }
        const ExpectedBox &w = want.at(i);
        const auto &g = got.at(i);
        if (g.text != w.text)
            problems << QStringLiteral("box %1 text: shown \"%2\", expected \"%3\"").arg(i + 1).arg(g.text, w.text);
        if (w.icon && g.icon != *w.icon)
            problems
                << QStringLiteral("box %1 icon: shown %2, expected %3").arg(i + 1).arg(int(g.icon)).arg(int(*w.icon));
        if (!w.title.isEmpty() && g.title != w.title)
            problems << QStringLiteral("box %1 title: shown \"%2\", expected \"%3\"").arg(i + 1).arg(g.title, w.title);
    }
    return problems.join(QLatin1Char('\n'));
}

void clearExpectedBoxes()
{
    expected().clear();
}

} // namespace amendara::test
