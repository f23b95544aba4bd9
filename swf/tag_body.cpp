// Which body type each tag code has, the tag record header, and the tag loop shared by the
// movie and its sprites.

#include "swf/reader.h"
#include "swf/tag_codec.h"
#include "swf/tag_list.h"
#include "swf/writer.h"

#include <type_traits>

namespace swf {
namespace {

// Carries a type as an empty value, so that a generic lambda can be handed a body type without a
// body being constructed. The lambda gets it back through decltype(type)::type.
template <class T> struct BodyType { using type = T; };

// Calls `f` with BodyType<T> for the body type of `code` (RawBody for codes this reader keeps
// undecoded).
template <class F> decltype(auto) withBodyType(std::uint16_t code, F&& f) {
    // The one place that ties codes to body types: decoding uses it to choose what to build, and
    // encodeTagBody to check that a body suits its code. Since the return type is deduced, f must
    // return the same type for every body type. Codes that share a case share a body type, and the
    // codec tells them apart by the code in TagContext. A code without a case, such as 70, ends at
    // RawBody even though tagName knows it.
    switch (static_cast<TagCode>(code)) {
    case TagCode::End:
    case TagCode::ShowFrame:
        return f(BodyType<Empty>{});
    case TagCode::SetBackgroundColor:
        return f(BodyType<SetBackgroundColor>{});
    case TagCode::FrameLabel:
        return f(BodyType<FrameLabel>{});
    case TagCode::Protect:
        return f(BodyType<Protect>{});
    case TagCode::EnableDebugger:
    case TagCode::EnableDebugger2:
        return f(BodyType<EnableDebugger>{});
    case TagCode::ExportAssets:
        return f(BodyType<ExportAssets>{});
    case TagCode::ImportAssets:
        return f(BodyType<ImportAssets>{});
    case TagCode::ScriptLimits:
        return f(BodyType<ScriptLimits>{});
    case TagCode::SetTabIndex:
        return f(BodyType<SetTabIndex>{});
    case TagCode::DoAction:
        return f(BodyType<DoAction>{});
    case TagCode::DoInitAction:
        return f(BodyType<DoInitAction>{});
    case TagCode::PlaceObject:
        return f(BodyType<PlaceObject>{});
    case TagCode::PlaceObject2:
        return f(BodyType<PlaceObject2>{});
    case TagCode::RemoveObject:
        return f(BodyType<RemoveObject>{});
    case TagCode::RemoveObject2:
        return f(BodyType<RemoveObject2>{});
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
        return f(BodyType<DefineShape>{});
    case TagCode::DefineMorphShape:
        return f(BodyType<DefineMorphShape>{});
    case TagCode::DefineBits:
    case TagCode::DefineBitsJPEG2:
        return f(BodyType<DefineBits>{});
    case TagCode::JPEGTables:
        return f(BodyType<JPEGTables>{});
    case TagCode::DefineBitsJPEG3:
        return f(BodyType<DefineBitsJPEG3>{});
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2:
        return f(BodyType<DefineBitsLossless>{});
    case TagCode::DefineFont:
        return f(BodyType<DefineFont>{});
    case TagCode::DefineFontInfo:
    case TagCode::DefineFontInfo2:
        return f(BodyType<DefineFontInfo>{});
    case TagCode::DefineFont2:
        return f(BodyType<DefineFont2>{});
    case TagCode::DefineText:
    case TagCode::DefineText2:
        return f(BodyType<DefineText>{});
    case TagCode::DefineEditText:
        return f(BodyType<DefineEditText>{});
    case TagCode::DefineButton:
        return f(BodyType<DefineButton>{});
    case TagCode::DefineButton2:
        return f(BodyType<DefineButton2>{});
    case TagCode::DefineButtonCxform:
        return f(BodyType<DefineButtonCxform>{});
    case TagCode::DefineButtonSound:
        return f(BodyType<DefineButtonSound>{});
    case TagCode::DefineSound:
        return f(BodyType<DefineSound>{});
    case TagCode::StartSound:
        return f(BodyType<StartSound>{});
    case TagCode::SoundStreamHead:
    case TagCode::SoundStreamHead2:
        return f(BodyType<SoundStreamHead>{});
    case TagCode::SoundStreamBlock:
        return f(BodyType<SoundStreamBlock>{});
    case TagCode::DefineVideoStream:
        return f(BodyType<DefineVideoStream>{});
    case TagCode::VideoFrame:
        return f(BodyType<VideoFrame>{});
    case TagCode::DefineSprite:
        return f(BodyType<DefineSprite>{});
    }
    return f(BodyType<RawBody>{});
}

// Tags a writer puts in the long form whatever their length.
bool alwaysLongHeader(std::uint16_t code) {
    // Consulted only for HeaderForm::Auto, which means canonical output or a tag with no recorded
    // form. A short or long form kept from a file takes precedence in writeTag.
    switch (static_cast<TagCode>(code)) {
    case TagCode::DefineBits:
    case TagCode::SoundStreamBlock:
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsJPEG2:
    case TagCode::DefineBitsJPEG3:
    case TagCode::DefineBitsLossless2:
        return true;
    default:
        return false;
    }
}

// Gives error messages both name and number, as in "DefineShape (tag 2)", so a code without a name
// can still be identified.
std::string tagLabel(std::uint16_t code) {
    return std::string(tagName(code)) + " (tag " + std::to_string(code) + ")";
}

SharedBytes bodyBytes(std::span<const std::uint8_t> body, const TagListContext& context) {
    // With an owner the result is a view that keeps the file buffer alive. Without one nothing
    // guarantees that the buffer outlives the tag, so the bytes are copied.
    if (context.owner) return SharedBytes(*context.owner, body);
    return SharedBytes(body.begin(), body.end());
}

// Decodes in place, into the tag's variant (or the box it makes for a large body): no decoded
// body is moved. On failure `target` holds a part of the body; the caller replaces it.
engine::Result<void> decodeBodyInto(TagBody& target, std::uint16_t code,
                                    std::span<const std::uint8_t> body, std::uint8_t version,
                                    std::size_t baseOffset, bool inSprite,
                                    const TagListContext& context) {
    // The return type is spelled out because the branches return different things, errors and an
    // empty success, which have to convert to one type.
    return withBodyType(code, [&](auto type) -> engine::Result<void> {
        using T = typename decltype(type)::type;
        if constexpr (std::is_same_v<T, RawBody>) {
            // The second member stays empty here: the tag is raw because its code is not decoded.
            // readTagList puts an error text there when decoding was tried and failed.
            target.emplace<StoredBody<RawBody>>(RawBody{bodyBytes(body, context), {}});
        } else {
            // Sprites may not nest. readTagList turns this error into a raw body, so the inner
            // sprite's bytes are kept.
            if (std::is_same_v<T, DefineSprite> && inSprite)
                return engine::makeError("a sprite cannot be defined inside a sprite", baseOffset);
            io::Reader in(body, baseOffset, context.owner);
            // The empty body is put in its final place first and then filled through this
            // reference, which points at the body itself even when it is boxed.
            T& value = unboxed(target.emplace<StoredBody<T>>());
            if constexpr (std::is_same_v<T, DefineSprite>) {
                value.id = in.u16();
                value.frameCount = in.u16();
                // Must come before subspan(4), which is undefined for a body shorter than 4 bytes.
                if (!in.ok()) return in.error();
                // The nested tags start after the id and frame count, 2 bytes each. Adding 4 to
                // the base keeps their offsets relative to the same start as the outer ones, and
                // passing true makes a sprite further in an error.
                auto nested = readTagList(body.subspan(4), version, baseOffset + 4, true,
                                          value.tags, context);
                if (!nested.ok()) return nested.error();
                // readTagList accepts data that simply runs out, so the closing End tag has to be
                // demanded here.
                if (value.tags.empty() || value.tags.back().code != 0)
                    return engine::makeError("sprite ends without an End tag",
                                             baseOffset + body.size());
                // readTagList stops after the first End tag and returns the bytes it used. With a
                // 10-byte body and a nested list that ends after 4 bytes, 4 differs from 6 and the
                // error points 8 bytes into the body.
                if (nested.value() != body.size() - 4)
                    return engine::makeError("bytes after the End tag of a sprite",
                                             baseOffset + 4 + nested.value());
            } else {
                // The false is the canonical setting, which the encoders use. The shape scratch
                // vector is passed on so that all shapes read with this context can share it.
                codec::TagContext tagContext{code, version, false, context.shapeRecords};
                codec::decode(in, tagContext, value);
                if (!in.ok()) return in.error();
                // Leftover bytes would be lost when the tag is written again, so they count as a
                // failure and the caller keeps the whole body raw.
                if (!in.atEnd())
                    return engine::makeError(std::to_string(in.remaining()) +
                                                 " bytes left after the body",
                                             in.absolute());
            }
        }
        return {};
    });
}

// How many tag records follow, up to the first End tag or the first header that does not fit:
// the tag loop reserves exactly that many, so the list is allocated once and has no slack.
std::size_t countTags(std::span<const std::uint8_t> data) {
    std::size_t count = 0;
    std::size_t at = 0;
    // at never passes data.size(), because each length is checked before it is added, so this
    // unsigned subtraction cannot wrap.
    while (data.size() - at >= 2) {
        // The header is a little-endian word with the code in the upper 10 bits and the length in
        // the lower 6. Bytes 44 11 make 0x1144: code 69, length 4.
        std::uint16_t word = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
        std::size_t length = word & 0x3F;
        std::size_t bodyAt = at + 2;
        // A length of 63 is not a real length but the mark of the long form, where the length
        // follows as 32 bits.
        if (length == 0x3F) {
            if (data.size() - bodyAt < 4) break;
            length = std::size_t(data[bodyAt]) | std::size_t(data[bodyAt + 1]) << 8 |
                     std::size_t(data[bodyAt + 2]) << 16 | std::size_t(data[bodyAt + 3]) << 24;
            bodyAt += 4;
        }
        // Compared with what is left instead of adding to bodyAt, so a huge length cannot overflow
        // the sum.
        if (length > data.size() - bodyAt) break;
        // Counted before the End test, because the End tag takes an entry in the list too. The
        // walk has to follow the same rules as readTagList, or the reservation no longer matches.
        ++count;
        if (word >> 6 == 0) break;
        at = bodyAt + length;
    }
    return count;
}

} // namespace

// Names for messages. The list is wider than the set of decoded codes, so having a name does not
// mean that withBodyType has a case for the code. The strings are literals, so callers need not
// copy or free them.
const char* tagName(std::uint16_t code) {
    switch (code) {
    case 0:
        return "End";
    case 1:
        return "ShowFrame";
    case 2:
        return "DefineShape";
    case 3:
        return "FreeCharacter";
    case 4:
        return "PlaceObject";
    case 5:
        return "RemoveObject";
    case 6:
        return "DefineBits";
    case 7:
        return "DefineButton";
    case 8:
        return "JPEGTables";
    case 9:
        return "SetBackgroundColor";
    case 10:
        return "DefineFont";
    case 11:
        return "DefineText";
    case 12:
        return "DoAction";
    case 13:
        return "DefineFontInfo";
    case 14:
        return "DefineSound";
    case 15:
        return "StartSound";
    case 17:
        return "DefineButtonSound";
    case 18:
        return "SoundStreamHead";
    case 19:
        return "SoundStreamBlock";
    case 20:
        return "DefineBitsLossless";
    case 21:
        return "DefineBitsJPEG2";
    case 22:
        return "DefineShape2";
    case 23:
        return "DefineButtonCxform";
    case 24:
        return "Protect";
    case 26:
        return "PlaceObject2";
    case 28:
        return "RemoveObject2";
    case 32:
        return "DefineShape3";
    case 33:
        return "DefineText2";
    case 34:
        return "DefineButton2";
    case 35:
        return "DefineBitsJPEG3";
    case 36:
        return "DefineBitsLossless2";
    case 37:
        return "DefineEditText";
    case 39:
        return "DefineSprite";
    case 41:
        return "ProductInfo";
    case 43:
        return "FrameLabel";
    case 45:
        return "SoundStreamHead2";
    case 46:
        return "DefineMorphShape";
    case 48:
        return "DefineFont2";
    case 51:
        return "CharacterSet";
    case 56:
        return "ExportAssets";
    case 57:
        return "ImportAssets";
    case 58:
        return "EnableDebugger";
    case 59:
        return "DoInitAction";
    case 60:
        return "DefineVideoStream";
    case 61:
        return "VideoFrame";
    case 62:
        return "DefineFontInfo2";
    case 63:
        return "DebugID";
    case 64:
        return "EnableDebugger2";
    case 65:
        return "ScriptLimits";
    case 66:
        return "SetTabIndex";
    case 69:
        return "FileAttributes";
    case 70:
        return "PlaceObject3";
    case 71:
        return "ImportAssets2";
    case 73:
        return "DefineFontAlignZones";
    case 74:
        return "CSMTextSettings";
    case 75:
        return "DefineFont3";
    case 76:
        return "SymbolClass";
    case 77:
        return "Metadata";
    case 78:
        return "DefineScalingGrid";
    case 82:
        return "DoABC";
    case 83:
        return "DefineShape4";
    case 84:
        return "DefineMorphShape2";
    case 86:
        return "DefineSceneAndFrameLabelData";
    case 87:
        return "DefineBinaryData";
    case 88:
        return "DefineFontName";
    case 89:
        return "StartSound2";
    case 90:
        return "DefineBitsJPEG4";
    case 91:
        return "DefineFont4";
    case 93:
        return "EnableTelemetry";
    default:
        return "Unknown";
    }
}

engine::Result<TagBody> decodeTagBody(std::uint16_t code, std::span<const std::uint8_t> body,
                                      std::uint8_t version) {
    // Unlike readTagList, a body that fails to decode is returned as an error, not kept raw. The
    // empty context has no owner, so raw bytes are copied, and offsets in errors count from the
    // start of the body.
    TagBody decoded;
    ENGINE_TRY(decodeBodyInto(decoded, code, body, version, 0, false, {}));
    return decoded;
}

// Two kinds of trouble are handled differently. A broken header or a length past the end makes the
// following tags impossible to find, so the call fails. A body that cannot be decoded affects only
// its own tag, which is kept raw while the loop goes on. Tags are appended to the vector, and
// those read before a failure stay in it.
engine::Result<std::size_t> readTagList(std::span<const std::uint8_t> data, std::uint8_t version,
                                        std::size_t baseOffset, bool inSprite,
                                        std::vector<Tag>& tags, const TagListContext& context) {
    // The count is added to the size already there because the caller's vector may hold tags.
    tags.reserve(tags.size() + countTags(data));
    std::size_t at = 0;
    while (at < data.size()) {
        if (data.size() - at < 2) return engine::makeError("truncated tag header", baseOffset + at);
        std::uint16_t word = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
        std::uint16_t code = word >> 6;
        std::size_t length = word & 0x3F;
        std::size_t bodyAt = at + 2;
        HeaderForm header = HeaderForm::Short;
        if (length == 0x3F) {
            if (data.size() - bodyAt < 4)
                return engine::makeError("truncated long header of " + tagLabel(code),
                                         baseOffset + at);
            length = std::size_t(data[bodyAt]) | std::size_t(data[bodyAt + 1]) << 8 |
                     std::size_t(data[bodyAt + 2]) << 16 | std::size_t(data[bodyAt + 3]) << 24;
            // Remembered because a short body may also use the long form; writeTag repeats the
            // form unless the output is canonical.
            header = HeaderForm::Long;
            bodyAt += 4;
        }
        // Guards the subspan below. The offset in the error is that of the header, not of the
        // body.
        if (length > data.size() - bodyAt)
            return engine::makeError(tagLabel(code) + " runs past the end of the data",
                                     baseOffset + at);
        // Added to the list before decoding so that the body is built in place. The reference
        // stays valid through a nested call, since a sprite's tags go into a vector of their own.
        Tag& tag = tags.emplace_back();
        tag.code = code;
        tag.header = header;
        tag.offset = static_cast<std::uint32_t>(baseOffset + at);
        auto body = data.subspan(bodyAt, length);
        auto decoded =
            decodeBodyInto(tag.body, code, body, version, baseOffset + bodyAt, inSprite, context);
        // Replaces the partly filled body with the untouched bytes and the reason. encodeTagBody
        // accepts a raw body under any code, so the tag can still be written back unchanged.
        if (!decoded.ok())
            tag.body = RawBody{bodyBytes(body, context),
                               tagLabel(code) + ": " + decoded.error().describe()};
        at = bodyAt + length;
        // Bytes after the End tag are left unread. The returned position lets callers such as
        // readTag and the sprite decoder notice them.
        if (code == 0) break;
    }
    // Also reached when the data ends exactly after a tag that is not End; this is no error here.
    return at;
}

engine::Result<Tag> readTag(std::span<const std::uint8_t> record, std::uint8_t version) {
    std::vector<Tag> tags;
    ENGINE_TRY_ASSIGN(std::size_t used, readTagList(record, version, 0, false, tags));
    // Rejects an empty record, a second tag, and bytes after an End tag, which show only in used.
    // A body that could not be decoded still passes, as one raw tag.
    if (tags.size() != 1 || used != record.size())
        return engine::makeError("not exactly one tag record", used);
    return std::move(tags.front());
}

// Follows the same header rules as readTagList but only notes where each tag lies, without looking
// into the bodies. A sprite is therefore a single entry, and its inner tags are not listed.
engine::Result<std::vector<TagLocation>> scanTags(std::span<const std::uint8_t> data,
                                                  std::uint32_t baseOffset) {
    std::vector<TagLocation> tags;
    // A guess of 16 bytes per tag, so 1600 bytes reserve 100 entries. With smaller tags the vector
    // simply grows.
    tags.reserve(data.size() / 16);
    std::size_t at = 0;
    const std::uint8_t* bytes = data.data();
    while (at < data.size()) {
        if (data.size() - at < 2) return engine::makeError("truncated tag header", baseOffset + at);
        TagLocation tag;
        tag.offset = static_cast<std::uint32_t>(baseOffset + at);
        std::uint16_t word = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        tag.code = word >> 6;
        std::size_t length = word & 0x3F;
        std::size_t bodyAt = at + 2;
        if (length == 0x3F) {
            if (data.size() - bodyAt < 4)
                return engine::makeError("truncated long tag header", baseOffset + at);
            length = std::size_t(bytes[bodyAt]) | std::size_t(bytes[bodyAt + 1]) << 8 |
                     std::size_t(bytes[bodyAt + 2]) << 16 | std::size_t(bytes[bodyAt + 3]) << 24;
            tag.longHeader = true;
            bodyAt += 4;
        }
        // Also ensures that every location returned lies wholly inside the data.
        if (length > data.size() - bodyAt)
            return engine::makeError(tagLabel(tag.code) + " runs past the end of the data",
                                     baseOffset + at);
        tag.bodyOffset = static_cast<std::uint32_t>(baseOffset + bodyAt);
        tag.length = static_cast<std::uint32_t>(length);
        tags.push_back(tag);
        at = bodyAt + length;
        // The End tag itself is part of the result, but what follows it is not scanned.
        if (tag.code == 0) break;
    }
    return tags;
}

engine::Result<std::vector<std::uint8_t>> encodeTagBody(const Tag& tag, std::uint8_t version,
                                                        WriteOptions options) {
    std::vector<std::uint8_t> bytes;
    io::Writer out(bytes);
    // A raw body goes with any code; any other body must be of the type withBodyType gives for the
    // code. Without this test a body could be written under a code whose reader expects another
    // layout.
    bool matches =
        tag.as<RawBody>() || withBodyType(tag.code, [&](auto type) {
            return tag.as<typename decltype(type)::type>() != nullptr;
        });
    if (!matches) return engine::makeError("the body does not belong to " + tagLabel(tag.code));
    codec::TagContext context{tag.code, version, options.canonical};
    bool written = visitBody(
        tag.body, [&](const auto& body) -> bool {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, RawBody>) {
                out.bytes(body.bytes);
            } else if constexpr (std::is_same_v<T, DefineSprite>) {
                out.u16(body.id);
                out.u16(body.frameCount);
                for (const auto& nested : body.tags) {
                    // Only a decoded sprite is refused. An inner sprite that the reader kept as a
                    // raw body passes through as plain bytes.
                    if (bodyAs<DefineSprite>(nested.body)) {
                        out.fail("a sprite cannot be defined inside a sprite");
                        return false;
                    }
                    // Appends straight to the vector that out writes into. This relies on only
                    // whole 16-bit values having gone through out before, so no bits are pending.
                    // No End tag is added: the list must hold its own, or decoding the result
                    // fails.
                    auto result = writeTag(nested, version, bytes, options);
                    if (!result.ok()) {
                        // Passes the nested error to the writer, so the message returned below
                        // names both the sprite and the tag inside it.
                        out.fail(result.error().message);
                        return false;
                    }
                }
            } else {
                codec::encode(out, context, body);
            }
            return true;
        });
    // Bodies may end in bit fields; this completes the last byte so that the length covers whole
    // bytes.
    out.align();
    // Encoders report trouble through the writer and may carry on after it, so this test is what
    // keeps a faulty body from being returned.
    if (!written || !out.ok())
        return engine::makeError(tagLabel(tag.code) + ": " + out.error().message);
    return bytes;
}

engine::Result<void> writeTag(const Tag& tag, std::uint8_t version, std::vector<std::uint8_t>& out,
                              WriteOptions options) {
    // The header has 10 bits for the code; a larger one would lose its upper bits in the shift.
    if (tag.code > 0x3FF) return engine::makeError("tag code above 1023");
    // The body is encoded first because the header needs its length. It also means that out is
    // untouched when this call fails.
    ENGINE_TRY_ASSIGN(auto body, encodeTagBody(tag, version, options));
    if (body.size() > 0xFFFFFFFFu) return engine::makeError(tagLabel(tag.code) + " is too long");
    // Canonical output ignores the form the file used and lets the size and the code decide.
    HeaderForm form = options.canonical ? HeaderForm::Auto : tag.header;
    // The short form holds at most 62, as 63 marks the long form. A body that has grown to 63
    // bytes or more gets the long form even if its tag was read with a short header.
    bool longForm = body.size() >= 0x3F || form == HeaderForm::Long ||
                    (form == HeaderForm::Auto && alwaysLongHeader(tag.code));
    // Code 9 with a 3-byte body gives 0x0243, stored as 43 02. Code 2 in the long form gives
    // 0x00BF, stored as BF 00 and followed by the four length bytes, lowest first.
    std::uint16_t word =
        static_cast<std::uint16_t>(tag.code << 6 | (longForm ? 0x3F : body.size()));
    out.push_back(static_cast<std::uint8_t>(word));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    if (longForm) {
        auto length = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    // body is a separate buffer, so inserting from it is valid even if out has to reallocate.
    out.insert(out.end(), body.begin(), body.end());
    return {};
}

} // namespace swf
