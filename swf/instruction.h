#pragma once
// Decoded actions: one Instruction per action record, with its byte offset in the block and its
// payload as typed data. decodeActions/encodeActions convert a whole block both ways;
// decodeInstruction reads the single record at a program counter, for interpreters that follow
// jumps into the middle of what a linear scan sees.

#include "base/result.h"
#include "swf/action_table.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace swf {

// Push type bytes.
enum class PushType : std::uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
};

struct PushValue {
    PushType type = PushType::Undefined;
    std::string string;       // String
    double number = 0;        // Float (widened from single precision), Double
    std::int32_t integer = 0; // Integer
    bool boolean = false;     // Boolean (true for any non-zero byte)
    std::uint16_t index = 0;  // Register, Constant8, Constant16

    static PushValue ofString(std::string text);
    static PushValue ofFloat(float value);
    static PushValue ofDouble(double value);
    static PushValue ofInteger(std::int32_t value);
    static PushValue ofBoolean(bool value);
    static PushValue null();
    static PushValue undefined();
    static PushValue ofRegister(std::uint8_t reg);
    static PushValue ofConstant(std::uint16_t index); // Constant8 when it fits

    friend bool operator==(const PushValue&, const PushValue&) = default;
};

// --- payloads, one per ActionOperands layout --------------------------------------------------

struct NoOperands {
    friend bool operator==(const NoOperands&, const NoOperands&) = default;
};
struct PushOperands {
    std::vector<PushValue> values;
    friend bool operator==(const PushOperands&, const PushOperands&) = default;
};
struct FrameOperand { // GotoFrame
    std::uint16_t frame = 0;
    friend bool operator==(const FrameOperand&, const FrameOperand&) = default;
};
struct GetUrlOperands {
    std::string url, target;
    friend bool operator==(const GetUrlOperands&, const GetUrlOperands&) = default;
};
struct WaitForFrameOperands {
    std::uint16_t frame = 0;
    std::uint8_t skipCount = 0;
    friend bool operator==(const WaitForFrameOperands&, const WaitForFrameOperands&) = default;
};
struct StringOperand { // SetTarget, GoToLabel
    std::string value;
    friend bool operator==(const StringOperand&, const StringOperand&) = default;
};
struct ByteOperand { // WaitForFrame2 skip count, StoreRegister register, StrictMode flag
    std::uint8_t value = 0;
    friend bool operator==(const ByteOperand&, const ByteOperand&) = default;
};
struct BranchOperand {       // Jump, If
    std::int16_t offset = 0; // from the end of this record
    std::int64_t target = 0; // block offset it lands on (decoded; may lie outside the block)
    friend bool operator==(const BranchOperand& a, const BranchOperand& b) {
        return a.offset == b.offset;
    }
};
// GetURL2 flags, read the way files are written in practice: method in bits 1-0.
struct GetUrl2Operands {
    std::uint8_t flags = 0;
    static constexpr std::uint8_t loadTargetFlag = 0x40;
    static constexpr std::uint8_t loadVariablesFlag = 0x80;
    std::uint8_t sendVarsMethod() const { return flags & 0x03; } // 0 none, 1 GET, 2 POST
    bool loadTarget() const { return (flags & loadTargetFlag) != 0; }
    bool loadVariables() const { return (flags & loadVariablesFlag) != 0; }
    friend bool operator==(const GetUrl2Operands&, const GetUrl2Operands&) = default;
};
struct GotoFrame2Operands {
    std::uint8_t flags = 0; // 0x01 play, 0x02 scene bias present (reserved bits kept)
    std::uint16_t sceneBias = 0;
    bool play() const { return (flags & 0x01) != 0; }
    bool hasSceneBias() const { return (flags & 0x02) != 0; }
    friend bool operator==(const GotoFrame2Operands&, const GotoFrame2Operands&) = default;
};
struct ConstantPoolOperands {
    std::vector<std::string> constants;
    friend bool operator==(const ConstantPoolOperands&, const ConstantPoolOperands&) = default;
};
struct WithOperands {
    std::uint16_t size = 0;       // bytes of body after this record
    std::uint32_t bodyOffset = 0; // decoded: block offset of the body
    friend bool operator==(const WithOperands& a, const WithOperands& b) {
        return a.size == b.size;
    }
};
struct DefineFunctionOperands {
    std::string name; // "" = anonymous, pushed
    std::vector<std::string> parameters;
    std::uint16_t codeSize = 0;
    std::uint32_t bodyOffset = 0; // decoded: block offset of the body
    friend bool operator==(const DefineFunctionOperands& a, const DefineFunctionOperands& b) {
        return a.name == b.name && a.parameters == b.parameters && a.codeSize == b.codeSize;
    }
};

// DefineFunction2 flags as a little-endian word.
enum FunctionFlag : std::uint16_t {
    PreloadThis = 0x0001,
    SuppressThis = 0x0002,
    PreloadArguments = 0x0004,
    SuppressArguments = 0x0008,
    PreloadSuper = 0x0010,
    SuppressSuper = 0x0020,
    PreloadRoot = 0x0040,
    PreloadParent = 0x0080,
    PreloadGlobal = 0x0100,
};

struct RegisterParameter {
    std::uint8_t reg = 0; // 0: an ordinary named local
    std::string name;
    friend bool operator==(const RegisterParameter&, const RegisterParameter&) = default;
};
struct DefineFunction2Operands {
    std::string name;
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0; // FunctionFlag bits
    std::vector<RegisterParameter> parameters;
    std::uint16_t codeSize = 0;
    std::uint32_t bodyOffset = 0;
    friend bool operator==(const DefineFunction2Operands& a, const DefineFunction2Operands& b) {
        return a.name == b.name && a.registerCount == b.registerCount && a.flags == b.flags &&
               a.parameters == b.parameters && a.codeSize == b.codeSize;
    }
};
struct TryOperands {
    std::uint8_t flags = 0; // 0x01 catch block, 0x02 finally block, 0x04 catch in register
    std::uint16_t trySize = 0, catchSize = 0, finallySize = 0;
    std::string catchName;          // without 0x04
    std::uint8_t catchRegister = 0; // with 0x04
    std::uint32_t bodyOffset = 0;   // decoded: block offset of the try block
    bool hasCatch() const { return (flags & 0x01) != 0; }
    bool hasFinally() const { return (flags & 0x02) != 0; }
    bool catchInRegister() const { return (flags & 0x04) != 0; }
    friend bool operator==(const TryOperands& a, const TryOperands& b) {
        return a.flags == b.flags && a.trySize == b.trySize && a.catchSize == b.catchSize &&
               a.finallySize == b.finallySize && a.catchName == b.catchName &&
               a.catchRegister == b.catchRegister;
    }
};
// The payload of a code outside the table, or of a known code whose payload has a shape the
// table does not expect, kept as bytes.
struct RawOperands {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const RawOperands&, const RawOperands&) = default;
};

using Operands =
    std::variant<NoOperands, PushOperands, FrameOperand, GetUrlOperands, WaitForFrameOperands,
                 StringOperand, ByteOperand, BranchOperand, GetUrl2Operands, GotoFrame2Operands,
                 ConstantPoolOperands, WithOperands, DefineFunctionOperands,
                 DefineFunction2Operands, TryOperands, RawOperands>;

struct Instruction {
    std::uint8_t code = 0;    // an ActionCode, or a code outside the table
    std::uint32_t offset = 0; // of the record in its block
    std::uint32_t size = 0;   // of the record (code, length and payload; bodies not included)
    Operands operands;

    ActionCode action() const { return static_cast<ActionCode>(code); }
    std::uint32_t next() const { return offset + size; }
    template <class T> const T* as() const { return std::get_if<T>(&operands); }

    friend bool operator==(const Instruction& a, const Instruction& b) {
        return a.code == b.code && a.operands == b.operands;
    }
};

// The record at `offset`. Fails when it runs past the block or its payload is malformed.
[[nodiscard]] engine::Result<Instruction> decodeInstruction(std::span<const std::uint8_t> block,
                                                            std::size_t offset);

// Every record from the start to the End action (included when present) or the end of the block.
// Function, With and Try bodies are part of the same linear run of records.
[[nodiscard]] engine::Result<std::vector<Instruction>>
decodeActions(std::span<const std::uint8_t> block);

// Appends the record of one instruction (branch offsets and body sizes as given).
[[nodiscard]] engine::Result<void> encodeInstruction(const Instruction& instruction,
                                                     std::vector<std::uint8_t>& out);
[[nodiscard]] engine::Result<std::vector<std::uint8_t>>
encodeActions(std::span<const Instruction> instructions);

// "Push \"a\" r:1 c:0", "If -> 42", "DefineFunction2 f(r1:x) size 12"...
std::string formatInstruction(const Instruction& instruction);

} // namespace swf
