/*
 * Copies the boxes into a snapshot, adds the database facts and lets a step-wise check work on
 * that snapshot alone. A loop carries out on the form what each result asks for, and re-enters the
 * check after a question answered Yes. The snapshot and the boxes receive the same rewrites, so
 * the two stay in step.
 */
#include "validatedeductee.h"

#include "checkfacts.h"
#include "main/routines.h"
#include "platform/db/database.h"
#include "platform/ui/widgets.h"

#include <QLineEdit>
#include <QWidget>

namespace amendara::deductee {

namespace {

void setBoxText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else
        control->setProperty("text", text);
}

void show(const CheckMessage &message, QWidget *form)
{
    platform::ui::msgBox(message.text, message.buttons, message.icon, message.title, form);
}

} // namespace

DeducteeSnapshot snapshotFromForm(const QWidget *form, const DeducteeCheckInput &input)
{
    // Starts from the values that come from no box; the loop then lays the shown texts and flags
    // over them.
    DeducteeSnapshot s = snapshotBesideBoxes(input);
    for (const QString &name : checkedBoxes()) {
        const QWidget *control = form->findChild<const QWidget *>(name);
        if (!control)
            continue;
        s.setText(name, platform::ui::shownText(control));
        // The box's own flag, as the screen set it: the frame around it does not count.
        s.setEnabled(name, !control->testAttribute(Qt::WA_ForceDisabled));
    }
    return s;
}

namespace {

// Runs a check's steps on the form from its first: shows what they tell, asks their questions, rewrites the boxes
// they change and puts the focus where a refusal names it.
template<typename Step, typename Result = StepResult<Step>>
bool runOnForm(QWidget *form, DeducteeSnapshot snapshot, Result (*check)(DeducteeSnapshot, Step))
{
    // Both step types must have this enumerator, and it must be their first step.
    Step from = Step::AmountAgainstTotal;
    for (;;) {
        const Result result = check(snapshot, from);
        // Rewrites come before the outcome is looked at, so they stay in the boxes even when the
        // row is then refused. The snapshot takes them too, as the next round reads it and not the
        // form.
        for (auto it = result.rewritten.cbegin(); it != result.rewritten.cend(); ++it) {
            snapshot.setText(it.key(), it.value());
            if (QWidget *control = form->findChild<QWidget *>(it.key()))
                setBoxText(control, it.value());
        }
        for (const CheckMessage &notice : result.notices)
            show(notice, form);
        switch (result.outcome) {
        case Result::Passed:
            return true;
        case Result::Question:
            if (platform::ui::msgBox(result.message->text, result.message->buttons, result.message->icon,
                                     result.message->title, form)
                != platform::ui::Yes)
                return false;
            // The next round starts at the step the result names, so the question just answered is
            // not put again.
            from = result.resumeAt;
            continue;
        case Result::Refused:
            show(*result.message, form);
            if (QWidget *control = result.focus.isEmpty() ? nullptr : form->findChild<QWidget *>(result.focus)) {
                // A box that is disabled or hidden within the form gets no focus; the refusal
                // stands all the same.
                if (control->isEnabled() && control->isVisibleTo(form))
                    platform::ui::setFocusLater(control);
            }
            return false;
        }
    }
}

} // namespace

bool ValidateDeductee(QWidget *form, const DeducteeCheckInput &input, platform::db::Database &db)
{
    DeducteeSnapshot snapshot = snapshotFromForm(form, input);
    try {
        // Needs the filled snapshot, since the facts are read for the values it holds.
        snapshot.facts = readCheckFacts(db, snapshot);
    } catch (const platform::db::Error &) {
        ShowError();
        return false;
    }
    if (input.kind.olderScreens())
        return runOnForm<OlderCheckStep>(form, std::move(snapshot), &checkOlderDeductee);
    return runOnForm<CheckStep>(form, std::move(snapshot), &checkDeductee);
}

} // namespace amendara::deductee
