#pragma once
// The controls of a form, found by object name as a user's eye finds them by caption: a test never reaches
// into a form's members. A missing control stops the test program with its name.

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace amendara::test {

template<typename T = QWidget> T *control(const QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

template<typename T = QWidget, typename Form> T *control(const std::unique_ptr<Form> &form, const char *name)
{
    return control<T>(form.get(), name);
}

} // namespace amendara::test
