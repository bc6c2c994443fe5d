#pragma once
// Every test folder is one executable; each tst_*.cpp registers its class(es) with AMENDARA_TEST and the
// shared main runs them in turn. Run one class with `-class Name` (other arguments go to Qt Test).

#include <QObject>
#include <QtTest>

namespace amendara::test {
using Factory = QObject *(*)();
int registerTestClass(const char *name, Factory factory);
} // namespace amendara::test

#define AMENDARA_TEST(Class)                                                                                           \
    static const int amendaraTestRegistered_##Class                                                                    \
        = amendara::test::registerTestClass(#Class, []() -> QObject * { return new Class; });
