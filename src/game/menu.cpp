/*
 * Provides the main menu screen and the functions that start or resume a story. The options depend
 * on whether the save file exists, since CONTINUE appears only then, so the labels are rebuilt
 * from save_exists each time. game.menu_index is wrapped into range by menu_options before it is
 * used as an index. A selection is matched to its clip and its action by comparing label text.
 * step rechecks the save file every 500 ms. new_game and continue_game reset or load the engine,
 * rebuild node positions, and then go to the field or the credits.
 */
#include "game/menu.h"

#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/zanto_game.h"

namespace zanto {
namespace {

// How often the main menu looks whether the save file is still there, for CONTINUE.
constexpr uint64_t SAVE_CHECK_MS = 500;

// Pairs the label shown with the clip spoken. The label text is the key that selection_clip and
// run_menu_option match on, so every label must be distinct.
struct MenuOption {
    const char *label;
    const char *clip;
};

constexpr MenuOption NEW_GAME{"NEW GAME", "newgame"};
constexpr MenuOption CONTINUE{"CONTINUE", "continue"};
constexpr MenuOption HELP_CONTROLS{"HELP / CONTROLS", "help-controls"};
constexpr MenuOption SETTINGS{"SETTINGS", "settings"};
constexpr MenuOption QUIT{"QUIT", "exitmenu"};

// The options shown while the save file is there or not.
std::vector<const char *> option_labels(bool save_exists) {
    // With a save file the order is NEW GAME, CONTINUE, HELP / CONTROLS, SETTINGS, QUIT, which is
    // five options. Without one there are four, and index 1 is then HELP / CONTROLS.
    std::vector<const char *> labels{NEW_GAME.label};
    if (save_exists)
        labels.push_back(CONTINUE.label);
    labels.push_back(HELP_CONTROLS.label);
    labels.push_back(SETTINGS.label);
    labels.push_back(QUIT.label);
    return labels;
}

// The clip that names the selected option.
const char *selection_clip(ZantoGame &game) {
    // menu_options wraps menu_index first, so this index is in range. A label that matches no
    // option falls back to the NEW GAME clip.
    const std::string label = menu_options(game)[static_cast<size_t>(game.menu_index)];
    for (const MenuOption &option : {NEW_GAME, CONTINUE, HELP_CONTROLS, SETTINGS, QUIT})
        if (label == option.label)
            return option.clip;
    return NEW_GAME.clip;
}

void announce_menu_selection(ZantoGame &game) {
    game.say({selection_clip(game)});
}

// Whether the save file holds a story that has not ended, which NEW GAME would replace.
bool unfinished_story_saved(const ZantoGame &game) {
    if (!game.save_exists())
        return false;
    // This reads and parses the whole save. A file that cannot be read gives no record, which
    // counts as no unfinished story.
    const SaveRead read = read_save_file(game.save_file, game.engine.data);
    return read.record && !read.record->game_over;
}

// The menu opens on CONTINUE while a story saved midway waits, else on NEW GAME.
void select_first_option(ZantoGame &game) {
    game.refresh_save_presence();
    // Index 1 is CONTINUE here. unfinished_story_saved is true only when the save exists, and that
    // is exactly when CONTINUE sits at index 1.
    game.menu_index = unfinished_story_saved(game) ? 1 : 0;
}

void run_menu_option(ZantoGame &game, const std::string &label) {
    // When a story is saved midway, NEW GAME asks first. When the saved story is over, or there is
    // none, NEW GAME starts at once.
    if (label == NEW_GAME.label && unfinished_story_saved(game))
        game.go_to(ScreenState::new_game_confirm);
    else if (label == NEW_GAME.label)
        new_game(game);
    else if (label == CONTINUE.label)
        continue_game(game);
    else if (label == HELP_CONTROLS.label)
        game.open_over(ScreenState::help);
    else if (label == SETTINGS.label)
        game.open_over(ScreenState::settings);
    else if (label == QUIT.label)
        game.running = false;
}

class MenuScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival arrival) override {
        // The first option is chosen again on every entry, so coming back to the menu lands on
        // CONTINUE while an unfinished save exists.
        select_first_option(game);
        if (arrival.announce == Announce::yes)
            game.say({"mainmenu", selection_clip(game)});
    }

    void resume(ZantoGame &game) override { game.say({"mainmenu"}); }

    // Space picks an option too, whatever the keys are bound to.
    void key(ZantoGame &game, const Press &press) override {
        // Refreshing before reading the labels means a save that vanished drops CONTINUE before
        // menu_index is used to pick one.
        game.refresh_save_presence();
        const std::vector<const char *> labels = menu_options(game);
        const auto count = static_cast<int64_t>(labels.size());
        if (press.is(Action::move_up) || press.is(Action::move_down)) {
            const bool up = press.is(Action::move_up);
            // Adding count minus 1 steps back by one, modulo count. With 5 options, Up from index
            // 0 gives 4 (QUIT), and Down from 4 gives 0.
            game.menu_index = (game.menu_index + (up ? count - 1 : 1)) % count;
            game.access->play_sfx("bwomp1");
            announce_menu_selection(game);
        } else if (press.confirms() || press.key == SDLK_SPACE) {
            run_menu_option(game, labels[static_cast<size_t>(game.menu_index)]);
        } else if (press.is(Action::back)) {
            game.running = false;
        }
    }

    void step(ZantoGame &game, double) override {
        // The save file is checked again only once 500 ms have passed since the last check.
        if (game.now() - game.save_checked_at() < SAVE_CHECK_MS)
            return;
        game.refresh_save_presence();
        // menu_options is called only to wrap menu_index into range when the option count has
        // changed; its list is not used.
        menu_options(game);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background("Zanto_UI_MainMenu_BG");
        canvas.text("ZANTO", {512, 155}, canvas.title_font(), CYAN, true);
        canvas.text("SKELDA DESKTOP PORT", {512, 205}, canvas.small(), PALE, true);
        // draw has only a const game, so it cannot wrap the index. A row is highlighted only when
        // menu_index equals its position.
        const std::vector<const char *> labels = option_labels(game.save_exists());
        for (size_t i = 0; i < labels.size(); ++i) {
            const bool selected = static_cast<int64_t>(i) == game.menu_index;
            canvas.text(std::string(selected ? ">  " : "   ") + labels[i],
                        {512, 295 + 48 * static_cast<int>(i)}, canvas.font(),
                        selected ? CYAN : PALE, true);
        }
        const KeyBindings &keys = game.key_bindings();
        canvas.text(keys.hint({Action::move_up, Action::move_down}, "\u2191/\u2193") +
                        " select  \u2022  " + keys.confirm_hint("Enter") + " confirm  \u2022  " +
                        keys.hint({Action::access_audio}, "F2") + " access audio " +
                        (game.access->enabled() ? "ON" : "OFF") + "  \u2022  " +
                        keys.hint({Action::fullscreen}, "F11") + " fullscreen",
                    {512, 535}, canvas.tiny(), PALE, true);
    }

    std::string describe(const ZantoGame &game) const override {
        const std::vector<const char *> labels = option_labels(game.save_exists());
        const auto count = static_cast<int64_t>(labels.size());
        // The double modulo also maps a negative index into range: -1 with 4 options gives 3.
        const int64_t selected = ((game.menu_index % count) + count) % count;
        return std::string("Main menu. ") + labels[static_cast<size_t>(selected)] + " selected, " +
               std::to_string(selected + 1) + " of " + std::to_string(count) + ".";
    }
};

} // namespace

std::unique_ptr<Screen> make_menu_screen() {
    return std::make_unique<MenuScreen>();
}

void open_main_menu(ZantoGame &game) {
    select_first_option(game);
    game.say({"mainmenu", selection_clip(game)});
}

std::vector<const char *> menu_options(ZantoGame &game) {
    std::vector<const char *> labels = option_labels(game.save_exists());
    const auto count = static_cast<int64_t>(labels.size());
    // The same wrap as in describe, but this one writes the result back into the game.
    game.menu_index = ((game.menu_index % count) + count) % count;
    return labels;
}

void new_game(ZantoGame &game) {
    // The engine is reset, the receiver goes back to its start, and node positions are cleared and
    // then synced from the fresh state. The game is saved before going to the field, so the old
    // story is replaced in the file at once.
    game.engine.reset();
    game.player = RECEIVER_START;
    game.focus_index = 0;
    game.node_positions.clear();
    game.sync_node_positions();
    game.save();
    game.go_to(ScreenState::aether);
}

void continue_game(ZantoGame &game) {
    const SaveRead read = read_save_file(game.save_file, game.engine.data);
    // An unreadable save shows the failure message and leaves the player on the menu.
    if (!read.record) {
        game.failure_message(read.failure);
        return;
    }
    game.engine.load_save(*read.record);
    game.node_positions.clear();
    game.sync_node_positions();
    // A loaded story that has already ended opens on the credits instead of the field.
    game.go_to(game.engine.state().game_over ? ScreenState::credits : ScreenState::aether);
}

} // namespace zanto
