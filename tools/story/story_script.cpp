/*
 * Builds the recording script: one ScriptLine per thing to record, taken from the loaded game data
 * and from text tables found in the story folder, else in the generator's. recording_script feeds
 * a single ScriptWriter in a fixed order: hijack soundtracks and conversation sounds signal by
 * signal, then caller and connection names, then notes, then the prompts of voice_clips.tsv. The
 * writer keeps each audio key only the first time it sees it, so the earliest kind wins.
 * script_csv and script_text render the same lines as CSV rows ending in CRLF, or as text grouped
 * under each recording file. A missing table gives an empty result, and a malformed one throws
 * ContentError naming its file and line.
 */
#include "story_script.h"

#include "engine/story_media.h"
#include "text/name_clips.h"
#include "text/text.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace zanto::story {
namespace {

// Where a table is: in the story folder, else in the generator's; nothing when in neither.
std::optional<std::filesystem::path> table_file(const ScriptTables &tables, const char *name) {
    // The story folder is tried first. An empty folder path is skipped, and the error_code form
    // makes a filesystem error count as "not there" instead of throwing.
    for (const std::filesystem::path &folder : {tables.story, tables.generator}) {
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_regular_file(folder / name, error))
            return folder / name;
    }
    return std::nullopt;
}

// The table's lines that are not blank or comments, with their line numbers.
std::vector<std::pair<size_t, std::string>> table_lines(const std::filesystem::path &file) {
    std::ifstream in(file);
    if (!in)
        throw ContentError(file.string() + ": cannot be read");
    std::vector<std::pair<size_t, std::string>> lines;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Every line is counted, skipped ones too, so the line numbers in errors match the file.
        ++number;
        // Drops the carriage return of CRLF files, so cells and regex matches do not end in '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A comment needs '#' as the very first character; "  # x" is kept as a line.
        // Whitespace-only lines are dropped.
        if (!trim_space(line).empty() && !line.starts_with('#'))
            lines.emplace_back(number, line);
    }
    return lines;
}

std::vector<std::string> tab_cells(const std::string &line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    // getline yields no cell after a final tab: "a\tb\t" gives 2 cells, while "a\t\tb" gives 3
    // with an empty middle one.
    for (std::string cell; std::getline(in, cell, '\t');)
        cells.push_back(cell);
    return cells;
}

ContentError table_fault(const std::filesystem::path &file, size_t line, const std::string &what) {
    return ContentError(file.string() + ":" + std::to_string(line) + ": " + what);
}

// cast.tsv: speaker tag to the name the captions show.
std::map<std::string, std::string> read_cast(const ScriptTables &tables) {
    std::map<std::string, std::string> cast;
    const auto file = table_file(tables, "cast.tsv");
    if (!file)
        return cast;
    for (const auto &[number, line] : table_lines(*file)) {
        const std::vector<std::string> cells = tab_cells(line);
        // Exactly six columns are required, though only the first (the tag) and the sixth (the
        // caption name) are used; a repeated tag keeps its last name.
        if (cells.size() != 6)
            throw table_fault(*file, number, "expected 6 tab-separated columns");
        cast[cells[0]] = cells[5];
    }
    return cast;
}

struct SpokenLine {
    std::string speaker;
    std::string text;
};

// transmissions.txt: each stream's spoken lines, its sound cues left out.
std::map<std::string, std::vector<SpokenLine>> read_transmissions(const ScriptTables &tables) {
    std::map<std::string, std::vector<SpokenLine>> blocks;
    const auto file = table_file(tables, "transmissions.txt");
    if (!file)
        return blocks;
    // The cast is read only when there is a transmissions table to resolve speakers for.
    const std::map<std::string, std::string> cast = read_cast(tables);
    static const std::regex HEADER(R"(\[([a-z0-9-]+)\])");
    static const std::regex CUE(R"(\((static|pause|foghorn|music|bell|click)( [0-9.]+)?\))");
    static const std::regex SPOKEN(R"(([A-Z_]+): (.+))");
    std::vector<SpokenLine> *block = nullptr;
    for (const auto &[number, raw] : table_lines(*file)) {
        const std::string line(trim_space(raw));
        std::smatch match;
        // A header must be the whole trimmed line, such as "[harbor-2]". Naming a key a second
        // time appends to its existing block, because the map returns the same vector.
        if (std::regex_match(line, match, HEADER)) {
            block = &blocks[match[1]];
        } else if (block == nullptr) {
            throw table_fault(*file, number, "text before the first [key]");
        } else if (std::regex_match(line, match, SPOKEN) && cast.count(match[1]) != 0) {
            // The tag is replaced by the cast's caption name.
            block->push_back({cast.at(match[1]), match[2]});
        } else if (!std::regex_match(line, CUE)) {
            throw table_fault(*file, number, "not a cue or a line of a cast member");
        }
    }
    return blocks;
}

// voice_clips.tsv: the prompts' keys and texts, in table order.
std::vector<std::pair<std::string, std::string>> read_prompts(const ScriptTables &tables) {
    std::vector<std::pair<std::string, std::string>> prompts;
    const auto file = table_file(tables, "voice_clips.tsv");
    if (!file)
        return prompts;
    for (const auto &[number, line] : table_lines(*file)) {
        const std::vector<std::string> cells = tab_cells(line);
        if (cells.size() != 2)
            throw table_fault(*file, number, "expected 2 tab-separated columns");
        // Table order and duplicates are kept here; add_clip drops a repeated key later.
        prompts.emplace_back(cells[0], cells[1]);
    }
    return prompts;
}

// Builds the script, each sound once.
class ScriptWriter {
public:
    explicit ScriptWriter(const ScriptTables &tables) : transmissions_(read_transmissions(tables)) {
        // Registers the recordings already present in the story's recordings folder, so that each
        // line can tell whether its sound exists.
        media_.add_recordings(tables.story / RECORDINGS_FOLDER);
    }

    // A stream, line by line as the tables have it, or one line without words when they lack it.
    void add_stream(const std::string &reference, const char *kind) {
        const std::string key = audio_key(reference);
        // An empty key, or one already in the script, adds nothing. The insert both tests and
        // records the key.
        if (key.empty() || !listed_.insert(key).second)
            return;
        const auto block = transmissions_.find(key);
        // A key with no block, or an empty block, still gets one line, whose id is the key itself
        // and whose speaker and text are empty.
        if (block == transmissions_.end() || block->second.empty()) {
            lines_.push_back(line(key, key, kind, "", ""));
            return;
        }
        // Ids count from 1: a key "k" with two spoken lines gives "k/1" and "k/2", both pointing
        // to the one recording of "k" and sharing its exists flag.
        for (size_t at = 0; at < block->second.size(); ++at) {
            const SpokenLine &spoken = block->second[at];
            lines_.push_back(
                line(key + "/" + std::to_string(at + 1), key, kind, spoken.speaker, spoken.text));
        }
    }

    // A clip that says one text.
    void add_clip(const std::string &key, const char *kind, const std::string &speaker,
                  const std::string &text) {
        if (!key.empty() && listed_.insert(key).second)
            lines_.push_back(line(key, key, kind, speaker, text));
    }

    // Callable only on an rvalue, as std::move(writer).lines(), because it moves the lines out.
    std::vector<ScriptLine> lines() && { return std::move(lines_); }

private:
    ScriptLine line(std::string id, const std::string &key, const char *kind, std::string speaker,
                    std::string text) const {
        return {std::move(id),   kind,           std::move(speaker),
                std::move(text), recording(key), media_.recorded(key)};
    }

    // Where the recording of a key goes: the one there already, else a new WAV file.
    std::string recording(const std::string &key) const {
        // An existing recording's own file name is used only when media_ both resolves the key and
        // reports it recorded. Otherwise the path is the key plus ".wav", e.g. "x" gives
        // RECORDINGS_FOLDER + "/x.wav".
        if (const auto there = media_.resolve(key); there && media_.recorded(key))
            return std::string(RECORDINGS_FOLDER) + "/" + there->filename().string();
        return std::string(RECORDINGS_FOLDER) + "/" + key + ".wav";
    }

    std::map<std::string, std::vector<SpokenLine>> transmissions_;
    StoryMedia media_;             // the recordings there already
    std::set<std::string> listed_; // audio keys with their lines in the script
    std::vector<ScriptLine> lines_;
};

// A caller's or destination's name and its clip key, when it is not blank.
void add_name(ScriptWriter &writer, const std::optional<std::string> &name) {
    // A missing name is passed as the empty string. Only a key found by find_name_clip adds a
    // clip, whose text is the trimmed name.
    if (const auto key = find_name_clip(name.value_or("")))
        writer.add_clip(*key, "name", "Announcer", std::string(trim_space(*name)));
}

std::string csv_field(const std::string &field) {
    // Quotes a field only when it holds a comma, quote, CR or LF, doubling inner quotes: say "hi"
    // becomes "say ""hi""".
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::vector<ScriptLine> recording_script(const GameData &data, const ScriptTables &tables) {
    ScriptWriter writer(tables);
    // All streams come first, so a sound a connection shares with a hijack soundtrack is listed
    // once, as "hijack" if that signal comes first.
    for (const Signal &signal : data.signals) {
        if (signal.hijack)
            writer.add_stream(signal.soundtrack, "hijack");
        for (const Connection &connection : signal.connections)
            writer.add_stream(connection.sound, "conversation");
    }
    // Names come only after every stream, so they cannot take a key away from a stream.
    for (const Signal &signal : data.signals) {
        add_name(writer, signal.user_name);
        for (const Connection &connection : signal.connections)
            add_name(writer, connection.name);
    }
    for (const auto &[key, text] : data.notes)
        writer.add_clip("l-" + key, "note", "Narrator", text);
    for (const auto &[key, text] : read_prompts(tables))
        writer.add_clip(key, "prompt", "Announcer", text);
    return std::move(writer).lines();
}

std::string script_csv(const std::vector<ScriptLine> &lines) {
    // The kind column is written unquoted; the other text columns go through csv_field.
    std::string csv = "id,kind,speaker,text,file,exists\r\n";
    for (const ScriptLine &line : lines)
        csv += csv_field(line.id) + "," + line.kind + "," + csv_field(line.speaker) + "," +
               csv_field(line.text) + "," + csv_field(line.file) + "," +
               (line.exists ? "yes" : "no") + "\r\n";
    return csv;
}

std::string script_text(const std::vector<ScriptLine> &lines, const std::string &story) {
    const auto recorded = std::count_if(lines.begin(), lines.end(),
                                        [](const ScriptLine &line) { return line.exists; });
    std::ostringstream out;
    out << "Recording script of " << story << ": " << lines.size() << " lines, " << recorded
        << " recorded.\n";
    std::string section; // the file of the section being written
    for (const ScriptLine &line : lines) {
        // A heading starts whenever the file differs from the previous line's. It shows the kind
        // and recorded state of that section's first line.
        if (line.file != section) {
            section = line.file;
            out << "\n== " << line.file << " (" << line.kind << ", "
                << (line.exists ? "recorded" : "to record") << ")\n";
        }
        // Empty speaker or text is shown as a placeholder, so every entry reads as "[id] speaker:
        // text".
        out << "[" << line.id << "] "
            << (line.speaker.empty() ? std::string("(speaker unknown)") : line.speaker) << ": "
            << (line.text.empty() ? std::string("(no words in the tables)") : line.text) << "\n";
    }
    return out.str();
}

} // namespace zanto::story
