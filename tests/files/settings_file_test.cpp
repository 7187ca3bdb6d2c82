/*
 * Tests the settings file from writing to reading back, and what happens when it is missing,
 * unusable or holds bad values. A round trip must keep every known value and copy members it does
 * not know back out after the known ones. A whole file that cannot be used gives the defaults and
 * a single one-line message, while a bad single value only loses that value and the rest of the
 * file is still read. A failed write must leave the earlier file's bytes untouched. The tests also
 * cover how the file's path is built from the environment and how volumes step.
 */
#include "files/settings_file.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zanto {
namespace {

using testing::file_bytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempDir;

// Settings that differ from the defaults in every value, with bindings and a newer game's member.
Settings every_value_changed() {
    // Every member differs from Settings{}, so equality after the round trip proves that each one
    // was both written and read, not just left at its default.
    Settings settings;
    settings.volumes = {90, 0, 50, 30, 100, 10};
    settings.accessibility_audio = false;
    settings.speech = false;
    settings.captions = false;
    settings.caption_size = CaptionSize::large;
    settings.high_contrast = true;
    settings.large_text = true;
    settings.fullscreen = true;
    settings.controller = false;
    settings.keys = Json::parse(R"({"move_up": ["W", "Up"], "pause": ["Space"]})");
    // Members under unknown are carried through untouched; the second substring check below shows
    // they are written after the known members.
    settings.unknown = Json::parse(R"({"colour_filter": {"kind": "deutan", "strength": 0.5}})");
    return settings;
}

TEST(SettingsFile, KeepsEveryValueAndWhatANewerGameWrote) {
    TempDir dir;
    // The test never makes the config and zanto folders, so a successful write here means the
    // writer makes the missing folders.
    const auto file = dir.path() / "config" / "zanto" / "settings.json";
    const Settings written = every_value_changed();
    // write_settings_file returns nullopt on success and a message on failure.
    ASSERT_EQ(write_settings_file(file, written), std::nullopt);

    const SettingsRead read = read_settings_file(file);
    EXPECT_EQ(read.message, std::nullopt);
    EXPECT_EQ(read.settings, written);
    // The unknown member comes back after the known ones, exactly as it was.
    EXPECT_THAT(file_bytes(file), HasSubstr("  \"keys\": {\n    \"move_up\": [\n"));
    EXPECT_THAT(file_bytes(file), HasSubstr("  \"colour_filter\": {\n    \"kind\": \"deutan\",\n"
                                            "    \"strength\": 0.5\n  }\n}\n"));
}

TEST(SettingsFile, AMissingFileIsTheFirstStartAndGivesTheDefaultsQuietly) {
    TempDir dir;
    const SettingsRead read = read_settings_file(dir.path() / "settings.json");
    EXPECT_EQ(read.settings, Settings{});
    // A missing file is not a fault: no message at all, unlike the unusable files below.
    EXPECT_EQ(read.message, std::nullopt);
}

TEST(SettingsFile, AFileThatCannotBeUsedGivesTheDefaultsAndOneMessage) {
    // make builds the unusable file in a fresh folder and returns the path to read, and fault is a
    // piece of text the message must contain.
    struct Case {
        const char *name;
        std::function<std::filesystem::path(const TempDir &)> make;
        const char *fault;
    };
    const std::vector<Case> cases{
        {"empty", [](const TempDir &d) { return d.write("settings.json", ""); }, "syntax error"},
        {"malformed", [](const TempDir &d) { return d.write("settings.json", "{\"speech\": tru"); },
         "syntax error"},
        {"not an object", [](const TempDir &d) { return d.write("settings.json", "[true]"); },
         "not a JSON object"},
        {"a key twice",
         [](const TempDir &d) {
             // A repeated key makes the whole file unusable, with a message naming the key, rather
             // than one of the two values winning.
             return d.write("settings.json", R"({"speech": true, "speech": false})");
         },
         "speech"},
        {"huge",
         [](const TempDir &d) {
             // The file is MAX_SETTINGS_FILE_BYTES plus the 9 bytes of the surrounding braces, key
             // and quotes, so it is just over the limit.
             return d.write("settings.json",
                            "{\"x\": \"" + std::string(MAX_SETTINGS_FILE_BYTES, 'a') + "\"}");
         },
         "large"},
        {"a named pipe",
         [](const TempDir &d) {
             const auto fifo = d.path() / "settings.json";
             // Opening a FIFO for reading normally blocks until a writer appears, so this case
             // only finishes if the reader does not wait on it.
             EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         "named pipe"},
        {"a folder",
         [](const TempDir &d) {
             std::filesystem::create_directory(d.path() / "settings.json");
             return d.path() / "settings.json";
         },
         "folder"},
        {"a link to nothing",
         [](const TempDir &d) {
             // gone.json is never made, so the link points at nothing.
             std::filesystem::create_symlink(d.path() / "gone.json", d.path() / "settings.json");
             return d.path() / "settings.json";
         },
         "cannot be read"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        TempDir dir;
        const auto file = each.make(dir);
        const SettingsRead read = read_settings_file(file);
        EXPECT_EQ(read.settings, Settings{});
        ASSERT_TRUE(read.message);
        EXPECT_THAT(*read.message, StartsWith("Settings file " + file.string()));
        EXPECT_THAT(*read.message, HasSubstr(each.fault));
        EXPECT_THAT(*read.message, HasSubstr("the default settings are used"));
        // No newline anywhere in the message, so it stays on one line however long the path is.
        EXPECT_EQ(read.message->find('\n'), std::string::npos);
    }
}

TEST(SettingsFile, ABadValueTakesItsDefaultOrTheNearestAllowedOneAndTheRestIsKept) {
    struct Case {
        const char *member;
        const char *fault;
        // expected changes a default Settings into what the bad member should give; an empty
        // lambda means the value keeps its default.
        std::function<void(Settings &)> expected;
    };
    // Volumes out of range go to the nearest end (150 to 100, -20 to 0, 1e300 to 100), and 55,
    // half way between steps of ten, goes to 60; a value of the wrong type keeps the default.
    const std::vector<Case> cases{
        {R"("master_volume": 150)", "master_volume 150 became 100",
         [](Settings &s) { s.volumes[0] = 100; }},
        {R"("voice_volume": -20)", "voice_volume -20 became 0",
         [](Settings &s) { s.volumes[1] = 0; }},
        {R"("effects_volume": 55)", "effects_volume 55 became 60",
         [](Settings &s) { s.volumes[2] = 60; }},
        {R"("guides_volume": 1e300)", "became 100", [](Settings &s) { s.volumes[3] = 100; }},
        {R"("music_volume": "loud")", "music_volume \"loud\" is not a number", [](Settings &) {}},
        {R"("speech": "no")", "speech \"no\" is not true or false", [](Settings &) {}},
        {R"("high_contrast": 1)", "high_contrast 1 is not true or false", [](Settings &) {}},
        {R"("caption_size": "huge")", "caption_size \"huge\" is not \"normal\" or \"large\"",
         [](Settings &) {}},
        {R"("keys": ["W"])", "keys [\"W\"] is not an object", [](Settings &) {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.member);
        // Beside the bad member, one good one shows the rest of the file is still read.
        const std::string text = std::string("{") + each.member + R"(, "large_text": true})";
        // Parses the text directly; the second argument is only the name used in the message.
        const SettingsRead read = read_settings_text(text, "settings.json");
        Settings expected;
        expected.large_text = true;
        each.expected(expected);
        EXPECT_EQ(read.settings, expected);
        ASSERT_TRUE(read.message);
        EXPECT_THAT(*read.message, HasSubstr(each.fault));
    }
}

TEST(SettingsFile, ManyFaultsMakeOneShortMessage) {
    const SettingsRead read = read_settings_text(
        R"({"speech": 0, "captions": 0, "fullscreen": 0, "controller": 0, "large_text": 0})",
        "settings.json");
    ASSERT_TRUE(read.message);
    EXPECT_THAT(*read.message, HasSubstr("speech 0"));
    // Five faults in the text and "and 2 more" means three are written out; controller, fourth in
    // the text, must not be among them.
    EXPECT_THAT(*read.message, HasSubstr("and 2 more"));
    EXPECT_EQ(read.message->find("controller"), std::string::npos);
}

TEST(SettingsFile, AFailedWriteKeepsTheFileBeforeAndSaysWhy) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    // A first good write gives a known file whose bytes the failed write must not change.
    ASSERT_EQ(write_settings_file(file, Settings{}), std::nullopt);
    const std::string before = file_bytes(file);
    {
        // The FullDisk guard only lives inside this block, so the later writes in this test are
        // not affected by it.
        testing::FullDisk full;
        const auto fault = write_settings_file(file, every_value_changed());
        ASSERT_TRUE(fault);
        EXPECT_THAT(*fault, StartsWith("Could not save the settings: "));
    }
    EXPECT_EQ(file_bytes(file), before);

    // The parent of this path is a plain file, so no folder can be made there, and the message
    // must name the file in the way.
    const auto under_a_file = dir.write("plain", "x") / "settings.json";
    const auto fault = write_settings_file(under_a_file, Settings{});
    ASSERT_TRUE(fault);
    EXPECT_THAT(*fault, HasSubstr("plain"));
}

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    const auto restore = [](const char *name, const char *value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because the pointer from getenv may be overwritten by the setenv calls
    // that follow.
    const std::string config_before = config ? config : "";
    const std::string home_before = std::getenv("HOME") ? std::getenv("HOME") : "";

    setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(settings_file_path(), "/tmp/config/zanto/settings.json");
    // A relative XDG_CONFIG_HOME is ignored as if unset, and HOME/.config is used instead.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(settings_file_path(), "/home/player/.config/zanto/settings.json");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settings_file_path(), "/home/player/.config/zanto/settings.json");
    unsetenv("HOME");
    // With neither variable there is no path at all, so the result is empty.
    EXPECT_EQ(settings_file_path(), "");

    // The old pointer is only checked for null here; its text comes from the copy.
    restore("XDG_CONFIG_HOME", config ? config_before.c_str() : nullptr);
    restore("HOME", home_before.empty() ? nullptr : home_before.c_str());
}

TEST(Settings, VolumesMoveInStepsOfTenWithinZeroAndAHundred) {
    Settings settings;
    // Steps count in tens: one step down from the default gives 90, so the default for effects is
    // 100.
    settings.step_volume(Volume::effects, -1);
    EXPECT_EQ(settings.volume(Volume::effects), 90);
    // The gain is the volume as a fraction of a hundred, 90 giving 0.9.
    EXPECT_DOUBLE_EQ(settings.gain(Volume::effects), 0.9);
    // Twenty steps down would be -110, which stops at 0.
    settings.step_volume(Volume::effects, -20);
    EXPECT_EQ(settings.volume(Volume::effects), 0);
    settings.step_volume(Volume::master, 3);
    EXPECT_EQ(settings.volume(Volume::master), 100);
}

} // namespace
} // namespace zanto
