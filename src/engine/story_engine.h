// One story in progress: which signals are on offer, which radio hijack waits, the tags and
// mask that the player's choices have moved, and the act the story is in. It knows nothing of
// screens or sound: the game calls its operations and reads its state.
#pragma once

#include "engine/content.h"
#include "engine/numbered_rules.h"
#include "engine/signal_gates.h"
#include "engine/story_state.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanto {

// The most signals on offer at once, one per node slot of the field.
inline constexpr size_t ACTIVE_LIMIT = 4;

// Applies a rule operation by its index: 0 equal, 1 >=, 2 >, 3 <=, 4 <, 5 not equal; any other
// index fails.
inline bool apply_operation(int64_t operation, int64_t a, int64_t b) {
    switch (operation) {
    case 0:
        return a == b;
    case 1:
        return a >= b;
    case 2:
        return a > b;
    case 3:
        return a <= b;
    case 4:
        return a < b;
    case 5:
        return a != b;
    default:
        return false;
    }
}

// The signal number that stays on the field when the story passes an act.
inline constexpr int64_t ACT_SURVIVOR_ID = 64;

// What a radio hijack's broadcast leads to when it ends.
enum class HijackEnd {
    Switchboard, // some of its connections are eligible: the switchboard opens with them
    Blocked,     // it lists connections but none is eligible: the story cannot advance
    Finished,    // it lists no connections: it was completed at once
};

struct HijackOutcome {
    HijackEnd end = HijackEnd::Finished;
    std::vector<Connection> connections; // the eligible copies, for Switchboard
};

// The player's moves. The story answers each one at once, and a play-through is a sequence of
// them: intercepting a signal or hearing a hijack out may open a switchboard, where the next
// move connects a caller or leaves.
enum class MoveKind : uint8_t {
    Intercept, // accept the interception of an active signal
    Connect,   // connect a caller on the open switchboard and hear the conversation out
    Leave,     // walk away from the open switchboard
    Hijack,    // hear the queued radio hijack out
};

struct Move {
    MoveKind kind = MoveKind::Hijack;
    const Signal *signal = nullptr; // the intercepted signal, the switchboard's, or the hijack
    const Connection *connection = nullptr; // Connect: the stored connection, one of those offered
};

// Where the story leaves the player after a move.
enum class MoveEnd : uint8_t {
    Field,       // nothing is open: the field, or the credits when the story is over
    Switchboard, // a switchboard is open with the connections offered
    Blocked,     // a hijack lists connections but none is eligible: the story cannot advance
};

struct MoveResult {
    MoveEnd end = MoveEnd::Field;
    std::vector<const Connection *> offered; // Switchboard: the stored connections, in stored order
};

// A transaction that the story cannot run in its present state; nothing was changed.
class TransactionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoryEngine {
public:
    // Builds the engine on loaded content and starts a fresh story at once.
    explicit StoryEngine(const GameData &data);

    // The story as it stands.
    const StoryState &state() const { return state_; }
    // Puts a story state in place as it stands, without refreshing: for tools that go back to a
    // state they put aside, and for tests that set one up.
    void set_state(const StoryState &state) { state_ = state; }

    // Starts a new story from the content's initial values, forgetting every copy made of the
    // content's connections (the content may have been read again into the same place).
    void reset();
    // Whether every rule passes (rules without an origin are skipped).
    bool compare(const std::vector<Comparison> &rules) const;
    // Whether a signal's mask bits are all set and its rules pass.
    bool is_signal_available(const Signal &signal) const;
    // Passes at most one act, then activates signals and queues a hijack.
    void refresh();

    // Makes one move of the player, whole: the story engine's transactions in the order the
    // game runs them, rewards included. Tools and tests that play the story call this; the game
    // calls the transactions below one by one, because it plays a conversation between them.
    MoveResult make_move(const Move &move);
    // make_move, into a result whose list of offered connections keeps its memory from one move
    // to the next: for tools that make moves by the million.
    void make_move(const Move &move, MoveResult &result);

    // Story transactions, called by the game as the player intercepts, connects and listens.
    // Copies of a signal's connections whose mask bits and rules pass, in stored order; a
    // hijack's copies also carry its generated mask. Changes nothing.
    std::vector<Connection> eligible_connections(const Signal &signal) const;
    // The copy of one of a signal's stored connections that a switchboard hands out, and the
    // copies of a move's offered connections.
    static Connection offered_copy(const Signal &signal, const Connection &stored);
    static std::vector<Connection> offered_copies(const Signal &signal,
                                                  const std::vector<const Connection *> &offered);
    // Accepts an interception: adds the signal's tag changes, then lists its eligible connections.
    std::vector<Connection> begin_normal_signal(const Signal &signal);
    // Abandons an accepted interception: takes the signal's tag changes back.
    void cancel_normal_signal(const Signal &signal);
    // Records a hijack's note and achievements as its broadcast starts.
    void begin_hijack(const Signal &signal);
    // Completes a hijack that lists no connections; throws TransactionError for one that does.
    void finish_hijack_without_connection(const Signal &signal);
    // Completes a signal through one of the connection copies handed out for it, recording the
    // connection's rewards when they are not recorded yet.
    void finish_connection(const Signal &signal, const Connection &connection, bool hijack);
    // Records a connection's note and achievements as its conversation starts.
    void record_connection_rewards(const Connection &connection);

    // The story's flow: decisions that the game and every tool playing the story share.
    // The connection the switchboard selects first: the index of the first connection whose
    // name is present and equals the signal's preferred_connection (a missing preference is
    // empty text, so a connection named "" matches it); 0 when none matches.
    static size_t preferred_index(const Signal &signal, const std::vector<Connection> &connections);
    // Accepts an interception: adds the signal's tag changes and returns its eligible
    // connection copies; when none is eligible the tag changes are taken back at once and the
    // list is empty.
    std::vector<Connection> accept_interception(const Signal &signal);
    // Decides what a hijack's ended (or skipped) broadcast leads to; for a hijack without
    // listed connections it completes it (finish_hijack_without_connection). Does not record
    // rewards (begin_hijack does that when the broadcast starts) and never finishes a connection.
    HijackOutcome end_hijack_broadcast(const Signal &hijack);

    // The story state as the save file holds it. Changes nothing.
    SaveRecord to_save() const;
    // Replaces the story state with a saved one (over the content's initial tags) and refreshes.
    void load_save(const SaveRecord &payload);

    // The content, shared with the game and never changed while a story is in play; an author's
    // story may be read again into the same place, after which the game resets the engine.
    const GameData &data;

    // Steps of the story transactions, open to the author's tools and tests.
    // The act step of refresh.
    void _advance_act();
    // Marks a signal's path used up, takes it off the field and the queue, and refreshes.
    void _consume(const Signal &signal);
    // Adds an item's tag changes times a multiplier (1, or -1 to take them back).
    void _apply_tag_changes(const Signal &signal, int64_t multiplier = 1);
    void _apply_tag_changes(const Connection &connection, int64_t multiplier = 1);
    // Appends an item's note, then its achievements, leaving out those already collected.
    void _record_rewards(const Signal &signal);
    void _record_rewards(const Connection &connection);

private:
    // Numbers the content's tags, rules and tag changes, and lays out what refresh reads of
    // each signal.
    void number_content();
    // The place in the story's tag table of each numbered tag, the table's size for a tag it
    // does not hold; worked out again only when the table's names change.
    const std::vector<size_t> &tag_places() const {
        if (state_.tags.names() != tag_places_names_)
            find_tag_places();
        return tag_places_;
    }
    void find_tag_places() const;
    // Whether every numbered rule passes.
    bool passes(const std::vector<NumberedRule> &rules) const {
        return passes(rules.data(), rules.data() + rules.size());
    }
    bool passes(const NumberedRule *first, const NumberedRule *last) const;
    // Whether a signal's rules pass, read by number for the content's own signals.
    bool passes_rules(const Signal &signal) const;
    // Whether a path id is on the field now.
    bool is_active(int64_t path_id) const;
    // A small path id as its bit in PathSet::small_bits, 0 for the others.
    static uint64_t small_path_bit(int64_t path_id);
    // Whether a path id is used up or on the field, given the small ones that are as bits.
    bool is_taken(int64_t path_id, uint64_t taken) const;
    // Whether a signal's mask bits are all set.
    bool has_mask_bits(const Signal &signal) const;
    // Adds a table of tag changes times a multiplier.
    void add_tag_changes(const TagTable &changes, int64_t multiplier);
    void add_tag_changes(const std::vector<NumberedChange> &changes, int64_t multiplier);
    // Appends a note and achievement numbers that are not collected yet.
    void record_rewards(const std::string &note, const std::vector<int64_t> &numbers);

    // The stored connections of a signal whose mask bits and rules pass, in stored order.
    void offer(const Signal &signal, std::vector<const Connection *> &offered) const;
    // accept_interception, listing the stored connections offered.
    void accept(const Signal &signal, std::vector<const Connection *> &offered);
    // end_hijack_broadcast, listing the stored connections offered.
    HijackEnd broadcast_end(const Signal &hijack, std::vector<const Connection *> &offered);
    // finish_connection for a copy already made, with the numbered form of the stored
    // connection it copies when there is one.
    void finish(const Signal &signal, ConnectionCopy copy, bool hijack,
                const NumberedItem *numbered = nullptr);
    // Connects through a stored connection: finishes the signal with the copy of it that a
    // switchboard hands out, made once, since the copies of a stored connection are all alike
    // and never change, and with its numbered form.
    void connect(const Signal &signal, const Connection &stored);

    NumberedRules numbered_; // the content's rules and tag changes, tags by number
    SignalGates gates_;      // what refresh reads of each signal
    StoryState state_;
    // By signal, then connection: the copies that connect made, none until it makes one.
    std::vector<std::vector<ConnectionCopy>> stored_copies_;
    mutable std::vector<size_t> tag_places_;         // see tag_places
    mutable uint64_t tag_places_names_ = UINT64_MAX; // the names tag_places_ was worked out for
};

} // namespace zanto
