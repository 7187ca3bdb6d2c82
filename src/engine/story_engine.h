// One story in progress: which signals are on offer, which radio hijack waits, the tags and
// mask that the player's choices have moved, and the act the story is in. It knows nothing of
// screens or sound: the game calls its operations and reads its public fields.
#pragma once

#include "engine/content.h"
#include "engine/path_set.h"
#include "engine/save_record.h"

#include <optional>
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

// Eligible connection copies kept between calls, for a tool that lists them by the million: a
// place that already holds a copy of the same stored connection keeps it, so only places whose
// connection changed are copied again. The tool reads the copies and never changes them.
struct KeptConnections {
    std::vector<Connection> copies;
    std::vector<const Connection *> sources; // the stored connection each copy was made from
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

    // Starts a new story from the content's initial values.
    void reset();
    // Whether every rule passes (rules without an origin are skipped).
    bool compare(const std::vector<Comparison> &rules) const;
    // Whether a signal's mask bits are all set and its rules pass.
    bool is_signal_available(const Signal &signal) const;
    // Passes at most one act, then activates signals and queues a hijack.
    void refresh();

    // Whether a connection's mask bits are all set and its rules pass.
    bool is_connection_eligible(const Connection &connection) const;

    // Story transactions, called by the game as the player intercepts, connects and listens.
    // Copies of a signal's connections whose mask bits and rules pass, in stored order; a
    // hijack's copies also carry its generated mask. Changes nothing.
    std::vector<Connection> eligible_connections(const Signal &signal) const;
    // The same into copies the caller keeps (see KeptConnections).
    void eligible_connections(const Signal &signal, KeptConnections &eligible) const;
    // Accepts an interception: adds the signal's tag changes, then lists its eligible connections.
    std::vector<Connection> begin_normal_signal(const Signal &signal);
    void begin_normal_signal(const Signal &signal, KeptConnections &eligible);
    // Abandons an accepted interception: takes the signal's tag changes back.
    void cancel_normal_signal(const Signal &signal);
    // Records a hijack's note and achievements as its broadcast starts.
    void begin_hijack(const Signal &signal);
    // Completes a hijack that lists no connections; throws TransactionError for one that does.
    void finish_hijack_without_connection(const Signal &signal);
    // Completes a signal through one of the connection copies handed out for it.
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
    // The same into copies the caller keeps (see KeptConnections).
    void accept_interception(const Signal &signal, KeptConnections &eligible);
    // Decides what a hijack's ended (or skipped) broadcast leads to; for a hijack without
    // listed connections it completes it (finish_hijack_without_connection). Does not record
    // rewards (begin_hijack does that when the broadcast starts) and never finishes a connection.
    HijackOutcome end_hijack_broadcast(const Signal &hijack);

    // The story state as the save file holds it. Changes nothing.
    SaveRecord to_save() const;
    // Replaces the story state with a saved one (over the content's initial tags) and refreshes.
    void load_save(const SaveRecord &payload);

    const GameData &data;                  // the content, shared with the game and never changed
    int64_t mask = 0;                      // the story's bit set, only ever ORed with more bits
    TagTable tags;                         // the story's counters
    PathSet consumed;                      // path ids used up for this story
    std::vector<const Signal *> active;    // signals on offer, in order of activation
    std::vector<std::string> notes;        // collected note keys, first arrival first
    std::vector<int64_t> achievements;     // collected achievement numbers, first arrival first
    int64_t act_index = 0;                 // acts passed
    bool game_over = false;                // the last act has been passed
    const Signal *queued_hijack = nullptr; // the hijack waiting to play, or playing
    std::optional<Connection> last_connection; // the connection that finished last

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
    // Appends a note and achievement numbers that are not collected yet.
    void record_rewards(const std::string &note, const std::vector<int64_t> &numbers);
};

} // namespace zanto
