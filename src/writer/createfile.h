#pragma once
// One build of the correction statement file, as "Create zEza File" asks for it: choose the batches, name and
// create the output folder, write the file under a temporary name and put it in place only when it is
// complete, then do the result window's per-build bookkeeping. Messages go through the platform message box.

#include "writer/correctionwriter.h"

#include <QString>
#include <functional>

namespace amendara::writer {

// Where one statement's correction file and the validation utility's outputs lie.
struct OutputPaths
{
    QString companyFolder; // <program folder>/<company><FY>
    QString revisedFolder; // company folder + "/Revised"
    QString formFolder; // revised folder + "/<form>"
    QString txtPath; // <form>C<quarter>.txt
    QString errHtmlPath; // <form>C<quarter>err.Html
    QString errPath; // <form>C<quarter>.err
    QString htmlPath; // <form>C<quarter>.Html
    QString fvuPath; // <form>C<quarter>.fvu
    QString form27APath; // 27A_<TAN>_<form>_<quarter>_<FY>.pdf
};
OutputPaths outputPaths(const QString &programFolder, const QString &companyName, const QString &tan,
                        const StatementContext &ctx);

// The statement settings of the open statement, as the writer reads them.
StatementContext statementContextFromSettings();

struct CreateFileResult
{
    int batchCount = 0; // 0: nothing was written
    OutputPaths paths;
    Form27ASummary summary;
};

// Told with true when the records of the file begin to be written, with false once the writing has ended,
// complete or not, before any message about it.
using WritingNotice = std::function<void(bool writing)>;

// Builds the correction file of the statement open in `db`, after the database has passed its quick check.
// The new file replaces an earlier one only when complete. On success the file is in place and gBatchCount,
// gTxtFilePath, gErrHtmlPath, gDeductorStatus, gBatchChallanTotal, gCsiRequired and gChallanUpdated are set;
// on any failure the user is told why, no file is left behind and gBatchCount is 0.
CreateFileResult createCorrectionFile(platform::db::Database &db, const StatementContext &ctx,
                                      const QString &programFolder, const WritingNotice &writing = {});

// Removes the outputs of an earlier build that a new statement file does not replace (the error and response
// reports, the validated file); the ".err" file stays. A failure is shown and the build goes on.
void deleteOldOutputFiles(const OutputPaths &paths);

} // namespace amendara::writer
