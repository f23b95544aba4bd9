/*
 * Turns a movie path and an optional base folder into a local file and reads it whole. Both public
 * entry points check the text first and then resolve it through the same helpers, so the folder
 * reported and the file read come from one rule. Failures come back as an empty folder or as an
 * error result.
 */
#include "component/movie_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace control {
namespace {

QString qtString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A local path from a plain path or a file URL; empty for any other URL.
std::optional<QString> localPath(const QString& text) {
    // Tested before the scheme check below, which would otherwise refuse "file:" like any other
    // URL.
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(text).toLocalFile();
    // "scheme:" of two letters or more is a URL; a single letter could be a drive.
    qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon > 1 && !text.left(colon).contains(QLatin1Char('/'))) return std::nullopt;
    return text;
}

// Where `path` names a file: relative paths against the Base setting when there is one.
std::optional<QFileInfo> resolve(const std::u16string& path, const std::u16string& base) {
    auto file = localPath(qtString(path));
    if (!file || file->isEmpty()) return std::nullopt;
    QFileInfo info(*file);
    if (info.isRelative() && !base.empty()) {
        // A base that is itself relative is taken from the current directory; one that is a
        // non-file URL or empty is ignored, leaving the path relative to the current directory.
        if (auto baseFolder = localPath(qtString(base)); baseFolder && !baseFolder->isEmpty())
            info = QFileInfo(QFileInfo(*baseFolder).absoluteFilePath() + QLatin1Char('/') + *file);
    }
    return info;
}

} // namespace

std::string movieFolder(const std::u16string& path, const std::u16string& base) {
    // A returned message means the path is invalid. The file's existence is not checked here,
    // unlike in readMovieFile.
    if (invalidMovieLocation(path)) return {};
    auto info = resolve(path, base);
    if (!info) return {};
    return QFile::encodeName(info->absolutePath()).toStdString();
}

std::optional<std::string> invalidMovieLocation(std::u16string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        if (unit == 0) return "The movie path holds a NUL character.";
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF) {
            // Steps over the low half of a valid pair, so any surrogate reaching the test below is
            // unpaired.
            ++i;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) return "The movie path is not valid UTF-16 text.";
    }
    return std::nullopt;
}

engine::Result<std::vector<std::uint8_t>> readMovieFile(const std::u16string& path,
                                                        const std::u16string& base) {
    if (path.empty()) return engine::makeError("no movie path");
    if (auto invalid = invalidMovieLocation(path)) return engine::makeError(*invalid);
    auto resolved = resolve(path, base);
    if (!resolved) return engine::makeError("only local movie files are read");
    const QFileInfo& info = *resolved;
    if (!info.isFile())
        return engine::makeError("no movie file at " + info.filePath().toStdString());
    if (static_cast<std::uintmax_t>(info.size()) > kMaxMovieFileSize)
        return engine::makeError("movie file too large: " + info.filePath().toStdString());

    QFile movie(info.absoluteFilePath());
    if (!movie.open(QIODevice::ReadOnly))
        return engine::makeError("cannot read " + info.filePath().toStdString());
    // Asks for one byte past the limit because the file may have grown since the size check:
    // 67108864 bytes pass, 67108865 are refused.
    QByteArray bytes = movie.read(static_cast<qint64>(kMaxMovieFileSize) + 1);
    if (static_cast<std::uintmax_t>(bytes.size()) > kMaxMovieFileSize)
        return engine::makeError("movie file too large: " + info.filePath().toStdString());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace control
