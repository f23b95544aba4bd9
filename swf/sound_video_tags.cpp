// Sound and video tags: headers decoded, media data kept as it is.

#include "swf/sound_info.h"
#include "swf/tag_codec.h"

namespace swf::codec {
namespace {

enum SoundInfoFlag : std::uint8_t {
    HasInPoint = 0x01,
    HasOutPoint = 0x02,
    HasLoops = 0x04,
    HasEnvelope = 0x08,
    // Bits that must be 0. The remaining two, 0x30, carry no field of their own and are kept in
    // SoundInfo::flags.
    ReservedSoundInfoBits = 0xC0,
};

// Formats up to version 7 (4 and 5 are Nellymoser variants that later players also accept).
bool knownSoundFormat(unsigned format) {
    return format <= 6;
}

} // namespace

// The flag byte says which optional fields follow, and they come in the order of the flag bits
// from the lowest up. A field whose bit is clear stays unset, which is what writeSoundInfo goes
// by.
SoundInfo readSoundInfo(io::Reader& in) {
    SoundInfo info;
    info.flags = in.u8();
    if (info.flags & ReservedSoundInfoBits) in.fail("sound info has reserved bits set");
    if (info.flags & HasInPoint) info.inPoint = in.u32();
    if (info.flags & HasOutPoint) info.outPoint = in.u32();
    if (info.flags & HasLoops) info.loopCount = in.u16();
    if (info.flags & HasEnvelope) {
        std::uint8_t count = in.u8();
        // One point takes 8 bytes: a 32-bit position and two 16-bit levels. When they do not fit,
        // the envelope stays unset.
        if (!in.fits(count, 8, "envelope point")) return info;
        std::vector<EnvelopePoint> points(count);
        for (auto& point : points) {
            point.pos44 = in.u32();
            point.leftLevel = in.u16();
            point.rightLevel = in.u16();
        }
        // Assigned even when the count is 0, so an empty envelope remains distinct from none and
        // is written back with its flag and a zero count.
        info.envelope = std::move(points);
    }
    return info;
}

void writeSoundInfo(io::Writer& out, const SoundInfo& info) {
    // Only bits 0x30 are taken from the stored flags; the others are worked out from the fields
    // present, so they cannot disagree with what is written. Stored flags of 0x15 with only
    // loopCount set give 0x14.
    std::uint8_t flags = (info.flags & 0x30) | (info.inPoint ? HasInPoint : 0) |
                         (info.outPoint ? HasOutPoint : 0) | (info.loopCount ? HasLoops : 0) |
                         (info.envelope ? HasEnvelope : 0);
    out.u8(flags);
    if (info.inPoint) out.u32(*info.inPoint);
    if (info.outPoint) out.u32(*info.outPoint);
    if (info.loopCount) out.u16(*info.loopCount);
    if (info.envelope) {
        // The count is a single byte. The failure makes encodeTagBody return an error, so the
        // shortened count is not used.
        if (info.envelope->size() > 0xFF) out.fail("more than 255 envelope points");
        out.u8(static_cast<std::uint8_t>(info.envelope->size()));
        for (const auto& point : *info.envelope) {
            out.u32(point.pos44);
            out.u16(point.leftLevel);
            out.u16(point.rightLevel);
        }
    }
}

void decode(io::Reader& in, const TagContext&, DefineSound& tag) {
    tag.id = in.u16();
    // Format, rate, sample size and channels take 4 + 2 + 1 + 1 bits, one whole byte, so the
    // sample count starts on a byte boundary. A byte of 0x2F means format 2, rate 3, 16 bit,
    // stereo.
    tag.format = static_cast<std::uint8_t>(in.ub(4));
    tag.rate = static_cast<std::uint8_t>(in.ub(2));
    tag.is16Bit = in.flag();
    tag.stereo = in.flag();
    if (!knownSoundFormat(tag.format))
        in.fail("unknown sound format " + std::to_string(tag.format));
    tag.sampleCount = in.u32();
    // Takes everything up to the end of the body, so decodeBodyInto finds no bytes left over.
    tag.data = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const DefineSound& tag) {
    out.u16(tag.id);
    // The masks cut both values to their field widths, so the four fields fill exactly one byte.
    out.ub(4, tag.format & 15);
    out.ub(2, tag.rate & 3);
    out.flag(tag.is16Bit);
    out.flag(tag.stereo);
    out.u32(tag.sampleCount);
    out.bytes(tag.data);
}

void decode(io::Reader& in, const TagContext&, StartSound& tag) {
    tag.soundId = in.u16();
    tag.info = readSoundInfo(in);
}
void encode(io::Writer& out, const TagContext&, const StartSound& tag) {
    out.u16(tag.soundId);
    writeSoundInfo(out, tag.info);
}

void decode(io::Reader& in, const TagContext&, SoundStreamHead& tag) {
    tag.playbackFormat = in.u8();
    tag.streamFormat = in.u8();
    tag.sampleCount = in.u16();
    if (!knownSoundFormat(tag.compression()))
        in.fail("unknown stream compression " + std::to_string(tag.compression()));
    // The latency field is read only for compression 2, and may be missing even then; unset
    // records that it was absent.
    if (tag.compression() == 2 && !in.atEnd()) tag.latencySeek = in.s16();
}
void encode(io::Writer& out, const TagContext&, const SoundStreamHead& tag) {
    out.u8(tag.playbackFormat);
    out.u8(tag.streamFormat);
    out.u16(tag.sampleCount);
    // Goes by the field alone, not the compression. Code that builds this tag should set it only
    // for compression 2, since decode would otherwise find two bytes left over.
    if (tag.latencySeek) out.s16(*tag.latencySeek);
}

void decode(io::Reader& in, const TagContext&, SoundStreamBlock& tag) {
    tag.data = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const SoundStreamBlock& tag) {
    out.bytes(tag.data);
}

void decode(io::Reader& in, const TagContext&, DefineVideoStream& tag) {
    tag.id = in.u16();
    tag.numFrames = in.u16();
    tag.width = in.u16();
    tag.height = in.u16();
    tag.flags = in.u8();
    tag.codecId = in.u8();
    // The upper four flag bits must be 0. encode writes the flags unchanged.
    if (tag.flags & 0xF0) in.fail("video stream has reserved bits set");
}
void encode(io::Writer& out, const TagContext&, const DefineVideoStream& tag) {
    out.u16(tag.id);
    out.u16(tag.numFrames);
    out.u16(tag.width);
    out.u16(tag.height);
    out.u8(tag.flags);
    out.u8(tag.codecId);
}

void decode(io::Reader& in, const TagContext&, VideoFrame& tag) {
    tag.streamId = in.u16();
    tag.frameNum = in.u16();
    // The frame data has no length of its own; it runs to the end of the tag body.
    tag.data = in.sharedRest();
}
void encode(io::Writer& out, const TagContext&, const VideoFrame& tag) {
    out.u16(tag.streamId);
    out.u16(tag.frameNum);
    out.bytes(tag.data);
}

} // namespace swf::codec
