/*
 * Maps SDL game controller input to the game's actions. Controller events go through handle, which
 * opens and closes pads as SDL reports them and turns button presses and trigger pulls into
 * presses, adding news when a pad connects or disconnects. The game loop polls held separately for
 * d-pad moves and stick for left-stick steering. All of these share pads_, keyed by joystick
 * instance id, and enabled_. Turning controllers off silences presses, news and steering, but pads
 * are still opened, closed and tracked.
 */
#include "game/controllers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zanto {
namespace {

// The largest Sint16 axis value. Stick tilt is measured against it, so a tilt of 1 means full
// lean.
constexpr double FULL_TILT = 32767.0;

constexpr std::array<std::pair<SDL_GameControllerButton, Action>, 14> BUTTON_ACTIONS{{
    {SDL_CONTROLLER_BUTTON_A, Action::intercept},
    {SDL_CONTROLLER_BUTTON_B, Action::back},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Action::previous_signal},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Action::next_signal},
    {SDL_CONTROLLER_BUTTON_X, Action::pause},
    {SDL_CONTROLLER_BUTTON_Y, Action::replay},
    {SDL_CONTROLLER_BUTTON_BACK, Action::log},
    {SDL_CONTROLLER_BUTTON_START, Action::help},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Action::move_up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Action::move_down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Action::move_left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Action::move_right},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, Action::where_am_i},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, Action::say_again},
}};

// Looks up the button bound to a move action in BUTTON_ACTIONS, taking only d-pad buttons, which
// are consecutive in SDL's enum. Any other action gives nothing, so held reports false for it.
std::optional<SDL_GameControllerButton> dpad_button(Action move) {
    for (const auto &[button, action] : BUTTON_ACTIONS)
        if (action == move && button >= SDL_CONTROLLER_BUTTON_DPAD_UP &&
            button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
            return button;
    return std::nullopt;
}

// A trigger counts as pressed past half of its travel.
constexpr Sint16 TRIGGER_PRESSED = 16384;

} // namespace

std::optional<Action> trigger_action(SDL_GameControllerAxis axis) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
        return Action::achievements;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        return Action::skip;
    return std::nullopt;
}

std::optional<Action> button_action(SDL_GameControllerButton button) {
    for (const auto &[each, action] : BUTTON_ACTIONS)
        if (each == button)
            return action;
    return std::nullopt;
}

Steering stick_steering(Sint16 x, Sint16 y) {
    // Example: x 16384 and y 0 give a tilt near 0.5, so the speed is (0.5 - 0.2) / 0.8 = 0.375.
    // The raw x and y are kept as the direction because move_receiver ignores its length. The min
    // caps the slightly longer reach of -32768.
    const double tilt = std::min(1.0, std::hypot(x, y) / FULL_TILT);
    if (tilt <= STICK_DEAD_ZONE)
        return {0.0, 0.0, 0.0};
    return {static_cast<double>(x), static_cast<double>(y),
            (tilt - STICK_DEAD_ZONE) / (1.0 - STICK_DEAD_ZONE)};
}

Controllers::~Controllers() {
    for (const auto &[instance, pad] : pads_)
        SDL_GameControllerClose(pad.handle);
}

bool Controllers::is_controller_event(const SDL_Event &event) {
    // Relies on SDL's event numbering: the controller events run from axis motion up to finger
    // events, which are not included.
    return event.type >= SDL_CONTROLLERAXISMOTION && event.type < SDL_FINGERDOWN;
}

Controllers::Outcome Controllers::handle(const SDL_Event &event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index. For a removed one, below, it is an
        // instance id, the key of pads_.
        return open(event.cdevice.which);
    case SDL_CONTROLLERDEVICEREMOVED:
        return close(event.cdevice.which);
    case SDL_CONTROLLERBUTTONDOWN: {
        const auto action =
            button_action(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        // Button releases never reach here, so a held button presses only once.
        if (!enabled_ || !action)
            return {};
        return {press_of(*action), ""};
    }
    case SDL_CONTROLLERAXISMOTION:
        return move_trigger(event.caxis);
    default:
        return {};
    }
}

// A trigger presses once as it passes half way, and again only after it has been let go.
Controllers::Outcome Controllers::move_trigger(const SDL_ControllerAxisEvent &motion) {
    const auto axis = static_cast<SDL_GameControllerAxis>(motion.axis);
    const std::optional<Action> action = trigger_action(axis);
    const auto pad = pads_.find(motion.which);
    if (!action || pad == pads_.end())
        return {};
    bool &pulled = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? pad->second.left_pulled
                                                           : pad->second.right_pulled;
    // The pulled state is updated even while controllers are off. A trigger still held when they
    // come back on therefore does not press until it is let go and pulled again.
    const bool was_pulled = pulled;
    pulled = motion.value >= TRIGGER_PRESSED;
    if (!enabled_ || was_pulled || !pulled)
        return {};
    return {press_of(*action), ""};
}

Controllers::Outcome Controllers::open(int device_index) {
    SDL_GameController *handle = SDL_GameControllerOpen(device_index);
    if (handle == nullptr)
        return {};
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    if (pads_.count(instance) != 0) { // already open: SDL counted this open as a second one
        SDL_GameControllerClose(handle);
        return {};
    }
    const char *name = SDL_GameControllerName(handle);
    // SDL may have no name for the pad, and the fallback keeps the news readable.
    const Pad &pad = pads_[instance] = {handle, name != nullptr ? name : "game controller"};
    return {std::nullopt, enabled_ ? "Controller connected: " + pad.name : ""};
}

Controllers::Outcome Controllers::close(SDL_JoystickID instance) {
    const auto pad = pads_.find(instance);
    if (pad == pads_.end())
        return {};
    SDL_GameControllerClose(pad->second.handle);
    // Copied before erase, because erase destroys the Pad that holds it.
    const std::string name = pad->second.name;
    pads_.erase(pad);
    return {std::nullopt, enabled_ ? "Controller disconnected: " + name : ""};
}

bool Controllers::held(Action move) const {
    const std::optional<SDL_GameControllerButton> button = dpad_button(move);
    if (!enabled_ || !button)
        return false;
    // True if any plugged-in pad holds the button, so two pads can steer together.
    return std::any_of(pads_.begin(), pads_.end(), [&button](const auto &pad) {
        return SDL_GameControllerGetButton(pad.second.handle, *button) != 0;
    });
}

Steering Controllers::stick() const {
    Steering most{0.0, 0.0, 0.0};
    for (const auto &[instance, pad] : pads_) {
        const Steering steering =
            stick_steering(SDL_GameControllerGetAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTX),
                           SDL_GameControllerGetAxis(pad.handle, SDL_CONTROLLER_AXIS_LEFTY));
        // On ties the first pad in instance-id order is kept. While controllers are off, every pad
        // is passed over and the result is no steering.
        if (enabled_ && steering.speed > most.speed)
            most = steering;
    }
    return most;
}

} // namespace zanto
