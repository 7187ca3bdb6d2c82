/*
 * Turns a WebVTT text into caption lines and finds the line heard at a given moment. parse_webvtt
 * cuts the text into lines, checks the signature and skips the header, then gathers the lines
 * between blank lines into blocks; read_block turns each block into a cue, with timing and
 * read_cue_text doing the work inside it. One malformed cue rejects the whole file, and
 * read_transcript wraps all this in a bounded file read and a message naming the path.
 */
#include "game/transcript.h"

#include "engine/json_fields.h"
#include "engine/json_file.h"
#include "files/regular_file.h"
#include "text/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zanto {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view SIGNATURE = "WEBVTT";
constexpr std::string_view ARROW = "-->";

// The text cut into lines at "\n", "\r\n" or "\r".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Looping while start equals the size keeps a final empty line after a trailing break, and
    // gives empty text one empty line, so the result is never empty.
    while (start <= text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `at`, moving past them.
std::optional<int64_t> digits(std::string_view text, size_t &at, size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!is_digit(text[at + i]))
            return std::nullopt;
        value = value * 10 + (text[at + i] - '0');
    }
    at += count;
    return value;
}

// "mm:ss.ttt" or "hh:mm:ss.ttt" (two to six hour digits) in milliseconds.
std::optional<int64_t> timestamp(std::string_view text) {
    // The colon count picks the form: one for "mm:ss.ttt", two for "hh:mm:ss.ttt", any other count
    // fails. Example: "01:02:03.456" gives ((1×60+2)×60+3)×1000+456 = 3723456 ms, and "02:03.456"
    // gives 123456.
    const auto colons = std::count(text.begin(), text.end(), ':');
    size_t at = 0;
    int64_t hours = 0;
    if (colons == 2) {
        // The hour digits are everything before the first colon, so one hour digit or seven fail
        // the range check below.
        const size_t hour_digits = text.find(':');
        const auto read = digits(text, at, hour_digits);
        if (!read || hour_digits < 2 || hour_digits > 6)
            return std::nullopt;
        hours = *read;
        ++at;
    } else if (colons != 1) {
        return std::nullopt;
    }
    const auto minutes = digits(text, at, 2);
    if (!minutes || at >= text.size() || text[at++] != ':')
        return std::nullopt;
    const auto seconds = digits(text, at, 2);
    if (!seconds || at >= text.size() || text[at++] != '.')
        return std::nullopt;
    const auto millis = digits(text, at, 3);
    // The timestamp must end right after the three millisecond digits; minutes and seconds are
    // capped at 59, hours are not.
    if (!millis || at != text.size() || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return ((hours * 60 + *minutes) * 60 + *seconds) * 1000 + *millis;
}

// "start --> end" followed by optional cue settings.
std::optional<std::pair<int64_t, int64_t>> timing(std::string_view line) {
    // read_block calls this only on a line holding the arrow. The end time is cut at the first
    // space or tab, so settings such as "align:start" are ignored, and a cue whose end equals its
    // start is kept.
    const size_t arrow = line.find(ARROW);
    const std::string_view after = trim_space(line.substr(arrow + ARROW.size()));
    const auto start = timestamp(trim_space(line.substr(0, arrow)));
    const auto end = timestamp(after.substr(0, after.find_first_of(" \t")));
    if (!start || !end || *end < *start)
        return std::nullopt;
    return std::pair{*start, *end};
}

// The cue text without its tags and with its character references resolved; the first voice
// span names the speaker.
void read_cue_text(std::string_view text, CaptionLine &line) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> REFERENCES{{
        {"&amp;", "&"},
        {"&lt;", "<"},
        {"&gt;", ">"},
        {"&nbsp;", " "},
        {"&lrm;", ""},
        {"&rlm;", ""},
    }};
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '<') {
            const size_t close = text.find('>', at);
            const std::string_view tag = text.substr(at + 1, close - at - 1);
            const size_t blank = tag.find(' ');
            // For "<v Pilot>" the tag is "v Pilot" and the speaker becomes "Pilot"; "<v.loud
            // Pilot>" counts too, the class after the dot being cut off. "<v>" without a name,
            // closing tags such as "</v>", and any voice span after the first leave the speaker as
            // it is.
            if (line.speaker.empty() && tag.substr(0, tag.find_first_of(". ")) == "v" &&
                blank != std::string_view::npos)
                line.speaker = trim_space(tag.substr(blank + 1));
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        // Only the six listed references are resolved; any other '&' sequence, such as "&quot;",
        // is copied as it stands.
        const auto *reference =
            std::find_if(REFERENCES.begin(), REFERENCES.end(), [&](const auto &entry) {
                return text.compare(at, entry.first.size(), entry.first) == 0;
            });
        if (reference != REFERENCES.end()) {
            line.text += reference->second;
            at += reference->first.size();
        } else {
            line.text += text[at++];
        }
    }
}

bool is_signature(std::string_view first_line) {
    if (first_line.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
        first_line.remove_prefix(BYTE_ORDER_MARK.size());
    // "WEBVTT" must be the whole line or be followed by a space or tab, so "WEBVTT - radio" passes
    // and "WEBVTTX" does not; a leading byte order mark is dropped first.
    return first_line.substr(0, SIGNATURE.size()) == SIGNATURE &&
           (first_line.size() == SIGNATURE.size() || first_line[SIGNATURE.size()] == ' ' ||
            first_line[SIGNATURE.size()] == '\t');
}

// One block between blank lines: a cue (an optional identifier, its timing, its text), or a
// note, style or region block, which holds no timing and is passed over.
bool read_block(const std::vector<std::string_view> &block, Transcript &transcript) {
    size_t timing_line = 0;
    while (timing_line < block.size() && block[timing_line].find(ARROW) == std::string_view::npos)
        ++timing_line;
    if (timing_line == block.size())
        return true;
    // At most one identifier line may precede the timing; two or more lines before it reject the
    // file.
    if (timing_line > 1)
        return false;
    const auto times = timing(block[timing_line]);
    if (!times)
        return false;
    CaptionLine line{times->first, times->second, "", ""};
    std::string text;
    for (size_t i = timing_line + 1; i < block.size(); ++i)
        text += (text.empty() ? "" : " ") + std::string(trim_space(block[i]));
    read_cue_text(text, line);
    transcript.push_back(std::move(line));
    return true;
}

} // namespace

std::optional<Transcript> parse_webvtt(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    // split_lines always returns at least one line, so front() is there even for empty text.
    if (!is_signature(lines.front()))
        return std::nullopt;
    size_t at = 1;
    // Lines after the signature up to the first blank line are never read as cues.
    while (at < lines.size() && !trim_space(lines[at]).empty())
        ++at; // the header's own lines
    Transcript transcript;
    std::vector<std::string_view> block;
    // Running one step past the last line flushes the final block even when the text ends without
    // a blank line.
    for (; at <= lines.size(); ++at) {
        if (at < lines.size() && !trim_space(lines[at]).empty()) {
            block.push_back(lines[at]);
            continue;
        }
        if (!block.empty() && !read_block(block, transcript))
            return std::nullopt;
        block.clear();
    }
    if (transcript.empty())
        return std::nullopt;
    return transcript;
}

std::filesystem::path transcript_path(const std::filesystem::path &sound_file) {
    // The path is copied before replace_extension changes it: "radio/call.ogg" becomes
    // "radio/call.vtt", and a name without extension gets ".vtt" added.
    return std::filesystem::path(sound_file).replace_extension(".vtt");
}

TranscriptRead read_transcript(const std::filesystem::path &path) {
    const FileContents contents = read_regular_file(path, MAX_TRANSCRIPT_BYTES);
    if (!contents.fault.empty())
        return {std::nullopt, path.string() + ": " + contents.fault};
    if (auto transcript = parse_webvtt(contents.bytes))
        return {std::move(transcript), ""};
    return {std::nullopt, path.string() + ": is not a WebVTT transcript with timed lines"};
}

const CaptionLine *caption_at(const Transcript &transcript, int64_t stream_ms) {
    const CaptionLine *heard = nullptr;
    for (const CaptionLine &line : transcript) {
        // Cues are half-open: with [0, 5000) and [3000, 8000), moment 4000 picks the second as the
        // latest started, and 5000 finds only the second. A cue whose end equals its start is
        // never heard, and of equal starts the later in the list wins.
        if (line.start_ms <= stream_ms && stream_ms < line.end_ms &&
            (heard == nullptr || line.start_ms >= heard->start_ms))
            heard = &line;
    }
    return heard;
}

} // namespace zanto
