/*
 * Sessions made by the opener keep a reference to one shared state and hold no movie data of their
 * own, so a test sets that state up before opening and reads it back after a session is gone.
 * Opening a session copies the file's bytes and moves the component's callbacks into the state,
 * through which the test can then call the component as a movie would. Calls from the component go
 * the other way: they change plain fields or append a line to a log, and answers follow from
 * simple rules on the arguments or from values the test has set.
 */
#pragma once
// A stand-in for the engine's movie sessions: a "movie" is any file that starts with "FWS"; the
// frame rate is its fourth byte. Sessions record what the component asks of them in one state
// that outlives them, and let a test play the movie's side (URL requests, focus order,
// selections).

#include "component/movie_session.h"
#include "engine/display/host_calls.h"
#include "engine/display/input.h"
#include "qt_application.h"

#include <QPainter>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace control_test {

struct FakeMovieState {
    std::vector<std::string> calls;
    std::vector<std::uint8_t> loadedBytes;
    // A count and not a flag, because sessions over the same state may overlap: going from 1 to 2
    // and back to 1, loaded() stays true throughout.
    int openSessions = 0;
    bool loaded() const { return openSessions > 0; }
    bool playing = false;
    bool loop = true;
    int frame = 0;
    int frames = 10;
    double rate = 12;
    int advances = 0;
    int draws = 0;
    control::ViewSettings view;
    std::string text;      // what typing produced
    std::string selection; // what copy gives
    int focusable = 2;     // objects Tab moves through
    // Index of the object holding the focus, from 0 to focusable - 1; -1 means none.
    int focused = -1;
    control::UrlRequestHandler urlHandler;
    std::string firstFrameRequest; // a URL the movie's first frame asks for as it opens
    std::vector<display::AccessibleNode> accessible;
    bool accessibilityActive = false;
    // The component's question about a slow script; with `slowFrames` each frame tick runs a
    // script that passes the time limit once, and the answers are kept.
    std::function<control::SlowScriptAnswer()> askAboutSlowScript;
    bool slowFrames = false;
    bool slowFirstFrame = false; // the first frame's script passes the limit as the movie opens
    // Atomic so that a test on one thread can watch it while the constructor is held up in the
    // question on another.
    std::atomic<bool> firstFrameAsking = false; // that script is asking now
    std::vector<control::SlowScriptAnswer> answers;
    std::thread::id openedOn; // the thread the last session was opened on
    // What the movie's scripts would call when they change the stage settings, and the view's
    // size the component last gave.
    std::function<void(const control::StageSettings&)> stageSettingsChanged;
    QSizeF viewSize;
};

class FakeSession final : public control::MovieSession,
                          public display::HostCalls,
                          public display::WindowInput {
public:
    // Only playing, frame, rate, view, the loaded bytes, the callbacks and the thread are set
    // afresh here; the log, text, counters and loop setting carry over from earlier sessions on
    // the same state.
    FakeSession(FakeMovieState& state, std::span<const std::uint8_t> file,
                const control::ViewSettings& view, control::SessionCallbacks callbacks)
        : m(state) {
        ++m.openSessions;
        m.loadedBytes.assign(file.begin(), file.end());
        m.playing = true;
        m.frame = 0;
        // Needs at least four bytes, which the opener checks first: "FWS" followed by a byte of 24
        // gives 24 frames a second.
        m.rate = file[3];
        m.view = view;
        m.urlHandler = std::move(callbacks.onUrlRequest);
        m.askAboutSlowScript = std::move(callbacks.onSlowScript);
        m.stageSettingsChanged = std::move(callbacks.onStageSettings);
        m.openedOn = std::this_thread::get_id();
        // Runs inside the constructor, so the component gets this request before the opener has
        // returned the session to it. The handler must already be in the state by now, and must
        // not be empty when a request is set.
        if (!m.firstFrameRequest.empty()) m.urlHandler(m.firstFrameRequest, "");
        if (m.slowFirstFrame) {
            // Raised before the question and lowered after the answer is stored, so the flag
            // covers the whole time the callback takes.
            m.firstFrameAsking = true;
            m.answers.push_back(m.askAboutSlowScript());
            m.firstFrameAsking = false;
        }
    }
    ~FakeSession() override {
        --m.openSessions;
        m.urlHandler = nullptr;
        m.askAboutSlowScript = nullptr;
        m.stageSettingsChanged = nullptr;
    }

    // Opens sessions over `state`.
    static control::SessionOpener opener(FakeMovieState& state) {
        // The lambda captures the state by reference, so the state must outlive both the opener
        // and the sessions made from it.
        return [&state](std::shared_ptr<const std::vector<std::uint8_t>> shared,
                        const control::ViewSettings& view, control::SessionCallbacks callbacks)
                   -> engine::Result<std::unique_ptr<control::MovieSession>> {
            const std::vector<std::uint8_t>& file = *shared;
            // The size test comes first so that the indexing after it stays in range; a file of
            // just "FWS" is refused, since there would be no rate byte.
            if (file.size() < 4 || file[0] != 'F' || file[1] != 'W' || file[2] != 'S')
                return engine::makeError("not a movie");
            return std::unique_ptr<control::MovieSession>(
                std::make_unique<FakeSession>(state, file, view, std::move(callbacks)));
        };
    }

    // control::MovieSession
    double frameRate() const override { return m.rate; }
    int totalFrames() const override { return m.frames; }
    int currentFrame() const override { return m.frame; }
    bool playing() const override { return m.playing; }
    void play() override { m.playing = true; }
    void stop() override { m.playing = false; }
    void gotoFrame(int frame) override { m.frame = frame; }
    void setLoop(bool loop) override { m.loop = loop; }
    void advanceFrame() override {
        // Counts the tick without moving the frame number, so a test sees currentFrame() change
        // through gotoFrame() and not by playback.
        ++m.advances;
        if (m.slowFrames && m.askAboutSlowScript) m.answers.push_back(m.askAboutSlowScript());
    }
    display::HostCalls& hostCalls() override { return *this; }
    void setView(const control::ViewSettings& view) override { m.view = view; }
    void setViewSize(QSizeF size) override { m.viewSize = size; }
    void draw(QPainter& painter, QSizeF) override {
        ++m.draws;
        painter.fillRect(0, 0, 2, 2, Qt::blue);
    }
    void drawAhead(QSize) override {}
    bool needsRedraw() const override { return false; }
    display::Point toStage(QPointF at, QSizeF) const override { return {at.x(), at.y()}; }
    display::WindowInput& input() override { return *this; }

    // display::HostCalls
    bool setVariable(std::string_view path, std::string_view value) override {
        // Logged before the path is judged: setting "score" returns false but still leaves its
        // entry.
        m.calls.push_back("setVariable " + std::string(path) + "=" + std::string(value));
        return path.starts_with("_level0.");
    }
    std::optional<std::string> getVariable(std::string_view path) override {
        if (!path.starts_with("_level0.")) return std::nullopt;
        // Built from the path alone, so a value given to setVariable() is not read back here.
        return "value of " + std::string(path);
    }
    bool setProperty(std::string_view target, int property, std::string_view value) override {
        m.calls.push_back("setProperty " + std::string(target) + " " + std::to_string(property) +
                          "=" + std::string(value));
        // No dot in the prefix, unlike for variables, so that "_level0" itself is a valid target.
        return target.starts_with("_level0");
    }
    std::optional<std::string> getProperty(std::string_view target, int property) override {
        if (!target.starts_with("_level0")) return std::nullopt;
        // Property 5 reads as "50", which lets a test tell which number got through.
        return std::to_string(property * 10);
    }
    bool gotoFrameOf(std::string_view, int) override { return true; }
    bool gotoLabelOf(std::string_view, std::string_view) override { return true; }
    bool callFrameOf(std::string_view, int) override { return false; }
    bool callLabelOf(std::string_view, std::string_view) override { return false; }
    bool playTarget(std::string_view) override { return true; }
    bool stopTarget(std::string_view) override { return true; }

    QRectF toView(const display::Rect& stage, QSizeF) const override {
        return stage.empty() ? QRectF()
                             : QRectF(stage.xMin, stage.yMin, stage.width(), stage.height());
    }
    std::vector<display::AccessibleNode> accessibility() override { return m.accessible; }
    bool accessibleDefaultAction(const display::DisplayObject*, int part) override {
        m.calls.push_back("accessibleDefaultAction " + std::to_string(part));
        return true;
    }
    void setAccessibilityActive(bool active) override { m.accessibilityActive = active; }

    // display::WindowInput
    void mouseMove(display::Point) override {}
    void mouseDown(display::Point at) override {
        // toStage() passes positions through unscaled, so these are view coordinates cut to whole
        // numbers: 12.7 is logged as 12.
        m.calls.push_back("mouseDown " + std::to_string(int(at.x)) + "," +
                          std::to_string(int(at.y)));
    }
    void mouseUp(display::Point) override { m.calls.push_back("mouseUp"); }
    void mouseLeave() override {}
    void mouseWheel(int steps) override { m.calls.push_back("wheel " + std::to_string(steps)); }
    void keyDown(const display::KeyEvent& event) override {
        m.calls.push_back("keyDown " + std::to_string(event.code) + (event.shift ? " shift" : ""));
    }
    void keyUp(const display::KeyEvent&) override {}
    void textInput(std::string_view utf8) override { m.text += utf8; }
    bool focusIn(FocusEntry entry) override {
        m.calls.push_back("focusIn");
        // Entry by other means than tabbing keeps the earlier position, which focusOut() leaves
        // untouched, and reports whether there is one.
        if (entry != FocusEntry::Tab && entry != FocusEntry::Backtab) return m.focused >= 0;
        m.focused = -1;
        return tabFocus(entry == FocusEntry::Backtab);
    }
    void focusOut() override { m.calls.push_back("focusOut"); }
    bool tabFocus(bool backwards) override {
        m.focused += backwards ? -1 : 1;
        // With two objects, tabbing forwards from -1 gives 0, then 1, both true; the third step
        // reaches 2, resets to -1 and returns false, meaning that the focus leaves the movie.
        if (m.focused < 0 || m.focused >= m.focusable) {
            m.focused = -1;
            return false;
        }
        return true;
    }
    std::string copySelection() const override { return m.selection; }
    // Hands over the selection and empties it in one step, so a second cut gives an empty string.
    std::string cutSelection() override { return std::exchange(m.selection, ""); }
    void paste(std::string_view utf8) override { m.text += utf8; }
    void selectAll() override { m.calls.push_back("selectAll"); }
    display::Cursor cursor() const override { return display::Cursor::Arrow; }

private:
    FakeMovieState& m;
};

} // namespace control_test
