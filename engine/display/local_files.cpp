/*
 * Turns a script's address string into a file's bytes, accepting only addresses that name
 * something on disk. localFileReader returns a closure that owns the movie folder. Each call has
 * localPath strip or reject a scheme, anchors a relative result at that folder, checks type and
 * size, then reads. The failures it checks for come back as error results.
 */
#include "engine/display/local_files.h"

#include "base/text.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace display {

namespace {

// The local path a URL names, or nothing for a URL of another scheme.
std::optional<std::filesystem::path> localPath(std::string_view url) {
    if (base::startsWithIgnoringCase(url, "file:")) {
        std::string_view rest = url.substr(5);
        // file:///abs/path and file://localhost/abs/path; file:relative is relative.
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            if (slash == std::string_view::npos) return std::nullopt;
            const std::string_view host = rest.substr(0, slash);
            if (!host.empty() && !base::equalsIgnoringCase(host, "localhost")) return std::nullopt;
            rest.remove_prefix(slash);
        }
        return std::filesystem::path(base::percentDecoded(rest));
    }
    // "scheme:" of two letters or more is a URL of another kind.
    const std::size_t colon = url.find(':');
    if (colon != std::string_view::npos && colon > 1 &&
        url.substr(0, colon).find('/') == std::string_view::npos)
        return std::nullopt;
    return std::filesystem::path(std::string(url));
}

} // namespace

ResourceReader localFileReader(std::filesystem::path movieFolder) {
    return [folder = std::move(movieFolder)](
               std::string_view url) -> engine::Result<std::vector<std::uint8_t>> {
        if (url.empty()) return engine::makeError("no address");
        if (url.find('\0') != std::string_view::npos) return engine::makeError("bad address");
        auto path = localPath(url);
        if (!path || path->empty()) return engine::makeError("only local files are read");
        if (path->is_relative()) path = folder / *path;
        // The error_code overloads report trouble as values; the throwing ones would bypass the
        // Result.
        std::error_code error;
        if (!std::filesystem::is_regular_file(*path, error))
            return engine::makeError("no file at " + path->string());
        const std::uintmax_t size = std::filesystem::file_size(*path, error);
        if (error || size > kMaxResourceSize)
            return engine::makeError("cannot read " + path->string());
        std::ifstream in(*path, std::ios::binary);
        if (!in) return engine::makeError("cannot open " + path->string());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        // A file that shrank after its size was taken yields fewer bytes, so the buffer is cut to
        // the count really read.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    };
}

} // namespace display
