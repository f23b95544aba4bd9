// Kept apart from the Qt-using tests: Qt's `emit` keyword would clash with the assembler's.
#include "sample_movie.h"

#include "swf/action_assembler.h"
#include "swf/builder.h"

std::vector<std::uint8_t> sampleMovie() {
    swf::MovieBuilder movie(7, {0, 11000, 0, 8000}, 24); // 550 by 400 pixels
    movie.setBackgroundColor({255, 255, 255});
    swf::ShapeBuilder box;
    box.setFill0(box.addSolidFill({255, 0, 0})).rectangle(0, 0, 11000, 4000);
    auto boxId = movie.defineShape(box);
    swf::DefineEditText field;
    // The order is left, right, top, bottom in twips: 200 pixels wide, from y 210 to 230, just
    // below the box, which ends at 200.
    field.bounds = {0, 4000, 4200, 4600};
    field.flags = swf::EditHasText;
    field.initialText = "";
    auto fieldId = movie.defineEditText(field);

    swf::ActionAssembler actions;
    // SetVariable takes the value from the top of the stack and the name from beneath it, so the
    // name is pushed first.
    actions.push({swf::PushValue::ofString("greeting"), swf::PushValue::ofString("hi")})
        .emit(swf::ActionCode::SetVariable)
        .push({swf::PushValue::ofString("calls"), swf::PushValue::ofInteger(0)})
        .emit(swf::ActionCode::SetVariable)
        .getUrl("FSCommand:ShowMsg", "from the movie");
    // Frame 2, labelled "count": calls = calls + 1.
    swf::ActionAssembler count;
    // The name is pushed twice because GetVariable uses up one copy and SetVariable needs the
    // other. From 0 the stack runs "calls" "calls", then "calls" 0, then "calls" 0 1, then "calls"
    // 1.
    count.push({swf::PushValue::ofString("calls"), swf::PushValue::ofString("calls")})
        .emit(swf::ActionCode::GetVariable)
        .push({swf::PushValue::ofInteger(1)})
        .emit(swf::ActionCode::Add2)
        .emit(swf::ActionCode::SetVariable);
    // What precedes a showFrame belongs to that frame, so the label after the first one names
    // frame 2.
    movie.place({.depth = 1, .characterId = boxId, .name = "box"})
        .place({.depth = 2, .characterId = fieldId, .name = "field"})
        .doAction(actions.finish().value())
        .showFrame()
        .frameLabel("count")
        .doAction(count.finish().value())
        .showFrame();
    return movie.write().value();
}
