/*
 * Stores the values of the statement at hand as plain globals and works out its period from the
 * texts of the year and quarter boxes. deriveFinancialYear sets the year values and ends by
 * calling deriveQuarter, which takes the quarter's dates from the stored gFinYear. A quarter
 * change on its own therefore uses the year left by the last year change. Both report through the
 * shared variables alone, and a year text that gives no date shows up as an invalid QDate.
 */
#include "main/settings.h"

#include <cmath>

namespace amendara {

QString gFormNo;
QString gQuarter;
QString gStatementTan;
QString gStatementFinYear;
QString gTan;
QString gFvuFilePath;
QString gDataFileName;
bool gConsolidatedFile = false;
QString gFhField15;
int gMinChallanSerial = 0;
qint32 gSalaryRecCount = 0;
QString gPrnNo;
QString gPrevPrnNo;
QDate gFileCreationDate;
QString gDeductorStatus;
QString gDeductorStatusNew;
QString gParamYear;

QString gFinYear;
QString gFinYearCode;
QString gAssessYearCode;
QDate gFinYearStart;
QDate gQuarterStart;
QDate gQuarterEnd;
QDate gPeriodEnd;

QString gFvuJarName;
QString gFvuVersion;
bool gNewFvuFormat = false;
QString gAppDir;
bool gCsiRequired = false;
bool gCsiCancelled = false;
QString gCsiFilePath;
QString gTxtFilePath;
QString gErrHtmlPath;

platform::db::Database gDb;
int gFileCount = 0;

bool gCancelStatement = false;
bool gPanForSalary = false;
bool gReasonsMode = false;
QString gSalaryFormName;

int gBatchCount = 0;
platform::Currency gBatchChallanTotal;
bool gChallanUpdated = false;

void resetStatementSettings()
{
    // The lists here are kept by hand: a setting added above but not here or below would carry its
    // old value through a reset.
    for (QString *text : { &gFormNo,      &gQuarter,     &gStatementTan,   &gStatementFinYear,
                           &gTan,         &gFvuFilePath, &gDataFileName,   &gFhField15,
                           &gPrnNo,       &gPrevPrnNo,   &gDeductorStatus, &gDeductorStatusNew,
                           &gParamYear,   &gFinYear,     &gFinYearCode,    &gAssessYearCode,
                           &gFvuJarName,  &gFvuVersion,  &gAppDir,         &gCsiFilePath,
                           &gTxtFilePath, &gErrHtmlPath, &gSalaryFormName })
        text->clear();
    for (bool *flag : { &gConsolidatedFile, &gNewFvuFormat, &gCsiRequired, &gCsiCancelled, &gCancelStatement,
                        &gPanForSalary, &gReasonsMode, &gChallanUpdated })
        *flag = false;
    for (QDate *date : { &gFileCreationDate, &gFinYearStart, &gQuarterStart, &gQuarterEnd, &gPeriodEnd })
        *date = QDate();
    gMinChallanSerial = 0;
    gSalaryRecCount = 0;
    gFileCount = 0;
    gBatchCount = 0;
    gBatchChallanTotal = platform::Currency();
    if (gDb.isOpen())
        gDb.close();
}

namespace {

// A calendar date in the year written as four digits; the empty date for anything else (the classic built
// these from day-first texts and failed on a year box that held no year).
QDate dateInYear(QStringView year, int month, int day)
{
    if (year.size() != 4)
        return QDate();
    for (QChar c : year) {
        // isDigit also accepts the digits of other scripts, so the second test narrows the text to
        // 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return QDate();
    }
    // "0000" passes the checks but still gives an invalid date, as QDate has no year 0.
    return QDate(year.toInt(), month, day);
}

QString wholeNumber(double value)
{
    // Rounding to an integer first avoids QString::number's format for doubles, which keeps six
    // significant digits and may use an exponent.
    return QString::number(std::llround(value));
}

} // namespace

void deriveFinancialYear(const QString &yearBoxText, const QString &quarterBoxText)
{
    if (yearBoxText.trimmed().isEmpty()) {
        gFinYear.clear();
        gFinYearCode.clear();
        gAssessYearCode.clear();
        gFinYearStart = QDate();
        return;
    }
    gFinYear = yearBoxText;
    gFinYearCode = yearBoxText.left(4) + yearBoxText.right(2);
    // The padding keeps a leading zero: "2007-2008" gives 8 + 1 = "9", then "09", and the code
    // becomes "200809".
    const QString nextYearTail = wholeNumber(platform::vbVal(yearBoxText.right(2)) + 1);
    gAssessYearCode = wholeNumber(platform::vbVal(yearBoxText.left(4)) + 1) + nextYearTail.rightJustified(2, u'0');
    // Needed although deriveQuarter sets it too, because that returns early on a blank quarter.
    gFinYearStart = dateInYear(QStringView(yearBoxText).left(4), 4, 1);
    deriveQuarter(quarterBoxText, yearBoxText);
}

void deriveQuarter(const QString &quarterBoxText, const QString &yearBoxText)
{
    gQuarter = quarterBoxText;
    // Emptied before the blank check, so that no dates of the previous quarter remain.
    gQuarterStart = QDate();
    gQuarterEnd = QDate();
    gPeriodEnd = QDate();
    if (quarterBoxText.trimmed().isEmpty())
        return;
    gFinYearStart = dateInYear(QStringView(yearBoxText).left(4), 4, 1);

    // These views point into gFinYear, which must not change while they are in use.
    const QStringView firstYear = QStringView(gFinYear).left(4);
    const QStringView lastYear = QStringView(gFinYear).right(4);
    if (gQuarter == QLatin1String("Q1")) {
        gQuarterStart = dateInYear(firstYear, 4, 1);
        gQuarterEnd = dateInYear(firstYear, 6, 30);
    } else if (gQuarter == QLatin1String("Q2")) {
        gQuarterStart = dateInYear(firstYear, 7, 1);
        gQuarterEnd = dateInYear(firstYear, 9, 30);
    } else if (gQuarter == QLatin1String("Q3")) {
        gQuarterStart = dateInYear(firstYear, 10, 1);
        gQuarterEnd = dateInYear(firstYear, 12, 31);
    } else {
        // The fourth quarter falls in the second calendar year: "2023-2024" gives 1 January to 31
        // March 2024.
        gQuarterStart = dateInYear(lastYear, 1, 1);
        gQuarterEnd = dateInYear(lastYear, 3, 31);
    }
    gPeriodEnd = gQuarterEnd;
}

} // namespace amendara
