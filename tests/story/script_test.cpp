// zanto-story script: the recording script of a story, from its content and the media
// generator's tables, as the real binary prints it.
#include "story/tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using story_tool::quoted;
using story_tool::run_tool;
using ::testing::HasSubstr;

// A hijack and two callers; both callers' connections name the same conversation.
const char *const SCRIPT_STORY = R"({"signals": [
    {"path_id": 9, "hijack": true, "user_name": "Radio Hijack", "soundtrack": "sounds/HJ-Storm",
     "connections": [{"name": "Mara Lee", "sound": "talk-storm"}]},
    {"path_id": 1, "user_name": "Mara Lee", "soundtrack": "beacon-mara",
     "connections": [{"name": "Lighthouse", "sound": "talk-storm"}]},
    {"path_id": 2, "user_name": "Amy", "soundtrack": "beacon-amy",
     "connections": [{"name": "Lighthouse", "sound": "talk-quiet"}]}],
  "initial_tags": {}, "act_tags": [1], "notes": {"storm": "The storm, \"again\"."}})";

// Tab-separated with a # header; the sixth column is the name the script prints as the speaker, so
// MARA becomes Mara Lee and HOST becomes The Host.
const char *const CAST = "# speaker\tvoice\tpitch\tspeed\tera\tname\n"
                         "MARA\ten\t50\t150\t2015\tMara Lee\n"
                         "HOST\ten\t50\t150\t1985\tThe Host\n";

// Sections open with a [key] line; a speaker line becomes a numbered script line, while
// parenthesised cues such as (static 1.2) and (pause 0.5) do not, so hj-storm yields only
// hj-storm/1 and hj-storm/2.
const char *const TRANSMISSIONS = "# streams\n"
                                  "[hj-storm]\n"
                                  "(static 1.2)\n"
                                  "HOST: Storm warning, all boats in.\n"
                                  "(pause 0.5)\n"
                                  "MARA: Is anyone there?\n"
                                  "[talk-storm]\n"
                                  "MARA: Yes, it's me, again.\n";

// The generator's voice-clip table, key then text; mainmenu shows up as the prompt row at the end
// of the script.
const char *const PROMPTS = "mainmenu\tMain menu.\n"
                            "amy\tAmy\n";

// A story folder with the tables and one recording; the generator's folder is empty.
struct ScriptFixture {
    testing::TempDir story;
    testing::TempDir generator;

    // The story's tables are written into one folder and the clip table into the other, matching
    // the --tables option and the story argument.
    ScriptFixture() {
        story.write("game_data.json", SCRIPT_STORY);
        story.write("cast.tsv", CAST);
        story.write("transmissions.txt", TRANSMISSIONS);
        generator.write("voice_clips.tsv", PROMPTS);
        // A talk-storm recording in .mp3 counts as recorded in place of the expected .wav; the
        // readme does not count as a recording, so exactly one line is recorded.
        story.write("recordings/talk-storm.mp3", "ID3");
        story.write("recordings/readme.txt", "not a recording");
    }

    // Options go before --tables, and the story folder comes last.
    story_tool::ToolRun script(const std::string &options = "") const {
        return run_tool("script " + options + " --tables " + quoted(generator.path()) + " " +
                        quoted(story.path()));
    }
};

TEST(RecordingScript, ListsEveryLineWithItsSpeakerTextAndRecording) {
    const ScriptFixture fixture;
    const story_tool::ToolRun run = fixture.script("--csv");
    ASSERT_EQ(run.status, 0) << run.err;
    // Rows end in CRLF; fields holding a comma or quote are quoted with inner quotes doubled, as
    // in the storm note. The hijack soundtrack sounds/HJ-Storm is listed as hj-storm, talk-storm
    // is listed once though both callers name it, and talk-quiet, absent from the transmissions,
    // gets empty speaker and text.
    EXPECT_EQ(run.out,
              "id,kind,speaker,text,file,exists\r\n"
              "hj-storm/1,hijack,The Host,\"Storm warning, all boats in.\","
              "recordings/hj-storm.wav,no\r\n"
              "hj-storm/2,hijack,Mara Lee,Is anyone there?,recordings/hj-storm.wav,no\r\n"
              "talk-storm/1,conversation,Mara Lee,\"Yes, it's me, again.\","
              "recordings/talk-storm.mp3,yes\r\n"
              "talk-quiet,conversation,,,recordings/talk-quiet.wav,no\r\n"
              "radiohijack,name,Announcer,Radio Hijack,recordings/radiohijack.wav,no\r\n"
              "name-mara-lee,name,Announcer,Mara Lee,recordings/name-mara-lee.wav,no\r\n"
              "name-lighthouse,name,Announcer,Lighthouse,recordings/name-lighthouse.wav,no\r\n"
              "amy,name,Announcer,Amy,recordings/amy.wav,no\r\n"
              "l-storm,note,Narrator,\"The storm, \"\"again\"\".\","
              "recordings/l-storm.wav,no\r\n"
              "mainmenu,prompt,Announcer,Main menu.,recordings/mainmenu.wav,no\r\n");
}

TEST(RecordingScript, TheReadableFormGroupsTheLinesByRecording) {
    const ScriptFixture fixture;
    const story_tool::ToolRun run = fixture.script();
    ASSERT_EQ(run.status, 0) << run.err;
    // Ten rows in the CSV above, of which only talk-storm exists.
    EXPECT_THAT(run.out, HasSubstr(": 10 lines, 1 recorded.\n"));
    EXPECT_THAT(run.out, HasSubstr("\n== recordings/hj-storm.wav (hijack, to record)\n"
                                   "[hj-storm/1] The Host: Storm warning, all boats in.\n"
                                   "[hj-storm/2] Mara Lee: Is anyone there?\n"));
    // A conversation without a section in the transmissions still gets a line to record, with
    // placeholders for speaker and words.
    EXPECT_THAT(run.out, HasSubstr("\n== recordings/talk-quiet.wav (conversation, to record)\n"
                                   "[talk-quiet] (speaker unknown): (no words in the tables)\n"));
}

TEST(RecordingScript, ATableThatCannotBeReadIsNamedWithItsLine) {
    struct Case {
        const char *table;
        const char *text;
        const char *fault;
    };
    // Each case breaks one table; the message names the file and the 1-based line at fault, and
    // the tool exits with 1.
    for (const Case &c : {
             Case{"transmissions.txt", "HOST: before any key\n",
                  "transmissions.txt:1: text before the first [key]"},
             Case{"transmissions.txt", "[a]\nNOBODY: who is this?\n",
                  "transmissions.txt:2: not a cue or a line of a cast member"},
             Case{"cast.tsv", "# fine\nHOST\ten\n", "cast.tsv:2: expected 6 tab-separated columns"},
         }) {
        // A fresh fixture per case, so only the one overwritten table is broken.
        const ScriptFixture fixture;
        fixture.story.write(c.table, c.text);
        const story_tool::ToolRun run = fixture.script();
        EXPECT_EQ(run.status, 1) << c.fault;
        EXPECT_THAT(run.err, HasSubstr(c.fault));
    }
}

TEST(RecordingScript, WrongArgumentsPrintTheUsage) {
    // No story folder, --tables without a folder, an unknown option and two folders are all usage
    // errors, which exit with 2 rather than the 1 for a bad table.
    for (const char *arguments : {"script", "script --tables", "script --loud x", "script a b"}) {
        const story_tool::ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_THAT(run.err, HasSubstr("zanto-story script [--csv]")) << arguments;
    }
}

} // namespace
} // namespace zanto
