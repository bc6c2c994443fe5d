/*
 * Takes the start screen's choice into the wizard's settings, then opens the chosen workbook and
 * looks for the sheets the form needs. verifyWorkbook runs takeWorkbookChoice first, which ends
 * with a verdict when a needed box is empty, and checkWorkbook only when there was none. The
 * second part depends on the first through the settings, since the form number stored there
 * decides which sheets and widths are asked for. Codes, dates and flags are written as they become
 * known, so a refusal can leave some of them changed, while the workbook and its sheets are stored
 * only on success.
 */
#include "wizard/workbookverify.h"

#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

namespace amendara::wizard {

using platform::ui::Critical;
using platform::ui::Exclamation;
using platform::ui::Information;

namespace {

// A sheet of more columns than the classic workbook driver could read as a table.
constexpr int kMaxColumns = 255;

QDate dayFirst(const QString &text)
{
    return platform::parseDayFirst(text);
}

} // namespace

// takeWorkbookChoice cuts this code apart again to build the quarter dates, so it must stay four
// digits of the opening year followed by two of the closing one.
QString finYearCode(const QString &finYear)
{
    return finYear.left(4) + finYear.right(2);
}

QString assessYearCode(const QString &finYear)
{
    const qint64 first = platform::leadingNumber(finYear.left(4));
    const qint64 last = platform::leadingNumber(finYear.right(2));
    // The remainder and the zero padding keep the last part at two digits: "2007-2008" gives
    // "200809", and "2098-2099" gives "209900" where 99 + 1 would otherwise need three.
    return QString::number(first + 1) + QStringLiteral("%1").arg((last + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString wizardFormCode(const QString &form)
{
    if (form == QLatin1String("Form 26Q"))
        return QStringLiteral("26");
    if (form == QLatin1String("Form 27Q"))
        return QStringLiteral("27");
    if (form == QLatin1String("Form 24Q"))
        return QStringLiteral("24");
    if (form == QLatin1String("Form 27EQ"))
        return QStringLiteral("27E");
    // The empty code makes takeWorkbookChoice leave the form number in the settings as it was.
    return QString();
}

QString errorListingPath(const QString &workbookPath)
{
    const QFileInfo info(workbookPath);
    QString folder = info.absolutePath();
    // A root folder's path already ends in a slash; any other needs one before the file name.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Only the last suffix is dropped, so "tds.q1.xls" gives "tds.q1Err.xls".
    return folder + info.completeBaseName() + QStringLiteral("Err.xls");
}

std::optional<WorkbookVerdict> takeWorkbookChoice(const WorkbookChoice &choice, Settings &s)
{
    WorkbookVerdict v;
    auto say = [&v](const QString &text, platform::ui::MsgIcon icon) { v.messages << VerifyMessage { text, icon }; };
    if (choice.finYear.isEmpty()) {
        say(QStringLiteral("Please select Financial Year"), Exclamation);
        v.end = WorkbookVerdict::End::NoFinancialYear;
        return v;
    }
    // These are stored before the path is tested, so a missing workbook still leaves the new year
    // codes, and the empty path, in the settings.
    s.excelFilePath = choice.path;
    s.finYearCode = finYearCode(choice.finYear);
    s.assessYearCode = assessYearCode(choice.finYear);
    if (choice.path.isEmpty()) {
        say(QStringLiteral("Please select the Excel file "), Exclamation);
        v.end = WorkbookVerdict::End::NoWorkbook;
        return v;
    }
    if (const QString code = wizardFormCode(choice.form); !code.isEmpty())
        s.formNo = code;
    // The quarter box counts only for form code 27 or for the year 2005-2006. In other cases the
    // quarter already in the settings stays, and the dates below follow from it.
    if (s.formNo == QLatin1String("27") || s.finYearCode == QLatin1String("200506")) {
        if (choice.quarter.isEmpty()) {
            say(QStringLiteral("Please select Qtr "), Exclamation);
            v.end = WorkbookVerdict::End::NoQuarter;
            return v;
        }
        s.quarter = choice.quarter;
    }
    // From "200506" these are "2005" and "06": the first three quarters fall in the opening year,
    // the last in the closing one.
    const QString y4 = s.finYearCode.left(4);
    const QString y2 = s.finYearCode.mid(4, 2);
    if (s.quarter == QLatin1String("Q1")) {
        s.quarterStart = dayFirst(QStringLiteral("01/04/") + y4);
        s.periodEnd = dayFirst(QStringLiteral("30/06/") + y4);
    } else if (s.quarter == QLatin1String("Q2")) {
        s.quarterStart = dayFirst(QStringLiteral("01/07/") + y4);
        s.periodEnd = dayFirst(QStringLiteral("30/09/") + y4);
    } else if (s.quarter == QLatin1String("Q3")) {
        s.quarterStart = dayFirst(QStringLiteral("01/10/") + y4);
        s.periodEnd = dayFirst(QStringLiteral("31/12/") + y4);
    } else {
        // Every value other than Q1 to Q3 comes here, an empty one too. For "200506" the period
        // runs from 01/01/2006 to 31/03/2006, the literal "20" supplying the century that y2
        // lacks.
        s.quarterStart = dayFirst(QStringLiteral("01/01/20") + y2);
        s.periodEnd = dayFirst(QStringLiteral("31/03/20") + y2);
    }
    // Any status but "Others", an empty one included, gives "C".
    s.govtDeductorType = choice.status == QLatin1String("Others") ? QStringLiteral("O") : QStringLiteral("C");
    return std::nullopt;
}

// Needs s.formNo to be set already, as takeWorkbookChoice does, because it chooses between the
// salary form's rules and the others'.
WorkbookVerdict checkWorkbook(const WorkbookChoice &choice, Settings &s)
{
    WorkbookVerdict v;
    auto say = [&v](const QString &text, platform::ui::MsgIcon icon) { v.messages << VerifyMessage { text, icon }; };
    // Set at the start so that each early return below is a refusal; only the end of the method
    // changes it.
    v.end = WorkbookVerdict::End::Refused;
    QString error;
    std::shared_ptr<const workbook::Workbook> book(workbook::Workbook::open(choice.path, &error));
    if (!book) {
        say(QStringLiteral("The file selected is not in proper EXCEL format"), Critical);
        return v;
    }
    // Stored as soon as the workbook opens, so the listing's path is known even when a sheet is
    // refused later.
    s.errFilePath = errorListingPath(choice.path);
    const bool salaryForm = s.formNo == QLatin1String("24");
    const QString tooWide = salaryForm
        ? QStringLiteral(
            "Pls Open your Excel File. Delete the Columns After 'AD'.\r\nSave the Excel File. Then Try again")
        : QStringLiteral(
            "Pls Open your Excel File. Delete the Columns After 'W'.\r\nSave the Excel File. Then Try again");
    const workbook::Sheet *challan = nullptr;
    const workbook::Sheet *deductee = nullptr;
    const workbook::Sheet *deductor = nullptr;
    const workbook::Sheet *salary = nullptr;
    for (int i = 0; i < book->sheetCount(); ++i) {
        const workbook::Sheet &sheet = book->sheet(i);
        // Sheet names match in any letter case but otherwise exactly, so a trailing blank makes a
        // sheet unknown. If several sheets match one name, the last is kept.
        const QString key = sheet.name().toUpper();
        if (key == QLatin1String("CHALLAN")) {
            if (sheet.columnCount() > kMaxColumns) {
                say(tooWide, Information);
                return v;
            }
            // The row count includes the header: 1001 rows are 1000 records and leave the flag
            // below alone, 1002 rows set it.
            challan = &sheet;
            // The header row is not a record.
            if (sheet.rowCount() - 1 > 1000)
                s.challanViaDao = true;
            if (sheet.columnCount() < 21) {
                say(QStringLiteral("Pls Check your Challan WorkSheet It must be as per RevisedTemplate"), Critical);
                return v;
            }
        } else if (key == QLatin1String("DEDUCTEE")) {
            if (sheet.columnCount() > kMaxColumns) {
                say(tooWide, Information);
                return v;
            }
            deductee = &sheet;
            if (salaryForm) {
                if (sheet.columnCount() < 18)
                    say(QStringLiteral("Pls Check your Deductee worksheet. It must be as per Template "), Critical);
            } else if (sheet.columnCount() < 23) {
                say(QStringLiteral("Pls Check your Deductee worksheet It must be as per Template"), Critical);
                return v;
            }
        } else if (key == QLatin1String("DEDUCTOR")) {
            deductor = &sheet;
        }
        if (key == QLatin1String("SALARY")) {
            if (!salaryForm) {
                say(QStringLiteral("Pls check your Form Selection. Your Excel File contains the 'SALARY' Sheet"),
                    Critical);
                return v;
            }
            salary = &sheet;
        }
    }
    // Either marker file sets the flag whatever the number of challan records.
    const QDir folder(choice.programFolder);
    if (folder.exists(QStringLiteral("Dao.ini")) || folder.exists(QStringLiteral("Dao.txt")))
        s.challanViaDao = true;
    // Missing sheets can be told only after the loop, as the sheets may stand in any order. A
    // missing DEDUCTOR sheet is no refusal, so its pointer in the settings may be null.
    if (!challan) {
        say(QStringLiteral("Worksheet Challan not found"), Critical);
        return v;
    }
    if (!deductee) {
        say(QStringLiteral("Worksheet Deductee not found"), Critical);
        return v;
    }
    if (salaryForm && !salary) {
        say(QStringLiteral("Worksheet Salary not found"), Critical);
        return v;
    }
    // The sheet pointers are borrowed from the workbook, so the shared pointer has to be kept
    // beside them for as long as they are used.
    s.workbook = book;
    s.challanSheet = challan;
    s.deducteeSheet = deductee;
    s.deductorSheet = deductor;
    s.salarySheet = salary;
    say(QStringLiteral("Verified OK"), platform::ui::NoIcon);
    v.end = WorkbookVerdict::End::Verified;
    return v;
}

WorkbookVerdict verifyWorkbook(const WorkbookChoice &choice, Settings &s)
{
    if (std::optional<WorkbookVerdict> early = takeWorkbookChoice(choice, s))
        return *early;
    return checkWorkbook(choice, s);
}

} // namespace amendara::wizard
