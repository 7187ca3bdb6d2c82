// Game controllers through SDL's GameController API. Pads are opened as they are plugged in and
// closed as they go, and each coming and going is news for the player; buttons stand for the
// game's actions, and the d-pad and the left stick steer the receiver. The player may switch
// controllers off, and they are then passed over.
#pragma once

#include "game/actions.h"
#include "game/field.h"

#include <SDL2/SDL.h>

#include <map>
#include <optional>
#include <string>

namespace zanto {

// How far the left stick may lean, as a share of full tilt, before it steers.
inline constexpr double STICK_DEAD_ZONE = 0.2;

// The action of a controller button: A intercepts or confirms, B goes back, the shoulders jump to
// the previous and next signal, X pauses, Y replays, Back opens the log, Start help, the d-pad
// moves, the left stick pressed tells where the player is and the right one says again.
std::optional<Action> button_action(SDL_GameControllerButton button);

// The action of a trigger pulled past half way: the left one opens the achievements, the right
// one skips a transmission.
std::optional<Action> trigger_action(SDL_GameControllerAxis axis);

// The left stick's axes as steering: none within the dead zone, and beyond it the speed grows
// with the tilt, from nothing at the dead zone to full speed at full tilt.
Steering stick_steering(Sint16 x, Sint16 y);

class Controllers {
public:
    Controllers() = default;
    ~Controllers();
    Controllers(const Controllers &) = delete;
    Controllers &operator=(const Controllers &) = delete;

    // What a controller event means for the game: a button press, and news to tell the player
    // ("Controller connected: NAME").
    struct Outcome {
        std::optional<Press> press;
        std::string news;
    };

    // Whether the event is a controller's, for handle.
    static bool is_controller_event(const SDL_Event &event);
    // Opens a pad plugged in, closes one pulled out, and turns a button press into its action.
    Outcome handle(const SDL_Event &event);
    // Whether a pad's d-pad holds the direction of a move action now.
    bool held(Action move) const;
    // The steering of the left stick leaning most.
    Steering stick() const;
    // Switches controllers on or off; while off they neither press, steer nor tell news.
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

private:
    struct Pad {
        SDL_GameController *handle; // open as long as the pad is plugged in
        std::string name;           // as SDL names it, told when it comes and goes
        bool left_pulled = false;   // the left trigger is past half way
        bool right_pulled = false;  // the right trigger is past half way
    };

    Outcome open(int device_index);
    Outcome close(SDL_JoystickID instance);
    Outcome move_trigger(const SDL_ControllerAxisEvent &motion);

    std::map<SDL_JoystickID, Pad> pads_; // the pads plugged in, by SDL's instance id
    bool enabled_ = true;                // controllers are listened to
};

} // namespace zanto
