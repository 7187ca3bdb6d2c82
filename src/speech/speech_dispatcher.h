// Speech through speech-dispatcher, the service that Linux screen readers speak through. The
// client library is loaded and the connection made once, on the output's own worker thread,
// while the game goes on starting: texts spoken before the daemon has greeted wait for it, and
// when it cannot be reached the output falls silent for good. A daemon can keep a client waiting
// for its reply, so every exchange with it runs on that worker and neither speaking nor quitting
// waits for the daemon.
#pragma once

#include "speech/speech_output.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zanto {

struct SpeechDispatcherSettings {
    // The daemon's Unix socket. Empty means the user's usual address (SPEECHD_ADDRESS or the
    // per-user default), where a daemon is started on demand when none runs yet and
    // daemon_program is installed.
    std::string socket_path;
    // How long closing waits for the daemon to take the last cancel before cutting it off. A
    // daemon that is alive answers in well under a millisecond.
    std::chrono::milliseconds close_limit{100};
    // Told, once and on the worker thread, when a daemon that was speaking for the game goes
    // away during play. May be empty.
    std::function<void(const std::string &)> report = nullptr;
    // Where speech-dispatcher's program is installed: libspeechd starts a daemon from there.
    std::string daemon_program = "/usr/bin/speech-dispatcher";
};

class SpeechDispatcherOutput final : public SpeechOutput {
public:
    // Most texts that may wait for the worker at once; later ones are refused.
    static constexpr std::size_t WAITING_LIMIT = 8;

    // Starts connecting to the daemon on the worker and returns at once.
    explicit SpeechDispatcherOutput(SpeechDispatcherSettings settings = {});
    // Silences what this game is still saying, closes the connection and ends the worker;
    // cuts off a daemon that does not answer within the close limit. A worker still waiting
    // for the daemon's greeting has said nothing yet: it is left to finish on its own.
    ~SpeechDispatcherOutput() override;
    SpeechDispatcherOutput(const SpeechDispatcherOutput &) = delete;
    SpeechDispatcherOutput &operator=(const SpeechDispatcherOutput &) = delete;

    // True while the connection is being made or is open.
    bool can_speak() const override;
    // Leaves the text for the worker and returns at once; before the daemon has greeted, it
    // waits for the greeting. Interrupting drops the texts still waiting and has the daemon
    // cancel this game's speech first. False when silent, when the text is empty or when too
    // many texts wait already.
    bool speak(const std::string &text, bool interrupt) override;

private:
    struct Mailbox;

    std::shared_ptr<Mailbox> mailbox_;      // shared with the worker, which may outlive this
    std::thread worker_;                    // the only thread that talks to the daemon
    std::chrono::milliseconds close_limit_; // patience with the worker when closing
};

} // namespace zanto
