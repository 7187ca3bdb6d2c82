// The story state that the one save slot keeps, with its exact text form and the checked
// reader that turns a parsed save file back into a record. Where the file lies and how it is
// written to the disk belong to the game and its file helpers, not to the story.
#pragma once

#include "engine/readings.h"
#include "engine/tag_table.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zanto {

struct GameData;

// The story state as savegame.json holds it, members in the order the file lists them.
struct SaveRecord {
    int64_t mask = 0;
    TagTable tags;
    std::set<int64_t> consumed; // written in ascending order
    std::vector<std::string> notes;
    std::vector<int64_t> achievements;
    int64_t act_index = 0;
    bool game_over = false;

    bool operator==(const SaveRecord &) const = default;
};

// The record as a JSON object, members in file order and `consumed` ascending.
Json save_json(const SaveRecord &record);
// The file's exact text: 2-space indent, ASCII only (\u escapes), no line break at the end.
std::string save_text(const SaveRecord &record);
// Checks a parsed save file and reads it; throws ContentError naming the faulty member.
SaveRecord read_save_record(const Json &value);
// Why the record cannot continue this story (its act_index lies outside 0 .. the number of
// acts), or nothing when it can.
std::optional<std::string> save_misfit(const SaveRecord &record, const GameData &story);

} // namespace zanto
