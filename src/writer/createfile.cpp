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
#include <QScopeGuard>
#include <optional>
#include <thread>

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
QString quickCheckProblem(platform::db::Database &db)
{
    try {
        platform::db::Statement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        return check.next() ? check.text(0) : QString();
    } catch (const platform::db::Error &e) {
        return e.message();
    }
}

// The quick check reads the whole statement database, the records only the corrected rows: the check runs on
// a connection of its own beside the build, and the file takes its name only once the check has passed. A
// database that another connection holds in a write, or that a second connection cannot open for a reason
// other than damage, is checked on the build's own connection when the records are written.
class SoundnessCheck
{
public:
    explicit SoundnessCheck(platform::db::Database &db)
        : m_db(db)
    {
        if (db.inTransaction()) {
            m_inline = true;
            return;
        }
        m_thread = std::thread([this, beside = db.beside()] {
            platform::db::Database reader;
            try {
                reader.open(beside);
            } catch (const platform::db::Error &e) {
                if (platform::db::isDamaged(e.code()))
                    m_problem = e.message();
                else
                    m_inline = true;
                return;
            }
            m_problem = quickCheckProblem(reader);
        });
    }
    ~SoundnessCheck() { wait(); }
    SoundnessCheck(const SoundnessCheck &) = delete;
    SoundnessCheck &operator=(const SoundnessCheck &) = delete;

    // Whether the database is damaged; waits for the check.
    bool damaged()
    {
        wait();
        if (m_inline) {
            m_problem = quickCheckProblem(m_db);
            m_inline = false;
        }
        return m_problem != QLatin1String("ok");
    }
    // The user's message of a damaged database.
    static WriteError damage()
    {
        // The engine's list of damaged pages means nothing to the user: one sentence says what to do.
        return WriteError(QStringLiteral("The correction file could not be created: the statement database is "
                                         "damaged. Restore it from its backup or load the consolidated file again."));
    }

private:
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    platform::db::Database &m_db;
    std::thread m_thread;
    bool m_inline = false; // the check is left to the build's own connection
    QString m_problem;
};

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
                                      const QString &programFolder, const WritingNotice &writing)
{
    CreateFileResult result;
    gBatchCount = 0;
    std::optional<SoundnessCheck> check;
    // A failure met while the check ran is told as the damage when the check finds the database damaged.
    const auto refuse = [&check](const QString &message, bool failure) {
        gBatchCount = 0;
        if (check && check->damaged())
            msgBox(SoundnessCheck::damage().message(), platform::ui::OkOnly, platform::ui::Critical);
        else if (failure)
            showFailure(message);
        else
            msgBox(message, platform::ui::OkOnly, platform::ui::Critical);
    };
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
        check.emplace(db);
        const DeductorRow deductor = readDeductorRow(db, ctx.cancelStatement);
        const OutputPaths paths = outputPaths(programFolder, deductor.value("coname"), deductor.value("Tan"), ctx);
        if (!platform::makePrivateFolders(programFolder, paths.formFolder)) {
            refuse(QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(paths.formFolder)),
                   true);
            return result;
        }

        // The file is written under a temporary name and takes its own name only when it is complete.
        QSaveFile file(paths.txtPath);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(platform::PrivateFileMode)) {
            refuse(file.errorString(), true);
            return result;
        }
        platform::Latin1LineWriter out(&file);
        CorrectionWriter writer(db, ctx, deductor, [&](QStringView line) {
            if (!out.writeLine(line))
                throw WriteError(
                    QStringLiteral("The correction file could not be created.\n\n%1").arg(file.errorString()));
        });
        {
            if (writing)
                writing(true);
            // The end of the writing is told also when it fails, before the failure is.
            const auto ended = qScopeGuard([&writing] {
                if (writing)
                    writing(false);
            });
            writer.write(plan);
        }
        if (check->damaged())
            throw SoundnessCheck::damage();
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
        refuse(e.message(), false);
        return CreateFileResult();
    } catch (const platform::db::Error &e) {
        refuse(e.message(), true);
        return CreateFileResult();
    } catch (const std::exception &e) {
        refuse(QString::fromLocal8Bit(e.what()), true);
        return CreateFileResult();
    }
    msgBox(QStringLiteral("File Successfully Created"), platform::ui::OkOnly);
    return result;
}

} // namespace amendara::writer
