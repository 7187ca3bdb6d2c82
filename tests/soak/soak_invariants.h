// What must hold after every step of a game, whatever keys were pressed: the screen, the signals
// on the field and their slots, every selection index, and the save file matching the story it
// was written from. Each check returns the first broken rule as a sentence, or nothing.
#pragma once

#include "engine/save_record.h"
#include "game/zanto_game.h"

#include <optional>
#include <string>

namespace zanto::soak {

// The screen the frame's update began on. Its field step (on the field) puts the focus on the
// target; every update gives each active signal a slot before the playback step, which may end
// a stream and bring new signals, whose slots then wait for the next frame.
struct FrameStart {
    bool in_field = false;
    bool in_playback = false;
};

// The screens and their indexes: the state is a screen, at most four signals are active and
// none is used up, each active signal holds its own node slot, and focus, menu, connection,
// confirmation and scroll indexes lie in range.
std::optional<std::string> broken_screen_rule(const ZantoGame &game, FrameStart frame);

// The save file just written, as CONTINUE reads it, against the story: the same mask, tags,
// used-up signals and act, and the same notes and achievements except those that a radio
// hijack breaking in right after the save has added since (its broadcast may even have ended
// in the same frame, on its switchboard or the blocked screen).
std::optional<std::string> broken_save_rule(const ZantoGame &game, const SaveRecord &saved);

} // namespace zanto::soak
