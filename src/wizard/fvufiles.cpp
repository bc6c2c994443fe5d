/*
 * Turns the caret-separated lines of statement files into checked summaries and list rows, picking
 * each value by its position in the split line. The regular file is read first, because its form,
 * years, quarter and TAN are what a revised file is compared with. The TAN is handed from one
 * revised check to the next by reference, so those checks must run in file order. Failures are
 * reported through flags and messages in the results, not by exceptions.
 */
#include "wizard/fvufiles.h"

#include "platform/text.h"
#include "wizard/wizardtext.h"

namespace amendara::wizard {

namespace {

// Index i of a split line (0 is the line number), empty past its end.
QString at(const QStringList &f, int i)
{
    // Short lines therefore read as empty values, and the tests below can look at high indexes
    // before or after a field count has failed.
    return i < f.size() ? f.at(i) : QString();
}
// The record type of a statement line (index 1), read without cutting the whole line: the lists look at every
// line of a file that can hold a great many deductee records.
QStringView recordType(QStringView line)
{
    // For "2^BH^1" the carets are at 1 and 4, giving "BH". The view points into the caller's line
    // and must not outlive it.
    const qsizetype start = line.indexOf(u'^');
    if (start < 0)
        return {};
    const qsizetype end = line.indexOf(u'^', start + 1);
    return end < 0 ? line.mid(start + 1) : line.mid(start + 1, end - start - 1);
}
int highestIndex(const QStringList &f)
{
    // One less than the field count, since index 0 is counted: a 16-field header gives 15.
    return int(f.size()) - 1;
}

// Matched exactly, so "26q" does not pass.
const QStringList kForms { QStringLiteral("24Q"), QStringLiteral("26Q"), QStringLiteral("27Q"),
                           QStringLiteral("27EQ") };
const QStringList kQuarters { QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4") };
const QStringList kCorrectionTypes { QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
                                     QStringLiteral("C5"), QStringLiteral("C9") };

// Values not yet read stay empty but keep their commas.
QString summary(const QString &finYear, const QString &formNo, const QString &quarter, const QString &tan,
                const QString &name)
{
    return finYear + u',' + formNo + u',' + quarter + u',' + tan + QStringLiteral(", ") + name;
}

} // namespace

QString RegularSummary::caption() const
{
    return summary(finYear, formNo, quarter, tan, deductorName);
}

QString RevisedCheck::caption() const
{
    return summary(finYear, formNo, quarter, tan, deductorName);
}

bool RevisedCheck::differsFrom(const RegularSummary &regular) const
{
    // The assessment year is not compared. A revised file whose batch header was never reached has
    // empty values here, so it differs from any regular file that was read.
    return formNo != regular.formNo || finYear != regular.finYear || quarter != regular.quarter;
}

RegularSummary readRegularFvu(const QStringList &lines, bool checkFirstChallan)
{
    RegularSummary s;
    if (lines.isEmpty())
        return s;
    const QStringList fh = platform::splitCaret(lines.at(0));
    // Either stamp field is enough; the header fails only when both are empty.
    if (highestIndex(fh) != 15 || at(fh, 1) != QLatin1String("FH") || at(fh, 3) != QLatin1String("R")
        || at(fh, 7).isEmpty() || (at(fh, 9).isEmpty() && at(fh, 10).isEmpty())) {
        s.failed = true;
        return s;
    }
    s.headerRead = true;
    s.tan = at(fh, 7);
    // A file with a header alone is no failure: batchRead stays false, so callers must look at it
    // before using the batch values.
    if (lines.size() < 2)
        return s;
    const QStringList bh = platform::splitCaret(lines.at(1));
    if (highestIndex(bh) != 52 || at(bh, 1) != QLatin1String("BH") || !kForms.contains(at(bh, 4))
        || at(bh, 15) != QLatin1String("200607") || at(bh, 16) != QLatin1String("200506")
        || !kQuarters.contains(at(bh, 17)) || at(bh, 52).isEmpty()) {
        s.failed = true;
        return s;
    }
    s.batchRead = true;
    s.assessYear = at(bh, 15);
    s.finYear = at(bh, 16);
    s.formNo = at(bh, 4);
    s.quarter = at(bh, 17);
    // Taken as it stands; an empty name does not fail the batch.
    s.deductorName = at(bh, 18);
    if (!checkFirstChallan || lines.size() < 3)
        return s;
    const QStringList cd = platform::splitCaret(lines.at(2));
    // The summary already read is kept when this fails, so batchRead can be true together with
    // failed.
    if (highestIndex(cd) != 38 || at(cd, 1) != QLatin1String("CD") || at(cd, 38).isEmpty())
        s.failed = true;
    return s;
}

RevisedCheck checkRevisedFvu(const QStringList &lines, const QString &assessYear, const QString &finYear,
                             QString &currentTan, const QString &formNo, const QString &quarter)
{
    // The header's tests all run, while a batch header stops at its first failure. Records other
    // than batch headers are passed over.
    RevisedCheck r;
    int expectedBatches = 0;
    int batchesRead = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringList f = platform::splitCaret(lines.at(n));
        if (n == 0) {
            // Every test of the header runs; a later reason replaces an earlier one.
            r.tan = at(f, 7);
            auto fail = [&r](const QString &message = QString()) {
                r.failed = true;
                if (!message.isEmpty())
                    r.message = message;
            };
            if (highestIndex(f) != 15)
                fail();
            if (at(f, 1) != QLatin1String("FH"))
                fail();
            if (at(f, 3) != QLatin1String("C"))
                fail(QStringLiteral("Select the Revised fvu file"));
            if (at(f, 7).isEmpty() || at(f, 7) != currentTan)
                fail();
            if (at(f, 9).isEmpty() && at(f, 10).isEmpty())
                fail(QStringLiteral("Select the fvu file & not the txt file"));
            // The batch count is a 16-bit number; a header without one announces nothing readable.
            bool ok = isNumeric(at(f, 8));
            // A non-numeric count gives 0, which equals batchesRead at the foot of the loop, so
            // reading ends with the header and the batch values stay empty.
            const qint16 batches = ok ? platform::vbCInt(platform::vbVal(at(f, 8)), &ok) : 0;
            if (!ok)
                fail();
            expectedBatches = batches;
        } else if (at(f, 1) == QLatin1String("BH")) {
            ++batchesRead;
            // Stored before any test, so that the caption and differsFrom can show what the file
            // holds even when it is rejected.
            r.assessYear = at(f, 15);
            r.finYear = at(f, 16);
            r.deductorName = at(f, 18);
            r.formNo = at(f, 4);
            r.quarter = at(f, 17);
            // A header failure takes effect only here, once the first batch's values are stored;
            // its message is kept.
            if (r.failed)
                break;
            auto stop = [&r](const QString &message = QString()) {
                r.failed = true;
                if (!message.isEmpty())
                    r.message = message;
            };
            if (highestIndex(f) != 52) {
                stop();
                break;
            }
            if (at(f, 4) != formNo) {
                stop(QStringLiteral("Select the same Quarter file"));
                break;
            }
            if (!kCorrectionTypes.contains(at(f, 5))) {
                stop();
                break;
            }
            if (at(f, 15) != assessYear) {
                stop(QStringLiteral("Select the same Accounting year file"));
                break;
            }
            if (at(f, 16) != finYear) {
                stop(QStringLiteral("Select the same Financial year file"));
                break;
            }
            if (at(f, 17) != quarter || at(f, 52).isEmpty()) {
                stop();
                break;
            }
            if (at(f, 5) != QLatin1String("C1")) {
                // A batch other than C1 carries the TAN on and may change it.
                if (at(f, 11) != currentTan || at(f, 12).isEmpty()) {
                    stop();
                    break;
                }
                // With A as current TAN, a batch naming A as old and B as new makes it B, and the
                // next such batch must name B as old. The change reaches the caller at once and
                // stays even if a later batch fails.
                currentTan = at(f, 12);
            }
        }
        // With two batches announced, reading stops at the second batch header and the records
        // after it are not split.
        if (batchesRead == expectedBatches)
            break;
    }
    return r;
}

std::optional<QStringList> readFvuLines(const QString &path, QString *error)
{
    platform::Latin1LineReader reader(path);
    if (!reader.open()) {
        // Written only on failure, and may be null. A file that opens but is empty gives an empty
        // list, not nullopt.
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    return lines;
}

bool hasFvuExtension(const QString &path)
{
    // No dot is looked for, and blanks around the path are ignored.
    return path.trimmed().right(3).toUpper() == QLatin1String("FVU");
}

QString fvuProblemMessage(bool regularFailed, const QList<bool> &revisedFailed)
{
    QString list = regularFailed ? QStringLiteral("Regular FVU file") : QString();
    for (qsizetype i = 0; i < revisedFailed.size(); ++i) {
        if (!revisedFailed.at(i))
            continue;
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        // Numbered by box from 1: flags true, false, true name files 1 and 3.
        list += QStringLiteral("Revised FVU file %1").arg(i + 1);
    }
    if (list.isEmpty())
        return QString();
    return QStringLiteral("Can't import. Problem exists in ") + list + QStringLiteral(". Pls select Valid fvu files");
}

QString fvuDate(const QString &ddmmyyyy)
{
    // "05072005" becomes "05/07/2005"; an empty field becomes "//".
    return ddmmyyyy.mid(0, 2) + u'/' + ddmmyyyy.mid(2, 2) + u'/' + ddmmyyyy.right(4);
}

QList<QStringList> fvuChallanRows(const QStringList &lines)
{
    QList<QStringList> rows;
    for (const QString &line : lines) {
        // The type is tested before the line is split, so deductee records cost no split here.
        if (recordType(line) != QLatin1String("CD"))
            continue;
        const QStringList f = platform::splitCaret(line);
        rows << QStringList { at(f, 3),  at(f, 20), at(f, 26), fvuDate(at(f, 17)), at(f, 11), at(f, 15),
                              at(f, 21), at(f, 22), at(f, 23), at(f, 24),          at(f, 25), at(f, 35) };
    }
    return rows;
}

QList<QStringList> fvuDeducteeRows(const QStringList &lines, qint64 serial)
{
    QList<QStringList> rows;
    bool inChallan = false;
    for (const QString &line : lines) {
        const QStringView type = recordType(line);
        if (type == QLatin1String("CD")) {
            // The next challan record ends the wanted one, so a later challan with the same serial
            // adds nothing.
            if (inChallan)
                break;
            // Serials are compared as whole numbers, not as text. A serial that is not found
            // leaves the list empty.
            inChallan = qint64(platform::vbVal(at(platform::splitCaret(line), 3))) == serial;
        } else if (type == QLatin1String("DD") && inChallan) {
            const QStringList f = platform::splitCaret(line);
            rows << QStringList { at(f, 4),           at(f, 9),  at(f, 12), at(f, 21), at(f, 16),
                                  at(f, 7),           at(f, 13), at(f, 14), at(f, 15), fvuDate(at(f, 22)),
                                  fvuDate(at(f, 23)), at(f, 25), at(f, 29) };
        }
    }
    return rows;
}

} // namespace amendara::wizard
