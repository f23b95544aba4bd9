#include "tools/common/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd, bool owned)
        : m_fd(fd)
        , m_owned(owned) {}
    ~Descriptor() {
        if (m_owned && m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
    bool m_owned;
};

std::string failure(const std::string& path, const std::string& problem) {
    return displayName(path) + ": " + problem;
}

std::string sizeText(std::size_t bytes) {
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                   : std::to_string(bytes) + " bytes";
}

} // namespace

std::string displayName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

InputFile readInputFile(const std::string& path, std::size_t maximumSize) {
    InputFile result;
    const bool standardInput = path == "-";
    // Non-blocking, so that opening a named pipe with no writer does not wait; the descriptor is
    // refused below unless it is a regular file, where the flag changes nothing.
    const Descriptor file(standardInput ? STDIN_FILENO
                                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK),
                          !standardInput);
    if (file.get() < 0) {
        result.error = failure(path, std::string("cannot open: ") + std::strerror(errno));
        return result;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        result.error = failure(path, std::string("cannot read: ") + std::strerror(errno));
        return result;
    }
    if (S_ISDIR(status.st_mode)) {
        result.error = failure(path, "is a folder, not a file");
        return result;
    }
    // Standard input may be a pipe or a terminal: it is read up to the limit like a file.
    if (!standardInput && !S_ISREG(status.st_mode)) {
        result.error = failure(path, "is not a regular file");
        return result;
    }
    if (S_ISREG(status.st_mode) && std::uintmax_t(status.st_size) > maximumSize) {
        result.error = failure(path, "is larger than " + sizeText(maximumSize));
        return result;
    }
    // One byte more than the limit is asked for, so that growing files and pipes are caught too.
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.reserve(S_ISREG(status.st_mode) ? std::size_t(status.st_size) : 0);
    constexpr std::size_t kChunk = 1 << 16;
    while (bytes.size() <= maximumSize) {
        const std::size_t at = bytes.size();
        bytes.resize(at + std::min(kChunk, maximumSize + 1 - at));
        const ssize_t count = ::read(file.get(), bytes.data() + at, bytes.size() - at);
        if (count < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (count < 0) {
            result.error = failure(path, std::string("cannot read: ") + std::strerror(errno));
            result.bytes.clear();
            return result;
        }
        bytes.resize(at + std::size_t(count));
        if (count == 0) break;
    }
    if (bytes.size() > maximumSize) {
        result.error = failure(path, "is larger than " + sizeText(maximumSize));
        result.bytes.clear();
    } else if (bytes.empty()) {
        result.error = failure(path, "is empty");
    }
    return result;
}

} // namespace tools
