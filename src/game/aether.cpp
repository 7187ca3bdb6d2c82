// The Aether field: the receiver steered by the held direction keys over the active signals,
// each on its node slot; the target's name is spoken on arrival, Tab jumps between signals,
// Enter intercepts, and with accessibility audio off the target plays its own beacon.
#include "canvas/canvas.h"
#include "game/zanto_game.h"
#include "text/text.h"

#include <cmath>

namespace zanto {
namespace {

// A signal out of reach is drawn in this dimmer cyan.
constexpr SDL_Color DISTANT{60, 135, 145, 255};

SDL_Point whole_pixels(Vec2 position) {
    return {static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))};
}

} // namespace

void ZantoGame::sync_node_positions() {
    assign_slots(engine.state().active, node_positions, player);
}

Point ZantoGame::signal_position(const Signal &signal) {
    sync_node_positions();
    return node_positions.at(signal.path_id);
}

const Signal *ZantoGame::near_signal() {
    sync_node_positions();
    const std::optional<size_t> target = find_target(engine.state().active, node_positions, player);
    if (!target)
        return nullptr;
    focus_index = static_cast<int64_t>(*target);
    return engine.state().active[*target];
}

const Signal *ZantoGame::targeted_signal() const {
    const std::optional<size_t> target = find_target(engine.state().active, node_positions, player);
    return target ? engine.state().active[*target] : nullptr;
}

void ZantoGame::play_beacon(const Signal *signal) {
    if (access->enabled() || signal == nullptr || state != ScreenState::aether)
        beacon->stop();
    else
        beacon->play(signal->soundtrack);
}

HeldDirection ZantoGame::held_direction() const {
    const auto held = [this](SDL_Scancode key) { return setup_.key_held(key) ? 1 : 0; };
    return {held(SDL_SCANCODE_D) + held(SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A) -
                held(SDL_SCANCODE_LEFT),
            held(SDL_SCANCODE_S) + held(SDL_SCANCODE_DOWN) - held(SDL_SCANCODE_W) -
                held(SDL_SCANCODE_UP)};
}

void ZantoGame::field_step(double dt) {
    sync_node_positions();
    player = move_receiver(player, held_direction(), dt);
    const Signal *target = near_signal();
    play_beacon(target);
    if (target != nullptr && announced_signal_id != target->path_id)
        access->speak_name(target->user_name.value_or(""));
    announced_signal_id =
        target != nullptr ? std::optional<int64_t>(target->path_id) : std::nullopt;
}

void ZantoGame::jump_focus(int step) {
    if (engine.state().active.empty())
        return;
    const size_t index = step_focus(focus_index, step, engine.state().active.size());
    focus_index = static_cast<int64_t>(index);
    const Signal &signal = *engine.state().active[index];
    const Point slot = signal_position(signal);
    player = {static_cast<double>(slot.x), static_cast<double>(slot.y)};
    access->speak_name(signal.user_name.value_or(""));
}

void ZantoGame::handle_aether_key(const SDL_Keysym &key) {
    switch (key.sym) {
    case SDLK_TAB:
        jump_focus((key.mod & KMOD_SHIFT) != 0 ? -1 : 1);
        return;
    case SDLK_RETURN:
    case SDLK_e:
        if (const Signal *target = near_signal())
            begin_intercept(*target);
        return;
    case SDLK_n:
        open_log();
        return;
    case SDLK_l:
        open_achievements();
        return;
    case SDLK_ESCAPE:
        play_beacon(nullptr);
        enter_menu();
        return;
    default:
        return;
    }
}

void ZantoGame::draw_signal(const Signal &signal, size_t index, Point slot, double seconds) {
    const int radius =
        28 + static_cast<int>(4.0 * std::sin(2.2 * seconds + static_cast<double>(index)));
    const SDL_Color color = distance_to(player, slot) < TARGET_RANGE ? CYAN : DISTANT;
    const SDL_Point center{slot.x, slot.y};
    canvas->circle(center, radius, color, 2);
    canvas->disc(center, 5, color);
    canvas->text(non_empty_or(signal.user_name, "UNKNOWN"), {slot.x, slot.y + 47}, canvas->small(),
                 color, true);
}

void ZantoGame::draw_aether() {
    canvas->background();
    canvas->draw_header("AETHER", aether_subtitle(engine.state().act_index, engine.state().mask));
    const double seconds = static_cast<double>(now()) / 1000.0;
    for (size_t i = 0; i < engine.state().active.size(); ++i) {
        const auto slot = node_positions.find(engine.state().active[i]->path_id);
        if (slot != node_positions.end())
            draw_signal(*engine.state().active[i], i, slot->second, seconds);
    }
    const SDL_Point receiver = whole_pixels(player);
    canvas->circle(receiver, 10, PALE, 2);
    canvas->line({receiver.x - 16, receiver.y}, {receiver.x + 16, receiver.y}, PALE);
    canvas->line({receiver.x, receiver.y - 16}, {receiver.x, receiver.y + 16}, PALE);
    if (const Signal *target = targeted_signal())
        canvas->text("ENTER: INTERCEPT " +
                         non_empty_or(target->user_name, non_empty_or(target->name, "UNKNOWN")),
                     {512, 505}, canvas->font(), CYAN, true);
    else
        canvas->text("WASD / ARROWS move   \u2022   TAB jump between signals", {512, 505},
                     canvas->small(), PALE, true);
    canvas->text(std::string("N notes   \u2022   L achievements   \u2022   F1 help   \u2022   F2 "
                             "access audio ") +
                     (access->enabled() ? "ON" : "OFF") + "   \u2022   Esc menu",
                 {512, 545}, canvas->tiny(), PALE, true);
}

} // namespace zanto
