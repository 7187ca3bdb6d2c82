#include "speech/speech_dispatcher.h"

#include "files/shared_library.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libspeechd.h>

// gcc says it builds with AddressSanitizer by __SANITIZE_ADDRESS__, clang 14 by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZANTO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANTO_LEAK_CHECKED 1
#endif
#endif
#ifdef ZANTO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace zanto {

namespace {

constexpr const char *CLIENT_NAME = "zanto";
constexpr const char *CONNECTION_NAME = "screen_reader";

// One text for the daemon, and whether this game's earlier speech must be cancelled first.
struct Utterance {
    std::string text;
    bool cancel_first = false;
};

// speech-dispatcher's client library, opened by the worker when it first connects rather than
// by the loader before the game starts.
struct SpeechLibrary {
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_close) close = nullptr;
};

const SpeechLibrary *load_speech_library() {
    static SpeechLibrary speech; // written once, before any worker can see it
    void *library = open_shared_library("libspeechd.so.2");
    const bool found = library != nullptr && look_up(library, "spd_open2", speech.open) &&
                       look_up(library, "spd_say", speech.say) &&
                       look_up(library, "spd_cancel", speech.cancel) &&
                       look_up(library, "spd_close", speech.close);
    return found ? &speech : nullptr;
}

// The library, loaded by the first worker that asks; null when it cannot be.
const SpeechLibrary *speech_library() {
    static const SpeechLibrary *const loaded = load_speech_library();
    return loaded;
}

// libspeechd writes to its socket with plain write(): once the daemon has gone, a write would
// raise SIGPIPE and end the whole game. On the worker the signal is blocked, so the write just
// fails.
void block_broken_pipe_signal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

SPDConnection *open_connection(const SpeechLibrary &speech, std::string socket_path,
                               const std::string &daemon_program) {
#ifdef ZANTO_LEAK_CHECKED
    // libspeechd leaks strings of its own whenever a connection attempt fails, as it does on
    // every machine without a daemon: the leak checker is not to blame the game for them.
    __lsan::ScopedDisabler library_leaks_overlooked;
#endif
    char *error = nullptr;
    SPDConnection *connection = nullptr;
    if (socket_path.empty()) {
        // To start a daemon libspeechd forks the whole game, a copy of every page table, to
        // run the program: without the program installed, that copy is all it would make.
        const int autospawn = access(daemon_program.c_str(), X_OK) == 0 ? 1 : 0;
        connection = speech.open(CLIENT_NAME, CONNECTION_NAME, nullptr, SPD_MODE_SINGLE, nullptr,
                                 autospawn, &error);
    } else {
        SPDConnectionAddress address{};
        address.method = SPD_METHOD_UNIX_SOCKET;
        address.unix_socket_name = socket_path.data();
        connection = speech.open(CLIENT_NAME, CONNECTION_NAME, nullptr, SPD_MODE_SINGLE, &address,
                                 0, &error);
    }
    std::free(error);
    return connection;
}

// A daemon that rejects one text stays usable; one that hung up does not.
bool still_connected(const SPDConnection *connection) {
    pollfd socket{connection->socket, POLLRDHUP, 0};
    if (poll(&socket, 1, 0) < 0) {
        return false;
    }
    return (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool deliver(const SpeechLibrary &speech, SPDConnection *connection, const Utterance &utterance) {
    if (utterance.cancel_first && speech.cancel(connection) != 0) {
        return false;
    }
    return speech.say(connection, SPD_TEXT, utterance.text.c_str()) >= 0;
}

} // namespace

// What the output and its worker share. Every field is guarded by the mutex.
struct SpeechDispatcherOutput::Mailbox {
    enum class Link { connecting, open, silent };

    explicit Mailbox(std::function<void(const std::string &)> report) : report(std::move(report)) {}

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting; // texts not yet handed to the daemon, oldest first
    bool cancel_first = false;       // the next text must cut off this game's speech
    Link link = Link::connecting;    // state of the connection as the output sees it
    bool closing = false;            // the output is going away; the worker winds up
    bool finished = false;           // the worker has let go of the connection
    int socket = -1; // the connection's socket while open, so a stalled daemon can be cut off
    const std::function<void(const std::string &)> report; // hears of a lost daemon; set once

    // Worker: keeps a fresh connection unless the output is already going away.
    bool adopt(const SPDConnection *connection) {
        std::lock_guard lock(mutex);
        const bool wanted = !closing && connection != nullptr;
        link = wanted ? Link::open : Link::silent;
        socket = wanted ? connection->socket : -1;
        if (!wanted) {
            waiting.clear();
        }
        return wanted;
    }

    bool can_take_texts() {
        std::lock_guard lock(mutex);
        return link != Link::silent;
    }

    bool post(const std::string &text, bool interrupt) {
        std::lock_guard lock(mutex);
        if (link == Link::silent || text.empty()) {
            return false;
        }
        if (interrupt) {
            waiting.clear();
            cancel_first = true;
        } else if (waiting.size() >= WAITING_LIMIT) {
            return false;
        }
        waiting.push_back(text);
        changed.notify_all();
        return true;
    }

    // Worker: the next text to say, or nothing once the output is closing.
    std::optional<Utterance> next() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return closing || !waiting.empty(); });
        if (closing) {
            return std::nullopt;
        }
        Utterance next{std::move(waiting.front()), cancel_first};
        waiting.pop_front();
        cancel_first = false;
        return next;
    }

    // Worker: the daemon went away. Said once, unless the game was cutting it off anyway.
    void lose_connection() {
        bool quitting = false;
        {
            std::lock_guard lock(mutex);
            link = Link::silent;
            waiting.clear();
            quitting = closing;
        }
        if (report && !quitting) {
            report("Speech stopped: speech-dispatcher no longer answers; long texts stay silent");
        }
    }

    // Worker: takes the socket back before the connection is closed and its number reused.
    void withdraw_socket() {
        std::lock_guard lock(mutex);
        socket = -1;
    }

    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }

    // Output: asks the worker to wind up; true when it has not got a connection yet.
    bool close() {
        std::lock_guard lock(mutex);
        closing = true;
        changed.notify_all();
        return link == Link::connecting;
    }

    bool await_finish(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return finished; });
    }

    // Output: ends the worker's wait for a daemon that stopped answering.
    void cut_off() {
        std::lock_guard lock(mutex);
        if (socket >= 0) {
            shutdown(socket, SHUT_RDWR);
        }
    }

    void serve(const SpeechLibrary &speech, SPDConnection *connection) {
        while (const std::optional<Utterance> utterance = next()) {
            if (!deliver(speech, connection, *utterance) && !still_connected(connection)) {
                lose_connection();
                return;
            }
        }
        // Quitting: what this game still has queued or is saying stops with it.
        speech.cancel(connection);
    }

    static void run(std::shared_ptr<Mailbox> mailbox, std::string socket_path,
                    std::string daemon_program) {
        block_broken_pipe_signal();
        const SpeechLibrary *speech = speech_library();
        SPDConnection *connection =
            speech != nullptr ? open_connection(*speech, std::move(socket_path), daemon_program)
                              : nullptr;
        if (mailbox->adopt(connection)) {
            mailbox->serve(*speech, connection);
            mailbox->withdraw_socket();
        }
        if (connection != nullptr) {
            speech->close(connection);
        }
        mailbox->finish();
    }
};

SpeechDispatcherOutput::SpeechDispatcherOutput(SpeechDispatcherSettings settings)
    : mailbox_(std::make_shared<Mailbox>(std::move(settings.report))),
      close_limit_(settings.close_limit) {
    try {
        worker_ = std::thread(Mailbox::run, mailbox_, std::move(settings.socket_path),
                              std::move(settings.daemon_program));
    } catch (const std::system_error &) {
        mailbox_->adopt(nullptr); // no thread to speak on: silent
    }
}

SpeechDispatcherOutput::~SpeechDispatcherOutput() {
    if (!worker_.joinable()) {
        return;
    }
    if (mailbox_->close()) {
        // Still waiting for the daemon to greet us: the worker keeps its share of the mailbox
        // and closes the connection itself whenever the daemon answers.
        worker_.detach();
        return;
    }
    if (!mailbox_->await_finish(close_limit_)) {
        mailbox_->cut_off();
        if (!mailbox_->await_finish(close_limit_)) {
            worker_.detach();
            return;
        }
    }
    worker_.join();
}

bool SpeechDispatcherOutput::can_speak() const {
    return mailbox_->can_take_texts();
}

bool SpeechDispatcherOutput::speak(const std::string &text, bool interrupt) {
    return mailbox_->post(text, interrupt);
}

} // namespace zanto
