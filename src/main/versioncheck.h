#pragma once
// The online version check: the main window asks the maker's version page for the latest version and
// tells the user when the program is out of date. The request never blocks the window: the answer arrives
// later through a callback, and no answer, an error page or a page that names no version never keeps the
// user from loading statements.

#include "platform/net.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <functional>

namespace amendara {

// Reduces a page to its plain words: the body only, without scripts, comments and tags, numeric character
// references decoded (named ones are not), apostrophes dropped, every character other than A-Z, a-z, 0-9
// and the blank made a blank, runs of blanks collapsed and both ends trimmed.
void HtmlToText(QString &text);

// Reads the leading number of a version text: the longest leading run of digits with at most one decimal
// point ("3.6.6" reads as 3.6, "abc" as 0). Compares a with b as decimal numbers: <0, 0 or >0.
int compareVersionNumbers(QStringView a, QStringView b);

// How long the version page may take to answer.
inline constexpr int kVersionCheckTimeoutMs = 60000;

// The address of the version page (setting "version/address"); empty means the check is off.
QString versionPageAddress();

struct VersionCheckResult
{
    enum Outcome {
        Silent, // up to date, no check made, or an answer that names no version: the label is hidden
        NoConnection, // no HTTP answer at all (no network, host unknown, connection refused ...)
        TryAgain, // no answer within the time limit
        OutOfDate, // the page names a newer version than ours
    };
    Outcome outcome = Silent;
    // What the main window's label shows; empty for Silent.
    QString text;
    // The latest version as the page names it ("3.70"); empty unless the page named one.
    QString latestVersion;
};

// The result of a fetch of the version page. Only a complete HTTP answer with status 200 whose reduced
// text (HtmlToText, blanks made points) is a version number counts; a newer one than `currentVersion`
// gives OutOfDate, any other such answer and every other status give Silent.
VersionCheckResult versionCheckResult(const platform::net::Reply &reply, const QString &currentVersion);

// Fetches the version page at `address` and calls `done` with the result, on the caller's thread, when the
// answer arrives, fails or the time limit passes. An empty address calls `done` with Silent at once. When
// `context` is given and destroyed first, `done` is not called.
void CheckLatestVersion(const QString &address, const QString &currentVersion,
                        std::function<void(const VersionCheckResult &)> done, QObject *context = nullptr,
                        int timeoutMs = kVersionCheckTimeoutMs);

// A version check that the main window repeats on every return to it. While one request waits for its
// answer a further start() does nothing, so returns in quick succession make one request and one message,
// not a pile of them.
class LatestVersionCheck : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const VersionCheckResult &)>;
    explicit LatestVersionCheck(Handler onResult, QObject *parent = nullptr);

    void start(const QString &address, const QString &currentVersion);
    bool isRunning() const { return m_running; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    Handler m_onResult;
    bool m_running = false;
    int m_timeoutMs = kVersionCheckTimeoutMs;
};

} // namespace amendara
