#pragma once
// The byte and bit streams every codec in this folder reads and writes through. Bits are taken
// most-significant first; any byte-aligned read or write first finishes the current byte.
//
// The reader does not return a result per value: the first read past the end (or an explicit
// fail()) makes it sticky-failed, later reads return zeros, and the caller checks ok() at the
// points where a bad value could make it loop or allocate. Counts must be checked with fits()
// before they size anything.

#include "base/result.h"
#include "swf/shared_bytes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace swf::io {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data, std::size_t baseOffset = 0)
        : m_data(data)
        , m_base(baseOffset) {}
    // A reader whose data lies in a buffer `owner` keeps alive: shared() then views the buffer
    // instead of copying. The owner must outlive the reader.
    Reader(std::span<const std::uint8_t> data, std::size_t baseOffset,
           const std::shared_ptr<const void>* owner)
        : m_data(data)
        , m_base(baseOffset)
        , m_owner(owner && *owner ? owner : nullptr) {}

    const std::shared_ptr<const void>* owner() const { return m_owner; }

    bool ok() const { return m_error.empty(); }
    engine::Error error() const { return engine::makeError(m_error, m_base + m_errorAt); }
    void fail(const std::string& message) {
        if (!ok()) return;
        m_error = message;
        m_errorAt = m_bit >> 3; // the byte where the failing field starts (or is cut off)
    }

    std::size_t position() const { return (m_bit + 7) >> 3; }
    std::size_t absolute() const { return m_base + position(); }
    std::size_t remaining() const { return ok() ? m_data.size() - position() : 0; }
    bool atEnd() const { return remaining() == 0; }
    // Whether `count` items of at least `itemSize` bytes could still follow; fails if not.
    bool fits(std::size_t count, std::size_t itemSize, const char* what) {
        if (ok() && count <= remaining() / (itemSize ? itemSize : 1)) return true;
        fail(std::string(what) + " count " + std::to_string(count) + " exceeds the data left");
        return false;
    }

    void align() { m_bit = (m_bit + 7) & ~std::size_t(7); }

    std::uint8_t u8() {
        align();
        if (!need(1)) return 0;
        return m_data[advance(1)];
    }
    std::uint16_t u16() {
        align();
        if (!need(2)) return 0;
        std::size_t at = advance(2);
        return static_cast<std::uint16_t>(m_data[at] | (m_data[at + 1] << 8));
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        align();
        if (!need(4)) return 0;
        std::size_t at = advance(4);
        return std::uint32_t(m_data[at]) | std::uint32_t(m_data[at + 1]) << 8 |
               std::uint32_t(m_data[at + 2]) << 16 | std::uint32_t(m_data[at + 3]) << 24;
    }
    float f32() { return std::bit_cast<float>(u32()); }

    // Null-terminated.
    std::string string() {
        align();
        if (!ok()) return {};
        std::size_t at = position();
        const void* end = std::memchr(m_data.data() + at, 0, m_data.size() - at);
        if (!end) {
            fail("unterminated string");
            return {};
        }
        std::size_t length = static_cast<const std::uint8_t*>(end) - (m_data.data() + at);
        std::string text(reinterpret_cast<const char*>(m_data.data() + at), length);
        advance(length + 1);
        return text;
    }
    std::string fixedString(std::size_t length) {
        auto span = take(length);
        return std::string(reinterpret_cast<const char*>(span.data()), span.size());
    }
    std::span<const std::uint8_t> take(std::size_t length) {
        align();
        if (!need(length)) return {};
        return m_data.subspan(advance(length), length);
    }
    std::vector<std::uint8_t> bytes(std::size_t length) {
        auto span = take(length);
        return {span.begin(), span.end()};
    }
    std::vector<std::uint8_t> rest() { return bytes(remaining()); }
    // Like bytes(), as a view into the owner's buffer when there is one.
    SharedBytes shared(std::size_t length) {
        auto span = take(length);
        if (m_owner) return SharedBytes(*m_owner, span);
        return SharedBytes(span.begin(), span.end());
    }
    SharedBytes sharedRest() { return shared(remaining()); }

    std::uint32_t ub(unsigned bits) {
        // Shape records are long runs of small fields: read them from one 64-bit window, which
        // holds any field of 1 to 32 bits at any bit offset, and leave the rest out of line.
        std::size_t first = m_bit >> 3;
        if (bits - 1 < 32 && m_data.size() - first >= 8 && ok()) [[likely]] {
            std::uint64_t window;
            std::memcpy(&window, m_data.data() + first, 8);
            if constexpr (std::endian::native == std::endian::little)
                window = __builtin_bswap64(window);
            unsigned skip = m_bit & 7;
            m_bit += bits;
            return static_cast<std::uint32_t>((window << skip) >> (64 - bits));
        }
        return ubNearEnd(bits);
    }
    std::int32_t sb(unsigned bits) {
        std::uint32_t raw = ub(bits);
        if (bits == 0 || bits >= 32) return static_cast<std::int32_t>(raw);
        std::uint32_t sign = std::uint32_t(1) << (bits - 1);
        return static_cast<std::int32_t>((raw ^ sign) - sign);
    }
    bool flag() { return ub(1) != 0; }

    // At least peekBits of the bits that follow, first bit highest, for decoding a short record
    // in registers; false near the end of the data or after a failure (then read field by field).
    static constexpr unsigned peekBits = 57;
    bool peek(std::uint64_t& window) const {
        std::size_t first = m_bit >> 3;
        if (m_data.size() - first < 8 || !ok()) return false;
        std::memcpy(&window, m_data.data() + first, 8);
        if constexpr (std::endian::native == std::endian::little)
            window = __builtin_bswap64(window);
        window <<= m_bit & 7;
        return true;
    }
    // Moves past `bits` bits that peek() showed.
    void skip(unsigned bits) { m_bit += bits; }

private:
    [[gnu::noinline]] std::uint32_t ubNearEnd(unsigned bits) {
        if (bits == 0 || !ok()) return 0;
        if (bits > 32) {
            fail("bit field wider than 32 bits");
            return 0;
        }
        std::size_t first = m_bit >> 3;
        unsigned skip = m_bit & 7;
        std::size_t byteCount = (skip + bits + 7) >> 3;
        if (first + byteCount > m_data.size()) {
            fail("bit field runs past the end");
            return 0;
        }
        std::uint64_t window = 0;
        for (std::size_t i = 0; i < byteCount; ++i)
            window = window << 8 | m_data[first + i];
        m_bit += bits;
        unsigned unused = static_cast<unsigned>(byteCount * 8 - skip - bits);
        return static_cast<std::uint32_t>((window >> unused) & ((std::uint64_t(1) << bits) - 1));
    }

    bool need(std::size_t length) {
        if (!ok()) return false;
        if (length > m_data.size() - position()) {
            fail("read of " + std::to_string(length) + " bytes runs past the end");
            return false;
        }
        return true;
    }
    std::size_t advance(std::size_t length) {
        std::size_t at = m_bit >> 3;
        m_bit += length * 8;
        return at;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_base = 0;
    const std::shared_ptr<const void>* m_owner = nullptr;
    std::size_t m_bit = 0;
    std::string m_error;
    std::size_t m_errorAt = 0;
};

// Bits needed for a value as UB / SB.
inline unsigned unsignedBits(std::uint32_t value) {
    return value ? std::bit_width(value) : 0;
}
inline unsigned signedBits(std::int32_t value) {
    if (value == 0) return 0;
    std::uint32_t magnitude =
        value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return std::bit_width(magnitude) + 1;
}

// Appends to a byte vector. Like the reader, it fails sticky: values that do not fit are
// reported once by the owner through error().
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out)
        : m_out(out) {}

    bool ok() const { return m_error.empty(); }
    engine::Error error() const { return engine::makeError(m_error); }
    void fail(const std::string& message) {
        if (ok()) m_error = message;
    }

    std::size_t size() const { return m_out.size(); }
    std::vector<std::uint8_t>& buffer() { return m_out; }

    void align() {
        if (m_bitCount == 0) return;
        m_out.push_back(static_cast<std::uint8_t>(m_bits << (8 - m_bitCount)));
        m_bits = 0;
        m_bitCount = 0;
    }
    void u8(std::uint8_t value) {
        align();
        m_out.push_back(value);
    }
    void u16(std::uint16_t value) {
        align();
        m_out.push_back(static_cast<std::uint8_t>(value));
        m_out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void s16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void string(const std::string& text) {
        if (text.find('\0') != std::string::npos) fail("string contains a zero byte");
        bytes(text);
        m_out.push_back(0);
    }
    void bytes(std::span<const std::uint8_t> data) {
        align();
        m_out.insert(m_out.end(), data.begin(), data.end());
    }
    void bytes(const std::string& text) {
        align();
        m_out.insert(m_out.end(), text.begin(), text.end());
    }
    // Counts stored in 16 bits.
    void count16(std::size_t count, const char* what) {
        if (count > 0xFFFF) fail(std::string("too many ") + what);
        u16(static_cast<std::uint16_t>(count));
    }

    void ub(unsigned bits, std::uint32_t value) {
        if (bits < 32 && (value >> bits) != 0) fail("value does not fit its bit field");
        for (unsigned i = bits; i > 0; --i) {
            m_bits = (m_bits << 1) | ((value >> (i - 1)) & 1);
            if (++m_bitCount == 8) {
                m_out.push_back(static_cast<std::uint8_t>(m_bits));
                m_bits = 0;
                m_bitCount = 0;
            }
        }
    }
    void sb(unsigned bits, std::int32_t value) {
        if (bits < 32 && signedBits(value) > bits) fail("value does not fit its bit field");
        std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
        ub(bits, static_cast<std::uint32_t>(value) & mask);
    }
    void flag(bool value) { ub(1, value ? 1 : 0); }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint32_t m_bits = 0;
    unsigned m_bitCount = 0;
    std::string m_error;
};

} // namespace swf::io
