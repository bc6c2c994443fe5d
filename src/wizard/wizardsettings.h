#pragma once
// The statement wizard's settings: the statement it prepares (form, year, quarter), the statement files and the
// workbook it verified, and what its steps hand on to one another. They are the wizard's own: the wizard never
// reads or changes the settings of the statement open in the main window, and keeps its own database handle.

#include "platform/db/database.h"
#include "platform/text.h"
#include "workbook/workbook.h"

#include <QDate>
#include <QString>
#include <memory>

namespace amendara::wizard {

struct Settings
{
    // --- Start screen -----------------------------------------------------------------------------------
    bool errorRowsOnly = false; // the challan step keeps only the rows that carry an error in its grid
    bool excelInput = false; // Verify takes the workbook route; nothing in the program sets it

    // --- The regular statement file and the revised ones (statement-file route) -----------------------
    QString fvuTan; // TAN of the regular file's header
    QString fvuCurrentTan; // the TAN the next revised batch must carry
    QString fvuAssessYear; // "200607"
    QString fvuFinYear; // "200506"
    QString fvuFormNo; // "24Q", "26Q", "27Q" or "27EQ"
    QString fvuQuarter; // "Q1".."Q4"
    QString fvuDeductorName;
    int fileCount = 0; // 1 plus the revised files given
    QString fvuFilePath; // the regular file, once verified

    // --- The statement of the workbook (workbook route) -----------------------------------------------
    QString formNo; // the wizard's form codes "26", "27", "24" or "27E"
    QString quarter; // "Q1".."Q4"
    QString finYearCode; // "200506"
    QString assessYearCode; // "200607"
    QDate quarterStart;
    QDate periodEnd;
    QString govtDeductorType; // "O" for the deductor kind "Others", else "C"
    QString excelFilePath; // the workbook
    QString errFilePath; // the error listing beside it ("<base name>Err.xls")
    bool challanViaDao = false; // the challan step reads the CHALLAN sheet as records (skipping empty serials)
    std::shared_ptr<const workbook::Workbook> workbook; // the verified workbook, read whole
    const workbook::Sheet *challanSheet = nullptr;
    const workbook::Sheet *deducteeSheet = nullptr;
    const workbook::Sheet *deductorSheet = nullptr;
    const workbook::Sheet *salarySheet = nullptr; // form "24" only

    // --- Challan step -----------------------------------------------------------------------------------
    platform::Currency batchChallanTotal; // running total of the challans read; the step never resets it
    // The working database, left open by the challan step for the steps after it; the wizard's own handle.
    std::unique_ptr<platform::db::Database> database;
};

// The wizard's one set of settings for the run.
Settings &settings();
// Back to the values at program start (the workbook released).
void resetSettings();

} // namespace amendara::wizard

namespace amendara::wizard {
// The wizard's Cancel: releases what the wizard holds (its workbook, its working database), whatever of it was
// ever opened, then ends the program.
void cancelWizard();
} // namespace amendara::wizard
