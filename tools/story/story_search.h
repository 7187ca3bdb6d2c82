// The checker's exploration: every story state that the player's moves can reach from a new
// game, visited once each in breadth-first order, with each move made by the story engine's own
// flow operations. It records what became active, what was offered and collected, where the
// story ended, blocked or got stuck, and keeps for each state the shortest way to it.
#pragma once

#include "story_state.h"
#include "visited_states.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanto::story {

// What the player does between two states, as commands of `zanto-story play`: one or more of
// the engine's moves.
enum class StepKind : uint8_t {
    InterceptEmpty,   // intercept P: no connection is eligible, nothing changes in the end
    InterceptConnect, // intercept P, connect I
    InterceptCancel,  // intercept P, cancel
    Hijack,           // hijack (then `replays` times cancel): it finished or blocked the story
    HijackConnect,    // hijack, `replays` times cancel, connect I
};

// A hijack's switchboard is left and the hijack played again at most this often.
inline constexpr uint32_t MAX_REPLAYS = 8;

struct Step {
    StepKind kind = StepKind::Hijack;
    uint32_t signal = 0;  // signal index
    uint32_t choice = 0;  // switchboard index for the connecting steps
    uint32_t replays = 0; // times a hijack's switchboard was left and the hijack played again

    // The step in 32 bits: kind, replays, choice and signal, lowest bits first.
    static constexpr unsigned KIND_BITS = 3, REPLAY_BITS = 5, CHOICE_BITS = 8, SIGNAL_BITS = 16;
    uint32_t packed() const;
    static Step unpacked(uint32_t packed);
    // The commands that make this step.
    std::vector<std::string> commands(const GameData &data) const;
};

static_assert(Step::KIND_BITS + Step::REPLAY_BITS + Step::CHOICE_BITS + Step::SIGNAL_BITS <= 32);
static_assert(static_cast<unsigned>(StepKind::HijackConnect) >> Step::KIND_BITS == 0);
static_assert(MAX_REPLAYS >> Step::REPLAY_BITS == 0);
static_assert((MAX_CONNECTIONS_PER_SIGNAL - 1) >> Step::CHOICE_BITS == 0);
static_assert((MAX_SIGNALS - 1) >> Step::SIGNAL_BITS == 0);

// Where something was first seen: reached from `state` by the packed step `move` (NONE: in
// `state` itself).
struct Sighting {
    uint32_t state = NONE;
    uint32_t move = NONE;

    bool seen() const { return state != NONE; }
    bool before(const Sighting &other) const {
        return !other.seen() || state < other.state || (state == other.state && move < other.move);
    }
};

// A way the story ends: the transmission whose finish passed the last act.
struct Ending {
    uint32_t signal = 0;
    uint32_t connection = NONE; // connection number, NONE for a hijack without connections
    size_t states = 0;          // distinct ended states reached this way
    Sighting first;
};

// A route of the story map: choosing `connection` of `signal` (NONE: a hijack finishing without
// one) made `target` active or queued it (NONE: ended the story).
struct Route {
    uint32_t signal;
    uint32_t connection;
    uint32_t target;
    bool operator<(const Route &other) const {
        return std::tie(signal, connection, target) <
               std::tie(other.signal, other.connection, other.target);
    }
};

// What ended an exploration before it had seen every state.
enum class Stop : uint8_t {
    None,    // nothing: it saw every state
    States,  // the state limit
    Seconds, // the time limit
    Failed,  // a fault, which the search throws
};

// What one exploration saw, over every state it visited.
struct Exploration {
    Stop stopped = Stop::None;
    size_t states = 0;
    size_t transitions = 0;
    double seconds = 0;
    size_t bytes = 0;                     // memory held for the visited states
    std::vector<bool> signal_active;      // by signal: active, or for a hijack, queued
    std::vector<bool> hijack_started;     // by signal
    std::vector<int64_t> first_act;       // by signal: the lowest act it was active in, -1 never
    std::vector<bool> connection_offered; // by connection number
    BitWords notes;                       // notes collected somewhere
    BitWords achievements;                // achievements collected somewhere
    std::vector<bool> act_reached;        // by act index, 0 to the number of acts
    std::map<uint32_t, Sighting> blocked; // by hijack signal
    std::map<int64_t, Sighting> stuck;    // by act index
    std::vector<Ending> endings;          // in order of discovery
    std::vector<Route> routes;            // sorted
    // What every state held together: each mask bit set in some state, and by tag number the
    // lowest and the highest value of the tag.
    int64_t mask_seen = 0;
    std::vector<int64_t> tag_low, tag_high;

    bool complete() const { return stopped == Stop::None; }
};

struct SearchLimits {
    // A check stops here unless told otherwise: more than twice the shipped story's eight
    // million states, and under a gigabyte of memory for a story of its size.
    static constexpr size_t DEFAULT_MAX_STATES = 20'000'000;

    size_t max_states = DEFAULT_MAX_STATES; // 0: no limit
    unsigned max_seconds = 0;               // 0: no limit
    unsigned threads = 0;                   // 0: one per core
};

// The search ran out of memory after visiting `states` states.
class SearchOutOfMemory : public std::runtime_error {
public:
    SearchOutOfMemory(size_t states, size_t bytes);
};

class StorySearch {
public:
    StorySearch(const GameData &data, SearchLimits limits);
    ~StorySearch();

    // Explores the whole story, or until a limit stops it. Throws SearchOutOfMemory when memory
    // runs out first.
    const Exploration &run();
    const StoryIndex &index() const { return index_; }
    const SearchLimits &limits() const { return limits_; }
    // The shortest command list from a new game to a sighting.
    std::vector<std::string> witness(const Sighting &sighting) const;
    // The story as the engine holds it in a visited state.
    StoryState story_in(uint32_t state) const;

private:
    class Explorer;
    using Clock = std::chrono::steady_clock;

    void merge(Explorer &explorer);
    void insert_children(const std::vector<uint64_t> &children);
    // Whether the search is to stop: a limit was reached, or memory ran out.
    bool stopping();
    void stop(Stop why);
    // Runs part of the search on any thread: memory running out there, or a fault of the story
    // that the engine cannot go on from, stops the search, and run throws once every thread
    // has stopped.
    template <typename Part> void guarded(Part &&part);
    [[noreturn]] void throw_failure();

    const GameData &data_;
    SearchLimits limits_;
    StoryIndex index_;
    VisitedStates visited_;
    std::vector<std::unique_ptr<Explorer>> explorers_;
    std::map<std::pair<uint32_t, uint32_t>, size_t> ending_numbers_;
    Exploration result_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::atomic<Stop> stop_{Stop::None};
    std::atomic<bool> out_of_memory_{false};
    std::mutex failure_mutex_;
    std::exception_ptr failure_; // the first fault, other than running out of memory
    // Memory held back from the start, and given back when memory runs out, so that the search
    // can wind down and say so.
    std::unique_ptr<char[]> reserve_;
};

} // namespace zanto::story
