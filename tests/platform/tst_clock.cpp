/*
 * Checks that a moment set as the current time stays frozen until a reset brings the system time
 * back.
 */
#include "platform/clock.h"
#include "testmain.h"

class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void setNowFreezesAndResetReturnsToTheSystemClock()
    {
        const QDateTime fixed(QDate(2024, 3, 31), QTime(23, 59, 59));
        platform::clock::setNow(fixed);
        // Lets real time pass, so a clock that ran on would differ.
        QTest::qWait(5);
        QCOMPARE(platform::clock::now(), fixed);
        QCOMPARE(platform::clock::today(), QDate(2024, 3, 31));
        platform::clock::reset();
        QVERIFY(qAbs(platform::clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

AMENDARA_TEST(TestClock)
#include "tst_clock.moc"
