/*
 * Converts action records between bytes and typed Instructions, and renders an Instruction as one
 * line of text. Decoding reads a code and, where that code has one, a 16-bit length, then uses the
 * action table's layout to choose the operand type; a payload that does not match its layout
 * exactly is kept as raw bytes instead of failing the record. Encoding goes the other way and
 * chooses the byte form from the operand type held, so operandsFit has to check that type against
 * the code first. Positions derived while decoding, such as branch targets and body offsets, are
 * never written back.
 */
#include "swf/instruction.h"

#include "swf/bit_io.h"

#include <bit>
#include <cstdio>
#include <type_traits>

namespace swf {
namespace {

// Doubles in Push are two little-endian words, the high word first.
double readSwappedDouble(io::Reader& in) {
    std::uint64_t high = in.u32();
    std::uint64_t low = in.u32();
    return std::bit_cast<double>(high << 32 | low);
}

void writeSwappedDouble(io::Writer& out, double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    out.u32(static_cast<std::uint32_t>(bits >> 32));
    out.u32(static_cast<std::uint32_t>(bits));
}

// Reads one type byte and then the field that type uses; the other fields keep their defaults,
// which matters because PushValue equality compares all of them. Failures are recorded in the
// reader, which decodeOperands checks after each value.
PushValue readPushValue(io::Reader& in) {
    PushValue value;
    std::uint8_t type = in.u8();
    value.type = static_cast<PushType>(type);
    switch (value.type) {
    case PushType::String:
        value.string = in.string();
        break;
    case PushType::Float:
        value.number = in.f32();
        break;
    case PushType::Null:
    case PushType::Undefined:
        break;
    case PushType::Register:
    case PushType::Constant8:
        value.index = in.u8();
        break;
    case PushType::Boolean: {
        std::uint8_t byte = in.u8();
        // Only 0 and 1 can be written back as they were.
        if (byte > 1) in.fail("push boolean is neither 0 nor 1");
        value.boolean = byte != 0;
        break;
    }
    case PushType::Double:
        value.number = readSwappedDouble(in);
        break;
    case PushType::Integer:
        // The word is read unsigned and reinterpreted as two's complement, so FF FF FF FF becomes
        // -1.
        value.integer = static_cast<std::int32_t>(in.u32());
        break;
    case PushType::Constant16:
        value.index = in.u16();
        break;
    default:
        // Value sizes depend on the type, so nothing after an unknown type can be located. The
        // failure ends the Push loop and the whole payload is kept as RawOperands.
        in.fail("unknown push type " + std::to_string(type));
    }
    return value;
}

// Mirrors readPushValue case by case; a type added to one needs the same bytes in the other.
void writePushValue(io::Writer& out, const PushValue& value) {
    out.u8(static_cast<std::uint8_t>(value.type));
    switch (value.type) {
    case PushType::String:
        out.string(value.string);
        break;
    case PushType::Float:
        // Narrowing gives back the original for a number that was widened from a float, as
        // decoding and ofFloat do. Any other double is rounded to single precision here.
        out.f32(static_cast<float>(value.number));
        break;
    case PushType::Null:
    case PushType::Undefined:
        break;
    case PushType::Register:
    case PushType::Constant8:
        // The index field is 16 bits wide but these types store one byte; without the check, index
        // 256 would be written as 0.
        if (value.index > 0xFF) out.fail("register or constant index above 255");
        out.u8(static_cast<std::uint8_t>(value.index));
        break;
    case PushType::Boolean:
        out.u8(value.boolean ? 1 : 0);
        break;
    case PushType::Double:
        writeSwappedDouble(out, value.number);
        break;
    case PushType::Integer:
        out.u32(static_cast<std::uint32_t>(value.integer));
        break;
    case PushType::Constant16:
        out.u16(value.index);
        break;
    default:
        out.fail("unknown push type");
    }
}

std::vector<std::string> readStrings(io::Reader& in, std::size_t count) {
    std::vector<std::string> strings;
    // The count comes from the payload itself, so it is tested against the input before reserve
    // allocates for it. One byte is the minimum size assumed for a string.
    if (!in.fits(count, 1, "string")) return strings;
    strings.reserve(count);
    // Stops at the first failed read, so a bad string does not lead to a run of further entries up
    // to count.
    for (std::size_t i = 0; i < count && in.ok(); ++i)
        strings.push_back(in.string());
    return strings;
}

// The payload as the table's layout says, or nothing if it does not have that shape.
Operands decodeOperands(ActionOperands layout, std::span<const std::uint8_t> payload,
                        std::uint32_t next, bool& ok) {
    // The reader sees only this payload, so a wrong layout or count cannot consume bytes of the
    // following record.
    io::Reader in(payload);
    Operands operands;
    switch (layout) {
    case ActionOperands::None:
        operands = NoOperands{};
        break;
    case ActionOperands::Frame:
        operands = FrameOperand{in.u16()};
        break;
    case ActionOperands::GetUrl: {
        GetUrlOperands value;
        value.url = in.string();
        value.target = in.string();
        operands = std::move(value);
        break;
    }
    case ActionOperands::WaitForFrame: {
        WaitForFrameOperands value;
        value.frame = in.u16();
        value.skipCount = in.u8();
        operands = value;
        break;
    }
    case ActionOperands::String:
        operands = StringOperand{in.string()};
        break;
    case ActionOperands::SkipCount:
    case ActionOperands::Register:
    case ActionOperands::Byte:
        operands = ByteOperand{in.u8()};
        break;
    case ActionOperands::Push: {
        PushOperands value;
        // Push stores no value count: values follow one another until the payload ends. An empty
        // payload gives an empty list, and the ok test ends the loop when a read fails before the
        // end.
        while (in.ok() && !in.atEnd())
            value.values.push_back(readPushValue(in));
        operands = std::move(value);
        break;
    }
    case ActionOperands::Branch: {
        BranchOperand value;
        value.offset = in.s16();
        // Offsets count from the end of this record, and the sum is made in 64 bits so that a
        // target before the block stays negative. With next 15 and offset -5 the target is 10;
        // with next 5 and offset -8 it is -3.
        value.target = std::int64_t(next) + value.offset;
        operands = value;
        break;
    }
    case ActionOperands::GetUrl2:
        operands = GetUrl2Operands{in.u8()};
        break;
    case ActionOperands::GotoFrame2: {
        GotoFrame2Operands value;
        value.flags = in.u8();
        // The bias is in the payload only when its flag is set, so flags must be read first.
        // Without the flag sceneBias stays 0.
        if (value.hasSceneBias()) value.sceneBias = in.u16();
        operands = value;
        break;
    }
    case ActionOperands::ConstantPool: {
        ConstantPoolOperands value;
        std::uint16_t count = in.u16();
        value.constants = readStrings(in, count);
        operands = std::move(value);
        break;
    }
    case ActionOperands::With:
        // The body is not part of the payload. It starts where this record ends, so next is its
        // block offset, as it is for the function and try layouts below.
        operands = WithOperands{in.u16(), next};
        break;
    case ActionOperands::DefineFunction: {
        DefineFunctionOperands value;
        value.name = in.string();
        std::uint16_t count = in.u16();
        value.parameters = readStrings(in, count);
        value.codeSize = in.u16();
        value.bodyOffset = next;
        operands = std::move(value);
        break;
    }
    case ActionOperands::DefineFunction2: {
        DefineFunction2Operands value;
        value.name = in.string();
        // The count is separated from the parameters it describes: the register count and the
        // flags come between them, and this read order has to follow the byte order.
        std::uint16_t count = in.u16();
        value.registerCount = in.u8();
        value.flags = in.u16();
        // Each parameter needs at least two bytes, one for its register and one for its name, so
        // the count is tested with that size before resize allocates.
        if (in.fits(count, 2, "parameter")) {
            value.parameters.resize(count);
            for (auto& parameter : value.parameters) {
                parameter.reg = in.u8();
                parameter.name = in.string();
            }
        }
        value.codeSize = in.u16();
        value.bodyOffset = next;
        operands = std::move(value);
        break;
    }
    case ActionOperands::Try: {
        TryOperands value;
        value.flags = in.u8();
        value.trySize = in.u16();
        value.catchSize = in.u16();
        value.finallySize = in.u16();
        // The payload holds either a register byte or a name at this position, never both. The
        // flag alone decides, whether or not a catch block is present.
        if (value.catchInRegister())
            value.catchRegister = in.u8();
        else
            value.catchName = in.string();
        value.bodyOffset = next;
        operands = std::move(value);
        break;
    }
    }
    // Leftover bytes count as a mismatch too. A Frame payload of three bytes reads two and leaves
    // one, so ok is false and the caller keeps all three bytes raw, where a typed value would lose
    // the last one on encoding.
    ok = in.ok() && in.atEnd();
    return operands;
}

// Pairs each layout with the operand type that decodeOperands produces for it, so the two switches
// must change together. RawOperands never matches here; encodeInstruction lets it through
// separately.
bool operandsFit(ActionOperands layout, const Operands& operands) {
    switch (layout) {
    case ActionOperands::None:
        return std::holds_alternative<NoOperands>(operands);
    case ActionOperands::Frame:
        return std::holds_alternative<FrameOperand>(operands);
    case ActionOperands::GetUrl:
        return std::holds_alternative<GetUrlOperands>(operands);
    case ActionOperands::WaitForFrame:
        return std::holds_alternative<WaitForFrameOperands>(operands);
    case ActionOperands::String:
        return std::holds_alternative<StringOperand>(operands);
    case ActionOperands::SkipCount:
    case ActionOperands::Register:
    case ActionOperands::Byte:
        return std::holds_alternative<ByteOperand>(operands);
    case ActionOperands::Push:
        return std::holds_alternative<PushOperands>(operands);
    case ActionOperands::Branch:
        return std::holds_alternative<BranchOperand>(operands);
    case ActionOperands::GetUrl2:
        return std::holds_alternative<GetUrl2Operands>(operands);
    case ActionOperands::GotoFrame2:
        return std::holds_alternative<GotoFrame2Operands>(operands);
    case ActionOperands::ConstantPool:
        return std::holds_alternative<ConstantPoolOperands>(operands);
    case ActionOperands::With:
        return std::holds_alternative<WithOperands>(operands);
    case ActionOperands::DefineFunction:
        return std::holds_alternative<DefineFunctionOperands>(operands);
    case ActionOperands::DefineFunction2:
        return std::holds_alternative<DefineFunction2Operands>(operands);
    case ActionOperands::Try:
        return std::holds_alternative<TryOperands>(operands);
    }
    return false;
}

// Selects the format by the type held, without looking at the action code. Field order must match
// decodeOperands. NoOperands has no branch and writes nothing.
void writeOperands(io::Writer& out, const Operands& operands) {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PushOperands>) {
                for (const auto& item : value.values)
                    writePushValue(out, item);
            } else if constexpr (std::is_same_v<T, FrameOperand>) {
                out.u16(value.frame);
            } else if constexpr (std::is_same_v<T, GetUrlOperands>) {
                out.string(value.url);
                out.string(value.target);
            } else if constexpr (std::is_same_v<T, WaitForFrameOperands>) {
                out.u16(value.frame);
                out.u8(value.skipCount);
            } else if constexpr (std::is_same_v<T, StringOperand>) {
                out.string(value.value);
            } else if constexpr (std::is_same_v<T, ByteOperand>) {
                out.u8(value.value);
            } else if constexpr (std::is_same_v<T, BranchOperand>) {
                // Only the relative offset is stored. Changing target alone has no effect on the
                // output.
                out.s16(value.offset);
            } else if constexpr (std::is_same_v<T, GetUrl2Operands>) {
                out.u8(value.flags);
            } else if constexpr (std::is_same_v<T, GotoFrame2Operands>) {
                out.u8(value.flags);
                // A bias set without its flag is dropped, which keeps the payload in the shape
                // that decodeOperands expects.
                if (value.hasSceneBias()) out.u16(value.sceneBias);
            } else if constexpr (std::is_same_v<T, ConstantPoolOperands>) {
                out.count16(value.constants.size(), "constants");
                for (const auto& constant : value.constants)
                    out.string(constant);
            } else if constexpr (std::is_same_v<T, WithOperands>) {
                out.u16(value.size);
            } else if constexpr (std::is_same_v<T, DefineFunctionOperands>) {
                out.string(value.name);
                out.count16(value.parameters.size(), "parameters");
                for (const auto& parameter : value.parameters)
                    out.string(parameter);
                out.u16(value.codeSize);
            } else if constexpr (std::is_same_v<T, DefineFunction2Operands>) {
                out.string(value.name);
                // The count goes out ahead of the register count and flags, while the parameters
                // themselves follow them.
                out.count16(value.parameters.size(), "parameters");
                out.u8(value.registerCount);
                out.u16(value.flags);
                for (const auto& parameter : value.parameters) {
                    out.u8(parameter.reg);
                    out.string(parameter.name);
                }
                out.u16(value.codeSize);
            } else if constexpr (std::is_same_v<T, TryOperands>) {
                out.u8(value.flags);
                out.u16(value.trySize);
                out.u16(value.catchSize);
                out.u16(value.finallySize);
                if (value.catchInRegister())
                    out.u8(value.catchRegister);
                else
                    out.string(value.catchName);
            } else if constexpr (std::is_same_v<T, RawOperands>) {
                out.bytes(value.bytes);
            }
        },
        operands);
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    // Iterating as unsigned char keeps bytes from 0x80 up out of the control range below, so UTF-8
    // text passes through unchanged; as a signed char they would be negative and compare less than
    // 0x20.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
        } else if (c == '\n') {
            result += "\\n";
        } else if (c < 0x20) {
            // The escape takes four characters and a terminator, so eight bytes suffice. A tab
            // becomes \x09.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            result += buffer;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result + "\"";
}

// Seventeen significant digits are enough to tell any two finite doubles apart, at the price of
// longer text: 0.1 prints as 0.10000000000000001. The longest result, with sign and three-digit
// exponent, is 24 characters and fits the buffer.
std::string formatNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string formatPushValue(const PushValue& value) {
    switch (value.type) {
    case PushType::String:
        return quoted(value.string);
    case PushType::Float:
        // The suffix tells a Float from a Double of the same value. The number is the widened one,
        // so 0.1f shows as 0.10000000149011612f.
        return formatNumber(value.number) + "f";
    case PushType::Null:
        return "null";
    case PushType::Undefined:
        return "undefined";
    case PushType::Register:
        return "r:" + std::to_string(value.index);
    case PushType::Boolean:
        return value.boolean ? "true" : "false";
    case PushType::Double:
        return formatNumber(value.number);
    case PushType::Integer:
        return std::to_string(value.integer);
    // Both widths print alike, so the text does not show whether an index was stored in one byte
    // or two.
    case PushType::Constant8:
    case PushType::Constant16:
        return "c:" + std::to_string(value.index);
    }
    // Reached only by a type value outside the enum, which a caller can create with a cast.
    return "?";
}

} // namespace

// The factories set the type and the one field it uses and leave the rest at their defaults, so a
// built value compares equal to a decoded value of the same type and content.
PushValue PushValue::ofString(std::string text) {
    PushValue value;
    value.type = PushType::String;
    value.string = std::move(text);
    return value;
}
PushValue PushValue::ofFloat(float number) {
    PushValue value;
    value.type = PushType::Float;
    value.number = number;
    return value;
}
PushValue PushValue::ofDouble(double number) {
    PushValue value;
    value.type = PushType::Double;
    value.number = number;
    return value;
}
PushValue PushValue::ofInteger(std::int32_t number) {
    PushValue value;
    value.type = PushType::Integer;
    value.integer = number;
    return value;
}
PushValue PushValue::ofBoolean(bool flag) {
    PushValue value;
    value.type = PushType::Boolean;
    value.boolean = flag;
    return value;
}
PushValue PushValue::null() {
    PushValue value;
    value.type = PushType::Null;
    return value;
}
PushValue PushValue::undefined() {
    // A default PushValue already has the type Undefined.
    return PushValue{};
}
PushValue PushValue::ofRegister(std::uint8_t reg) {
    PushValue value;
    value.type = PushType::Register;
    value.index = reg;
    return value;
}
PushValue PushValue::ofConstant(std::uint16_t index) {
    PushValue value;
    // Index 255 gets the one-byte form and 256 the two-byte form. Decoding keeps whichever form
    // was stored, so a Constant16 holding 5 does not equal ofConstant(5), which is a Constant8.
    value.type = index <= 0xFF ? PushType::Constant8 : PushType::Constant16;
    value.index = index;
    return value;
}

// Needs only the start of a record, so it can be called at any offset. Errors are kept for records
// whose extent cannot be established; a payload that merely has an unexpected shape still yields
// an Instruction.
engine::Result<Instruction> decodeInstruction(std::span<const std::uint8_t> block,
                                              std::size_t offset) {
    if (offset >= block.size()) return engine::makeError("action offset outside the block", offset);
    Instruction instruction;
    instruction.code = block[offset];
    instruction.offset = static_cast<std::uint32_t>(offset);
    if (!hasLengthField(instruction.code)) {
        // Without a length field the record is the code byte alone, so the next one starts at
        // offset + 1.
        instruction.size = 1;
        instruction.operands = NoOperands{};
        return instruction;
    }
    // One code byte and two length bytes must be present. The subtraction cannot wrap because
    // offset is already known to be below the block size.
    if (block.size() - offset < 3)
        return engine::makeError(
            std::string(actionName(instruction.code)) + ": truncated action length", offset);
    // The length is little-endian: bytes 34 12 give 0x1234. It counts the payload only, not these
    // three header bytes.
    std::size_t length = block[offset + 1] | block[offset + 2] << 8;
    // Comparing with the bytes that remain avoids adding an unchecked length to offset. The
    // previous check guarantees that at least three remain, so this does not wrap either.
    if (length > block.size() - offset - 3)
        return engine::makeError(std::string(actionName(instruction.code)) +
                                     ": payload runs past the end of the actions",
                                 offset);
    // Must be set before decodeOperands is called, since next() adds it to offset to give the base
    // for branch targets and body offsets.
    instruction.size = static_cast<std::uint32_t>(3 + length);
    auto payload = block.subspan(offset + 3, length);
    auto info = actionInfo(instruction.code);
    // Stays false for a code outside the table, which sends its payload down the same raw path as
    // a mismatched one.
    bool ok = false;
    if (info)
        instruction.operands = decodeOperands(info->operands, payload, instruction.next(), ok);
    // Replaces anything partly decoded with the exact bytes. The record's size is still known, so
    // a scan can go on after it, and encoding reproduces the payload unchanged.
    if (!ok) instruction.operands = RawOperands{{payload.begin(), payload.end()}};
    return instruction;
}

// A linear scan that does not follow branches. The first failing record fails the whole call, and
// the instructions collected before it are not returned.
engine::Result<std::vector<Instruction>> decodeActions(std::span<const std::uint8_t> block) {
    std::vector<Instruction> instructions;
    std::size_t offset = 0;
    while (offset < block.size()) {
        ENGINE_TRY_ASSIGN(auto instruction, decodeInstruction(block, offset));
        // Each record is at least one byte long, so the offset advances every time and the loop
        // ends.
        offset = instruction.next();
        bool end = instruction.code == 0;
        instructions.push_back(std::move(instruction));
        // Code 0 ends the list after being added to it. Bytes behind it are neither decoded nor
        // reported, so encoding the list again does not reproduce them.
        if (end) break;
    }
    return instructions;
}

// Every check comes before the first push_back, so on failure out is as it was. The instruction's
// offset and size are ignored: after inserting or removing records, the caller has to adjust
// branch offsets and body sizes itself.
engine::Result<void> encodeInstruction(const Instruction& instruction,
                                       std::vector<std::uint8_t>& out) {
    auto info = actionInfo(instruction.code);
    // Raw bytes are accepted for known codes as well, so that payloads decodeInstruction could not
    // type can be written back.
    bool raw = std::holds_alternative<RawOperands>(instruction.operands);
    if (info && !raw && !operandsFit(info->operands, instruction.operands))
        return engine::makeError(std::string(info->name) + ": operands of another action");
    if (!hasLengthField(instruction.code)) {
        // Raw operands are allowed here only when empty, because a record without a length field
        // has no place for a payload.
        bool empty = std::holds_alternative<NoOperands>(instruction.operands) ||
                     (raw && std::get<RawOperands>(instruction.operands).bytes.empty());
        if (!empty)
            return engine::makeError(std::string(actionName(instruction.code)) +
                                     ": actions below 0x80 carry no operands");
        out.push_back(instruction.code);
        return {};
    }
    // The length precedes the payload and is known only once the operands are written, so they go
    // to a separate buffer first. That also keeps a failed write out of the caller's output.
    std::vector<std::uint8_t> payload;
    io::Writer writer(payload);
    writeOperands(writer, instruction.operands);
    if (!writer.ok())
        return engine::makeError(std::string(actionName(instruction.code)) + ": " +
                                 writer.error().message);
    // The length field has 16 bits; a longer payload would have its size cut and the reader would
    // find the next record in the wrong place.
    if (payload.size() > 0xFFFF)
        return engine::makeError(std::string(actionName(instruction.code)) +
                                 ": payload longer than 65535 bytes");
    out.push_back(instruction.code);
    // Low byte first: a payload of 300 bytes is written as 2C 01.
    out.push_back(static_cast<std::uint8_t>(payload.size()));
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
    return {};
}

// Joins the records in the order given and stops at the first error. No End action is added, so a
// list without one gives a block without one.
engine::Result<std::vector<std::uint8_t>> encodeActions(std::span<const Instruction> instructions) {
    std::vector<std::uint8_t> out;
    for (const auto& instruction : instructions)
        ENGINE_TRY(encodeInstruction(instruction, out));
    return out;
}

// The text is for reading and does not carry everything: raw payloads show only their length, and
// some flags are left out. Actions with NoOperands print as the bare name.
std::string formatInstruction(const Instruction& instruction) {
    std::string text(actionName(instruction.code));
    // Codes outside the table get their value in hexadecimal added to the name, which keeps
    // different unknown codes apart.
    if (!actionInfo(instruction.code)) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "0x%02X", instruction.code);
        text += buffer;
    }
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PushOperands>) {
                for (std::size_t i = 0; i < value.values.size(); ++i)
                    text += (i ? ", " : " ") + formatPushValue(value.values[i]);
            } else if constexpr (std::is_same_v<T, FrameOperand>) {
                text += " " + std::to_string(value.frame);
            } else if constexpr (std::is_same_v<T, GetUrlOperands>) {
                text += " " + quoted(value.url) + " " + quoted(value.target);
            } else if constexpr (std::is_same_v<T, WaitForFrameOperands>) {
                text +=
                    " " + std::to_string(value.frame) + " skip " + std::to_string(value.skipCount);
            } else if constexpr (std::is_same_v<T, StringOperand>) {
                text += " " + quoted(value.value);
            } else if constexpr (std::is_same_v<T, ByteOperand>) {
                text += " " + std::to_string(value.value);
            } else if constexpr (std::is_same_v<T, BranchOperand>) {
                // Shows the stored offset and then the decoded target, such as "5 -> 42". For an
                // instruction built by hand, target is whatever the caller set.
                text += " " + std::to_string(value.offset) + " -> " + std::to_string(value.target);
            } else if constexpr (std::is_same_v<T, GetUrl2Operands>) {
                text += " method " + std::to_string(value.sendVarsMethod());
                if (value.loadTarget()) text += " target";
                if (value.loadVariables()) text += " variables";
            } else if constexpr (std::is_same_v<T, GotoFrame2Operands>) {
                text += value.play() ? " play" : " stop";
                if (value.hasSceneBias()) text += " bias " + std::to_string(value.sceneBias);
            } else if constexpr (std::is_same_v<T, ConstantPoolOperands>) {
                for (std::size_t i = 0; i < value.constants.size(); ++i)
                    text += (i ? ", " : " ") + quoted(value.constants[i]);
            } else if constexpr (std::is_same_v<T, WithOperands>) {
                text += " size " + std::to_string(value.size);
            } else if constexpr (std::is_same_v<T, DefineFunctionOperands>) {
                text += " " + value.name + "(";
                for (std::size_t i = 0; i < value.parameters.size(); ++i)
                    text += (i ? ", " : "") + value.parameters[i];
                text += ") size " + std::to_string(value.codeSize);
            } else if constexpr (std::is_same_v<T, DefineFunction2Operands>) {
                text += " " + value.name + "(";
                for (std::size_t i = 0; i < value.parameters.size(); ++i) {
                    text += i ? ", " : "";
                    // Register 0 means an ordinary named local, so it gets no prefix: a parameter
                    // x in register 1 and y in none print as "r1:x, y".
                    if (value.parameters[i].reg)
                        text += "r" + std::to_string(value.parameters[i].reg) + ":";
                    text += value.parameters[i].name;
                }
                char flags[8];
                // Sixteen bits never need more than four hexadecimal digits, so the text and its
                // terminator fit.
                std::snprintf(flags, sizeof flags, "%04x", value.flags);
                text += ") registers " + std::to_string(value.registerCount) + " flags 0x" + flags +
                        " size " + std::to_string(value.codeSize);
            } else if constexpr (std::is_same_v<T, TryOperands>) {
                text += " try " + std::to_string(value.trySize);
                // The sizes appear only when their flag is set, although the encoder writes all
                // three regardless. The "into" part is printed even without a catch block.
                if (value.hasCatch()) text += " catch " + std::to_string(value.catchSize);
                if (value.hasFinally()) text += " finally " + std::to_string(value.finallySize);
                text += value.catchInRegister() ? " into r:" + std::to_string(value.catchRegister)
                                                : " into " + quoted(value.catchName);
            } else if constexpr (std::is_same_v<T, RawOperands>) {
                text += " [" + std::to_string(value.bytes.size()) + " bytes]";
            }
        },
        instruction.operands);
    return text;
}

} // namespace swf
