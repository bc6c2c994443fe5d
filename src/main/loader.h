#pragma once
// The statement loader: LoadConsolidatedFile reads the consolidated statement file named in the main window's
// path box into a statement database of its own, or reopens the database that already exists for the
// statement.
//
// A load is atomic. The new statement database is built from the template under a temporary name, in one
// transaction, and renamed to its statement's name only when the whole file has loaded; a file that fails
// leaves no database of that name behind and changes neither the statement settings nor the main window's
// boxes, so the statement loaded before stays as it was. The loader does not know the main window: it works
// through LoaderWindow, which the window implements and tests drive directly.

#include "main/loaderidentity.h"
#include "platform/db/database.h"

#include <QString>
#include <functional>

namespace amendara {

// What the loader touches on the main window: its path box, identity boxes, progress bar pb1, status label
// lblStatus, the Reset All Changes button, and the window's own values of a load.
class LoaderWindow
{
public:
    virtual ~LoaderWindow() = default;

    // txtOrgFVU: the chosen file's full path.
    virtual QString pathText() const = 0;
    // The structure of the file changed: empty txtOrgFVU and give it the focus.
    virtual void clearPath() = 0;
    // chkDownloadedFVU: the file is a consolidated statement downloaded from the TIN web site.
    virtual bool downloadedFileTicked() const { return true; }
    // Caption of the hidden label lblFVUVersion.
    virtual void setFvuVersionCaption(const QString &) { }

    // The identity boxes, in this order: txtFormNo, txtTan, txtFYear, txtQuarter, txtCoName, txtRRRNo and
    // txtPrevRRRNo, the last two then disabled. The loader has already set the settings the boxes' change
    // handlers derive, so a window may fill the boxes with its handlers running or not.
    virtual void showIdentity(const loader::StatementIdentity &identity) = 0;
    // Empties the same boxes, in the order txtTan, txtFYear, txtFormNo, txtQuarter, txtCoName, txtRRRNo,
    // txtPrevRRRNo.
    virtual void clearIdentity() = 0;

    // cmdDelete, "Reset All Changes": visible while a reset runs the loader, and made visible by the loader
    // when it reopens an existing statement database.
    virtual bool resetVisible() const = 0;
    virtual void setResetVisible(bool visible) = 0;

    // While a load runs (set by LoadBusy): hourglass pointer, and every command, screen and box that could
    // reach a statement refused; a close asks and then calls StopLoad.
    virtual void setBusy(bool busy) = 0;
    // pb1 and lblStatus.
    virtual void showProgress(int maximum) = 0;
    virtual void setProgress(int value, const QString &status) = 0;
    virtual void hideProgress() = 0;

    // Form-level values of the main window.
    bool mFileAccepted = false; // the chosen file passed the loader's checks and loaded
    QString mFileDate; // file creation date of the chosen file (ddmmyyyy, as the file header gives it)
    qint32 mLastSdLineNo = 0; // line number of the last salary detail record loaded
    bool mAskBeforeReset = true; // false while the load command resets on its own: no closing message
};

// Keeps the window busy for its lifetime. Scopes nest: the window is made busy by the outermost one, which
// also forgets an earlier StopLoad.
class LoadBusy
{
public:
    explicit LoadBusy(LoaderWindow &window);
    ~LoadBusy();
    LoadBusy(const LoadBusy &) = delete;
    LoadBusy &operator=(const LoadBusy &) = delete;
    // A load command, a reset or a load runs.
    static bool active();

private:
    LoaderWindow &m_window;
};

// Called by a load that builds a new statement database once the database is complete and no stop was asked,
// just before it takes the statement's name, with no message shown in between: Reset All Changes names its
// backup there. False keeps whatever stands under the statement's name: the built database is removed and the
// load fails (the function has said why).
using BeforePuttingInPlace = std::function<bool()>;

// The loader. The records are read into the new database on a thread of their own, on a connection of their
// own; the window, kept busy, gets the progress through queued calls. Reads the path box; leaves its results in the
// window's values and boxes, in the statement settings, and in the statement database. A load that is accepted
// leaves gDb open on the statement it built or reopened.
void LoadConsolidatedFile(LoaderWindow &window, const BeforePuttingInPlace &beforePuttingInPlace = {});

// The numbering floors of the statement database `db` (0 when it holds none): the serial below which no challan
// is added, and the record number below which no salary record is added. Every load and reopen sets
// gMinChallanSerial and gSalaryRecCount from them.
struct NumberingFloors
{
    qint32 minChallanSerial = 0;
    qint32 salaryRecCount = 0;
};
NumberingFloors readNumberingFloors(platform::db::Database &db);

// Why the last load failed, in words for logs and tests (a refused file shows the same words after "Invalid
// File"); empty after a load that did not fail.
QString lastLoadFailure();

// Asks a running load to stop (from the GUI thread). The load checks between lines and between its last
// steps, and the built database takes its statement's name only when no stop was asked by then, so a stop
// asked at any moment of the load puts nothing in place: the database being built is removed and the
// statement loaded before stays as it was. A stopped load shows no message.
void StopLoad();
// The last load was stopped by StopLoad.
bool lastLoadStopped();

namespace testing {
// The moments of a load at which a test can act, on the loading thread: the new database is ready and no
// record read yet; the file's first record has been read; every record has been read but the indexes and
// bookkeeping not yet made; the database is complete and committed.
enum class LoadMoment { BeforeRecords, InRecords, AfterRecords, Built };
// Called at each moment of every load until replaced; an empty function removes it.
void setLoadMomentHook(std::function<void(LoadMoment)> hook);
// Takes the place of bringing the built database's file to the disk (true: it reached the disk), so that a test
// can make it fail; an empty function removes it.
void setSyncHook(std::function<bool(const QString &path)> hook);
} // namespace testing

} // namespace amendara
