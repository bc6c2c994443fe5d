#include "writer/createfile.h"

#include "main/settings.h"
#include "platform/privatefiles.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"
#include "writer/buildbookkeeping.h"
#include "writer/recordformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace amendara::writer {

using platform::ui::msgBox;

OutputPaths outputPaths(const QString &programFolder, const QString &companyName, const QString &tan,
                        const StatementContext &ctx)
{
    OutputPaths p;
    // The company name comes from the statement: it names one folder right below the program folder.
    p.companyFolder = programFolder + QLatin1Char('/') + safeFolderName(companyName) + ctx.finYearCode;
    p.revisedFolder = p.companyFolder + QStringLiteral("/Revised");
    p.formFolder = p.revisedFolder + QLatin1Char('/') + ctx.formNo;
    const QString base = p.formFolder + QLatin1Char('/') + ctx.formNo + QLatin1Char('C') + ctx.quarter;
    p.txtPath = base + QStringLiteral(".txt");
    p.errHtmlPath = base + QStringLiteral("err.Html");
    p.errPath = base + QStringLiteral(".err");
    p.htmlPath = base + QStringLiteral(".Html");
    p.fvuPath = base + QStringLiteral(".fvu");
    p.form27APath = p.formFolder + QStringLiteral("/27A_") + safeFolderName(platform::vbTrim(tan).toUpper())
        + QLatin1Char('_') + ctx.formNo + QLatin1Char('_') + ctx.quarter + QLatin1Char('_') + ctx.finYearCode
        + QStringLiteral(".pdf");
    return p;
}

StatementContext statementContextFromSettings()
{
    StatementContext ctx;
    ctx.formNo = gFormNo;
    ctx.quarter = gQuarter;
    ctx.finYearCode = gFinYearCode;
    ctx.assessYearCode = gAssessYearCode;
    ctx.paramYear = gParamYear;
    ctx.prnNo = gPrnNo;
    ctx.prevPrnNo = gPrevPrnNo;
    ctx.fhField15 = gFhField15;
    ctx.fileCreationDate = gFileCreationDate;
    ctx.cancelStatement = gCancelStatement;
    return ctx;
}

void deleteOldOutputFiles(const OutputPaths &paths)
{
    for (const QString &path : { paths.errHtmlPath, paths.htmlPath, paths.fvuPath }) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            msgBox(file.errorString(), platform::ui::OkOnly);
            return;
        }
    }
}

namespace {
void showFailure(const QString &reason)
{
    msgBox(QStringLiteral("The correction file could not be created.\n\n%1").arg(reason), platform::ui::OkOnly,
           platform::ui::Critical);
}

bool isStatementForm(const QString &form)
{
    return form == u"24Q" || form == u"26Q" || form == u"27Q" || form == u"27EQ";
}

// A damaged page may lie where the build reads nothing; a file written from such a database could carry
// anything. The engine's quick check reads every page.
void requireSoundDatabase(platform::db::Database &db)
{
    QString problem;
    try {
        platform::db::Statement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        if (check.next())
            problem = check.text(0);
    } catch (const platform::db::Error &e) {
        problem = e.message();
    }
    // The engine's list of damaged pages means nothing to the user: one sentence says what to do.
    if (problem != QLatin1String("ok"))
        throw WriteError(QStringLiteral("The correction file could not be created: the statement database is damaged. "
                                        "Restore it from its backup or load the consolidated file again."));
}

// Deductee corrections with reason "A" need the certificate number issued by the assessing officer.
void noticeMissingCertificates(platform::db::Database &db, const StatementContext &ctx)
{
    if (ctx.finYearCode.left(4) < QLatin1String("2013")
        || !db.columnExists(QStringLiteral("RTran"), QStringLiteral("RCertNo")))
        return;
    const qint64 count
        = db.scalar(QStringLiteral("SELECT count(*) FROM RTran WHERE SplSection = 'A' AND RCertNo IS NULL"))
              .toLongLong();
    if (count > 0)
        msgBox(QString::number(count)
                   + QStringLiteral(" deductee(s) have blank [Certificate No.by AO] for Reason for Non. Ded. = 'A'"),
               platform::ui::OkOnly, platform::ui::Information, QStringLiteral("Amendara"));
}
} // namespace

CreateFileResult createCorrectionFile(platform::db::Database &db, const StatementContext &ctx,
                                      const QString &programFolder)
{
    CreateFileResult result;
    gBatchCount = 0;
    try {
        const BatchPlan plan = planBatches(db, ctx);
        noticeMissingCertificates(db, ctx);
        if (plan.count() == 0) {
            msgBox(QStringLiteral("No Changes has been made.Cannot Create zEza File"), platform::ui::OkOnly,
                   platform::ui::Exclamation);
            return result;
        }
        // The form names a folder below "Revised": only the four forms may.
        if (!isStatementForm(ctx.formNo))
            throw WriteError(QStringLiteral("The correction file could not be created: the form \"%1\" is not "
                                            "24Q, 26Q, 27Q or 27EQ.")
                                 .arg(cleanFieldText(ctx.formNo)));
        requireSoundDatabase(db);
        const DeductorRow deductor = readDeductorRow(db, ctx.cancelStatement);
        const OutputPaths paths = outputPaths(programFolder, deductor.value("coname"), deductor.value("Tan"), ctx);
        if (!platform::makePrivateFolders(programFolder, paths.formFolder)) {
            showFailure(
                QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(paths.formFolder)));
            return result;
        }

        // The file is written under a temporary name and takes its own name only when it is complete.
        QSaveFile file(paths.txtPath);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(platform::PrivateFileMode)) {
            showFailure(file.errorString());
            return result;
        }
        platform::Latin1LineWriter out(&file);
        CorrectionWriter writer(db, ctx, deductor, [&](QStringView line) {
            if (!out.writeLine(line))
                throw WriteError(
                    QStringLiteral("The correction file could not be created.\n\n%1").arg(file.errorString()));
        });
        writer.write(plan);
        // The new file replaces the old one in a single step: until then the old file stands, whatever fails.
        if (!platform::commitComplete(file)) {
            showFailure(file.errorString());
            return result;
        }
        // The reports and the validated file of an earlier build would not match the new file.
        deleteOldOutputFiles(paths);

        result.batchCount = plan.count();
        result.paths = paths;
        result.summary = writer.summary();
        gBatchCount = plan.count();
        gTxtFilePath = paths.txtPath;
        gErrHtmlPath = paths.errHtmlPath;
        gDeductorStatus = deductor.value("Status");
        gBatchChallanTotal = writer.batchChallanTotal();
        // A cancellation ends the deductor corrections, but only once its file is in place: a build that
        // fails keeps them.
        if (ctx.cancelStatement)
            db.exec(QStringLiteral("DELETE FROM RParameter"));
        runBuildBookkeeping(db, !ctx.olderLayout());
        if (writer.csiRequired())
            gCsiRequired = true;
        gChallanUpdated = writer.challanUpdated();
    } catch (const WriteError &e) {
        gBatchCount = 0;
        msgBox(e.message(), platform::ui::OkOnly, platform::ui::Critical);
        return CreateFileResult();
    } catch (const platform::db::Error &e) {
        gBatchCount = 0;
        showFailure(e.message());
        return CreateFileResult();
    } catch (const std::exception &e) {
        gBatchCount = 0;
        showFailure(QString::fromLocal8Bit(e.what()));
        return CreateFileResult();
    }
    msgBox(QStringLiteral("File Successfully Created"), platform::ui::OkOnly);
    return result;
}

} // namespace amendara::writer
