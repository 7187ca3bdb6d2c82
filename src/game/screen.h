// What every screen of the game is: an object that is told when the player arrives, handles the
// keys pressed on it, moves on with the frame clock, draws itself from a read-only game, and can
// say in a sentence where the player is. Screens keep no story of their own: the game's fields
// are the state, and a screen changes them only through the game it is handed.
#pragma once

#include "game/actions.h"
#include "game/screen_state.h"

#include <memory>
#include <string>

namespace zanto {

class Canvas;
class ZantoGame;

// Whether a screen speaks its announcement as the player arrives.
enum class Announce { yes, no };

// How the player came to a screen.
struct Arrival {
    ScreenState from = ScreenState::menu; // the screen left
    Announce announce = Announce::yes;    // whether to announce the arrival
};

class Screen {
public:
    virtual ~Screen() = default;

    // The entry effects: what is heard and set up as the player arrives.
    virtual void enter(ZantoGame &game, Arrival arrival) = 0;
    // The player comes back to this screen from the help opened over it.
    virtual void resume(ZantoGame &) {}
    // The leaving effects, before the next screen is entered or opened over this one.
    virtual void leave(ZantoGame &, ScreenState /*next*/) {}
    // A key or a controller button pressed on this screen (the global actions are handled
    // before, unless the screen takes every key).
    virtual void key(ZantoGame &game, const Press &press) = 0;
    // Whether the screen takes every key itself, the global ones included: it waits for a key.
    virtual bool takes_every_key(const ZantoGame &) const { return false; }
    // The frame update's part of this screen, dt seconds after the last one.
    virtual void step(ZantoGame &, double /*dt*/) {}
    // Draws the screen; drawing never changes the game.
    virtual void draw(const ZantoGame &game, Canvas &canvas) const = 0;
    // The sentence that tells a player who asks where they are.
    virtual std::string describe(const ZantoGame &game) const = 0;
    // The clip that names the help opened over this screen.
    virtual const char *help_clip() const { return "help-controls"; }
};

// Every screen the game shows, made once for each state.
std::unique_ptr<Screen> make_screen(ScreenState state);

} // namespace zanto
