#pragma once
// The movie player's published interface, as the installed component's type library publishes
// it: class identifier, the player interface with its dispatch identifiers, and the event
// interface. Every operation returns a status; texts are UTF-16.

#include "controldata/player_settings_list.h"
#include "platform/dispatch.h"

#include <string>
#include <string_view>

namespace platform {

inline constexpr Guid CLSID_ShockwaveFlash{
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr Guid DIID_IShockwaveFlashEvents{
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Dispatch identifiers of the player interface: its methods, then the properties of the settings
// list.
namespace flash_dispid {
inline constexpr DispId ReadyState = -525;
inline constexpr DispId FrameNum = 107;
inline constexpr DispId Play = 112;
inline constexpr DispId Stop = 113;
inline constexpr DispId Back = 114;
inline constexpr DispId Forward = 115;
inline constexpr DispId Rewind = 116;
inline constexpr DispId Zoom = 118;
inline constexpr DispId Pan = 119;
inline constexpr DispId TotalFrames = 124;
inline constexpr DispId GotoFrame = 127;
inline constexpr DispId CurrentFrame = 128;
inline constexpr DispId IsPlaying = 129;
inline constexpr DispId PercentLoaded = 130;
inline constexpr DispId LoadMovie = 142;
inline constexpr DispId TGotoFrame = 143;
inline constexpr DispId TGotoLabel = 144;
inline constexpr DispId TPlay = 147;
inline constexpr DispId TStopPlay = 148;
inline constexpr DispId SetVariable = 151;
inline constexpr DispId GetVariable = 152;
inline constexpr DispId TSetProperty = 153;
inline constexpr DispId TGetProperty = 154;
inline constexpr DispId TCallFrame = 155;
inline constexpr DispId TCallLabel = 156;
#define PLAYER_SETTING_DISPID(Name, id, ...) inline constexpr DispId Name = id;
PLAYER_SETTINGS(PLAYER_SETTING_DISPID, PLAYER_SETTING_DISPID, PLAYER_SETTING_DISPID,
                PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_DISPID

// Events of _IShockwaveFlashEvents.
inline constexpr DispId OnReadyStateChange =
    -609;                                  // (int32 newState): 0 loading, 3 interactive, 4 complete
inline constexpr DispId OnProgress = 1958; // (int32 percentDone)
inline constexpr DispId FSCommand = 150;   // (string command, string args)
} // namespace flash_dispid

struct IShockwaveFlash : IDispatch {
    static constexpr Guid iid{
        0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

    virtual Status get_ReadyState(std::int32_t* state) = 0;
    virtual Status get_TotalFrames(std::int32_t* frames) = 0;
    virtual Status get_FrameNum(std::int32_t* frame) = 0;
    virtual Status put_FrameNum(std::int32_t frame) = 0;

    // The persisted settings: a get_ and a put_ for each property of the settings list, in its
    // order, typed by its kind (text, flag or interface pointer).
#define PLAYER_SETTING_TEXT(Name, ...)                                                             \
    virtual Status get_##Name(std::u16string* value) = 0;                                          \
    virtual Status put_##Name(std::u16string_view value) = 0;
#define PLAYER_SETTING_FLAG(Name, ...)                                                             \
    virtual Status get_##Name(bool* value) = 0;                                                    \
    virtual Status put_##Name(bool value) = 0;
#define PLAYER_SETTING_OBJECT(Name, ...)                                                           \
    virtual Status get_##Name(ComPtr<IUnknown>* value) = 0;                                        \
    virtual Status put_##Name(IUnknown* value) = 0;
    PLAYER_SETTINGS(PLAYER_SETTING_TEXT, PLAYER_SETTING_FLAG, PLAYER_SETTING_OBJECT,
                    PLAYER_SETTING_SKIP)
#undef PLAYER_SETTING_TEXT
#undef PLAYER_SETTING_FLAG
#undef PLAYER_SETTING_OBJECT

    // Playback of the main timeline.
    virtual Status Play() = 0;
    virtual Status Stop() = 0;
    virtual Status Rewind() = 0;
    virtual Status Back() = 0;
    virtual Status Forward() = 0;
    virtual Status GotoFrame(std::int32_t frame) = 0; // zero-based
    virtual Status CurrentFrame(std::int32_t* frame) = 0;
    virtual Status IsPlaying(bool* playing) = 0;
    virtual Status PercentLoaded(std::int32_t* percent) = 0;
    // factor 0 shows all; otherwise the view zooms by factor percent.
    virtual Status Zoom(std::int32_t factor) = 0;
    // mode 0: x and y in pixels, 1: in percent of the window.
    virtual Status Pan(std::int32_t x, std::int32_t y, std::int32_t mode) = 0;
    virtual Status LoadMovie(std::int32_t layer, std::u16string_view url) = 0;

    // Scripting: variables, clip properties (by property number) and clip timelines by path.
    virtual Status SetVariable(std::u16string_view name, std::u16string_view value) = 0;
    virtual Status GetVariable(std::u16string_view name, std::u16string* value) = 0;
    virtual Status TSetProperty(std::u16string_view target, std::int32_t property,
                                std::u16string_view value) = 0;
    virtual Status TGetProperty(std::u16string_view target, std::int32_t property,
                                std::u16string* value) = 0;
    virtual Status TGotoFrame(std::u16string_view target, std::int32_t frame) = 0;
    virtual Status TGotoLabel(std::u16string_view target, std::u16string_view label) = 0;
    virtual Status TCallFrame(std::u16string_view target, std::int32_t frame) = 0;
    virtual Status TCallLabel(std::u16string_view target, std::u16string_view label) = 0;
    virtual Status TPlay(std::u16string_view target) = 0;
    virtual Status TStopPlay(std::u16string_view target) = 0;

protected:
    ~IShockwaveFlash() = default;
};

// Dispatch by number onto the interface's methods, as the type library would do it: what an
// implementation's invoke delegates to. Unknown identifiers give DISP_E_MEMBERNOTFOUND, a
// read-only property put or a method called as a property DISP_E_MEMBERNOTFOUND, a wrong
// argument count DISP_E_BADPARAMCOUNT, an argument that does not convert DISP_E_TYPEMISMATCH.
Status invokeShockwaveFlash(IShockwaveFlash& player, DispId member, InvokeKind kind,
                            std::span<const Variant> arguments, Variant* result);

} // namespace platform
