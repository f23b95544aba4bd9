/*
 * Serialises a settings block in the reader's field order: signature, movie if there is one,
 * format word, extent, then the values by slot. Numbers are appended low byte first, whatever the
 * machine's byte order. A value's own type decides its form, so it must be the type its slot
 * expects for readBlock() to accept the result.
 */
#include "controldata/writer.h"

namespace controldata {

namespace {

class BlockBuilder {
public:
    void u16(std::uint16_t value) {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void bytes(const std::uint8_t* data, std::size_t count) {
        m_bytes.insert(m_bytes.end(), data, data + count);
    }
    // Moves the bytes out, so this is the last call made on a builder.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

void writeValue(BlockBuilder& out, const TypedValue& value) {
    out.u16(static_cast<std::uint16_t>(value.type));
    switch (value.type) {
    case ValueType::String:
        // The count includes the 16-bit terminator.
        out.u32(static_cast<std::uint32_t>(2 * (value.text.size() + 1)));
        // "ab" becomes type 8, count 6, then 61 00 62 00 and the terminator 00 00.
        for (char16_t unit : value.text)
            out.u16(unit);
        out.u16(0);
        break;
    case ValueType::Boolean:
        out.u16(value.booleanWord);
        break;
    case ValueType::Object:
        out.bytes(value.object.data(), value.object.size());
        break;
    }
}

} // namespace

std::vector<std::uint8_t> writeBlock(const ControlData& block) {
    BlockBuilder out;
    // Presence decides, not size: an empty movie still gets its signature and a length of 0.
    if (block.movie) {
        const std::uint8_t signature[4] = {'f', 'U', 'f', 'U'};
        out.bytes(signature, 4);
        out.u32(static_cast<std::uint32_t>(block.movie->size()));
        out.bytes(block.movie->data(), block.movie->size());
    } else {
        const std::uint8_t signature[4] = {'g', 'U', 'f', 'U'};
        out.bytes(signature, 4);
    }
    out.u32(block.formatWord);
    out.u32(static_cast<std::uint32_t>(block.extent.width));
    out.u32(static_cast<std::uint32_t>(block.extent.height));
    for (const TypedValue& value : block.values)
        writeValue(out, value);
    return out.take();
}

} // namespace controldata
