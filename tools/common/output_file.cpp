#include "tools/common/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

std::string cannotWrite(const std::string& name, int error) {
    return name + ": cannot write: " + std::strerror(error);
}

// Writes everything or returns the errno that stopped it (0 when all was written).
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return count < 0 ? errno : EIO;
        bytes = bytes.subspan(std::size_t(count));
    }
    return 0;
}

} // namespace

WriteError writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        // What went through stdio first keeps its place before these bytes.
        if (WriteError error = finishStandardOutput()) return error;
        if (const int error = writeAll(STDOUT_FILENO, bytes))
            return cannotWrite("standard output", error);
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return path + ": cannot create: " + std::strerror(errno);
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    int error = writeAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return std::nullopt;
    // Only a file of our own making is removed: never a device or pipe named as the output.
    if (regular) ::unlink(path.c_str());
    return cannotWrite(path, error);
}

WriteError writeOutputFile(const std::string& path, std::string_view text) {
    return writeOutputFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

WriteError finishStandardOutput() {
    errno = 0; // the first failure's reason survives the later calls
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return std::nullopt;
    return cannotWrite("standard output", errno != 0 ? errno : EIO);
}

} // namespace tools
