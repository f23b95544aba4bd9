/*
 * Turns a movie's tags into a list of frames with their scripts and plays them on a fresh machine
 * that has one root clip. framesOf builds the list, play runs the loop, and RootTimeline answers
 * the machine's timeline requests meanwhile. Scripts do not move the frame themselves: a goto or
 * stop only records a request, which play reads once the frame's actions and the timers have run.
 * Trace lines, fscommands and the quit flag collect in one StandaloneRun that the loop, the
 * timeline and the trace callback share.
 */
#include "engine/avm1/standalone.h"

#include "base/text.h"
#include "engine/avm1/clip_object.h"
#include "engine/avm1/timelines.h"
#include "swf/clip_properties.h"
#include "swf/movie.h"

#include <algorithm>
#include <cmath>

namespace avm1 {

namespace {

struct TimelineFrame {
    std::vector<std::shared_ptr<const Code>> initActions;
    std::vector<std::shared_ptr<const Code>> actions;
    std::string label;
};

// One root clip; clip properties are kept as values, timeline control moves a frame counter.
class RootTimeline final : public Timelines {
public:
    RootTimeline(Machine& vm, std::vector<TimelineFrame> frames, StandaloneRun& run)
        : m_vm(vm)
        , m_frames(std::move(frames))
        , m_run(run) {
        m_root = vm.heap().make<ClipObject>(
            vm.builtins().movieClipProto ? vm.builtins().movieClipProto : vm.builtins().objectProto,
            ObjectKind::Clip);
        vm.addRoot(m_root);
        // Indexed by property number, so the order must match swf::ClipProperty, and the 22
        // entries must cover the indices passed to getProperty and setProperty, which do not check
        // the range.
        m_properties = {Value(0), Value(0),   Value(100),  Value(100), Value(),
                        Value(),  Value(100), Value(true), Value(0),   Value(0),
                        Value(0), Value(),    Value(),     Value(),    Value(),
                        Value(),  Value(1),   Value(true), Value(5),   Value(vm.intern("HIGH")),
                        Value(0), Value(0)};
        vm.defineOwn(m_root, "blendMode", Value(vm.intern("normal")));
        vm.defineOwn(m_root, "cacheAsBitmap", Value(false));
    }

    Object* root() const { return m_root; }
    int current() const { return m_current; }
    bool playing() const { return m_playing; }
    // Reports at least 1 even for an empty list, because the clamps to 1..total() need an upper
    // bound no lower than 1.
    int total() const { return int(std::max<std::size_t>(1, m_frames.size())); }
    // A goto asked for another frame: its actions run next.
    int takeJump() {
        int jump = m_jump;
        m_jump = 0;
        return jump;
    }
    void enter(int frame) { m_current = std::clamp(frame, 1, total()); }
    void runFrame(int frame) {
        if (frame < 1 || frame > int(m_frames.size())) return;
        TimelineFrame& f = m_frames[std::size_t(frame - 1)];
        for (auto& code : f.initActions)
            m_vm.run(code, m_root);
        f.initActions.clear(); // first visit only
        for (auto& code : f.actions) {
            m_vm.run(code, m_root);
            if (m_run.quit) return;
        }
    }

    Object* level(int level) override { return level == 0 ? m_root : nullptr; }
    Object* parentOf(Object*) override { return nullptr; }
    Object* childNamed(Object*, std::string_view) override { return nullptr; }
    const std::uint64_t& childNamesVersion() override { return m_noChildren; }
    std::vector<std::string> childNames(Object*) override { return {}; }
    bool isDisplayObject(Object* object) override { return object == m_root; }
    Value getProperty(Object*, int index) override {
        switch (swf::ClipProperty(index)) {
        case swf::ClipProperty::CurrentFrame:
            return Value(m_current);
        case swf::ClipProperty::TotalFrames:
        case swf::ClipProperty::FramesLoaded:
            return Value(total());
        case swf::ClipProperty::Target:
            return Value(m_vm.intern("/"));
        case swf::ClipProperty::Name:
            return Value(m_vm.names().empty);
        case swf::ClipProperty::DropTarget:
            return Value(m_vm.names().empty);
        case swf::ClipProperty::Url:
            return Value(m_vm.intern("file:///movie.swf"));
        default:
            return m_properties[std::size_t(index)];
        }
    }
    void setProperty(Object*, int index, const Value& value) override {
        const auto property = swf::ClipProperty(index);
        if (swf::clipProperty(index)->access == swf::ClipPropertyAccess::ReadOnly) return;
        if (property == swf::ClipProperty::Visible)
            m_properties[std::size_t(index)] = Value(m_vm.toBoolean(value));
        else if (property == swf::ClipProperty::Quality || property == swf::ClipProperty::Name)
            m_properties[std::size_t(index)] = Value(m_vm.toString(value));
        else {
            double n = m_vm.toNumber(value);
            // A value that is not a number leaves the property alone: after _x = 50, assigning
            // "abc" keeps 50.
            if (!std::isnan(n)) m_properties[std::size_t(index)] = Value(n);
        }
    }
    std::string targetPath(Object*, bool slashForm) override { return slashForm ? "/" : "_level0"; }
    // Only notes the target; m_current stays put until play enters the new frame, so the rest of
    // the running frame still sees the old number. Of several gotos in one turn the last wins.
    // With 5 frames, a goto to 9 becomes 5.
    void gotoFrame(Object*, int frame, bool play) override {
        m_jump = std::clamp(frame, 1, total());
        m_playing = play;
    }
    bool gotoLabel(Object* clip, std::string_view label, bool play) override {
        int frame = frameOfLabel(clip, label);
        if (!frame) return false;
        gotoFrame(clip, frame, play);
        return true;
    }
    void play(Object*, bool playing) override { m_playing = playing; }
    int currentFrame(Object*) override { return m_current; }
    int framesLoaded(Object*) override { return total(); }
    int frameOfLabel(Object*, std::string_view label) override {
        for (std::size_t i = 0; i < m_frames.size(); ++i)
            if (!m_frames[i].label.empty() && m_frames[i].label == label) return int(i + 1);
        return 0;
    }
    void callFrame(Object*, int frame) override {
        // The depth test stops frames that call each other without end: depths 0 to 16 pass, so at
        // most 17 calls nest. Only the ordinary actions run here, not the init actions.
        if (frame < 1 || frame > int(m_frames.size()) || m_callDepth > 16) return;
        ++m_callDepth;
        for (auto& code : m_frames[std::size_t(frame - 1)].actions)
            m_vm.run(code, m_root);
        --m_callDepth;
    }
    void cloneClip(Object*, std::string_view, int) override {}
    void removeClip(Object*) override {}
    void startDrag(Object*, bool, const double*) override {}
    void stopDrag() override {}
    void getURL(std::string_view url, std::string_view target) override {
        if (!base::startsWithIgnoringCase(url, "fscommand:")) return;
        // The prefix is 10 characters long, so "fscommand:quit" leaves "quit". The prefix matches
        // in any case, the word "quit" only in lower case; target carries the command's argument.
        std::string command(url.substr(10));
        m_run.commands.emplace_back(command, std::string(target));
        if (command == "quit") m_run.quit = true;
    }
    void toggleQuality() override {}
    void stopSounds() override {}

private:
    Machine& m_vm;
    std::vector<TimelineFrame> m_frames;
    StandaloneRun& m_run;
    ClipObject* m_root;
    std::vector<Value> m_properties;
    int m_current = 1;
    int m_jump = 0;
    bool m_playing = true;
    int m_callDepth = 0;
    const std::uint64_t m_noChildren = 0; // a root without children: names never change
};

// Opens a frame at each ShowFrame and files scripts and labels under the last one opened; a second
// label in a frame replaces the first.
std::vector<TimelineFrame> framesOf(const swf::Movie& movie, int version) {
    std::vector<TimelineFrame> frames(1);
    auto codeOf = [&](std::span<const std::uint8_t> bytes) {
        auto code = std::make_shared<Code>();
        code->bytes.assign(bytes.begin(), bytes.end());
        code->swfVersion = version;
        return std::shared_ptr<const Code>(std::move(code));
    };
    for (const swf::Tag& tag : movie.tags) {
        if (auto* action = tag.as<swf::DoAction>())
            frames.back().actions.push_back(codeOf(action->actions));
        if (auto* init = tag.as<swf::DoInitAction>())
            frames.back().initActions.push_back(codeOf(init->actions));
        if (auto* label = tag.as<swf::FrameLabel>()) frames.back().label = label->name;
        if (tag.tagCode() == swf::TagCode::ShowFrame) frames.emplace_back();
    }
    // The last ShowFrame leaves an entry behind it: two ShowFrames make three entries, and the
    // third is dropped unless scripts follow.
    if (frames.size() > 1 && frames.back().actions.empty() && frames.back().initActions.empty())
        frames.pop_back();
    return frames;
}

StandaloneRun play(std::vector<TimelineFrame> frames, int version, const Limits& limits,
                   int maxFrames) {
    // Declared before the machine and the timeline because both keep references to it, the machine
    // through its trace callback.
    StandaloneRun run;
    Machine::Options options;
    options.swfVersion = version;
    options.limits = limits;
    options.trace = [&run](std::string_view line) { run.trace.emplace_back(line); };
    Machine vm(options);
    RootTimeline timeline(vm, std::move(frames), run);
    vm.setTimelines(&timeline);
    int frame = 1;
    for (int tick = 0; tick < maxFrames && !run.quit; ++tick) {
        timeline.enter(frame);
        timeline.runFrame(frame);
        ++run.framesRun;
        // Timers come before the jump is taken, so a goto made in a callback moves the timeline in
        // this same turn.
        vm.runTimers();
        if (run.quit) break;
        // A jump goes before the playing test, so a goto that also stops still runs its target
        // frame before the loop ends. Otherwise the count goes up and wraps: of 3 frames, 3 is
        // followed by 1.
        if (int jump = timeline.takeJump())
            frame = jump;
        else if (timeline.playing())
            frame = frame >= timeline.total() ? 1 : frame + 1;
        else
            break; // a stopped timeline runs no more actions
    }
    // The timeline is destroyed before the machine, being declared after it, so the machine must
    // let go of the pointer first.
    vm.setTimelines(nullptr);
    return run;
}

} // namespace

StandaloneRun runMovieScripts(const swf::Movie& movie, const StandaloneOptions& options) {
    int version = options.swfVersion ? options.swfVersion : movie.header.version;
    return play(framesOf(movie, version), version, options.limits, options.maxFrames);
}

StandaloneRun runActionBlock(std::span<const std::uint8_t> actions, int swfVersion) {
    std::vector<TimelineFrame> frames(1);
    auto code = std::make_shared<Code>();
    code->bytes.assign(actions.begin(), actions.end());
    code->swfVersion = swfVersion;
    frames[0].actions.push_back(std::move(code));
    return play(std::move(frames), swfVersion, Limits{}, 1);
}

} // namespace avm1
