/*
 * Implements IStream over a byte vector, with one position shared by reads and writes, so a read
 * after a write continues where the write ended. The bytes can be taken out again through
 * memoryStreamBytes.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

class MemoryStream final : public SingleInterfaceObject<IStream> {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes)) {}

    Status read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead) override {
        if (!buffer && size > 0) return E_POINTER;
        // Cannot wrap below zero: reads stop at the end and writes grow the vector first, so the
        // position never passes the size.
        std::size_t available = m_bytes.size() - m_position;
        std::size_t count = std::min<std::size_t>(size, available);
        if (count > 0) std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        if (bytesRead) *bytesRead = static_cast<std::uint32_t>(count);
        // With 10 bytes and the position at 8, a read of 4 copies 2 and gives S_FALSE.
        return count == size ? S_OK : S_FALSE;
    }

    Status write(const void* buffer, std::uint32_t size, std::uint32_t* bytesWritten) override {
        if (!buffer && size > 0) return E_POINTER;
        // Existing bytes are overwritten in place; only the part past the end grows the vector.
        if (m_position + size > m_bytes.size()) m_bytes.resize(m_position + size);
        if (size > 0) std::memcpy(m_bytes.data() + m_position, buffer, size);
        m_position += size;
        if (bytesWritten) *bytesWritten = size;
        return S_OK;
    }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    ~MemoryStream() = default;

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace

ComPtr<IStream> createMemoryStream(std::vector<std::uint8_t> bytes) {
    return ComPtr<IStream>::adopt(new MemoryStream(std::move(bytes)));
}

std::vector<std::uint8_t> memoryStreamBytes(IStream* stream) {
    if (auto* memory = dynamic_cast<MemoryStream*>(stream)) return memory->bytes();
    return {};
}

} // namespace platform
