#pragma once
// The record check a salary screen runs before it saves: the rules of each layout over a snapshot of its
// boxes, the employee PAN rule and the negative-income check. Nothing here reads a table or a widget.

#include "salaryfields.h"

#include "platform/ui/messagebox.h"

#include <QString>
#include <optional>

namespace amendara::salary {

// The first rule a record breaks: the message box to show, the box that takes the focus ("" leaves it) and
// the panel to bring up first. An empty message means the record passed.
struct Finding
{
    QString message;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    QString focus; // control name as in the field table
    std::optional<Panel> open;

    bool passed() const { return message.isEmpty(); }
};

// The employee PAN rule: empty, or ten characters that are a placeholder ("PANAPPLIED", "PANNOTAVBL",
// "PANINVALID" in any letter case) or five capitals (the fourth one of "ABCFGHJLPT"), four digits and a
// capital.
bool isValidEmployeePan(const QString &text);

// The PAN rule of landlords and lenders: the employee rule with the placeholders "GOVERNMENT", "NONRESDENT"
// and "OTHERVALUE" (in any letter case) in place of the employee's.
bool isValidLandlordPan(const QString &text);

// The rules of the Additional Details panel for the layouts that have it: the superannuation fund, then the
// four lender rows and the four landlord rows. A refusal brings up the panel.
Finding checkAdditionalDetails(const Snapshot &boxes);

// The record check of a layout, rule by rule in its order; the first refusal is the result. Every amount
// box of the layout must hold an amount (empty counts 0) before any rule reads an amount.
Finding checkRecord(const Snapshot &boxes, Layout layout, const Context &context);

// Refuses a record whose income chargeable, gross total income or total taxable income shows a minus sign.
Finding checkNegative(const Snapshot &boxes, Layout layout);

} // namespace amendara::salary
