// Control tags and the action-carrying tags.

#include "swf/record_codec.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

std::vector<AssetName> readAssets(io::Reader& in) {
    std::vector<AssetName> assets;
    std::uint16_t count = in.u16();
    // Checked before the resize so that a false count cannot cause a large allocation. An asset
    // takes at least 3 bytes, two for the id and one for an empty name, so a count of 1000 needs
    // at least 3000 bytes.
    if (!in.fits(count, 3, "asset")) return assets;
    assets.resize(count);
    for (auto& asset : assets) {
        asset.characterId = in.u16();
        asset.name = in.string();
    }
    return assets;
}

void writeAssets(io::Writer& out, const std::vector<AssetName>& assets) {
    out.count16(assets.size(), "assets");
    for (const auto& asset : assets) {
        out.u16(asset.characterId);
        out.string(asset.name);
    }
}

} // namespace

void decode(io::Reader&, const TagContext&, Empty&) {}
void encode(io::Writer&, const TagContext&, const Empty&) {}

void decode(io::Reader& in, const TagContext&, SetBackgroundColor& tag) {
    tag.color = readRgb(in);
}
void encode(io::Writer& out, const TagContext&, const SetBackgroundColor& tag) {
    writeRgb(out, tag.color);
}

void decode(io::Reader& in, const TagContext&, FrameLabel& tag) {
    tag.name = in.string();
    // The anchor byte is optional and has no flag announcing it; exactly one byte left after the
    // name is what reveals it.
    if (in.remaining() == 1) {
        std::uint8_t anchor = in.u8();
        // The encoder can write no value but 1 here, so another value would be lost on the way
        // back.
        if (anchor != 1) in.fail("frame label anchor flag is not 1");
        tag.namedAnchor = true;
    }
}
void encode(io::Writer& out, const TagContext&, const FrameLabel& tag) {
    out.string(tag.name);
    if (tag.namedAnchor) out.u8(1);
}

void decode(io::Reader& in, const TagContext&, Protect& tag) {
    // An empty body leaves the password unset, which differs from a password that is present but
    // empty: the encoder writes no bytes for the first and a string for the second.
    if (!in.atEnd()) tag.password = in.string();
}
void encode(io::Writer& out, const TagContext&, const Protect& tag) {
    if (tag.password) out.string(*tag.password);
}

// One struct serves two tag codes, and context.code picks the layout. The encoder must get the
// same code as the decoder, or the reserved word is added or dropped and the password shifts by
// two bytes.
void decode(io::Reader& in, const TagContext& context, EnableDebugger& tag) {
    if (context.code == static_cast<std::uint16_t>(TagCode::EnableDebugger2))
        tag.reserved = in.u16();
    tag.password = in.string();
}
void encode(io::Writer& out, const TagContext& context, const EnableDebugger& tag) {
    // The reserved word goes out as it was read, whatever its value.
    if (context.code == static_cast<std::uint16_t>(TagCode::EnableDebugger2)) out.u16(tag.reserved);
    out.string(tag.password);
}

void decode(io::Reader& in, const TagContext&, ExportAssets& tag) {
    tag.assets = readAssets(in);
}
void encode(io::Writer& out, const TagContext&, const ExportAssets& tag) {
    writeAssets(out, tag.assets);
}

// The url stands before the asset count, so the order of these two reads is fixed by the format.
void decode(io::Reader& in, const TagContext&, ImportAssets& tag) {
    tag.url = in.string();
    tag.assets = readAssets(in);
}
void encode(io::Writer& out, const TagContext&, const ImportAssets& tag) {
    out.string(tag.url);
    writeAssets(out, tag.assets);
}

void decode(io::Reader& in, const TagContext&, ScriptLimits& tag) {
    tag.maxRecursionDepth = in.u16();
    tag.scriptTimeoutSeconds = in.u16();
}
void encode(io::Writer& out, const TagContext&, const ScriptLimits& tag) {
    out.u16(tag.maxRecursionDepth);
    out.u16(tag.scriptTimeoutSeconds);
}

void decode(io::Reader& in, const TagContext&, SetTabIndex& tag) {
    tag.depth = in.u16();
    tag.tabIndex = in.u16();
}
void encode(io::Writer& out, const TagContext&, const SetTabIndex& tag) {
    out.u16(tag.depth);
    out.u16(tag.tabIndex);
}

void decode(io::Reader& in, const TagContext&, DoAction& tag) {
    // The actions are kept as undecoded bytes up to the end of the tag; no length is stored.
    tag.actions = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const DoAction& tag) {
    out.bytes(tag.actions);
}

void decode(io::Reader& in, const TagContext&, DoInitAction& tag) {
    // The sprite id has to be read first, because sharedRest takes whatever is left.
    tag.spriteId = in.u16();
    tag.actions = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const DoInitAction& tag) {
    out.u16(tag.spriteId);
    out.bytes(tag.actions);
}

} // namespace swf::codec
