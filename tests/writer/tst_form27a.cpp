/*
 * Checks how Form 27A is filled: state codes become names, placeholders are replaced in one pass,
 * and the builder merges a template, the deductor row, settings and totals into an RTF file. The
 * builder tests then read the saved file and the message boxes that were raised. They share one
 * temporary database, global settings and a fixed clock. Deductor rows carry over from one test to
 * the next, so the builder tests depend on running in the declared order.
 */
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"
#include "validationfixture.h"
#include "writer/form27a.h"
#include "writer/placeholders.h"

#include <QFileInfo>

using namespace amendara;
using namespace amendara::validationtest;

// Lets the page enum serve as a column type in a data-driven test. It has to stand at global
// scope, before the first addColumn with that type.
Q_DECLARE_METATYPE(amendara::Form27APage)
namespace uit = platform::ui::testing;

class Form27ATest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // The builder takes its template from the program folder and not from m_dir, so this file
    // would outlive the run if cleanupTestCase() did not remove it.
    QString templatePath() const { return platform::ProgramFolder::file(QStringLiteral("RFormat.sys")); }
    QString outPath() const { return m_dir.filePath(QStringLiteral("27A_MUMR12345K_26Q_Q1_202324.rtf")); }

    // Leaves exactly one row in the table, as the old ones are deleted first. A table name cannot
    // be a bound parameter and goes into the SQL text; name and email are bound. The fixed columns
    // return in the expected output: state 19 as MAHARASHTRA, pstdcode and ptelno as 020-555.
    void setDeductor(const char *table, const QString &coName, const QString &email)
    {
        gDb.prepare(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).exec();
        gDb.prepare(QStringLiteral("INSERT INTO %1 (Tan, coname, pan, Status, add1, add5, state, pin, Coemailid, "
                                   "person, desig, pstate, pstdcode, ptelno) "
                                   "VALUES ('MUMR12345K', ?, 'AAACA1234B', 'C', 'Flat 1', 'Pune', '19', '411001', ?, "
                                   "'R. Rao', 'Director', '7', '020', '555')")
                        .arg(QLatin1String(table)))
            .run(coName, email);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        openStatementDatabase(m_dir.filePath(QStringLiteral("st.data")));
        // The expected texts rest on these globals. With gPrevPrnNo empty the form shows gPrnNo,
        // and the fixed clock makes the date 05/07/2024 on whatever day the test runs.
        gFormNo = QStringLiteral("26Q");
        gFinYearCode = QStringLiteral("202324");
        gAssessYearCode = QStringLiteral("202425");
        gQuarterStart = QDate(2023, 4, 1);
        gPeriodEnd = QDate(2023, 6, 30);
        gPrnNo = QStringLiteral("123456789012345");
        gPrevPrnNo.clear();
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(10, 0)));
    }
    void cleanupTestCase()
    {
        // The database lies in m_dir and is closed before that folder is deleted, since some
        // platforms refuse to remove an open file.
        gDb.close();
        QFile::remove(templatePath());
        platform::clock::reset();
    }
    // Runs before each test and each data row, so a count of shown messages covers only what that
    // run caused.
    void init() { uit::reset(); }

    // The numeric value counts: 1, 01 and 1.0 are the same state, and surrounding blanks are
    // ignored. Codes that name no state give two dashes, such as 38, 00, -1, letters or an empty
    // text, while 99 has an entry of its own.
    void stateCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << "1"
                           << "ANDAMAN AND NICOBAR ISLANDS";
        QTest::newRow("01") << "01"
                            << "ANDAMAN AND NICOBAR ISLANDS";
        QTest::newRow("1.0") << "1.0"
                             << "ANDAMAN AND NICOBAR ISLANDS";
        QTest::newRow("blanks") << " 7 "
                                << "DADRA & NAGAR HAVELI";
        QTest::newRow("5") << "5"
                           << "BIHAR";
        QTest::newRow("19") << "19"
                            << "MAHARASHTRA";
        QTest::newRow("36") << "36"
                            << "TELANGANA";
        QTest::newRow("37") << "37"
                            << "LADAKH";
        QTest::newRow("99") << "99"
                            << "99-FOR NRI";
        QTest::newRow("38") << "38"
                            << "--";
        QTest::newRow("00") << "00"
                            << "--";
        QTest::newRow("empty") << ""
                               << "--";
        QTest::newRow("MH") << "MH"
                            << "--";
        QTest::newRow("negative") << "-1"
                                  << "--";
    }
    void stateCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(stateName(code), name);
    }

    // Placeholders are found in the template only: a value holding another placeholder's text stays as it is,
    // and a placeholder that is a prefix of another takes only its own first occurrence.
    void substitutionIsOnePass()
    {
        const QString templ = QStringLiteral("x @Pname, @Pname1 and @Pname2; mail @Coemail at @Place.");
        // The email contains @place, which matches @Place when case is ignored, yet must not turn
        // into Pune. @PName is also the start of @PName1 and @PName2, which must still get B and
        // C. In the options, true limits a placeholder to its first occurrence and 1 is the
        // zero-based index where the search starts.
        const QList<Placeholder> values = { { QStringLiteral("@Coemail"), QStringLiteral("info@place.in") },
                                            { QStringLiteral("@PName"), QStringLiteral("A") },
                                            { QStringLiteral("@PName1"), QStringLiteral("B") },
                                            { QStringLiteral("@PName2"), QStringLiteral("C") },
                                            { QStringLiteral("@Place"), QStringLiteral("Pune") } };
        QCOMPARE(substitutePlaceholders(templ, values, { Qt::CaseInsensitive, true, 1 }),
                 QStringLiteral("x A, B and C; mail info@place.in at Pune."));
        // Every occurrence, case-sensitive, as the CSI page uses it.
        QCOMPARE(substitutePlaceholders(QStringLiteral("T_DD-T_DD-t_dd"),
                                        { { QStringLiteral("T_DD"), QStringLiteral("T_DD!") } }, {}),
                 QStringLiteral("T_DD!-T_DD!-t_dd"));
        // The search starts at the given index.
        QCOMPARE(substitutePlaceholders(QStringLiteral("@A @A"), { { QStringLiteral("@a"), QStringLiteral("1") } },
                                        { Qt::CaseInsensitive, true, 1 }),
                 QStringLiteral("@A 1"));
    }

    // A small template in the program folder, filled from the corrected deductor row (which wins over the
    // submitted one), the settings and the totals; values are RTF-escaped.
    void fillsTemplateGolden()
    {
        // The final @NoPerson is not a placeholder the builder fills, although @NoPersonC3 is, so
        // it must come through unchanged.
        writeFile(templatePath(),
                  "{\\rtf1 @From-@To|@TAN|@PAN|@mForm|@FinYear|@AssYear|@RRRNo|@CoName|@Type|@CoAdd1|@CoState|"
                  "@CoPhone|@Coemail|@Pname|@Pname1|@Pstate|@PPhone|@Designation|@Place|@TodayDate|"
                  "@ChlnAmtC2|@NoPersonC3|@GrossAmtC3|@TdsAmtC3|@ChlnAmtC3|@NoPersonC5|@Branch|@NoPerson}");
        setDeductor("Parameter", QStringLiteral("Submitted Ltd"), QStringLiteral("old@x.in"));
        setDeductor("RParameter", QStringLiteral("A{B}\\C \u00c9tude"), QStringLiteral("info@place.in"));
        writer::Form27ASummary totals;
        totals.chlnAmtC2 = platform::Currency::parse(u"1234.50");
        totals.noPersonC3 = 3;
        totals.grossAmtC3 = platform::Currency::parse(u"100.125");
        totals.tdsAmtC3 = platform::Currency::parse(u"-7");

        Form27ABuilder builder;
        QVERIFY(builder.build(gDb, totals, outPath()));
        QCOMPARE(uit::shown().size(), 0);
        const QByteArray expected
            = "{\\rtf1 01/04/2023-30/06/2023|MUMR12345K|AAACA1234B|26Q|202324|202425|123456789012345|"
              "A\\{B\\}\\\\C \\u201?tude|C|Flat 1|MAHARASHTRA|-|info@place.in|R. Rao|R. Rao|DADRA & NAGAR HAVELI|"
              "020-555|Director|Pune|05/07/2024|1234.5|3|100.125|-7|0|0||@NoPerson}";
        QCOMPARE(readFile(outPath()), expected);

        // The same builder starts again from the template file, as the changed number shows, and a
        // previous PRN wins over the original one.
        gPrevPrnNo = QStringLiteral("999");
        QVERIFY(builder.build(gDb, totals, outPath()));
        QVERIFY(readFile(outPath()).contains("|202425|999|"));
        gPrevPrnNo.clear();
        // If the corrected row stayed, it would win over the Parameter rows that later tests rely
        // on.
        gDb.exec(QStringLiteral("DELETE FROM RParameter"));
    }

    // Without RFormat.sys the built-in template is used after a notice; its plain totals placeholders are
    // not in the list and stay, and a second run finds nothing left to fill and saves the same text. The page
    // of the older window spells two labels with more blanks.
    void builtInTemplateWhenFileMissing_data()
    {
        QTest::addColumn<Form27APage>("page");
        QTest::addColumn<QString>("assessmentYear");
        QTest::addColumn<QString>("date");
        QTest::newRow("newer") << Form27APage::Newer << "(e) Assessment Year\\tab 202425"
                               << "\\par\nDate : 05/07/2024\\tab";
        QTest::newRow("older") << Form27APage::Older << "(e) Assessment  Year\\tab 202425"
                               << "\\par\nDate   : 05/07/2024\\tab";
    }
    void builtInTemplateWhenFileMissing()
    {
        QFETCH(Form27APage, page);
        QFETCH(QString, assessmentYear);
        QFETCH(QString, date);
        QFile::remove(templatePath());
        setDeductor("Parameter", QStringLiteral("Acme"), QString());
        Form27ABuilder builder(page);
        uit::setNextAnswer(platform::ui::Ok);
        QVERIFY(builder.build(gDb, {}, outPath()));
        const auto shown = uit::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("System File for Form27A is missing"));
        QCOMPARE(shown.at(0).icon, platform::ui::Critical);
        QCOMPARE(shown.at(0).title, QStringLiteral("Narvelo"));
        const QByteArray first = readFile(outPath());
        QVERIFY(first.startsWith("{\\rtf1"));
        for (const char *kept : { "@NoPerson", "@GrossAmt", "@TdsAmt", "@ChlnAmt" })
            QVERIFY2(first.contains(kept), kept);
        // @To is checked together with the \par behind it, so that it cannot match the start of
        // @TodayDate.
        for (const char *filled : { "@CoName", "@Pname", "@TodayDate", "@To\\par", "@Coemail" })
            QVERIFY2(!first.contains(filled), filled);
        QVERIFY(first.contains("From\\tab 01/04/2023\\tab To\\tab 30/06/2023\\par"));
        QVERIFY(first.contains("Telephone No.\\tab -\\par"));
        QVERIFY2(first.contains(assessmentYear.toLatin1()), qPrintable(assessmentYear));
        QVERIFY2(first.contains(date.toLatin1()), qPrintable(date));

        // takeShown() has emptied the list, so the count of 1 below is a new notice: it appears
        // once per build, not once per builder.
        uit::setNextAnswer(platform::ui::Ok);
        QVERIFY(builder.build(gDb, {}, outPath()));
        QCOMPARE(uit::takeShown().size(), 1);
        QCOMPARE(readFile(outPath()), first);
    }

    // The .rtf is its own file: the utility's PDF beside it is never written; a save that fails says so and
    // keeps the filled text.
    void writesOwnRtfAndReportsSaveFailure()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("27A_MUMR12345K_26Q_Q1_202324.pdf"));
        QCOMPARE(Form27ABuilder::outputPathFor(pdf), outPath());
        writeFile(pdf, "%PDF utility output");
        // No deductor is set here: the name Acme, expected from workingCopy() at the end, is the
        // Parameter row left by the previous test.
        writeFile(templatePath(), "{\\rtf1 @CoName}");
        Form27ABuilder builder;
        QVERIFY(builder.build(gDb, {}, Form27ABuilder::outputPathFor(pdf)));
        // In the permission check that follows, the mask 0x7077 keeps the owner, group and other
        // bits and drops 0x0700, the bits for the current user. Owner read and write give 0x6000,
        // so a group or other bit would fail it.
        QCOMPARE(readFile(pdf), QByteArray("%PDF utility output"));
        // Only the user may read the deductor's particulars.
        QCOMPARE(int(QFileInfo(outPath()).permissions()) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));

        uit::setNextAnswer(platform::ui::Ok);
        // The parent folders do not exist, so the file cannot be created even though the text has
        // been filled by then.
        QVERIFY(!builder.build(gDb, {}, m_dir.filePath(QStringLiteral("missing/folder/27A.rtf"))));
        const auto shown = uit::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("Please close Form27A and try again"));
        QCOMPARE(shown.at(0).icon, platform::ui::Critical);
        QCOMPARE(builder.workingCopy(), QStringLiteral("{\\rtf1 Acme}"));
    }
};

AMENDARA_TEST(Form27ATest)
#include "tst_form27a.moc"
