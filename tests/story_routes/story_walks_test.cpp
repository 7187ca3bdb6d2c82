// Plays the shipped story thousands of times with random choices on the game's own story
// engine, and checks that every play-through reaches the credits, that no choice leads to a
// blocked switchboard or an empty field, and that every signal, connection and ending of the
// story can be reached (the route map is in zanto_port/data/README.md).
#include "engine/content.h"
#include "engine/story_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zanto {
namespace {

const std::filesystem::path GAME_DATA =
    std::filesystem::path(ZANTO_SOURCE_DATA_ROOT) / "data" / "game_data.json";

constexpr int WALKS = 6000;
constexpr int STEP_LIMIT = 200; // a play-through takes about twenty steps

// What a batch of random play-throughs saw.
struct Coverage {
    std::set<size_t> active_signals;   // indexes into GameData::signals, hijacks included
    std::set<int64_t> connections;     // ids of finished connections
    std::set<int64_t> endings;         // ids of the connections that ended the story
    bool survivor_crossed_act = false; // a signal with id 64 stayed on through an act change
    std::vector<std::string> faults;
};

class RandomPlayer {
public:
    RandomPlayer(const GameData &data, unsigned seed, Coverage &coverage)
        : data_(data), random_(seed), coverage_(coverage) {}

    // Plays one story from a new game until the credits or a fault.
    void play() {
        StoryEngine engine(data_);
        for (int step = 0; step < STEP_LIMIT && !engine.state().game_over; ++step) {
            note_active(engine);
            const int64_t act_before = engine.state().act_index;
            const std::vector<const Signal *> on_field = engine.state().active;
            const bool ok =
                engine.state().queued_hijack ? play_hijack(engine) : play_signal(engine);
            if (!ok) {
                return;
            }
            note_act_change(engine, act_before, on_field);
        }
        if (!engine.state().game_over) {
            coverage_.faults.push_back("a play-through did not reach the credits");
        }
    }

private:
    size_t pick(size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random_);
    }

    void note_active(const StoryEngine &engine) {
        for (const Signal *signal : engine.state().active) {
            coverage_.active_signals.insert(static_cast<size_t>(signal - data_.signals.data()));
        }
        if (engine.state().queued_hijack) {
            coverage_.active_signals.insert(
                static_cast<size_t>(engine.state().queued_hijack - data_.signals.data()));
        }
    }

    // Whether a signal with id 64 that was on the field stayed on through an act change.
    void note_act_change(const StoryEngine &engine, int64_t act_before,
                         const std::vector<const Signal *> &on_field) {
        if (engine.state().act_index == act_before || engine.state().game_over) {
            return;
        }
        for (const Signal *signal : engine.state().active) {
            coverage_.survivor_crossed_act |=
                signal->id == ACT_SURVIVOR_ID &&
                std::find(on_field.begin(), on_field.end(), signal) != on_field.end();
        }
    }

    void finish(StoryEngine &engine, const Signal &signal, const Connection &chosen) {
        engine.make_move({MoveKind::Connect, &signal, &chosen});
        coverage_.connections.insert(chosen.id.value_or(-1));
        if (engine.state().game_over) {
            coverage_.endings.insert(chosen.id.value_or(-1));
        }
    }

    bool play_signal(StoryEngine &engine) {
        if (engine.state().active.empty()) {
            coverage_.faults.push_back("the field is empty and no hijack is queued");
            return false;
        }
        const Signal &signal = *engine.state().active[pick(engine.state().active.size())];
        const MoveResult accepted = engine.make_move({MoveKind::Intercept, &signal});
        if (accepted.end != MoveEnd::Switchboard) {
            return true;
        }
        // Now and then the player leaves the switchboard instead of connecting.
        if (pick(8) == 0) {
            engine.make_move({MoveKind::Leave, &signal});
            return true;
        }
        finish(engine, signal, *accepted.offered[pick(accepted.offered.size())]);
        return true;
    }

    bool play_hijack(StoryEngine &engine) {
        const Signal &hijack = *engine.state().queued_hijack;
        const MoveResult heard = engine.make_move({MoveKind::Hijack, &hijack});
        if (heard.end == MoveEnd::Blocked) {
            coverage_.faults.push_back("a hijack reached a blocked switchboard");
            return false;
        }
        if (heard.end == MoveEnd::Switchboard) {
            finish(engine, hijack, *heard.offered[pick(heard.offered.size())]);
        }
        return true;
    }

    const GameData &data_;
    std::mt19937 random_;
    Coverage &coverage_;
};

Coverage play_many(const GameData &data) {
    Coverage coverage;
    for (int walk = 0; walk < WALKS; ++walk) {
        RandomPlayer(data, static_cast<unsigned>(walk), coverage).play();
    }
    return coverage;
}

std::set<int64_t> connection_ids(const GameData &data) {
    std::set<int64_t> ids;
    for (const Signal &signal : data.signals) {
        for (const Connection &connection : signal.connections) {
            ids.insert(connection.id.value_or(-1));
        }
    }
    return ids;
}

std::set<int64_t> missing(const std::set<int64_t> &all, const std::set<int64_t> &seen) {
    std::set<int64_t> result;
    for (int64_t id : all) {
        if (!seen.count(id)) {
            result.insert(id);
        }
    }
    return result;
}

std::vector<std::string> never_active(const GameData &data, const Coverage &coverage) {
    std::vector<std::string> names;
    for (size_t i = 0; i < data.signals.size(); ++i) {
        if (!coverage.active_signals.count(i)) {
            names.push_back(data.signals[i].name.value_or("?"));
        }
    }
    return names;
}

// The ending connections of Vincent's dawn call: switch the invention off, give it to the
// radio station, or close the loop with his younger self.
const std::set<int64_t> ENDINGS = {1901, 1902, 1903};

TEST(ShippedStory, WithTheOverlayEveryPlayThroughEndsAndEverythingIsReachable) {
    const GameData data = load_game_data(GAME_DATA, true);
    const Coverage coverage = play_many(data);
    EXPECT_TRUE(coverage.faults.empty()) << ::testing::PrintToString(coverage.faults);
    EXPECT_TRUE(never_active(data, coverage).empty())
        << ::testing::PrintToString(never_active(data, coverage));
    EXPECT_TRUE(missing(connection_ids(data), coverage.connections).empty())
        << ::testing::PrintToString(missing(connection_ids(data), coverage.connections));
    EXPECT_EQ(coverage.endings, ENDINGS);
    EXPECT_TRUE(coverage.survivor_crossed_act);
}

TEST(ShippedStory, WithoutTheOverlayOnlyTheRestoredTapesPathStaysClosed) {
    const GameData data = load_game_data(GAME_DATA, false);
    const Coverage coverage = play_many(data);
    EXPECT_TRUE(coverage.faults.empty()) << ::testing::PrintToString(coverage.faults);
    // Jen (past) -> Amy (past) needs a tape counter that nothing sets; only the overlay opens it,
    // and with it Amy's call about the tapes in act three.
    EXPECT_EQ(never_active(data, coverage), std::vector<std::string>{"The tapes in the attic"});
    EXPECT_EQ(missing(connection_ids(data), coverage.connections),
              (std::set<int64_t>{1403, 2001, 2002}));
    EXPECT_EQ(coverage.endings, ENDINGS);
}

} // namespace
} // namespace zanto
