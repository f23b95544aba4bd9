// Feeds arbitrary bytes to the SWF reader, decodes every action block it finds, and checks that
// what reads whole also writes and reads back the same.

#include "swf/bitmap.h"
#include "swf/instruction.h"
#include "swf/reader.h"
#include "swf/writer.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void decodeBlock(std::span<const std::uint8_t> block) {
    auto decoded = swf::decodeActions(block);
    if (decoded.ok()) {
        for (const auto& instruction : *decoded)
            (void)swf::formatInstruction(instruction);
        auto encoded = swf::encodeActions(*decoded);
        if (!encoded.ok()) std::abort(); // whatever decodes must encode
    }
    // Interpreters start at jump targets too: any offset must decode or fail cleanly.
    for (std::size_t offset = 0; offset < block.size() && offset < 64; ++offset)
        (void)swf::decodeInstruction(block, offset);
}

void visit(const std::vector<swf::Tag>& tags) {
    for (const auto& tag : tags) {
        if (auto* action = tag.as<swf::DoAction>()) decodeBlock(action->actions);
        if (auto* init = tag.as<swf::DoInitAction>()) decodeBlock(init->actions);
        if (auto* place = tag.as<swf::PlaceObject2>(); place && place->clipActions)
            for (const auto& record : place->clipActions->records)
                decodeBlock(record.actions);
        if (auto* button = tag.as<swf::DefineButton>()) decodeBlock(button->actions);
        if (auto* button = tag.as<swf::DefineButton2>())
            for (const auto& action : button->actions)
                decodeBlock(action.actions);
        if (auto* bitmap = tag.as<swf::DefineBitsLossless>())
            (void)swf::decodeLossless(*bitmap, tag.code == 36);
        if (auto* sprite = tag.as<swf::DefineSprite>()) visit(sprite->tags);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    auto partial = swf::readMoviePartially(input);
    visit(partial.movie.tags);
    if (!partial.error) {
        auto written = swf::writeMovie(partial.movie);
        if (!written.ok()) std::abort();
        auto again = swf::readMovie(*written);
        if (!again.ok() || again->tags != partial.movie.tags) std::abort();
    }
    // The same bytes as a single tag record and as raw actions.
    if (auto tag = swf::readTag(input, 7); tag.ok()) visit({*tag});
    decodeBlock(input);
    return 0;
}
