/*
 * Tests how the program learns that a newer version exists: a downloaded page is turned into plain
 * words, two version numbers are compared, and pages are fetched over HTTP from a server on this
 * machine. The first two steps are table tests, in which a _data slot fills rows and the slot of
 * the same name runs once per row. The fetch tests go through check(), which turns the callback
 * into a plain return value and gives 3.66 as the installed version. The last two drive a
 * LatestVersionCheck object directly, to see what repeated starts and early destruction do.
 */
#include "localhttp.h"
#include "main/versioncheck.h"
#include "platform/programfolder.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace amendara;
using amendara::test::LocalHttpServer;

namespace {

// Runs one check and waits for its result.
VersionCheckResult check(const QString &address, int timeoutMs = 5000)
{
    // Stays empty until the callback runs, which tells an answer that never came from one with
    // default values.
    std::optional<VersionCheckResult> got;
    CheckLatestVersion(
        address, QStringLiteral("3.66"), [&](const VersionCheckResult &r) { got = r; }, nullptr, timeoutMs);
    // The wait runs the event loop that delivers the answer. It lasts 5000 ms longer than the
    // check's own limit, so with a limit of 300 ms the check can report its timeout itself before
    // the test gives up at 5300 ms.
    if (!QTest::qWaitFor([&] { return got.has_value(); }, timeoutMs + 5000))
        QTest::qFail("the version check never answered", __FILE__, __LINE__);
    // qFail records the failure but does not leave the function, so a default result is still
    // needed here.
    return got.value_or(VersionCheckResult {});
}

const QString kOldVersionText = QStringLiteral(" You are using Old Version ! \r\n   Please download ");

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void htmlToText_data()
    {
        // The names and types given here must match the QFETCH calls in htmlToText(), which look
        // the values up by column name.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");

        QTest::newRow("plain number") << "3.66"
                                      << "3 66";
        QTest::newRow("head and body") << "<html><head><title>Version</title></head><body>3.70</body></html>"
                                       << "3 70";
        // Tags are matched whatever their case, and the x behind the closing body tag is dropped.
        QTest::newRow("body marks in capitals") << "<HTML><TITLE>Version</TITLE><BODY bgcolor=white>3.70</BODY>x"
                                                << "3 70";
        QTest::newRow("no body: the title stays") << "<html><title>Version</title>3.70</html>"
                                                  << "Version 3 70";
        QTest::newRow("head closed, no body") << "<html><head><title>V</title></head>3.70</html>"
                                              << "3 70";
        QTest::newRow("bold and italic parts") << "<body><b>3</b>.<i>71</i></body>"
                                               << "3 71";
        // The last < has no closing >, and that leaves even the complete tag before it in place:
        // its brackets become blanks and the p stays as a word.
        QTest::newRow("lone < stops the tag removal") << "<p>3.70<"
                                                      << "p 3 70";
        QTest::newRow("script block") << "<body>a<script type=x>var v = '9.99';</SCRIPT>b</body>"
                                      << "a b";
        // An open script does not swallow the rest of the page: its tag goes, but the 3.70 behind
        // it stays.
        QTest::newRow("script never closed") << "a<script>3.70"
                                             << "a 3 70";
        QTest::newRow("comment") << "<body>1<!-- 9.99 -->2</body>"
                                 << "1 2";
        // 65 is the code of A. The semicolon is not part of what is replaced, so it is left over
        // and becomes the blank before y.
        QTest::newRow("reference with semicolon") << "x&#65;y"
                                                  << "xA y";
        // 039 has the value 39, the apostrophe, and two characters are taken for it, as many as 39
        // has digits. The 9 is left over, and the apostrophe vanishes like the one in the don't
        // row.
        QTest::newRow("leading zero consumes two") << "&#039;"
                                                   << "9";
        QTest::newRow("above 255") << "&#8217;"
                                   << "7";
        // Hexadecimal references are not understood: the x is dropped and 41 stays as ordinary
        // text.
        QTest::newRow("no number consumes one") << "&#x41;"
                                                << "41";
        QTest::newRow("reference of a blank") << "a&#32;b"
                                              << "a b";
        QTest::newRow("reference at the end") << "ab&#"
                                              << "ab";
        QTest::newRow("named entity stays a word") << "3&nbsp;70"
                                                   << "3 nbsp 70";
        QTest::newRow("apostrophes vanish") << "don't"
                                            << "dont";
        QTest::newRow("accented letters are not letters") << QStringLiteral("caf\u00e9s 2") << "caf s 2";
        QTest::newRow("blanks collapse and trim") << "  \t3\r\n\r\n 70  "
                                                  << "3 70";
        QTest::newRow("empty") << ""
                               << "";
    }
    void htmlToText()
    {
        QFETCH(QString, page);
        QFETCH(QString, text);
        // The text is converted in place, so the page itself is compared afterwards.
        HtmlToText(page);
        QCOMPARE(page, text);
    }

    void compareVersionNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("3.66 < 3.70") << "3.66"
                                     << "3.70" << -1;
        // Versions compare as decimal numbers and not part by part: 3.7 equals 3.70, where parts
        // would set 7 against 70.
        QTest::newRow("3.7 = 3.70") << "3.7"
                                    << "3.70" << 0;
        QTest::newRow("3.66 > 3.6.6") << "3.66"
                                      << "3.6.6" << 1;
        QTest::newRow("10.0 > 9.99") << "10.0"
                                     << "9.99" << 1;
        QTest::newRow("leading zeros") << "03.66"
                                       << "3.66" << 0;
        // A text that does not begin with a number counts as 0, so words in front of a version
        // keep it from looking newer.
        QTest::newRow("text reads as 0") << "Version.3.70"
                                         << "0" << 0;
        // .5 reads as 0.5, which is above 0.49; whole numbers, 5 against 49, would give the
        // opposite order.
        QTest::newRow("point first") << ".5"
                                     << "0.49" << 1;
    }
    void compareVersionNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(amendara::compareVersionNumbers(a, b), order);
        // Swapping the arguments must flip the sign, so each row covers both directions.
        QCOMPARE(amendara::compareVersionNumbers(b, a), -order);
    }

    // A real fetch from a page on this machine, for each kind of answer.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");

        using R = VersionCheckResult;
        QTest::newRow("newer") << LocalHttpServer::answer(200,
                                                          "<html><head><title>Version</title></head>"
                                                          "<body>3.70</body></html>")
                               << int(R::OutOfDate) << kOldVersionText + "3.70";
        QTest::newRow("same") << LocalHttpServer::answer(200, "3.66") << int(R::Silent) << QString();
        QTest::newRow("older") << LocalHttpServer::answer(200, "<body><b>3.65</b></body>") << int(R::Silent)
                               << QString();
        QTest::newRow("404 page") << LocalHttpServer::answer(404, "<body>404 Not Found</body>") << int(R::Silent)
                                  << QString();
        // 9.99 would be newer than 3.66, but the status 500 keeps the page from being read as a
        // version.
        QTest::newRow("error page with a number")
            << LocalHttpServer::answer(500, "9.99") << int(R::Silent) << QString();
        QTest::newRow("garbage body") << LocalHttpServer::answer(200, "\x01\x02 ;;; {}") << int(R::Silent) << QString();
        // The number follows a word, so the text reads as 0 and nothing is reported although 9.99
        // is above 3.66.
        QTest::newRow("words around the number")
            << LocalHttpServer::answer(200, "<p>Latest 9.99</p>") << int(R::Silent) << QString();
        QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << int(R::NoConnection)
                                  << "Unable to connect to Internet";
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        LocalHttpServer page(answer);
        const VersionCheckResult r = check(page.address());
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.text, text);
        QVERIFY(page.requests() >= 1); // Qt retries an answer that is no HTTP
    }

    void timeoutAsksToTryAgain()
    {
        // The empty answer stands for a server that sends nothing back, so the time limit has to
        // end the check.
        LocalHttpServer silent({});
        QElapsedTimer clock;
        clock.start();
        const VersionCheckResult r = check(silent.address(), 300);
        QCOMPARE(r.outcome, VersionCheckResult::TryAgain);
        QCOMPARE(r.text, QStringLiteral("\r\nPlease try again!"));
        // The bound is 50 ms below the limit of 300, to leave room for a timer that fires a little
        // early.
        QVERIFY(clock.elapsed() >= 250);
    }

    void noServerIsNoConnection()
    {
        // Listening without a port number lets the system pick a free one. Closing the probe gives
        // it up again, so nothing listens at the address that is then asked.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/AmendaraVer.htm").arg(probe.serverPort());
        probe.close();
        const VersionCheckResult r = check(address);
        QCOMPARE(r.outcome, VersionCheckResult::NoConnection);
        QCOMPARE(r.text, QStringLiteral("Unable to connect to Internet"));
    }

    void emptyAddressMakesNoCheck()
    {
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QStringLiteral("  "));
        QCOMPARE(versionPageAddress(), QString());
        bool called = false;
        CheckLatestVersion(versionPageAddress(), QStringLiteral("3.66"), [&](const VersionCheckResult &r) {
            // Set before the checks, since a failing check returns from the lambda at once.
            called = true;
            QCOMPARE(r.outcome, VersionCheckResult::Silent);
            QVERIFY(r.text.isEmpty());
        });
        QVERIFY(called); // at once: nothing to wait for
    }

    // Returns to the window in quick succession make one request; the next one starts after the answer.
    void repeatedStartsWhileWaitingMakeOneRequest()
    {
        LocalHttpServer page(LocalHttpServer::answer(200, "3.70"));
        QList<VersionCheckResult> results;
        LatestVersionCheck checker([&](const VersionCheckResult &r) { results << r; });
        checker.start(page.address(), QStringLiteral("3.66"));
        checker.start(page.address(), QStringLiteral("3.66"));
        QVERIFY(checker.isRunning());
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(!checker.isRunning());
        QCOMPARE(results.first().latestVersion, QStringLiteral("3.70"));
        // The second start was not merely left unanswered: it sent no request at all.
        QCOMPARE(page.requests(), 1);

        // With 3.70 as the installed version the same page has nothing newer to offer.
        checker.start(page.address(), QStringLiteral("3.70"));
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(results.last().outcome, VersionCheckResult::Silent);
        QCOMPARE(page.requests(), 2);
    }

    void answerAfterTheCallerIsGoneIsDropped()
    {
        LocalHttpServer silent({});
        int answered = 0;
        {
            LatestVersionCheck checker([&](const VersionCheckResult &) { ++answered; });
            checker.setTimeoutMs(200);
            checker.start(silent.address(), QStringLiteral("3.66"));
            // Waits until the request has reached the server, so that the checker is destroyed in
            // the middle of a check and not before it began.
            QTRY_COMPARE(silent.requests(), 1);
        }
        // Twice the limit of 200 ms, so a timeout still pending would have fired by the end of the
        // wait.
        QTest::qWait(400);
        QCOMPARE(answered, 0);
    }
};

AMENDARA_TEST(TestVersionCheck)
#include "tst_versioncheck.moc"
