// A game controller that is not there: SDL's virtual joystick, described as a full gamepad so
// SDL's GameController API takes it as one. Tests plug it in, press its buttons, lean its left
// stick and pull it out, with no device present.
#pragma once

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

namespace zanto::testing {

class VirtualPad {
public:
    // Plugs the pad in; SDL must be started (a game built) first.
    explicit VirtualPad(const char *name = "Test Pad") {
        // The dummy video driver's window never has the keyboard focus, without which SDL
        // passes a controller's buttons and sticks over.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            throw std::runtime_error(std::string("no virtual joystick: ") + SDL_GetError());
        joystick_ = SDL_JoystickOpen(index);
        if (joystick_ == nullptr)
            throw std::runtime_error(std::string("cannot open the virtual joystick: ") +
                                     SDL_GetError());
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
    }
    void release(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
    }
    // Leans the left stick: -32768 to 32767 on each axis, x right and y down.
    void lean(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }
    // Pulls a trigger: 0 (let go) to 32767, as the controller reads it. The joystick's axis goes
    // from -32768 to 32767, which SDL maps onto the trigger's travel.
    void pull(SDL_GameControllerAxis trigger, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, trigger, static_cast<Sint16>(2 * value - 32768));
    }
    // Pulls the pad out.
    void unplug() {
        if (joystick_ == nullptr)
            return;
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == instance)
                SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_Joystick *joystick_ = nullptr;
};

} // namespace zanto::testing
