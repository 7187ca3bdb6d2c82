// A player's hands on a whole game of one story: NEW GAME, Tab to a caller, intercept, pick a
// connection, let a stream play out, and what was heard and saved on the way. The screens'
// tests and the shipped story's walks drive the game with these steps, by key events only.
#pragma once

#include "canvas/canvas.h"
#include "engine/readings.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zanto::testing {

// The canvas's pixel bytes as drawn so far, to compare two drawings.
using Picture = std::vector<uint8_t>;

inline Picture picture(Canvas &canvas) {
    SDL_Surface *surface = canvas.surface();
    const auto *bytes = static_cast<const uint8_t *>(surface->pixels);
    return Picture(bytes, bytes + static_cast<size_t>(surface->pitch) * surface->h);
}

struct KeyPress {
    SDL_Keycode key;
    Uint16 modifiers = KMOD_NONE;
};

class StoryPlayer {
public:
    explicit StoryPlayer(const FixtureOptions &options) : fixture(options) {}
    // A game of a story written for the test.
    explicit StoryPlayer(const char *story) : StoryPlayer(FixtureOptions{.story_json = story}) {}

    ZantoGame &game() { return fixture.game(); }

    // NEW GAME on the main menu, whose first option it is.
    void new_game() {
        fixture.press(SDLK_RETURN);
        fixture.finish_voice();
    }

    // The caller of the signal within the receiver's reach, or "" when none is.
    std::string targeted_caller() {
        const Signal *target = game().near_signal();
        return target != nullptr ? target->user_name.value_or("") : "";
    }

    // Tab brings the receiver onto the caller's signal; the field names it.
    void tune_to(const std::string &caller) {
        const size_t signals = game().engine.state().active.size();
        for (size_t jump = 0; jump <= signals && targeted_caller() != caller; ++jump) {
            fixture.press(SDLK_TAB);
            fixture.frame();
        }
        ASSERT_EQ(targeted_caller(), caller);
        fixture.finish_voice();
    }

    void intercept(const std::string &caller) {
        tune_to(caller);
        fixture.press(SDLK_RETURN);
        ASSERT_EQ(game().state(), ScreenState::intercept_confirm);
        fixture.finish_voice();
    }

    void open_switchboard(const std::string &caller) {
        intercept(caller);
        fixture.press(SDLK_y);
        ASSERT_EQ(game().state(), ScreenState::connections);
        fixture.finish_voice();
    }

    // Right moves the switchboard's selection onto the first connection of that name.
    void choose(const std::string &destination) {
        for (size_t move = 0; move < game().connections.size() && selected() != destination; ++move)
            fixture.press(SDLK_RIGHT);
        ASSERT_EQ(selected(), destination);
        fixture.finish_voice();
    }

    // Chooses the destination, confirms it, and the conversation starts.
    void connect(const std::string &destination) {
        choose(destination);
        fixture.press(SDLK_RETURN);
        ASSERT_EQ(game().state(), ScreenState::connection_confirm);
        fixture.press(SDLK_y);
        ASSERT_EQ(game().state(), ScreenState::playback);
    }

    // The stream plays to its end, and the frames after it pass the half second in which an
    // end is not looked for, until the game has taken the end: it has left the playback
    // screen or started the next stream.
    void end_stream() {
        fixture.mixer().finish_music();
        const auto taken = [this] {
            return game().state() != ScreenState::playback || fixture.mixer().music_path();
        };
        for (int frame = 0; frame < 40 && !taken(); ++frame)
            fixture.frame();
        ASSERT_TRUE(taken());
    }

    // The voice clips that the keys set off, once the voice has spoken them all.
    std::vector<std::string> clips_after(const std::vector<KeyPress> &keys) {
        fixture.mixer().clear_history();
        for (const KeyPress &press : keys)
            fixture.press(press.key, false, press.modifiers);
        fixture.finish_voice();
        return fixture.voice();
    }

    // The sound effects played since the history was last cleared.
    std::vector<std::string> effects() { return fixture.mixer().keys(AccessAudio::SFX_CHANNEL); }

    // The save file's text, or "" when there is none.
    std::string save_text() {
        std::ifstream file(game().save_file);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    Json saved() { return Json::parse(save_text()); }

    int64_t tag(const char *name) { return game().engine.state().tags.get(name); }

    GameFixture fixture;

private:
    std::string selected() {
        const auto index = static_cast<size_t>(game().connection_index);
        return index < game().connections.size() ? game().connections[index].name.value_or("") : "";
    }
};

} // namespace zanto::testing
