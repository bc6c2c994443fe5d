// Every window of the program, as listed in ProgramForms, under each of the common desktop fonts below: each
// caption, label, button text and group title fits its widget, and so does the longest value a box is meant to
// hold (a TAN or PAN of 10 characters, a receipt number of 15, a date of 10, an amount of 15). Texts the program puts
// into a widget while it runs are checked with the longest of them from the table below. A new window is checked as
// soon as it is listed. The test itself makes each font stand for the default family and for every family the
// forms name (which a machine would map to whatever it has) before a form is made, so the outcome does not
// depend on the fonts a machine happens to have; a font that is missing fails the test (scripts/setup installs
// them).

#include "challan/frmChallanDetails.h"
#include "challan/frmChallanDetailsFVU3.h"
#include "challan/frmImport.h"
#include "deductee/pan/frmPan.h"
#include "deductee/screen/frmTrans.h"
#include "deductee/screen/frmTransFVU3.h"
#include "deductor/frmDeductor.h"
#include "main/fieldregistry.h"
#include "pictures.h"
#include "platform/programfolder.h"
#include "platform/ui/widgets.h"
#include "salary/frmImportSalaryDetails.h"
#include "salary/frmSalary.h"
#include "salary/frmSalary1314.h"
#include "salary/frmSalary1819.h"
#include "testmain.h"
#include "window/frmRMain.h"
#include "window/frmSplash.h"
#include "window/programforms.h"
#include "wizard/frmReadChallan.h"
#include "wizard/frmWelcome.h"
#include "writer/frmCSIFile.h"
#include "writer/frmCreateFile.h"
#include "writer/frmCreateFileFVU3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocumentFragment>
#include <memory>

using namespace amendara;

namespace {

// Texts the program sets while it runs, the longest of each widget: form class, object name, text.
struct RuntimeText
{
    const char *form;
    const char *widget;
    const char *text;
};
const RuntimeText kRuntimeTexts[] = {
    { "amendara::frmRMain", "cmdSalaryDetails", "Reasons For Deduction" },
    { "amendara::frmRMain", "lblStatus", "Converting  Line No. :  1000000  of  1000000" },
    { "amendara::frmTransFVU3", "lblReason", "Reason for deduction BA1 or BA2 or BA3" },
    { "amendara::frmTrans", "lblReason", "Reason for Non-Ded will not change" },
    { "amendara::frmCreateFileFVU3", "lbleTdsFilePath",
      "/home/accountant/.local/share/Amendara/SAMPLETRADINGCOMPANYPRIVATELIMITED202324/Revised/26Q/26QCQ1.fvu" },
    { "amendara::frmCreateFileFVU3", "lblForm27APath",
      "/home/accountant/.local/share/Amendara/SAMPLETRADINGCOMPANYPRIVATELIMITED202324/Revised/26Q/"
      "27A_SMPL12345S_26Q_Q1_202324.pdf" },
    { "amendara::frmCreateFile", "lbleTdsFilePath",
      "/home/accountant/.local/share/Amendara/SAMPLETRADINGCOMPANYPRIVATELIMITED200910/Revised/27EQ/27EQCQ4.fvu" },
    { "amendara::frmCreateFile", "lblForm27APath",
      "/home/accountant/.local/share/Amendara/SAMPLETRADINGCOMPANYPRIVATELIMITED200910/Revised/27EQ/"
      "27A_SMPL12345S_27EQ_Q4_200910.pdf" },
    { "amendara::frmPan", "cmdExit", "&Cancel" },
    { "amendara::frmWelcome", "cmdCancel", "&Create" },
    { "amendara::frmWelcome", "lblVersion", "Version: 3.66 Dated 29-06-2024" },
    { "amendara::frmReadChallan", "lblExcelFile",
      "/home/accountant/Documents/TDS returns 2005-06/Challan corrections for Q2 of Form 26Q.xlsx" },
    { "amendara::frmReadChallan", "lblSrNo", "1000000" },
    { "amendara::frmReadChallan", "lblTdsAmt", "888888888888.88" },
    { "amendara::frmReadChallan", "lblChlnSrNo", "1000000" },
    { "amendara::frmWelcome", "lblRegular", "200506,27EQ,Q4,MUMA12345B, SHREE GANESH CONSTRUCTION AND INFRA PVT LTD" },
    { "amendara::frmWelcome", "lblRevised1", "200506,27EQ,Q4,MUMA12345B, SHREE GANESH CONSTRUCTION AND INFRA PVT LTD" },
    { "amendara::frmPan", "lblDeducteeName",
      "M/S SHREE GANESH CONSTRUCTION AND INFRASTRUCTURE DEVELOPERS PRIVATE LIMITED" },
};

// The fonts a user's desktop commonly has, each tried at the program's default size.
const char *const kFonts[] = { "DejaVu Sans", "Liberation Sans", "Noto Sans" };
constexpr qreal kDefaultPointSize = 9;
// The families the forms name (and the default one), which a machine maps to whatever it has.
const char *const kNamedFamilies[] = { "Sans Serif", "Arial", "Tahoma", "MS Sans Serif", "Helvetica" };

// Makes `family` the font of everything a form shows, as a machine that has only it would; false (with the
// reason) when the machine lacks it or finds another font first for a family the forms name.
bool useFamily(const QString &family, QString *why)
{
    if (!QFontDatabase::hasFamily(family) || QFontInfo(QFont(family)).family() != family) {
        *why = family + QStringLiteral(" is not installed (scripts/setup installs it)");
        return false;
    }
    for (const char *named : kNamedFamilies) {
        QFont::removeSubstitutions(QLatin1String(named));
        QFont::insertSubstitution(QLatin1String(named), family);
        if (QFontInfo(QFont(QLatin1String(named))).family() != family) {
            *why = QStringLiteral("%1 stands for %2 on this machine, not %3")
                       .arg(QFontInfo(QFont(QLatin1String(named))).family(), QLatin1String(named), family);
            return false;
        }
    }
    QFont font(family);
    font.setPointSizeF(kDefaultPointSize);
    QApplication::setFont(font);
    return true;
}

// Widgets the program hides for good: nobody ever sees them.
const RuntimeText kNeverShown[] = {
    { "amendara::frmRMain", "lblFVUVersion", nullptr },
    { "amendara::frmRMain", "chkDownloadedFVU", nullptr },
};

// Frames the program shows over a form's lists while the user works in it: each is shown for the checks, and it
// must not cover any other widget the form shows.
const RuntimeText kShownWhileWorking[] = {
    { "amendara::frmTransFVU3", "fmSelectExcel", nullptr },
    { "amendara::frmTrans", "fmSelectExcel", nullptr },
    { "amendara::frmTrans", "fraPassword", nullptr },
};

// The widgets of `window` shown now that `frame` covers, but for its own and those it lies in.
QStringList covered(QWidget *window, QWidget *frame)
{
    const QRect area(frame->mapTo(window, QPoint(0, 0)), frame->size());
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w == frame || frame->isAncestorOf(w) || w->isAncestorOf(frame) || w->isWindow())
            continue;
        if (area.intersects(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            out << QStringLiteral("%1 covers %2").arg(frame->objectName(), w->objectName());
    }
    return out;
}

bool neverShown(const QString &form, const QWidget *w)
{
    for (const RuntimeText &t : kNeverShown)
        if (form == QLatin1String(t.form) && w->objectName() == QLatin1String(t.widget))
            return true;
    return false;
}

bool layoutHolds(QLayout *layout, QWidget *w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// A widget that a layout places but that is hidden (or inside a hidden widget) has no geometry yet: the layout
// gives it room when it is shown.
bool placedLater(QWidget *window, QWidget *w)
{
    if (w->isVisibleTo(window))
        return false;
    for (QWidget *p = w; p && p != window; p = p->parentWidget())
        if (p->parentWidget() && layoutHolds(p->parentWidget()->layout(), p))
            return true;
    return false;
}

// The boxes that show an amount: those of the registered amount columns, and the totals the screens form.
bool isAmountBox(const QString &name)
{
    static const QSet<QString> names = [] {
        QSet<QString> out { "txtTot", "txtRTot",    "txtTotAmt",      "txtTotDed",
                            "txtBal", "txtNsdlBal", "txtDedAnnexAmt", "txtTotExamptions" };
        for (fields::Table table : { fields::Table::Challan, fields::Table::Deductee, fields::Table::Salary }) {
            for (const fields::Field &f : fields::tableInfo(table).fields) {
                if (f.type != fields::Type::Currency)
                    continue;
                for (const char *control : { f.submittedControl, f.correctedControl }) {
                    if (control)
                        out << QLatin1String(control);
                }
            }
        }
        return out;
    }();
    return names.contains(name);
}

// The longest value a box holds, by what the box is for; empty when nothing is known of it. An amount box
// holds the longest amount a statement's amount field carries: 15 characters with the point and two decimals.
QString longestValue(const QLineEdit *box)
{
    if (qobject_cast<const platform::ui::DateBox *>(box))
        return QStringLiteral("28/02/2024");
    if (isAmountBox(box->objectName()))
        return QStringLiteral("888888888888.88");
    const QString name = box->objectName().toLower();
    if (name.contains(QLatin1String("rrrno")) || name.contains(QLatin1String("prn")))
        return QStringLiteral("888888888888888");
    if (name.contains(QLatin1String("tan")))
        return QStringLiteral("WWWW88888W");
    if (name.contains(QLatin1String("pan")))
        return QStringLiteral("WWWWW8888W");
    return QString();
}

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString plainText(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

QString describe(const QWidget *w, const QString &text, const QString &why)
{
    return QStringLiteral("%1 \"%2\": %3").arg(w->objectName(), text, why);
}

// Widest line of `text` at the font of `w`; blanks at the end of a line take no room that shows.
int widestLine(const QWidget *w, const QString &text)
{
    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    }
    return widest;
}

// What does not fit in `w`, in words; empty when it fits or is not a widget that shows text.
QString misfit(QWidget *w)
{
    QStyle *style = w->style();
    const QFontMetrics fm = w->fontMetrics();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString text = plainText(label);
        if (text.trimmed().isEmpty() || label->pixmap().toImage().width() > 0)
            return QString();
        QRect room
            = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->indent() > 0)
            room.adjust(label->indent(), 0, 0, 0);
        if (label->wordWrap()) {
            const QRect needed
                = fm.boundingRect(QRect(0, 0, room.width(), 100000), int(label->alignment()) | Qt::TextWordWrap, text);
            if (needed.width() > room.width())
                return describe(
                    w, text,
                    QStringLiteral("a word is %1 px wide, the label %2 px").arg(needed.width()).arg(room.width()));
            if (needed.height() > room.height())
                return describe(
                    w, text,
                    QStringLiteral("needs %1 px of height, has %2 px").arg(needed.height()).arg(room.height()));
            return QString();
        }
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        if (widestLine(w, text) > room.width())
            return describe(w, text,
                            QStringLiteral("needs %1 px, has %2 px").arg(widestLine(w, text)).arg(room.width()));
        if (lines * fm.height() > room.height())
            return describe(w, text,
                            QStringLiteral("%1 lines need %2 px of height, the label has %3 px")
                                .arg(lines)
                                .arg(lines * fm.height())
                                .arg(room.height()));
        return QString();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty())
            return QString();
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(w))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(w))
            contents = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton *>(w))
            return QString();
        int room = style->subElementRect(contents, &opt, w).width();
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 4;
        if (widestLine(w, text) > room)
            return describe(w, text, QStringLiteral("needs %1 px, has %2 px").arg(widestLine(w, text)).arg(room));
        return QString();
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        if (box->title().isEmpty())
            return QString();
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        if (box->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
        if (!box->rect().contains(title))
            return describe(w, withoutMnemonic(box->title()),
                            QStringLiteral("the title ends at %1 px, the box at %2 px")
                                .arg(title.right())
                                .arg(box->rect().right()));
        return QString();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const QString value = longestValue(edit);
        if (value.isEmpty())
            return QString();
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        opt.midLineWidth = 0;
        const QMargins margins = edit->textMargins();
        // The line edit keeps 2 px of its own on each side of the text.
        const int room = style->subElementRect(QStyle::SE_LineEditContents, &opt, w).width() - margins.left()
            - margins.right() - 4;
        const int needed = fm.horizontalAdvance(value);
        if (needed > room)
            return describe(w, value, QStringLiteral("needs %1 px, has %2 px").arg(needed).arg(room));
    }
    return QString();
}

} // namespace

class TestFormFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
    }

    void everyFormFits_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("family");
        for (const char *family : kFonts) {
            ProgramForms::forEach([family]<typename Form>() {
                const char *name = Form::staticMetaObject.className();
                QTest::addRow("%s, %s", name, family) << QString::fromLatin1(name) << QString::fromLatin1(family);
            });
        }
    }
    void everyFormFits()
    {
        QFETCH(QString, form);
        QFETCH(QString, family);
        QString missing;
        QVERIFY2(useFamily(family, &missing), qPrintable(missing));
        std::unique_ptr<QWidget> window;
        ProgramForms::forEach([&]<typename Form>() {
            if (form == QLatin1String(Form::staticMetaObject.className()))
                window.reset(new Form(nullptr));
        });
        QVERIFY(window);
        // The layouts place their widgets as showing the form would, without running what showing it does.
        auto placeAll = [&window] {
            window->ensurePolished();
            for (int pass = 0; pass < 2; ++pass) {
                QList<QWidget *> all { window.get() };
                all << window->findChildren<QWidget *>();
                for (QWidget *w : std::as_const(all)) {
                    w->ensurePolished();
                    if (w->layout())
                        w->layout()->activate();
                }
            }
        };
        QList<QWidget *> frames;
        for (const RuntimeText &t : kShownWhileWorking) {
            if (form != QLatin1String(t.form))
                continue;
            frames << window->findChild<QWidget *>(QLatin1String(t.widget));
            QVERIFY2(frames.last(), t.widget);
            frames.last()->setVisible(true);
        }
        placeAll();
        // A frame shown after its layout was placed is placed again, now that the column gives it its room.
        for (QWidget *frame : std::as_const(frames)) {
            frame->layout()->invalidate();
            placeAll();
        }
        for (const RuntimeText &t : kRuntimeTexts) {
            if (form != QLatin1String(t.form))
                continue;
            QWidget *target = window->findChild<QWidget *>(QLatin1String(t.widget));
            QVERIFY2(target, t.widget);
            if (auto *label = qobject_cast<QLabel *>(target))
                label->setText(QLatin1String(t.text));
            else if (auto *button = qobject_cast<QAbstractButton *>(target))
                button->setText(QLatin1String(t.text));
        }
        QStringList misfits;
        auto check = [&](QWidget *within) {
            const QList<QWidget *> widgets = within->findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                if (neverShown(form, w) || placedLater(window.get(), w))
                    continue;
                w->ensurePolished();
                QString why = misfit(w);
                if (QFontInfo(w->font()).family() != family)
                    why = describe(w, QFontInfo(w->font()).family(), QStringLiteral("a font the test does not choose"));
                if (!why.isEmpty() && !misfits.contains(why))
                    misfits << why;
            }
        };
        check(window.get());
        for (QWidget *frame : std::as_const(frames))
            misfits << covered(window.get(), frame);
        // The pages of a stack that the window does not show at first (panels brought up over a frame).
        for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
            const int first = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                if (page == first)
                    continue;
                stack->setCurrentIndex(page);
                // A stack places only the page it shows, and a layout once placed waits to be told again.
                for (QWidget *w : stack->widget(page)->findChildren<QWidget *>()) {
                    if (w->layout())
                        w->layout()->invalidate();
                }
                if (stack->widget(page)->layout()) // a page of placed widgets has none
                    stack->widget(page)->layout()->invalidate();
                stack->layout()->invalidate();
                placeAll();
                check(stack->widget(page));
            }
            stack->setCurrentIndex(first);
        }
        QVERIFY(amendara::test::savePicture(
            window.get(),
            QStringLiteral("formfit-%1-%2").arg(form.section(QStringLiteral("::"), -1), family).remove(' ')));
        QVERIFY2(misfits.isEmpty(), qPrintable(QLatin1Char('\n') + misfits.join(QLatin1Char('\n'))));
    }
};

AMENDARA_TEST(TestFormFit)
#include "tst_formfit.moc"
