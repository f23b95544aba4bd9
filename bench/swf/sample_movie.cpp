/*
 * Generates a movie whose bytes depend only on a fixed seed and the requested size. Each round of
 * makeSampleMovie adds a shape, a six-frame sprite that places shapes made so far, and a
 * main-timeline frame with a script, then writes the whole movie to see whether it is big enough.
 * sampleScript draws from the same generator, so adding or reordering random calls changes
 * everything generated after them.
 */
#include "bench/swf/sample_movie.h"

#include "swf/action_assembler.h"
#include "swf/builder.h"

namespace swfbench {

std::vector<std::uint8_t> sampleScript(std::mt19937& random) {
    swf::ActionAssembler a;
    a.constantPool({"counter", "_root", "gotoAndPlay", "label", "x"});
    for (int i = 0; i < 12; ++i) {
        auto skip = a.newLabel();
        a.push({swf::PushValue::ofConstant(0), swf::PushValue::ofInteger(int(random() % 1000))});
        a.action(swf::ActionCode::SetVariable);
        a.push({swf::PushValue::ofConstant(0)}).action(swf::ActionCode::GetVariable);
        a.push({swf::PushValue::ofDouble(random() / 7.0)}).action(swf::ActionCode::Less2);
        a.branchIfTrue(skip);
        a.push({swf::PushValue::ofString("frame"), swf::PushValue::ofInteger(1),
                swf::PushValue::ofConstant(1)});
        a.action(swf::ActionCode::GetMember).action(swf::ActionCode::Trace).bind(skip);
    }
    return a.finish().value();
}

std::vector<std::uint8_t> makeSampleMovie(std::size_t targetSize) {
    std::mt19937 random(7);
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 24);
    std::vector<std::uint16_t> shapes;
    while (true) {
        swf::ShapeBuilder shape;
        shape.setFill0(shape.addSolidFill({std::uint8_t(random()), 10, 20}));
        shape.setLine(shape.addLineStyle(20, {0, 0, 0}));
        std::int32_t x = 0, y = 0;
        shape.moveTo(0, 0);
        for (int i = 0; i < 200; ++i) {
            x += int(random() % 4000) - 2000;
            y += int(random() % 4000) - 2000;
            // The curve ends at x + 600, but x itself is not moved, so the next vertex is still a
            // step from the old x.
            if (i % 3 == 0)
                shape.curveTo(x + 300, y - 300, x + 600, y);
            else
                shape.lineTo(x, y);
        }
        shape.lineTo(0, 0);
        shapes.push_back(movie.defineShape(shape));

        swf::TimelineBuilder sprite;
        for (int frame = 0; frame < 6; ++frame) {
            // Frames 0 to 2 fill depths 1 to 3, and frames 3 to 5 move what is there: frame 4
            // changes depth 2, which frame 1 filled.
            sprite.place({.depth = std::uint16_t(1 + frame % 3),
                          .characterId = shapes[random() % shapes.size()],
                          .move = frame >= 3,
                          .matrix = swf::Matrix::scaling(1.5, 0.5, int(random() % 9000), 40)});
            if (frame % 2) sprite.doAction(sampleScript(random));
            sprite.showFrame();
        }
        auto id = movie.defineSprite(sprite);
        // The shape count grows by one each round, so every clip gets a depth of its own.
        movie.place({.depth = std::uint16_t(shapes.size()), .characterId = id, .name = "clip"});
        movie.doAction(sampleScript(random)).showFrame();
        auto bytes = movie.write().value();
        if (bytes.size() >= targetSize) return bytes;
    }
}

} // namespace swfbench
