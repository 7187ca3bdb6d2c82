// Memory may run out at any allocation while the story files load: each time, loading ends in
// the one message that names the file being loaded, as any other fault of the file does.
#include "engine/content.h"
#include "engine/json_fields.h"
#include "support/failing_allocation.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zanto {
namespace {

using ::testing::AnyOfArray;
using testing::FailingAllocation;
using testing::TempDir;

// Many kinds of field appear here (connections with rules and tag changes, a hijack, a mask, tags,
// acts, notes, achievements), so a load makes many allocations and a failure can land while any of
// them is being read.
const char *const LOADED_STORY = R"({
  "signals": [
    {"path_id": 1, "user_name": "Ada", "flavour": "kept",
     "connections": [
       {"id": 12, "name": "Tower", "comparisons": [{"origin": "a", "operation": 1, "target_value": 2}],
        "tag_changes": {"a": 1}},
       {"id": 13, "name": "Station"}]},
    {"path_id": 2, "hijack": true, "asa_mask": 1,
     "connections": [{"id": 14, "name": "Tower again", "tag_changes": {"b": 5}}]}
  ],
  "initial_tags": {"z": 1, "a": 0},
  "manager": {"initial_mask": 3},
  "act_tags": [1, 2],
  "notes": {"n1": "First note"},
  "achievement_names": ["First"]
})";
// Ids 12 and 14 match connections in LOADED_STORY; only the story_with_overlay case reads this
// file, so only there can its name appear in the message.
const char *const OVERLAY = R"({"connection_overrides": {
  "12": {"comparisons": [], "reason": "the tower was always open"},
  "14": {"tag_changes": {"b": 2}, "mark_restored": false}}})";
// A null entry sits beside a path, so reading the manifest goes through both kinds of value.
const char *const MANIFEST = R"({"audio": {"ada.mp3": "audio/ada.mp3", "gone.mp3": null}})";
// Appended to the full path of the named file, e.g. "<dir>/game_data.json: ran out of memory while
// loading this file".
const std::string OUT_OF_MEMORY = ": ran out of memory while loading this file";

// What a load gave, kept until memory is plentiful again: its destructors allocate too.
struct Loaded {
    std::optional<GameData> story;
    std::optional<MediaManifest> manifest;
};

struct Load {
    const char *name;
    const char *file; // the file handed to the loader
    // The loader stores its result in `into`, so the result outlives the FailingAllocation scope
    // and is freed only after memory is plentiful again.
    std::function<void(const std::filesystem::path &file, Loaded &into)> run;
    std::vector<const char *> named; // the files whose message may end it
};

void PrintTo(const Load &load, std::ostream *out) {
    *out << load.name;
}

class RunningOutOfMemory : public ::testing::TestWithParam<Load> {};

TEST_P(RunningOutOfMemory, AtAnyAllocationEndsInOneMessageNamingTheFile) {
    TempDir dir;
    dir.write("game_data.json", LOADED_STORY);
    dir.write("restored_content.json", OVERLAY);
    dir.write("media_manifest.json", MANIFEST);
    std::vector<std::string> messages;
    for (const char *file : GetParam().named)
        messages.push_back((dir.path() / file).string() + OUT_OF_MEMORY);
    const std::filesystem::path given = dir.path() / GetParam().file;
    long failures = 0;
    // Pass n makes allocation n fail, counting from 0, until a pass in which the load no longer
    // reaches a failing allocation.
    for (long allocation = 0;; ++allocation) {
        std::string message;
        bool failed = false;
        Loaded loaded;
        try {
            const FailingAllocation failing(allocation);
            GetParam().run(given, loaded);
            // When the run returns without throwing, failing.failed() alone decides whether the
            // loop goes on; such a pass counts as a failure but leaves no message to check.
            failed = failing.failed();
        } catch (const ContentError &error) {
            message = error.what();
            failed = true;
        }
        if (!failed)
            break;
        ++failures;
        // An empty message means the load returned normally, so there is no text to match.
        if (!message.empty()) {
            EXPECT_THAT(message, AnyOfArray(messages)) << "allocation " << allocation;
        }
    }
    // More than 20 failing passes shows the loop did not stop at the first few allocations without
    // testing anything.
    EXPECT_GT(failures, 20) << "loading allocates";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunningOutOfMemory,
    ::testing::Values(
        Load{"story",
             "game_data.json",
             [](const auto &file, Loaded &into) { into.story = load_game_data(file, false); },
             {"game_data.json"}},
        Load{"story_with_overlay",
             "game_data.json",
             [](const auto &file, Loaded &into) { into.story = load_game_data(file, true); },
             {"game_data.json", "restored_content.json"}},
        Load{"media_manifest",
             "media_manifest.json",
             [](const auto &file, Loaded &into) { into.manifest = load_media_manifest(file); },
             {"media_manifest.json"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanto
