// The checker's verdict on a story: the findings an exploration leaves (blocked hijacks, stuck
// states, and signals, hijacks, connections, notes, achievements and acts that no play-through
// reaches), each with the shortest witness where there is one, matched against the findings
// the author declared in story_check.json beside the story, and reported for a person or as
// one JSON object.
#pragma once

#include "engine/content.h"
#include "story_holds.h"
#include "story_lint.h"
#include "story_search.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zanto::story {

// The declarations file, in the story's data folder.
inline constexpr const char *DECLARED_FINDINGS_FILE = "story_check.json";
// The media manifest, in the story's data folder; names are checked against it.
inline constexpr const char *MEDIA_MANIFEST_FILE = "media_manifest.json";

// What a declared finding excuses.
struct Declaration {
    std::string kind;
    Json subject;
    std::string reason;
};

// Reads the declarations that hold for a check with or without the overlay; none when the
// file does not exist. Throws ContentError naming the file when it is malformed.
std::vector<Declaration> read_declarations(const std::filesystem::path &data_dir, bool overlay);

struct Finding {
    std::string kind;  // "blocked", "stuck", "signal_never_active", ...
    Json subject;      // path id, connection id, note key, achievement or act
    std::string about; // the subject in words: caller and name, connection, note text, ...
    bool declared = false;
    std::string reason; // the author's reason when declared, else what is wrong
    std::optional<std::vector<std::string>> witness; // for "blocked" and "stuck"
    std::optional<FindingPlace> place;               // where in the story's files, if anywhere
    Holds held; // for dead ends and what no play-through reaches: the conditions that held it
};

// A finished (or stopped) check.
struct CheckResult {
    const Exploration &exploration;
    SearchLimits limits; // those the search ran under
    std::vector<Finding> findings;
    std::vector<Declaration> unused; // declared findings that did not occur
    Json endings = Json::array();
    bool names_checked = false; // whether a media manifest was there to look names up in

    // Whether a finding was not declared.
    bool has_undeclared() const;
    // 0 clean, 3 findings, 4 stopped by a limit.
    int exit_status() const;
    // The option whose limit stopped the search, and its value; nothing for a whole search.
    std::optional<std::pair<std::string, size_t>> stopping_limit() const;
};

// What the checker knows of a story besides its exploration.
struct CheckInput {
    std::vector<Finding> static_findings; // the lint phase's, first in the report
    const StoryPlaces *places = nullptr;  // to place the exploration's findings; may be null
    bool names_checked = false;           // whether a media manifest was there
};

// Collects the static findings and those of an exploration, and matches them with the
// declarations.
CheckResult judge(const StorySearch &search, const Exploration &exploration,
                  const std::vector<Declaration> &declarations, CheckInput input = {});

// The --json report: one object on one line.
std::string check_json(const CheckResult &result);
// The report for a person.
std::vector<std::string> check_text(const CheckResult &result, const std::string &story);

inline constexpr int FINDINGS_STATUS = 3;
inline constexpr int INCOMPLETE_STATUS = 4;
inline constexpr int OUT_OF_MEMORY_STATUS = 5;

} // namespace zanto::story
