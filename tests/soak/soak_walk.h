// A whole game of the shipped story on fakes and the test clock, played by random keys from
// every key any screen handles. The walk leans toward the keys that move the story on, holds
// direction keys for stretches of frames (now and then toward a signal), lets voice clips and
// streams end at random, and after every step checks the game's invariants.
#pragma once

#include "soak_invariants.h"
#include "support/game_fixture.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace zanto::soak {

// One key press with its modifiers.
struct KeyPress {
    SDL_Keycode key;
    Uint16 modifiers = KMOD_NONE;
};

// What a walk did, for the report.
struct WalkCounts {
    uint64_t steps = 0;
    uint64_t new_games = 0;
    uint64_t saves = 0;           // save files written: new games and finished transmissions
    uint64_t stories_ended = 0;   // the credits reached by finishing the story
    uint64_t credits_entered = 0; // the credits screen shown, after an ending or CONTINUE
    uint64_t quits = 0;           // QUIT or Escape on the main menu
};

// Where a walk broke a rule: the step and the rule.
struct WalkFailure {
    uint64_t step = 0;
    std::string rule;
};

class SoakWalk {
public:
    // A walk of the seed; with a trace, each step's key and the screen it led to are written.
    explicit SoakWalk(uint64_t seed, std::ostream *trace = nullptr);

    // Plays steps until the count or the first broken rule.
    std::optional<WalkFailure> run(uint64_t steps);
    const WalkCounts &counts() const { return counts_; }

private:
    // One step: perhaps a key press, perhaps clips or the stream ending, the held keys, one
    // update with a random frame time, and the drawing.
    void step();
    void press_some_key();
    // The key that moves the story on from the current screen.
    KeyPress progress_key();
    KeyPress any_key();
    void end_some_audio();
    void change_held_keys();
    void hold_toward_a_signal();
    void release_held_keys();
    void forget_recordings();
    std::optional<std::string> broken_rule();
    std::optional<std::string> broken_rule_of_new_save();
    void count_screen_change(ScreenState before, bool story_was_over);

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    size_t pick(size_t count) {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random_);
    }

    std::mt19937_64 random_;
    testing::GameFixture fixture_;
    ZantoGame &game_;
    WalkCounts counts_;
    std::vector<SDL_Scancode> held_; // direction keys held now
    int hold_frames_ = 0;            // frames left before the held keys change
    FrameStart frame_start_;         // the screen as the frame's update begins
    std::string save_text_;          // the save file's text as last seen
    std::ostream *trace_;            // where steps are written, or nowhere
};

} // namespace zanto::soak
