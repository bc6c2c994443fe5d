/*
 * Turns a package's text files, product codes, file names and error numbers into decisions for
 * other code to carry out. Some functions read the file system, but none changes it, and none
 * keeps changing state, so they can be called in any order. The upper-case code that parseDetail
 * yields is the form that productFor and copyRuleFor compare with, exactly and without trimming.
 */
#include "upgraderules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace upgrade {

Product productFor(const QString &code)
{
    // Built once, on the first call. The program name need not follow from the code: TAXELLO has
    // BRENLOW2.EXE.
    static const Product table[] = {
        { QStringLiteral("TAXELLO"), QStringLiteral("BRENLOW2.EXE"), QStringLiteral("Taxello.bmp"),
          QStringLiteral("Web_Taxello.gif") },
        { QStringLiteral("MORVALT"), QStringLiteral("MORVALT.EXE"), QStringLiteral("Morvalt.bmp"),
          QStringLiteral("Web_Morvalt.gif") },
        { QStringLiteral("DROVINT"), QStringLiteral("DROVINT.EXE"), QStringLiteral("Drovint.bmp"),
          QStringLiteral("Web_Drovint.gif") },
        { QStringLiteral("ASSETRA"), QStringLiteral("ASSETRA.EXE"), QStringLiteral("Assetra.bmp"),
          QStringLiteral("Web_Assetra.gif") },
        { QStringLiteral("LEDGORA"), QStringLiteral("Ledgora.EXE"), {}, {} },
        { QStringLiteral("VOSKETA"), QStringLiteral("Vosketa.EXE"), {}, {} },
        { QStringLiteral("ASSETRALITE"), QStringLiteral("AssetraLite.EXE"), {}, {} },
    };
    for (const Product &p : table) {
        if (p.code == code)
            return p;
    }
    // The empty program name makes productFileIn find nothing for an unknown code.
    return Product { code, {}, {}, {} };
}

namespace {
QStringList latin1Lines(const QByteArray &content)
{
    // Empty content splits into one empty piece, which is dropped below, so callers must be ready
    // for an empty list. "A\r\nB\r\n" splits into "A\r", "B\r" and "", and ends as "A" and "B".
    QStringList lines = QString::fromLatin1(content).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the last line opens no further line
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}
} // namespace

Detail parseDetail(const QByteArray &content)
{
    Detail d;
    const QStringList lines = latin1Lines(content);
    if (!lines.isEmpty())
        d.code = lines.first().toUpper();
    // The first line is part of the text too, in its own letter case: "abc\nx" gives the code
    // "ABC" and the text "\nabc\nx".
    for (const QString &line : lines)
        d.text += QLatin1Char('\n') + line;
    return d;
}

std::optional<QString> readMarkerFolder(const QString &markerPath)
{
    QFile f(markerPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = latin1Lines(f.readAll());
    // An empty marker names no folder: it counts as absent rather than stopping the program.
    if (lines.isEmpty() || lines.first().isEmpty())
        return std::nullopt;
    // The line is returned as it stands; whether such a folder exists is not checked here.
    return lines.first();
}

QString productFileIn(const QString &folder, const QString &exe)
{
    if (exe.isEmpty() || folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // When several names differ only in letter case, the first in the listing's order is returned.
    for (const QFileInfo &fi : files) {
        if (fi.fileName().compare(exe, Qt::CaseInsensitive) == 0)
            return fi.absoluteFilePath();
    }
    return {};
}

bool isRootFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Decided on the text alone, before the disk is asked: "/opt/x/" counts as a root even when no
    // such folder exists.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return true;
    const QFileInfo fi(folder);
    const QString canonical = fi.canonicalFilePath();
    // A folder that does not exist has no canonical path and is not taken for a root.
    if (canonical.isEmpty())
        return false;
    if (QDir(canonical).isRoot())
        return true;
    // A folder that is itself a mount point equals the root path of the volume it lies on; a
    // folder further down does not.
    return QStorageInfo(canonical).rootPath() == canonical;
}

ErrorReport reportFor(const UpgradeError &error)
{
    using namespace platform::ui;
    switch (error.number) {
    case 3024:
        return { true, QStringLiteral("DataBase file missing "), NoIcon, true };
    case 3021:
        return { true, QStringLiteral("There are no record to display"), Exclamation, false };
    case 3167:
    case 3420:
    case 0:
        // These numbers are passed over silently: no box shows and the program goes on.
        return { false, {}, NoIcon, false };
    case 3262:
        return { true, QStringLiteral("Another user is using it. Try Later ..."), NoIcon, false };
    case errors::DiskFull:
        // Said in plain words: closing other programs would not help.
        return { true,
                 error.description + QStringLiteral("\r\nUpgrade could not complete ")
                     + QStringLiteral("\r\nMake room on the disk and try again"),
                 NoIcon, true };
    default:
        break;
    }
    // Number and description are joined without a space: 70 with "Permission denied" begins
    // "70Permission denied". Any number not listed above ends the program.
    return { true,
             QString::number(error.number) + error.description + QStringLiteral("\r\nUpgrade could not complete ")
                 + QStringLiteral("\r\nPls close all applications and try again"),
             NoIcon, true };
}

QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "GZ", "x.mdb " gives "MDB", and a name that ends
    // in its dot gives an empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return fileName.mid(dot + 1).trimmed().toUpper();
}

// Works on the names alone and only describes the copy. The first branch that fits decides; a file
// that fits none keeps the default rule 11 and its own name at the top of the product folder.
CopyRule copyRuleFor(const QString &code, const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    const bool tovrena = code == QLatin1String("TOVRENA");
    CopyRule r;
    r.target = fileName;
    // An EXE with "UPGRADE" in its name fails this test and fits no later branch, so it ends as
    // rule 11, without clearReadOnly.
    if (ext == QLatin1String("EXE") && !fileName.toUpper().contains(QLatin1String("UPGRADE"))) {
        r.rule = 1;
        // For TOVRENA only TOVRENASOFT.EXE stays at the top of the product folder; its other
        // programs go below Dos.
        if (tovrena && fileName.toUpper() != QLatin1String("TOVRENASOFT.EXE"))
            r.target = QStringLiteral("Dos/") + fileName;
        r.clearReadOnly = true;
    } else if (ext == QLatin1String("MDB") || ext == QLatin1String("DATA")) {
        // Product databases, and this program's statement databases: they hold the user's work.
        r.rule = 2;
        if (code == QLatin1String("VOSKETA"))
            r.target = QStringLiteral("Database/") + fileName;
        r.clearReadOnly = true;
        r.database = true;
    } else if (ext == QLatin1String("RPT")) {
        r.rule = 3;
        // Only these two products keep reports in a folder of their own, so only they ask for it
        // to be created; elsewhere reports lie at the top.
        if (code == QLatin1String("ASSETRA") || code == QLatin1String("ASSETRALITE")) {
            r.target = QStringLiteral("Reports/") + fileName;
            r.createFolder = QStringLiteral("Reports");
        }
        r.clearReadOnly = true;
    } else if (ext == QLatin1String("DLL")) {
        r.rule = 4;
        // The product is tested before the file name, so for ASSETRA the two interop DLLs named
        // below are registered like its other DLLs; for other products they get no registration.
        if (code == QLatin1String("ASSETRA"))
            r.registration = CopyRule::RegisterServer;
        else if (fileName != QLatin1String("Interop.Traces.Dll") && fileName != QLatin1String("Interop.Harbrest.dll"))
            r.registration = CopyRule::SelfRegister;
    } else if (ext == QLatin1String("OCX")) {
        r.rule = 5;
    } else if (ext == QLatin1String("DBF") || ext == QLatin1String("BMP") || ext == QLatin1String("RTF")) {
        r.rule = 6;
        if (tovrena)
            r.target = QStringLiteral("DOS/") + fileName;
    } else if (ext == QLatin1String("BAK")) {
        r.rule = 7;
    } else if (ext == QLatin1String("JAR")) {
        r.rule = 8;
        r.clearReadOnly = true;
    } else if (ext == QLatin1String("SYS")) {
        r.rule = 9;
        // The extension is rewritten in lower case: "ABC.SYS" becomes "ABC.sys". A dot is certain
        // to be there, since the extension was not empty.
        r.target = fileName.left(fileName.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".sys");
    } else if (ext == QLatin1String("CHM") && code == QLatin1String("ASSETRA")) {
        // Reached for ASSETRA alone; a CHM file of another product stays at rule 11.
        r.rule = 10;
        // The old help file gives way to the new one; when the package brings a file of that very name it
        // simply replaces it.
        const QString old = QStringLiteral("Assetra Help.chm");
        if (fileName != old)
            r.oldHelp = old;
    }
    return r;
}

// The numbers are written as given, without a range check or digit grouping: 3 and 1200 give "3 Of
// 1200".
QString progressText(int i, int n)
{
    return QString::number(i) + QStringLiteral(" Of ") + QString::number(n);
}

} // namespace upgrade
