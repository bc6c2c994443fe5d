#pragma once
// HTTP GET with a time limit.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace platform::net {

struct Reply
{
    bool ok = false; // a complete HTTP answer arrived (any status)
    bool timedOut = false;
    int status = 0; // HTTP status, 0 when none
    QByteArray body;
    QString error; // network error text when !ok
};

// Asynchronous: `done` runs on the caller's thread when the answer arrived, failed or timed out.
void get(const QUrl &url, int timeoutMs, std::function<void(const Reply &)> done, QObject *context = nullptr);
// Blocking form that serves the event loop while it waits (for tests and tools).
Reply getBlocking(const QUrl &url, int timeoutMs);

} // namespace platform::net
