// The playback screen: a confirmed connection's conversation or a radio hijack's broadcast,
// streamed as music. When it ends or is skipped the story step completes: a hijack goes on to
// its switchboard, the blocked screen or its completion; a connection is finished. A completed
// step is saved, then the player is back in the field (or at the credits).
#pragma once

#include "game/screen.h"

#include <string>

namespace zanto {

std::unique_ptr<Screen> make_playback_screen();

// Starts the music stream for an audio reference; false, with a status message, when not.
bool play_music(ZantoGame &game, const std::string &reference);
// Completes the current playback: switchboard, blocked screen, or the story step.
void finish_playback(ZantoGame &game);

} // namespace zanto
