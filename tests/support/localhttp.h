#pragma once
// A web page on this machine for tests of HTTP clients: answers every request with the same bytes, or with
// nothing at all (for time limits), and counts the requests it received.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace amendara::test {

class LocalHttpServer : public QObject
{
public:
    // An empty `answer` reads each request and never answers.
    explicit LocalHttpServer(QByteArray answer, QObject *parent = nullptr);
    // http://127.0.0.1:<port><path>
    QString address(const QString &path = QStringLiteral("/")) const;
    int requests() const { return m_requests; }

    // A complete HTTP/1.1 answer with a Server header, the body's length and Connection: close.
    static QByteArray answer(int status, const QByteArray &body);

private:
    QTcpServer m_server;
    QByteArray m_answer;
    int m_requests = 0;
};

} // namespace amendara::test
