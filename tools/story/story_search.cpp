#include "story_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zanto::story {
namespace {

constexpr size_t BATCH = 32768; // states expanded before their children are numbered, at most
constexpr size_t BATCH_KEY_WORDS = BATCH * 4; // key words of a batch's states, at most
constexpr size_t CHUNK = 512;                 // states one thread takes at a time
constexpr size_t HEADER_WORDS = 3; // a child record: parent and flags, move and connection, hash
constexpr uint64_t ENDED_FLAG = uint64_t{1} << 32;
// Threads write to their own chunks' records and to their own explorers on every move: each
// starts on a cache line of its own, so that no two threads write to one line.
constexpr size_t CACHE_LINE = 64;
struct alignas(CACHE_LINE) ChunkOutput {
    std::vector<uint64_t> records;
};

constexpr size_t PREFETCH_AHEAD = 16; // lookups between asking for a key's memory and using it
constexpr size_t RESERVE_BYTES = size_t{16} << 20; // see StorySearch::reserve_

} // namespace

namespace {

constexpr unsigned REPLAY_SHIFT = Step::KIND_BITS;
constexpr unsigned CHOICE_SHIFT = REPLAY_SHIFT + Step::REPLAY_BITS;
constexpr unsigned SIGNAL_SHIFT = CHOICE_SHIFT + Step::CHOICE_BITS;

constexpr uint32_t low_bits(unsigned width) {
    return (uint32_t{1} << width) - 1;
}

} // namespace

uint32_t Step::packed() const {
    return static_cast<uint32_t>(kind) | replays << REPLAY_SHIFT | choice << CHOICE_SHIFT |
           signal << SIGNAL_SHIFT;
}

Step Step::unpacked(uint32_t packed) {
    return Step{static_cast<StepKind>(packed & low_bits(KIND_BITS)), packed >> SIGNAL_SHIFT,
                (packed >> CHOICE_SHIFT) & low_bits(CHOICE_BITS),
                (packed >> REPLAY_SHIFT) & low_bits(REPLAY_BITS)};
}

std::vector<std::string> Step::commands(const GameData &data) const {
    const std::string path = std::to_string(data.signals[signal].path_id);
    const std::string connect = "connect " + std::to_string(choice);
    switch (kind) {
    case StepKind::InterceptEmpty:
        return {"intercept " + path};
    case StepKind::InterceptConnect:
        return {"intercept " + path, connect};
    case StepKind::InterceptCancel:
        return {"intercept " + path, "cancel"};
    case StepKind::Hijack:
    case StepKind::HijackConnect:
        break;
    }
    std::vector<std::string> commands = {"hijack"};
    commands.insert(commands.end(), replays, "cancel");
    if (kind == StepKind::HijackConnect)
        commands.push_back(connect);
    return commands;
}

// Expands states on one thread, with an engine of its own, and notes what it saw.
class alignas(CACHE_LINE) StorySearch::Explorer {
public:
    Explorer(const StoryIndex &index, const VisitedStates &visited)
        : index_(index), visited_(visited), seat_(index), parent_(index.blank_state()),
          child_(index.blank_state()), key_(index.key_words()), broadcast_key_(index.key_words()),
          previous_key_(index.key_words()), recent_(index.key_words()) {
        const size_t signals = index.signal_count();
        seen.signal_active.assign(signals, false);
        seen.hijack_started.assign(signals, false);
        seen.first_act.assign(signals, -1);
        seen.connection_offered.assign(index.connection_count(), false);
        seen.act_reached.assign(index.act_count() + 1, false);
        seen.tag_low.assign(index.tag_count(), std::numeric_limits<int64_t>::max());
        seen.tag_high.assign(index.tag_count(), std::numeric_limits<int64_t>::min());
        targets.resize(index.connection_count() + signals);
        parent_holds_.assign((signals + 63) / 64, 0);
    }

    // The state a new game starts in.
    void pack_fresh_state(uint64_t *key) { seat_.pack_beginning(key); }

    // Makes every move of a state and writes its children's records to `out`.
    void expand(uint32_t state, const uint64_t *key, std::vector<uint64_t> &out) {
        seat_.load(key, parent_);
        parent_number_ = state;
        parent_key_ = key;
        out_ = &out;
        moved_ = false;
        cover(parent_);
        if (parent_.game_over)
            return;
        mark_held(true);
        if (parent_.queued_hijack != NONE) {
            play_hijack(parent_.queued_hijack);
        } else {
            for (size_t at = 0; at < parent_.active.size(); ++at) {
                if (at > 0 && !back_at_loaded_)
                    engine().set_state(seat_.loaded());
                intercept(parent_.active[at]);
            }
        }
        mark_held(false);
        if (!moved_)
            note(seen.stuck[parent_.act_index], Sighting{state, NONE});
    }

    // What this thread saw; merged when the search ends.
    const Exploration &sightings() {
        seen.notes = seat_.collected_notes();
        seen.achievements = seat_.collected_achievements();
        return seen;
    }
    // By connection, then by hijack: the signals that finishing it made active or queued, and
    // signal_count() when it ended the story. A few each, so a story's size costs nothing here.
    std::vector<std::vector<uint32_t>> targets;

private:
    const Signal &signal(uint32_t number) const { return index_.data().signals[number]; }
    StoryEngine &engine() { return seat_.engine(); }

    static void note(Sighting &first, Sighting here) {
        if (here.before(first))
            first = here;
    }

    void cover(const NumberedState &state) {
        auto mark = [&](uint32_t signal) {
            seen.signal_active[signal] = true;
            int64_t &act = seen.first_act[signal];
            if (act < 0 || state.act_index < act)
                act = state.act_index;
        };
        std::for_each(state.active.begin(), state.active.end(), mark);
        if (state.queued_hijack != NONE)
            mark(state.queued_hijack);
        seen.act_reached[static_cast<size_t>(state.act_index)] = true;
        seen.mask_seen |= state.mask;
        for (size_t tag = 0; tag < state.tags.size(); ++tag) {
            seen.tag_low[tag] = std::min(seen.tag_low[tag], state.tags[tag]);
            seen.tag_high[tag] = std::max(seen.tag_high[tag], state.tags[tag]);
        }
    }

    // The connection numbers of the stored connections a switchboard offered, each noted as
    // offered.
    const std::vector<uint32_t> &place(uint32_t number,
                                       const std::vector<const Connection *> &offered) {
        placed_.clear();
        const Connection *stored = signal(number).connections.data();
        for (const Connection *connection : offered) {
            placed_.push_back(
                index_.connection_number(number, static_cast<size_t>(connection - stored)));
            seen.connection_offered[placed_.back()] = true;
        }
        return placed_;
    }

    void intercept(uint32_t number) {
        const Signal &intercepted = signal(number);
        MoveResult &accepted = accepted_move_;
        engine().make_move({MoveKind::Intercept, &intercepted}, accepted);
        if (accepted.end != MoveEnd::Switchboard) {
            walk_away(Step{StepKind::InterceptEmpty, number});
            return;
        }
        const std::vector<uint32_t> &placed = place(number, accepted.offered);
        accepted_ = engine().state();
        for (uint32_t choice = 0; choice < accepted.offered.size(); ++choice) {
            if (choice > 0)
                engine().set_state(accepted_);
            connect(intercepted, *accepted.offered[choice],
                    Step{StepKind::InterceptConnect, number, choice}, placed[choice]);
        }
        engine().set_state(accepted_);
        engine().make_move({MoveKind::Leave, &intercepted}, other_move_);
        walk_away(Step{StepKind::InterceptCancel, number});
    }

    void play_hijack(uint32_t number) {
        const Signal &hijack = signal(number);
        seen.hijack_started[number] = true;
        std::vector<uint32_t> previous_placed;
        for (uint32_t replays = 0; replays <= MAX_REPLAYS; ++replays) {
            MoveResult &heard = accepted_move_;
            engine().make_move({MoveKind::Hijack, &hijack}, heard);
            const Step step{StepKind::Hijack, number, 0, replays};
            if (heard.end == MoveEnd::Field) {
                emit(step, NONE);
                return;
            }
            seat_.pack(NONE, broadcast_key_.data());
            if (heard.end == MoveEnd::Blocked) {
                ++seen.transitions;
                moved_ = true;
                index_.unpack(broadcast_key_.data(), child_);
                cover(child_);
                note(seen.blocked[number], Sighting{parent_number_, step.packed()});
                return;
            }
            const std::vector<uint32_t> placed = place(number, heard.offered);
            // Leaving the switchboard plays the hijack again; it comes back to the same one.
            if (replays > 0 && broadcast_key_ == previous_key_ && placed == previous_placed)
                return;
            accepted_ = engine().state();
            for (uint32_t choice = 0; choice < heard.offered.size(); ++choice) {
                if (choice > 0)
                    engine().set_state(accepted_);
                connect(hijack, *heard.offered[choice],
                        Step{StepKind::HijackConnect, number, choice, replays}, placed[choice]);
            }
            engine().set_state(accepted_);
            engine().make_move({MoveKind::Leave, &hijack}, other_move_);
            previous_key_.swap(broadcast_key_);
            previous_placed = placed;
            ++seen.transitions;
        }
        throw std::logic_error("a radio hijack's switchboard kept changing as it was played again");
    }

    // Connects the caller through one of the stored connections on the switchboard.
    void connect(const Signal &caller, const Connection &stored, Step step, uint32_t connection) {
        engine().make_move({MoveKind::Connect, &caller, &stored}, other_move_);
        emit(step, connection);
    }

    // Notes the signals that a move made active or queued, as the engine holds them after it.
    void note_routes(uint32_t from) {
        const StoryState &after = engine().state();
        for (const Signal *target : after.active)
            note_route(from, target);
        if (after.queued_hijack)
            note_route(from, after.queued_hijack);
        if (after.game_over && !parent_.game_over)
            note_target(from, static_cast<uint32_t>(index_.signal_count()));
    }

    // A route to a signal that the state the move started from did not hold already.
    void note_route(uint32_t from, const Signal *target) {
        const uint32_t number = index_.signal_number(target);
        if (!test_bit(parent_holds_, number))
            note_target(from, number);
    }

    void note_target(uint32_t from, uint32_t target) {
        std::vector<uint32_t> &seen_targets = targets[from];
        if (std::find(seen_targets.begin(), seen_targets.end(), target) == seen_targets.end())
            seen_targets.push_back(target);
    }

    // Marks the signals that the parent holds, active or queued, in parent_holds_, or clears
    // them again.
    void mark_held(bool held) {
        auto mark = [&](uint32_t signal) {
            uint64_t &word = parent_holds_[signal / 64];
            const uint64_t bit = uint64_t{1} << (signal % 64);
            word = held ? word | bit : word & ~bit;
        };
        std::for_each(parent_.active.begin(), parent_.active.end(), mark);
        if (parent_.queued_hijack != NONE)
            mark(parent_.queued_hijack);
    }

    // Hands on the state that an interception left without a connection leads to. Walking
    // away from a switchboard mostly leads back to the state the interception started from,
    // which the engine shows without being read and packed.
    void walk_away(Step step) {
        back_at_loaded_ = seat_.returned_to(seat_.loaded());
        if (back_at_loaded_) {
            ++seen.transitions;
            return;
        }
        emit(step, NONE);
    }

    // Reads the state the step just made leads to and hands it on, unless it is the state the
    // step started from.
    void emit(Step step, uint32_t finished) {
        ++seen.transitions;
        seat_.pack(finished, key_.data());
        if (same_key(key_.data(), parent_key_, key_.size()))
            return;
        moved_ = true;
        if (finished != NONE)
            note_routes(finished);
        else if (step.kind == StepKind::Hijack)
            note_routes(static_cast<uint32_t>(index_.connection_count()) + step.signal);
        const uint64_t hash = visited_.hash(key_.data());
        if (recent_.seen_again(key_.data(), hash))
            return;
        out_->push_back(parent_number_ | (engine().state().game_over ? ENDED_FLAG : 0));
        out_->push_back(step.packed() | static_cast<uint64_t>(finished) << 32);
        out_->push_back(hash);
        out_->insert(out_->end(), key_.begin(), key_.end());
    }

    Exploration seen;
    const StoryIndex &index_;
    const VisitedStates &visited_;
    EngineSeat seat_;
    NumberedState parent_, child_;
    StoryState accepted_; // the engine's state with a switchboard open
    // What the move that opened the switchboard offered, and what the moves made on it
    // returned: kept from state to state so that their lists keep their memory.
    MoveResult accepted_move_, other_move_;
    std::vector<uint64_t> key_, broadcast_key_, previous_key_;
    RecentKeys recent_;
    std::vector<uint32_t> placed_;
    uint32_t parent_number_ = 0;
    const uint64_t *parent_key_ = nullptr;
    std::vector<uint64_t> *out_ = nullptr;
    bool moved_ = false; // some move of the state leads to another state
    // The engine holds the state loaded, as the last interception left it: the next one needs
    // no copy of it.
    bool back_at_loaded_ = false;
    BitWords parent_holds_; // by signal: held by the state being expanded
};

SearchOutOfMemory::SearchOutOfMemory(size_t states, size_t bytes)
    : std::runtime_error("ran out of memory after " + std::to_string(states) + " states (" +
                         std::to_string(bytes >> 20) +
                         " MiB held for them); check again with a lower --max-states") {}

StorySearch::StorySearch(const GameData &data, SearchLimits limits)
    : data_(data), limits_(limits), index_(data), visited_(index_.key_words()),
      reserve_(new char[RESERVE_BYTES]) {
    unsigned threads = limits.threads ? limits.threads : std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, 64u);
    for (unsigned thread = 0; thread < threads; ++thread)
        explorers_.push_back(std::make_unique<Explorer>(index_, visited_));
}

StorySearch::~StorySearch() = default;

bool StorySearch::stopping() {
    if (stop_.load(std::memory_order_relaxed) != Stop::None ||
        out_of_memory_.load(std::memory_order_relaxed))
        return true;
    if (deadline_ == Clock::time_point::max() || Clock::now() < deadline_)
        return false;
    stop(Stop::Seconds);
    return true;
}

void StorySearch::stop(Stop why) {
    Stop running = Stop::None;
    stop_.compare_exchange_strong(running, why);
}

template <typename Part> void StorySearch::guarded(Part &&part) {
    try {
        part();
    } catch (const std::bad_alloc &) {
        out_of_memory_ = true;
    } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        stop(Stop::Failed);
    }
}

void StorySearch::throw_failure() {
    if (out_of_memory_) {
        reserve_.reset();
        throw SearchOutOfMemory(visited_.size(), visited_.bytes());
    }
    std::rethrow_exception(failure_);
}

void StorySearch::insert_children(const std::vector<uint64_t> &children) {
    const size_t record = HEADER_WORDS + index_.key_words();
    const size_t count = children.size() / record;
    auto hash_of = [&](size_t child) { return children[child * record + 2]; };
    for (size_t child = 0; child < count && !stopping(); ++child) {
        if (child + 2 * PREFETCH_AHEAD < count)
            visited_.prefetch_slot(hash_of(child + 2 * PREFETCH_AHEAD));
        if (child + PREFETCH_AHEAD < count)
            visited_.prefetch_stored_key(hash_of(child + PREFETCH_AHEAD));
        const uint64_t *record_words = children.data() + child * record;
        const auto parent = static_cast<uint32_t>(record_words[0]);
        const auto move = static_cast<uint32_t>(record_words[1]);
        const uint64_t hash = record_words[2];
        const uint64_t *key = record_words + HEADER_WORDS;
        if (limits_.max_states != 0 && visited_.size() >= limits_.max_states &&
            !visited_.contains(key, hash)) {
            stop(Stop::States);
            return;
        }
        const auto [state, added] = visited_.insert(key, hash, parent, move);
        if (!added || (record_words[0] & ENDED_FLAG) == 0)
            continue;
        const auto finished = static_cast<uint32_t>(record_words[1] >> 32);
        const uint32_t signal = Step::unpacked(move).signal;
        const auto [entry, first] =
            ending_numbers_.try_emplace(std::make_pair(signal, finished), result_.endings.size());
        if (first)
            result_.endings.push_back(Ending{signal, finished, 0, Sighting{parent, move}});
        ++result_.endings[entry->second].states;
    }
}

const Exploration &StorySearch::run() {
    const auto start = Clock::now();
    if (limits_.max_seconds != 0)
        deadline_ = start + std::chrono::seconds(limits_.max_seconds);
    std::vector<uint64_t> root(index_.key_words());
    explorers_[0]->pack_fresh_state(root.data());
    visited_.insert(root.data(), visited_.hash(root.data()), NONE, NONE);
    // States of a batch: their children's records, a few words more than their keys each, wait
    // in memory until they are numbered, so large keys make small batches.
    const size_t batch =
        std::clamp(BATCH_KEY_WORDS / index_.key_words() / CHUNK * CHUNK, CHUNK, BATCH);
    // Two sets of outputs: one thread numbers the children of one batch while the others, and
    // then it too, expand the next.
    std::vector<ChunkOutput> outputs[2];
    size_t pending_chunks = 0; // chunks of the other set still to be numbered
    for (size_t head = 0, turn = 0; !stopping(); turn ^= 1) {
        const size_t end = std::min(visited_.size(), head + batch);
        if (head == end && pending_chunks == 0)
            break;
        std::vector<ChunkOutput> &expanded = outputs[turn];
        const size_t chunks = (end - head + CHUNK - 1) / CHUNK;
        guarded([&] { expanded.resize(std::max(expanded.size(), chunks)); });
        if (out_of_memory_)
            break;
        std::atomic<size_t> next_chunk{0};
        auto work = [&](Explorer &explorer) {
            guarded([&] {
                for (size_t chunk; !stopping() && (chunk = next_chunk++) < chunks;) {
                    std::vector<uint64_t> &out = expanded[chunk].records;
                    out.clear();
                    const size_t first = head + chunk * CHUNK;
                    const size_t last = std::min(end, first + CHUNK);
                    for (size_t state = first; state < last && !stopping(); ++state)
                        explorer.expand(static_cast<uint32_t>(state),
                                        visited_.key(static_cast<uint32_t>(state)), out);
                }
            });
        };
        std::vector<std::thread> threads;
        const size_t helpers = std::min(explorers_.size() - 1, chunks);
        try {
            threads.reserve(helpers);
            for (size_t helper = 1; helper <= helpers; ++helper)
                threads.emplace_back(work, std::ref(*explorers_[helper]));
        } catch (const std::exception &) {
            // A helper that cannot start leaves its chunks to the threads that did.
        }
        guarded([&] {
            for (size_t chunk = 0; chunk < pending_chunks && !stopping(); ++chunk)
                insert_children(outputs[turn ^ 1][chunk].records);
        });
        work(*explorers_[0]);
        for (std::thread &thread : threads)
            thread.join();
        pending_chunks = chunks;
        head = end;
    }
    if (out_of_memory_ || failure_)
        throw_failure();
    result_.stopped = stop_;
    for (const auto &explorer : explorers_)
        merge(*explorer);
    result_.states = visited_.size();
    result_.bytes = visited_.bytes();
    result_.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result_;
}

void StorySearch::merge(Explorer &explorer) {
    const Exploration &seen = explorer.sightings();
    auto either = [](std::vector<bool> &into, const std::vector<bool> &from) {
        if (into.empty())
            into.assign(from.size(), false);
        for (size_t i = 0; i < from.size(); ++i)
            into[i] = into[i] || from[i];
    };
    auto either_words = [](BitWords &into, const BitWords &from) {
        if (into.empty())
            into.assign(from.size(), 0);
        for (size_t i = 0; i < from.size(); ++i)
            into[i] |= from[i];
    };
    either(result_.signal_active, seen.signal_active);
    either(result_.hijack_started, seen.hijack_started);
    either(result_.connection_offered, seen.connection_offered);
    either(result_.act_reached, seen.act_reached);
    either_words(result_.notes, seen.notes);
    either_words(result_.achievements, seen.achievements);
    if (result_.first_act.empty())
        result_.first_act.assign(seen.first_act.size(), -1);
    for (size_t signal = 0; signal < seen.first_act.size(); ++signal) {
        int64_t &act = result_.first_act[signal];
        if (seen.first_act[signal] >= 0 && (act < 0 || seen.first_act[signal] < act))
            act = seen.first_act[signal];
    }
    auto earliest = [](auto &into, const auto &from) {
        for (const auto &[subject, sighting] : from)
            if (sighting.before(into[subject]))
                into[subject] = sighting;
    };
    result_.mask_seen |= seen.mask_seen;
    if (result_.tag_low.empty()) {
        result_.tag_low = seen.tag_low;
        result_.tag_high = seen.tag_high;
    }
    for (size_t tag = 0; tag < seen.tag_low.size(); ++tag) {
        result_.tag_low[tag] = std::min(result_.tag_low[tag], seen.tag_low[tag]);
        result_.tag_high[tag] = std::max(result_.tag_high[tag], seen.tag_high[tag]);
    }
    earliest(result_.blocked, seen.blocked);
    earliest(result_.stuck, seen.stuck);
    result_.transitions += seen.transitions;
    const auto connections = static_cast<uint32_t>(index_.connection_count());
    const auto ending = static_cast<uint32_t>(index_.signal_count());
    std::vector<Route> routes;
    for (uint32_t from = 0; from < explorer.targets.size(); ++from) {
        const bool connection = from < connections;
        for (const uint32_t target : explorer.targets[from])
            routes.push_back(
                Route{connection ? index_.signal_of_connection(from) : from - connections,
                      connection ? from : NONE, target == ending ? NONE : target});
    }
    result_.routes.insert(result_.routes.end(), routes.begin(), routes.end());
    std::sort(result_.routes.begin(), result_.routes.end());
    result_.routes.erase(
        std::unique(result_.routes.begin(), result_.routes.end(),
                    [](const Route &a, const Route &b) { return !(a < b) && !(b < a); }),
        result_.routes.end());
}

std::vector<std::string> StorySearch::witness(const Sighting &sighting) const {
    std::vector<uint32_t> moves;
    if (sighting.move != NONE)
        moves.push_back(sighting.move);
    for (uint32_t state = sighting.state; state != 0; state = visited_.parent(state))
        moves.push_back(visited_.move(state));
    std::vector<std::string> commands;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        const std::vector<std::string> step = Step::unpacked(*move).commands(data_);
        commands.insert(commands.end(), step.begin(), step.end());
    }
    return commands;
}

StoryState StorySearch::story_in(uint32_t state) const {
    NumberedState numbered = index_.blank_state();
    EngineSeat seat(index_);
    seat.load(visited_.key(state), numbered);
    return seat.engine().state();
}

} // namespace zanto::story
