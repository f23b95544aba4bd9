// PlaceObject, PlaceObject2 (with clip actions) and the two RemoveObject tags.

#include "swf/record_codec.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

// Bits of the first byte of PlaceObject2. Except for PlaceMove, which stands alone, a set bit
// means that its field is present, and the fields follow from the lowest bit to the highest. Flags
// of 0x06 announce a character id and then a matrix.
enum PlaceFlag : std::uint8_t {
    PlaceMove = 0x01,
    PlaceHasCharacter = 0x02,
    PlaceHasMatrix = 0x04,
    PlaceHasColorTransform = 0x08,
    PlaceHasRatio = 0x10,
    PlaceHasName = 0x20,
    PlaceHasClipDepth = 0x40,
    PlaceHasClipActions = 0x80,
};

// Clip event words are 2 bytes up to version 5, 4 bytes after.
std::uint32_t readEvents(io::Reader& in, std::uint8_t version) {
    return version >= 6 ? in.u32() : in.u16();
}

void writeEvents(io::Writer& out, std::uint8_t version, std::uint32_t events) {
    if (version >= 6) {
        out.u32(events);
        return;
    }
    // The cast below would drop the upper half: 0x10000 would become 0, which readClipActions
    // takes for the end of the list.
    if (events > 0xFFFF) out.fail("clip events beyond version 5 in a version-5 file");
    out.u16(static_cast<std::uint16_t>(events));
}

// Reads a reserved word, the word for all events, then records until an event word of zero. The
// version sets the width of the event words, so a wrong one misplaces all that follows.
ClipActions readClipActions(io::Reader& in, std::uint8_t version) {
    ClipActions actions;
    if (in.u16() != 0) in.fail("clip actions reserved word is not 0");
    actions.allEvents = readEvents(in, version);
    while (in.ok()) {
        std::uint32_t events = readEvents(in, version);
        if (events == 0) break;
        ClipActionRecord record;
        record.events = events;
        std::uint32_t size = in.u32();
        // The record gets a reader limited to its own bytes, so that sharedRest below stops at the
        // end of the record and not at the end of the tag.
        io::Reader body(in.take(size), in.absolute(), in.owner());
        if (!in.ok()) break;
        // The key code counts as part of the record's size and comes before the actions.
        if (events & ClipEventKeyPress) record.keyCode = body.u8();
        record.actions = body.sharedRest();
        // A failure in the inner reader does not show in the outer one and has to be passed on. It
        // arises when a key press record has size 0.
        if (!body.ok()) in.fail("clip action record is too short for its key code");
        actions.records.push_back(std::move(record));
    }
    return actions;
}

void writeClipActions(io::Writer& out, std::uint8_t version, const ClipActions& actions) {
    if (version < 5) out.fail("clip actions need version 5");
    out.u16(0);
    writeEvents(out, version, actions.allEvents);
    for (const auto& record : actions.records) {
        // An event word of zero is the end mark, so this record would cut the list short.
        if (record.events == 0) out.fail("a clip action record without events");
        writeEvents(out, version, record.events);
        bool keyPress = (record.events & ClipEventKeyPress) != 0;
        // With a key press the size is one more than the actions: 5 action bytes give 6.
        out.u32(static_cast<std::uint32_t>(record.actions.size() + (keyPress ? 1 : 0)));
        if (keyPress) out.u8(record.keyCode);
        out.bytes(record.actions);
    }
    // The end mark has the width of an event word, 2 bytes up to version 5 and 4 after.
    writeEvents(out, version, 0);
}

} // namespace

void decode(io::Reader& in, const TagContext&, PlaceObject& tag) {
    tag.characterId = in.u16();
    tag.depth = in.u16();
    tag.matrix = readMatrix(in);
    // No flag announces the color transform; bytes left after the matrix do.
    if (!in.atEnd()) tag.colorTransform = readColorTransform(in, false);
}
void encode(io::Writer& out, const TagContext& context, const PlaceObject& tag) {
    out.u16(tag.characterId);
    out.u16(tag.depth);
    writeMatrix(out, tag.matrix, context.canonical);
    if (tag.colorTransform) writeColorTransform(out, *tag.colorTransform, false, context.canonical);
}

void decode(io::Reader& in, const TagContext& context, PlaceObject2& tag) {
    std::uint8_t flags = in.u8();
    tag.move = (flags & PlaceMove) != 0;
    tag.depth = in.u16();
    // Fields whose bit is clear are left unset, so a ratio of 0 that was stored stays distinct
    // from no ratio at all.
    if (flags & PlaceHasCharacter) tag.characterId = in.u16();
    if (flags & PlaceHasMatrix) tag.matrix = readMatrix(in);
    if (flags & PlaceHasColorTransform) tag.colorTransform = readColorTransform(in, true);
    if (flags & PlaceHasRatio) tag.ratio = in.u16();
    if (flags & PlaceHasName) tag.name = in.string();
    if (flags & PlaceHasClipDepth) tag.clipDepth = in.u16();
    if (flags & PlaceHasClipActions) tag.clipActions = readClipActions(in, context.version);
}
void encode(io::Writer& out, const TagContext& context, const PlaceObject2& tag) {
    // The flags are worked out from the fields that are set, never stored in the tag, so they
    // cannot disagree with the data written below. That data must keep the order in which decode
    // reads it.
    std::uint8_t flags =
        (tag.move ? PlaceMove : 0) | (tag.characterId ? PlaceHasCharacter : 0) |
        (tag.matrix ? PlaceHasMatrix : 0) | (tag.colorTransform ? PlaceHasColorTransform : 0) |
        (tag.ratio ? PlaceHasRatio : 0) | (tag.name ? PlaceHasName : 0) |
        (tag.clipDepth ? PlaceHasClipDepth : 0) | (tag.clipActions ? PlaceHasClipActions : 0);
    out.u8(flags);
    out.u16(tag.depth);
    if (tag.characterId) out.u16(*tag.characterId);
    if (tag.matrix) writeMatrix(out, *tag.matrix, context.canonical);
    if (tag.colorTransform) writeColorTransform(out, *tag.colorTransform, true, context.canonical);
    if (tag.ratio) out.u16(*tag.ratio);
    if (tag.name) out.string(*tag.name);
    if (tag.clipDepth) out.u16(*tag.clipDepth);
    if (tag.clipActions) writeClipActions(out, context.version, *tag.clipActions);
}

void decode(io::Reader& in, const TagContext&, RemoveObject& tag) {
    tag.characterId = in.u16();
    tag.depth = in.u16();
}
void encode(io::Writer& out, const TagContext&, const RemoveObject& tag) {
    out.u16(tag.characterId);
    out.u16(tag.depth);
}

void decode(io::Reader& in, const TagContext&, RemoveObject2& tag) {
    // The depth alone names what to remove; the older tag also gives the character id.
    tag.depth = in.u16();
}
void encode(io::Writer& out, const TagContext&, const RemoveObject2& tag) {
    out.u16(tag.depth);
}

} // namespace swf::codec
