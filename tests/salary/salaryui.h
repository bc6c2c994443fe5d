#pragma once
// Driving a salary screen as a user does: find its controls, click a list row, type into a box, type a whole
// valid record, and keep a picture of the window ($AMENDARA_PICTURES, when set).

#include "pictures.h"
#include "salary/salaryscreen.h"
#include "seams.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace salarytest {

template<typename T = QWidget> T *child(QWidget *form, const QString &name)
{
    T *widget = form->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

inline QString text(QWidget *form, const char *name)
{
    return child<QLineEdit>(form, QLatin1String(name))->text();
}

inline QPushButton *button(QWidget *form, const char *name)
{
    return child<QPushButton>(form, QLatin1String(name));
}

inline QLineEdit *edit(QWidget *form, const QString &name)
{
    return child<QLineEdit>(form, name);
}

std::unique_ptr<amendara::SalaryScreen> makeScreen(amendara::salary::Layout layout);
// Made and shown: the screen loads.
std::unique_ptr<amendara::SalaryScreen> showScreen(amendara::salary::Layout layout);

void clickRow(amendara::SalaryScreen *screen, qint64 salRecNo);
// Types into a box as a user does: focus, select all, type (a locked box gets the text the screen would
// write; a combo box its entry).
void type(QWidget *form, const QString &name, const QString &value);
// "box=text" pairs typed in order.
void typeAll(QWidget *form, const QStringList &edits);
// A record that passes the check of the layout, typed in: the reference amounts of a panel before the amounts
// tested against them, then the boxes in the order of the field table; the boxes of `untouched` are left alone.
void typeValidRecord(amendara::SalaryScreen *screen, const QString &pan, const QString &name, int startYear,
                     const QStringList &untouched = {});

using amendara::test::savePicture;

// The frame of a salary screen test: a fixed clock, the message-box seam emptied before each case and every
// box a case shows matched against what it expected.
class SalaryScreenTest : public QObject
{
    Q_OBJECT
protected:
    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void init();
    void cleanup() { AMD_VERIFY_BOXES(); }
    void cleanupTestCase();
};

} // namespace salarytest
