// DefineButton, DefineButton2, DefineButtonCxform and DefineButtonSound.

#include "swf/record_codec.h"
#include "swf/sound_info.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

// Later versions use these bits for blend modes and filter lists, whose data this reader does
// not know how to skip.
constexpr std::uint8_t laterRecordFields = 0x30;

// Collects records until a zero state byte or until the reader is no longer ok. The vector carries
// no error of its own, so a caller that relies on the position afterwards must test in.ok(), as
// the DefineButton2 decoder does.
std::vector<ButtonRecord> readRecords(io::Reader& in, bool withColorTransform) {
    std::vector<ButtonRecord> records;
    while (in.ok()) {
        std::uint8_t states = in.u8();
        if (states == 0) break;
        // With one of these bits set, extra data would follow the known fields and be taken for
        // the next record's state byte, so reading stops before the record is stored.
        if (states & laterRecordFields) {
            in.fail("button record uses fields of a later version");
            break;
        }
        ButtonRecord record;
        record.states = states;
        record.characterId = in.u16();
        record.depth = in.u16();
        record.matrix = readMatrix(in);
        if (withColorTransform) record.colorTransform = readColorTransform(in, true);
        records.push_back(record);
    }
    return records;
}

void writeRecords(io::Writer& out, const std::vector<ButtonRecord>& records,
                  bool withColorTransform, bool canonical) {
    for (const auto& record : records) {
        // A zero state byte is the end mark: readRecords would stop at such a record and miss the
        // ones after it.
        if (record.states == 0) out.fail("a button record in no state");
        out.u8(record.states);
        out.u16(record.characterId);
        out.u16(record.depth);
        writeMatrix(out, record.matrix, canonical);
        if (withColorTransform) writeColorTransform(out, record.colorTransform, true, canonical);
    }
    out.u8(0);
}

} // namespace

void decode(io::Reader& in, const TagContext&, DefineButton& tag) {
    tag.id = in.u16();
    tag.records = readRecords(in, false);
    tag.actions = in.sharedRest();
}
void encode(io::Writer& out, const TagContext& context, const DefineButton& tag) {
    out.u16(tag.id);
    writeRecords(out, tag.records, false, context.canonical);
    out.bytes(tag.actions);
}

void decode(io::Reader& in, const TagContext&, DefineButton2& tag) {
    tag.id = in.u16();
    tag.flags = in.u8();
    // The action offset counts from its own first byte, so the position is taken before the field
    // is read. For an empty record list the offset is 3: two bytes of offset and the end mark.
    std::size_t offsetField = in.position();
    std::uint16_t actionOffset = in.u16();
    tag.records = readRecords(in, true);
    if (!in.ok()) return;
    // Zero says that no actions follow. The encoder writes zero just for an empty action list, so
    // bytes left over here could not be kept.
    if (actionOffset == 0) {
        if (!in.atEnd()) in.fail("button has bytes after its records but no action offset");
        return;
    }
    if (in.position() - offsetField != actionOffset) {
        in.fail("button action offset does not point after the records");
        return;
    }
    while (in.ok()) {
        std::uint16_t size = in.u16();
        ButtonCondAction action;
        action.conditions = in.u16();
        if (size == 0) {
            action.actions = in.sharedRest();
            tag.actions.push_back(std::move(action));
            break;
        }
        // The size includes the 4 bytes of size and conditions: a size of 10 leaves 6 bytes of
        // actions. Below 4 the subtraction further down would wrap around.
        if (size < 4) {
            in.fail("button condition action shorter than its header");
            break;
        }
        action.actions = in.shared(size - 4);
        if (!in.ok()) break;
        tag.actions.push_back(std::move(action));
        if (in.atEnd()) {
            // The last record must say it is the last; a size here could not be written back.
            in.fail("last button condition action has a size");
            break;
        }
    }
}
void encode(io::Writer& out, const TagContext& context, const DefineButton2& tag) {
    out.u16(tag.id);
    out.u8(tag.flags);
    std::size_t offsetField = out.size();
    // Placeholder until the length of the records is known. With no actions it stays zero, which
    // the decoder reads as none.
    out.u16(0);
    writeRecords(out, tag.records, true, context.canonical);
    if (tag.actions.empty()) return;
    std::size_t offset = out.size() - offsetField;
    if (offset > 0xFFFF) out.fail("button records too long");
    // Patched in place, low byte first: an offset of 300 (0x012C) is stored as 0x2C, 0x01.
    out.buffer()[offsetField] = static_cast<std::uint8_t>(offset);
    out.buffer()[offsetField + 1] = static_cast<std::uint8_t>(offset >> 8);
    for (std::size_t i = 0; i < tag.actions.size(); ++i) {
        const auto& action = tag.actions[i];
        bool last = i + 1 == tag.actions.size();
        std::size_t size = last ? 0 : action.actions.size() + 4;
        if (size > 0xFFFF) out.fail("button condition action too long");
        out.u16(static_cast<std::uint16_t>(size));
        out.u16(action.conditions);
        out.bytes(action.actions);
    }
}

void decode(io::Reader& in, const TagContext&, DefineButtonCxform& tag) {
    tag.buttonId = in.u16();
    tag.colorTransform = readColorTransform(in, false);
}
void encode(io::Writer& out, const TagContext& context, const DefineButtonCxform& tag) {
    out.u16(tag.buttonId);
    writeColorTransform(out, tag.colorTransform, false, context.canonical);
}

void decode(io::Reader& in, const TagContext&, DefineButtonSound& tag) {
    tag.buttonId = in.u16();
    // The data holds no slot count; the size of tag.sounds decides how many are read. Id zero is a
    // slot without a sound, and no sound info follows it.
    for (auto& sound : tag.sounds) {
        sound.soundId = in.u16();
        if (sound.soundId != 0) sound.info = readSoundInfo(in);
    }
}
void encode(io::Writer& out, const TagContext&, const DefineButtonSound& tag) {
    out.u16(tag.buttonId);
    for (const auto& sound : tag.sounds) {
        out.u16(sound.soundId);
        if (sound.soundId != 0) writeSoundInfo(out, sound.info);
    }
}

} // namespace swf::codec
