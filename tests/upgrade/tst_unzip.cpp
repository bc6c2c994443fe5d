/*
 * Writes small zip archives with libzip, unpacks them through clsUpgrade and checks the result
 * code, the messages and what is on disk afterwards. makeZip turns a list of ZipEntry into an
 * archive, hostile names and links included, which ordinary zip tools would not readily produce.
 * Entry names and listing rows are also tested directly, without an archive. Questions to the user
 * are answered by replies queued before Unzip is called, and the boxes shown are checked after it.
 */
#include "seams.h"
#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/clsUpgrade.h"

#include <sys/stat.h>
#include <zip.h>

using namespace upgrade;

namespace {

struct ZipEntry
{
    QByteArray name;
    QByteArray content;
    // For a link, content holds the path it points to.
    bool link = false;
    // Null leaves the entry unencrypted. The pointer is not owned, so it must stay valid until
    // makeZip returns; the tests use string literals.
    const char *password = nullptr;
};

// Writes a zip archive with libzip; entry names are taken as they stand, "../x" included.
bool makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const ZipEntry &e : entries) {
        // The last argument 0 means libzip neither copies nor frees the buffer. It is read only in
        // zip_close, so the content must live until then, which the caller's list ensures.
        zip_source_t *src = zip_source_buffer(za, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        // On success the archive takes over the source; on failure it stays with the caller, so it
        // is freed here only when the index is negative.
        const zip_int64_t index = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // The upper 16 bits of the external attributes carry the Unix mode. The file type bits in
        // it are what make the entry a link rather than a file with a path as its text.
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        if (e.password)
            zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, e.password);
    }
    // Compression, encryption and writing happen here, so most errors show up only in this result.
    return zip_close(za) == 0;
}

} // namespace

// Lets QTest keep a QList of ZipEntry as a data column. The macro must stand at global scope,
// hence outside the unnamed namespace.
Q_DECLARE_METATYPE(ZipEntry)

class tst_Unzip : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        clsUpgrade u;
        QVERIFY(u.HonorDirectories() && u.OverWriteFiles() && u.CaseSensitive());
        QCOMPARE(u.MessageLevel(), 2);
        QVERIFY(!u.ExtractNewer() && !u.SpaceToUnderScore() && !u.PromptOverwrite() && !u.WriteToStdOut()
                && !u.TestZip() && !u.ExtractOnlyNewer() && !u.DisplayComment() && !u.ConvertCRtoCRLF()
                && !u.Verbose());
        QCOMPARE(u.ExtractList(), 0);
        QCOMPARE(u.Privilege(), 0);
        QVERIFY(u.ZipFileName().isEmpty() && u.ExtractDir().isEmpty());
    }

    // A value the library's 16-bit field cannot hold is kept by the property but refused by Unzip.
    void overflow()
    {
        clsUpgrade u;
        // 40000 is above 32767, the largest signed 16-bit value. Neither path used below exists,
        // so the overflow must be reported ahead of the missing archive.
        u.setMessageLevel(40000);
        QCOMPARE(u.MessageLevel(), 40000);
        try {
            u.Unzip(QStringLiteral("/nonexistent.zip"), QStringLiteral("/nonexistent"));
            QFAIL("no overflow error");
        } catch (const UpgradeError &e) {
            QCOMPARE(e.number, int(errors::Overflow));
            QCOMPARE(e.source, QStringLiteral("CGUnZipFiles::Unzip"));
        }
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("honor");
        QTest::addColumn<QString>("target"); // "" refused
        QTest::newRow("plain") << "a.txt" << true << "a.txt";
        QTest::newRow("folder kept") << "sub/dir/a.txt" << true << "sub/dir/a.txt";
        QTest::newRow("folder dropped") << "sub/dir/a.txt" << false << "a.txt";
        // The trailing slash is kept, which tells a folder entry from a file.
        QTest::newRow("folder entry") << "sub/" << true << "sub/";
        QTest::newRow("dot parts") << "./sub/./a.txt" << true << "sub/a.txt";
        QTest::newRow("parent") << "../x" << true << "";
        // Dropping the folders would leave a harmless "x", but the name is judged as stored, so it
        // is refused all the same.
        QTest::newRow("parent, folders dropped") << "../x" << false << "";
        // One step down and two up ends above the folder, although the name does not begin with
        // "..".
        QTest::newRow("parent inside") << "sub/../../x" << true << "";
        // Backslashes count as separators too; taken as ordinary characters they would make this a
        // plain file name.
        QTest::newRow("backslash parent") << "sub\\..\\..\\x" << true << "";
        QTest::newRow("absolute") << "/etc/x" << true << "";
        QTest::newRow("drive") << "C:\\x" << true << "";
        QTest::newRow("backslash absolute") << "\\x" << true << "";
        // Once the dot parts are gone no name is left to write to.
        QTest::newRow("nothing") << "./" << true << "";
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, honor);
        QFETCH(QString, target);
        QString why;
        QCOMPARE(entryTargetPath(name, honor, false, &why), target);
        // A reason is given exactly when the name is refused.
        QCOMPARE(why.isEmpty(), !target.isEmpty());
        // The third argument turns spaces into underscores, in folder names as well as the file
        // name. A null reason pointer is accepted.
        QCOMPARE(entryTargetPath("a b/c d.txt", true, true, nullptr), QStringLiteral("a_b/c_d.txt"));
    }

    // An archive with one entry that would leave the folder, or with any link (links chained one to another
    // escaped a check of each alone), or that unpacks to more than the bound, is refused whole: nothing is
    // written.
    void refusesArchive_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("../x") << QList<ZipEntry> { { "../x", "bad" } } << QByteArray("../x");
        QTest::newRow("absolute") << QList<ZipEntry> { { "/tmp/amendara-unzip-absolute", "bad" } }
                                  << QByteArray("/tmp/amendara-unzip-absolute");
        QTest::newRow("link outside") << QList<ZipEntry> { { "evil", "../../outside", true } } << QByteArray("evil");
        // Read as text, l2 stays inside: a/b/l1/../.. is a. Resolved on disk, l1 is already a, so
        // the two further steps lead above the extraction folder. The refusal names l1, the first
        // link met.
        QTest::newRow("chained links") << QList<ZipEntry> {
            { "a/b/l1", "..", true }, { "a/b/l2", "l1/../..", true }, { "l3/x", "a/b/l2/../../x", true }
        } << QByteArray("a/b/l1");
        // Even a link to another entry of the same archive is refused.
        QTest::newRow("link inside") << QList<ZipEntry> { { "l", "good.txt", true } } << QByteArray("l");
        QTest::newRow("too large") << QList<ZipEntry> { { "big.bin", QByteArray(300000, '\0') } }
                                   << QByteArray("big.bin");
        // Neither half exceeds the bound of 200000 bytes alone. With good.txt the first makes
        // 150004, and the second brings the sum to 300004, so the second is named.
        QTest::newRow("too large together")
            << QList<ZipEntry> { { "half1.bin", QByteArray(150000, 'x') }, { "half2.bin", QByteArray(150000, 'x') } }
            << QByteArray("half2.bin");
    }
    void refusesArchive()
    {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QByteArray, bad);
        QTemporaryDir dir;
        const QString zip = dir.path() + "/p.zip";
        // A harmless entry comes first, so an extraction that checked entries only as it wrote
        // them would leave good.txt behind.
        QVERIFY(makeZip(zip, QList<ZipEntry> { { "good.txt", "good" } } + entries));
        QVERIFY(QFileInfo(zip).size() < 10000); // zeros pack small: the bound is on what unpacks
        clsUpgrade u;
        u.setSizeLimit(200000);
        const QString out = dir.path() + "/out/Temp";
        QCOMPARE(u.Unzip(zip, out), unzipResult::Refused);
        // Not even the target folder is made. This also covers "../x", which from out/Temp would
        // land in out.
        QVERIFY(!QFileInfo::exists(dir.path() + "/out"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/x"));
        QVERIFY(!QFileInfo::exists("/tmp/amendara-unzip-absolute"));
        QVERIFY2(u.GetLastMessage().contains("refused: " + bad), qPrintable(u.GetLastMessage()));
    }

    // An existing link inside the folder does not carry a write outside it.
    void existingLinkInFolder()
    {
        QTemporaryDir dir;
        const QString out = dir.path() + "/out";
        QDir().mkpath(out);
        QDir().mkpath(dir.path() + "/elsewhere");
        QVERIFY(QFile::link(dir.path() + "/elsewhere", out + "/sub"));
        QVERIFY(makeZip(dir.path() + "/p.zip", { { "sub/a.txt", "a" }, { "b.txt", "b" } }));
        clsUpgrade u;
        // The link lies in the target folder, not in the archive, so only the entry that would
        // pass through it is refused: b.txt is still written, unlike in an archive refused whole.
        QCOMPARE(u.Unzip(dir.path() + "/p.zip", out), unzipResult::Refused);
        QVERIFY(!QFileInfo::exists(dir.path() + "/elsewhere/a.txt"));
        QCOMPARE(upgradetest::readFile(out + "/b.txt"), QByteArray("b"));
    }

    void extracts()
    {
        QTemporaryDir dir;
        const QString zip = dir.path() + "/p.zip";
        // The explicit length keeps the zero byte in z.bin; without it the array would end there.
        QVERIFY(makeZip(
            zip,
            { { "sub/", "" }, { "sub/a.txt", "a\nb\n" }, { "c.txt", "c" }, { "z.bin", QByteArray("\n\0\n", 3) } }));
        clsUpgrade u;
        u.setZipFileName(zip);
        QCOMPARE(u.Unzip(QString(), dir.path() + "/out"), unzipResult::Ok); // the name set earlier stays
        QCOMPARE(upgradetest::readFile(dir.path() + "/out/sub/a.txt"), QByteArray("a\nb\n"));

        // Folders dropped, CR LF conversion, no overwriting: an existing file stays.
        clsUpgrade flat;
        flat.setHonorDirectories(false);
        flat.setConvertCRtoCRLF(true);
        flat.setOverWriteFiles(false);
        upgradetest::writeFile(dir.path() + "/flat/c.txt", "old c");
        // Keeping an existing file is no failure: the result is still Ok.
        QCOMPARE(flat.Unzip(zip, dir.path() + "/flat"), unzipResult::Ok);
        QCOMPARE(upgradetest::readFile(dir.path() + "/flat/a.txt"), QByteArray("a\r\nb\r\n"));
        QCOMPARE(upgradetest::readFile(dir.path() + "/flat/c.txt"), QByteArray("old c"));
        QCOMPARE(upgradetest::readFile(dir.path() + "/flat/z.bin"), QByteArray("\n\0\n", 3)); // not text

        // Asked before overwriting: No keeps the file, Cancel stops.
        clsUpgrade ask;
        ask.setOverWriteFiles(false);
        ask.setPromptOverwrite(true);
        amendara::test::expectBox(
            { "Overwrite c.txt?", platform::ui::Cancel, platform::ui::Exclamation, "File already exists" });
        QCOMPARE(ask.Unzip(zip, dir.path() + "/flat"), unzipResult::Cancelled);
        AMD_VERIFY_BOXES();

        // No archive name: the wrapper's own call, whose message the window shows.
        clsUpgrade none;
        QCOMPARE(none.Unzip(), unzipResult::NoArchive);
        QVERIFY(!none.GetLastMessage().isEmpty());
    }

    // A declined password is not asked again during the same extraction; the next extraction asks again.
    void passwordAskedOnce()
    {
        QTemporaryDir dir;
        const QString zip = dir.path() + "/p.zip";
        QVERIFY(makeZip(zip, { { "a.txt", "a", false, "secret" }, { "b.txt", "b", false, "secret" } }));
        clsUpgrade u;
        // A null reply stands for a declined question. Both entries are encrypted, but only one
        // box is shown.
        platform::ui::testing::setNextInput(QString());
        QCOMPARE(u.Unzip(zip, dir.path() + "/out"), unzipResult::Warning);
        QCOMPARE(platform::ui::testing::takeShown().size(), 1);
        QVERIFY(!QFileInfo::exists(dir.path() + "/out/a.txt"));

        platform::ui::testing::setNextInput(QStringLiteral("wrong"));
        // The wrong password leads to a second question. The right one then serves b.txt as well,
        // so two boxes are enough for both files. The same object is used again to show that the
        // earlier refusal is not remembered.
        platform::ui::testing::setNextInput(QStringLiteral("secret"));
        QCOMPARE(u.Unzip(zip, dir.path() + "/out"), unzipResult::Ok);
        const auto shown = platform::ui::testing::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first().text, QStringLiteral("Please Enter The Password!"));
        QCOMPARE(shown.first().title, QStringLiteral("Upgrade"));
        QCOMPARE(upgradetest::readFile(dir.path() + "/out/b.txt"), QByteArray("b"));
    }

    void listing()
    {
        // The row with 12 and 31 below shows that the month comes before the day.
        QCOMPARE(listingRow(1234, 4, 3, 2009, 9, 5, "a.txt").mid(59, 8), QStringLiteral("04/03/09"));
        // The hour is padded with a space, the minute with a zero.
        QCOMPARE(listingRow(1234, 4, 3, 2009, 9, 5, "a.txt").mid(69, 5), QStringLiteral(" 9:05"));
        QCOMPARE(listingRow(1234, 4, 3, 2009, 9, 5, "a.txt").mid(50, 7), QStringLiteral("   1234"));
        // A name of 60 characters is cut to 50, so the size column keeps its place; with a size of
        // 1 that column starts with a blank.
        QCOMPARE(listingRow(1, 12, 31, 2000, 23, 59, QString(60, 'n')).left(51), QString(50, 'n') + ' ');
        const QString header = listingHeader();
        QCOMPARE(header.size(), 80);
        // The titles lie within the columns of the rows: Size in 50 to 56, Date in 59 to 66, Time
        // in 69 to 73. Changing a width in listingRow means changing the header too.
        QCOMPARE(header.indexOf("Size"), 52);
        QCOMPARE(header.indexOf("Date"), 61);
        QCOMPARE(header.indexOf("Time"), 70);

        QTemporaryDir dir;
        QVERIFY(makeZip(dir.path() + "/p.zip", { { "a.txt", "abc" } }));
        clsUpgrade u;
        // With this set, Unzip fills listingText instead of extracting.
        u.setExtractList(1);
        QCOMPARE(u.Unzip(dir.path() + "/p.zip", dir.path() + "/out"), unzipResult::Ok);
        const QStringList rows = u.listingText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(1).startsWith("a.txt "));
        QVERIFY(!QFileInfo::exists(dir.path() + "/out")); // listing writes nothing
    }
};

AMENDARA_TEST(tst_Unzip)
#include "tst_unzip.moc"
