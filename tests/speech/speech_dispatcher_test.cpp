/*
 * Tests SpeechDispatcherOutput against a fake speech daemon on a socket, or against no daemon at
 * all. Each test builds the output from settings (socket path, close limit and, where needed, a
 * report listener), calls speak with or without interruption, and then asks the fake what it
 * received: the greeting, the SPEAK and CANCEL SELF commands in order, or whether the client hung
 * up. Reports keeps the messages the output passes to its listener under a mutex, because the
 * listener and the test read and write them on different threads. Waiting goes through eventually,
 * await_speech and await_hang_up, which return a bool that each test asserts, never through fixed
 * sleeps.
 */
#include "speech/speech_dispatcher.h"

#include "speech/fake_speech_daemon.h"
#include "support/eventually.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <sys/resource.h>

namespace zanto {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::eventually;
using testing::FakeSpeechDaemon;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Behaviour = FakeSpeechDaemon::Behaviour;

// The short close limit lets a test whose daemon holds a text unanswered, such as
// ClosingCutsOffADaemonThatStoppedAnswering, end quickly when its output is destroyed.
SpeechDispatcherSettings settings_for(const FakeSpeechDaemon &daemon) {
    return {.socket_path = daemon.socket_path(), .close_limit = 50ms};
}

// What the output reports, heard on its worker thread.
class Reports {
public:
    std::function<void(const std::string &)> listener() {
        // The lambda captures this, so the Reports must outlive every output that holds the
        // listener; each test declares it before the output, so it is destroyed after it.
        return [this](const std::string &message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        };
    }
    // Returns a copy taken under the lock, so the caller can match it while the listener keeps
    // appending.
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

TEST(SpeechDispatcherOutputTest, WithNoDaemonFallsSilentQuietly) {
    Reports reports;
    // A path inside a folder that does not exist, so every attempt to connect fails.
    SpeechDispatcherOutput output({.socket_path = "/nonexistent/zanto/speechd.sock",
                                   .close_limit = 50ms,
                                   .report = reports.listener()});

    // can_speak only turns false once the worker has tried and failed to connect, hence the wait
    // rather than a direct check.
    EXPECT_TRUE(eventually([&] { return !output.can_speak(); }));
    // Once silent, speak refuses even an interrupting text.
    EXPECT_FALSE(output.speak("Keyboard controls.", true));
    EXPECT_THAT(reports.messages(), IsEmpty()) << "most players have no speech daemon at all";
}

// Page faults of the processes this one started and has waited for: they grow whenever a
// process was started, however short its life.
long child_page_faults() {
    // Value-initialised, so every field starts at zero before getrusage fills it.
    rusage used{};
    getrusage(RUSAGE_CHILDREN, &used);
    // With RUSAGE_CHILDREN only children that have ended and been waited for are counted, and
    // ru_minflt is their minor page faults.
    return used.ru_minflt;
}

TEST(SpeechDispatcherOutputTest, StartsNoDaemonWhenItsProgramIsNotInstalled) {
    // The user's usual address, in a runtime folder where no daemon listens.
    const testing::TempDir runtime;
    // Both variables are restored when the ScopedVariables leave scope at the end of the test.
    const testing::ScopedVariable no_address("SPEECHD_ADDRESS", std::nullopt);
    const testing::ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.path().string());
    // Taken before the output exists, so any child started and reaped during its life raises the
    // count compared below.
    const long faults_before = child_page_faults();

    {
        // With an empty socket path the output has to find the address itself, and daemon_program
        // names a file that the temporary folder does not contain.
        SpeechDispatcherOutput output({.socket_path = "",
                                       .close_limit = 50ms,
                                       .report = nullptr,
                                       .daemon_program = (runtime.path() / "absent").string()});
        // The inner block ends the output's life, so its destructor has finished before the count
        // is compared.
        EXPECT_TRUE(eventually([&] { return !output.can_speak(); }));
    }

    EXPECT_EQ(child_page_faults(), faults_before) << "a process was started to run no program";
}

TEST(SpeechDispatcherOutputTest, NamesTheGameToTheDaemon) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    {
        SpeechDispatcherOutput output(settings_for(daemon));
        output.speak("Keyboard controls.", false);
        // Waiting for the first text also makes sure the lines sent before it, the greeting among
        // them, have arrived.
        ASSERT_TRUE(daemon.await_speech(1));
    }

    // received() holds every line the daemon got, greeting included, whereas speech() holds only
    // the speaking and cancelling commands.
    ASSERT_FALSE(daemon.received().empty());
    EXPECT_THAT(daemon.received().front(), HasSubstr("CLIENT_NAME \"ROOT:ZANTO:"));
}

// A daemon that takes the connection and never says a word must hold up neither the first frame
// nor the exit: the limits are far beyond the test's patience.
TEST(SpeechDispatcherOutputTest, NeitherStartingNorQuittingWaitsForADaemonThatNeverGreets) {
    FakeSpeechDaemon daemon(Behaviour::never_answers);
    const auto start = std::chrono::steady_clock::now();
    {
        // The 60 s close limit set against the 30 s bound below shows that destruction does not
        // wait out the close limit for a daemon that never greets.
        SpeechDispatcherOutput output({.socket_path = daemon.socket_path(), .close_limit = 60s});
        // speak returns true because the text is only queued; the worker is still waiting for the
        // greeting.
        EXPECT_TRUE(output.speak("Keyboard controls.", true)) << "kept for the greeting";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // The worker never gets past the greeting, so nothing is ever spoken.
    EXPECT_THAT(daemon.speech(), IsEmpty());
}

TEST(SpeechDispatcherOutputTest, InterruptingCancelsThisGamesSpeechFirst) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    SpeechDispatcherOutput output(settings_for(daemon));
    // With a daemon that answers, can_speak must already be true right after construction, with no
    // wait.
    ASSERT_TRUE(output.can_speak());

    EXPECT_TRUE(output.speak("Transmission complete.", false));
    // Waiting for the first SPEAK before interrupting puts the CANCEL SELF between the two texts
    // instead of merely dropping a text still queued.
    ASSERT_TRUE(daemon.await_speech(1));
    EXPECT_TRUE(output.speak("Keyboard controls.", true));
    // Three commands: the first text, the cancel, the second text.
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

    // Destroying the output while its text may still be sounding sends CANCEL SELF before the
    // connection is closed.
    EXPECT_THAT(daemon.speech(), ElementsAre("SPEAK Transmission complete.", "CANCEL SELF"));
    EXPECT_TRUE(daemon.await_hang_up());
}

TEST(SpeechDispatcherOutputTest, EmptyTextIsRefusedWithoutBotheringTheDaemon) {
    FakeSpeechDaemon daemon(Behaviour::answers);
    SpeechDispatcherOutput output(settings_for(daemon));

    // Refused even with interrupt set: the daemon gets no CANCEL SELF either, as the single SPEAK
    // below shows.
    EXPECT_FALSE(output.speak("", true));
    EXPECT_TRUE(output.speak("Keyboard controls.", false));
    ASSERT_TRUE(daemon.await_speech(1));
    EXPECT_THAT(daemon.speech(), ElementsAre("SPEAK Keyboard controls."));
}

struct WaitingCase {
    const char *name;
    // Behaviour::holds_speech keeps the first text unanswered, while Behaviour::greets_on_release
    // withholds the greeting until release.
    Behaviour daemon;                  // busy with the first text, or not greeted yet
    bool interrupt;                    // how the texts after the first are spoken
    std::vector<std::string> expected; // what the daemon receives, in order

    // Lets gtest print a case by its name instead of by its bytes.
    friend void PrintTo(const WaitingCase &given, std::ostream *out) { *out << given.name; }
};

class SpeechWhileTheDaemonIsBusyTest : public ::testing::TestWithParam<WaitingCase> {};

// While the daemon keeps the worker waiting, for its greeting or for its answer to a text, later
// texts queue up; an interrupting one replaces every text still waiting.
TEST_P(SpeechWhileTheDaemonIsBusyTest, LaterTextsWaitTheirTurn) {
    FakeSpeechDaemon daemon(GetParam().daemon);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.speak("one", false));
    // With a held text, "one" must reach the daemon before the others are queued; before the
    // greeting nothing reaches it, so all three wait.
    if (GetParam().daemon == Behaviour::holds_speech) {
        ASSERT_TRUE(daemon.await_speech(1));
    }

    EXPECT_TRUE(output.speak("two", GetParam().interrupt));
    EXPECT_TRUE(output.speak("three", GetParam().interrupt));
    // Lets the daemon answer the held text or send its greeting, after which the queue drains.
    daemon.release();
    // Waits for exactly as many commands as expected, then compares them in order.
    ASSERT_TRUE(daemon.await_speech(GetParam().expected.size()));

    EXPECT_THAT(daemon.speech(), ElementsAreArray(GetParam().expected));
}

// Traced: interrupting a held text, "two" sends CANCEL SELF and "three" replaces the waiting
// "two"; before the greeting, the interruptions drop "one" and then "two", leaving one CANCEL SELF
// and "three".
INSTANTIATE_TEST_SUITE_P(Queueing, SpeechWhileTheDaemonIsBusyTest,
                         ::testing::Values(WaitingCase{"queued_behind_a_text",
                                                       Behaviour::holds_speech,
                                                       false,
                                                       {"SPEAK one", "SPEAK two", "SPEAK three"}},
                                           WaitingCase{"interrupting_a_text",
                                                       Behaviour::holds_speech,
                                                       true,
                                                       {"SPEAK one", "CANCEL SELF", "SPEAK three"}},
                                           WaitingCase{"queued_before_the_greeting",
                                                       Behaviour::greets_on_release,
                                                       false,
                                                       {"SPEAK one", "SPEAK two", "SPEAK three"}},
                                           WaitingCase{"interrupting_before_the_greeting",
                                                       Behaviour::greets_on_release,
                                                       true,
                                                       {"CANCEL SELF", "SPEAK three"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SpeechDispatcherOutputTest, RefusesQueuedTextsBeyondTheLimitButNotAnInterruption) {
    FakeSpeechDaemon daemon(Behaviour::holds_speech);
    SpeechDispatcherOutput output(settings_for(daemon));
    ASSERT_TRUE(output.speak("held", false));
    ASSERT_TRUE(daemon.await_speech(1));

    // The held text keeps everything queued, so WAITING_LIMIT texts fill the queue exactly, the
    // next is refused, and an interruption is still accepted because it replaces the waiting
    // texts.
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

    // Although the held text is never answered, destroying the output must still close the
    // connection.
    EXPECT_TRUE(daemon.await_hang_up());
}

TEST(SpeechDispatcherOutputTest, ADaemonThatHangsUpSilencesTheOutputSayingSoOnce) {
    FakeSpeechDaemon daemon(Behaviour::hangs_up_on_client);
    Reports reports;
    SpeechDispatcherSettings settings = settings_for(daemon);
    settings.report = reports.listener();
    SpeechDispatcherOutput output(settings);
    // The fake has dropped the connection before the output has written anything to it.
    ASSERT_TRUE(daemon.await_hang_up());

    // Its result is ignored: the text may be accepted before the worker sees the broken
    // connection.
    output.speak("Keyboard controls.", true); // its write finds the connection broken
    ASSERT_TRUE(eventually([&] { return !output.can_speak(); }));
    // Every later call, one per frame, must be refused.
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(output.speak("Keyboard controls.", true));
    }

    // Exactly one report, however many texts were refused after the failure.
    EXPECT_THAT(reports.messages(), ElementsAre(HasSubstr("speech-dispatcher")));
}

} // namespace
} // namespace zanto
