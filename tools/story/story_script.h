// The recording script of a story: every line that the story needs spoken, for the actors who
// voice it. Conversations and radio hijacks come line by line from the media generator's tables
// (transmissions.txt and cast.tsv, the same ones the captions are made from), then the callers'
// and destinations' names, the log's notes and the game's prompts (voice_clips.tsv). Each line
// names the recording that voices it, which the game plays in place of the generated sound.
#pragma once

#include "engine/content.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zanto::story {

struct ScriptLine {
    std::string id;      // stable: the audio key, and "/N" for the Nth spoken line of a stream
    std::string kind;    // conversation, hijack, name, note or prompt
    std::string speaker; // who speaks it, as the captions name them; empty when not known
    std::string text;    // the words; empty when the tables do not have them
    std::string file;    // the recording it goes into, relative to the story folder
    bool exists = false; // whether that recording is there yet
};

// The generator's tables of one story: each looked for in the story folder first, then in the
// generator's own folder (when given), so an author copies only the tables they change.
struct ScriptTables {
    std::filesystem::path story;     // the story folder
    std::filesystem::path generator; // the media generator's folder, or empty
};

// Every line of the story, in the order of its signals, then names, notes and prompts; a
// sound is listed once however many connections name it. Throws ContentError for a table that
// cannot be read, naming it and the line.
std::vector<ScriptLine> recording_script(const GameData &data, const ScriptTables &tables);

// The script as CSV (RFC 4180: a header, then one record per line, fields quoted where needed).
std::string script_csv(const std::vector<ScriptLine> &lines);
// The script for the actors and the author: one section per recording, its lines beneath.
std::string script_text(const std::vector<ScriptLine> &lines, const std::string &story);

} // namespace zanto::story
