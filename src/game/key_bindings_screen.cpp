/*
 * Shows one row per action plus a last row that restores the defaults, with the selected row and
 * the waiting state kept on ZantoGame as binding_row and awaiting_key. Up and Down move the row
 * with wrap-around; Enter on an action row sets awaiting_key, which makes takes_every_key true so
 * the next key reaches take_new_key instead of its usual action. That key becomes a chord from the
 * press's key and Shift, which a copy of the bindings tries to bind; success replaces the game's
 * bindings, and a conflict is spoken while the old keys stay. Leaving returns to the screen
 * beneath or to the menu.
 */
#include "game/key_bindings_screen.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"

#include <algorithm>
#include <array>

namespace zanto {
namespace {

// Rows 0 to ACTION_COUNT − 1 map to actions by value; the extra last row is the restore row.
constexpr auto ROW_COUNT = static_cast<int64_t>(ACTION_COUNT) + 1;
constexpr int64_t RESTORE_ROW = ROW_COUNT - 1;
constexpr const char *RESTORE_LABEL = "Restore defaults";
constexpr const char *HOW_TO =
    "Up and Down choose an action, Enter binds a new key to it, Escape goes back.";

// The rows stand in two columns, the second beginning half way down the list.
constexpr int64_t ROWS_PER_COLUMN = (ROW_COUNT + 1) / 2;
constexpr int FIRST_ROW_Y = 110;
constexpr int ROW_HEIGHT = 34;
constexpr int COLUMN_WIDTH = 480;
constexpr int LABEL_X = 60;
constexpr int KEYS_X = 300;

// Modifier keys pressed alone are waited past, so Shift can be held for Shift+Tab.
constexpr std::array<SDL_Keycode, 9> MODIFIER_KEYS{SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,
                                                   SDLK_RCTRL,  SDLK_LALT,   SDLK_RALT,
                                                   SDLK_LGUI,   SDLK_RGUI,   SDLK_MODE};

// Valid only for rows below RESTORE_ROW; callers test for the restore row first.
Action row_action(int64_t row) {
    return static_cast<Action>(row);
}

std::string row_text(const ZantoGame &game, int64_t row) {
    if (row == RESTORE_ROW)
        return RESTORE_LABEL;
    const Action action = row_action(row);
    return std::string(action_label(action)) + ": " + game.key_bindings().key_names(action);
}

// The place is counted from one, so binding_row 0 is spoken as "1 of" the row count.
std::string row_with_place(const ZantoGame &game) {
    return row_text(game, game.binding_row) + ", " + std::to_string(game.binding_row + 1) + " of " +
           std::to_string(ROW_COUNT) + ".";
}

std::string waiting_text(const ZantoGame &game) {
    return "Press the new key for " + std::string(action_label(row_action(game.binding_row))) +
           ", or Escape to cancel.";
}

// Adding ROW_COUNT before the modulo keeps the step from row 0 by −1 non-negative, so it wraps to
// the restore row; the step from the restore row by +1 wraps to row 0.
void choose_row(ZantoGame &game, int step) {
    game.binding_row = (game.binding_row + step + ROW_COUNT) % ROW_COUNT;
    game.access->play_sfx("bwomp1");
    game.say_text(row_with_place(game));
}

// Works on a copy, so a refused bind leaves the game's bindings untouched and the message names
// the keys the action still has.
void bind_pressed_key(ZantoGame &game, const Press &press) {
    const Action action = row_action(game.binding_row);
    const KeyChord chord{press.key, press.shift};
    KeyBindings bindings = game.key_bindings();
    if (const std::optional<Action> other = bindings.bind(action, chord)) {
        game.failure_message(
            chord_name(chord) + " is already used by " + std::string(action_label(*other)) + ". " +
            std::string(action_label(action)) + " keeps " + bindings.key_names(action) + ".");
        return;
    }
    game.set_key_bindings(std::move(bindings));
    game.say_text(row_text(game, game.binding_row));
}

// The arrows, Enter and Escape work here whatever they are bound to, so no rebinding can lock
// the player out of the screen that mends it.
bool confirms(const Press &press) {
    return press.confirms() || press.key == SDLK_RETURN;
}

// Returns to the screen this one was opened over, or to the menu when it was opened on its own.
void leave_bindings(ZantoGame &game) {
    if (game.screen_beneath())
        game.close_over();
    else
        game.go_to(ScreenState::menu);
}

class KeyBindingsScreen : public Screen {
public:
    // Each visit starts on the first row and not waiting for a key.
    void enter(ZantoGame &game, Arrival) override {
        game.binding_row = 0;
        game.awaiting_key = false;
        game.say_text(std::string("Key bindings. ") + HOW_TO + " " + row_with_place(game));
    }

    void resume(ZantoGame &game) override { game.say_text(row_with_place(game)); }

    // Cleared so a return to this screen does not find it still waiting.
    void leave(ZantoGame &game, ScreenState) override { game.awaiting_key = false; }

    bool takes_every_key(const ZantoGame &game) const override { return game.awaiting_key; }

    // Waiting is tested first, so arrows, Enter and Escape can themselves become new keys; the
    // restore row is tested before the general confirm so Enter there restores instead of waiting.
    void key(ZantoGame &game, const Press &press) override {
        if (game.awaiting_key)
            take_new_key(game, press);
        else if (press.is(Action::move_up) || press.key == SDLK_UP)
            choose_row(game, -1);
        else if (press.is(Action::move_down) || press.key == SDLK_DOWN)
            choose_row(game, 1);
        else if (confirms(press) && game.binding_row == RESTORE_ROW)
            restore_defaults(game);
        else if (confirms(press))
            wait_for_key(game);
        else if (press.is(Action::back) || press.key == SDLK_ESCAPE)
            leave_bindings(game);
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header("KEY BINDINGS", "Choose an action and press its new key");
        for (int64_t row = 0; row < ROW_COUNT; ++row) {
            const bool selected = row == game.binding_row;
            const SDL_Color color = selected ? CYAN : PALE;
            const int y = FIRST_ROW_Y + ROW_HEIGHT * static_cast<int>(row % ROWS_PER_COLUMN);
            // The row's index past ROWS_PER_COLUMN chooses the column: with 21 rows, 11 fit per
            // column, and row 11 is drawn at x 480, y 110.
            const int x = COLUMN_WIDTH * static_cast<int>(row / ROWS_PER_COLUMN);
            const std::string label =
                row == RESTORE_ROW ? RESTORE_LABEL : std::string(action_label(row_action(row)));
            canvas.text((selected ? "> " : "  ") + label, {x + LABEL_X, y}, canvas.small(), color);
            if (row != RESTORE_ROW)
                canvas.text(selected && game.awaiting_key
                                ? "press the new key..."
                                : game.key_bindings().key_names(row_action(row)),
                            {x + KEYS_X, y}, canvas.small(), color);
        }
        canvas.text(game.awaiting_key
                        ? "Press the new key   \u2022   Esc cancel"
                        : "\u2191/\u2193 choose   \u2022   Enter bind a key   \u2022   Esc back",
                    {512, 548}, canvas.tiny(), PALE, true);
    }

    // Speaks every row, then either the waiting prompt or the selected row.
    std::string describe(const ZantoGame &game) const override {
        std::string page = std::string("Key bindings. ") + HOW_TO;
        for (int64_t row = 0; row < ROW_COUNT; ++row)
            page += " " + row_text(game, row) + ".";
        if (game.awaiting_key)
            return page + " " + waiting_text(game);
        return page + " Selected: " + row_text(game, game.binding_row) + ".";
    }

private:
    static void wait_for_key(ZantoGame &game) {
        game.awaiting_key = true;
        game.say_text(waiting_text(game));
    }

    // Escape, or a controller's B, cancels; any other controller button is not a key.
    static void take_new_key(ZantoGame &game, const Press &press) {
        if (press.key == SDLK_ESCAPE || (press.key == SDLK_UNKNOWN && press.is(Action::back))) {
            game.awaiting_key = false;
            game.say_text("Cancelled. " + row_text(game, game.binding_row) + ".");
            return;
        }
        // A modifier alone leaves the screen still waiting, so holding Shift and then pressing Tab
        // binds Shift+Tab.
        if (press.key == SDLK_UNKNOWN ||
            std::find(MODIFIER_KEYS.begin(), MODIFIER_KEYS.end(), press.key) != MODIFIER_KEYS.end())
            return;
        // Waiting ends before the bind, so a refused key also ends it and the player presses Enter
        // again to retry.
        game.awaiting_key = false;
        bind_pressed_key(game, press);
    }

    // The selected row stays where it was.
    static void restore_defaults(ZantoGame &game) {
        game.set_key_bindings(KeyBindings::defaults());
        game.say_text("Default keys restored.");
    }
};

} // namespace

std::unique_ptr<Screen> make_key_bindings_screen() {
    return std::make_unique<KeyBindingsScreen>();
}

} // namespace zanto
