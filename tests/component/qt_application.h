#pragma once
// The one QApplication of a test program, made at first use and never destroyed (Qt prefers its
// application to outlive every widget, including those of statics).

#include <QApplication>

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "moviehost_control_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
