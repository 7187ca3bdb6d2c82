/*
 * Runs the field where the player steers a receiver among the active signals. On each step it
 * refreshes node positions, moves the receiver from keys or the stick, and plays the beacon for
 * the nearby signal. It also speaks that signal's name when the target changes. key turns actions
 * into focus jumps, an interception, or moves to other screens; an interception stores
 * current_signal before going to the confirm screen. draw places each signal at its node position
 * and adds the receiver's cross and the hint lines. Leaving stops the beacon, except for the
 * look-up screens.
 */
#include "game/aether.h"

#include "canvas/canvas.h"
#include "game/zanto_game.h"
#include "text/text.h"

#include <cmath>

namespace zanto {
namespace {

// The field's two footer lines.
constexpr int FOOTER_Y = 530;
// The second footer line is drawn 22 px below the first, at 552.
constexpr int FOOTER_PITCH = 22;

// lround rounds halves away from zero, so 10.5 becomes 11.
SDL_Point whole_pixels(Vec2 position) {
    return {static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))};
}

// Screens opened from the field to look something up, over which the field's sound goes on.
bool looks_up(ScreenState next) {
    // leave keeps the beacon sounding over these screens only.
    return next == ScreenState::help || next == ScreenState::notes ||
           next == ScreenState::achievements || next == ScreenState::key_bindings;
}

// The held move keys and d-pad buttons steer at full speed; without them, the left stick steers
// as far as it leans.
Steering steering(const ZantoGame &game) {
    // Opposite keys cancel each other. With left and right both held and no vertical key, both
    // components are zero, so the stick steers instead.
    const auto held = [&game](Action move) { return game.action_held(move) ? 1.0 : 0.0; };
    const Steering keys{held(Action::move_right) - held(Action::move_left),
                        held(Action::move_down) - held(Action::move_up)};
    if (keys.x != 0.0 || keys.y != 0.0)
        return keys;
    return game.controllers().stick();
}

void jump_focus(ZantoGame &game, int step) {
    // With no active signals there is nothing to jump to, and the focus stays as it is.
    if (game.engine.state().active.empty())
        return;
    const size_t index = step_focus(game.focus_index, step, game.engine.state().active.size());
    game.focus_index = static_cast<int64_t>(index);
    const Signal &signal = *game.engine.state().active[index];
    const Point slot = game.signal_position(signal);
    // The receiver is placed on the chosen signal's slot.
    game.player = {static_cast<double>(slot.x), static_cast<double>(slot.y)};
    game.say_name(signal.user_name.value_or(""));
}

void draw_signal(const ZantoGame &game, Canvas &canvas, const Signal &signal, size_t index,
                 Point slot, double seconds) {
    // sin ranges from -1 to 1, and the cast truncates, so the radius pulses between 24 and 32.
    // Adding the index offsets each signal's phase.
    const int radius =
        28 + static_cast<int>(4.0 * std::sin(2.2 * seconds + static_cast<double>(index)));
    // A signal turns cyan while it is within TARGET_RANGE of the receiver.
    const SDL_Color color = distance_to(game.player, slot) < TARGET_RANGE ? CYAN : DISTANT_SIGNAL;
    const SDL_Point center{slot.x, slot.y};
    canvas.circle(center, radius, color, 2);
    canvas.disc(center, 5, color);
    canvas.text(non_empty_or(signal.user_name, "UNKNOWN"), {slot.x, slot.y + 47}, canvas.small(),
                color, true);
}

// The line that says what the keys do here now, and the two footer lines of the field's other
// keys.
void draw_hints(const ZantoGame &game, Canvas &canvas) {
    const KeyBindings &keys = game.key_bindings();
    // The target's label falls back from its user name to its name, then to "UNKNOWN".
    if (const Signal *target = game.targeted_signal())
        canvas.text(keys.hint({Action::intercept}, "ENTER") + ": INTERCEPT " +
                        non_empty_or(target->user_name, non_empty_or(target->name, "UNKNOWN")),
                    {512, 505}, canvas.font(), CYAN, true);
    else
        canvas.text(
            keys.hint({Action::move_up, Action::move_left, Action::move_down, Action::move_right},
                      "WASD / ARROWS") +
                " move   \u2022   " + keys.hint({Action::next_signal}, "TAB") +
                " jump between signals",
            {512, 505}, canvas.small(), PALE, true);
    canvas.text(keys.hint({Action::log}, "N") + " notes   \u2022   " +
                    keys.hint({Action::achievements}, "L") + " achievements   \u2022   " +
                    keys.hint({Action::help}, "F1") + " help   \u2022   " +
                    keys.hint({Action::access_audio}, "F2") + " access audio " +
                    (game.access->enabled() ? "ON" : "OFF") + "   \u2022   " +
                    keys.hint({Action::back}, "Esc") + " menu",
                {512, FOOTER_Y}, canvas.tiny(), PALE, true);
    canvas.text(keys.hint({Action::say_again}, "F3") + " say again   \u2022   " +
                    keys.hint({Action::where_am_i}, "F4") + " where am I   \u2022   " +
                    keys.hint({Action::settings}, "F5") + " settings",
                {512, FOOTER_Y + FOOTER_PITCH}, canvas.tiny(), PALE, true);
}

class AetherScreen : public Screen {
public:
    void enter(ZantoGame &game, Arrival arrival) override {
        // The mode name is spoken only when the arrival asks for it, but a queued hijack is
        // checked on every entry.
        if (arrival.announce == Announce::yes)
            game.say({"aethermode"});
        start_queued_hijack(game);
    }

    void resume(ZantoGame &game) override { game.say({"aethermode"}); }

    void leave(ZantoGame &game, ScreenState next) override {
        if (!looks_up(next))
            game.beacon->stop();
    }

    void key(ZantoGame &game, const Press &press) override {
        // This is an else-if chain: a press bound to several actions acts only on the first of
        // them listed here.
        if (press.is(Action::next_signal))
            jump_focus(game, 1);
        else if (press.is(Action::previous_signal))
            jump_focus(game, -1);
        else if (press.is(Action::intercept))
            intercept_target(game);
        else if (press.is(Action::log))
            game.go_to(ScreenState::notes);
        else if (press.is(Action::achievements))
            game.go_to(ScreenState::achievements);
        else if (press.is(Action::settings))
            game.open_over(ScreenState::settings);
        else if (press.is(Action::back))
            game.go_to(ScreenState::menu);
    }

    void step(ZantoGame &game, double dt) override {
        game.sync_node_positions();
        game.player = move_receiver(game.player, steering(game), dt);
        const Signal *target = game.near_signal();
        game.play_beacon(target);
        // The name is spoken once per arrival at a target. Clearing announced_signal_id when no
        // signal is near lets a return to the same signal speak it again.
        if (target != nullptr && game.announced_signal_id != target->path_id)
            game.say_name(target->user_name.value_or(""));
        game.announced_signal_id =
            target != nullptr ? std::optional<int64_t>(target->path_id) : std::nullopt;
    }

    void draw(const ZantoGame &game, Canvas &canvas) const override {
        canvas.background();
        canvas.draw_header(
            "AETHER", aether_subtitle(game.engine.state().act_index, game.engine.state().mask));
        const double seconds = static_cast<double>(game.now()) / 1000.0;
        const ActiveSignals &active = game.engine.state().active;
        for (size_t i = 0; i < active.size(); ++i) {
            // Signals with no node position yet are not drawn.
            const auto slot = game.node_positions.find(active[i]->path_id);
            if (slot != game.node_positions.end())
                draw_signal(game, canvas, *active[i], i, slot->second, seconds);
        }
        const SDL_Point receiver = whole_pixels(game.player);
        canvas.circle(receiver, 10, PALE, 2);
        canvas.line({receiver.x - 16, receiver.y}, {receiver.x + 16, receiver.y}, PALE);
        canvas.line({receiver.x, receiver.y - 16}, {receiver.x, receiver.y + 16}, PALE);
        draw_hints(game, canvas);
    }

    std::string describe(const ZantoGame &game) const override {
        return describe_field(game.engine.state().active, game.node_positions, game.player,
                              game.engine.state().act_index,
                              game.key_bindings().hint({Action::intercept}, "Enter"));
    }

    const char *help_clip() const override { return "aetherhelp"; }

private:
    static void intercept_target(ZantoGame &game) {
        // With no signal near the receiver, the press does nothing.
        if (const Signal *target = game.near_signal()) {
            game.current_signal = target;
            game.go_to(ScreenState::intercept_confirm);
        }
    }

    // A radio hijack in the queue breaks in at once.
    static void start_queued_hijack(ZantoGame &game) {
        // current_signal and playback_kind must be set before go_to, since the playback screen is
        // entered with them.
        if (game.engine.state().queued_hijack == nullptr)
            return;
        game.current_signal = game.engine.state().queued_hijack;
        game.playback_kind = PlaybackKind::hijack;
        game.go_to(ScreenState::playback);
    }
};

} // namespace

std::unique_ptr<Screen> make_aether_screen() {
    return std::make_unique<AetherScreen>();
}

} // namespace zanto
