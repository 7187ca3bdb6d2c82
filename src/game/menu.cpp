// The main menu: where the game opens and where the player comes back to. From it a story is
// started afresh or continued from the save file.
#include "canvas/canvas.h"
#include "files/save_file.h"
#include "game/zanto_game.h"

#include <filesystem>

namespace zanto {
namespace {

struct MenuOption {
    const char *label;
    const char *clip;
};

constexpr MenuOption NEW_GAME{"NEW GAME", "newgame"};
constexpr MenuOption CONTINUE{"CONTINUE", "continue"};
constexpr MenuOption HELP_CONTROLS{"HELP / CONTROLS", "help-controls"};
constexpr MenuOption QUIT{"QUIT", "exitmenu"};

// The options shown while the save file is there or not.
std::vector<const char *> option_labels(bool save_exists) {
    std::vector<const char *> labels{NEW_GAME.label};
    if (save_exists)
        labels.push_back(CONTINUE.label);
    labels.push_back(HELP_CONTROLS.label);
    labels.push_back(QUIT.label);
    return labels;
}

} // namespace

void ZantoGame::refresh_save_presence() {
    std::error_code ignored;
    save_exists_ = std::filesystem::exists(save_file, ignored);
    save_checked_at_ = now();
}

std::vector<const char *> ZantoGame::menu_options() {
    std::vector<const char *> labels = option_labels(save_exists_);
    const auto count = static_cast<int64_t>(labels.size());
    menu_index = ((menu_index % count) + count) % count;
    return labels;
}

void ZantoGame::announce_menu_selection() {
    const std::string label = menu_options()[static_cast<size_t>(menu_index)];
    for (const MenuOption &option : {NEW_GAME, CONTINUE, HELP_CONTROLS, QUIT})
        if (label == option.label)
            access->speak({option.clip});
}

void ZantoGame::handle_menu_key(SDL_Keycode key) {
    refresh_save_presence();
    const std::vector<const char *> labels = menu_options();
    const auto count = static_cast<int64_t>(labels.size());
    switch (key) {
    case SDLK_UP:
    case SDLK_w:
    case SDLK_DOWN:
    case SDLK_s:
        menu_index = (menu_index + ((key == SDLK_UP || key == SDLK_w) ? count - 1 : 1)) % count;
        access->play_sfx("bwomp1");
        announce_menu_selection();
        return;
    case SDLK_RETURN:
    case SDLK_SPACE:
        run_menu_option(labels[static_cast<size_t>(menu_index)]);
        return;
    case SDLK_ESCAPE:
        running = false;
        return;
    default:
        return;
    }
}

void ZantoGame::run_menu_option(const std::string &label) {
    if (label == NEW_GAME.label)
        new_game();
    else if (label == CONTINUE.label)
        continue_game();
    else if (label == HELP_CONTROLS.label)
        open_help();
    else if (label == QUIT.label)
        running = false;
}

void ZantoGame::enter_menu() {
    state = ScreenState::menu;
    refresh_save_presence();
    access->speak({"mainmenu"});
}

void ZantoGame::new_game() {
    engine.reset();
    player = {512.0, 288.0};
    focus_index = 0;
    node_positions.clear();
    sync_node_positions();
    state = ScreenState::aether;
    save();
    access->speak({"aethermode"});
    check_hijack();
}

void ZantoGame::continue_game() {
    const SaveRead read = read_save_file(save_file, engine.data);
    if (!read.record) {
        status_message(read.failure);
        return;
    }
    engine.load_save(*read.record);
    node_positions.clear();
    sync_node_positions();
    return_to_field();
}

// Where a story goes on, continued or after a completed step: the credits when it is over, else
// the field, where a queued hijack breaks in at once.
void ZantoGame::return_to_field() {
    if (engine.state().game_over) {
        enter_credits();
    } else {
        state = ScreenState::aether;
        access->speak({"aethermode"});
    }
    check_hijack();
}

void ZantoGame::draw_menu() {
    canvas->background("Zanto_UI_MainMenu_BG");
    canvas->text("ZANTO", {512, 155}, canvas->title_font(), CYAN, true);
    canvas->text("SKELDA DESKTOP PORT", {512, 205}, canvas->small(), PALE, true);
    const std::vector<const char *> labels = option_labels(save_exists_);
    for (size_t i = 0; i < labels.size(); ++i) {
        const bool selected = static_cast<int64_t>(i) == menu_index;
        canvas->text(std::string(selected ? ">  " : "   ") + labels[i],
                     {512, 295 + 48 * static_cast<int>(i)}, canvas->font(), selected ? CYAN : PALE,
                     true);
    }
    canvas->text(std::string("\u2191/\u2193 select  \u2022  Enter confirm  \u2022  F2 access "
                             "audio ") +
                     (access->enabled() ? "ON" : "OFF") + "  \u2022  F11 fullscreen",
                 {512, 535}, canvas->tiny(), PALE, true);
}

} // namespace zanto
