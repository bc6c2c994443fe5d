#include "main/createchecks.h"

#include "main/correction.h"
#include "main/settings.h"
#include "main/statementkind.h"
#include "platform/text.h"

namespace amendara {

namespace {

using platform::ui::MsgIcon;

bool hasRow(platform::db::Database &db, const QString &sql)
{
    return db.prepare(sql).next();
}

// A column of the deductor row in force: the corrected row when RParameter has one, else the submitted
// row; null reads as empty. Returns false when neither table has a row.
bool deductorValueInForce(platform::db::Database &db, const char *column, QString *value)
{
    for (const char *table : { "RParameter", "Parameter" }) {
        platform::db::Statement row
            = db.prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(QLatin1String(column), QLatin1String(table)));
        if (row.next()) {
            *value = row.isNull(0) ? QString() : row.text(0);
            return true;
        }
    }
    value->clear();
    return false;
}

CreateCheckResult refuse(CreateCheckResult r, int step, const QString &text, MsgIcon icon,
                         const QString &title = QString(),
                         CreateCheckResult::Focus focus = CreateCheckResult::FocusNone)
{
    r.outcome = CreateCheckResult::Refused;
    r.step = step;
    r.messages << CreateMessage { text, icon, title };
    r.focus = focus;
    return r;
}

} // namespace

CreateCheckResult runCreateChecks(const CreateSnapshot &boxes, platform::db::Database &db)
{
    using R = CreateCheckResult;
    using platform::ui::Critical;
    using platform::ui::Exclamation;
    using platform::ui::Information;
    const QString zEza = QStringLiteral("zEza");
    const StatementKind &kind = boxes.kind;
    const int year = kind.year;

    R r;
    r.writer = kind.olderScreens() ? R::OlderWriter : R::NewerWriter;

    if (boxes.prnNo.isEmpty())
        return refuse(r, 1, QStringLiteral("PRN No cannot be Empty"), Exclamation, QString(), R::FocusPrnNo);
    if (boxes.dateEmpty)
        return refuse(r, 2, QStringLiteral("File Creation date cannot be empty"), Exclamation, QString(), R::FocusDate);
    if (!boxes.date.isValid())
        return refuse(r, 3, QStringLiteral("Invalid Date"), Exclamation, QString(), R::FocusDate);
    // Today passes: the date is compared with the current date and time.
    if (boxes.date.startOfDay() > boxes.now)
        return refuse(r, 4, QStringLiteral("Invalid Date"), Exclamation, QString(), R::FocusDate);

    if (hasRow(db, QStringLiteral("SELECT 1 FROM Challan WHERE PaidBy IS NULL OR PaidBy = '' LIMIT 1"))) {
        r.messages << CreateMessage {
            QStringLiteral("Challans where book entry is blank are being treated as challans paid through bank."),
            Information, QString()
        };
    }

    // Book-entry challans need the AIN from 2013-14 on. No deductor row at all means no AIN either.
    if (year >= 2013 && hasRow(db, QStringLiteral("SELECT 1 FROM RChallan WHERE PaidBy = 'Y' LIMIT 1"))) {
        QString ainNo;
        deductorValueInForce(db, "AINNo", &ainNo);
        if (ainNo.isEmpty())
            return refuse(r, 6, QStringLiteral("Please update AIN number."), Exclamation, zEza);
    }

    // An added nil challan needs at least one deductee row.
    if (boxes.hasCorrections
        && hasRow(db,
                  QStringLiteral("SELECT c.Period FROM RChallan c LEFT JOIN RTran t ON c.Period = t.Period"
                                 " WHERE c.NilChln = 'Y' AND c.zEzaMode = %1"
                                 " AND (t.Mode <> %2 OR t.Mode IS NULL) AND t.Period IS NULL LIMIT 1")
                      .arg(modeSql(CorrectionMode::Added), modeSql(CorrectionMode::Deleted))))
        return refuse(r, 7, QStringLiteral("Nil challan(s)/transfer voucher(s) the Transaction is mandatory."),
                      Exclamation, zEza);

    r.cancelStatement = boxes.cancel;

    // An old deductor category must be replaced first; the user presses the button again afterwards.
    if ((boxes.deductorStatus == QLatin1String("O") || boxes.deductorStatus == QLatin1String("C")) && !boxes.cancel) {
        r.tan = boxes.tan;
        r.outcome = R::ChooseDeductor;
        r.step = 9;
        r.messages << CreateMessage { QStringLiteral("Please select new deductor type before proceeding"),
                                      platform::ui::NoIcon, QString() };
        return r;
    }

    QString tanRegNo;
    if (deductorValueInForce(db, "TANRegNo", &tanRegNo) && tanRegNo.size() != 10)
        return refuse(r, 10, QStringLiteral("Please enter Responsible Person PAN number in Deductor"), Exclamation);

    r.receipt = R::Receipt { boxes.prnNo, boxes.prevPrnNo, boxes.date };

    // Added challans are accepted only for the categories "S" and "A" and only up to 2012-13.
    const bool categoryMayAdd
        = boxes.deductorStatusNew == QLatin1String("S") || boxes.deductorStatusNew == QLatin1String("A");
    if ((!categoryMayAdd || year >= 2013)
        && hasRow(
            db,
            QStringLiteral("SELECT 1 FROM RChallan WHERE zEzaMode = %1 LIMIT 1").arg(modeSql(CorrectionMode::Added))))
        return refuse(r, 12,
                      QStringLiteral("Addition of new Challans in Correction Statement(s) has been discontinued."),
                      Critical);

    r.outcome = R::Write;
    r.step = 0;
    return r;
}

void applyCreateSettings(const CreateCheckResult &result)
{
    if (result.cancelStatement)
        gCancelStatement = *result.cancelStatement;
    if (result.tan)
        gTan = *result.tan;
    if (result.receipt) {
        gPrnNo = result.receipt->prnNo;
        gPrevPrnNo = result.receipt->prevPrnNo;
        gFileCreationDate = result.receipt->fileCreationDate;
    }
}

} // namespace amendara
