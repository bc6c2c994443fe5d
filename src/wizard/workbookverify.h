#pragma once
// Verify's workbook route: the statement the workbook is for (year, form, quarter, deductor kind) taken from
// the start screen's boxes into the wizard's settings, and the workbook checked for its CHALLAN, DEDUCTEE,
// DEDUCTOR and (Form 24Q only) SALARY sheets. The screen shows the messages in order and its lamps.

#include "platform/ui/messagebox.h"
#include "wizard/wizardsettings.h"

#include <QList>
#include <QString>
#include <optional>

namespace amendara::wizard {

// What the start screen's boxes hold.
struct WorkbookChoice
{
    QString finYear; // "2005-2006"; empty when none is chosen
    QString form; // "Form 26Q", "Form 27Q", "Form 24Q" or "Form 27EQ"
    QString quarter; // "Q1".."Q4"; empty when none is chosen
    QString status; // "Others" or "Govt."
    QString path; // the workbook
    QString programFolder; // where the marker files Dao.ini and Dao.txt may lie
};

struct VerifyMessage
{
    QString text;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
};

struct WorkbookVerdict
{
    enum class End {
        NoFinancialYear, // "Please select Financial Year": the focus goes to the year box
        NoWorkbook, // "Please select the Excel file "
        NoQuarter, // "Please select Qtr "
        Refused, // the workbook failed a check (after the busy state)
        Verified, // "Verified OK"
    };
    End end = End::Refused;
    QList<VerifyMessage> messages; // shown in this order
    bool busy() const { return end == End::Refused || end == End::Verified; }
};

// "2005-2006" gives "200506"; the assessment year "200607".
QString finYearCode(const QString &finYear);
QString assessYearCode(const QString &finYear);
// "Form 26Q" gives "26", "Form 27Q" "27", "Form 24Q" "24", "Form 27EQ" "27E"; nothing for another text.
QString wizardFormCode(const QString &form);
// The error listing beside the workbook: its folder, its base name and "Err.xls" (/data/tds.xls gives
// /data/tdsErr.xls; a workbook at the root gives /tdsErr.xls).
QString errorListingPath(const QString &workbookPath);

// The route's first part: the year, form, quarter, quarter dates and deductor kind from the boxes into `s`.
// A verdict when it ends there (a year, a workbook or a quarter missing), with the settings taken so far.
std::optional<WorkbookVerdict> takeWorkbookChoice(const WorkbookChoice &choice, Settings &s);
// The second part, while the screen shows it is busy: the workbook opened and its sheets checked; on success
// the workbook and its sheets are kept in `s`.
WorkbookVerdict checkWorkbook(const WorkbookChoice &choice, Settings &s);
// Both parts.
WorkbookVerdict verifyWorkbook(const WorkbookChoice &choice, Settings &s);

} // namespace amendara::wizard
