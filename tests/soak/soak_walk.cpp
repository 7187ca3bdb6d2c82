/*
 * Plays the shipped story on the test fixture with random input and checks the game after every
 * step. run calls step, which may press a key, may end voice clips or the music stream, may change
 * the held direction keys, then advances the fixture clock and updates and draws the game once.
 * After each step run counts screen changes, checks the screen rules against the frame start that
 * step recorded, and reparses the save file only when its text has changed. Every random choice
 * draws from the one generator seeded in the constructor.
 */
#include "soak_walk.h"

#include "files/save_file.h"
#include "game/field.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace zanto::soak {
namespace {

// Every key that some screen or every screen handles, and a few that none does.
constexpr std::array<SDL_Keycode, 28> KEYS{
    SDLK_F1,     SDLK_F2,       SDLK_F5,   SDLK_F11,  SDLK_ESCAPE, SDLK_RETURN,    SDLK_SPACE,
    SDLK_TAB,    SDLK_UP,       SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,  SDLK_w,         SDLK_a,
    SDLK_s,      SDLK_d,        SDLK_e,    SDLK_n,    SDLK_l,      SDLK_y,         SDLK_r,
    SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_q,    SDLK_x,    SDLK_1,      SDLK_BACKSPACE, SDLK_DELETE};
// The last entry sends Shift and Ctrl together, so combined modifiers are tried as well as single
// ones.
constexpr std::array<Uint16, 5> MODIFIERS{KMOD_LSHIFT, KMOD_RSHIFT, KMOD_LCTRL, KMOD_LALT,
                                          KMOD_LSHIFT | KMOD_LCTRL};
// Each row pairs an arrow key with its letter key, and Direction indexes the rows.
constexpr std::array<std::array<SDL_Scancode, 2>, 4> DIRECTIONS{{
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_A},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D},
    {SDL_SCANCODE_UP, SDL_SCANCODE_W},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_S},
}};
// The order must match the rows of DIRECTIONS, because hold_toward_a_signal indexes them with
// these values.
enum Direction { left, right, up, down };

// press_some_key compares one roll against both chances: below 0.45 gives a progress key, below
// 0.8 any key, and otherwise no key. A roll of 0.6, for example, presses a random key.
constexpr double PROGRESS_KEY_CHANCE = 0.45;
constexpr double ANY_KEY_CHANCE = 0.35;
constexpr double MODIFIER_CHANCE = 0.1;
constexpr double REPEAT_CHANCE = 0.05;
constexpr double CLIP_END_CHANCE = 0.3;
constexpr double STREAM_END_CHANCE = 0.04;
constexpr double LONG_FRAME_CHANCE = 0.01;
// A long frame only moves the fixture clock, so timers see a two-second gap while update still
// gets a short frame time.
constexpr uint64_t LONG_FRAME_MS = 2000;
constexpr double MAX_FRAME_SECONDS = 0.05;
// The fakes record every clip and text; the walk forgets them this often to keep its memory
// the game's own.
constexpr uint64_t FORGET_EVERY_STEPS = 5000;
// Each channel here ends its clip on its own roll, so one step may end both clips, one of them or
// neither.
constexpr int VOICE_CHANNELS[] = {AccessAudio::VOICE_CHANNEL, AccessAudio::SFX_CHANNEL};

std::string read_text(const std::filesystem::path &file) {
    std::ifstream stream(file, std::ios::binary);
    // A missing file gives an empty string. Because save_text_ also starts empty, no save is
    // counted until a file appears.
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

testing::FixtureOptions shipped_story() {
    testing::FixtureOptions options;
    options.shipped_story = true;
    return options;
}

} // namespace

// fixture_ is declared before game_, so the fixture exists before game_ binds to its game.
SoakWalk::SoakWalk(uint64_t seed, std::ostream *trace)
    : random_(seed), fixture_(shipped_story()), game_(fixture_.game()), trace_(trace) {}

std::optional<WalkFailure> SoakWalk::run(uint64_t steps) {
    for (uint64_t done = 0; done < steps; ++done) {
        // The screen and the game-over flag are taken before the step so that count_screen_change
        // can see what the step changed.
        const ScreenState before = game_.state();
        const bool story_was_over = game_.engine.state().game_over;
        step();
        count_screen_change(before, story_was_over);
        // counts_.steps is only incremented after the checks, so the step reported for a failure
        // is counted from zero.
        if (auto rule = broken_rule())
            return WalkFailure{counts_.steps, *rule};
        if (++counts_.steps % FORGET_EVERY_STEPS == 0)
            forget_recordings();
    }
    return std::nullopt;
}

void SoakWalk::step() {
    press_some_key();
    end_some_audio();
    change_held_keys();
    // Recorded after the key and audio changes but before update, so the screen rules know which
    // screen the update began on.
    frame_start_ = {game_.state() == ScreenState::aether, game_.state() == ScreenState::playback};
    if (chance(LONG_FRAME_CHANCE))
        fixture_.advance(LONG_FRAME_MS);
    const double seconds =
        std::uniform_real_distribution<double>(0.001, MAX_FRAME_SECONDS)(random_);
    // The clock gets the frame rounded to milliseconds, while update gets the exact seconds. For
    // example, 0.0234 s advances the clock by 23 ms.
    fixture_.advance(static_cast<uint64_t>(std::lround(seconds * 1000.0)));
    game_.update(seconds);
    game_.draw();
}

void SoakWalk::press_some_key() {
    const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    if (roll >= PROGRESS_KEY_CHANCE + ANY_KEY_CHANCE)
        return;
    const KeyPress key = roll < PROGRESS_KEY_CHANCE ? progress_key() : any_key();
    // The new game is counted before the press, while the menu still shows the item that the press
    // acts on.
    if (game_.state() == ScreenState::menu && game_.menu_index == 0 &&
        (key.key == SDLK_RETURN || key.key == SDLK_SPACE))
        ++counts_.new_games;
    fixture_.press(key.key, chance(REPEAT_CHANCE), key.modifiers);
    if (trace_ != nullptr)
        *trace_ << "step " << counts_.steps << ": " << SDL_GetKeyName(key.key)
                << (key.modifiers != KMOD_NONE ? " +mod " + std::to_string(key.modifiers) : "")
                << " -> " << game_.state() << ", active";
    if (trace_ != nullptr)
        for (const Signal *signal : game_.engine.state().active)
            *trace_ << " " << signal->path_id;
    if (trace_ != nullptr)
        *trace_ << "\n";
    // Quitting clears running. Setting it back lets the walk go on from the same state instead of
    // ending.
    if (!game_.running) {
        ++counts_.quits;
        game_.running = true; // the player starts the game again where it was
    }
}

KeyPress SoakWalk::progress_key() {
    std::error_code ignored;
    // The error_code overload makes a path that cannot be checked count as no save instead of
    // throwing.
    const bool saved = std::filesystem::exists(game_.save_file, ignored);
    switch (game_.state()) {
    case ScreenState::menu:
        // NEW GAME, or CONTINUE while there is a save; from elsewhere Up goes toward them.
        return {game_.menu_index == 0 || (saved && game_.menu_index == 1) ? SDLK_RETURN : SDLK_UP};
    case ScreenState::aether:
        // With a target in reach the key acts on it; otherwise Tab, or Shift+Tab about three times
        // in ten, cycles to another one.
        if (find_target(game_.engine.state().active, game_.node_positions, game_.player))
            return {chance(0.5) ? SDLK_RETURN : SDLK_e};
        return {SDLK_TAB, chance(0.3) ? Uint16(KMOD_LSHIFT) : Uint16(KMOD_NONE)};
    case ScreenState::intercept_confirm:
    case ScreenState::connection_confirm:
        return {chance(0.7) ? SDLK_y : SDLK_RETURN};
    case ScreenState::new_game_confirm:
        return {chance(0.5) ? SDLK_y : SDLK_n};
    case ScreenState::connections:
        return {chance(0.8) ? SDLK_RETURN : SDLK_RIGHT};
    case ScreenState::playback:
        return {chance(0.2) ? SDLK_s : SDLK_SPACE};
    case ScreenState::credits:
        return {SDLK_RETURN};
    case ScreenState::help:
    case ScreenState::settings:
    case ScreenState::notes:
    case ScreenState::achievements:
    case ScreenState::blocked:
    case ScreenState::key_bindings:
        return {SDLK_ESCAPE};
    }
    // Reached only for a state that none of the cases above lists.
    return {SDLK_ESCAPE};
}

KeyPress SoakWalk::any_key() {
    const SDL_Keycode key = KEYS[pick(KEYS.size())];
    return {key, chance(MODIFIER_CHANCE) ? MODIFIERS[pick(MODIFIERS.size())] : Uint16(KMOD_NONE)};
}

void SoakWalk::end_some_audio() {
    for (const int channel : VOICE_CHANNELS)
        if (chance(CLIP_END_CHANCE))
            fixture_.mixer().finish(channel);
    if (chance(STREAM_END_CHANCE))
        fixture_.mixer().finish_music();
}

void SoakWalk::change_held_keys() {
    // The post-decrement keeps the keys while the count is positive. A pick of 3 keeps them
    // through three more steps and changes them on the fourth.
    if (hold_frames_-- > 0)
        return;
    release_held_keys();
    hold_frames_ = static_cast<int>(pick(60));
    // Choice 0 holds nothing. Choice 1 steers toward a signal when any is active. Choice 2, or
    // choice 1 with no signal active, holds each direction with chance 0.3.
    const size_t choice = pick(3);
    if (choice == 0)
        return;
    if (choice == 1 && !game_.engine.state().active.empty()) {
        hold_toward_a_signal();
        return;
    }
    for (const auto &keys : DIRECTIONS)
        if (chance(0.3)) {
            held_.push_back(keys[pick(keys.size())]);
            fixture_.hold(held_.back());
        }
}

void SoakWalk::hold_toward_a_signal() {
    // pick needs a non-empty list, which change_held_keys checks before calling.
    const Signal *signal = game_.engine.state().active[pick(game_.engine.state().active.size())];
    const auto slot = game_.node_positions.find(signal->path_id);
    // A signal with no node position leaves no key held until the next change.
    if (slot == game_.node_positions.end())
        return;
    const double dx = slot->second.x - game_.player.x;
    const double dy = slot->second.y - game_.player.y;
    const auto hold = [this](Direction direction) {
        held_.push_back(DIRECTIONS[direction][pick(2)]);
        fixture_.hold(held_.back());
    };
    // Axes within 4 units of the target are left alone. For dx = -10 and dy = 2, only a left key
    // is held.
    if (std::abs(dx) > 4.0)
        hold(dx < 0 ? left : right);
    if (std::abs(dy) > 4.0)
        hold(dy < 0 ? up : down);
}

void SoakWalk::release_held_keys() {
    for (const SDL_Scancode key : held_)
        fixture_.release(key);
    held_.clear();
}

// Only the fakes' records are cleared; the game and its state are left untouched.
void SoakWalk::forget_recordings() {
    fixture_.mixer().clear_history();
    fixture_.speech().spoken.clear();
    fixture_.speech().attempts.clear();
}

void SoakWalk::count_screen_change(ScreenState before, bool story_was_over) {
    if (game_.state() == before)
        return;
    if (game_.state() == ScreenState::credits) {
        ++counts_.credits_entered;
        // An ending is counted only when game_over turned true during this very step. Reaching the
        // credits through CONTINUE after an ending counts only as an entry.
        if (!story_was_over && game_.engine.state().game_over)
            ++counts_.stories_ended;
    }
}

// The screen rules are checked first, and the save is only examined when they hold.
std::optional<std::string> SoakWalk::broken_rule() {
    if (auto rule = broken_screen_rule(game_, frame_start_))
        return rule;
    return broken_rule_of_new_save();
}

std::optional<std::string> SoakWalk::broken_rule_of_new_save() {
    // The whole text is compared, so rewriting identical bytes is not counted as a save.
    std::string text = read_text(game_.save_file);
    if (text == save_text_)
        return std::nullopt;
    save_text_ = std::move(text);
    ++counts_.saves;
    const SaveRead read = read_save_file(game_.save_file);
    if (!read.record)
        return "the save file does not read back: " + read.failure;
    return broken_save_rule(game_, *read.record);
}

} // namespace zanto::soak
