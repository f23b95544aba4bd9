#include "component/movie_opening.h"

#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace control {

// What the opening's thread, the session's callbacks and the owner share. The session keeps it
// for its whole life, through the callbacks it was given.
struct MovieOpening::Relay : std::enable_shared_from_this<Relay> {
    Relay(SessionCallbacks owner, QObject* context)
        : owner(std::move(owner))
        , context(context) {}

    const SessionCallbacks owner;
    QObject* const context;
    const std::thread::id ownerThread = std::this_thread::get_id();

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;         // the opening's thread has finished its work
    bool givenUp = false;      // the owner will not take the session
    bool questionOpen = false; // a script waits for the answer to its question
    bool asking = false;       // the owner is asking it now
    std::optional<SlowScriptAnswer> answer;
    std::optional<QSizeF> viewSize; // the owner's latest word on the view's size

    // Filled by the opening's thread until `done`; the owner reads it after joining that thread.
    Opened opened;
    // Set by the owner once it has joined the opening's thread: the session's calls are the
    // owner's from then on, and they come on the owner's thread.
    bool handedOver = false;

    SlowScriptAnswer askOwner() {
        return owner.onSlowScript ? owner.onSlowScript() : SlowScriptAnswer::StopScript;
    }

    // On the opening's thread: the question goes to the owner's thread, and the script waits.
    SlowScriptAnswer ask() {
        if (std::this_thread::get_id() == ownerThread) return askOwner();
        std::unique_lock lock(mutex);
        if (givenUp) return SlowScriptAnswer::StopScript;
        questionOpen = true;
        answer.reset();
        changed.notify_all(); // an owner waiting in take() asks it from there
        QMetaObject::invokeMethod(
            context, [self = shared_from_this()] { self->answerQuestion(); }, Qt::QueuedConnection);
        changed.wait(lock, [this] { return answer.has_value() || givenUp; });
        questionOpen = false;
        return std::exchange(answer, std::nullopt).value_or(SlowScriptAnswer::StopScript);
    }

    // On the owner's thread: asks the open question, if it is still open and nobody asks it yet.
    void answerQuestion() {
        {
            std::lock_guard lock(mutex);
            if (!questionOpen || answer || asking) return;
            asking = true;
        }
        const SlowScriptAnswer given = askOwner();
        std::lock_guard lock(mutex);
        asking = false;
        answer = given;
        changed.notify_all();
    }

    SessionCallbacks forSession() {
        SessionCallbacks callbacks;
        callbacks.movieFolder = owner.movieFolder;
        callbacks.onUrlRequest = [self = shared_from_this()](const std::string& url,
                                                             const std::string& target) {
            if (!self->handedOver)
                self->opened.urlRequests.emplace_back(url, target);
            else if (self->owner.onUrlRequest)
                self->owner.onUrlRequest(url, target);
        };
        callbacks.onStageSettings = [self = shared_from_this()](const StageSettings& stage) {
            if (!self->handedOver)
                self->opened.stage = stage;
            else if (self->owner.onStageSettings)
                self->owner.onStageSettings(stage);
        };
        callbacks.onSlowScript = [self = shared_from_this()] {
            return self->handedOver ? self->askOwner() : self->ask();
        };
        return callbacks;
    }

    // The opening's work: read, open, and draw the first frame at the view's latest size when
    // that is a whole number of pixels. A movie given up meanwhile goes no further than the step
    // under way (a host that names one movie and then another at once waits for little).
    void openMovie(const SessionOpener& open, const MovieReader& read) {
        try {
            auto bytes = read();
            if (!bytes) return;
            {
                std::lock_guard lock(mutex);
                if (givenUp) return;
            }
            auto session =
                open(std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
                     opened.view, forSession());
            if (!session) return;
            opened.session = std::move(*session);
            std::optional<QSizeF> latest;
            {
                std::lock_guard lock(mutex);
                if (givenUp) return;
                latest = viewSize;
            }
            if (latest && *latest != opened.view.size) {
                opened.view.size = *latest;
                opened.session->setViewSize(*latest);
            }
            const QSize pixels = opened.view.size.toSize();
            if (QSizeF(pixels) == opened.view.size) opened.session->drawAhead(pixels);
        } catch (...) {
            // Out of memory or the like: no movie, as for one that cannot be read.
            opened.session.reset();
        }
    }
};

MovieOpening::MovieOpening(SessionOpener open, MovieReader read, ViewSettings view,
                           SessionCallbacks owner, QObject* context, std::function<void()> finished)
    : m_relay(std::make_shared<Relay>(std::move(owner), context)) {
    m_relay->opened.view = std::move(view);
    auto work = [relay = m_relay, open = std::move(open), read = std::move(read)] {
        relay->openMovie(open, read);
        {
            std::lock_guard lock(relay->mutex);
            relay->done = true;
        }
        relay->changed.notify_all();
    };
    auto tellOwner = [context, finished = std::move(finished)] {
        if (finished) QMetaObject::invokeMethod(context, finished, Qt::QueuedConnection);
    };
    // Shared, so that the work is still here when no thread can be started for it.
    auto job = std::make_shared<std::function<void()>>(std::move(work));
    try {
        m_thread = std::thread([job, tellOwner] {
            (*job)();
            tellOwner();
        });
    } catch (const std::system_error&) {
        // No thread to spare: the owner opens the movie itself when it takes it, on the next
        // turn of its loop at the latest.
        m_inlineWork = std::move(*job);
        tellOwner();
    }
}

MovieOpening::~MovieOpening() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_relay->mutex);
            m_relay->givenUp = true;
        }
        m_relay->changed.notify_all();
        m_thread.join();
    }
    // The session not taken holds the relay through its callbacks.
    m_relay->opened = {};
}

void MovieOpening::setViewSize(QSizeF size) {
    std::lock_guard lock(m_relay->mutex);
    m_relay->viewSize = size;
}

MovieOpening::Opened MovieOpening::take() {
    if (m_inlineWork) std::exchange(m_inlineWork, {})();
    if (m_thread.joinable()) {
        std::unique_lock lock(m_relay->mutex);
        while (!m_relay->done) {
            m_relay->changed.wait(lock, [this] {
                return m_relay->done ||
                       (m_relay->questionOpen && !m_relay->answer && !m_relay->asking);
            });
            if (m_relay->done) break;
            lock.unlock();
            m_relay->answerQuestion();
            lock.lock();
        }
        lock.unlock();
        m_thread.join();
    }
    m_relay->handedOver = true;
    return std::exchange(m_relay->opened, {});
}

} // namespace control
