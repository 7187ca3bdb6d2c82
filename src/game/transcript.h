// A transmission's transcript: who speaks each line and when it is heard, read from the WebVTT
// file beside its sound (the same name with ".vtt"). Only what the captions need is kept: cue
// times, the speaker of a voice span and the plain text; a file the reader cannot trust whole
// is no transcript at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// A transcript is a few kilobytes; anything far larger is not one.
inline constexpr std::uintmax_t MAX_TRANSCRIPT_BYTES = std::uintmax_t{1} << 20;

// One spoken line, heard from start_ms until end_ms after the stream began.
struct CaptionLine {
    int64_t start_ms = 0;
    int64_t end_ms = 0;
    std::string speaker; // empty when the cue names none
    std::string text;    // the words, tags removed, lines joined with a space

    friend bool operator==(const CaptionLine &, const CaptionLine &) = default;
};

using Transcript = std::vector<CaptionLine>;

// A transcript, or why there is none.
struct TranscriptRead {
    std::optional<Transcript> transcript;
    std::string fault; // names the file and the fault when there is no transcript
};

// The lines of a WebVTT text; nothing when it is not WebVTT, a timing is malformed, a cue ends
// before it starts, or no cue is left.
std::optional<Transcript> parse_webvtt(std::string_view text);

// Where the transcript of a sound file is: beside it, with the extension ".vtt".
std::filesystem::path transcript_path(const std::filesystem::path &sound_file);

// Reads and parses a transcript file. It is opened without waiting (a named pipe never blocks)
// and read only when it is a regular file of at most MAX_TRANSCRIPT_BYTES.
TranscriptRead read_transcript(const std::filesystem::path &path);

// The line heard at a moment of the stream (the latest started of those that have not ended),
// or nothing between lines.
const CaptionLine *caption_at(const Transcript &transcript, int64_t stream_ms);

} // namespace zanto
