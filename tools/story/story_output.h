// How the story tool answers a command: one JSON object on one line for scripts, or readable
// lines for a person that name callers, connections, notes (with their text) and achievements
// (with their names), and tell what the command changed in the story.
#pragma once

#include "story_player.h"

#include <string>
#include <vector>

namespace zanto::story {

// The "state" member of every JSON answer.
Json state_json(const StoryPlayer &player);
// A command's JSON answer: one line of ASCII, without the line break.
std::string json_answer(const Reply &reply, const StoryPlayer &player);

// The whole story state for a person.
std::vector<std::string> describe_state(const StoryPlayer &player);
// A command's answer for a person: what it did, then what changed since `before`.
std::vector<std::string> text_answer(const Reply &reply, const StoryState &before,
                                     const StoryPlayer &player);

} // namespace zanto::story
