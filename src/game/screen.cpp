/*
 * Makes a fresh screen object for a given screen state, handing each state to its own screen's
 * factory.
 */
#include "game/screen.h"

#include "game/achievements.h"
#include "game/aether.h"
#include "game/blocked.h"
#include "game/connection_confirm.h"
#include "game/credits.h"
#include "game/help.h"
#include "game/intercept.h"
#include "game/key_bindings_screen.h"
#include "game/log.h"
#include "game/menu.h"
#include "game/new_game_confirm.h"
#include "game/playback.h"
#include "game/settings_screen.h"
#include "game/switchboard.h"

namespace zanto {

// The switch names every state once. A value outside them falls through to nullptr, which callers
// must handle.
std::unique_ptr<Screen> make_screen(ScreenState state) {
    switch (state) {
    case ScreenState::menu:
        return make_menu_screen();
    case ScreenState::aether:
        return make_aether_screen();
    case ScreenState::intercept_confirm:
        return make_intercept_screen();
    // The connections state is shown by the switchboard screen.
    case ScreenState::connections:
        return make_switchboard_screen();
    case ScreenState::connection_confirm:
        return make_connection_confirm_screen();
    case ScreenState::playback:
        return make_playback_screen();
    // The notes state is shown by the log screen.
    case ScreenState::notes:
        return make_log_screen();
    case ScreenState::achievements:
        return make_achievements_screen();
    case ScreenState::help:
        return make_help_screen();
    case ScreenState::credits:
        return make_credits_screen();
    case ScreenState::blocked:
        return make_blocked_screen();
    case ScreenState::new_game_confirm:
        return make_new_game_confirm_screen();
    case ScreenState::settings:
        // Settings and key bindings each have their own screen, like the other states.
        return make_settings_screen();
    case ScreenState::key_bindings:
        return make_key_bindings_screen();
    }
    return nullptr;
}

} // namespace zanto
