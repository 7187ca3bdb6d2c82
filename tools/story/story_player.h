// A story played without a screen. Each command of the author's tool makes one of the engine's
// moves, which run the transactions in the same order as the game's interception, switchboard
// and playback flows, and answers with a Reply; a command that does not fit the moment is
// refused and changes nothing.
#pragma once

#include "engine/story_engine.h"

#include <optional>
#include <string>
#include <vector>

namespace zanto::story {

// The switchboard that is open: whose it is and the connections the engine offered.
struct Switchboard {
    const Signal *signal = nullptr;
    std::vector<const Connection *> offered; // the stored connections
    std::vector<Connection> connections;     // their copies, as the game's switchboard shows them
    size_t preferred = 0;                    // the connection the game selects first
};

// What one command did.
struct Reply {
    std::string command;            // the command word as given
    bool ok = true;                 // false: refused, nothing changed
    std::string error;              // why it was refused
    Json details = Json::object();  // what it did, beyond the state
    const Signal *signal = nullptr; // the signal it was about, if any
};

class StoryPlayer {
public:
    // Starts a fresh story on loaded content.
    explicit StoryPlayer(const GameData &data);

    // Runs one command line ("intercept 3", "connect 0", ...).
    Reply run(const std::string &line);

    // Whether "quit" was given.
    bool finished() const { return finished_; }
    const GameData &data() const { return data_; }
    const StoryEngine &engine() const { return engine_; }
    // The open switchboard, or nothing.
    const std::optional<Switchboard> &switchboard() const { return switchboard_; }
    // Whether a hijack lists connections of which none is eligible: the story cannot advance.
    bool blocked() const { return blocked_; }

private:
    Reply intercept(Reply reply, const std::string &argument);
    Reply cancel(Reply reply);
    Reply hijack(Reply reply);
    Reply connect(Reply reply, const std::string &argument);
    Reply reset(Reply reply);
    Reply save(Reply reply, const std::string &file);
    Reply load(Reply reply, const std::string &file);
    Reply help(Reply reply);
    Reply quit(Reply reply);

    // Plays the queued hijack from its start: rewards, then where its broadcast leads.
    void play_hijack(Reply &reply);
    // Opens the switchboard on the offered connections and tells which one is preferred.
    void open_switchboard(const Signal &signal, std::vector<const Connection *> offered,
                          Reply &reply);
    // Why the story cannot take a transaction now, or nothing when it can.
    std::optional<std::string> busy() const;
    const Signal *active_signal(int64_t path_id) const;

    const GameData &data_;
    StoryEngine engine_;
    std::optional<Switchboard> switchboard_; // open switchboard, normal or hijack
    bool blocked_ = false;                   // the blocked screen of a hijack
    bool finished_ = false;                  // "quit" was given
};

// The commands, one line each, as "help" lists them.
const std::vector<std::string> &command_summary();

} // namespace zanto::story
