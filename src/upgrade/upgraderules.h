#pragma once
// The rules of the upgrade wizard that need no window: which product a package is for, where a product may
// already be known to be installed, how a failure is reported, and where each package file goes.

#include "platform/ui/messagebox.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace upgrade {

// Every message box of the program carries this title.
inline QString programTitle()
{
    return QStringLiteral("Upgrade");
}

// One row of the product table. Codes are upper case; the program file name is matched without regard to case.
struct Product
{
    QString code;
    QString exe; // empty for a code that is not in the table
    QString picture; // product picture beside the program; empty when the product has none
    QString background; // background picture beside the program; empty when none
};

// The row for `code`, matched exactly (blanks count). A code not in the table gives an empty program name.
Product productFor(const QString &code);

// "detail.txt": the product code is the first line upper-cased (an empty first line gives an empty code), and
// the text shown is every line, each after a line break. Read as Latin-1, a trailing CR of a line dropped.
struct Detail
{
    QString code;
    QString text;
};
Detail parseDetail(const QByteArray &content);

// The first line of the marker file that names the folder of the installed product, or nothing when the file
// is missing, unreadable or its first line is empty.
std::optional<QString> readMarkerFolder(const QString &markerPath);

// The product's program file inside `folder` (a regular file whose name equals `exe` without regard to case),
// or an empty text when there is none or `exe` is empty.
QString productFileIn(const QString &folder, const QString &exe);

// True for a folder that cannot be a product folder on its own: a file-system root or the root of a mounted
// volume (the classic drive root), or a path ending in a separator.
bool isRootFolder(const QString &folder);

// Errors carry the classic numbers, so that the reporter can decide by number.
struct UpgradeError
{
    int number = 0;
    QString description;
    QString source; // the routine that raised it, when it matters
};
namespace errors {
constexpr int Overflow = 6;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61; // also a write past the file-size limit
constexpr int InputPastEnd = 62;
constexpr int PermissionDenied = 70;
constexpr int PathAccess = 75;
constexpr int PathNotFound = 76;
} // namespace errors

// What the reporter does for an error: whether a box shows, its text and icon, and whether the program ends.
struct ErrorReport
{
    bool shows = false;
    QString text;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    bool endsProgram = false;
};
ErrorReport reportFor(const UpgradeError &error);

// Where a package file goes inside the product folder F, and what happens around its copy.
struct CopyRule
{
    enum Registration { NoRegistration, RegisterServer, SelfRegister };
    int rule = 11; // the number of the rule that fits (1 to 11)
    QString target; // relative to F, '/' separated
    bool clearReadOnly = false; // the target is made writable before it is replaced
    QString createFolder; // a folder below F created when missing ("Reports"), else empty
    Registration registration = NoRegistration;
    bool database = false; // a product or statement database: copied only where none exists yet
    QString oldHelp; // a help file below F removed with the copy (empty: none)
};

// Extension as the classic file-system object gives it: what follows the last '.', blanks trimmed, upper case.
QString extensionOf(const QString &fileName);

// The rule for one package file of product `code` (upper case). Rules are tried in order; the last one fits
// every file.
CopyRule copyRuleFor(const QString &code, const QString &fileName);

// "i Of n", as the progress label shows it.
QString progressText(int i, int n);

} // namespace upgrade
