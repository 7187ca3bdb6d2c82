// The story checker's verdict worked out the slow, obvious way, to hold the checker to: every
// state kept whole as a StoryState and told apart by its ==, each move made with the engine's
// own moves on a copy of the state, and the findings and endings collected from what was seen.
// It shares no code with the checker, so a fault in the checker's packing, its seat or its
// bookkeeping shows up as a difference.
#pragma once

#include "engine/story_engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zanto::slow_check {

// The findings as (kind, subject) pairs, the report's way of naming them.
using Findings = std::set<std::pair<std::string, Json>>;

// One way the story ends, in order of discovery, with the ended states first reached that way.
struct Ending {
    Json signal;     // path id
    Json connection; // the connection's name, null for a hijack without connections
    size_t states = 0;
    bool operator==(const Ending &) const = default;
};

struct Verdict {
    size_t states = 0;
    Findings findings;
    std::vector<Ending> endings;
};

// A table of tag changes or values as the rules read it: by name, in name order, with the
// zeros left out (a missing tag reads as 0, and adding 0 changes no value).
inline TagTable as_read(const TagTable &table) {
    std::map<std::string, int64_t> sorted;
    for (const auto &[name, value] : table.entries())
        if (value != 0)
            sorted[name] = value;
    TagTable read;
    for (const auto &[name, value] : sorted)
        read.set(name, value);
    return read;
}

// A story state reduced to what decides what can happen next. Each reduction is one the rules
// allow: no rule reads notes or achievements; nothing reads the order in which signals came on
// the field; of the last finished connection only its tag changes are ever read (a hijack
// without connections adds them again); and tags are read by name, a missing one as 0.
inline StoryState what_matters(StoryState state) {
    state.notes.clear();
    state.achievements.clear();
    std::sort(state.active.begin(), state.active.end());
    if (state.last_connection) {
        Connection changes_only;
        changes_only.tag_changes = as_read(state.last_connection->tag_changes);
        state.last_connection.reset();
        if (!changes_only.tag_changes.empty())
            state.last_connection = std::move(changes_only);
    }
    state.tags = as_read(state.tags);
    return state;
}

class SlowCheck {
public:
    explicit SlowCheck(const GameData &data) : data_(data) {}

    Verdict run() {
        StoryEngine engine(data_);
        visit(engine.state());
        // A deque keeps its states in place as more are added behind them.
        for (size_t next = 0; next < states_.size(); ++next)
            expand(states_[next]);
        return verdict();
    }

private:
    // A state's number, and whether it was new.
    std::pair<size_t, bool> visit(const StoryState &moved) {
        StoryState state = what_matters(moved);
        std::vector<size_t> &bucket = buckets_[rough_hash(state)];
        for (const size_t number : bucket)
            if (states_[number] == state)
                return {number, false};
        bucket.push_back(states_.size());
        states_.push_back(std::move(state));
        return {states_.size() - 1, true};
    }

    // Spreads the states over buckets; == alone decides whether two are the same.
    static uint64_t rough_hash(const StoryState &state) {
        uint64_t hash = static_cast<uint64_t>(state.mask) * 31 + state.consumed.size();
        for (const auto &entry : state.tags.entries())
            hash = hash * 31 + static_cast<uint64_t>(entry.second);
        return hash * 31 + static_cast<uint64_t>(state.act_index);
    }

    void expand(const StoryState &parent) {
        acts_.insert(parent.act_index);
        for (const Signal *signal : parent.active)
            on_field_.insert(signal);
        if (parent.game_over)
            return;
        moved_ = false;
        parent_ = &parent;
        if (const Signal *hijack = parent.queued_hijack) {
            on_field_.insert(hijack);
            hear(*hijack);
        } else {
            for (const Signal *signal : parent.active)
                intercept(*signal);
        }
        if (!moved_)
            findings_.emplace("stuck", parent.act_index + 1); // acts as the game shows them
    }

    void intercept(const Signal &signal) {
        StoryEngine engine = engine_in(*parent_);
        const MoveResult accepted = engine.make_move({MoveKind::Intercept, &signal});
        collect(engine, accepted);
        for (const Connection *stored : accepted.offered) {
            StoryEngine connected = engine;
            connected.make_move({MoveKind::Connect, &signal, stored});
            arrive(connected, signal, stored);
        }
        if (accepted.end == MoveEnd::Switchboard)
            engine.make_move({MoveKind::Leave, &signal});
        arrive(engine, signal, nullptr);
    }

    // Hears a hijack out. Leaving its switchboard leads back to the state it started from,
    // having collected its rewards, which no rule reads: the hijack plays again the same way.
    void hear(const Signal &hijack) {
        started_.insert(&hijack);
        StoryEngine engine = engine_in(*parent_);
        const MoveResult heard = engine.make_move({MoveKind::Hijack, &hijack});
        collect(engine, heard);
        if (heard.end == MoveEnd::Blocked) {
            findings_.emplace("blocked", hijack.path_id);
            moved_ = true;
            return;
        }
        for (const Connection *stored : heard.offered) {
            StoryEngine connected = engine;
            connected.make_move({MoveKind::Connect, &hijack, stored});
            arrive(connected, hijack, stored);
        }
        if (heard.end == MoveEnd::Field)
            arrive(engine, hijack, nullptr);
    }

    StoryEngine engine_in(const StoryState &state) const {
        StoryEngine engine(data_);
        engine.set_state(state);
        return engine;
    }

    void collect(const StoryEngine &engine, const MoveResult &result) {
        offered_.insert(result.offered.begin(), result.offered.end());
        gather(engine);
    }

    void gather(const StoryEngine &engine) {
        notes_.insert(engine.state().notes.begin(), engine.state().notes.end());
        achievements_.insert(engine.state().achievements.begin(),
                             engine.state().achievements.end());
    }

    // Notes the state a move led to; a new ended one counts for the way it ended.
    void arrive(const StoryEngine &engine, const Signal &signal, const Connection *finished) {
        gather(engine);
        const auto [number, added] = visit(engine.state());
        if (states_[number] != *parent_)
            moved_ = true;
        if (!added || !engine.state().game_over)
            return;
        const Json name = finished && finished->name ? Json(*finished->name) : Json(nullptr);
        const auto way = std::make_pair(&signal, finished);
        const auto [entry, first] = ending_numbers_.try_emplace(way, endings_.size());
        if (first)
            endings_.push_back(Ending{signal.path_id, name, 0});
        ++endings_[entry->second].states;
    }

    Verdict verdict() {
        for (const Signal &signal : data_.signals) {
            if (signal.hijack && started_.count(&signal) == 0)
                findings_.emplace("hijack_never_started", signal.path_id);
            if (!signal.hijack && on_field_.count(&signal) == 0)
                findings_.emplace("signal_never_active", signal.path_id);
            for (size_t place = 0; place < signal.connections.size(); ++place) {
                const Connection &connection = signal.connections[place];
                if (offered_.count(&connection) == 0)
                    findings_.emplace("connection_never_offered",
                                      connection.id ? Json(*connection.id)
                                                    : Json(std::to_string(signal.path_id) + ":" +
                                                           std::to_string(place)));
            }
        }
        for (const std::string &note : story_notes())
            if (notes_.count(note) == 0)
                findings_.emplace("note_never_collected", note);
        for (const int64_t achievement : story_achievements())
            if (achievements_.count(achievement) == 0)
                findings_.emplace("achievement_never_collected", achievement);
        for (int64_t act = 1; act <= static_cast<int64_t>(data_.act_tags.size()); ++act)
            if (acts_.count(act) == 0)
                findings_.emplace("act_never_reached", act + 1);
        return Verdict{states_.size(), findings_, endings_};
    }

    // Every note the story can record: the log's, a hijack's and a connection's.
    std::set<std::string> story_notes() const {
        std::set<std::string> notes;
        for (const auto &note : data_.notes)
            notes.insert(note.first);
        for (const Signal &signal : data_.signals) {
            if (signal.hijack)
                notes.insert(signal.note);
            for (const Connection &connection : signal.connections)
                notes.insert(connection.note);
        }
        notes.erase("");
        return notes;
    }

    // Every achievement the story names or can award.
    std::set<int64_t> story_achievements() const {
        std::set<int64_t> numbers;
        for (size_t number = 0; number < data_.achievement_names.size(); ++number)
            numbers.insert(static_cast<int64_t>(number));
        for (const Signal &signal : data_.signals) {
            if (signal.hijack)
                numbers.insert(signal.achievements.begin(), signal.achievements.end());
            for (const Connection &connection : signal.connections)
                numbers.insert(connection.achievements.begin(), connection.achievements.end());
        }
        return numbers;
    }

    const GameData &data_;
    std::deque<StoryState> states_; // in order of discovery, which is the order of expansion
    std::unordered_map<uint64_t, std::vector<size_t>> buckets_;
    const StoryState *parent_ = nullptr;
    bool moved_ = false; // some move of the parent leads to another state
    Findings findings_;
    std::set<const Signal *> on_field_, started_;
    std::set<const Connection *> offered_;
    std::set<std::string> notes_;
    std::set<int64_t> achievements_;
    std::set<int64_t> acts_;
    std::map<std::pair<const Signal *, const Connection *>, size_t> ending_numbers_;
    std::vector<Ending> endings_;
};

} // namespace zanto::slow_check
