/*
 * Fills a Form 27A by text substitution and saves it as RTF. build() takes its text from the
 * template file when that holds RTF, otherwise from m_text, and pairs marker names with values
 * from the deductor row, the statement globals and the totals. stateName() turns state codes into
 * names on the way, and rtfEscape() encodes each value before it goes in. The filled text replaces
 * m_text, which is therefore both input and result of a run.
 */
#include "writer/form27a.h"

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "writer/placeholders.h"

#include <QFile>
#include <cmath>

namespace amendara {

namespace {

// The position is the code: entry n - 1 belongs to code n, so "07" reads index 6, DADRA & NAGAR
// HAVELI. Add names only at the end, since an insertion or a sort would shift the later codes.
const char *const StateNames[] = { "ANDAMAN AND NICOBAR ISLANDS",
                                   "ANDHRA PRADESH",
                                   "ARUNACHAL PRADESH",
                                   "ASSAM",
                                   "BIHAR",
                                   "CHANDIGARH",
                                   "DADRA & NAGAR HAVELI",
                                   "DAMAN & DIU",
                                   "DELHI",
                                   "GOA",
                                   "GUJARAT",
                                   "HARYANA",
                                   "HIMACHAL PRADESH",
                                   "JAMMU & KASHMIR",
                                   "KARNATAKA",
                                   "KERALA",
                                   "LAKHSWADEEP",
                                   "MADHYA PRADESH",
                                   "MAHARASHTRA",
                                   "MANPUR",
                                   "MEGHALAYA",
                                   "MIZORAM",
                                   "NAGALAND",
                                   "ORISSA",
                                   "PONDICHERRY",
                                   "PUNJAB",
                                   "RAJASTHAN",
                                   "SIKKIM",
                                   "TAMILNADU",
                                   "TRIPURA",
                                   "UTTAR PRADESH",
                                   "WEST BENGAL",
                                   "CHHATTISHGARH",
                                   "UTTARANCHAL",
                                   "JHARKHAND",
                                   "TELANGANA",
                                   "LADAKH" };

// Blanks and line breaks ahead of the signature are accepted. Empty input gives false, so an
// unreadable template and one of another kind take the same path in build().
bool looksLikeRtf(const QByteArray &bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

} // namespace

QString stateName(const QString &code)
{
    QString key = code;
    bool numeric = false;
    const double value = code.trimmed().toDouble(&numeric);
    if (numeric && std::isfinite(value)) {
        // Halves round away from zero: "7.4" gives 07 and "7.5" gives 08. The sign is put before
        // the padded digits, so "-7" becomes "-07" and fails the two-character test below instead
        // of passing as state 07.
        const double rounded = std::round(value);
        key = (rounded < 0 ? QStringLiteral("-") : QString())
            + QString::number(qint64(std::fabs(rounded))).rightJustified(2, QLatin1Char('0'));
    }
    if (key == QLatin1String("99"))
        return QStringLiteral("99-FOR NRI");
    if (key.size() == 2 && key.at(0).isDigit() && key.at(1).isDigit()) {
        const int n = key.toInt();
        // "00" passes the digit test and must be stopped here, as n - 1 would be -1. With 37
        // names, "38" falls through to "--".
        if (n >= 1 && n <= int(std::size(StateNames)))
            return QLatin1String(StateNames[n - 1]);
    }
    return QStringLiteral("--");
}

// Works one UTF-16 unit at a time and returns pure ASCII, so toLatin1() in build() loses nothing
// of a value. Apply it once per value, not to the template, whose backslashes and braces must stay
// active.
QString rtfEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A bare brace in a name would open or close an RTF group and upset the rest of the page;
        // "A{B}" becomes "A\{B\}".
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\n') {
            // The blank ends the control word and is not printed; without it a following letter
            // would be read as part of the word.
            out += QLatin1String("\\line ");
        } else if (u == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            // The carriage return is dropped here too, so "\r\n" gives a single line break.
            continue;
        } else if (u > 0x7e) {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        } else {
            out += c;
        }
    }
    return out;
}

Form27ABuilder::Form27ABuilder(Form27APage page)
    : m_text(builtInTemplate(page))
{
}

// In this raw string the backslashes reach the RTF reader as written; RTF ignores the line breaks,
// and \par makes the paragraphs. Keep "@Pname" ahead of "@Pname1": in the reverse order the name
// would land on "@Pname1" and leave its 1 behind.
QString Form27ABuilder::builtInTemplate(Form27APage page)
{
    static const char *const text = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Tahoma;}}
\viewkind4\uc1\pard\qc\b\f0\fs28 Form 27A\b0\par
\fs16 Form for furnishing information with the statement of deduction / collection of tax at source ( tick whichever is applicable ) filed on computer media for the period (dd/mm/yyyy)\par
\tab From\tab @From\tab To\tab @To\par
\pard\par
1.\tab (a) Tax Deduction Account No.\tab @TAN\tab (d) Financial Year\tab @FinYear\par
\tab (b) Permanent Account No.\tab @PAN\tab (e) Assessment Year\tab @AssYear\par
\tab (c) Form No.\tab @mForm\tab (f) Previous Receipt Number\tab @RRRNo\par
\par
2.\tab Particulars of the deductor / collector\par
\tab (a) Name\tab @CoName\par
\tab (b) Type of deductor*\tab @Type\par
\tab (c) Branch / division (if any)\par
\tab (d) Address\par
\tab\tab Flat No.\tab @CoAdd1\par
\tab\tab Name of the Premises / Building\tab @CoAdd2\par
\tab\tab Road / Street / Lane\tab @CoAdd3\par
\tab\tab Area / Location\tab @CoAdd4\par
\tab\tab Town / City / District\tab @CoAdd5\par
\tab\tab State\tab @CoState\par
\tab\tab Pin code\tab @CoPin\par
\tab\tab Telephone No.\tab @CoPhone\par
\tab\tab E-mail\tab @Coemail\par
\par
3.\tab Name of the person responsible for deduction / collection of tax\par
\tab (a) Name\tab @Pname\par
\tab (b) Address\par
\tab\tab Flat No.\tab @PAdd1\par
\tab\tab Name of the Premises / Building\tab @PAdd2\par
\tab\tab Road / Street / Lane\tab @PAdd3\par
\tab\tab Area / Location\tab @PAdd4\par
\tab\tab Town / City / District\tab @PAdd5\par
\tab\tab State\tab @Pstate\par
\tab\tab Pin code\tab @PPin\par
\tab\tab Telephone No.\tab @PPhone\par
\tab\tab E-mail\tab @Pemail\par
\par
4.\tab Control totals\par
\tab Sr. No\tab No. of deductee / party records\tab Amount paid Rs.\tab Tax deducted / collection Rs.\tab Tax deposited (Total challan amount) Rs.\par
\tab 1.\tab @NoPerson\tab @GrossAmt\tab @TdsAmt\tab @ChlnAmt\par
\par
5.\tab Total Number of Annexures enclosed\par
6.\tab Other Information\par
\par
I, @Pname1 , hereby certify that all the particulars furnished above are correct and complete\par
\par
Place : @Place\tab Signature of person for deducting / collecting tax at source\par
Date : @TodayDate\tab Name & designation of person responsible for deducting / collecting tax at source\par
\tab @Pname2\par
\tab @Designation\par
}
)";
    QString page27A = QString::fromLatin1(text);
    // Both search texts must match the template exactly, including the line start before "Date";
    // after a change to either label, replace() would find nothing and report nothing.
    if (page == Form27APage::Older)
        page27A.replace(QLatin1String("(e) Assessment Year"), QLatin1String("(e) Assessment  Year"))
            .replace(QLatin1String("\nDate : @TodayDate"), QLatin1String("\nDate   : @TodayDate"));
    return page27A;
}

// Only a final ".pdf" is cut, so "27A_x.PDF" gives "27A_x.rtf" but "27A_x.txt" gives
// "27A_x.txt.rtf".
QString Form27ABuilder::outputPathFor(const QString &form27APdfPath)
{
    QString path = form27APdfPath;
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path.chop(4);
    return path + QLatin1String(".rtf");
}

// Only a failed save makes the result false. m_text is changed before the save, so workingCopy()
// returns the newly filled text even then.
bool Form27ABuilder::build(platform::db::Database &db, const writer::Form27ASummary &totals, const QString &outputPath,
                           QWidget *parent)
{
    namespace ui = platform::ui;
    QFile templ(platform::ProgramFolder::file(QLatin1String(TemplateFileName)));
    QByteArray bytes;
    if (templ.open(QIODevice::ReadOnly))
        bytes = templ.readAll();
    // Reloading at each run brings back the markers that the previous run replaced. Latin-1 maps
    // each byte to the same character code, so the template's bytes come through reading and
    // writing unchanged.
    if (looksLikeRtf(bytes))
        m_text = QString::fromLatin1(bytes);
    else
        ui::msgBox(QStringLiteral("System File for Form27A is missing"), ui::OkOnly, ui::Critical, QString(), parent);

    const writer::DeductorRow deductor = writer::readDeductorRow(db, false);
    const auto row = [&](const char *column) { return deductor.value(column); };
    const QString prn = gPrevPrnNo.isEmpty() ? gPrnNo : gPrevPrnNo;
    const QDate today = platform::clock::today();
    // An entry replaces one occurrence, which is why the single Person field is listed three
    // times. The phone values always carry the hyphen: "022" and "1234567" give "022-1234567", two
    // empty fields give "-".
    const QList<std::pair<const char *, QString>> values = {
        { "@From", platform::toDayFirst(gQuarterStart) },
        { "@To", platform::toDayFirst(gPeriodEnd) },
        { "@TAN", row("TAN") },
        { "@PAN", row("PAN") },
        { "@Branch", row("Branch") },
        { "@mForm", gFormNo },
        { "@FinYear", gFinYearCode },
        { "@AssYear", gAssessYearCode },
        { "@RRRNo", prn },
        { "@CoName", row("CoName") },
        { "@Type", row("Status") },
        { "@CoAdd1", row("Add1") },
        { "@CoAdd2", row("Add2") },
        { "@CoAdd3", row("Add3") },
        { "@CoAdd4", row("Add4") },
        { "@CoAdd5", row("Add5") },
        { "@CoState", stateName(row("State")) },
        { "@CoPin", row("Pin") },
        { "@CoPhone", row("CoStdCode") + QLatin1Char('-') + row("CoTelNo") },
        { "@Coemail", row("CoeMailId") },
        { "@PName", row("Person") },
        { "@PName1", row("Person") },
        { "@PName2", row("Person") },
        { "@PAdd1", row("PAdd1") },
        { "@PAdd2", row("PAdd2") },
        { "@PAdd3", row("PAdd3") },
        { "@PAdd4", row("PAdd4") },
        { "@PAdd5", row("PAdd5") },
        { "@PState", stateName(row("PState")) },
        { "@PPin", row("PPin") },
        { "@PPhone", row("PStdCode") + QLatin1Char('-') + row("PTelNo") },
        { "@Pemail", row("PeMailId") },
        { "@Designation", row("Desig") },
        { "@Place", row("Add5") },
        { "@TodayDate", today.toString(QStringLiteral("dd/MM/yyyy")) },
        { "@ChlnAmtC2", totals.chlnAmtC2.shortest() },
        { "@NoPersonC3", QString::number(totals.noPersonC3) },
        { "@GrossAmtC3", totals.grossAmtC3.shortest() },
        { "@TdsAmtC3", totals.tdsAmtC3.shortest() },
        { "@ChlnAmtC3", totals.chlnAmtC3.shortest() },
        { "@NoPersonC4", QString::number(totals.noPersonC4) },
        { "@NoPersonC5", QString::number(totals.noPersonC5) },
        { "@NoPersonC9", QString::number(totals.noPersonC9) },
        { "@GrossAmtC9", totals.grossAmtC9.shortest() },
        { "@TdsAmtC9", totals.tdsAmtC9.shortest() },
        { "@ChlnAmtC9", totals.chlnAmtC9.shortest() },
    };
    // The entries above hold plain text and are escaped only here; a value escaped earlier would
    // show its backslashes on the page.
    QList<Placeholder> placeholders;
    for (const auto &[name, value] : values)
        placeholders.append({ QLatin1String(name), rtfEscape(value) });
    // Each placeholder takes its first free occurrence, in any case, as the template's order expects
    // ("@Pname" before "@Pname1", "@To" before "@TodayDate").
    m_text = substitutePlaceholders(m_text, placeholders, { Qt::CaseInsensitive, true, 1 });

    if (!platform::writePrivateFile(outputPath, m_text.toLatin1())) {
        ui::msgBox(QStringLiteral("Please close Form27A and try again"), ui::OkOnly, ui::Critical, QString(), parent);
        return false;
    }
    return true;
}

} // namespace amendara
