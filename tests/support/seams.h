#pragma once
// Helpers over the message-box seam: state the boxes a step must show, with their answers, then check them.
//
//     amendara::test::expectBox("Record saved");                          // answered Ok
//     amendara::test::expectBox("Delete this row?", platform::ui::Yes);
//     QTest::mouseClick(cmdSave, Qt::LeftButton);
//     AMD_VERIFY_BOXES();

#include "platform/ui/messagebox.h"

#include <QString>
#include <QtTest>
#include <optional>

namespace amendara::test {

struct ExpectedBox
{
    QString text;
    platform::ui::MsgResult answer = platform::ui::Ok;
    std::optional<platform::ui::MsgIcon> icon; // checked when given
    QString title; // checked when not empty (as displayed)
};

// Queues the answer and remembers the box that must take it.
void expectBox(const ExpectedBox &box);
inline void expectBox(const QString &text, platform::ui::MsgResult answer = platform::ui::Ok)
{
    expectBox(ExpectedBox { text, answer, std::nullopt, QString() });
}
// Compares the message boxes shown since the last check with the expected ones, in order, and forgets both
// (it takes the seam's whole record, input boxes and file dialogs included). Empty when they match, else
// what differed.
QString boxMismatch();
void clearExpectedBoxes();

} // namespace amendara::test

#define AMD_VERIFY_BOXES()                                                                                             \
    do {                                                                                                               \
        const QString amdBoxMismatch = amendara::test::boxMismatch();                                                  \
        QVERIFY2(amdBoxMismatch.isEmpty(), qPrintable(amdBoxMismatch));                                                \
    } while (false)
