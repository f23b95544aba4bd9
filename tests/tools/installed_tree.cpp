/*
 * Installs the build once into a temporary prefix and finds files in it for the suite's tests. The
 * outcome is kept in static members, so when the install fails, each test fails in SetUp() with
 * the log. Deleting the temporary folder at the end removes the prefix and whatever tests put
 * beside it.
 */
#include "installed_tree.h"

#include "tool_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tooltest {

QTemporaryDir* Installed::s_root = nullptr;
QString Installed::s_prefix;
QByteArray Installed::s_installLog;
bool Installed::s_installed = false;

void Installed::SetUpTestSuite() {
    s_root = new QTemporaryDir;
    s_prefix = s_root->filePath(QStringLiteral("prefix"));
    const auto install =
        run(QStringLiteral(MOVIEHOST_CMAKE_COMMAND),
            {"--install", MOVIEHOST_BINARY_DIR, "--prefix", s_prefix}, {.timeoutMs = 300000});
    s_installLog = install.out + install.err;
    s_installed = install.exitCode == 0;
}

void Installed::TearDownTestSuite() {
    delete s_root;
    s_root = nullptr;
}

QString Installed::libraryFolder() {
    // The name has no wildcard, so the versioned names do not match; without a match the result is
    // an empty string.
    QDirIterator it(s_prefix, {QStringLiteral("libmoviehost_platform.so")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).path() : QString();
}

QStringList Installed::filesIn(const QString& relative, const QString& pattern) {
    return QDir(path(relative)).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace tooltest
