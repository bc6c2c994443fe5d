/*
 * Runs the blocking and the asynchronous HTTP GET of platform::net against a small server on the
 * loopback address. Each data row gives that server its raw answer bytes and the Reply fields
 * expected for them. The server has no thread of its own, so it answers only while events are
 * processed in the test's thread: during getBlocking, or while QTRY_COMPARE and qWait wait.
 */
#include "platform/net.h"
#include "testmain.h"

#include <QTcpServer>
#include <QTcpSocket>

using platform::net::Reply;

namespace {
// Answers every request with the same bytes, then closes; with `silent` it reads the request and never answers.
class CannedServer : public QObject
{
public:
    CannedServer(QByteArray answer, bool silent)
        : m_answer(std::move(answer))
        , m_silent(silent)
    {
        // With no port given the system picks a free one, so url() has to ask the server for it.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so they are gathered until the blank line
                    // that ends the headers. Nothing clears the buffer, so one server serves one
                    // request.
                    m_request += s->readAll();
                    if (m_silent || !m_request.contains("\r\n\r\n"))
                        return;
                    s->write(m_answer);
                    // Closes only after the pending bytes of the answer have been written.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/version.txt").arg(m_server.serverPort())); }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    bool m_silent;
    QByteArray m_request;
};
} // namespace

class TestNet : public QObject
{
    Q_OBJECT
private slots:
    void getBlocking_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n2.143")
                             << false << true << false << 200 << QByteArray("2.143");
        // An error status still counts as ok: the flag tells that a complete HTTP answer came, and
        // the status is left to the caller.
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found") << false
                             << true << false << 404 << QByteArray("not found");
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n") << false << true << false
                             << 500 << QByteArray();
        QTest::newRow("garbage") << QByteArray("hello there\r\n\r\n") << false << false << false << 0 << QByteArray();
        QTest::newRow("closed at once") << QByteArray() << false << false << false << 0 << QByteArray();
        // The status line arrived, the body did not: not a complete answer.
        QTest::newRow("body cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n2.1") << false
                                        << false << false << 200 << QByteArray();
        // Same empty bytes as "closed at once", but here the connection stays open, so only the
        // timeout can end the call.
        QTest::newRow("no answer") << QByteArray() << true << false << true << 0 << QByteArray();
    }

    void getBlocking()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, silent);
        QFETCH(bool, ok);
        QFETCH(bool, timedOut);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        CannedServer server(answer, silent);
        QElapsedTimer clock;
        clock.start();
        const Reply r = platform::net::getBlocking(server.url(), 400);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.timedOut, timedOut);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        // The error text is empty exactly when ok is set, so a 404 carries none and a timeout
        // does.
        QCOMPARE(r.error.isEmpty(), ok);
        QVERIFY(server.request().startsWith("GET /version.txt HTTP/1.1\r\n"));
        // The limit is 400 ms; 350 allows for a timer that fires slightly early, 5000 for a slow
        // machine.
        if (timedOut)
            QVERIFY(clock.elapsed() >= 350 && clock.elapsed() < 5000);
    }

    void refusedConnectionFails()
    {
        // Listening and closing again yields a port that was just free, so the connection is
        // refused well before the 2000 ms run out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
        probe.close();
        const Reply r = platform::net::getBlocking(url, 2000);
        QVERIFY(!r.ok);
        QVERIFY(!r.timedOut);
        QVERIFY(!r.error.isEmpty());
    }

    void asyncAnswerSkipsAGoneCaller()
    {
        CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false);
        int answered = 0;
        Reply got;
        platform::net::get(server.url(), 2000, [&](const Reply &r) {
            ++answered;
            got = r;
        });
        QTRY_COMPARE(answered, 1);
        QCOMPARE(got.body, QByteArray("ok"));

        auto *caller = new QObject;
        platform::net::get(
            server.url(), 2000, [&](const Reply &) { ++answered; }, caller);
        // The caller goes before any event is processed, so the answer finds it gone and the count
        // stays at 1.
        delete caller;
        QTest::qWait(200);
        QCOMPARE(answered, 1);
    }
};

AMENDARA_TEST(TestNet)
#include "tst_net.moc"
