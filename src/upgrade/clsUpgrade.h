#pragma once
// Extraction of a package archive: options in the manner of the classic unzip library, one Unzip call that
// extracts with libzip, and the messages and entry listing it produces.
//
// Every entry is checked before anything is written: an absolute name, a ".." component or a link entry makes
// the whole archive refused, and nothing is written; so does an archive whose entries unpack to more than the
// size bound. While writing, a folder on the way that resolves outside the extraction folder (an existing link)
// stops an entry, and no entry is ever unpacked past its stated size or the bound: entries stream to disk, so
// memory stays small whatever an archive claims.

#include "upgraderules.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

struct zip;

namespace upgrade {

// Results of Unzip, numbered as the classic library numbers them.
namespace unzipResult {
constexpr int32_t Ok = 0;
constexpr int32_t Warning = 1; // some entries were skipped (declined password, answered No)
constexpr int32_t BadArchive = 2; // the archive could not be read, or an entry failed its check
constexpr int32_t Refused = 3; // an entry would leave the extraction folder: nothing was written
constexpr int32_t NoArchive = 9; // the archive was not found or is not a zip file
constexpr int32_t BadParameter = 10; // no extraction folder
constexpr int32_t DiskError = 50; // an entry could not be written
constexpr int32_t Cancelled = 80; // the user cancelled
constexpr int32_t BadPassword = 82; // no usable password for an encrypted entry
} // namespace unzipResult

// The relative path an entry is written to ('/' separated), or an empty text when the entry must be refused
// (with the reason in *why). Directory entries end in '/'. `honorDirectories` false keeps only the last
// component; `spaceToUnderscore` turns blanks into underscores.
QString entryTargetPath(const QString &entryName, bool honorDirectories, bool spaceToUnderscore, QString *why);

// The rows of the entry listing, each 80 characters without the line break.
QString listingHeader();
QString listingRow(uint64_t size, int month, int day, int year, int hour, int minute, const QString &name);

class clsUpgrade
{
public:
    clsUpgrade(); // the defaults

    bool ExtractNewer() const { return m_extractNewer == 1; }
    void setExtractNewer(bool v) { m_extractNewer = v ? 1 : 0; }
    bool SpaceToUnderScore() const { return m_spaceToUnderScore == 1; }
    void setSpaceToUnderScore(bool v) { m_spaceToUnderScore = v ? 1 : 0; }
    bool PromptOverwrite() const { return m_promptOverwrite == 1; }
    void setPromptOverwrite(bool v) { m_promptOverwrite = v ? 1 : 0; }
    int32_t MessageLevel() const { return m_messageLevel; }
    void setMessageLevel(int32_t v) { m_messageLevel = v; }
    bool WriteToStdOut() const { return m_writeToStdOut == 1; }
    void setWriteToStdOut(bool v) { m_writeToStdOut = v ? 1 : 0; }
    bool TestZip() const { return m_testZip == 1; }
    void setTestZip(bool v) { m_testZip = v ? 1 : 0; }
    int32_t ExtractList() const { return m_extractList; }
    void setExtractList(int32_t v) { m_extractList = v; }
    bool ExtractOnlyNewer() const { return m_extractOnlyNewer == 1; }
    void setExtractOnlyNewer(bool v) { m_extractOnlyNewer = v ? 1 : 0; }
    bool DisplayComment() const { return m_displayComment == 1; }
    void setDisplayComment(bool v) { m_displayComment = v ? 1 : 0; }
    bool HonorDirectories() const { return m_honorDirectories == 1; }
    void setHonorDirectories(bool v) { m_honorDirectories = v ? 1 : 0; }
    bool OverWriteFiles() const { return m_overWriteFiles == 1; }
    void setOverWriteFiles(bool v) { m_overWriteFiles = v ? 1 : 0; }
    bool ConvertCRtoCRLF() const { return m_convertCRtoCRLF == 1; }
    void setConvertCRtoCRLF(bool v) { m_convertCRtoCRLF = v ? 1 : 0; }
    bool Verbose() const { return m_verbose == 1; }
    void setVerbose(bool v) { m_verbose = v ? 1 : 0; }
    bool CaseSensitive() const { return m_caseSensitive == 1; }
    void setCaseSensitive(bool v) { m_caseSensitive = v ? 1 : 0; }
    int32_t Privilege() const { return m_privilege; }
    void setPrivilege(int32_t v) { m_privilege = v; }
    QString ZipFileName() const { return m_zipFileName; }
    void setZipFileName(const QString &v) { m_zipFileName = v; }
    QString ExtractDir() const { return m_extractDir; }
    void setExtractDir(const QString &v) { m_extractDir = v; }

    // Extracts `ZipFileName` into `ExtractDir`; a non-empty argument replaces the option first. Returns one of
    // unzipResult. Throws UpgradeError (source "CGUnZipFiles::Unzip") for an option that does not fit the
    // library's 16-bit fields (number 6, overflow); nothing is read then.
    int32_t Unzip(const QString &sZipFileName = QString(), const QString &sExtractDir = QString());

    // The most that one extraction unpacks, all entries together (1 GiB unless set).
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    QString GetLastMessage() const { return m_message; }
    QString listingText() const { return m_listing; } // the entry listing of the last call (ExtractList)

private:
    int32_t extract(const QString &zipFileName, const QString &extractDir);
    // Reads entry `index` in pieces into `sink` (false from it stops with DiskError), within its stated size and
    // the bound; asks for a password when the entry needs one.
    int32_t streamEntry(::zip *za, uint64_t index, bool encrypted, uint64_t statedSize,
                        const std::function<bool(const char *, qint64)> &sink);
    void print(const QString &text);
    bool askOverwrite(const QString &name, bool *cancelled);
    QString askPassword();

    int16_t m_extractNewer = 0;
    int16_t m_spaceToUnderScore = 0;
    int16_t m_promptOverwrite = 0;
    int32_t m_messageLevel = 2;
    int16_t m_writeToStdOut = 0;
    int16_t m_testZip = 0;
    int32_t m_extractList = 0;
    int16_t m_extractOnlyNewer = 0;
    int16_t m_displayComment = 0;
    int16_t m_honorDirectories = 1;
    int16_t m_overWriteFiles = 1;
    int16_t m_convertCRtoCRLF = 0;
    int16_t m_verbose = 0;
    int16_t m_caseSensitive = 1;
    int32_t m_privilege = 0;
    QString m_zipFileName;
    QString m_extractDir;

    // Of the last call.
    QString m_message;
    QString m_listing;
    int m_listingCount = 0;
    bool m_passwordDeclined = false;
    qint64 m_sizeLimit = qint64(1) << 30;
    qint64 m_unpacked = 0;
    QByteArray m_password;
};

} // namespace upgrade
