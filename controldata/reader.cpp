/*
 * Parses a settings block in one forward pass: signature, optional movie, format word, extent,
 * then the values in slot order. The cursor checks the remaining length before it moves, and
 * readValue() checks each stored type against the one its slot expects. The first problem ends the
 * parse with a message and a byte offset, so a caller gets a whole block or an error.
 */
#include "controldata/reader.h"

#include <cstring>
#include <string>

namespace controldata {

namespace {

constexpr std::uint8_t kSignatureWithMovie[4] = {'f', 'U', 'f', 'U'};
constexpr std::uint8_t kSignatureWithoutMovie[4] = {'g', 'U', 'f', 'U'};

// A cursor over the block that refuses to read past its end.
class BlockCursor {
public:
    BlockCursor(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    std::size_t offset() const { return m_offset; }
    // Cannot wrap below zero, because m_offset moves only after require() has accepted the count.
    std::size_t remaining() const { return m_size - m_offset; }

    engine::Result<std::uint16_t> u16(const char* what) {
        ENGINE_TRY(require(2, what));
        // The low byte comes first: bytes 08 00 give 8.
        const auto value = static_cast<std::uint16_t>(m_data[m_offset] | m_data[m_offset + 1] << 8);
        m_offset += 2;
        return value;
    }

    engine::Result<std::uint32_t> u32(const char* what) {
        ENGINE_TRY(require(4, what));
        // Starts from the highest byte, so bytes 00 03 00 00 give 768.
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | m_data[m_offset + i];
        m_offset += 4;
        return value;
    }

    // The pointer leads into the caller's buffer without a copy, so it is valid just as long as
    // that buffer.
    engine::Result<const std::uint8_t*> bytes(std::size_t count, const char* what) {
        ENGINE_TRY(require(count, what));
        const std::uint8_t* start = m_data + m_offset;
        m_offset += count;
        return start;
    }

private:
    // Compares the count with what is left instead of adding it to the offset, so a huge count
    // cannot overflow a sum. The error carries the offset where the refused read would have begun.
    engine::Result<void> require(std::size_t count, const char* what) const {
        if (count > remaining())
            return engine::makeError(std::string("settings block ends inside the ") + what,
                                     m_offset);
        return {};
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

engine::Result<TypedValue> readString(BlockCursor& cursor, std::size_t valueStart) {
    ENGINE_TRY_ASSIGN(const std::uint32_t byteCount, cursor.u32("string length"));
    // The shortest string is the terminator alone, 2 bytes. This check also keeps the subtraction
    // below from going under zero.
    if (byteCount < 2 || byteCount % 2 != 0)
        return engine::makeError("string length " + std::to_string(byteCount) +
                                     " is not an even count that includes the terminator",
                                 valueStart);
    ENGINE_TRY_ASSIGN(const std::uint8_t* bytes, cursor.bytes(byteCount, "string"));
    // "ab" is stored with a count of 6, which gives 2 units here.
    const std::size_t units = byteCount / 2 - 1;
    if (bytes[byteCount - 2] != 0 || bytes[byteCount - 1] != 0)
        return engine::makeError("string does not end in a zero terminator", valueStart);
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return TypedValue::string(std::move(text));
}

engine::Result<TypedValue> readValue(BlockCursor& cursor, std::size_t index) {
    // Taken before the type word is read, so that type errors point at the value's start.
    const std::size_t valueStart = cursor.offset();
    const auto setting = static_cast<Setting>(index);
    ENGINE_TRY_ASSIGN(const std::uint16_t typeNumber, cursor.u16("value type"));
    const auto expected = settingType(setting);
    const std::string where =
        "value " + std::to_string(index + 1) + " (" + settingName(setting) + ")";

    // A number outside the three known types and a known type in the wrong slot get different
    // messages.
    switch (typeNumber) {
    case static_cast<std::uint16_t>(ValueType::String):
    case static_cast<std::uint16_t>(ValueType::Boolean):
    case static_cast<std::uint16_t>(ValueType::Object):
        break;
    default:
        return engine::makeError(where + " has the unknown type " + std::to_string(typeNumber),
                                 valueStart);
    }
    if (typeNumber != static_cast<std::uint16_t>(expected))
        return engine::makeError(where + " has type " + std::to_string(typeNumber) + ", expected " +
                                     std::to_string(static_cast<std::uint16_t>(expected)),
                                 valueStart);

    switch (expected) {
    case ValueType::String: {
        auto value = readString(cursor, valueStart);
        // Adds the slot's number and name to the message and keeps the inner error's offset.
        if (!value)
            return engine::makeError(where + ": " + value.error().message, value.error().offset);
        return value;
    }
    case ValueType::Boolean: {
        ENGINE_TRY_ASSIGN(const std::uint16_t word, cursor.u16("boolean"));
        // Keeps the stored word, so a true of 1 is written back as 1 and not as 0xFFFF.
        TypedValue value = TypedValue::boolean(word != 0, word);
        return value;
    }
    case ValueType::Object: {
        ENGINE_TRY_ASSIGN(const std::uint8_t* bytes, cursor.bytes(16, "object"));
        TypedValue value = TypedValue::noObject();
        std::memcpy(value.object.data(), bytes, value.object.size());
        return value;
    }
    }
    return engine::makeError(where + " has an unreadable type", valueStart);
}

} // namespace

engine::Result<ControlData> readBlock(const std::uint8_t* data, std::size_t size) {
    BlockCursor cursor(data, size);
    ControlData block;

    ENGINE_TRY_ASSIGN(const std::uint8_t* signature, cursor.bytes(4, "signature"));
    if (std::memcmp(signature, kSignatureWithMovie, 4) == 0) {
        ENGINE_TRY_ASSIGN(const std::uint32_t movieLength, cursor.u32("movie length"));
        // Tested ahead of bytes() so that the message can name the length; offset 4 is where the
        // length field starts.
        if (movieLength > cursor.remaining())
            return engine::makeError("movie length " + std::to_string(movieLength) +
                                         " is longer than the rest of the settings block",
                                     4);
        ENGINE_TRY_ASSIGN(const std::uint8_t* movie, cursor.bytes(movieLength, "movie"));
        // A length of 0 still leaves movie present but empty, and the writer then stores the
        // "fUfU" signature again.
        block.movie.emplace(movie, movie + movieLength);
    } else if (std::memcmp(signature, kSignatureWithoutMovie, 4) != 0) {
        return engine::makeError("settings block has an unknown signature", 0);
    }

    ENGINE_TRY_ASSIGN(block.formatWord, cursor.u32("format word"));
    ENGINE_TRY_ASSIGN(const std::uint32_t width, cursor.u32("extent"));
    ENGINE_TRY_ASSIGN(const std::uint32_t height, cursor.u32("extent"));
    // The words are taken as signed numbers, so FF FF FF FF is a width of -1.
    block.extent = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};

    for (std::size_t i = 0; i < kValueCount; ++i) {
        ENGINE_TRY_ASSIGN(block.values[i], readValue(cursor, i));
    }
    if (cursor.remaining() != 0)
        return engine::makeError(std::to_string(cursor.remaining()) +
                                     " bytes follow the last of the 19 values",
                                 cursor.offset());
    return block;
}

} // namespace controldata
