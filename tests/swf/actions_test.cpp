// The action codec: the table itself, push values, branch targets, bodies that follow their
// record, and the assembler that lays out jumps and bodies.

#include "swf/action_assembler.h"
#include "swf/instruction.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::ActionCode;
using swf::PushType;
using swf::PushValue;

// Walks the whole one-byte code space, so a row stored under the wrong code or holding an
// unexpected version shows up by name. Codes without a row must still get the placeholder name,
// because the formatter prints it for unknown actions.
TEST(SwfActionTable, LayoutsAgreeWithTheLengthRule) {
    int known = 0;
    for (int code = 0; code < 256; ++code) {
        auto info = swf::actionInfo(static_cast<std::uint8_t>(code));
        if (!info) {
            EXPECT_EQ(swf::actionName(static_cast<std::uint8_t>(code)), "Unknown");
            continue;
        }
        ++known;
        EXPECT_EQ(static_cast<int>(info->code), code);
        EXPECT_LE(info->version, 7) << info->name;
        // Only codes from 0x80 have room for operands.
        if (code < 0x80) {
            EXPECT_EQ(info->operands, swf::ActionOperands::None) << info->name;
        }
    }
    // The count catches a row that was lost or added, which the loop above would let pass as just
    // another unknown or valid code.
    EXPECT_EQ(known, 101) << "the 99 actions of versions 1 to 7, End and StrictMode";
    EXPECT_EQ(swf::actionName(0x9A), "GetURL2");
    EXPECT_EQ(swf::actionInfo(0x8E)->version, 7);
}

TEST(SwfActions, PushDecodesEveryValueType) {
    // The values take 4+5+1+1+2+2+9+5+2+3+9 = 43 bytes, which is the 0x2B in the length field.
    // Adding or removing a value here means changing that length too.
    const Bytes block{
        0x96, 0x2B, 0x00,                                     // Push, 43 bytes
        0x00, 'h',  'i',  0x00,                               // string
        0x01, 0x00, 0x00, 0xC0, 0x3F,                         // float 1.5
        0x02,                                                 // null
        0x03,                                                 // undefined
        0x04, 0x03,                                           // register 3
        0x05, 0x01,                                           // true
        0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, // double 1.0, high word first
        0x07, 0xFF, 0xFF, 0xFF, 0xFF,                         // integer -1
        0x08, 0x07,                                           // constant 7
        0x09, 0x00, 0x01,                                     // constant 256
        0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // double 4.9e-324: low word is 1
        0x00,                                                 // End
    };
    auto decoded = swf::decodeActions(block);
    ASSERT_TRUE(decoded.ok()) << decoded.error().describe();
    ASSERT_EQ(decoded->size(), 2u);
    auto* push = (*decoded)[0].as<swf::PushOperands>();
    ASSERT_TRUE(push);
    const auto& v = push->values;
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[0], PushValue::ofString("hi"));
    EXPECT_EQ(v[1], PushValue::ofFloat(1.5f));
    EXPECT_EQ(v[2].type, PushType::Null);
    EXPECT_EQ(v[3].type, PushType::Undefined);
    EXPECT_EQ(v[4], PushValue::ofRegister(3));
    EXPECT_EQ(v[5], PushValue::ofBoolean(true));
    // The bits of 1.0 are 0x3FF0000000000000. The high word 0x3FF00000 comes first, with its own
    // bytes in little-endian order, so reading the eight bytes as one plain little-endian double
    // would give another number.
    EXPECT_EQ(v[6], PushValue::ofDouble(1.0));
    EXPECT_EQ(v[7], PushValue::ofInteger(-1));
    EXPECT_EQ(v[8], PushValue::ofConstant(7));
    EXPECT_EQ(v[9], PushValue::ofConstant(256));
    // 256 does not fit the one-byte index of type 8. The decoded type has to be the two-byte one,
    // or the encoder could not write the same bytes back.
    EXPECT_EQ(v[9].type, PushType::Constant16);
    // The low word of 1.0 is zero, so a decoder that dropped that word would still pass the check
    // on v[6]. Here only the lowest bit of the low word is set, and losing it gives 0.
    EXPECT_EQ(v[10].number, 4.9406564584124654e-324);
    EXPECT_EQ((*decoded)[1].action(), ActionCode::End);

    auto encoded = swf::encodeActions(*decoded);
    ASSERT_TRUE(encoded.ok()) << encoded.error().describe();
    EXPECT_EQ(*encoded, block);
}

TEST(SwfActions, BranchTargetsCountFromTheNextAction) {
    const Bytes block{
        0x07,                         // 0: Stop
        0x99, 0x02, 0x00, 0x01, 0x00, // 1: Jump +1 -> 7
        0x06,                         // 6: Play (jumped over)
        0x9D, 0x02, 0x00, 0xF4, 0xFF, // 7: If -12 -> 0
        0x99, 0x02, 0x00, 0x00, 0x00, // 12: Jump 0 falls through to 17
        0x00,                         // 17: End
    };
    auto decoded = swf::decodeActions(block);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->size(), 6u);
    // Holds the index in the decoded list, the byte offset of the record and the absolute target.
    // The target is signed and wider than the offset, so offset plus a negative displacement
    // cannot wrap.
    struct Expect {
        std::size_t index;
        std::uint32_t offset;
        std::int64_t target;
    };
    // The target is offset + 5 + displacement, since a branch record is 3 header bytes and 2
    // operand bytes: 1+5+1 = 7, 7+5-12 = 0 and 12+5+0 = 17. Index 2 is the Play that the first
    // jump passes over; decoding runs straight through and does not follow branches.
    for (auto [index, offset, target] : {Expect{1, 1, 7}, Expect{3, 7, 0}, Expect{4, 12, 17}}) {
        const auto& instruction = (*decoded)[index];
        EXPECT_EQ(instruction.offset, offset);
        ASSERT_TRUE(instruction.as<swf::BranchOperand>());
        EXPECT_EQ(instruction.as<swf::BranchOperand>()->target, target) << "at " << offset;
    }
    EXPECT_EQ(*swf::encodeActions(*decoded), block);
}

TEST(SwfActions, FunctionAndTryBodiesFollowTheirRecords) {
    const Bytes block{
        0x8E, 0x0C, 0x00, // DefineFunction2, 12 bytes
        'f',  0x00,       // name
        0x01, 0x00,       // 1 parameter
        0x04,             // 4 registers
        0xE1, 0x01,       // PreloadParent|PreloadRoot|SuppressSuper|PreloadThis, PreloadGlobal
        0x03, 'x',  0x00, // x in register 3
        0x05, 0x00,       // body of 5 bytes
        0x96, 0x02, 0x00, 0x04, 0x03, // Push r:3
        0x8F, 0x0B, 0x00,             // Try, 11 bytes
        0x05,                         // catch in register, catch block
        0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x02,             // register 2
        0x00, 0x00, 0x00, // padding in the payload: kept raw
        0x07,             // try block
        0x06,             // catch block
        0x00,
    };
    auto decoded = swf::decodeActions(block);
    ASSERT_TRUE(decoded.ok()) << decoded.error().describe();
    auto* function = (*decoded)[0].as<swf::DefineFunction2Operands>();
    ASSERT_TRUE(function);
    EXPECT_EQ(function->name, "f");
    EXPECT_EQ(function->registerCount, 4);
    // The two flag bytes form the little-endian word 0x01E1, so PreloadGlobal, in the second byte,
    // is bit 8 of the combined value.
    EXPECT_EQ(function->flags, swf::PreloadParent | swf::PreloadRoot | swf::SuppressSuper |
                                   swf::PreloadThis | swf::PreloadGlobal);
    ASSERT_EQ(function->parameters.size(), 1u);
    EXPECT_EQ(function->parameters[0], (swf::RegisterParameter{3, "x"}));
    EXPECT_EQ(function->codeSize, 5);
    // The record is 3 header bytes plus a 12-byte payload, so the body starts at 15. The length
    // field covers the record alone, and the 5 body bytes are counted by codeSize.
    EXPECT_EQ(function->bodyOffset, 15u);
    EXPECT_EQ((*decoded)[1].offset, 15u) << "the body is decoded in line";
    // The Try layout uses 1 flag byte, 6 size bytes and 1 register byte, 8 in all, but the record
    // declares 11. Typed operands would have no place for the 3 extra bytes, and the byte
    // comparison below would then fail.
    EXPECT_TRUE((*decoded)[2].as<swf::RawOperands>())
        << "a payload longer than its layout is kept as bytes";
    EXPECT_EQ(*swf::encodeActions(*decoded), block);

    const Bytes tryBlock{0x8F, 0x08, 0x00, 0x05, 0x01, 0x00, 0x01,
                         0x00, 0x00, 0x00, 0x02, 0x07, 0x06, 0x00};
    // The same Try with the exact length of 8 gets typed operands. Only the record itself is
    // decoded here, so bodyOffset is 3 + 8 = 11 and the block bytes after it are left alone.
    auto tried = swf::decodeInstruction(tryBlock, 0);
    ASSERT_TRUE(tried.ok());
    auto* operands = tried->as<swf::TryOperands>();
    ASSERT_TRUE(operands);
    // Flags 0x05 set bit 0 for a catch block and bit 2 for a catch register. Bit 1, the finally
    // block, is clear.
    EXPECT_TRUE(operands->hasCatch());
    EXPECT_FALSE(operands->hasFinally());
    EXPECT_EQ(operands->catchRegister, 2);
    EXPECT_EQ(operands->bodyOffset, 11u);
}

TEST(SwfActions, DamagedBlocksFailWithTheirOffset) {
    struct Case {
        Bytes block;
        std::size_t offset;
    };
    // The reported offset is that of the action's code byte, not of the point where the data ran
    // out. In the first case the Push at 1 claims 5 bytes and finds one; in the second, the code
    // at 2 has no length after it.
    const Case cases[] = {
        {{0x07, 0x96, 0x05, 0x00, 0x00}, 1}, // payload runs past the end
        {{0x07, 0x07, 0x83}, 2},             // length cut off
    };
    for (const auto& c : cases) {
        auto decoded = swf::decodeActions(c.block);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().offset, c.offset);
    }
    // Unknown codes are skipped by the length rule and kept.
    const Bytes unknown{0xC0, 0x01, 0x00, 0x2A, 0x3F + 0x80 - 0x80, 0x00};
    // 0xC0 is at least 0x80, so a length follows: 1 byte, 0x2A. The sum in the block is plain
    // 0x3F, which is below 0x80 and therefore a complete action in one byte.
    auto decoded = swf::decodeActions(unknown);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)[0].as<swf::RawOperands>()->bytes, Bytes{0x2A});
    EXPECT_EQ(swf::formatInstruction((*decoded)[0]), "Unknown0xC0 [1 bytes]");
    EXPECT_EQ(*swf::encodeActions(*decoded), unknown);
}

TEST(SwfActions, EncodingRefusesOperandsOfAnotherAction) {
    swf::Instruction wrong;
    wrong.code = static_cast<std::uint8_t>(ActionCode::Jump);
    wrong.operands = swf::StringOperand{"x"};
    Bytes out;
    EXPECT_FALSE(swf::encodeInstruction(wrong, out).ok());
    // Stop lies below 0x80 and has no length field, so there is nowhere to put an operand of any
    // type.
    wrong.code = static_cast<std::uint8_t>(ActionCode::Stop);
    EXPECT_FALSE(swf::encodeInstruction(wrong, out).ok());
    swf::Instruction tooLong;
    tooLong.code = static_cast<std::uint8_t>(ActionCode::Push);
    // The string takes 70000 characters, a type byte and a terminator, while the 16-bit length
    // field ends at 65535.
    tooLong.operands = swf::PushOperands{{PushValue::ofString(std::string(70000, 'a'))}};
    EXPECT_FALSE(swf::encodeInstruction(tooLong, out).ok());
    // The three refused calls share one buffer. It must stay empty, so that a failed encode leaves
    // no partial record behind for a caller who is appending.
    EXPECT_TRUE(out.empty());
}

TEST(SwfActionAssembler, PatchesJumpsAndBodySizes) {
    swf::ActionAssembler a;
    auto loop = a.newLabel();
    auto done = a.newLabel();
    a.bind(loop);
    // The decoded order is Push, GetVariable, If, DefineFunction, Try, Stop, Play, NextFrame,
    // Jump, End. The indices used below depend on it, and the final End is added by finish().
    a.push({PushValue::ofString("i")}).action(ActionCode::GetVariable).branchIfTrue(done);
    a.beginFunction("f", {"x"});
    // Blocks close from the inside out: the catch and finally parts belong to the open try, and
    // endTry has to come before endFunction so that the function's size includes the whole Try.
    a.beginTry("e").action(ActionCode::Stop).beginCatch().action(ActionCode::Play);
    a.beginFinally().action(ActionCode::NextFrame).endTry();
    a.endFunction();
    a.jump(loop).bind(done);
    auto bytes = a.finish();
    ASSERT_TRUE(bytes.ok()) << bytes.error().describe();

    auto decoded = swf::decodeActions(*bytes);
    ASSERT_TRUE(decoded.ok());
    const auto& code = *decoded;
    auto* branch = code[2].as<swf::BranchOperand>();
    ASSERT_TRUE(branch);
    auto* function = code[3].as<swf::DefineFunctionOperands>();
    ASSERT_TRUE(function);
    auto* tryOperands = code[4].as<swf::TryOperands>();
    ASSERT_TRUE(tryOperands);
    // Bits 0 and 1 mark the catch and finally blocks. The register bit stays clear because the
    // caught value goes to the name "e".
    EXPECT_EQ(tryOperands->flags, 0x03);
    EXPECT_EQ(tryOperands->trySize, 1);
    EXPECT_EQ(tryOperands->catchSize, 1);
    EXPECT_EQ(tryOperands->finallySize, 1);
    // An instruction's size covers its own record and not the blocks after it, so the three
    // one-byte actions are added separately.
    EXPECT_EQ(function->codeSize, code[4].size + 3);
    auto* back = code[8].as<swf::BranchOperand>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->target, 0) << "back to the loop label";
    EXPECT_EQ(branch->target, code[9].offset) << "forward to after the jump";
    EXPECT_EQ(code[9].action(), ActionCode::End);
}

TEST(SwfActionAssembler, ReportsMistakes) {
    {
        swf::ActionAssembler a;
        // jump() accepts a label that has no position yet, as forward jumps need; the error can
        // only be known in finish().
        a.jump(a.newLabel());
        EXPECT_FALSE(a.finish().ok()) << "label never bound";
    }
    {
        swf::ActionAssembler a;
        a.beginWith();
        EXPECT_FALSE(a.finish().ok()) << "body not closed";
    }
    {
        swf::ActionAssembler a;
        auto far = a.newLabel();
        // The displacement is a signed 16-bit number, at most 32767. The 40000 one-byte actions
        // put the label out of reach, and finish() must report that instead of wrapping the value.
        a.jump(far);
        for (int i = 0; i < 40000; ++i)
            a.action(ActionCode::Stop);
        a.bind(far);
        EXPECT_FALSE(a.finish().ok()) << "beyond a 16-bit offset";
    }
}

} // namespace
