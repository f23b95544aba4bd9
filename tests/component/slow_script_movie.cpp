// Kept apart from the Qt-using tests, as sample_movie.cpp is.
#include "slow_script_movie.h"

#include "compiler/compiler.h"
#include "swf/builder.h"

std::vector<std::uint8_t> slowScriptMovie(const char* frameScript, int timeoutSeconds,
                                          const char* clipName) {
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 12);
    movie.setBackgroundColor({255, 255, 255});
    // The timeout is cut to 16 bits: 65535 is the largest that arrives unchanged, and 65536 would
    // become 0.
    movie.scriptLimits(256, static_cast<std::uint16_t>(timeoutSeconds));
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({255, 0, 0})).rectangle(0, 0, 11000, 4000);
    swf::TimelineBuilder clip;
    // The shape gets its id while the clip's timeline is put together, so it is defined ahead of
    // the sprite that shows it.
    clip.place({.depth = 1, .characterId = movie.defineShape(box)}).showFrame();
    const auto clipId = movie.defineSprite(clip);
    movie.place({.depth = 1, .characterId = clipId, .name = clipName})
        .doAction(ascompiler::compileScript({"slow.as", frameScript}).value())
        .showFrame();
    return movie.write().value();
}
