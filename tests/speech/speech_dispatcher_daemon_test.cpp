// Speaks through a real speech-dispatcher daemon, started privately for the test with a
// synthesis module that writes each text to a file instead of a sound card. Runs when the
// daemon is installed, or when ZANTO_SPEECHD_ROOT names a folder that Debian's
// speech-dispatcher, speech-dispatcher-audio-plugins and libdotconf0 packages were unpacked into
// (dpkg -x); skipped otherwise.
#include "speech/speech_dispatcher.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::eventually;
using testing::PATIENCE;

// Where an unpacked or installed speech-dispatcher keeps its parts.
struct DaemonParts {
    fs::path program;
    fs::path modules;   // the output modules, sd_generic among them
    fs::path plugins;   // the audio plugins, when they are not where the daemon looks itself
    fs::path libraries; // libraries that are not installed, when unpacked
};

std::optional<fs::path> folder_holding(const fs::path &root, const std::string &file) {
    std::error_code ignored;
    for (const auto &entry : fs::recursive_directory_iterator(root, ignored)) {
        if (entry.path().filename() == file) {
            return entry.path().parent_path();
        }
    }
    return std::nullopt;
}

std::optional<DaemonParts> find_daemon() {
    const char *unpacked = std::getenv("ZANTO_SPEECHD_ROOT");
    if (unpacked == nullptr) {
        if (!fs::exists("/usr/bin/speech-dispatcher")) {
            return std::nullopt;
        }
        return DaemonParts{
            "/usr/bin/speech-dispatcher", "/usr/lib/speech-dispatcher-modules", {}, {}};
    }
    const fs::path root(unpacked);
    const auto modules = folder_holding(root / "usr/lib", "sd_generic");
    const auto plugins = folder_holding(root / "usr/lib", "spd_alsa.so");
    const auto libraries = folder_holding(root / "usr/lib", "libdotconf.so.0");
    if (!modules || !plugins || !libraries) {
        return std::nullopt;
    }
    return DaemonParts{root / "usr/bin/speech-dispatcher", *modules, *plugins, *libraries};
}

void write_file(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string read_file(const fs::path &path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

bool accepts_connections(const fs::path &socket_path) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool connected =
        connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// A daemon of our own in a private folder, whose one voice appends every text to a file and
// whose sound goes to ALSA's null device.
class PrivateSpeechDaemon {
public:
    explicit PrivateSpeechDaemon(const DaemonParts &parts) {
        char folder[] = "/tmp/zanto-speechd-XXXXXX";
        folder_ = mkdtemp(folder);
        write_configuration();
        start(parts);
    }

    ~PrivateSpeechDaemon() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    fs::path socket_path() const { return folder_ / "speechd.sock"; }
    bool await_ready() const {
        return eventually([&] { return accepts_connections(socket_path()); });
    }
    // Waits until the voice has said the text; false when it never does.
    bool await_spoken(const std::string &text) const {
        return eventually([&] { return read_file(spoken()).find(text) != std::string::npos; });
    }

private:
    fs::path spoken() const { return folder_ / "spoken.txt"; }

    void write_configuration() const {
        write_file(folder_ / "home/.asoundrc", "pcm.!default { type null }\n");
        write_file(folder_ / "conf/speechd.conf",
                   "AudioOutputMethod \"alsa\"\n"
                   "AddModule \"probe\" \"sd_generic\" \"probe.conf\"\n"
                   "DefaultModule probe\n"
                   "DefaultLanguage \"en\"\n");
        write_file(folder_ / "conf/modules/probe.conf",
                   "GenericExecuteSynth \"echo \\'$DATA\\' >> " + spoken().string() + "\"\n" +
                       "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                       "AddVoice \"en\" \"MALE1\" \"probe\"\n");
    }

    void start(const DaemonParts &parts) {
        const std::vector<std::string> arguments{parts.program.string(),
                                                 "--run-single",
                                                 "--timeout",
                                                 "10",
                                                 "--config-dir",
                                                 (folder_ / "conf").string(),
                                                 "--module-dir",
                                                 parts.modules.string(),
                                                 "--log-dir",
                                                 folder_.string(),
                                                 "--communication-method",
                                                 "unix_socket",
                                                 "--socket-path",
                                                 socket_path().string()};
        std::vector<std::string> environment{"HOME=" + (folder_ / "home").string(),
                                             "PATH=/usr/bin:/bin"};
        if (!parts.plugins.empty()) {
            environment.push_back("SPEECHD_PLUGIN_DIR=" + parts.plugins.string());
            environment.push_back("LD_LIBRARY_PATH=" + parts.libraries.string());
        }
        std::vector<char *> argv = pointers(arguments);
        std::vector<char *> envp = pointers(environment);
        const std::string log = (folder_ / "daemon.out").string();
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &output, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&output);
    }

    static std::vector<char *> pointers(const std::vector<std::string> &texts) {
        std::vector<char *> pointers;
        for (const std::string &text : texts) {
            pointers.push_back(const_cast<char *>(text.c_str()));
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    fs::path folder_; // private folder: configuration, socket, logs and the spoken texts
    pid_t pid_ = -1;  // the daemon, once started
};

TEST(SpeechDispatcherDaemonTest, TextsReachTheDaemonsVoice) {
    const std::optional<DaemonParts> parts = find_daemon();
    if (!parts) {
        GTEST_SKIP() << "speech-dispatcher is neither installed nor unpacked in ZANTO_SPEECHD_ROOT";
    }
    PrivateSpeechDaemon daemon(*parts);
    ASSERT_TRUE(daemon.await_ready());

    SpeechDispatcherOutput output({.socket_path = daemon.socket_path().string()});
    ASSERT_TRUE(output.can_speak());
    EXPECT_TRUE(output.speak("Transmission complete.", true));

    EXPECT_TRUE(daemon.await_spoken("Transmission complete."));
}

} // namespace
} // namespace zanto
