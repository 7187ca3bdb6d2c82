// A small world for AccessAudio tests: a recording mixer, a manifest of known clip keys and a
// clock the test moves by hand.
#pragma once

#include "audio/access_audio.h"
#include "fakes/recording_mixer.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace zanto::testing {

class AccessAudioTest : public ::testing::Test {
protected:
    // Every clip the tests use has a manifest entry, except those whose key holds "missing".
    static std::optional<std::string> resolve(const std::string &reference) {
        const std::string key = lower_ascii(reference);
        if (key.find("missing") != std::string::npos) {
            return std::nullopt;
        }
        return "/audio/" + key + ".mp3";
    }

    static std::string path_of(const std::string &key) { return "/audio/" + key + ".mp3"; }

    explicit AccessAudioTest(bool output_open = true) : mixer(output_open) {}

    // The audio under test and the tick it reads.
    fakes::RecordingMixer mixer;
    std::uint64_t now_ms = 0;
    AccessAudio access{mixer, resolve, [this] { return now_ms; }};
};

} // namespace zanto::testing
