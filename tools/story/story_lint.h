// The checker's first phase, before any play-through: mistakes that show in the story files
// themselves. Members the game does not read, tags read but never written or written but never
// read, mask bits required but never set, sound and note references with nothing behind them,
// names without a spoken clip and preferred connections that name no connection are each
// reported at their place in their file, with the name most likely meant.
#pragma once

#include "engine/content.h"
#include "engine/json_place.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace zanto::story {

struct Finding;

// Where a finding lies: a value of one of the story's files.
struct FindingPlace {
    std::filesystem::path file;
    JsonPath path;
    std::optional<TextPlace> at; // its line and column, when the file holds the value
};

// The story's files, read once to place findings in them.
class StoryPlaces {
public:
    explicit StoryPlaces(const std::filesystem::path &data_dir);

    // A value of game_data.json, of restored_content.json, or of either file.
    FindingPlace in_story(const JsonPath &path) const {
        return {story_file_, path, story_.at(path)};
    }
    FindingPlace in_overlay(const JsonPath &path) const {
        return {overlay_file_, path, overlay_.at(path)};
    }
    FindingPlace in(const std::filesystem::path &file, const JsonPath &path) const;

private:
    std::filesystem::path story_file_, overlay_file_;
    JsonPlaces story_, overlay_;
};

// What the static phase looks at: the story as loaded (with the overlay or without), the
// members the loader did not read, and the media manifest when the story has one.
struct LintInput {
    const GameData &data;
    const std::vector<UnknownMember> &unknown_members;
    const MediaManifest *manifest;
    const StoryPlaces &places;
};

// The static findings, in the order of their kinds.
std::vector<Finding> lint_story(const LintInput &input);

} // namespace zanto::story
