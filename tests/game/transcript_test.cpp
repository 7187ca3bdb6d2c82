// The transcript reader: which WebVTT texts give which lines, which files are no transcript at
// all, and which line is heard at a moment of the stream.
#include "game/transcript.h"

#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct WebVttCase {
    const char *name;
    const char *text;
    std::optional<Transcript> lines;

    friend void PrintTo(const WebVttCase &c, std::ostream *out) { *out << c.name; }
};

class WebVtt : public ::testing::TestWithParam<WebVttCase> {};

TEST_P(WebVtt, GivesTheTimedLinesOrNothing) {
    EXPECT_EQ(parse_webvtt(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebVtt,
    ::testing::Values(
        WebVttCase{
            "SpeakerAndNumberedCues",
            "WEBVTT\n\n1\n00:00:00.520 --> 00:00:05.887\n<v Max>Pat, it's Max.\n\n"
            "2\n00:00:06.007 --> 00:01:02.644\n<v Pat>Stay in.\n",
            Transcript{{520, 5887, "Max", "Pat, it's Max."}, {6007, 62644, "Pat", "Stay in."}}},
        WebVttCase{"HoursCrlfBomHeaderAndSettings",
                   "\xEF\xBB\xBFWEBVTT - harbour\r\nKind: captions\r\n\r\n01:00:00.000 --> "
                   "01:00:01.500 align:start line:0\r\nFog.\r\n",
                   Transcript{{3600000, 3601500, "", "Fog."}}},
        WebVttCase{"NotesAndStylesArePassedOver",
                   "WEBVTT\n\nNOTE written by hand\n\nSTYLE\n::cue { color: red }\n\n"
                   "00:01.000 --> 00:02.000\nOne.\n",
                   Transcript{{1000, 2000, "", "One."}}},
        WebVttCase{"TagsRemovedReferencesResolvedLinesJoined",
                   "WEBVTT\n\n00:01.000 --> 00:02.000\n<v.loud Jen Ray><i>Fish</i> &amp; "
                   "chips\n&lt;now&gt;\n",
                   Transcript{{1000, 2000, "Jen Ray", "Fish & chips <now>"}}},
        WebVttCase{"NoSignature", "00:01.000 --> 00:02.000\nOne.\n", std::nullopt},
        WebVttCase{"SignatureRunsOn", "WEBVTTX\n\n00:01.000 --> 00:02.000\nOne.\n", std::nullopt},
        WebVttCase{"Empty", "", std::nullopt},
        WebVttCase{"NoCues", "WEBVTT\n\nNOTE nothing to say\n", std::nullopt},
        WebVttCase{"SecondsPastSixty", "WEBVTT\n\n00:61.000 --> 01:02.000\nOne.\n", std::nullopt},
        WebVttCase{"TwoDigitMilliseconds", "WEBVTT\n\n00:01.00 --> 00:02.000\nOne.\n",
                   std::nullopt},
        WebVttCase{"EndsBeforeItStarts", "WEBVTT\n\n00:05.000 --> 00:02.000\nOne.\n", std::nullopt},
        WebVttCase{"OneHourDigit", "WEBVTT\n\n1:00:05.000 --> 1:00:06.000\nOne.\n", std::nullopt},
        WebVttCase{"TwoLinesBeforeTheTiming", "WEBVTT\n\nid\nmore\n00:01.000 --> 00:02.000\nx\n",
                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CaptionAt, GivesTheLatestStartedLineThatHasNotEnded) {
    const Transcript lines{{1000, 3000, "A", "first"},
                           {2500, 4000, "B", "overlapping"},
                           {5000, 6000, "C", "after a gap"}};
    struct Moment {
        int64_t ms;
        const char *text;
    };
    for (const Moment moment :
         {Moment{0, nullptr}, Moment{1000, "first"}, Moment{2499, "first"},
          Moment{2500, "overlapping"}, Moment{3500, "overlapping"}, Moment{4000, nullptr},
          Moment{5999, "after a gap"}, Moment{6000, nullptr}}) {
        const CaptionLine *heard = caption_at(lines, moment.ms);
        SCOPED_TRACE(moment.ms);
        if (moment.text == nullptr)
            EXPECT_EQ(heard, nullptr);
        else
            EXPECT_EQ(heard != nullptr ? heard->text : "", moment.text);
    }
}

TEST(TranscriptFile, LiesBesideItsSound) {
    EXPECT_EQ(transcript_path("/data/assets/audio/Transmission_tx.mp3"),
              "/data/assets/audio/Transmission_tx.vtt");
}

TEST(TranscriptFile, IsReadWhenItIsAWholeTranscript) {
    testing::TempDir dir;
    const auto file = dir.write("a.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Amy>Hello.\n");
    const TranscriptRead read = read_transcript(file);
    ASSERT_TRUE(read.transcript);
    EXPECT_THAT(*read.transcript, ElementsAre(CaptionLine{1000, 2000, "Amy", "Hello."}));
}

// Each fault is no transcript, and a message that names the file; none blocks.
TEST(TranscriptFile, ThatCannotBeUsedIsNoneAndSaysWhy) {
    testing::TempDir dir;
    const auto huge = dir.write("huge.vtt", "WEBVTT\n\n" + std::string(MAX_TRANSCRIPT_BYTES, '\n'));
    const auto fifo = dir.path() / "pipe.vtt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Fault {
        std::filesystem::path file;
        const char *says;
    };
    for (const Fault &fault :
         {Fault{dir.path() / "missing.vtt", "missing.vtt"},
          Fault{dir.write("empty.vtt", ""), "not a WebVTT"},
          Fault{dir.write("bad.vtt", "WEBVTT\n\n00:01 --> 00:02\nx\n"), "not a WebVTT"},
          Fault{huge, "larger than"}, Fault{fifo, "not a regular file"},
          Fault{dir.path(), "folder"}}) {
        SCOPED_TRACE(fault.file.string());
        const TranscriptRead read = read_transcript(fault.file);
        EXPECT_FALSE(read.transcript);
        EXPECT_THAT(read.fault, HasSubstr(fault.says));
        EXPECT_THAT(read.fault, HasSubstr(fault.file.filename().string()));
    }
}

} // namespace
} // namespace zanto
