#pragma once
// Every tag of versions 1 to 7 as plain data. A `Tag` is the code, the header form it was written
// with, and one of the bodies below; tags the reader does not know, and known tags whose body is
// malformed, keep their bytes as a `RawBody`.

#include "swf/boxed.h"
#include "swf/records.h"
#include "swf/shape.h"
#include "swf/shared_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace swf {

// Plain byte data, viewed in the file it was read from.
using Bytes = SharedBytes;

enum class TagCode : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
};

// The tag's name ("DefineShape2"), or "Unknown" for codes without one. Later tags that a
// version-7 reader keeps raw (FileAttributes, DoABC, ...) are named too.
const char* tagName(std::uint16_t code);

// --- control tags --------------------------------------------------------------------------

struct Empty { // End, ShowFrame
    friend bool operator==(const Empty&, const Empty&) = default;
};

struct SetBackgroundColor {
    Rgba color; // alpha is always 255: the file carries RGB
    friend bool operator==(const SetBackgroundColor&, const SetBackgroundColor&) = default;
};

struct FrameLabel {
    std::string name;
    bool namedAnchor = false; // the version-6 trailing flag byte
    friend bool operator==(const FrameLabel&, const FrameLabel&) = default;
};

struct Protect {
    std::optional<std::string> password; // MD5-crypt; absent in an empty body
    friend bool operator==(const Protect&, const Protect&) = default;
};

struct EnableDebugger {         // code 58, and 64 (which has the reserved word first)
    std::uint16_t reserved = 0; // EnableDebugger2 only
    std::string password;
    friend bool operator==(const EnableDebugger&, const EnableDebugger&) = default;
};

struct AssetName {
    std::uint16_t characterId = 0;
    std::string name;
    friend bool operator==(const AssetName&, const AssetName&) = default;
};

struct ExportAssets {
    std::vector<AssetName> assets;
    friend bool operator==(const ExportAssets&, const ExportAssets&) = default;
};

struct ImportAssets {
    std::string url;
    std::vector<AssetName> assets;
    friend bool operator==(const ImportAssets&, const ImportAssets&) = default;
};

struct ScriptLimits {
    std::uint16_t maxRecursionDepth = 256;
    std::uint16_t scriptTimeoutSeconds = 15;
    friend bool operator==(const ScriptLimits&, const ScriptLimits&) = default;
};

struct SetTabIndex {
    std::uint16_t depth = 0;
    std::uint16_t tabIndex = 0;
    friend bool operator==(const SetTabIndex&, const SetTabIndex&) = default;
};

// --- actions -------------------------------------------------------------------------------
// Action bytes are kept exactly as in the file, end flag included: the interpreter runs them by
// program counter, and decodeActions() (instruction.h) turns them into instructions.

struct DoAction {
    Bytes actions;
    friend bool operator==(const DoAction&, const DoAction&) = default;
};

struct DoInitAction {
    std::uint16_t spriteId = 0;
    Bytes actions;
    friend bool operator==(const DoInitAction&, const DoInitAction&) = default;
};

// --- display list --------------------------------------------------------------------------

struct PlaceObject {
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    std::optional<ColorTransform> colorTransform; // CXFORM, present when bytes remain
    friend bool operator==(const PlaceObject&, const PlaceObject&) = default;
};

// CLIPEVENTFLAGS as a little-endian word (the 2-byte form of version 5 uses the low 16 bits).
enum ClipEvent : std::uint32_t {
    ClipEventLoad = 0x00000001,
    ClipEventEnterFrame = 0x00000002,
    ClipEventUnload = 0x00000004,
    ClipEventMouseMove = 0x00000008,
    ClipEventMouseDown = 0x00000010,
    ClipEventMouseUp = 0x00000020,
    ClipEventKeyDown = 0x00000040,
    ClipEventKeyUp = 0x00000080,
    ClipEventData = 0x00000100,
    ClipEventInitialize = 0x00000200,
    ClipEventPress = 0x00000400,
    ClipEventRelease = 0x00000800,
    ClipEventReleaseOutside = 0x00001000,
    ClipEventRollOver = 0x00002000,
    ClipEventRollOut = 0x00004000,
    ClipEventDragOver = 0x00008000,
    ClipEventDragOut = 0x00010000,
    ClipEventKeyPress = 0x00020000,
    ClipEventConstruct = 0x00040000,
};

struct ClipActionRecord {
    std::uint32_t events = 0; // ClipEvent bits
    std::uint8_t keyCode = 0; // only with ClipEventKeyPress
    Bytes actions;            // end flag included
    friend bool operator==(const ClipActionRecord&, const ClipActionRecord&) = default;
};

struct ClipActions {
    std::uint32_t allEvents = 0; // the union the file declares
    std::vector<ClipActionRecord> records;
    friend bool operator==(const ClipActions&, const ClipActions&) = default;
};

// PlaceObject2: each optional field is present exactly when its flag is set.
struct PlaceObject2 {
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform; // CXFORMWITHALPHA
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::optional<ClipActions> clipActions;
    friend bool operator==(const PlaceObject2&, const PlaceObject2&) = default;
};

struct RemoveObject {
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    friend bool operator==(const RemoveObject&, const RemoveObject&) = default;
};

struct RemoveObject2 {
    std::uint16_t depth = 0;
    friend bool operator==(const RemoveObject2&, const RemoveObject2&) = default;
};

// --- shapes --------------------------------------------------------------------------------

// DefineShape, DefineShape2 and DefineShape3 (the tag code tells which; colours are RGBA in all).
struct DefineShape {
    std::uint16_t id = 0;
    Rect bounds;
    Shape shape;
    friend bool operator==(const DefineShape&, const DefineShape&) = default;
};

struct DefineMorphShape {
    std::uint16_t id = 0;
    Rect startBounds, endBounds;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    bool fillCountExtended = false;
    bool lineCountExtended = false;
    Shape startEdges; // SHAPE: only bit widths and records
    Shape endEdges;
    friend bool operator==(const DefineMorphShape& a, const DefineMorphShape& b) {
        return a.id == b.id && a.startBounds == b.startBounds && a.endBounds == b.endBounds &&
               a.fills == b.fills && a.lines == b.lines && a.startEdges == b.startEdges &&
               a.endEdges == b.endEdges;
    }
};

// --- bitmaps (image data kept compressed; bitmap.h decodes the lossless ones) --------------

struct DefineBits { // DefineBits (JPEG data using JPEGTables) and DefineBitsJPEG2 (whole JPEG)
    std::uint16_t id = 0;
    Bytes jpeg;
    friend bool operator==(const DefineBits&, const DefineBits&) = default;
};

struct JPEGTables {
    Bytes data;
    friend bool operator==(const JPEGTables&, const JPEGTables&) = default;
};

struct DefineBitsJPEG3 {
    std::uint16_t id = 0;
    Bytes jpeg;
    Bytes alpha; // zlib stream of one byte per pixel
    friend bool operator==(const DefineBitsJPEG3&, const DefineBitsJPEG3&) = default;
};

enum class LosslessFormat : std::uint8_t { ColorMapped8 = 3, Rgb15 = 4, Rgb32 = 5 };

// DefineBitsLossless (RGB) and DefineBitsLossless2 (RGBA): the tag code tells which.
struct DefineBitsLossless {
    std::uint16_t id = 0;
    LosslessFormat format = LosslessFormat::Rgb32;
    std::uint16_t width = 0, height = 0;
    std::uint8_t colorTableSizeMinusOne = 0; // ColorMapped8 only
    Bytes zlibData;
    friend bool operator==(const DefineBitsLossless&, const DefineBitsLossless&) = default;
};

// --- fonts and text ------------------------------------------------------------------------

struct DefineFont {
    std::uint16_t id = 0;
    std::vector<Shape> glyphs; // 1024 units per em
    friend bool operator==(const DefineFont&, const DefineFont&) = default;
};

// Bits of the DefineFont2 flags byte.
enum FontFlag : std::uint8_t {
    FontBold = 0x01,
    FontItalic = 0x02,
    FontWideCodes = 0x04,
    FontWideOffsets = 0x08,
    FontAnsi = 0x10,
    FontSmallText = 0x20,
    FontShiftJis = 0x40,
    FontHasLayout = 0x80,
};

// Bits of the DefineFontInfo flags byte (a different order from DefineFont2's).
enum FontInfoFlag : std::uint8_t {
    FontInfoWideCodes = 0x01,
    FontInfoBold = 0x02,
    FontInfoItalic = 0x04,
    FontInfoAnsi = 0x08,
    FontInfoShiftJis = 0x10,
    FontInfoSmallText = 0x20,
};

// DefineFontInfo and DefineFontInfo2 (the tag code tells which; only the latter writes
// `language`). `flags` is the byte as in the file.
struct DefineFontInfo {
    std::uint16_t fontId = 0;
    std::string name;                       // without the zero byte some writers end it with
    bool nameTerminated = false;            // the name in the file ends with a zero byte
    std::uint8_t flags = FontInfoWideCodes; // FontInfoFlag bits
    std::uint8_t language = 0;
    std::vector<std::uint16_t> codes;
    friend bool operator==(const DefineFontInfo&, const DefineFontInfo&) = default;
};

struct KerningRecord {
    std::uint16_t code1 = 0, code2 = 0;
    std::int16_t adjustment = 0;
    friend bool operator==(const KerningRecord&, const KerningRecord&) = default;
};

struct FontLayout {
    std::uint16_t ascent = 0, descent = 0;
    std::int16_t leading = 0;
    std::vector<std::int16_t> advances;
    std::vector<Rect> bounds;
    std::vector<KerningRecord> kerning;
    friend bool operator==(const FontLayout&, const FontLayout&) = default;
};

// DefineFont2. FontHasLayout in `flags` follows `layout`; FontWideOffsets is chosen by the writer
// when 16-bit offsets do not fit (and kept when the file had it).
struct DefineFont2 {
    std::uint16_t id = 0;
    std::uint8_t flags = FontWideCodes;
    std::uint8_t language = 0;
    std::string name;            // without the zero byte some writers end it with
    bool nameTerminated = false; // the name in the file ends with a zero byte
    std::vector<Shape> glyphs;
    std::vector<std::uint16_t> codes; // one per glyph, ascending
    std::optional<FontLayout> layout;
    bool codeTableOffsetOmitted = false; // some writers leave it out of glyph-less fonts
    // The layout and offset-width flags follow the data.
    friend bool operator==(const DefineFont2& a, const DefineFont2& b) {
        constexpr std::uint8_t derived = FontHasLayout | FontWideOffsets;
        return a.id == b.id && (a.flags & ~derived) == (b.flags & ~derived) &&
               a.language == b.language && a.name == b.name && a.glyphs == b.glyphs &&
               a.codes == b.codes && a.layout == b.layout;
    }
};

struct GlyphEntry {
    std::uint32_t index = 0;  // into the font's glyph table
    std::int32_t advance = 0; // twips to the next glyph
    friend bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

struct TextRecord {
    std::optional<std::uint16_t> fontId; // with `height`
    std::optional<Rgba> color;
    std::optional<std::int16_t> xOffset, yOffset;
    std::uint16_t height = 0; // twips, written only with fontId
    std::vector<GlyphEntry> glyphs;
    friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

// DefineText and DefineText2 (the tag code tells which; the latter has RGBA colours).
struct DefineText {
    std::uint16_t id = 0;
    Rect bounds;
    Matrix matrix;
    std::uint8_t glyphBits = 0; // as read; the writer never goes below what fits
    std::uint8_t advanceBits = 0;
    std::vector<TextRecord> records;
    friend bool operator==(const DefineText& a, const DefineText& b) {
        return a.id == b.id && a.bounds == b.bounds && a.matrix == b.matrix &&
               a.records == b.records;
    }
};

// The two DefineEditText flag bytes as one word, first byte high.
enum EditTextFlag : std::uint16_t {
    EditHasText = 0x8000,
    EditWordWrap = 0x4000,
    EditMultiline = 0x2000,
    EditPassword = 0x1000,
    EditReadOnly = 0x0800,
    EditHasTextColor = 0x0400,
    EditHasMaxLength = 0x0200,
    EditHasFont = 0x0100,
    EditHasFontClass = 0x0080,
    EditAutoSize = 0x0040,
    EditHasLayout = 0x0020,
    EditNoSelect = 0x0010,
    EditBorder = 0x0008,
    EditWasStatic = 0x0004,
    EditHtml = 0x0002,
    EditUseOutlines = 0x0001,
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct EditTextLayout {
    TextAlign align = TextAlign::Left;
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0; // twips
    std::int16_t leading = 0;
    friend bool operator==(const EditTextLayout&, const EditTextLayout&) = default;
};

// The optional fields are present exactly when their Has... flag is set; the writer sets those
// flags from the fields, and keeps the other flags as given.
struct DefineEditText {
    std::uint16_t id = 0;
    Rect bounds;
    std::uint16_t flags = 0;              // EditTextFlag bits
    std::optional<std::uint16_t> fontId;  // with fontHeight
    std::optional<std::string> fontClass; // later versions only
    std::uint16_t fontHeight = 0;         // twips
    std::optional<Rgba> textColor;
    std::optional<std::uint16_t> maxLength;
    std::optional<EditTextLayout> layout;
    std::string variableName;
    std::optional<std::string> initialText;

    bool has(EditTextFlag flag) const { return (flags & flag) != 0; }
    // The presence flags follow the fields.
    friend bool operator==(const DefineEditText& a, const DefineEditText& b) {
        constexpr std::uint16_t derived = EditHasText | EditHasTextColor | EditHasMaxLength |
                                          EditHasFont | EditHasFontClass | EditHasLayout;
        return a.id == b.id && a.bounds == b.bounds &&
               (a.flags & ~derived) == (b.flags & ~derived) && a.fontId == b.fontId &&
               a.fontClass == b.fontClass && a.fontHeight == b.fontHeight &&
               a.textColor == b.textColor && a.maxLength == b.maxLength && a.layout == b.layout &&
               a.variableName == b.variableName && a.initialText == b.initialText;
    }
};

// --- buttons -------------------------------------------------------------------------------

enum ButtonState : std::uint8_t {
    ButtonStateUp = 0x01,
    ButtonStateOver = 0x02,
    ButtonStateDown = 0x04,
    ButtonStateHitTest = 0x08,
};

struct ButtonRecord {
    std::uint8_t states = 0; // ButtonState bits (plus any reserved bits the file had)
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform; // DefineButton2 only
    friend bool operator==(const ButtonRecord&, const ButtonRecord&) = default;
};

struct DefineButton {
    std::uint16_t id = 0;
    std::vector<ButtonRecord> records;
    Bytes actions; // run on release inside; end flag included
    friend bool operator==(const DefineButton&, const DefineButton&) = default;
};

// BUTTONCONDACTION conditions as a little-endian word.
enum ButtonCondition : std::uint16_t {
    CondIdleToOverUp = 0x0001,
    CondOverUpToIdle = 0x0002,
    CondOverUpToOverDown = 0x0004,
    CondOverDownToOverUp = 0x0008,
    CondOverDownToOutDown = 0x0010,
    CondOutDownToOverDown = 0x0020,
    CondOutDownToIdle = 0x0040,
    CondIdleToOverDown = 0x0080,
    CondOverDownToIdle = 0x0100,
    CondKeyPressMask = 0xFE00, // key code = (conditions >> 9) & 0x7F
};

struct ButtonCondAction {
    std::uint16_t conditions = 0;
    Bytes actions; // end flag included
    std::uint8_t keyCode() const { return static_cast<std::uint8_t>((conditions >> 9) & 0x7F); }
    friend bool operator==(const ButtonCondAction&, const ButtonCondAction&) = default;
};

struct DefineButton2 {
    std::uint16_t id = 0;
    std::uint8_t flags = 0; // 0x01 TrackAsMenu
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondAction> actions;
    bool trackAsMenu() const { return (flags & 0x01) != 0; }
    friend bool operator==(const DefineButton2&, const DefineButton2&) = default;
};

struct DefineButtonCxform {
    std::uint16_t buttonId = 0;
    ColorTransform colorTransform; // CXFORM
    friend bool operator==(const DefineButtonCxform&, const DefineButtonCxform&) = default;
};

// --- sound and video (headers decoded, data kept) ------------------------------------------

struct EnvelopePoint {
    std::uint32_t pos44 = 0;
    std::uint16_t leftLevel = 0, rightLevel = 0;
    friend bool operator==(const EnvelopePoint&, const EnvelopePoint&) = default;
};

struct SoundInfo {
    std::uint8_t flags = 0; // 0x20 SyncStop, 0x10 SyncNoMultiple, the rest follow the fields
    std::optional<std::uint32_t> inPoint, outPoint;
    std::optional<std::uint16_t> loopCount;
    std::optional<std::vector<EnvelopePoint>> envelope;
    // The presence flags follow the fields.
    friend bool operator==(const SoundInfo& a, const SoundInfo& b) {
        return (a.flags & 0x30) == (b.flags & 0x30) && a.inPoint == b.inPoint &&
               a.outPoint == b.outPoint && a.loopCount == b.loopCount && a.envelope == b.envelope;
    }
};

struct ButtonSound {
    std::uint16_t soundId = 0; // 0 = none, then no SoundInfo
    SoundInfo info;
    friend bool operator==(const ButtonSound&, const ButtonSound&) = default;
};

struct DefineButtonSound {
    std::uint16_t buttonId = 0;
    // OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp
    std::array<ButtonSound, 4> sounds;
    friend bool operator==(const DefineButtonSound&, const DefineButtonSound&) = default;
};

struct DefineSound {
    std::uint16_t id = 0;
    std::uint8_t format = 0; // 0 raw, 1 ADPCM, 2 MP3, 3 raw LE, 6 Nellymoser
    std::uint8_t rate = 0;   // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    bool is16Bit = false;
    bool stereo = false;
    std::uint32_t sampleCount = 0;
    Bytes data;
    friend bool operator==(const DefineSound&, const DefineSound&) = default;
};

struct StartSound {
    std::uint16_t soundId = 0;
    SoundInfo info;
    friend bool operator==(const StartSound&, const StartSound&) = default;
};

// SoundStreamHead and SoundStreamHead2 (the tag code tells which).
struct SoundStreamHead {
    std::uint8_t playbackFormat = 0; // the first byte: reserved, rate, size, type
    std::uint8_t streamFormat = 0;   // the second byte: compression, rate, size, type
    std::uint16_t sampleCount = 0;
    std::optional<std::int16_t> latencySeek; // MP3 only
    std::uint8_t compression() const { return streamFormat >> 4; }
    friend bool operator==(const SoundStreamHead&, const SoundStreamHead&) = default;
};

struct SoundStreamBlock {
    Bytes data;
    friend bool operator==(const SoundStreamBlock&, const SoundStreamBlock&) = default;
};

struct DefineVideoStream {
    std::uint16_t id = 0;
    std::uint16_t numFrames = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t flags = 0; // reserved UB[4], deblocking UB[3], smoothing UB[1]
    std::uint8_t codecId = 0;
    friend bool operator==(const DefineVideoStream&, const DefineVideoStream&) = default;
};

struct VideoFrame {
    std::uint16_t streamId = 0;
    std::uint16_t frameNum = 0;
    Bytes data;
    friend bool operator==(const VideoFrame&, const VideoFrame&) = default;
};

// --- containers ----------------------------------------------------------------------------

// An unknown tag, or a known tag whose body did not decode (then `error` says why).
struct RawBody {
    Bytes bytes;
    std::string error;
    friend bool operator==(const RawBody& a, const RawBody& b) { return a.bytes == b.bytes; }
};

struct Tag;

struct DefineSprite {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0;
    std::vector<Tag> tags; // control tags, ending with End
    friend bool operator==(const DefineSprite&, const DefineSprite&);
};

// The bodies above 40 bytes are boxed, so that a Tag takes 56 bytes: a movie is mostly small
// tags. Code that reads a body goes through Tag::as, bodyAs or visitBody, which see the body
// type itself either way; a body is assigned as the plain type (`tag.body = DefineShape{...}`).
// The first alternative is what a Tag starts with: Empty is End's and ShowFrame's body.
using TagBody =
    std::variant<Empty, Boxed<RawBody>, SetBackgroundColor, FrameLabel, Protect, EnableDebugger,
                 ExportAssets, Boxed<ImportAssets>, ScriptLimits, SetTabIndex, DoAction,
                 DoInitAction, Boxed<PlaceObject>, Boxed<PlaceObject2>, RemoveObject,
                 RemoveObject2, Boxed<DefineShape>, Boxed<DefineMorphShape>, DefineBits,
                 JPEGTables, Boxed<DefineBitsJPEG3>, Boxed<DefineBitsLossless>, DefineFont,
                 Boxed<DefineFontInfo>, Boxed<DefineFont2>, Boxed<DefineText>,
                 Boxed<DefineEditText>, Boxed<DefineButton>, Boxed<DefineButton2>,
                 DefineButtonCxform, Boxed<DefineButtonSound>, Boxed<DefineSound>,
                 Boxed<StartSound>, SoundStreamHead, SoundStreamBlock, DefineVideoStream,
                 VideoFrame, DefineSprite>;

namespace detail {
template <class T, class Variant> struct IsAlternative;
template <class T, class... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {
};
} // namespace detail

// Whether TagBody keeps the body type T in a Boxed.
template <class T>
inline constexpr bool isBoxedBody = detail::IsAlternative<Boxed<T>, TagBody>::value;

// How TagBody stores the body type T.
template <class T> using StoredBody = std::conditional_t<isBoxedBody<T>, Boxed<T>, T>;

// The body as T, or null when it is another type.
template <class T> const T* bodyAs(const TagBody& body) {
    const auto* stored = std::get_if<StoredBody<T>>(&body);
    return stored ? &unboxed(*stored) : nullptr;
}
template <class T> T* bodyAs(TagBody& body) {
    auto* stored = std::get_if<StoredBody<T>>(&body);
    return stored ? &unboxed(*stored) : nullptr;
}

// Calls `f` with the body as its own type (never a Boxed).
template <class F> decltype(auto) visitBody(const TagBody& body, F&& f) {
    return std::visit([&](const auto& stored) -> decltype(auto) { return f(unboxed(stored)); },
                      body);
}
template <class F> decltype(auto) visitBody(TagBody& body, F&& f) {
    return std::visit([&](auto& stored) -> decltype(auto) { return f(unboxed(stored)); }, body);
}

// The record header form. Auto is the writers' rule: short below 63 body bytes, except for the
// bitmap tags and SoundStreamBlock, which are always long. Short and Long are how a tag was read
// (a body of 63 bytes or more is long whatever this says).
enum class HeaderForm : std::uint8_t { Auto, Short, Long };

struct Tag {
    std::uint16_t code = 0;
    HeaderForm header = HeaderForm::Auto;
    std::uint32_t offset = 0; // of the tag header in the (inflated) file, when read
    TagBody body;

    TagCode tagCode() const { return static_cast<TagCode>(code); }
    template <class T> const T* as() const { return bodyAs<T>(body); }
    template <class T> T* as() { return bodyAs<T>(body); }

    friend bool operator==(const Tag& a, const Tag& b) {
        return a.code == b.code && a.body == b.body;
    }
};

static_assert(sizeof(Tag) <= 56, "a large body type belongs in a Boxed");

inline bool operator==(const DefineSprite& a, const DefineSprite& b) {
    return a.id == b.id && a.frameCount == b.frameCount && a.tags == b.tags;
}

} // namespace swf
