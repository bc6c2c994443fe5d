#include "main/invalidpanreport.h"

#include "main/correction.h"
#include "main/settings.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QSaveFile>

namespace amendara {

using platform::db::Database;
using platform::db::Statement;

QString invalidPanReportPath()
{
    return platform::ProgramFolder::file(QStringLiteral("InValidPAN.xls"));
}

QString invalidPanReportCell(const QString &value)
{
    if (value.isEmpty())
        return QString();
    QString cell = value;
    // A TAB, CR or LF would start another cell or line; NUL and the other control characters are no text a
    // cell can show, and a spreadsheet may skip them before it looks for a formula. All become blanks.
    for (QChar &c : cell) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    // Spreadsheets skip leading blanks before they look for a formula.
    const QString start = cell.trimmed().left(1);
    if (start == u"=" || start == u"+" || start == u"-" || start == u"@")
        cell.prepend(u'\'');
    return cell;
}

QString invalidPanRowsSql()
{
    // The added row of the same DocNo is looked up by DocNo alone ("+" keeps the mode's index out): found
    // through the index on the mode, each unknown PAN would walk every added row, and a statement with
    // thousands of added deductees would take minutes.
    return QStringLiteral("FROM Tran WHERE IsPanValid = 0"
                          " AND NOT EXISTS (SELECT 1 FROM RTran WHERE RTran.DocNo = Tran.DocNo AND +RTran.Mode = %1)")
        .arg(modeSql(CorrectionMode::Added));
}

qint64 countInvalidPans(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) ") + invalidPanRowsSql()).toLongLong();
}

namespace {
// The name and PAN of each row of the report, in row order.
Statement invalidPanRows(Database &db)
{
    return db.prepare(QStringLiteral("SELECT PartyName, Pan ") + invalidPanRowsSql()
                      + QStringLiteral(" ORDER BY Tran.rowid"));
}
} // namespace

bool writeInvalidPanReport(Database &db, const QString &path)
{
    Statement rows = invalidPanRows(db);
    return writeInvalidPanReport(rows, path);
}

bool writeInvalidPanReport(Statement &rows, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The report names deductees and their PANs: only the user may read it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    platform::Latin1LineWriter out(&file);
    out.writeLine(QStringLiteral("PartyName\tPAN"));
    while (rows.next())
        out.writeLine(invalidPanReportCell(rows.text(0)) + u'\t' + invalidPanReportCell(rows.text(1)));
    if (!out.ok()) {
        file.cancelWriting();
        return false;
    }
    return platform::commitComplete(file);
}

void writeAndOpenInvalidPanReport(Statement &rows, QWidget *parent)
{
    namespace ui = platform::ui;
    const QString path = invalidPanReportPath();
    const QString where = QDir::toNativeSeparators(path);
    if (!writeInvalidPanReport(rows, path)) {
        ui::msgBox(QStringLiteral("The list could not be written to %1.").arg(where), ui::OkOnly, ui::Exclamation,
                   QStringLiteral("Amendara"), parent);
        return;
    }
    if (!platform::shell::openPath(path))
        ui::msgBox(QStringLiteral("No program could open the list. It was written to %1.").arg(where), ui::OkOnly,
                   ui::Information, QStringLiteral("Amendara"), parent);
}

void ReportInvalidPans(QWidget *parent)
{
    namespace ui = platform::ui;
    try {
        // Once the main window has been closed on the statement, the list was offered before.
        Statement version = gDb.prepare(QStringLiteral("SELECT CorrectionsMadeDate FROM VersionInfo"));
        if (!version.next() || !version.isNull(0))
            return;
        const qint64 count = countInvalidPans(gDb);
        if (count <= 0)
            return;
        if (ui::msgBox(QString::number(count)
                           + QStringLiteral(" PAN's not found in Income Tax Database. Do you want to see the list of "
                                            "such records ?"),
                       ui::YesNo, ui::Question, QStringLiteral("Amendara"), parent)
            != ui::Yes)
            return;
        Statement rows = invalidPanRows(gDb);
        writeAndOpenInvalidPanReport(rows, parent);
    } catch (const platform::db::Error &) {
        // A statement database of an older layout (no IsPanValid, no CorrectionsMadeDate) has no report.
    }
}

} // namespace amendara
