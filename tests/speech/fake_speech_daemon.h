// A stand-in for the speech-dispatcher daemon on a private Unix socket, speaking just enough of
// its text protocol for one client at a time. It records the commands and texts it receives and
// can be told to misbehave the ways a real daemon might: never answer, greet late, keep a client
// waiting, or hang up.
#pragma once

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zanto::testing {

class FakeSpeechDaemon {
public:
    enum class Behaviour {
        answers,            // answers every command at once
        never_answers,      // reads everything, answers nothing
        holds_speech,       // greets, then keeps texts unanswered until released
        greets_on_release,  // answers nothing, the greeting included, until released
        hangs_up_on_client, // greets, then closes the connection
    };

    // How long a test waits for the daemon to see something before it counts as never seen.
    static constexpr std::chrono::seconds PATIENCE{10};

    explicit FakeSpeechDaemon(Behaviour behaviour) : behaviour_(behaviour) {
        char folder[] = "/tmp/zanto-speechd-XXXXXX";
        if (mkdtemp(folder) == nullptr || pipe(wake_) != 0) {
            throw std::runtime_error("cannot set up the fake speech daemon");
        }
        folder_ = folder;
        listen_on(socket_path());
        server_ = std::thread([this] { serve(); });
    }

    ~FakeSpeechDaemon() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        server_.join();
        for (int fd : {listener_, client_, wake_[0], wake_[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        std::filesystem::remove_all(folder_);
    }

    std::string socket_path() const { return folder_ + "/speechd.sock"; }

    // Everything received so far: command lines in upper case, and each spoken text as "SPEAK
    // <text>".
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Only what concerns speech: each text as "SPEAK <text>" and each "CANCEL SELF".
    std::vector<std::string> speech() {
        std::vector<std::string> speech;
        for (const std::string &entry : received()) {
            if (is_speech(entry)) {
                speech.push_back(entry);
            }
        }
        return speech;
    }
    // Waits until at least count speech entries have been received; false when they never come.
    bool await_speech(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, PATIENCE, [&] { return speech_count_ >= count; });
    }
    // Waits until the client's connection is gone, closed by either side.
    bool await_hang_up() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, PATIENCE, [&] { return hung_up_; });
    }
    // Answers everything held so far, and all that comes later at once.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake();
    }

private:
    void listen_on(const std::string &path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
    }

    void wake() {
        const char byte = 0;
        [[maybe_unused]] ssize_t written = write(wake_[1], &byte, 1);
    }

    void serve() {
        while (true) {
            pollfd watched[] = {
                {wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {client_, POLLIN, 0}};
            poll(watched, 3, -1);
            if (watched[0].revents != 0) {
                char bytes[16];
                [[maybe_unused]] ssize_t drained = read(wake_[0], bytes, sizeof bytes);
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    return;
                }
                answer_held();
            }
            if (client_ < 0 && watched[1].revents != 0) {
                client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            }
            if (client_ >= 0 && watched[2].revents != 0) {
                read_client();
            }
        }
    }

    void read_client() {
        char bytes[4096];
        const ssize_t count = read(client_, bytes, sizeof bytes);
        if (count <= 0) {
            drop_client();
            return;
        }
        pending_.append(bytes, static_cast<std::size_t>(count));
        for (std::size_t end; client_ >= 0 && (end = pending_.find("\r\n")) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 2);
            handle(line);
        }
    }

    void handle(const std::string &received_line) {
        if (receiving_text_) {
            take_text_line(received_line);
            return;
        }
        const std::string line = upper_case(received_line);
        if (line != "SPEAK") {
            record(line); // a text is recorded whole once it has arrived
        }
        if (behaviour_ == Behaviour::never_answers) {
            return;
        }
        if (line == "SPEAK") {
            receiving_text_ = true;
            reply("230 OK RECEIVING DATA");
        } else if (line.starts_with("CANCEL")) {
            reply("210 OK CANCELED");
        } else if (line == "QUIT") {
            reply("231 HAPPY HACKING");
        } else {
            reply("208 OK SET");
        }
        if (behaviour_ == Behaviour::hangs_up_on_client &&
            line.starts_with("SET SELF CLIENT_NAME")) {
            drop_client();
        }
    }

    // Commands are not case-sensitive; they are recorded in upper case.
    static std::string upper_case(std::string line) {
        for (char &letter : line) {
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        }
        return line;
    }

    // Text arrives line by line up to a lone dot; a leading dot of a line is doubled.
    void take_text_line(const std::string &line) {
        if (line != ".") {
            text_ += (text_.empty() ? "" : "\n") + (line.starts_with("..") ? line.substr(1) : line);
            return;
        }
        receiving_text_ = false;
        record("SPEAK " + text_);
        text_.clear();
        std::lock_guard lock(mutex_);
        ++messages_;
        if (behaviour_ == Behaviour::holds_speech && !released_) {
            ++held_;
        } else {
            reply_queued(messages_);
        }
    }

    void answer_held() {
        if (!released_) {
            return;
        }
        replies_released_ = true;
        for (; held_ > 0; --held_) {
            reply_queued(messages_ - held_ + 1);
        }
        for (const std::string &answer : held_replies_) {
            send_reply(answer);
        }
        held_replies_.clear();
    }

    void reply_queued(int message_id) {
        reply("225-" + std::to_string(message_id) + "\r\n225 OK MESSAGE QUEUED");
    }

    void reply(const std::string &answer) {
        if (behaviour_ == Behaviour::greets_on_release && !replies_released_) {
            held_replies_.push_back(answer);
            return;
        }
        send_reply(answer);
    }

    void send_reply(const std::string &answer) {
        if (client_ < 0) {
            return;
        }
        const std::string bytes = answer + "\r\n";
        [[maybe_unused]] ssize_t written = send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    static bool is_speech(const std::string &entry) {
        return entry.starts_with("SPEAK") || entry.starts_with("CANCEL");
    }

    void record(const std::string &entry) {
        std::lock_guard lock(mutex_);
        received_.push_back(entry);
        speech_count_ += is_speech(entry) ? 1 : 0;
        changed_.notify_all();
    }

    void drop_client() {
        close(client_);
        client_ = -1;
        pending_.clear();
        receiving_text_ = false;
        text_.clear();
        std::lock_guard lock(mutex_);
        hung_up_ = true;
        changed_.notify_all();
    }

    const Behaviour behaviour_;
    std::string folder_;     // private folder holding the socket
    int listener_ = -1;      // listening socket
    int client_ = -1;        // the one connected client, if any
    int wake_[2] = {-1, -1}; // self-pipe that wakes the server for release and stop
    std::thread server_;     // reads and answers the client

    // Server thread only.
    std::string pending_;                   // bytes received but not yet a whole line
    bool receiving_text_ = false;           // inside SPEAK's text
    std::string text_;                      // the text received so far
    bool replies_released_ = false;         // released_ as the server has seen it
    std::vector<std::string> held_replies_; // answers kept back until released, in order

    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::vector<std::string> received_; // commands and texts in order of arrival
    std::size_t speech_count_ = 0;      // how many of them concern speech
    bool hung_up_ = false;              // the client's connection is gone
    bool released_ = false;             // held texts may be answered
    bool stopping_ = false;             // the test is over
    int messages_ = 0;                  // texts received, which number them
    int held_ = 0;                      // texts still waiting for their answer
};

} // namespace zanto::testing
