#pragma once
// Byte streams and the stream persistence of a component (load its settings, or start new).

#include "platform/unknown.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct IStream : IUnknown {
    static constexpr Guid iid{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // Reads up to `size` bytes; *bytesRead (may be null) gets the count. Reading past the end is
    // not an error: it reads fewer bytes, S_FALSE when fewer than asked.
    virtual Status read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead) = 0;
    virtual Status write(const void* buffer, std::uint32_t size, std::uint32_t* bytesWritten) = 0;

protected:
    ~IStream() = default;
};

// A stream over a copy of `bytes`, positioned at the start; writes append at the position.
ComPtr<IStream> createMemoryStream(std::vector<std::uint8_t> bytes = {});
// The bytes a memory stream holds (empty for any other stream).
std::vector<std::uint8_t> memoryStreamBytes(IStream* stream);

struct IPersistStreamInit : IUnknown {
    static constexpr Guid iid{
        0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};

    virtual Status getClassId(Guid* clsid) = 0;
    // S_OK when changed since the last save, S_FALSE otherwise.
    virtual Status isDirty() = 0;
    // Reads the whole persisted state; a malformed or truncated one fails without changing the
    // object (E_FAIL or STG_E_READFAULT).
    virtual Status load(IStream* stream) = 0;
    virtual Status save(IStream* stream, bool clearDirty) = 0;
    virtual Status getSizeMax(std::uint64_t* size) = 0;
    // The object's defaults, as when nothing was stored.
    virtual Status initNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

} // namespace platform
