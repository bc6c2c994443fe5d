/*
 * Checks that TdsFixture builds caret-separated lines from numbered fields, encodes them as
 * Latin-1 bytes and writes those same bytes to a file.
 */
#include "tdsfixture.h"
#include "testmain.h"

#include <QTemporaryDir>

using amendara::test::TdsFixture;

class TestTdsFixture : public QObject
{
    Q_OBJECT
private slots:
    void buildsNumberedCaretLines()
    {
        TdsFixture f;
        f.record(QStringLiteral("FH"), 5, { { 3, QStringLiteral("R") }, { 5, QStringLiteral("01042024") } })
            .record(QStringLiteral("BH"), 4, { { 3, QStringLiteral("1") } }) // last field empty: trailing caret
            .raw(QStringLiteral("broken line"))
            .record(QStringLiteral("DD"), 3, { { 1, QStringLiteral("99") }, { 3, QStringLiteral("Ré") } });
        QCOMPARE(f.lineCount(), 4);
        QCOMPARE(f.lines(), (QStringList { "1^FH^R^^01042024", "2^BH^1^", "broken line", "99^DD^Ré" }));
        QCOMPARE(f.bytes(), QByteArray("1^FH^R^^01042024\r\n2^BH^1^\r\nbroken line\r\n99^DD^R\xe9\r\n"));
        // With both flags false, lines end in a bare line feed and the last one has no ending.
        QCOMPARE(f.bytes({ false, false }), QByteArray("1^FH^R^^01042024\n2^BH^1^\nbroken line\n99^DD^R\xe9"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.tds"));
        QVERIFY(f.write(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), f.bytes());
    }
};

AMENDARA_TEST(TestTdsFixture)
#include "tst_tdsfixture.moc"
