// Speech through speech-dispatcher, the service that Linux screen readers speak through. The
// connection is made once, when the output is built; when no daemon answers in time the output
// stays silent for good. A daemon can keep a client waiting for its reply, so every exchange
// with it runs on the output's own worker thread and speaking never blocks the caller.
#pragma once

#include "speech/speech_output.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace zanto {

struct SpeechDispatcherSettings {
    // The daemon's Unix socket. Empty means the user's usual address (SPEECHD_ADDRESS or the
    // per-user default), where a daemon is started on demand when none runs yet.
    std::string socket_path;
    // How long building the output waits for the daemon's greeting before going silent.
    std::chrono::milliseconds connect_limit{3000};
    // How long closing waits for the worker before cutting off a daemon that stopped answering.
    std::chrono::milliseconds close_limit{500};
};

class SpeechDispatcherOutput final : public SpeechOutput {
public:
    // Most texts that may wait for the worker at once; later ones are refused.
    static constexpr std::size_t WAITING_LIMIT = 8;

    // Connects to the daemon, waiting no longer than the settings' connect limit.
    explicit SpeechDispatcherOutput(SpeechDispatcherSettings settings = {});
    // Silences what this game is still saying, closes the connection and ends the worker;
    // cuts off a daemon that does not answer within the close limit, and leaves a worker still
    // waiting for the daemon's greeting to finish on its own.
    ~SpeechDispatcherOutput() override;
    SpeechDispatcherOutput(const SpeechDispatcherOutput &) = delete;
    SpeechDispatcherOutput &operator=(const SpeechDispatcherOutput &) = delete;

    // True while the connection made at start-up is still open.
    bool can_speak() const override;
    // Leaves the text for the worker and returns at once. Interrupting drops the texts still
    // waiting and has the daemon cancel this game's speech first. False when silent, when the
    // text is empty or when too many texts wait already.
    bool speak(const std::string &text, bool interrupt) override;

private:
    struct Mailbox;

    std::shared_ptr<Mailbox> mailbox_;      // shared with the worker, which may outlive this
    std::thread worker_;                    // the only thread that talks to the daemon
    std::chrono::milliseconds close_limit_; // patience with the worker when closing
};

} // namespace zanto
