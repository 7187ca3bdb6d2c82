/*
 * Tests ScreenReader over a RecordingSpeech fake, an output that throws, no output at all, and the
 * fake speech-dispatcher daemon. The parameterised test checks that speak succeeds only when the
 * output is able and accepts, and that an output unable to speak is never handed text. The daemon
 * tests use SpeechAddress to redirect SPEECHD_ADDRESS for their lifetime, so a default-constructed
 * reader connects to the fake daemon or to a socket that does not exist.
 */
#include "speech/screen_reader.h"

#include "fakes/recording_speech.h"
#include "speech/fake_speech_daemon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using Answer = RecordingSpeech::Answer;
using Utterance = RecordingSpeech::Utterance;

// The answer defaults to accepting, so callers that only care about ability pass one argument.
std::unique_ptr<RecordingSpeech> fake_speech(bool able, Answer answer = Answer::accepts) {
    auto speech = std::make_unique<RecordingSpeech>();
    speech->able_to_speak = able;
    speech->answer = answer;
    return speech;
}

struct OutputCase {
    const char *name;
    bool able;
    Answer answer;
    bool spoken; // what speak returns
    bool handed; // whether the output was asked at all

    friend void PrintTo(const OutputCase &given, std::ostream *out) { *out << given.name; }
};

class ScreenReaderOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ScreenReaderOutputTest, SpeaksOnlyWhatTheOutputTakes) {
    const OutputCase &given = GetParam();
    auto output = fake_speech(given.able, given.answer);
    // The reference is taken before the move, so the test can still read what the output recorded
    // once the reader owns it.
    const RecordingSpeech &speech = *output;
    ScreenReader reader(std::move(output));

    EXPECT_EQ(reader.can_speak(), given.able);
    EXPECT_EQ(reader.speak("Keyboard controls."), given.spoken);

    // The expected flag is true because speak interrupts when no flag is given.
    const std::vector<Utterance> handed{{"Keyboard controls.", true}};
    EXPECT_EQ(speech.attempts, given.handed ? handed : std::vector<Utterance>{});
    EXPECT_EQ(speech.spoken, given.spoken ? handed : std::vector<Utterance>{});
}

// The lambda names each generated test after its case, so a failure reads as, for example,
// Outputs/ScreenReaderOutputTest.SpeaksOnlyWhatTheOutputTakes/refusing.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ScreenReaderOutputTest,
    ::testing::Values(OutputCase{"accepting", true, Answer::accepts, true, true},
                      OutputCase{"refusing", true, Answer::refuses, false, true},
                      OutputCase{"failing", true, Answer::throws, false, true},
                      OutputCase{"unable_to_speak", false, Answer::accepts, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenReaderTest, PassesTheInterruptFlagOnAndInterruptsByDefault) {
    auto output = fake_speech(true);
    const RecordingSpeech &speech = *output;
    ScreenReader reader(std::move(output));

    reader.speak("Transmission complete.");
    reader.speak("Press R to read the credits again.", false);

    EXPECT_THAT(speech.spoken, ElementsAre(Utterance{"Transmission complete.", true},
                                           Utterance{"Press R to read the credits again.", false}));
}

TEST(ScreenReaderTest, WithoutAnyOutputStaysSilent) {
    ScreenReader reader(nullptr);

    EXPECT_FALSE(reader.can_speak());
    EXPECT_FALSE(reader.speak("Keyboard controls."));
}

// A facility that breaks as soon as it is asked anything.
class BrokenFacility : public SpeechOutput {
public:
    // Both methods throw, so the test sees whether the reader turns exceptions into silence.
    bool can_speak() const override { throw std::runtime_error("no speech service"); }
    bool speak(const std::string &, bool) override {
        throw std::runtime_error("no speech service");
    }
};

TEST(ScreenReaderTest, AFacilityThatFailsAtStartUpLeavesTheBridgeSilent) {
    ScreenReader reader(std::make_unique<BrokenFacility>());

    EXPECT_FALSE(reader.can_speak());
    EXPECT_FALSE(reader.speak("Keyboard controls."));
}

// Points the user's speech-dispatcher address somewhere else for one test.
class SpeechAddress {
public:
    explicit SpeechAddress(const std::string &socket_path) {
        // The current value is kept so that the destructor can restore it, or unset the variable
        // if there was none.
        if (const char *address = std::getenv(VARIABLE)) {
            previous_ = address;
        }
        setenv(VARIABLE, ("unix_socket:" + socket_path).c_str(), 1);
    }
    ~SpeechAddress() {
        if (previous_) {
            setenv(VARIABLE, previous_->c_str(), 1);
        } else {
            unsetenv(VARIABLE);
        }
    }

private:
    static constexpr const char *VARIABLE = "SPEECHD_ADDRESS";
    std::optional<std::string> previous_; // the address the test environment had, if any
};

TEST(ScreenReaderTest, TheGamesReaderSpeaksThroughTheUsersSpeechDispatcher) {
    using testing::FakeSpeechDaemon;
    FakeSpeechDaemon daemon(FakeSpeechDaemon::Behaviour::answers);
    SpeechAddress address(daemon.socket_path());

    {
        // The reader lives in its own scope so that it is destroyed before daemon.speech() is
        // read, and the closing CANCEL SELF is then on record.
        ScreenReader reader;
        ASSERT_TRUE(reader.can_speak());
        EXPECT_TRUE(reader.speak("Keyboard controls."));
        // Two entries are awaited: the CANCEL SELF sent first and the SPEAK of the text.
        ASSERT_TRUE(daemon.await_speech(2));
    }

    EXPECT_THAT(daemon.speech(), ElementsAre("CANCEL SELF", "SPEAK Keyboard controls.",
                                             "CANCEL SELF")); // the last one on quitting
}

TEST(ScreenReaderTest, TheGamesReaderFallsSilentWhenNoDaemonCanBeReached) {
    SpeechAddress address("/nonexistent/zanto/speechd.sock");
    ScreenReader reader;

    // Polls every millisecond, for at most the daemon's patience, for can_speak to turn false; the
    // expectations below then fail if it never did.
    const auto deadline = std::chrono::steady_clock::now() + testing::FakeSpeechDaemon::PATIENCE;
    while (reader.can_speak() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(reader.can_speak());
    EXPECT_FALSE(reader.speak("Keyboard controls."));
}

} // namespace
} // namespace zanto
