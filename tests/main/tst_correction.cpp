// The correction record: modes and their letters, the value in force and what counts as corrected, for the
// per-field rule of challans, deductees and salary rows and the whole-row rule of the deductor.

#include "main/correction.h"
#include "platform/text.h"
#include "testmain.h"

#include <QDate>

using namespace amendara;
using platform::Currency;

// Test columns keep their cells in a QVariant, so Qt must know the enum as a metatype before
// addColumn and QFETCH name it. The macro stands outside every namespace, hence the full name.
Q_DECLARE_METATYPE(amendara::CorrectionMode)

class TestCorrectionRecord : public QObject
{
    Q_OBJECT
private slots:
    // Null alone reads as None. Text that is not exactly one of the five capital letters reads as
    // Other, so the empty text, "a", "AU" and "P" land there, and neither None nor Other has a
    // letter to write back.
    void modes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<CorrectionMode>("mode");
        QTest::addColumn<QString>("letter"); // written back; null for none

        QTest::newRow("null") << QVariant() << CorrectionMode::None << QString();
        QTest::newRow("added") << QVariant(QStringLiteral("A")) << CorrectionMode::Added << QStringLiteral("A");
        QTest::newRow("updated") << QVariant(QStringLiteral("U")) << CorrectionMode::Updated << QStringLiteral("U");
        QTest::newRow("deleted") << QVariant(QStringLiteral("D")) << CorrectionMode::Deleted << QStringLiteral("D");
        QTest::newRow("modified") << QVariant(QStringLiteral("M")) << CorrectionMode::Modified << QStringLiteral("M");
        QTest::newRow("26A") << QVariant(QStringLiteral("F")) << CorrectionMode::Reported26A << QStringLiteral("F");
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << CorrectionMode::Other << QString();
        QTest::newRow("lower case") << QVariant(QStringLiteral("a")) << CorrectionMode::Other << QString();
        QTest::newRow("two letters") << QVariant(QStringLiteral("AU")) << CorrectionMode::Other << QString();
        QTest::newRow("P") << QVariant(QStringLiteral("P")) << CorrectionMode::Other << QString();
    }
    void modes()
    {
        QFETCH(QVariant, stored);
        QFETCH(CorrectionMode, mode);
        QCOMPARE(modeFromStored(stored), mode);
        QTEST(modeLetter(mode), "letter");
        // None and Other both give a null letter, which cannot tell them apart, so only the five
        // lettered modes are read back.
        if (!modeLetter(mode).isNull())
            QCOMPARE(modeFromStored(modeLetter(mode)), mode);
        // The literal that query texts use names the same letter.
        QCOMPARE(modeSql(mode), modeLetter(mode).isNull() ? QStringLiteral("NULL") : u'\'' + modeLetter(mode) + u'\'');
    }

    // A Null or empty text as correction leaves the submitted value in force and counts as no
    // correction. Other values replace it, even a single blank or an amount of zero, so a
    // correction to zero is not lost.
    void inForce_data()
    {
        QTest::addColumn<QVariant>("submitted");
        QTest::addColumn<QVariant>("corrected");
        QTest::addColumn<QVariant>("inForce");
        QTest::addColumn<bool>("isCorrected");

        const QVariant name(QStringLiteral("RAVI")), other(QStringLiteral("RAVI KUMAR"));
        const QVariant amount = QVariant::fromValue(Currency::fromUnits(1000));
        const QVariant zero = QVariant::fromValue(Currency());
        QTest::newRow("no correction") << name << QVariant() << name << false;
        QTest::newRow("empty text keeps submitted") << name << QVariant(QStringLiteral("")) << name << false;
        QTest::newRow("corrected text") << name << other << other << true;
        QTest::newRow("blank is a value")
            << name << QVariant(QStringLiteral(" ")) << QVariant(QStringLiteral(" ")) << true;
        QTest::newRow("corrected to zero") << amount << zero << zero << true;
        QTest::newRow("submitted null") << QVariant() << amount << amount << true;
        QTest::newRow("both null") << QVariant() << QVariant() << QVariant() << false;
        QTest::newRow("date") << QVariant(QDate(2023, 4, 1)) << QVariant(QDate(2023, 5, 2))
                              << QVariant(QDate(2023, 5, 2)) << true;
    }
    void inForce()
    {
        QFETCH(QVariant, submitted);
        QFETCH(QVariant, corrected);
        CorrectionRecord r(fields::Table::Deductee);
        r.setSubmitted(QLatin1StringView("X"), submitted);
        r.setCorrected(QLatin1StringView("X"), corrected);
        QTEST(r.inForce(QLatin1StringView("X")), "inForce");
        QTEST(r.isCorrected(QLatin1StringView("X")), "isCorrected");
        // With one key and the mode left at its default, the answer for the whole record must
        // equal that for the field, so one column serves both.
        QTEST(r.anyCorrected(), "isCorrected");
        QCOMPARE(r.inForce(QLatin1StringView("unknown")), QVariant());
    }

    // Once RParameter has a row, that whole row is in force, its Nulls included.
    void deductorRowInForce()
    {
        CorrectionRecord r(fields::Table::Deductor);
        r.setSubmitted(QLatin1StringView("coname"), QStringLiteral("ACME"));
        r.setSubmitted(QLatin1StringView("GSTN"), QStringLiteral("27AAAAA0000A1Z5"));
        QCOMPARE(r.inForceText(QLatin1StringView("coname")), QStringLiteral("ACME"));
        QVERIFY(!r.anyCorrected());

        // From here the corrected row stands for the deductor, even where it is Null. GSTN goes
        // from its submitted text to Null and counts as corrected, where the per-field rule would
        // have kept the submitted text.
        r.hasCorrectedRow = true;
        r.setCorrected(QLatin1StringView("coname"), QStringLiteral("ACME LTD"));
        r.setCorrected(QLatin1StringView("GSTN"), QVariant());
        QCOMPARE(r.inForceText(QLatin1StringView("coname")), QStringLiteral("ACME LTD"));
        QCOMPARE(r.inForce(QLatin1StringView("GSTN")), QVariant());
        QVERIFY(r.isCorrected(QLatin1StringView("GSTN")));
        QVERIFY(r.anyCorrected());
    }

    void addedAndDeletedRowsCountAsCorrected()
    {
        // No values are set, so the mode alone decides: a deleted or added row counts as corrected
        // as a whole, while an updated one needs more than its mode.
        CorrectionRecord r;
        r.mode = CorrectionMode::Deleted;
        QVERIFY(r.anyCorrected());
        r.mode = CorrectionMode::Added;
        QVERIFY(r.anyCorrected());
        r.mode = CorrectionMode::Updated;
        QVERIFY(!r.anyCorrected());
    }

    // Keys are listed, and reported one by one, in the registry's order, then the keys the table does not
    // register in the order they were first given; a key given again keeps its place and takes the new value,
    // whichever way its text was given.
    void keysInRegistryOrderThenOthers()
    {
        // TdsRate is given first but listed third, behind Pan and PartyName, because the
        // registry's order wins over the order of the calls. Eight calls leave six keys, since Pan
        // and Zeta come twice.
        CorrectionRecord r(fields::Table::Deductee);
        r.setCorrected(QLatin1StringView("TdsRate"), 10.0);
        r.setCorrected(QStringLiteral("Pan"), QStringLiteral("ABCDE1234F"));
        r.setCorrected(QLatin1StringView("Zeta"), 1);
        r.setCorrected(QLatin1StringView("PartyName"), QVariant()); // a Null is given too
        r.setCorrected(QStringLiteral("Alpha"), 2);
        r.setCorrected(QLatin1StringView("coname"), 3); // the deductor's key, not the deductee's
        // Pan came first as a QString and now as a Latin-1 view, and Zeta the other way round
        // below. Both forms must find the same entry, or the key would be listed twice.
        r.setCorrected(QLatin1StringView("Pan"), QStringLiteral("ABCDE1234G"));
        r.setCorrected(QStringLiteral("Zeta"), 4);
        const QStringList order { QStringLiteral("Pan"),  QStringLiteral("PartyName"), QStringLiteral("TdsRate"),
                                  QStringLiteral("Zeta"), QStringLiteral("Alpha"),     QStringLiteral("coname") };
        QCOMPARE(r.correctedKeys(), order);
        // PartyName was given as Null and is counted all the same: the count, the list and
        // forEachCorrected tell which keys were given, not which of them change a value.
        QCOMPARE(r.correctedCount(), order.size());
        QStringList reported;
        r.forEachCorrected([&](const QString &key, const QVariant &) { reported << key; });
        QCOMPARE(reported, order);
        QCOMPARE(r.corrected(QLatin1StringView("Pan")), QVariant(QStringLiteral("ABCDE1234G")));
        QCOMPARE(r.corrected(QLatin1StringView("Zeta")), QVariant(4));
        QCOMPARE(r.corrected(QLatin1StringView("TdsAmt")), QVariant());
        QVERIFY(r.submittedKeys().isEmpty());

        // A copy is a record of its own.
        CorrectionRecord copy = r;
        // The two records are changed in turn: the copy gets another Pan, then the original is
        // cleared. Neither change may show in the other record, and clearing the copy's submitted
        // values must leave its corrected keys as they were.
        copy.setCorrected(QLatin1StringView("Pan"), QStringLiteral("ZZZZZ9999Z"));
        copy.clearSubmitted();
        QCOMPARE(r.corrected(QLatin1StringView("Pan")), QVariant(QStringLiteral("ABCDE1234G")));
        r.clearCorrected();
        QVERIFY(r.correctedKeys().isEmpty());
        QCOMPARE(r.corrected(QLatin1StringView("Pan")), QVariant());
        QCOMPARE(r.corrected(QLatin1StringView("Zeta")), QVariant());
        QCOMPARE(copy.corrected(QLatin1StringView("Pan")), QVariant(QStringLiteral("ZZZZZ9999Z")));
        QCOMPARE(copy.correctedKeys(), order);
    }

    // A Currency counts ten-thousandths, so raw 15005000 is 1500.5000 and shows as 1500.5, and raw
    // -10 is -0.0010 and shows as -0.001. Trailing zeros go, and so does the point of a whole
    // amount.
    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("whole amount") << QVariant::fromValue(Currency::fromUnits(1500)) << "1500";
        QTest::newRow("half") << QVariant::fromValue(Currency::fromRaw(15005000)) << "1500.5";
        QTest::newRow("negative") << QVariant::fromValue(Currency::fromRaw(-1234)) << "-0.1234";
        QTest::newRow("zero") << QVariant::fromValue(Currency()) << "0";
        QTest::newRow("date") << QVariant(QDate(2023, 4, 9)) << "09/04/2023";
        QTest::newRow("rate") << QVariant(10.25) << "10.25";
        QTest::newRow("whole rate") << QVariant(2.0) << "2";
        QTest::newRow("negative rate") << QVariant(-0.1) << "-0.1";
        QTest::newRow("rate of six decimals") << QVariant(0.123456) << "0.123456";
        QTest::newRow("small rate") << QVariant(0.00001) << "1e-05";
        // A negative zero equals zero but carries a sign, which must not show as "-0".
        QTest::newRow("negative zero rate") << QVariant(-0.0) << "0";
        QTest::newRow("amount past four decimals") << QVariant::fromValue(Currency::fromRaw(-10)) << "-0.001";
        QTest::newRow("number") << QVariant(qint64(42)) << "42";
        QTest::newRow("text") << QVariant(QStringLiteral(" a ")) << " a ";
    }
    void displayText()
    {
        QFETCH(QVariant, value);
        // The slot has the same name and hides the function inside the class, so the call needs
        // the namespace.
        QTEST(amendara::displayText(value), "text");
    }
};

AMENDARA_TEST(TestCorrectionRecord)
#include "tst_correction.moc"
