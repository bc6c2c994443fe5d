// The deductor screen against the field registry: every box the registry names is a box of the screen, with
// the width the registry gives.

#include "deductor/frmDeductor.h"
#include "main/fieldregistry.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>

using namespace amendara;

class TestDeductorFields : public QObject
{
    Q_OBJECT
private slots:
    void everyRegisteredBoxIsOnTheScreen()
    {
        frmDeductor form;
        for (const fields::Field &f : fields::tableInfo(fields::Table::Deductor).fields) {
            if (!f.correctedControl)
                continue;
            QWidget *w = form.findChild<QWidget *>(QLatin1String(f.correctedControl));
            QVERIFY2(w, f.correctedControl);
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                QVERIFY2(f.width > 0, f.key);
                QCOMPARE(edit->maxLength(), f.width);
            } else {
                QVERIFY2(qobject_cast<QComboBox *>(w), f.correctedControl);
            }
        }
    }
};

AMENDARA_TEST(TestDeductorFields)
#include "tst_deductorfields.moc"
