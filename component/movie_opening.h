#pragma once
// A movie opened on a thread of its own while the host's window comes up: the file is read, the
// movie decoded, its first frame run, and that frame drawn ahead at the view's size.
//
// The session's scripts reach the component through the opening. Until the session is taken,
// what they ask of the host (getURL and fscommand requests) and the stage settings they change
// are kept and handed over with it, and a script that passes its time limit has its question
// asked on the owner's thread (the one that made the opening) while the script waits. From the
// hand-over on, every call goes straight to the owner's callbacks.

#include "base/result.h"
#include "component/movie_session.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QObject;

namespace control {

// Reads the movie's bytes; runs on the opening's thread.
using MovieReader = std::function<engine::Result<std::vector<std::uint8_t>>()>;

class MovieOpening {
public:
    // What the owner takes: the session (none when the movie could not be read or decoded), with
    // what its first frame asked for on the way.
    struct Opened {
        std::unique_ptr<MovieSession> session;
        std::vector<std::pair<std::string, std::string>> urlRequests; // url, target, in order
        std::optional<StageSettings> stage; // the scripts' last change, if they made one
        ViewSettings view;                  // how the session shows the movie
    };

    // Starts at once, shown through `view`. `owner` receives the session's calls once it is
    // taken, and answers the questions asked before. `context` lives on the owner's thread and
    // outlives the opening; `finished` is called there, on a later turn of its event loop, once
    // the session can be taken without waiting.
    MovieOpening(SessionOpener open, MovieReader read, ViewSettings view, SessionCallbacks owner,
                 QObject* context, std::function<void()> finished);
    // A session not taken is given up: a question its scripts ask from now on is answered
    // StopScript, and the opening waits for its thread.
    ~MovieOpening();
    MovieOpening(const MovieOpening&) = delete;
    MovieOpening& operator=(const MovieOpening&) = delete;

    // The view's size changed while the movie opens (its window came, or moved): the first
    // frame is drawn at the latest size the opening has heard of by then.
    void setViewSize(QSizeF size);

    // Waits for the session, asking the questions its scripts ask meanwhile. On the owner's
    // thread, once, and never from inside the owner's onSlowScript.
    Opened take();

private:
    struct Relay;

    std::shared_ptr<Relay> m_relay;
    std::thread m_thread;
    std::function<void()> m_inlineWork; // the work, when no thread could be started for it
};

} // namespace control
