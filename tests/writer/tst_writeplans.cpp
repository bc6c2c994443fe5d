// The queries of a correction file build, caught as the build runs them on a small statement that holds every
// kind of correction: none may read a table once per row of another, and the look-ups that keep a million-row
// build linear use the indexes made for them. A plan that turns quadratic shows here without timing anything.

#include "main/settings.h"
#include "main/submittedtran.h"
#include "platform/ui/messagebox.h"
#include "queryplans.h"
#include "testmain.h"
#include "writer/createfile.h"
#include "writerfixture.h"

#include <QTemporaryDir>

using namespace writertest;
using namespace amendara::writer;
namespace ui = platform::ui;

class WritePlansTest : public QObject
{
    Q_OBJECT

private:
    // Challan 1 submitted with rows updated, deleted, reported in Form 26A, with corrected and unknown PANs;
    // rows added to it; challan 2 corrected.
    static void fill(StatementDb &s, const QString &form)
    {
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("K"),
                   with({ { "coname", QStringLiteral("New Ltd") } }));
        for (const char *period : { "1", "2" })
            s.challan(QStringLiteral("Challan"), QString::fromLatin1(period));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("2"), with({ { "zEzaMode", QStringLiteral("M") } }));
        for (int i = 1; i <= 6; ++i) {
            Row row { { QStringLiteral("IsPanValid"), i % 2 } };
            if (i == 3)
                row.insert(QStringLiteral("UpdMode"), QStringLiteral("F"));
            if (i == 4)
                row.insert(QStringLiteral("PartyRef"), QStringLiteral("ABCPZ9999Z"));
            s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("D%1").arg(i), i, row);
        }
        s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("D7"), 1);
        s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("D1"), 1,
                   with({ { "Mode", QStringLiteral("U") }, { "SplSection", QStringLiteral("B") } }));
        s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("D2"), 2,
                   with({ { "Mode", QStringLiteral("D") } }));
        s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("D3"), 3,
                   with({ { "Mode", QStringLiteral("U") } }));
        for (int i = 1; i <= 3; ++i) {
            // An added deductee is a row of both tables, as the deductee screen adds it.
            s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("N%1").arg(i), 6 + i,
                       with({ { "IsPanValid", 0 } }));
            s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("N%1").arg(i), 6 + i,
                       with({ { "Mode", QStringLiteral("A") } }));
        }
        if (form == QLatin1String("24Q")) {
            s.salary(1, 1);
            s.salary(2, 2, with({ { "Mode", QStringLiteral("D") } }));
            s.salary(3, 3, with({ { "Mode", QStringLiteral("A") } }));
            s.salary(4, 4, with({ { "NewPan", QStringLiteral("ABCPY9999Y") } }));
        }
        amendara::keepSubmittedTran(s.db());
    }

private slots:
    void init()
    {
        amendara::resetStatementSettings();
        ui::testing::reset();
    }

    void buildQueriesAreLinear_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("26Q") << QStringLiteral("26Q");
        QTest::newRow("24Q Q4") << QStringLiteral("24Q");
    }
    void buildQueriesAreLinear()
    {
        QFETCH(QString, form);
        StatementDb s;
        fill(s, form);
        amendara::test::QueryPlans plans;
        plans.watch(s.db());
        QTemporaryDir home;
        ui::testing::setNextAnswer(ui::No); // the list of unknown PANs
        ui::testing::setNextAnswer(ui::Ok);
        const CreateFileResult result = createCorrectionFile(s.db(), context(form, 2023, 4), home.path());
        QVERIFY2(result.batchCount > 0, qPrintable(ui::testing::takeShown().value(0).text));
        const QStringList quadratic = plans.quadraticSteps();
        QVERIFY2(quadratic.isEmpty(), qPrintable(quadratic.join(u'\n')));

        // The look-ups made once per row of a large table, each by the index that makes it one step.
        const struct
        {
            const char *query, *plan;
        } lookUps[] = {
            // the unknown PANs left after the file: the added row of the same DocNo, not every added row
            { "NOT EXISTS (SELECT 1 FROM RTran WHERE RTran.DocNo = Tran.DocNo", "USING INDEX RTran_DocNo (DocNo=?)" },
            { "NOT EXISTS (SELECT 1 FROM RTran WHERE RTran.DocNo = Tran.DocNo",
              "COVERING INDEX Tran_InvalidPan (IsPanValid=? AND PartyRef=?)" },
            // the rows reported in Form 26A, read once from their index alone
            { "SELECT DDSrNo, Period FROM Tran WHERE UpdMode", "COVERING INDEX Tran_UpdModeF" },
            // the challan total of a batch: each challan's correction found by its serial, not by a read of
            // every corrected challan (the challan tables are too small for the check above to see)
            { "LEFT JOIN (SELECT CAST(Period AS INTEGER) AS Serial", "AUTOMATIC COVERING INDEX (Serial=?)" },
        };
        for (const auto &lookUp : lookUps) {
            const QString plan = plans.planOf(QString::fromLatin1(lookUp.query));
            QVERIFY2(plan.contains(QLatin1String(lookUp.plan)),
                     qPrintable(lookUp.query + QStringLiteral(":\n") + plan));
        }
    }
};

AMENDARA_TEST(WritePlansTest)
#include "tst_writeplans.moc"
