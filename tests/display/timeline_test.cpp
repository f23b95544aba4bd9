// Timelines: placement, move, replace, removal, frame actions, and gotos that rebuild the list.

#include "engine/display/movie_clip.h"
#include "engine/display/player.h"
#include "swf/builder.h"
#include "tests/display/recording_script_host.h"

#include <gtest/gtest.h>

using namespace display;
using display_test::marker;

namespace {

// The movie is moved into shared, read-only storage, the form that Player::load is given
// throughout these tests.
std::shared_ptr<const swf::Movie> share(swf::Movie movie) {
    return std::make_shared<const swf::Movie>(std::move(movie));
}

// The size is in twips, so the default of 200 is 10 pixels. Ids are handed out in order of
// definition, which is why expected lists can name characters by number.
std::uint16_t square(swf::MovieBuilder& movie, swf::Rgba color, std::int32_t size = 200) {
    swf::ShapeBuilder shape;
    shape.setFill0(shape.addSolidFill(color)).rectangle(0, 0, size, size);
    return movie.defineShape(shape);
}

// depth:character:name:x of every child, for comparing whole lists.
std::string describe(const MovieClip& clip) {
    // Positions are cut to whole pixels and each entry ends in a space, so expected strings need
    // that trailing space too. Entries follow the order of children(), so a wrong order fails as
    // well.
    std::string out;
    for (const DisplayObject* child : clip.children())
        out += std::to_string(child->depth()) + ":" + std::to_string(child->characterId()) + ":" +
               child->name() + ":" + std::to_string(int(child->x())) + " ";
    return out;
}

// Four frames: a appears, moves, b replaces c, a goes.
swf::Movie fourFrames() {
    swf::MovieBuilder movie;
    // These get ids 1, 2 and 3 in this order, the numbers seen in the expected lists.
    const auto red = square(movie, {255, 0, 0});
    const auto green = square(movie, {0, 255, 0});
    const auto blue = square(movie, {0, 0, 255});
    movie.place({.depth = 1, .characterId = red, .name = "a"});
    movie.place({.depth = 2, .characterId = green, .name = "c"}).doAction(marker(1)).showFrame();
    // A move without a character id only changes the object already at that depth; 400 twips put
    // it at x 20.
    movie.place({.depth = 1, .move = true, .matrix = swf::Matrix::translation(400, 0)})
        .doAction(marker(2))
        .showFrame();
    // A move with a character id swaps the character at an occupied depth. It gives neither name
    // nor matrix, so both must carry over.
    movie.place({.depth = 2, .characterId = blue, .move = true}).doAction(marker(3)).showFrame();
    movie.remove(1).doAction(marker(4)).showFrame();
    return movie.build();
}

TEST(DisplayTimeline, StepsApplyPlacementsMovesReplacementsAndRemovals) {
    Player player;
    ASSERT_TRUE(player.load(share(fourFrames())).ok());
    MovieClip& root = *player.root();
    EXPECT_EQ(root.totalFrames(), 4);
    // Loading already shows frame 1. Timeline depths are stored 16384 lower than in the file, so
    // depth 1 becomes -16383.
    EXPECT_EQ(describe(root), "-16383:1:a:0 -16382:2:c:0 ");
    player.advanceFrame();
    EXPECT_EQ(describe(root), "-16383:1:a:20 -16382:2:c:0 ");
    player.advanceFrame();
    // A replaced character keeps the name and place of the one it replaces.
    EXPECT_EQ(describe(root), "-16383:1:a:20 -16382:3:c:0 ");
    player.advanceFrame();
    EXPECT_EQ(describe(root), "-16382:3:c:0 ");
    // Past the last frame the timeline loops, and frame 1's list comes back.
    player.advanceFrame();
    EXPECT_EQ(root.currentFrame(), 1);
    // Looping must undo everything: a exists again at x 0, and depth 2 is back from character 3 to
    // character 2.
    EXPECT_EQ(describe(root), "-16383:1:a:0 -16382:2:c:0 ");
}

TEST(DisplayTimeline, GotoBackwardsRestoresTheListExactlyAndRunsOnlyTheTargetFramesActions) {
    // Declared before the player so that it outlives it: the host keeps a reference to this log
    // and may still write while the player is torn down.
    std::vector<std::string> log;
    Player player;
    player.attachScriptHost(std::make_unique<display_test::RecordingScriptHost>(log));
    ASSERT_TRUE(player.load(share(fourFrames())).ok());
    MovieClip& root = *player.root();
    // The reference list is taken going forward from frame 1, so the later backward jump is
    // compared with the normal way of reaching frame 2.
    const std::string atFrame2 = [&] {
        root.gotoFrame(2, false);
        player.runQueuedActions();
        return describe(root);
    }();
    const DisplayObject* keptA = root.childAtDepth(-16383);
    // Frame 4 lies past both the replacement of c and the removal of a, so returning to frame 2
    // has to reverse both.
    root.gotoFrame(4, false);
    player.runQueuedActions();
    // Drops the entries of the forward jumps; the counts below are for the backward jump alone.
    log.clear();
    root.gotoFrame(2, false);
    player.runQueuedActions();
    EXPECT_EQ(describe(root), atFrame2);
    // Gotos queue actions, so the counts mean something only after the queue has run. The target
    // frame's block runs once, and frame 3, lying between start and target, stays silent.
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame root 2"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame root 3"), 0);
    // Going back to frame 1 keeps the object placed at frame 1 and resets its matrix.
    root.gotoFrame(1, false);
    EXPECT_EQ(describe(root), "-16383:1:a:0 -16382:2:c:0 ");
    (void)keptA;
}

TEST(DisplayTimeline, ObjectsKeptAcrossGotoAreTheSameInstancesButScriptMovedOnesStayPut) {
    Player player;
    ASSERT_TRUE(player.load(share(fourFrames())).ok());
    MovieClip& root = *player.root();
    DisplayObject* c = root.childByName("c");
    // Frame 2 has no record for c, so the position set by script must survive the goto on the same
    // instance.
    c->setX(50);
    root.gotoFrame(2, false);
    EXPECT_EQ(root.childByName("c"), c);
    EXPECT_DOUBLE_EQ(c->x(), 50);
    // At frame 2 the timeline has moved a to x 20. Going back must reset it to 0 on the existing
    // object, so pointers held by scripts stay good.
    DisplayObject* a = root.childByName("a");
    root.gotoFrame(1, false);
    EXPECT_EQ(root.childByName("a"), a);
    EXPECT_DOUBLE_EQ(a->x(), 0);
}

TEST(DisplayTimeline, InitActionsRunOnceBeforePlacementAndFrameActionsAfter) {
    swf::MovieBuilder movie;
    swf::TimelineBuilder inner;
    inner.doAction(marker(20)).showFrame();
    const auto sprite = movie.defineSprite(inner);
    // Init actions belong to a character but run on the root, before any instance of that
    // character is created.
    movie.doInitAction(sprite, marker(10));
    movie.place({.depth = 1, .characterId = sprite, .name = "clip"})
        .doAction(marker(30))
        .showFrame();
    // A second frame lets the test leave frame 1 and come back to it.
    movie.showFrame();
    std::vector<std::string> log;
    Player player;
    player.attachScriptHost(std::make_unique<display_test::RecordingScriptHost>(log));
    ASSERT_TRUE(player.load(share(movie.build())).ok());
    // The order is the contract: init actions, then creation of the clip, then constructors from
    // child to parent, and only then frame actions, with the parent's before the child's.
    const std::vector<std::string> expected = {
        "created root",     "init root 10",  "created clip", "constructed clip",
        "constructed root", "frame root 30", "frame clip 20"};
    EXPECT_EQ(log, expected);
    log.clear();
    player.advanceFrame();
    // The goto re-enters frame 1 and queues its actions; they reach the log only when the queue is
    // run.
    player.root()->gotoFrame(1, false);
    player.runQueuedActions();
    // Back on frame 1: its frame actions again, never its init actions.
    EXPECT_EQ(std::count(log.begin(), log.end(), "init root 10"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame root 30"), 1);
}

TEST(DisplayTimeline, ConstructActionsRunBeforeTheClassConstructor) {
    swf::MovieBuilder movie;
    swf::TimelineBuilder inner;
    inner.showFrame();
    const auto sprite = movie.defineSprite(inner);
    // The block is attached to this placement, not to the sprite, so it is logged as "construct"
    // with the instance's name.
    swf::ClipActionRecord construct{swf::ClipEventConstruct, 0, marker(5)};
    movie.place({.depth = 1, .characterId = sprite, .name = "input", .clipActions = {construct}})
        .showFrame();
    std::vector<std::string> log;
    Player player;
    player.attachScriptHost(std::make_unique<display_test::RecordingScriptHost>(log));
    ASSERT_TRUE(player.load(share(movie.build())).ok());
    auto created = std::find(log.begin(), log.end(), "created input");
    auto constructActions = std::find(log.begin(), log.end(), "construct input 5");
    auto constructed = std::find(log.begin(), log.end(), "constructed input");
    ASSERT_NE(constructActions, log.end());
    // Iterators into the same log compare by position, so less-than means logged earlier.
    // Construct actions need the object to exist, and must finish before its class constructor
    // sees it.
    EXPECT_LT(created, constructActions);
    EXPECT_LT(constructActions, constructed);
}

TEST(DisplayTimeline, BadReferencesAndSelfPlacingSpritesEndQuietly) {
    swf::MovieBuilder movie;
    // The sprite places itself: id 1 is the id the sprite is about to get.
    swf::TimelineBuilder inner;
    // nextId() has to be read before defineSprite takes that id, otherwise the sprite would refer
    // to a different character.
    inner.place({.depth = 1, .characterId = movie.nextId(), .name = "again"}).showFrame();
    const auto sprite = movie.defineSprite(inner);
    movie.place({.depth = 1, .characterId = sprite, .name = "outer"});
    movie.place({.depth = 2, .characterId = 999}); // undefined
    movie.place(
        {.depth = 7, .move = true, .matrix = swf::Matrix::translation(5, 5)}); // nothing there
    movie.remove(40).showFrame();
    Player player;
    ASSERT_TRUE(player.load(share(movie.build())).ok());
    int depth = 0;
    // Follows the chain of nested copies down by name. The kind is tested before the cast, because
    // the innermost link may be missing or something other than a clip.
    for (const DisplayObject* o = player.root()->childByName("outer");
         o && o->kind() == ObjectKind::MovieClip;
         o = static_cast<const MovieClip*>(o)->childByName("again"))
        ++depth;
    // Nesting must really happen, yet stop at 64 levels at most; without a bound, loading would
    // recurse until the stack ran out.
    EXPECT_GT(depth, 1);
    EXPECT_LE(depth, 64);
    // The undefined character, the move at an empty depth and the removal of nothing leave no
    // child behind, so only "outer" remains.
    EXPECT_EQ(player.root()->children().size(), 1u);
    player.advanceFrame();
}

TEST(DisplayTimeline, ScriptMadeClipsKeepTheirDepthsAndOnlyThoseCanBeRemoved) {
    swf::MovieBuilder movie;
    swf::TimelineBuilder inner;
    inner.showFrame();
    const auto sprite = movie.defineSprite(inner);
    // attachMovie finds characters by export name, not by id.
    movie.exportAssets(sprite, "Thing");
    movie.place({.depth = 1, .characterId = sprite, .name = "placed"}).showFrame();
    Player player;
    ASSERT_TRUE(player.load(share(movie.build())).ok());
    MovieClip& root = *player.root();
    MovieClip* attached = root.attachMovie("Thing", "made", 5);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->exportName(), "Thing");
    EXPECT_EQ(root.attachMovie("Nothing", "x", 6), nullptr);
    // One above the clip at depth 5. The failed attach at depth 6 must not have taken that depth.
    EXPECT_EQ(root.nextHighestDepth(), 6);
    auto* placed = static_cast<MovieClip*>(root.childByName("placed"));
    placed->removeFromParent(); // timeline depth: stays
    EXPECT_EQ(root.childByName("placed"), placed);
    attached->removeFromParent();
    // The queue is run before looking, so the check holds for removal work finished there too.
    player.runQueuedActions();
    EXPECT_EQ(root.childByName("made"), nullptr);
    MovieClip* empty = root.createEmptyMovieClip("empty", 3);
    EXPECT_EQ(empty->targetPath(), "_level0.empty");
    EXPECT_EQ(empty->slashPath(), "/empty");
}

} // namespace
