#pragma once
// The fixture of the tests that need the build installed: `cmake --install` into an empty
// temporary prefix, once per test program, and paths into it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class QTemporaryDir;

namespace tooltest {

class Installed : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_TRUE(s_installed) << s_installLog.toStdString(); }

    static QString path(const QString& relative) { return s_prefix + QLatin1Char('/') + relative; }
    // The library folder the install rules chose (lib, lib64 or lib/<triplet>).
    static QString libraryFolder();
    static QStringList filesIn(const QString& relative, const QString& pattern);

    // The temporary folder that holds the prefix; tests may put copies and scratch files there.
    static QTemporaryDir* s_root;
    static QString s_prefix;
    static QByteArray s_installLog;
    static bool s_installed;
};

} // namespace tooltest
