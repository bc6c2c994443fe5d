#include "main/loaderidentity.h"

#include <QFile>

namespace amendara::loader {

ValidationUtility chooseValidationUtility(int startYear, const QString &versionText)
{
    if (startYear <= 2009)
        return { QStringLiteral("\\valid2183.Jar"), QStringLiteral("2.1873"), platform::vbVal(versionText) > 2.126 };
    return { QStringLiteral("\\Valid87.Jar"), QStringLiteral("8.7"), true };
}

QString StatementIdentity::finYearCode() const
{
    return finYear.left(4) + finYear.right(2);
}

int StatementIdentity::quarterNumber() const
{
    return int(platform::vbVal(QStringView(quarter).mid(1)));
}

namespace {

// Characters that cannot stand in a file name, or would lead out of the program folder.
bool isPlainNamePart(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || QStringView(u"\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

// The first four characters of the year field as the starting year; anything but a number is bad input.
int startingYear(QStringView yearField)
{
    const QStringView t = yearField.left(4).trimmed();
    bool ok = !t.isEmpty();
    for (QChar c : t)
        ok = ok && c.isDigit() && c.unicode() < 0x80;
    if (!ok)
        throw BadInput(QStringLiteral("the financial year \"%1\" does not start with a year").arg(yearField), 0, 17);
    return t.toInt();
}

// A TAN is four letters, five digits and a letter.
bool isTan(const QString &text)
{
    if (text.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const char16_t u = text.at(i).unicode();
        const bool letter = u >= u'A' && u <= u'Z';
        const bool digit = u >= u'0' && u <= u'9';
        if ((i >= 4 && i < 9) ? !digit : !letter)
            return false;
    }
    return true;
}

bool isStatementForm(const QString &form)
{
    return form == u"24Q" || form == u"26Q" || form == u"27Q" || form == u"27EQ";
}

bool isQuarter(const QString &quarter)
{
    return quarter.size() == 2 && quarter[0] == u'Q' && quarter[1] >= u'1' && quarter[1] <= u'4';
}

// The line is typed a file header, as the messages name a file that is no statement (the loader itself reads
// the first line by its positions, whatever its type).
bool isFileHeader(const QString &line)
{
    return platform::vbTrimmed(Record(line).fieldOrEmpty(2)).compare(u"FH", Qt::CaseInsensitive) == 0;
}

BadInput noStatement()
{
    return BadInput(QStringLiteral("the file header (FH) record is missing; this is no statement file"), 1);
}

} // namespace

QString statementDatabaseName(const QString &tan, const QString &formNo, const QString &quarter, const QString &finYear)
{
    if (!isPlainNamePart(tan) || !isPlainNamePart(formNo) || !isPlainNamePart(quarter))
        throw BadInput(QStringLiteral("the TAN, form or quarter cannot stand in a file name"), 0, 13);
    return tan + formNo + quarter + QLatin1Char('-') + finYear.mid(2, 2) + finYear.mid(7, 2)
        + QStringLiteral("-C.data");
}

QString statementNameStartPattern()
{
    return QStringLiteral("([A-Z]{4}[0-9]{5}[A-Z])(?:24Q|26Q|27Q|27EQ)Q[1-4]");
}

HeaderCheck checkHeaderLines(const QString &line1, const QString &line2)
{
    HeaderCheck result;
    StatementIdentity &id = result.identity;

    try {
        const Record fh(line1);
        id.fhField15 = fh.field(15).toString();
        id.fvuVersionText = fh.field(12).mid(3).toString();
        id.fileDate = fh.field(5).toString();
    } catch (const BadInput &e) {
        // A first line that is no file header says more than what it lacks: the file is no statement.
        if (!isFileHeader(line1))
            throw noStatement();
        throw e.atLine(1);
    }

    const Record bh(line2);
    const bool typedBH = platform::vbTrimmed(bh.fieldOrEmpty(2)).compare(u"BH", Qt::CaseInsensitive) == 0;
    if (typedBH && bh.count() != 69 && bh.count() != 71) {
        result.outcome = HeaderOutcome::StructureChanged;
        return result;
    }

    try {
        id.startYear = startingYear(bh.field(17));
        id.utility = chooseValidationUtility(id.startYear, id.fvuVersionText);

        if (bh.field(8).isEmpty()) {
            result.outcome = HeaderOutcome::NoReceiptNumber;
            return result;
        }

        id.formNo = bh.field(5).toString();
        id.tan = bh.field(13).toString();
        id.finYear = bh.field(17).left(4).toString() + QLatin1Char('-') + QString::number(id.startYear + 1);
        id.quarter = bh.field(18).toString();
        id.coName = bh.field(19).toString();
        id.prn = bh.field(8).toString();
        id.prevPrn = bh.field(9).toString();
        // The TAN and the form name the statement database and the folders of the correction file; a statement
        // of anything else is no consolidated statement the program can correct.
        if (!isTan(id.tan))
            throw BadInput(QStringLiteral("the TAN \"%1\" is not four letters, five digits and a letter").arg(id.tan),
                           0, 13);
        if (!isStatementForm(id.formNo))
            throw BadInput(QStringLiteral("the form \"%1\" is not 24Q, 26Q, 27Q or 27EQ").arg(id.formNo), 0, 5);
        if (!isQuarter(id.quarter))
            throw BadInput(QStringLiteral("the quarter \"%1\" is not Q1, Q2, Q3 or Q4").arg(id.quarter), 0, 18);
        id.dataFileName = statementDatabaseName(id.tan, id.formNo, id.quarter, id.finYear);
    } catch (const BadInput &e) {
        // A second line of another type stands where the batch header belongs; what it fails on says less than
        // that.
        if (!typedBH) {
            throw BadInput(QStringLiteral("the batch header (BH) record is missing"), 2);
        }
        throw e.atLine(2);
    }
    return result;
}

HeaderCheck checkConsolidatedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BadInput(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    if (file.atEnd())
        throw BadInput(QStringLiteral("the file is empty"));
    QString lines[2];
    int lineNo = 0;
    for (QString &line : lines) {
        ++lineNo;
        if (file.atEnd()) {
            if (!isFileHeader(lines[0]))
                throw noStatement();
            throw BadInput(QStringLiteral("the file holds one line; a statement begins with a file header and a "
                                          "batch header"));
        }
        // Bounded, so a binary file is not read whole.
        QByteArray bytes = file.readLine(MaxLineLength + 2);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        else if (!file.atEnd())
            throw BadInput(QStringLiteral("the line is too long for a statement record"), lineNo);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromLatin1(bytes);
    }
    return checkHeaderLines(lines[0], lines[1]);
}

} // namespace amendara::loader
