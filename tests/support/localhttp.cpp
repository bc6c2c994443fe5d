/*
 * Serves one fixed answer on a loopback port: a connection's bytes are gathered until the
 * request's header ends, the request is counted, and the answer is sent and the connection closed.
 * All of this hangs on signals, so the event loop must run while a client waits.
 */
#include "localhttp.h"

#include <QTcpSocket>
#include <memory>

namespace amendara::test {

LocalHttpServer::LocalHttpServer(QByteArray answer, QObject *parent)
    : QObject(parent)
    , m_answer(std::move(answer))
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on the loopback address");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied here.
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            s->setParent(this);
            auto request = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                *request += s->readAll();
                // A header can arrive in pieces; until its closing blank line is in, the bytes are
                // kept for the next readyRead.
                if (!request->contains("\r\n\r\n"))
                    return;
                request->clear();
                ++m_requests;
                if (m_answer.isEmpty())
                    return;
                s->write(m_answer);
                s->disconnectFromHost();
            });
        }
    });
}

QString LocalHttpServer::address(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

QByteArray LocalHttpServer::answer(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nServer: test\r\nContent-Type: text/html\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace amendara::test
