#include "speech/speech_dispatcher.h"

#include "speech/fake_speech_daemon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zanto {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeSpeechDaemon;
using ::testing::HasSubstr;
using Behaviour = FakeSpeechDaemon::Behaviour;

SpeechDispatcherSettings settings_for(const FakeSpeechDaemon &daemon) {
    return {.socket_path = daemon.socket_path(), .connect_limit = 10s, .close_limit = 50ms};
}

// Waits for the output's worker to get somewhere; false when it never does.
template <class Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + FakeSpeechDaemon::PATIENCE;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(SpeechDispatcherOutputTest, WithNoDaemonIsSilentWithoutWaitingOutItsLimit) {
    const auto start = std::chrono::steady_clock::now();
    SpeechDispatcherOutput output(
        {.socket_path = "/nonexistent/zanto/speechd.sock", .connect_limit = 60s});
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_LT(waited, 30s);
    EXPECT_FALSE(output.can_speak());
    EXPECT_FALSE(output.speak("Keyboard controls.", true));
}

TEST(SpeechDispatcherOutputTest, NamesTheGameToTheDaemon) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    { SpeechDispatcherOutput output(settings_for(daemon)); }

    ASSERT_FALSE(daemon.received().empty());
    EXPECT_THAT(daemon.received().front(), HasSubstr("CLIENT_NAME \"ROOT:ZANTO:"));
}

TEST(SpeechDispatcherOutputTest, InterruptingCancelsThisGamesSpeechFirst) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.can_speak());

    EXPECT_TRUE(output.speak("Transmission complete.", false));
    ASSERT_TRUE(daemon.await_speech(1));
    EXPECT_TRUE(output.speak("Keyboard controls.", true));
    ASSERT_TRUE(daemon.await_speech(3));

    EXPECT_THAT(daemon.speech(), ElementsAre("SPEAK Transmission complete.", "CANCEL SELF",
                                             "SPEAK Keyboard controls."));
}

TEST(SpeechDispatcherOutputTest, QuittingCancelsWhatTheGameWasSaying) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    {
        SpeechDispatcherOutput output(settings_for(daemon));
        output.speak("Transmission complete.", false);
        ASSERT_TRUE(daemon.await_speech(1));
    }

    EXPECT_THAT(daemon.speech(), ElementsAre("SPEAK Transmission complete.", "CANCEL SELF"));
    EXPECT_TRUE(daemon.await_hang_up());
}

TEST(SpeechDispatcherOutputTest, EmptyTextIsRefusedWithoutBotheringTheDaemon) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    SpeechDispatcherOutput output(settings_for(daemon));

    EXPECT_FALSE(output.speak("", true));
    EXPECT_TRUE(output.speak("Keyboard controls.", false));
    ASSERT_TRUE(daemon.await_speech(1));
    EXPECT_THAT(daemon.speech(), ElementsAre("SPEAK Keyboard controls."));
}

struct WaitingCase {
    const char *name;
    bool interrupt;                    // how the texts after the first are spoken
    std::vector<std::string> expected; // what the daemon receives, in order

    friend void PrintTo(const WaitingCase &given, std::ostream *out) { *out << given.name; }
};

class SpeechWhileTheDaemonIsBusyTest : public ::testing::TestWithParam<WaitingCase> {};

// While the daemon keeps the worker waiting, later texts queue up; an interrupting one replaces
// every text still waiting.
TEST_P(SpeechWhileTheDaemonIsBusyTest, LaterTextsWaitTheirTurn) {
    FakeSpeechDaemon daemon(Behaviour::holds_speech);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.speak("one", false));
    ASSERT_TRUE(daemon.await_speech(1));

    EXPECT_TRUE(output.speak("two", GetParam().interrupt));
    EXPECT_TRUE(output.speak("three", GetParam().interrupt));
    daemon.release();
    ASSERT_TRUE(daemon.await_speech(GetParam().expected.size()));

    EXPECT_THAT(daemon.speech(), ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Queueing, SpeechWhileTheDaemonIsBusyTest,
    ::testing::Values(WaitingCase{"queued", false, {"SPEAK one", "SPEAK two", "SPEAK three"}},
                      WaitingCase{
                          "interrupting", true, {"SPEAK one", "CANCEL SELF", "SPEAK three"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SpeechDispatcherOutputTest, RefusesQueuedTextsBeyondTheLimitButNotAnInterruption) {
    FakeSpeechDaemon daemon(Behaviour::holds_speech);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.speak("held", false));
    ASSERT_TRUE(daemon.await_speech(1));

    for (std::size_t waiting = 0; waiting < SpeechDispatcherOutput::WAITING_LIMIT; ++waiting) {
        EXPECT_TRUE(output.speak("queued", false));
    }
    EXPECT_FALSE(output.speak("one too many", false));
    EXPECT_TRUE(output.speak("interrupting", true));
}

TEST(SpeechDispatcherOutputTest, ClosingCutsOffADaemonThatStoppedAnswering) {
    FakeSpeechDaemon daemon(Behaviour::holds_speech);
    {
        SpeechDispatcherOutput output(settings_for(daemon));
        ASSERT_TRUE(output.speak("never answered", false));
        ASSERT_TRUE(daemon.await_speech(1));
    }

    EXPECT_TRUE(daemon.await_hang_up());
}

TEST(SpeechDispatcherOutputTest, ADaemonThatNeverGreetsLeavesTheOutputSilent) {
    FakeSpeechDaemon daemon(Behaviour::never_answers);
    SpeechDispatcherOutput output(
        {.socket_path = daemon.socket_path(), .connect_limit = 100ms, .close_limit = 50ms});

    EXPECT_FALSE(output.can_speak());
    EXPECT_FALSE(output.speak("Keyboard controls.", true));
}

TEST(SpeechDispatcherOutputTest, ADaemonThatHangsUpSilencesTheOutputWithoutEndingTheGame) {
    FakeSpeechDaemon daemon(Behaviour::hangs_up_on_client);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.can_speak());
    ASSERT_TRUE(daemon.await_hang_up());

    output.speak("Keyboard controls.", true); // its write finds the connection broken

    EXPECT_TRUE(eventually([&] { return !output.can_speak(); }));
    EXPECT_FALSE(output.speak("Keyboard controls.", true));
}

} // namespace
} // namespace zanto
