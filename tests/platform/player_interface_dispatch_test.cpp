// Dispatch by number onto the player interface: each identifier reaches its operation with its
// arguments converted, and bad calls are refused before they reach the player.

#include "platform/player_interface.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Cuts each UTF-16 unit down to one char, which keeps ASCII text intact and is enough for the
// names and values used here.
std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Records every call as "Name(arg,arg)"; getters answer fixed values.
class RecordingPlayer final : public IShockwaveFlash {
public:
    // Each player operation appends one entry, while the reference, query and invoke functions add
    // none. An empty list therefore means that dispatch called no operation.
    std::vector<std::string> calls;

    Status queryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts, since the tests hold the player as a local variable and nothing may delete
    // it through a release.
    std::uint32_t addRef() override { return 1; }
    std::uint32_t release() override { return 1; }
    Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments,
                  Variant* result, ExceptionInfo*) override {
        // Hands the call to the dispatcher under test with this object as the target. The
        // dispatcher picks the operation by number, converts the arguments and calls back into one
        // of the methods below, which records what arrived.
        return invokeShockwaveFlash(*this, member, kind, arguments, result);
    }

// Defines a recording getter and putter for one text setting. The getter answers with the
// setting's own name, so a call routed to the wrong property shows in the result as well as in the
// record. The empty u"" in front turns the joined literal into UTF-16. Further macro arguments are
// accepted and ignored.
#define STRING_PROPERTY(Name, ...)                                                                 \
    Status get_##Name(std::u16string* value) override {                                            \
        calls.push_back("get_" #Name);                                                             \
        *value = u"" #Name;                                                                        \
        return S_OK;                                                                               \
    }                                                                                              \
    Status put_##Name(std::u16string_view value) override {                                        \
        calls.push_back("put_" #Name "(" + narrow(value) + ")");                                   \
        return S_OK;                                                                               \
    }
// The same for a flag. The getter always answers true, so only the recorded name tells one flag
// from another; the putter spells the value out to show the result of the conversion.
#define BOOL_PROPERTY(Name, ...)                                                                   \
    Status get_##Name(bool* value) override {                                                      \
        calls.push_back("get_" #Name);                                                             \
        *value = true;                                                                             \
        return S_OK;                                                                               \
    }                                                                                              \
    Status put_##Name(bool value) override {                                                       \
        calls.push_back(std::string("put_" #Name "(") + (value ? "true" : "false") + ")");         \
        return S_OK;                                                                               \
    }
    // Expands the settings list once: text and flag entries become the overrides defined above,
    // the two other kinds are skipped here. A text or flag setting added to the list gets its
    // recorder without further code.
    PLAYER_SETTINGS(STRING_PROPERTY, BOOL_PROPERTY, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)
#undef STRING_PROPERTY
#undef BOOL_PROPERTY

    Status get_ReadyState(std::int32_t* state) override {
        // The numeric getters answer with different values (4, 12, 3, 5 and 100), so a mix-up
        // between them is visible in the result too.
        return answer("get_ReadyState", state, 4);
    }
    Status get_TotalFrames(std::int32_t* frames) override {
        return answer("get_TotalFrames", frames, 12);
    }
    Status get_FrameNum(std::int32_t* frame) override {
        return answer("get_FrameNum", frame, 3);
    }
    Status put_FrameNum(std::int32_t frame) override {
        return record("put_FrameNum", frame);
    }
    Status get_InlineData(ComPtr<IUnknown>* value) override {
        calls.push_back("get_InlineData");
        // Answers with an empty object reference, clearing whatever the caller's pointer held
        // before.
        value->reset();
        return S_OK;
    }
    Status put_InlineData(IUnknown* value) override {
        // An object has no text to print, so the record only tells whether one was passed.
        calls.push_back(value ? "put_InlineData(object)" : "put_InlineData(null)");
        return S_OK;
    }
    Status Play() override {
        return record("Play");
    }
    Status Stop() override {
        return record("Stop");
    }
    Status Rewind() override {
        return record("Rewind");
    }
    Status Back() override {
        return record("Back");
    }
    Status Forward() override {
        return record("Forward");
    }
    Status GotoFrame(std::int32_t frame) override {
        return record("GotoFrame", frame);
    }
    Status CurrentFrame(std::int32_t* frame) override {
        return answer("CurrentFrame", frame, 5);
    }
    Status IsPlaying(bool* playing) override {
        // Recorded by hand because answer() writes 32-bit integers, not flags.
        calls.push_back("IsPlaying");
        *playing = true;
        return S_OK;
    }
    Status PercentLoaded(std::int32_t* percent) override {
        return answer("PercentLoaded", percent, 100);
    }
    Status Zoom(std::int32_t factor) override {
        return record("Zoom", factor);
    }
    Status Pan(std::int32_t x, std::int32_t y, std::int32_t mode) override {
        return record("Pan", x, y, mode);
    }
    Status LoadMovie(std::int32_t layer, std::u16string_view url) override {
        return record("LoadMovie", layer, url);
    }
    Status SetVariable(std::u16string_view name, std::u16string_view value) override {
        return record("SetVariable", name, value);
    }
    Status GetVariable(std::u16string_view name, std::u16string* value) override {
        // Only the recording matters here, the status is dropped. The answer is built from the
        // name, so "a" gives "value of a" and proves that the argument went in and the result came
        // out.
        record("GetVariable", name);
        *value = u"value of " + std::u16string(name);
        return S_OK;
    }
    Status TSetProperty(std::u16string_view target, std::int32_t property,
                        std::u16string_view value) override {
        return record("TSetProperty", target, property, value);
    }
    Status TGetProperty(std::u16string_view target, std::int32_t property,
                        std::u16string* value) override {
        record("TGetProperty", target, property);
        *value = u"100";
        return S_OK;
    }
    Status TGotoFrame(std::u16string_view target, std::int32_t frame) override {
        return record("TGotoFrame", target, frame);
    }
    Status TGotoLabel(std::u16string_view target, std::u16string_view label) override {
        return record("TGotoLabel", target, label);
    }
    Status TCallFrame(std::u16string_view target, std::int32_t frame) override {
        return record("TCallFrame", target, frame);
    }
    Status TCallLabel(std::u16string_view target, std::u16string_view label) override {
        return record("TCallLabel", target, label);
    }
    Status TPlay(std::u16string_view target) override {
        return record("TPlay", target);
    }
    Status TStopPlay(std::u16string_view target) override {
        return record("TStopPlay", target);
    }

private:
    // Two overloads let record() print numbers and text through the same call.
    static std::string text(std::int32_t value) {
        return std::to_string(value);
    }
    static std::string text(std::u16string_view value) {
        return narrow(value);
    }

    // Builds "Name(arg,arg)" from arguments of mixed type and appends it to the calls.
    template <class... Args> Status record(const char* name, Args... args) {
        std::string call = name;
        call += "(";
        // Empty for the first argument and a comma after that. Pan with 1, 2 and 0 grows as
        // "Pan(1", "Pan(1,2", "Pan(1,2,0" and is closed at the end. Without arguments the loop
        // does nothing and the record is "Rewind()".
        std::string separator;
        ((call += separator + text(args), separator = ","), ...);
        calls.push_back(call + ")");
        return S_OK;
    }
    // Records the bare name without parentheses, which is why the tables below expect
    // "CurrentFrame" but "Rewind()".
    Status answer(const char* name, std::int32_t* out, std::int32_t value) {
        calls.push_back(name);
        *out = value;
        return S_OK;
    }
};

} // namespace

TEST(PlatformFlashDispatch, EachIdentifierReachesItsOperation) {
    namespace id = flash_dispid;
    using K = InvokeKind;
    using V = Variant;
    struct Case {
        DispId member;
        InvokeKind kind;
        std::vector<Variant> arguments;
        std::string call;
        // Stays an empty variant for operations that return nothing, so the comparison also checks
        // that dispatch leaves the result alone.
        Variant result;
    };
    // The first row gives its number literally, which pins the value callers use for Movie; the
    // others take the named identifiers. Several rows depend on conversion: the text "6" and the
    // double 6.0 both arrive as the integer 6, the text "false" arrives as a flag, and an empty
    // variant arrives as a null object. TGetProperty is reached as a property read although it
    // takes arguments, while CurrentFrame is called as a method.
    const std::vector<Case> cases = {
        {102, K::PropertyPut, {V(u"/tmp/xxx.swf")}, "put_Movie(/tmp/xxx.swf)", {}},
        {id::Movie, K::PropertyGet, {}, "get_Movie", V(u"Movie")},
        {id::SetVariable,
         K::Method,
         {V(u"_level0.usernameInput.label.text"), V(u"zarvelle")},
         "SetVariable(_level0.usernameInput.label.text,zarvelle)",
         {}},
        // the property number converts from any number or numeric text
        {id::TSetProperty,
         K::Method,
         {V(u"_level0.passwordInput"), V(std::int32_t{7}), V(u"0")},
         "TSetProperty(_level0.passwordInput,7,0)",
         {}},
        {id::TSetProperty,
         K::Method,
         {V(u"_level0.usernameInput"), V(u"6"), V(u"50")},
         "TSetProperty(_level0.usernameInput,6,50)",
         {}},
        {id::GetVariable, K::Method, {V(u"a")}, "GetVariable(a)", V(u"value of a")},
        {id::TGetProperty,
         K::PropertyGet,
         {V(u"_level0"), V(6.0)},
         "TGetProperty(_level0,6)",
         V(u"100")},
        {id::Playing, K::PropertyPut, {V(u"false")}, "put_Playing(false)", {}},
        {id::SeamlessTabbing, K::PropertyGet, {}, "get_SeamlessTabbing", V(true)},
        {id::ReadyState, K::PropertyGet, {}, "get_ReadyState", V(std::int32_t{4})},
        {id::TotalFrames, K::PropertyGet, {}, "get_TotalFrames", V(std::int32_t{12})},
        {id::CurrentFrame, K::Method, {}, "CurrentFrame", V(std::int32_t{5})},
        {id::Pan,
         K::Method,
         {V(std::int32_t{1}), V(std::int32_t{2}), V(std::int32_t{0})},
         "Pan(1,2,0)",
         {}},
        {id::LoadMovie, K::Method, {V(std::int32_t{0}), V(u"a.swf")}, "LoadMovie(0,a.swf)", {}},
        {id::TCallLabel, K::Method, {V(u"_level0"), V(u"go")}, "TCallLabel(_level0,go)", {}},
        {id::TStopPlay, K::Method, {V(u"_level0.clip")}, "TStopPlay(_level0.clip)", {}},
        {id::Rewind, K::Method, {}, "Rewind()", {}},
        {id::InlineData, K::PropertyPut, {V()}, "put_InlineData(null)", {}},
    };
    for (const Case& c : cases) {
        // A new player and result for each row, so that no record or value is left over from the
        // row before.
        RecordingPlayer player;
        Variant result;
        EXPECT_EQ(player.invoke(c.member, c.kind, c.arguments, &result, nullptr), S_OK) << c.call;
        // Comparing the whole list also catches a dispatcher that calls a second operation or the
        // same one twice.
        EXPECT_EQ(player.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(result, c.result) << c.call;
    }
}

TEST(PlatformFlashDispatch, EverySettingPropertyAnswersGetAndPutByItsIdentifier) {
    // Puts a value, reads the property back and compares both records in order. For Movie that is
    // "put_Movie(x)" followed by "get_Movie". The value read is the recorder's fixed answer, not
    // the one put, so a flag is set to false and still reads true.
    auto check = [](DispId member, const std::string& name, const Variant& put,
                    const std::string& putCall, const Variant& got) {
        RecordingPlayer player;
        Variant result;
        const Variant arguments[] = {put};
        // A put has no result, so dispatch must accept a null result pointer here.
        EXPECT_EQ(player.invoke(member, InvokeKind::PropertyPut, arguments, nullptr, nullptr), S_OK) << name;
        EXPECT_EQ(player.invoke(member, InvokeKind::PropertyGet, {}, &result, nullptr), S_OK) << name;
        EXPECT_EQ(player.calls, (std::vector<std::string>{putCall, "get_" + name}));
        EXPECT_EQ(result, got) << name;
        // A setting is a property, not a method.
        EXPECT_EQ(player.invoke(member, InvokeKind::Method, {}, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    };
// Builds the identifier, the name and the expected records from one token, so a setting whose
// number leads to another setting's operation fails by name.
#define CHECK_TEXT(Name, ...)                                                                      \
    check(flash_dispid::Name, #Name, Variant(u"x"), "put_" #Name "(x)", Variant(u"" #Name));
#define CHECK_FLAG(Name, ...)                                                                      \
    check(flash_dispid::Name, #Name, Variant(false), "put_" #Name "(false)", Variant(true));
    // Uses the same list that generated the recorder's overrides, so each text and flag setting in
    // it is checked.
    PLAYER_SETTINGS(CHECK_TEXT, CHECK_FLAG, PLAYER_SETTING_SKIP, PLAYER_SETTING_SKIP)
#undef CHECK_TEXT
#undef CHECK_FLAG
}

TEST(PlatformFlashDispatch, RefusesBadCallsWithoutReachingThePlayer) {
    namespace id = flash_dispid;
    using K = InvokeKind;
    using V = Variant;
    struct Case {
        DispId member;
        InvokeKind kind;
        std::vector<Variant> arguments;
        Status expected;
    };
    // The first four rows fail on the member: an unknown number, or a known one used in a way it
    // does not support, is reported as not found even if the arguments would fit. The next two
    // have too few arguments. The last three have the right number but a value that does not
    // convert: "seven" is no number, an object reference has no text and "sometimes" is no flag.
    const std::vector<Case> cases = {
        {9999, K::Method, {}, DISP_E_MEMBERNOTFOUND},
        {id::ReadyState, K::PropertyPut, {V(std::int32_t{1})}, DISP_E_MEMBERNOTFOUND}, // read-only
        {id::Play, K::PropertyPut, {V(true)}, DISP_E_MEMBERNOTFOUND},
        {id::Movie, K::Method, {V(u"x")}, DISP_E_MEMBERNOTFOUND},
        {id::Movie, K::PropertyPut, {}, DISP_E_BADPARAMCOUNT},
        {id::SetVariable, K::Method, {V(u"only a name")}, DISP_E_BADPARAMCOUNT},
        {id::TSetProperty, K::Method, {V(u"_level0"), V(u"seven"), V(u"0")}, DISP_E_TYPEMISMATCH},
        {id::Movie, K::PropertyPut, {V(ComPtr<IUnknown>())}, DISP_E_TYPEMISMATCH},
        {id::Loop, K::PropertyPut, {V(u"sometimes")}, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        EXPECT_EQ(player.invoke(c.member, c.kind, c.arguments, nullptr, nullptr), c.expected)
            << c.member;
        // Arguments must be converted before the operation is called. In the TSetProperty row the
        // target is valid and only the second argument fails, yet nothing may be recorded.
        EXPECT_TRUE(player.calls.empty()) << c.member;
    }
}
