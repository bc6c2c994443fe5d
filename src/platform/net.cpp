/*
 * Runs one HTTP GET per call on a network manager made for it, which owns the reply and the timer.
 * A time limit and the death of the context both end in abort(), so success, failure and
 * cancellation meet in one finished handler, which builds the Reply and frees the manager. The
 * blocking form wraps the asynchronous one in a local event loop.
 */
#include "platform/net.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace platform::net {

namespace {

// Errors that mean no complete HTTP answer arrived (as opposed to an answer with an error status).
bool isTransportError(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ConnectionRefusedError && e <= QNetworkReply::UnknownNetworkError)
        || (e >= QNetworkReply::ProxyConnectionRefusedError && e <= QNetworkReply::UnknownProxyError)
        || e == QNetworkReply::ProtocolUnknownError || e == QNetworkReply::ProtocolFailure;
}

} // namespace

void get(const QUrl &url, int timeoutMs, std::function<void(const Reply &)> done, QObject *context)
{
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager->get(request);
    reply->setParent(manager);

    // Kept apart from the guard, which is null both when no context was given and when it has
    // died; only the second silences the callback.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(manager);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(std::max(0, timeoutMs));
    if (context) // nobody left to tell: stop the request
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);

    QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
        timer->stop();
        Reply r;
        r.timedOut = *timedOut;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.status = status.isValid() ? status.toInt() : 0;
        const QNetworkReply::NetworkError error = reply->error();
        // A 404 still counts as ok, with its body; a connection dropped after a 200 header does
        // not, though its status is kept.
        r.ok = !r.timedOut && r.status > 0 && !isTransportError(error);
        if (r.ok) {
            r.body = reply->readAll();
        } else {
            r.status = r.timedOut ? 0 : r.status;
            r.error = r.timedOut ? QStringLiteral("No answer within %1 ms").arg(timeoutMs) : reply->errorString();
        }
        // Deferred, since the reply it owns is still emitting this signal.
        manager->deleteLater();
        if (done && (!hasContext || guard))
            done(r);
    });
}

Reply getBlocking(const QUrl &url, int timeoutMs)
{
    Reply result;
    QEventLoop loop;
    bool finished = false;
    get(
        url, timeoutMs,
        [&](const Reply &r) {
            result = r;
            finished = true;
            loop.quit();
        },
        &loop);
    // A quit() before exec() would be lost, so waiting then would hang.
    if (!finished)
        loop.exec();
    return result;
}

} // namespace platform::net
