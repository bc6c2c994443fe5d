#include "platform/programfolder.h"

#include "platform/passwordline.h"
#include "platform/privatefiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QResource>
#include <QTemporaryFile>
#include <map>

namespace platform {

namespace {

const QString SettingsFileName = QStringLiteral("amendara.conf");
const QString PasswordKey = QStringLiteral("database/password");

QString &currentPath()
{
    static QString path;
    return path;
}

void fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// Files that belong to the program itself rather than to the user: the template statement database is never
// written by the program, and a template of an older version would create statement databases without the
// columns this version reads.
bool isProgramOwned(const QFileInfo &info)
{
    return info.fileName() == QLatin1String("base.sys");
}

bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

// Copies every file under `from` that is missing under `to`; files already there are left as they are
// (the user may have changed them), except the program's own files, which are refreshed when they differ.
bool copyMissing(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString dest = to + QLatin1Char('/') + source.relativeFilePath(info.filePath());
        if (info.isDir()) {
            if (!QDir().mkpath(dest)) {
                fail(error, QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(dest)));
                return false;
            }
            continue;
        }
        if (QFileInfo(dest).exists() || QFileInfo(dest).isSymLink()) {
            if (!isProgramOwned(info) || sameContents(info.filePath(), dest))
                continue;
            // The program's own files follow the installed version; the old copy is replaced whole.
            if (!QFile::remove(dest)) {
                fail(error, QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(dest)));
                return false;
            }
        }
        if (!QDir().mkpath(QFileInfo(dest).path()) || !QFile::copy(info.filePath(), dest)) {
            fail(error,
                 QStringLiteral("Cannot copy %1 to %2")
                     .arg(QDir::toNativeSeparators(info.filePath()), QDir::toNativeSeparators(dest)));
            return false;
        }
        // The program writes into its folder (a copy of a read-only installed file must be writable), and only
        // the user may read what it holds.
        makePrivate(dest);
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What QSettings is given in place of the password line: a value its INI syntax reads back as it is.
const QByteArray PasswordStandIn = QByteArrayLiteral("password=kept-as-written");

// The settings file's bytes with each password line replaced by the stand-in, so that QSettings reads every other
// line as written whatever the password line holds (a quote there would run on over the lines after it).
QByteArray withPasswordStandIn(QByteArray bytes)
{
    const QList<LineSpan> spans = passwordLineSpans(bytes);
    for (auto span = spans.crbegin(); span != spans.crend(); ++span)
        bytes.replace(span->begin, span->end - span->begin, PasswordStandIn);
    return bytes;
}

// Writes `bytes` to a new temporary file of the user's alone beside the settings file `file`, for QSettings to
// write; removed with the returned object.
std::unique_ptr<QTemporaryFile> temporaryCopy(const QString &file, const QByteArray &bytes)
{
    auto copy = std::make_unique<QTemporaryFile>(file + QStringLiteral(".XXXXXX"));
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush())
        return {};
    copy->close();
    return copy;
}

void putBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// The hash by which Qt's resource tree finds a name among its siblings.
quint32 resourceNameHash(QStringView name)
{
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000) >> 23;
        h &= 0x0fffffff;
    }
    return h;
}

// A resource tree in Qt's binary resource format (version 1) that holds the one file `name` with `contents`: a
// folder node, the file's node, their name and the file's bytes.
QByteArray resourceHolding(const QString &name, const QByteArray &contents)
{
    constexpr int HeaderSize = 20, NodeSize = 14;
    QByteArray names;
    putBigEndian(names, quint64(name.size()), 2);
    putBigEndian(names, resourceNameHash(name), 4);
    for (const QChar c : name)
        putBigEndian(names, c.unicode(), 2);
    QByteArray data;
    putBigEndian(data, quint64(contents.size()), 4);
    data += contents;
    QByteArray tree;
    putBigEndian(tree, 0, 4); // the root folder: its name is never read
    putBigEndian(tree, 0x02, 2); // a folder
    putBigEndian(tree, 1, 4); // one child
    putBigEndian(tree, 1, 4); // the node after it
    putBigEndian(tree, 0, 4); // the file, by its name
    putBigEndian(tree, 0, 2); // plain bytes
    putBigEndian(tree, 0, 2); // any country (QLocale::AnyTerritory)
    putBigEndian(tree, 1, 2); // the C locale's language, found whatever the locale (QLocale::C)
    putBigEndian(tree, 0, 4); // its bytes
    Q_ASSERT(tree.size() == 2 * NodeSize);
    QByteArray out("qres");
    putBigEndian(out, 1, 4);
    putBigEndian(out, HeaderSize, 4); // tree
    putBigEndian(out, quint64(HeaderSize + tree.size() + names.size()), 4); // data
    putBigEndian(out, quint64(HeaderSize + tree.size()), 4); // names
    return out + tree + names + data;
}

// Settings bytes that QSettings reads from memory, as a resource of their own: no copy of them is ever written
// to a disk, and none outlives the process. One resource for each settings file, named by the bytes it holds
// (so QSettings, which keeps what it read of a name while the name's size and time stay, never reads one it
// read before as another).
class SettingsInMemory
{
public:
    QString hold(const QByteArray &bytes)
    {
        if (m_bytes != bytes || m_resource.isEmpty()) {
            unregister();
            const QString digest
                = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            m_root = QStringLiteral("/amendara-settings-") + digest;
            m_resource = resourceHolding(QStringLiteral("amendara.conf"), bytes);
            if (!QResource::registerResource(reinterpret_cast<const uchar *>(m_resource.constData()), m_root)) {
                m_resource.clear();
                return QString();
            }
            m_bytes = bytes;
        }
        return QLatin1Char(':') + m_root + QStringLiteral("/amendara.conf");
    }

private:
    void unregister()
    {
        if (!m_resource.isEmpty())
            QResource::unregisterResource(reinterpret_cast<const uchar *>(m_resource.constData()), m_root);
        m_resource.clear();
    }

    QByteArray m_bytes, m_resource;
    QString m_root;
};

// A setting of the settings file `file`, read by QSettings from the file's bytes with the password line replaced
// when the file holds one; those bytes are held in memory only.
QVariant readSetting(const QString &file, const QString &key, const QVariant &defaultValue = QVariant())
{
    static QMutex lock;
    // Kept to the end of the process: Qt's table of resources may be gone before a static of ours would go.
    static auto &held = *new std::map<QString, SettingsInMemory>;
    const QMutexLocker locked(&lock);
    const QByteArray bytes = fileBytes(file);
    const QByteArray view = withPasswordStandIn(bytes);
    if (view == bytes)
        return QSettings(file, QSettings::IniFormat).value(key, defaultValue);
    const QString inMemory = held[file].hold(view);
    if (inMemory.isEmpty())
        return defaultValue;
    return QSettings(inMemory, QSettings::IniFormat).value(key, defaultValue);
}

// An INI value with a comma reads back as a list; a text setting wants it whole again.
QString asText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace

QString ProgramFolder::defaultPath()
{
    const QString home = qEnvironmentVariable("AMENDARA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QDir::homePath() + QStringLiteral("/.local/share/Amendara");
}

bool ProgramFolder::initialise(const QString &path, const QString &bundledResources, QString *error)
{
    if (path.isEmpty()) {
        fail(error, QStringLiteral("No program folder was given"));
        return false;
    }
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Everything the program writes from now on is the user's alone; what an earlier version left readable
    // by others is made so as well.
    restrictNewFileModes();
    failWritesPastSizeLimit();
    if (!QDir().mkpath(target)) {
        fail(error, QStringLiteral("Cannot create the program folder %1").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    QString notPrivate;
    if (!restrictTree(target, &notPrivate)) {
        fail(error,
             QStringLiteral("Cannot take the rights of other users from %1").arg(QDir::toNativeSeparators(notPrivate)));
        return false;
    }
    if (!bundledResources.isEmpty()) {
        if (!QFileInfo(bundledResources).isDir()) {
            fail(error,
                 QStringLiteral("The bundled resources are missing: %1")
                     .arg(QDir::toNativeSeparators(bundledResources)));
            return false;
        }
        if (!copyMissing(QDir::cleanPath(QDir(bundledResources).absolutePath()), target, error))
            return false;
    }
    currentPath() = target;
    return true;
}

InstanceLock::InstanceLock(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
    , m_lock(m_folder + QStringLiteral("/amendara.lock"))
{
    // Only a lock whose instance still runs counts, however old it is.
    m_lock.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    restrictNewFileModes();
    m_heldElsewhere = false;
    if (!QDir().mkpath(m_folder))
        return false;
    if (m_lock.tryLock(0))
        return true;
    m_heldElsewhere = m_lock.error() == QLockFile::LockFailedError;
    return false;
}

QString ProgramFolder::path()
{
    return currentPath().isEmpty() ? defaultPath() : currentPath();
}

QString ProgramFolder::file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString ProgramFolder::bundledResourcesPath()
{
    const QString fromEnv = qEnvironmentVariable("AMENDARA_RESOURCES");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(AMENDARA_BUILD_RESOURCES_DIR);
}

QVariant ProgramFolder::setting(const QString &key, const QVariant &defaultValue)
{
    if (key == PasswordKey) {
        const PasswordLine own = databasePasswordLine();
        return own.state == PasswordLine::Absent ? defaultValue : QVariant(own.password);
    }
    return readSetting(file(SettingsFileName), key, defaultValue);
}

void ProgramFolder::setSetting(const QString &key, const QVariant &value)
{
    const QString path = file(SettingsFileName);
    QByteArray bytes = fileBytes(path);
    const QList<LineSpan> spans = passwordLineSpans(bytes);
    if (key == PasswordKey) {
        // The line is written as readPasswordLine reads it; the rest of the file stays as it is.
        const QByteArray line = value.isValid() ? passwordLineFor(value.toString()) : QByteArray();
        if (!spans.isEmpty()) {
            // The first line takes the new value; the others, and the first when the value goes, go whole.
            for (qsizetype i = spans.size() - 1; i >= 0; --i) {
                const LineSpan &span = spans.at(i);
                if (i == 0 && value.isValid()) {
                    bytes.replace(span.begin, span.end - span.begin, line);
                    continue;
                }
                const qsizetype lineBreak = bytes.indexOf('\n', span.end);
                bytes.remove(span.begin, (lineBreak < 0 ? bytes.size() : lineBreak + 1) - span.begin);
            }
        } else if (value.isValid()) {
            if (!bytes.isEmpty() && !bytes.endsWith('\n'))
                bytes += '\n';
            bytes += QByteArrayLiteral("[database]\n") + line + '\n';
        }
        writePrivateFile(path, bytes);
        return;
    }
    if (spans.isEmpty()) {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        return;
    }
    // QSettings writes the whole file again, each value in its INI syntax: it writes a copy that holds the
    // stand-in for the password line, which then takes the line back as the user wrote it.
    const QByteArray line = bytes.sliced(spans.first().begin, spans.first().end - spans.first().begin);
    const std::unique_ptr<QTemporaryFile> copy = temporaryCopy(path, withPasswordStandIn(bytes));
    if (!copy)
        return;
    {
        QSettings settings(copy->fileName(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }
    QByteArray written = fileBytes(copy->fileName());
    const QList<LineSpan> standIn = passwordLineSpans(written);
    if (standIn.isEmpty())
        return;
    written.replace(standIn.first().begin, standIn.first().end - standIn.first().begin, line);
    writePrivateFile(path, written);
}

namespace {

// A secret setting: the program folder's copy of the settings wins; the shipped settings file supplies the
// default.
QString secretSetting(const QString &key)
{
    const QVariant own = ProgramFolder::setting(key);
    if (own.isValid())
        return asText(own);
    return asText(readSetting(ProgramFolder::bundledResourcesPath() + QLatin1Char('/') + SettingsFileName, key));
}

} // namespace

QString ProgramFolder::databasePassword()
{
    // An empty password would make the template and every statement database plain, unencrypted files (and
    // re-key the existing ones to plain files), and one the program cannot take as written would key them with
    // something else than the user wrote: either is refused, and the shipped password stays in force.
    const PasswordLine own = readPasswordLine(fileBytes(file(SettingsFileName)));
    return own.state == PasswordLine::InForce ? own.password : shippedDatabasePassword();
}

PasswordLine ProgramFolder::databasePasswordLine()
{
    return readPasswordLine(fileBytes(file(SettingsFileName)));
}

QList<MisplacedPasswordLine> ProgramFolder::misplacedDatabasePasswordLines()
{
    return misplacedPasswordLines(fileBytes(file(SettingsFileName)));
}

QStringList ProgramFolder::earlierDatabasePasswords()
{
    const PasswordLine own = databasePasswordLine();
    const QString key = own.state == PasswordLine::InForce ? own.password : shippedDatabasePassword();
    QStringList earlier { shippedDatabasePassword() };
    if (own.state == PasswordLine::InForce)
        earlier << asText(QSettings(file(SettingsFileName), QSettings::IniFormat).value(PasswordKey));
    earlier.removeDuplicates();
    earlier.removeIf([&key](const QString &password) { return password == key || password.trimmed().isEmpty(); });
    return earlier;
}

bool ProgramFolder::databasePasswordRefused()
{
    const PasswordLine::State state = databasePasswordLine().state;
    return state != PasswordLine::Absent && state != PasswordLine::InForce;
}

bool ProgramFolder::secretMatches(const QString &key, const QString &typed)
{
    // Digests of equal length, compared without stopping at the first difference.
    const QByteArray a = QCryptographicHash::hash(secretSetting(key).toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString ProgramFolder::shippedDatabasePassword()
{
    return readPasswordLine(fileBytes(bundledResourcesPath() + QLatin1Char('/') + SettingsFileName)).password;
}

} // namespace platform
