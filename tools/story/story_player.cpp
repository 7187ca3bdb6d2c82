/*
 * Turns one command line into at most one engine move, or into a refusal. run splits the line into
 * a word and the rest, sends intercept, connect, save and load on with their argument, and checks
 * that the other known words came bare. Each handler checks the player's own state first: the open
 * switchboard, the blocked flag, and the engine's game_over and queued hijack. It returns through
 * refuse, marking the Reply not ok, before it calls engine_.make_move. A switchboard opened by an
 * interception or a hijack stays in switchboard_ until connect, cancel, reset or load clears it,
 * and while it is open busy refuses intercept and hijack.
 */
#include "story_player.h"

#include "files/save_file.h"
#include "text/text.h"

#include <set>
#include <utility>

namespace zanto::story {
namespace {

// The game's status message for an accepted interception that offers no connection.
constexpr const char *NO_CONNECTIONS_MESSAGE = "No valid connections are available yet.";

std::string trimmed(const std::string &text) {
    return std::string(trim_space(text));
}

// The command word and the rest of the line.
std::pair<std::string, std::string> split_command(const std::string &line) {
    // Example: "intercept  3 " trims to "intercept  3", the gap is at 9, and the result is
    // {"intercept", "3"}. A line with no blank, such as "state", gives an empty argument, and an
    // empty line gives an empty word that run refuses as unknown.
    const std::string text = trimmed(line);
    const size_t gap = text.find_first_of(" \t");
    if (gap == std::string::npos)
        return {text, ""};
    return {text.substr(0, gap), trimmed(text.substr(gap))};
}

// The reply is taken by value, so whatever details the handler had already set (such as "file")
// stay in the refused answer.
Reply refuse(Reply reply, std::string error) {
    reply.ok = false;
    reply.error = std::move(error);
    return reply;
}

// The "outcome" member of a hijack's answer.
const char *outcome_name(MoveEnd end) {
    // Any end other than Switchboard or Blocked is reported as "finished".
    if (end == MoveEnd::Switchboard)
        return "switchboard";
    return end == MoveEnd::Blocked ? "blocked" : "finished";
}

Json connection_name(const Connection &connection) {
    // A connection without a name is given as JSON null, not as an empty string.
    return connection.name ? Json(*connection.name) : Json(nullptr);
}

} // namespace

const std::vector<std::string> &command_summary() {
    static const std::vector<std::string> summary = {
        "state            show the story state",
        "intercept P      accept the interception of the active signal with path id P",
        "cancel           leave the open switchboard",
        "hijack           play the queued radio hijack",
        "connect I        confirm connection I of the open switchboard",
        "reset            start a new story",
        "save FILE        write the story to a save file, as the game does",
        "load FILE        continue the story of a save file, as the game does",
        "help             list the commands",
        "quit             stop (so does the end of the input)"};
    return summary;
}

StoryPlayer::StoryPlayer(const GameData &data) : data_(data), engine_(data) {}

Reply StoryPlayer::run(const std::string &line) {
    const auto [word, argument] = split_command(line);
    Reply reply;
    reply.command = word;
    if (word == "intercept")
        return intercept(reply, argument);
    if (word == "connect")
        return connect(reply, argument);
    if (word == "save")
        return save(reply, argument);
    if (word == "load")
        return load(reply, argument);
    // Words that must come without an argument. "state" makes no move and falls through to the
    // final return.
    static const std::set<std::string> plain = {"state", "cancel", "hijack",
                                                "reset", "help",   "quit"};
    if (plain.count(word) == 0)
        return refuse(reply, "unknown command \"" + word + "\" (help lists the commands)");
    // The argument check covers only these plain words; the four routed above handle their own
    // argument.
    if (!argument.empty())
        return refuse(reply, word + " takes no argument");
    if (word == "cancel")
        return cancel(reply);
    if (word == "hijack")
        return hijack(reply);
    if (word == "reset")
        return reset(reply);
    if (word == "help")
        return help(reply);
    if (word == "quit")
        return quit(reply);
    return reply; // state: the answer carries it
}

// The reasons are tried in order and only the first is reported, so a blocked story that is also
// over reports the block.
std::optional<std::string> StoryPlayer::busy() const {
    if (blocked_)
        return "the story is blocked: the hijack lists connections but none is eligible "
               "(reset or load a save)";
    if (switchboard_)
        return "a switchboard is open: connect or cancel first";
    if (engine_.state().game_over)
        return "the story is over (reset or load a save)";
    return std::nullopt;
}

// A linear search of the engine's active signals that returns the first one with the path id.
const Signal *StoryPlayer::active_signal(int64_t path_id) const {
    for (const Signal *signal : engine_.state().active)
        if (signal->path_id == path_id)
            return signal;
    return nullptr;
}

Reply StoryPlayer::intercept(Reply reply, const std::string &argument) {
    // A bad path id is refused before the state checks, so "intercept x" reports the missing id
    // even while a switchboard is open.
    const auto path_id = read_integer(Json(argument));
    if (!path_id)
        return refuse(reply, "intercept needs the path id of an active signal");
    if (auto reason = busy())
        return refuse(reply, *reason);
    // An interception is refused while a hijack waits; the hijack command must play it first.
    if (engine_.state().queued_hijack != nullptr)
        return refuse(reply, "a radio hijack is queued: play it with hijack first");
    const Signal *signal = active_signal(*path_id);
    if (signal == nullptr)
        return refuse(reply, "no active signal has path id " + std::to_string(*path_id));
    reply.signal = signal;
    reply.details["signal"] = signal->path_id;
    MoveResult accepted = engine_.make_move({MoveKind::Intercept, signal});
    // If the move did not open a switchboard, the interception still happened, and the answer
    // carries the game's status message instead of a switchboard.
    if (accepted.end != MoveEnd::Switchboard) {
        reply.details["status"] = NO_CONNECTIONS_MESSAGE;
        return reply;
    }
    open_switchboard(*signal, std::move(accepted.offered), reply);
    return reply;
}

Reply StoryPlayer::cancel(Reply reply) {
    if (!switchboard_)
        return refuse(reply, "no switchboard is open");
    // The signal is read out before switchboard_ is cleared, and the Leave move comes after it is
    // cleared.
    const Signal &signal = *switchboard_->signal;
    switchboard_.reset();
    reply.signal = &signal;
    reply.details["signal"] = signal.path_id;
    engine_.make_move({MoveKind::Leave, &signal});
    // Only a hijack signal is played again; leaving any other switchboard ends the command here.
    if (!signal.hijack)
        return reply;
    // A hijack stays queued, so the game starts its broadcast again at once.
    reply.details["restarted"] = true;
    play_hijack(reply);
    return reply;
}

Reply StoryPlayer::hijack(Reply reply) {
    if (auto reason = busy())
        return refuse(reply, *reason);
    if (engine_.state().queued_hijack == nullptr)
        return refuse(reply, "no radio hijack is queued");
    play_hijack(reply);
    return reply;
}

// Expects the engine's queued_hijack to be set: hijack checks this, and cancel relies on the
// hijack staying queued after Leave.
void StoryPlayer::play_hijack(Reply &reply) {
    const Signal &hijack = *engine_.state().queued_hijack;
    reply.signal = &hijack;
    reply.details["signal"] = hijack.path_id;
    MoveResult heard = engine_.make_move({MoveKind::Hijack, &hijack});
    reply.details["outcome"] = outcome_name(heard.end);
    // Every playback rewrites blocked_, so a hijack that finishes or opens a switchboard clears an
    // earlier block.
    blocked_ = heard.end == MoveEnd::Blocked;
    if (heard.end == MoveEnd::Switchboard)
        open_switchboard(hijack, std::move(heard.offered), reply);
}

void StoryPlayer::open_switchboard(const Signal &signal, std::vector<const Connection *> offered,
                                   Reply &reply) {
    // The copies are what the game's switchboard shows, and the preferred index is chosen among
    // them. The stored pointers are kept alongside, so that connect can pass the engine the
    // connection at the same index.
    std::vector<Connection> connections = StoryEngine::offered_copies(signal, offered);
    const size_t preferred = StoryEngine::preferred_index(signal, connections);
    reply.details["preferred"] = preferred;
    switchboard_ = Switchboard{&signal, std::move(offered), std::move(connections), preferred};
}

Reply StoryPlayer::connect(Reply reply, const std::string &argument) {
    if (!switchboard_)
        return refuse(reply, "no switchboard is open");
    const auto index = read_integer(Json(argument));
    const size_t count = switchboard_->connections.size();
    // Example: with three connections, "connect 3" or "connect -1" is refused with "(0 to 2)".
    if (!index || *index < 0 || static_cast<uint64_t>(*index) >= count)
        return refuse(reply, "connect needs the index of a connection on the switchboard (0 to " +
                                 std::to_string(count - 1) + ")");
    // The board is taken out and cleared before the move, so the switchboard is closed whatever
    // the move does.
    const Switchboard board = std::move(*switchboard_);
    switchboard_.reset();
    const Connection *connection = board.offered[static_cast<size_t>(*index)];
    reply.signal = board.signal;
    reply.details["signal"] = board.signal->path_id;
    reply.details["connection"] = connection_name(*connection);
    reply.details["hijack"] = board.signal->hijack;
    engine_.make_move({MoveKind::Connect, board.signal, connection});
    return reply;
}

// A fresh story also drops any open switchboard and block; finished_ is left as it is.
Reply StoryPlayer::reset(Reply reply) {
    engine_.reset();
    switchboard_.reset();
    blocked_ = false;
    return reply;
}

Reply StoryPlayer::save(Reply reply, const std::string &file) {
    if (file.empty())
        return refuse(reply, "save needs a file name");
    // Only an open switchboard or a block stops a save. A story that is over, or one with a hijack
    // queued, can still be saved.
    if (switchboard_ || blocked_)
        return refuse(reply, "the game saves only between transmissions, never with a switchboard "
                             "open or the story blocked");
    reply.details["file"] = file;
    // write_save_file reports a failure as a message, which becomes the refusal; the "file" detail
    // set above stays in it.
    if (auto message = write_save_file(file, engine_.to_save()))
        return refuse(reply, *message);
    return reply;
}

Reply StoryPlayer::load(Reply reply, const std::string &file) {
    if (file.empty())
        return refuse(reply, "load needs a file name");
    reply.details["file"] = file;
    // The save is read against the engine's own game data; on failure the reply carries the
    // reader's failure text and the story is left as it was.
    const SaveRead read = read_save_file(file, engine_.data);
    if (!read.record)
        return refuse(reply, read.failure);
    engine_.load_save(*read.record);
    // Like reset, a load drops the switchboard and the block, which belong to the screen rather
    // than to the save.
    switchboard_.reset();
    blocked_ = false;
    return reply;
}

Reply StoryPlayer::help(Reply reply) {
    reply.details["commands"] = command_summary();
    return reply;
}

Reply StoryPlayer::quit(Reply reply) {
    // Only sets the flag; the caller must check finished() to stop.
    finished_ = true;
    return reply;
}

} // namespace zanto::story
