/*
 * Gives each screen state a fixed lowercase name, spelled like its enumerator, as a view of a
 * string literal that stays valid for the whole program.
 */
#include "game/screen_state.h"

namespace zanto {

std::string_view screen_name(ScreenState state) {
    switch (state) {
    case ScreenState::menu:
        return "menu";
    case ScreenState::aether:
        return "aether";
    case ScreenState::intercept_confirm:
        return "intercept_confirm";
    case ScreenState::connections:
        return "connections";
    case ScreenState::connection_confirm:
        return "connection_confirm";
    case ScreenState::playback:
        return "playback";
    case ScreenState::notes:
        return "notes";
    case ScreenState::achievements:
        return "achievements";
    case ScreenState::help:
        return "help";
    case ScreenState::credits:
        return "credits";
    case ScreenState::blocked:
        return "blocked";
    case ScreenState::new_game_confirm:
        return "new_game_confirm";
    case ScreenState::settings:
        return "settings";
    case ScreenState::key_bindings:
        return "key_bindings";
    }
    // A value outside the named states gets an empty name.
    return "";
}

} // namespace zanto
