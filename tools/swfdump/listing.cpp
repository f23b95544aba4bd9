// The readable listing: header, every tag, the dictionary, and per frame the display-list
// operations and disassembled actions.

#include "swf/instruction.h"
#include "swf/writer.h"
#include "tools/swfdump/describe.h"

#include <cstdio>
#include <string>

namespace swfdump {
namespace {

// The id a tag's body defines, found at compile time: a body type with a member called id yields
// it, others yield nothing. Types that merely refer to a character, through characterId or
// spriteId, are therefore not counted as definitions.
std::optional<std::uint16_t> definedId(const swf::Tag& tag) {
    return swf::visitBody(
        tag.body, [](const auto& body) -> std::optional<std::uint16_t> {
            if constexpr (requires { body.id; }) return body.id;
            return std::nullopt;
        });
}

void listActions(std::ostream& out, std::span<const std::uint8_t> bytes, const char* indent) {
    // Decoding is all or nothing here: on an error one line tells why, and no instruction of the
    // block is listed.
    auto decoded = swf::decodeActions(bytes);
    if (!decoded.ok()) {
        out << indent << "(damaged: " << decoded.error().describe() << ")\n";
        return;
    }
    for (const auto& instruction : *decoded) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%04x  ", instruction.offset);
        out << indent << offset << swf::formatInstruction(instruction) << '\n';
    }
}

// Prints one row per tag, then goes into a sprite's own tags right below its row, four spaces
// deeper for each level.
void listTags(std::ostream& out, const std::vector<swf::Tag>& tags, std::uint8_t version,
              const std::string& indent) {
    for (const auto& tag : tags) {
        // The length column is the size of the body encoded again for this version, not a length
        // stored with the tag; -1 marks a body that could not be encoded.
        auto body = swf::encodeTagBody(tag, version);
        char line[128];
        std::snprintf(line, sizeof line, "%s%8u  %3u %-22s %8lld", indent.c_str(), tag.offset,
                      tag.code, swf::tagName(tag.code),
                      body.ok() ? static_cast<long long>(body->size()) : -1LL);
        out << line;
        if (auto id = definedId(tag)) out << "  id " << *id;
        if (auto* raw = tag.as<swf::RawBody>(); raw && !raw->error.empty())
            out << "  (kept undecoded: " << raw->error << ")";
        out << '\n';
        if (auto* sprite = tag.as<swf::DefineSprite>())
            listTags(out, sprite->tags, version, indent + "    ");
    }
}

// Walks one timeline, counting frames from 1. Tags without a branch below print nothing. Each
// sprite gets its own call, so its frame numbers start again and do not disturb the outer count.
void listFrames(std::ostream& out, const std::vector<swf::Tag>& tags, const std::string& indent) {
    int frame = 1;
    bool started = false;
    // The heading is held back until a frame has something to show, then printed once. Tags after
    // the last ShowFrame thus still get a heading, while a timeline that ends on ShowFrame gets no
    // extra empty frame.
    auto begin = [&] {
        if (!started) out << indent << "frame " << frame << ":\n";
        started = true;
    };
    std::string inner = indent + "  ";
    std::string actionIndent = indent + "      ";
    for (const auto& tag : tags) {
        if (auto* place = tag.as<swf::PlaceObject>()) {
            begin();
            out << inner << "place " << place->characterId << " at depth " << place->depth << '\n';
        } else if (auto* place = tag.as<swf::PlaceObject2>()) {
            begin();
            // The move flag and the optional character together choose the verb: move with
            // character 7 at depth 3 prints "replace 7 at depth 3", move alone prints "modify at
            // depth 3", and without move it is "place".
            out << inner << (place->move ? (place->characterId ? "replace" : "modify") : "place");
            if (place->characterId) out << ' ' << *place->characterId;
            out << " at depth " << place->depth;
            if (place->name) out << " as \"" << *place->name << '"';
            if (place->clipDepth) out << " masking to " << *place->clipDepth;
            out << '\n';
            if (place->clipActions)
                for (const auto& record : place->clipActions->records) {
                    char events[32];
                    std::snprintf(events, sizeof events, "0x%06x", record.events);
                    out << inner << "  on events " << events << ":\n";
                    listActions(out, record.actions, actionIndent.c_str());
                }
        } else if (auto* remove = tag.as<swf::RemoveObject>()) {
            begin();
            out << inner << "remove depth " << remove->depth << '\n';
        } else if (auto* remove = tag.as<swf::RemoveObject2>()) {
            begin();
            out << inner << "remove depth " << remove->depth << '\n';
        } else if (auto* label = tag.as<swf::FrameLabel>()) {
            begin();
            out << inner << "label \"" << label->name << "\"\n";
        } else if (auto* action = tag.as<swf::DoAction>()) {
            begin();
            out << inner << "actions:\n";
            listActions(out, action->actions, actionIndent.c_str());
        } else if (auto* init = tag.as<swf::DoInitAction>()) {
            begin();
            out << inner << "init actions of " << init->spriteId << ":\n";
            listActions(out, init->actions, actionIndent.c_str());
        } else if (auto* sprite = tag.as<swf::DefineSprite>()) {
            // A definition is not a display-list operation, so it does not open the frame: a
            // sprite defined ahead of frame 1's first operation is listed above the "frame 1:"
            // heading.
            out << indent << "sprite " << sprite->id << " (" << sprite->frameCount << " frames)\n";
            listFrames(out, sprite->tags, indent + "    ");
        } else if (tag.code == static_cast<std::uint16_t>(swf::TagCode::ShowFrame)) {
            // Calling begin() here gives a frame with no operations its heading too; clearing
            // started then lets the next frame print its own.
            begin();
            started = false;
            ++frame;
        }
    }
}

} // namespace

// Goes over the same top-level tags three times: as a table, as the dictionary, and as frames. The
// dictionary pass does not enter sprites, so an id defined by a nested tag would show only in the
// table.
void writeListing(std::ostream& out, const swf::Movie& movie) {
    const auto& h = movie.header;
    out << (h.compressed ? "CWS" : "FWS") << " version " << int(h.version) << ", " << h.fileLength
        << " bytes, stage " << h.frameSize.xMin << ".." << h.frameSize.xMax << " x "
        << h.frameSize.yMin << ".." << h.frameSize.yMax << " twips, " << h.framesPerSecond()
        << " fps, " << h.frameCount << " frames\n\n";
    out << "tags:\n      offset code name                     length\n";
    listTags(out, movie.tags, h.version, "");
    out << "\ndictionary:\n";
    for (const auto& tag : movie.tags)
        if (auto id = definedId(tag)) out << "  " << *id << "  " << swf::tagName(tag.code) << '\n';
    out << "\nframes:\n";
    listFrames(out, movie.tags, "  ");
}

} // namespace swfdump
