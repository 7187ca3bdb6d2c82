/*
 * Lays out the settings as a fixed table of rows. Each row pairs a name with a function that reads
 * its value from Settings and, except on the last row, a function that changes it. The selected
 * row lives in game.settings_index: Up and Down move it with wraparound, and Left and Right call
 * the row's change with -1 or +1. Enter switches a row marked activates or, on the last row, opens
 * the key bindings over this screen. Every change goes through game.settings_changed() and is
 * spoken back, and the same row text feeds drawing, speech and describe().
 */
#include "game/settings_screen.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <array>

namespace zanto {
namespace {

// Rows are drawn from y 108 down in steps of 27, so the fifteenth row (index 14) sits at 486,
// above the footer at 535; names start at x 90 and values at x 620.
constexpr int ROWS_TOP = 108;
constexpr int ROW_PITCH = 27;
constexpr int NAME_X = 90;
constexpr int VALUE_X = 620;

// What a row does when it is changed: one step left (-1) or right (+1).
using Change = void (*)(ZantoGame &game, int step);
using Value = std::string (*)(const Settings &settings);

// value and change are plain function pointers, so the table can be built from capture-free
// lambdas; a null change marks a row that Left and Right leave alone.
struct Row {
    const char *name;
    Value value;
    Change change;
    bool activates; // Enter changes it as Right does
};

// Each part of the drawn hint line is built by KeyBindings::hint or confirm_hint from the actions
// and the text passed with them.
std::string footer(const KeyBindings &keys) {
    return keys.hint({Action::move_up, Action::move_down}, "\u2191/\u2193") +
           " choose   \u2022   " +
           keys.hint({Action::move_left, Action::move_right}, "\u2190/\u2192") +
           " change   \u2022   " + keys.confirm_hint("Enter") + " switch   \u2022   " +
           keys.hint({Action::back}, "Esc") + " back";
}

std::string keys_spoken(const KeyBindings &keys) {
    return keys.hint({Action::move_up}, "Up") + " and " + keys.hint({Action::move_down}, "Down") +
           " choose a setting, " + keys.hint({Action::move_left}, "Left") + " and " +
           keys.hint({Action::move_right}, "Right") + " change it, " + keys.confirm_hint("Enter") +
           " switches it, " + keys.hint({Action::back}, "Escape") + " goes back.";
}

std::string on_off(bool on) {
    return on ? "on" : "off";
}

// The sample a volume plays on the channels it sets, at the loudness the game plays it.
void play_sample(ZantoGame &game, Volume which) {
    // Master and effects share one effect sample and voice speaks the screen's prompt, while
    // guides and ambient start a loop on their own channel at a fixed AccessAudio volume, which is
    // why enter() stops the field's loops first.
    AccessAudio &access = *game.access;
    switch (which) {
    case Volume::master:
    case Volume::effects:
        access.play_sfx("bwomp1");
        return;
    case Volume::voice:
        game.say({"settings"});
        return;
    case Volume::guides:
        access.sample_loop(AccessAudio::HORIZONTAL_CHANNEL, "horizlock",
                           AccessAudio::GUIDE_PEAK_VOLUME);
        return;
    case Volume::music:
        game.play_music_sample("bwee");
        return;
    case Volume::ambient:
        access.sample_loop(AccessAudio::AMBIENT_CHANNEL, "aether", AccessAudio::AMBIENT_VOLUME);
        return;
    }
}

// The Volume is a template argument, so each lambda can name it without a capture. A step changes
// the level, persists it with settings_changed and then plays the sample so the new level is
// heard. activates is false, so Enter does nothing on a volume row.
template <Volume which> Row volume_row(const char *name) {
    return {name,
            [](const Settings &settings) {
                return std::to_string(settings.volume(which)) + " percent";
            },
            [](ZantoGame &game, int step) {
                game.settings.step_volume(which, step);
                game.settings_changed();
                play_sample(game, which);
            },
            false};
}

// Builds an on/off row over a bool member of Settings; the step is ignored, so Left, Right and
// Enter all flip the value.
template <bool Settings::*value> Row switch_row(const char *name) {
    return {name, [](const Settings &settings) { return on_off(settings.*value); },
            [](ZantoGame &game, int) {
                game.settings.*value = !(game.settings.*value);
                game.settings_changed();
            },
            true};
}

// Built once on the first call. This order is the order drawn, spoken and counted, and Key
// bindings must stay last because key() recognises it by address as rows().back().
const std::array<Row, 15> &rows() {
    static const std::array<Row, 15> table{
        volume_row<Volume::master>("Master volume"),
        volume_row<Volume::voice>("Voice prompts volume"),
        volume_row<Volume::effects>("Effects volume"),
        volume_row<Volume::guides>("Guides and beacon volume"),
        volume_row<Volume::music>("Conversations and hijacks volume"),
        volume_row<Volume::ambient>("Ambient volume"),
        switch_row<&Settings::accessibility_audio>("Accessibility audio"),
        switch_row<&Settings::speech>("Screen-reader speech"),
        switch_row<&Settings::captions>("Captions"),
        Row{"Caption size",
            [](const Settings &settings) {
                // Caption size toggles like a switch: any step swaps normal and large.
                return std::string(settings.caption_size == CaptionSize::large ? "large"
                                                                               : "normal");
            },
            [](ZantoGame &game, int) {
                CaptionSize &size = game.settings.caption_size;
                size = size == CaptionSize::large ? CaptionSize::normal : CaptionSize::large;
                game.settings_changed();
            },
            true},
        switch_row<&Settings::high_contrast>("High contrast"),
        switch_row<&Settings::large_text>("Larger small text"),
        switch_row<&Settings::fullscreen>("Full screen"),
        switch_row<&Settings::controller>("Game controller"),
        // The key bindings have a screen of their own, opened over this one by Enter.
        Row{"Key bindings", [](const Settings &) { return std::string(); }, nullptr, false},
    };
    return table;
}

// settings_index must lie in 0..14; enter() resets it to 0 and move_selection keeps it in range.
const Row &selected_row(const ZantoGame &game) {
    return rows()[static_cast<size_t>(game.settings_index)];
}

// A row with an empty value, such as Key bindings, is said by its name alone, without a trailing
// comma.
std::string row_spoken(const Row &row, const Settings &settings) {
    const std::string value = row.value(settings);
    return std::string(row.name) + (value.empty() ? "" : ", " + value);
}

// Adds the 1-based position, e.g. "Effects volume, 60 percent, 3 of 15."
std::string selection_spoken(const ZantoGame &game) {
    return row_spoken(selected_row(game), game.settings) + ", " +
           std::to_string(game.settings_index + 1) + " of " + std::to_string(rows().size()) + ".";
}

void move_selection(ZantoGame &game, int step) {
    const auto count = static_cast<int64_t>(rows().size());
    // Adding count before the modulo keeps a step of -1 from row 0 non-negative: (0 - 1 + 15) % 15
    // = 14, the last row.
    game.settings_index = (game.settings_index + step + count) % count;
    game.access->play_sfx("bwomp1");
    game.say_setting(selection_spoken(game));
}

void change_selection(ZantoGame &game, int step) {
    const Row &row = selected_row(game);
    // The Key bindings row has no change, so Left and Right on it do nothing and say nothing.
    if (row.change == nullptr)
        return;
    row.change(game, step);
    game.say_setting(row_spoken(row, game.settings));
}

class SettingsScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival) override {
        // Each entry starts at the first row; resume() keeps the index, so returning from the key
        // bindings leaves the same row selected.
        game.settings_index = 0;
        // The field's loops are still while the volumes are set: each plays its own sample.
        game.access->stop_guides();
        game.access->stop_environment();
        game.beacon->stop();
        game.say({"settings"});
        // Lets step() say the first row once the "settings" prompt has finished.
        announced_ = false;
    }

    void resume(ZantoGame &game) override {
        game.say_setting("Settings. " + selection_spoken(game));
    }

    // Branches are tried in order, so Enter opens the key bindings only on the last row and
    // otherwise switches only rows with activates set.
    void key(ZantoGame &game, const Press &press) override {
        if (press.is(Action::move_up) || press.is(Action::move_down))
            move_selection(game, press.is(Action::move_up) ? -1 : 1);
        else if (press.is(Action::move_left) || press.is(Action::move_right))
            change_selection(game, press.is(Action::move_left) ? -1 : 1);
        else if (press.confirms() && &selected_row(game) == &rows().back())
            game.open_over(ScreenState::key_bindings);
        else if (press.confirms() && selected_row(game).activates)
            change_selection(game, 1);
        else if (press.is(Action::back))
            game.close_over();
    }

    // The first row is said once the screen's name has been spoken.
    void step(ZantoGame &game, double) override {
        // Polled every frame until the voice is idle, so the row is not spoken over the screen's
        // name.
        if (announced_ || !game.access->voice_idle())
            return;
        announced_ = true;
        game.say_setting("Settings. " + selection_spoken(game));
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header("SETTINGS", "Set by ear: each row says its name and value");
        for (size_t at = 0; at < rows().size(); ++at) {
            // The selected row is cyan and prefixed "> "; the others get two spaces so the names
            // stay aligned.
            const bool selected = static_cast<int64_t>(at) == game.settings_index;
            const SDL_Color color = selected ? CYAN : PALE;
            const int y = ROWS_TOP + ROW_PITCH * static_cast<int>(at);
            canvas.text(std::string(selected ? "> " : "  ") + rows()[at].name, {NAME_X, y},
                        canvas.small(), color);
            canvas.text(rows()[at].value(game.settings), {VALUE_X, y}, canvas.small(), color);
        }
        canvas.text(footer(game.key_bindings()), {512, 535}, canvas.tiny(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        std::string page = "Settings. ";
        for (const std::string &row : settings_rows_spoken(game))
            page += row + ". ";
        return page + "Selected: " + selection_spoken(game) + " " +
               keys_spoken(game.key_bindings());
    }

private:
    // True by default, so step() says nothing until enter() has run.
    bool announced_ = true; // the first row has been said since the screen was entered
};

} // namespace

std::unique_ptr<Screen> make_settings_screen() {
    return std::make_unique<SettingsScreen>();
}

std::vector<std::string> settings_rows_spoken(const ZantoGame &game) {
    std::vector<std::string> spoken;
    for (const Row &row : rows())
        spoken.push_back(row_spoken(row, game.settings));
    return spoken;
}

} // namespace zanto
