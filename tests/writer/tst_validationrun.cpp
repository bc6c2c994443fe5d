/*
 * Checks the values a validation run is prepared from: the download argument, the path of the
 * validated file, the utility's argument list, and the Java command, jar and release notes
 * address. In the table tests, each function ending in _data feeds rows to its namesake. The
 * settings tests write a setting and read back what the functions under test make of it, so
 * cleanup has to undo those settings between tests.
 */
#include "testmain.h"
#include "validationfixture.h"
#include "writer/validationrun.h"

using namespace amendara;
using namespace amendara::validation;
using namespace amendara::validationtest;

class ValidationRunTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, so a Java command or host set
    // by one test does not reach the next.
    void cleanup()
    {
        platform::ProgramFolder::setSetting(QLatin1String(JavaCommandKey), QVariant());
        platform::ProgramFolder::setSetting(QLatin1String(ReleaseNotesHostKey), QVariant());
    }

    // The download program's argument: the period runs from 1 April of the financial year to today, but to
    // 30 June of the year in which it ends once that day has come.
    void csiDownloadArgument_data()
    {
        QTest::addColumn<QString>("tan");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("argument");
        QTest::newRow("after 30 June") << "MUMR12345K"
                                       << "2023-2024" << QDate(2024, 7, 5)
                                       << "MUMR12345K~01~04~2023~30~06~2024~Amendara";
        // The boundary: on 30 June the end date is both today and the last day allowed, while on
        // 29 June it is still today. For 5 July 2024 the end goes back to 30~06~2024.
        QTest::newRow("on 30 June") << "MUMR12345K"
                                    << "2023-2024" << QDate(2024, 6, 30) << "MUMR12345K~01~04~2023~30~06~2024~Amendara";
        QTest::newRow("day before") << "MUMR12345K"
                                    << "2023-2024" << QDate(2024, 6, 29) << "MUMR12345K~01~04~2023~29~06~2024~Amendara";
        QTest::newRow("in May") << "MUMR12345K"
                                << "2023-2024" << QDate(2024, 5, 10) << "MUMR12345K~01~04~2023~10~05~2024~Amendara";
        QTest::newRow("lower-case TAN") << "mumr12345k"
                                        << "2023-2024" << QDate(2024, 5, 10) << QString();
        // This value has the right length of ten, so only a check of its characters can refuse it.
        // The tilde separates the parts of the argument, and one inside the TAN would shift those
        // after it.
        QTest::newRow("TAN with a tilde") << "MUMR~2345K"
                                          << "2023-2024" << QDate(2024, 5, 10) << QString();
        QTest::newRow("TAN too long") << "MUMR12345KX"
                                      << "2023-2024" << QDate(2024, 5, 10) << QString();
        QTest::newRow("empty TAN") << ""
                                   << "2023-2024" << QDate(2024, 5, 10) << QString();
        QTest::newRow("bad year") << "MUMR12345K"
                                  << "2023-24" << QDate(2024, 5, 10) << QString();
    }
    void csiDownloadArgument()
    {
        QFETCH(QString, tan);
        QFETCH(QString, year);
        QFETCH(QDate, today);
        QFETCH(QString, argument);
        const auto built = validation::csiDownloadArgument(tan, year, today);
        QCOMPARE(built.value_or(QString()), argument);
    }

    void validatedFileReplacesOnlyTheExtension_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("fvu");
        QTest::newRow("plain") << "/p/Acme202324/Revised/26Q/26QCQ1.txt"
                               << "/p/Acme202324/Revised/26Q/26QCQ1.fvu";
        // The folder name also ends in .txt, so replacing the first match, or all of them, would
        // change the folder as well.
        QTest::newRow(".txt in a folder") << "/p/a.txt/Revised/26Q/26QCQ1.txt"
                                          << "/p/a.txt/Revised/26Q/26QCQ1.fvu";
        QTest::newRow("upper case") << "/p/26QCQ1.TXT"
                                    << "/p/26QCQ1.fvu";
    }
    void validatedFileReplacesOnlyTheExtension()
    {
        QFETCH(QString, statement);
        QFETCH(QString, fvu);
        QCOMPARE(fvuPathFor(statement), fvu);
    }

    void argumentListKeepsEveryValueWhole()
    {
        const QStringList args
            = utilityArguments(QStringLiteral("/my home/Valid87.Jar"), QStringLiteral("/my home/a \"b\"/26QCQ1.txt"),
                               QStringLiteral("/my home/a \"b\"/26QCQ1err.Html"), QStringLiteral("8.7"), QString(),
                               QStringLiteral("/in/x y.tds"));
        // The values stay separate list entries, so spaces and quotes need no escaping. The .fvu
        // path is derived from the statement path, and the empty value keeps its own entry,
        // without which the .tds path would move up one place.
        QCOMPARE(args,
                 (QStringList { "-jar", "/my home/Valid87.Jar", "/my home/a \"b\"/26QCQ1.txt",
                                "/my home/a \"b\"/26QCQ1err.Html", "/my home/a \"b\"/26QCQ1.fvu", "0", "8.7", "1", "",
                                "/in/x y.tds" }));
    }

    // The Java command: a name is looked up on the search path; a path must be an executable file.
    void javaCommandSetting()
    {
        platform::ProgramFolder::setSetting(QLatin1String(JavaCommandKey), standInUtility());
        QCOMPARE(javaProgram(), standInUtility());
        platform::ProgramFolder::setSetting(QLatin1String(JavaCommandKey), QStringLiteral("/no/such/java"));
        QVERIFY(javaProgram().isEmpty());
        // A bare name has to come back as the full path found for it.
        platform::ProgramFolder::setSetting(QLatin1String(JavaCommandKey), QStringLiteral("sh"));
        QVERIFY(javaProgram().endsWith(QLatin1String("/sh")));
        platform::ProgramFolder::setSetting(QLatin1String(JavaCommandKey),
                                            QStringLiteral("no-such-java-anywhere-on-the-path"));
        QVERIFY(javaProgram().isEmpty());
    }

    void jarAndPagesFromSettings()
    {
        // The literal holds one leading backslash, which must be gone once the name is joined to
        // the program folder.
        gFvuJarName = QStringLiteral("\\Valid87.Jar");
        QCOMPARE(jarPath(), platform::ProgramFolder::file(QStringLiteral("Valid87.Jar")));
        QVERIFY(releaseNotesUrl().isEmpty());
        // The host ends in a slash, yet the expected address has only one before "download".
        platform::ProgramFolder::setSetting(QLatin1String(ReleaseNotesHostKey), QStringLiteral("notes.example/"));
        QCOMPARE(releaseNotesUrl(), QStringLiteral("https://notes.example/download/e-tds/key_features_fvu_3.6.doc"));
    }
};

AMENDARA_TEST(ValidationRunTest)
#include "tst_validationrun.moc"
