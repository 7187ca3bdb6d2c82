// The real game in a real X window (Xvfb) with real key presses (xdotool), its sound recorded by
// SDL's disk driver: a new game, an approach to a caller by ear, and one transmission played and
// saved. What the player sees is read from screenshots, what they hear from the recording.
#include "installed_game.h"
#include "recording.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace zanto {
namespace {

using testing::InstalledGame;
using testing::Recording;
namespace fs = std::filesystem;

// A shell command run in the background, stopped when the test ends.
class Background {
public:
    explicit Background(const std::string &command) : pid_(fork()) {
        if (pid_ == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0 && !ended_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // The exit status once it ends within the time, else -1.
    int wait_for_exit(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t pid_;
    bool ended_ = false;
};

void pause_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string read_file(const fs::path &path) {
    std::ifstream stream(path);
    return std::string((std::istreambuf_iterator<char>(stream)), {});
}

bool same_rgb(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A screenshot of the whole X screen, read back as pixels.
class Screenshot {
public:
    explicit Screenshot(const fs::path &file) : image_(IMG_Load(file.c_str())) {
        if (image_ == nullptr)
            throw std::runtime_error("cannot read " + file.string() + ": " + IMG_GetError());
    }
    ~Screenshot() { SDL_FreeSurface(image_); }
    Screenshot(const Screenshot &) = delete;
    Screenshot &operator=(const Screenshot &) = delete;

    SDL_Color at(int x, int y) const {
        const int bytes = image_->format->BytesPerPixel;
        const auto *pixel =
            static_cast<const Uint8 *>(image_->pixels) + y * image_->pitch + x * bytes;
        Uint32 value = 0;
        std::memcpy(&value, pixel, static_cast<size_t>(bytes));
        SDL_Color color{0, 0, 0, 255};
        SDL_GetRGB(value, image_->format, &color.r, &color.g, &color.b);
        return color;
    }

private:
    SDL_Surface *image_;
};

constexpr SDL_Color CYAN{47, 235, 225, 255};
constexpr SDL_Color DISTANT_SIGNAL{60, 135, 145, 255};

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path display_file = game_.prefix() / "display";
        xvfb_ = std::make_unique<Background>("exec Xvfb -displayfd 1 -nolisten tcp -screen 0 "
                                             "1024x576x24 >'" +
                                             display_file.string() + "' 2>/dev/null");
        for (int tries = 0; tries < 100 && read_file(display_file).empty(); ++tries)
            pause_for(0.1);
        const std::string number = read_file(display_file);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number.substr(0, number.find('\n'));
    }

    void start_game() {
        game_process_ = std::make_unique<Background>(
            "cd '" + game_.prefix().string() + "' && DISPLAY=" + display_ +
            " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + recording().string() +
            // SDL's X11 driver leaves a D-Bus connection of the system libraries behind at exit;
            // the game's own leaks are checked by the in-process tests of the sanitizer build.
            "' ASAN_OPTIONS=detect_leaks=0 " + game_.private_places() + " exec '" +
            game_.binary().string() + "' 2>/dev/null");
        started_ = std::chrono::steady_clock::now();
        ASSERT_EQ(xdotool("search --sync --name ZANTO >/dev/null"), 0) << "no window";
    }

    int xdotool(const std::string &arguments) const {
        return std::system(("DISPLAY=" + display_ + " timeout 30 xdotool " + arguments).c_str());
    }
    void key(const std::string &name) const { xdotool("key " + name); }
    void hold(const std::string &name, double seconds) const {
        xdotool("keydown " + name);
        pause_for(seconds);
        xdotool("keyup " + name);
    }
    fs::path screenshot(const std::string &name) const {
        const fs::path file = game_.prefix() / (name + ".png");
        std::system(
            ("DISPLAY=" + display_ + " import -window root '" + file.string() + "'").c_str());
        return file;
    }
    // Seconds since the game was started, on the recording's time line.
    double now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    fs::path recording() const { return game_.prefix() / "recording.raw"; }
    fs::path clip(const char *name) const {
        return fs::path(ZANTO_SOURCE_DATA_ROOT) / "assets" / "audio" / name;
    }

    InstalledGame game_;
    std::unique_ptr<Background> xvfb_;
    std::unique_ptr<Background> game_process_;
    std::string display_;
    std::chrono::steady_clock::time_point started_;
};

TEST_F(RealWindow, NewGameApproachByEarAndOneTransmission) {
    start_game();
    pause_for(1.5);
    key("Return"); // NEW GAME: the opening hijack breaks in at once
    pause_for(1.5);
    key("s"); // skip it: it has no connections, so the field opens
    pause_for(1.5);
    key("shift+Tab"); // on to Amy, the third caller, at the lower left
    pause_for(1.5);   // her name is spoken over the ducked loops and has ended before the move
    const double right_down = now();
    hold("Right", 1.0); // away from her: she is on the left
    const double right_up = now();
    pause_for(0.3);
    const double left_down = now();
    hold("Left", 2.5); // back past her to the left edge: she is on the right
    const double left_up = now();
    pause_for(1.5);
    const double resting = now();
    const fs::path field = screenshot("field");

    key("Tab"); // Max, the first caller
    pause_for(0.5);
    key("Return");
    key("y");      // intercept: his switchboard opens on Pat, his preferred connection
    key("Return"); // connect...
    key("y");      // ...yes: the conversation plays
    pause_for(1.0);
    const fs::path playback = screenshot("playback");
    key("s");
    pause_for(1.0);
    key("Escape");
    pause_for(0.5);
    key("Escape");
    EXPECT_EQ(game_process_->wait_for_exit(std::chrono::seconds(20)), 0);

    const Screenshot field_shot(field);
    EXPECT_TRUE(same_rgb(field_shot.at(500, 91), CYAN)) << "the header's rule";
    EXPECT_TRUE(same_rgb(field_shot.at(168, 158), DISTANT_SIGNAL)) << "Max's dot, out of reach";
    const Screenshot playback_shot(playback);
    bool ring_drawn = false;
    for (int x = 512 + 27; x <= 512 + 41; ++x)
        ring_drawn |= same_rgb(playback_shot.at(x, 335), CYAN); // the rings' centre row
    EXPECT_TRUE(ring_drawn) << "the innermost ring of the playback screen";

    const nlohmann::json saved = nlohmann::json::parse(read_file(game_.save_file()));
    EXPECT_EQ(saved["consumed"], nlohmann::json::array({1, 2})) << saved.dump();
    EXPECT_EQ(saved["notes"], nlohmann::json::array({"fog-night", "thirty-years"}))
        << "the hijack's note, then Max's";

    const Recording sound(recording());
    ASSERT_GT(sound.seconds(), resting) << "the recording covers the whole run";
    const testing::Loudness leaving = sound.loudness(right_down + 0.3, right_up);
    EXPECT_GT(leaving.left, leaving.right * 1.05) << "moving right of Amy, her side is louder";
    const testing::Loudness past = sound.loudness(left_up + 0.3, resting);
    EXPECT_GT(past.right, past.left * 1.05) << "resting left of Amy, her side is louder";
    const std::vector<float> amy = testing::mono_clip(clip("Voice_amy.wav"));
    const testing::ClipMatch arrival = sound.find(amy, left_down, left_up);
    EXPECT_GT(arrival.correlation, 0.4) << "her name is spoken as the receiver comes back";
    for (const char *other : {"Voice_max.wav", "Voice_luigi.wav"}) {
        const testing::ClipMatch wrong_name =
            sound.find(testing::mono_clip(clip(other)), left_down, left_up);
        EXPECT_GT(arrival.correlation, wrong_name.correlation + 0.15)
            << "it is her name, not " << other << "'s (" << wrong_name.correlation << ")";
    }
    std::printf("leaving L %.0f R %.0f; past L %.0f R %.0f; amy %.3f at %.2f s\n", leaving.left,
                leaving.right, past.left, past.right, arrival.correlation, arrival.seconds);
}

} // namespace
} // namespace zanto
