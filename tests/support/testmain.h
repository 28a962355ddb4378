#pragma once

// A test program's main, as Qt Test's own, that ends the process the way
// the programs under test end theirs (see files/processend.h): a test that
// has run worker threads then ends under Windows as it does elsewhere.
// KEL_TEST_MAIN wants <QApplication> included by the test.
#include "files/processend.h"

#include <QCoreApplication>
#include <QTest>

#define KEL_TEST_MAIN_WITH(Application, Setup, TestObject)                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            Application app(argc, argv);                                                                               \
            Setup;                                                                                                     \
            TestObject test;                                                                                           \
            code = QTest::qExec(&test, argc, argv);                                                                    \
        }                                                                                                              \
        return kel::endProcess(code);                                                                                  \
    }

// With widgets, as QTEST_MAIN.
#define KEL_TEST_MAIN(TestObject) KEL_TEST_MAIN_WITH(QApplication, app.setAttribute(Qt::AA_Use96Dpi, true), TestObject)
// Without a GUI, as QTEST_GUILESS_MAIN.
#define KEL_TEST_GUILESS_MAIN(TestObject) KEL_TEST_MAIN_WITH(QCoreApplication, (void)app, TestObject)
