#pragma once
// The AVM1 action set of versions 1 to 7, written once. Everything that knows about actions (the
// decoder, encoder and disassembler here, the compiler, the interpreter) expands this list.
//
// ACTION(Name, code, first version, operand layout, pops, pushes)
// Codes from 0x80 carry a UI16 payload length. `pops`/`pushes` of -1 depend on the operands or on
// values on the stack; stack pictures are bottom -> top, rightmost on top.

#include <cstdint>
#include <optional>
#include <string_view>

#define SWF_ACTIONS(ACTION)                                                                        \
    ACTION(End, 0x00, 1, None, 0, 0) /* ends the block */                                          \
    /* version 1 to 3 */                                                                           \
    ACTION(NextFrame, 0x04, 1, None, 0, 0)                                                         \
    ACTION(PreviousFrame, 0x05, 1, None, 0, 0)                                                     \
    ACTION(Play, 0x06, 1, None, 0, 0)                                                              \
    ACTION(Stop, 0x07, 1, None, 0, 0)                                                              \
    ACTION(ToggleQuality, 0x08, 1, None, 0, 0)                                                     \
    ACTION(StopSounds, 0x09, 1, None, 0, 0)                                                        \
    ACTION(GotoFrame, 0x81, 1, Frame, 0, 0)           /* 0-based frame index */                    \
    ACTION(GetURL, 0x83, 1, GetUrl, 0, 0)             /* url, target strings */                    \
    ACTION(WaitForFrame, 0x8A, 1, WaitForFrame, 0, 0) /* skips SkipCount actions if not loaded */  \
    ACTION(SetTarget, 0x8B, 1, String, 0, 0)          /* "" = back to the original target */       \
    ACTION(GoToLabel, 0x8C, 1, String, 0, 0)                                                       \
    /* version 4 */                                                                                \
    ACTION(Add, 0x0A, 4, None, 2, 1)      /* b a -> b+a */                                         \
    ACTION(Subtract, 0x0B, 4, None, 2, 1) /* b a -> b-a */                                         \
    ACTION(Multiply, 0x0C, 4, None, 2, 1)                                                          \
    ACTION(Divide, 0x0D, 4, None, 2, 1) /* b a -> b/a */                                           \
    ACTION(Equals, 0x0E, 4, None, 2, 1)                                                            \
    ACTION(Less, 0x0F, 4, None, 2, 1) /* b a -> b<a */                                             \
    ACTION(And, 0x10, 4, None, 2, 1)                                                               \
    ACTION(Or, 0x11, 4, None, 2, 1)                                                                \
    ACTION(Not, 0x12, 4, None, 1, 1)                                                               \
    ACTION(StringEquals, 0x13, 4, None, 2, 1)                                                      \
    ACTION(StringLength, 0x14, 4, None, 1, 1)                                                      \
    ACTION(StringExtract, 0x15, 4, None, 3, 1) /* s index count -> substring, 1-based */           \
    ACTION(Pop, 0x17, 4, None, 1, 0)                                                               \
    ACTION(ToInteger, 0x18, 4, None, 1, 1)                                                         \
    ACTION(GetVariable, 0x1C, 4, None, 1, 1) /* name -> value */                                   \
    ACTION(SetVariable, 0x1D, 4, None, 2, 0) /* name value -> */                                   \
    ACTION(SetTarget2, 0x20, 4, None, 1, 0)                                                        \
    ACTION(StringAdd, 0x21, 4, None, 2, 1)   /* b a -> "b" "a" */                                  \
    ACTION(GetProperty, 0x22, 4, None, 2, 1) /* target index -> value */                           \
    ACTION(SetProperty, 0x23, 4, None, 3, 0) /* target index value -> */                           \
    ACTION(CloneSprite, 0x24, 4, None, 3, 0) /* source target depth -> */                          \
    ACTION(RemoveSprite, 0x25, 4, None, 1, 0)                                                      \
    ACTION(Trace, 0x26, 4, None, 1, 0)                                                             \
    ACTION(StartDrag, 0x27, 4, None, -1, 0) /* [x1 y1 x2 y2] constrain lock target -> */           \
    ACTION(EndDrag, 0x28, 4, None, 0, 0)                                                           \
    ACTION(StringLess, 0x29, 4, None, 2, 1)                                                        \
    ACTION(RandomNumber, 0x30, 4, None, 1, 1)                                                      \
    ACTION(MBStringLength, 0x31, 4, None, 1, 1)                                                    \
    ACTION(CharToAscii, 0x32, 4, None, 1, 1)                                                       \
    ACTION(AsciiToChar, 0x33, 4, None, 1, 1)                                                       \
    ACTION(GetTime, 0x34, 4, None, 0, 1)                                                           \
    ACTION(MBStringExtract, 0x35, 4, None, 3, 1)                                                   \
    ACTION(MBCharToAscii, 0x36, 4, None, 1, 1)                                                     \
    ACTION(MBAsciiToChar, 0x37, 4, None, 1, 1)                                                     \
    ACTION(WaitForFrame2, 0x8D, 4, SkipCount, 1, 0) /* frame -> */                                 \
    ACTION(Push, 0x96, 4, Push, 0, -1)              /* -> v1 ... vn */                             \
    ACTION(Jump, 0x99, 4, Branch, 0, 0)             /* offset from the next action */              \
    ACTION(GetURL2, 0x9A, 4, GetUrl2, 2, 0)         /* url target -> */                            \
    ACTION(If, 0x9D, 4, Branch, 1, 0)               /* cond -> */                                  \
    ACTION(Call, 0x9E, 4, None, 1, 0)               /* frame -> ; has a (0) length */              \
    ACTION(GotoFrame2, 0x9F, 4, GotoFrame2, 1, 0)   /* frame -> */                                 \
    /* version 5 */                                                                                \
    ACTION(Delete, 0x3A, 5, None, 2, 1)        /* obj name -> result */                            \
    ACTION(Delete2, 0x3B, 5, None, 1, 1)       /* name -> result */                                \
    ACTION(DefineLocal, 0x3C, 5, None, 2, 0)   /* name value -> */                                 \
    ACTION(CallFunction, 0x3D, 5, None, -1, 1) /* argN..arg1 n name -> result */                   \
    ACTION(Return, 0x3E, 5, None, 1, 0)                                                            \
    ACTION(Modulo, 0x3F, 5, None, 2, 1)     /* b a -> b%a */                                       \
    ACTION(NewObject, 0x40, 5, None, -1, 1) /* argN..arg1 n name -> object */                      \
    ACTION(DefineLocal2, 0x41, 5, None, 1, 0)                                                      \
    ACTION(InitArray, 0x42, 5, None, -1, 1)  /* e(n-1)..e0 n -> array */                           \
    ACTION(InitObject, 0x43, 5, None, -1, 1) /* nameN valueN .. n -> object */                     \
    ACTION(TypeOf, 0x44, 5, None, 1, 1)                                                            \
    ACTION(TargetPath, 0x45, 5, None, 1, 1)                                                        \
    ACTION(Enumerate, 0x46, 5, None, 1, -1) /* name -> null n1..nk */                              \
    ACTION(Add2, 0x47, 5, None, 2, 1)                                                              \
    ACTION(Less2, 0x48, 5, None, 2, 1)                                                             \
    ACTION(Equals2, 0x49, 5, None, 2, 1)                                                           \
    ACTION(ToNumber, 0x4A, 5, None, 1, 1)                                                          \
    ACTION(ToString, 0x4B, 5, None, 1, 1)                                                          \
    ACTION(PushDuplicate, 0x4C, 5, None, 1, 2)                                                     \
    ACTION(StackSwap, 0x4D, 5, None, 2, 2)                                                         \
    ACTION(GetMember, 0x4E, 5, None, 2, 1) /* obj name -> value */                                 \
    ACTION(SetMember, 0x4F, 5, None, 3, 0) /* obj name value -> */                                 \
    ACTION(Increment, 0x50, 5, None, 1, 1)                                                         \
    ACTION(Decrement, 0x51, 5, None, 1, 1)                                                         \
    ACTION(CallMethod, 0x52, 5, None, -1, 1) /* argN..arg1 n obj name -> result */                 \
    ACTION(NewMethod, 0x53, 5, None, -1, 1)  /* argN..arg1 n obj name -> object */                 \
    ACTION(BitAnd, 0x60, 5, None, 2, 1)                                                            \
    ACTION(BitOr, 0x61, 5, None, 2, 1)                                                             \
    ACTION(BitXor, 0x62, 5, None, 2, 1)                                                            \
    ACTION(BitLShift, 0x63, 5, None, 2, 1) /* value count -> */                                    \
    ACTION(BitRShift, 0x64, 5, None, 2, 1)                                                         \
    ACTION(BitURShift, 0x65, 5, None, 2, 1)                                                        \
    ACTION(StoreRegister, 0x87, 5, Register, 1, 1) /* copies the top, does not pop */              \
    ACTION(ConstantPool, 0x88, 5, ConstantPool, 0, 0)                                              \
    ACTION(StrictMode, 0x89, 5, Byte, 0, 0) /* seen in files; no effect */                         \
    ACTION(With, 0x94, 5, With, 1, 0)       /* obj -> ; body of Size bytes follows */              \
    ACTION(DefineFunction, 0x9B, 5, DefineFunction, 0, -1) /* pushes the function if unnamed */    \
    /* version 6 */                                                                                \
    ACTION(InstanceOf, 0x54, 6, None, 2, 1)  /* obj ctor -> bool */                                \
    ACTION(Enumerate2, 0x55, 6, None, 1, -1) /* obj -> null n1..nk */                              \
    ACTION(StrictEquals, 0x66, 6, None, 2, 1)                                                      \
    ACTION(Greater, 0x67, 6, None, 2, 1)                                                           \
    ACTION(StringGreater, 0x68, 6, None, 2, 1)                                                     \
    /* version 7 */                                                                                \
    ACTION(Throw, 0x2A, 7, None, 1, 0)                                                             \
    ACTION(CastOp, 0x2B, 7, None, 2, 1)        /* ctor obj -> obj or null */                       \
    ACTION(ImplementsOp, 0x2C, 7, None, -1, 0) /* ifaceN..iface1 n ctor -> */                      \
    ACTION(Extends, 0x69, 7, None, 2, 0)       /* sub super -> */                                  \
    ACTION(DefineFunction2, 0x8E, 7, DefineFunction2, 0, -1)                                       \
    ACTION(Try, 0x8F, 7, Try, 0, 0) /* try, catch, finally bodies follow */

namespace swf {

// How an action's payload is laid out.
enum class ActionOperands : std::uint8_t {
    None,            // no payload (codes from 0x80 still have a length, normally 0)
    Frame,           // UI16 frame
    GetUrl,          // STRING url, STRING target
    WaitForFrame,    // UI16 frame, UI8 skip count
    String,          // STRING
    SkipCount,       // UI8 skip count
    Push,            // typed values until the length is used up
    Branch,          // SI16 offset
    GetUrl2,         // UI8 flags
    GotoFrame2,      // UI8 flags [UI16 scene bias]
    Register,        // UI8 register
    ConstantPool,    // UI16 count, STRING[count]
    Byte,            // UI8
    With,            // UI16 body size
    DefineFunction,  // name, params, UI16 body size
    DefineFunction2, // name, params with registers, flags, UI16 body size
    Try,             // flags, three block sizes, catch target
};

enum class ActionCode : std::uint8_t {
#define SWF_ACTION_ENUM(name, code, version, operands, pops, pushes) name = code,
    SWF_ACTIONS(SWF_ACTION_ENUM)
#undef SWF_ACTION_ENUM
};

struct ActionInfo {
    ActionCode code;
    std::string_view name;
    std::uint8_t version;
    ActionOperands operands;
    std::int8_t pops;   // -1: depends on the stack or the operands
    std::int8_t pushes; // -1: depends on the stack or the operands
};

// The table entry for a code, or nothing for a code outside the set.
std::optional<ActionInfo> actionInfo(std::uint8_t code);
// "GetURL2"; "Unknown" for a code outside the set.
std::string_view actionName(std::uint8_t code);
inline bool hasLengthField(std::uint8_t code) {
    return code >= 0x80;
}

} // namespace swf
