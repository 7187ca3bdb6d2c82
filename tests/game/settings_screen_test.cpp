// The settings by ear: reached from the main menu and the field, each row said as it is chosen,
// each change heard at once through the mixer or the screen, and every change kept in the
// settings file for the next start.
#include "canvas/canvas.h"
#include "files/settings_file.h"
#include "game/menu.h"
#include "game/settings_screen.h"
#include "support/game_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace zanto {
namespace {

using ::testing::ElementsAre;
using testing::FixtureOptions;
using testing::GameFixture;
using ::testing::HasSubstr;

// The rows in the order the screen lists them.
enum Row : int {
    // The rows are numbered from 0, so each value can be compared directly with
    // game.settings_index. ROW_COUNT comes to 15, the total in the spoken "n of 15".
    MASTER,
    VOICE,
    EFFECTS,
    GUIDES,
    MUSIC,
    AMBIENT,
    ACCESSIBILITY_AUDIO,
    SPEECH,
    CAPTIONS,
    CAPTION_SIZE,
    HIGH_CONTRAST,
    LARGE_TEXT,
    FULLSCREEN,
    CONTROLLER,
    KEY_BINDINGS,
    ROW_COUNT
};

// Builds fixture options whose prepare_root writes the given text to config/settings.json under
// the fixture's root. The lambda captures the text by value because it runs later, when the
// fixture is built, after this function has returned.
FixtureOptions with_settings_file(const std::string &text) {
    FixtureOptions options;
    options.prepare_root = [text](const std::filesystem::path &root) {
        std::filesystem::create_directories(root / "config");
        std::ofstream(root / "config" / "settings.json") << text;
    };
    return options;
}

class SettingsScreenTest : public ::testing::Test {
protected:
    // Most tests use the default options. StartedWithSettings passes options that lay down a
    // settings file first, so the game reads that file when it starts.
    explicit SettingsScreenTest(const FixtureOptions &options = {}) : fixture(options) {}

    // Opens the settings from the main menu, as a player does: down to SETTINGS and Enter.
    void open_from_menu() {
        // Presses Down until the highlighted menu entry reads SETTINGS, so the test does not
        // depend on where SETTINGS sits in the menu. Enter then opens it, and the voice clip is
        // finished and a frame run so the screen has settled before the test goes on.
        while (menu_options(game)[static_cast<size_t>(game.menu_index)] != std::string("SETTINGS"))
            fixture.press(SDLK_DOWN);
        fixture.press(SDLK_RETURN);
        fixture.finish_voice();
        fixture.frame();
    }

    // Only Down is pressed; because the rows wrap, any row is reached from wherever the cursor
    // starts.
    void select(Row row) {
        while (game.settings_index != row)
            fixture.press(SDLK_DOWN);
    }

    // What the screen reader said since the mark.
    std::vector<std::string> said_since(size_t mark) {
        // Copies everything said from the mark to the end. A mark is simply the number of texts
        // recorded when it was taken, so it stays valid as long as the recording only grows.
        const std::vector<std::string> texts = fixture.speech().texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(mark), texts.end()};
    }
    size_t mark() { return fixture.speech().texts().size(); }

    // Reads the settings back from the file on disk, so a test checks what was kept for the next
    // start rather than the game's copy in memory.
    Settings kept() const { return read_settings_file(fixture.settings_file()).settings; }

    GameFixture fixture;
    ZantoGame &game = fixture.game();
};

TEST_F(SettingsScreenTest, OpensFromTheMenuSayingItsFirstRowAndEscapeGoesBack) {
    const size_t before = mark();
    open_from_menu();
    EXPECT_EQ(game.state(), ScreenState::settings);
    EXPECT_THAT(fixture.voice(), ::testing::Contains("settings"));
    // Opening says the screen name and the first row together in a single utterance, with its
    // position, 1 of 15.
    EXPECT_THAT(said_since(before), ElementsAre("Settings. Master volume, 100 percent, 1 of 15."));
    // Up from the first row lands on the last row, KEY_BINDINGS.
    fixture.press(SDLK_UP);
    EXPECT_EQ(game.settings_index, KEY_BINDINGS) << "the rows wrap around";
    EXPECT_EQ(said_since(before).back(), "Key bindings, 15 of 15.");
    fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.state(), ScreenState::menu);
}

TEST_F(SettingsScreenTest, OpensFromTheFieldWithF5AndGoesBackThere) {
    // The main menu opens with NEW GAME highlighted, so Enter alone starts a game.
    fixture.press(SDLK_RETURN); // NEW GAME
    ASSERT_EQ(game.state(), ScreenState::aether);
    fixture.press(SDLK_F5);
    EXPECT_EQ(game.state(), ScreenState::settings);
    fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.state(), ScreenState::aether);
}

TEST_F(SettingsScreenTest, TheKeyThatOpensThemFromTheFieldCanBeRebound) {
    KeyBindings bindings = game.key_bindings();
    // bind returns nullopt when the chord is accepted. An accepted F7 takes the settings action
    // away from F5.
    ASSERT_EQ(bindings.bind(Action::settings, KeyChord{SDLK_F7, false}), std::nullopt);
    game.set_key_bindings(bindings);
    fixture.press(SDLK_RETURN); // NEW GAME
    ASSERT_EQ(game.state(), ScreenState::aether);
    fixture.press(SDLK_F5);
    EXPECT_EQ(game.state(), ScreenState::aether) << "F5 no longer opens them";
    fixture.press(SDLK_F7);
    EXPECT_EQ(game.state(), ScreenState::settings);
}

// A 0.7 effect at 50 % effects volume plays at 0.35; a loop's sample plays on its own channel
// at its own loudness times its volume; the master volume multiplies into every one.
TEST_F(SettingsScreenTest, AVolumeChangePlaysASampleOnTheChannelsItSetsAtOnce) {
    open_from_menu();
    struct Case {
        Row row;
        int presses_left;
        int channel;
        const char *sample;
        double heard;
    };
    // Each Left press lowers a volume by 10 points. For example, 5 presses take effects from 100
    // to 50, and bwomp1 at 0.7 is heard at 0.35. Guides go to 90, heard at 0.495, which is 0.55
    // times 0.9. Ambient goes to 80, heard at 0.256, which is 0.32 times 0.8. Master at 50 halves
    // the guides' 0.495 to 0.2475. The master case plays no new sample, so only its channel volume
    // is checked.
    for (const Case &each : {Case{EFFECTS, 5, AccessAudio::SFX_CHANNEL, "bwomp1", 0.35},
                             Case{GUIDES, 1, AccessAudio::HORIZONTAL_CHANNEL, "horizlock", 0.495},
                             Case{AMBIENT, 2, AccessAudio::AMBIENT_CHANNEL, "aether", 0.256},
                             Case{MASTER, 5, AccessAudio::HORIZONTAL_CHANNEL, "", 0.2475}}) {
        // The row number in the failure trace identifies which case failed.
        SCOPED_TRACE(each.row);
        select(each.row);
        // Clearing the mixer history ensures that plays.back() is the sample triggered by this
        // case's presses.
        fixture.mixer().clear_history();
        for (int press = 0; press < each.presses_left; ++press)
            fixture.press(SDLK_LEFT);
        const auto &channel = fixture.mixer().channel(each.channel);
        if (*each.sample != '\0') {
            EXPECT_EQ(channel.plays.back().key, each.sample);
        }
        EXPECT_NEAR(channel.volume.left, each.heard, 1e-9);
    }
    EXPECT_EQ(fixture.speech().texts().back(), "Master volume, 50 percent");
    const Settings settings = kept();
    // In row order, the kept volumes are master, voice, effects, guides, music and ambient,
    // matching the four changes made above.
    EXPECT_EQ(settings.volumes, (std::array<int, VOLUME_COUNT>{50, 100, 50, 90, 100, 80}));
}

TEST_F(SettingsScreenTest, TheConversationsVolumeSetsTheMusicStreamAndPlaysOnIt) {
    open_from_menu();
    select(MUSIC);
    // Two presses take the music volume from 100 to 80, which the music stream hears as 0.8.
    fixture.press(SDLK_LEFT);
    fixture.press(SDLK_LEFT);
    EXPECT_NEAR(fixture.mixer().music_volume(), 0.8, 1e-9);
    ASSERT_TRUE(fixture.mixer().music_path());
    EXPECT_EQ(fakes::RecordingMixer::key_of(*fixture.mixer().music_path()), "bwee");
    // Three presses from 80 would reach 110, but the volume stops at 100.
    fixture.press(SDLK_RIGHT);
    fixture.press(SDLK_RIGHT);
    fixture.press(SDLK_RIGHT);
    EXPECT_NEAR(fixture.mixer().music_volume(), 1.0, 1e-9) << "no further than 100 %";
    EXPECT_EQ(fixture.speech().texts().back(), "Conversations and hijacks volume, 100 percent");
}

TEST_F(SettingsScreenTest, EnterSwitchesARowAndTheGameFollowsAtOnce) {
    open_from_menu();
    struct Case {
        Row row;
        const char *said;
        std::function<bool(const ZantoGame &)> in_effect;
    };
    // Every row starts in the opposite state to in_effect, so each case checks that one Enter
    // flips the row, that the game follows at once, and that the new state is spoken.
    const std::vector<Case> cases{
        {ACCESSIBILITY_AUDIO, "Accessibility audio, off",
         [](const ZantoGame &g) { return !g.access->enabled(); }},
        {CAPTIONS, "Captions, off", [](const ZantoGame &g) { return !g.settings.captions; }},
        {CAPTION_SIZE, "Caption size, large",
         [](const ZantoGame &g) { return g.settings.caption_size == CaptionSize::large; }},
        {HIGH_CONTRAST, "High contrast, on",
         [](const ZantoGame &g) { return g.canvas->high_contrast(); }},
        {LARGE_TEXT, "Larger small text, on",
         [](const ZantoGame &g) { return TTF_FontHeight(g.canvas->tiny()) >= 18; }},
        {FULLSCREEN, "Full screen, on", [](const ZantoGame &g) { return g.canvas->fullscreen(); }},
        {CONTROLLER, "Game controller, off",
         [](const ZantoGame &g) { return !g.settings.controller; }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.said);
        select(each.row);
        EXPECT_FALSE(each.in_effect(game));
        fixture.press(SDLK_RETURN);
        EXPECT_TRUE(each.in_effect(game));
        EXPECT_EQ(fixture.speech().texts().back(), each.said);
    }
    // Turning accessibility audio off still plays its own access-off cue on the effects channel.
    EXPECT_THAT(fixture.mixer().keys(AccessAudio::SFX_CHANNEL), ::testing::Contains("access-off"));
    EXPECT_EQ(kept(), game.settings) << "every change is in the file";
}

TEST_F(SettingsScreenTest, TheKeyBindingsRowOpensTheKeyBindingsOverTheSettings) {
    open_from_menu();
    select(KEY_BINDINGS);
    const Settings before = game.settings;
    // Left and Right on this row must neither change any setting nor leave the screen.
    for (SDL_Keycode key : {SDLK_LEFT, SDLK_RIGHT})
        fixture.press(key);
    EXPECT_EQ(game.state(), ScreenState::settings);
    EXPECT_EQ(game.settings, before);
    fixture.press(SDLK_RETURN);
    EXPECT_EQ(game.state(), ScreenState::key_bindings);
    fixture.press(SDLK_ESCAPE);
    EXPECT_EQ(game.state(), ScreenState::settings) << "back to the settings it was opened from";
}

TEST_F(SettingsScreenTest, SpeechOffSilencesTheScreenReaderButNotTheSettings) {
    open_from_menu();
    select(SPEECH);
    // Right flips the speech row the same way Enter flips the other rows.
    fixture.press(SDLK_RIGHT);
    EXPECT_EQ(fixture.speech().texts().back(), "Screen-reader speech, off");
    fixture.press(SDLK_DOWN);
    // The settings screen still speaks after speech is turned off. Captions is the row at index 8,
    // which is spoken as 9 of 15.
    EXPECT_EQ(fixture.speech().texts().back(), "Captions, on, 9 of 15.");
    fixture.press(SDLK_ESCAPE);
    const size_t before = mark();
    // Back on the menu, F2 only sets the status line. Nothing is spoken after the mark.
    fixture.press(SDLK_F2);
    EXPECT_EQ(game.status, "Accessibility audio off");
    EXPECT_THAT(said_since(before), ::testing::IsEmpty());
}

TEST_F(SettingsScreenTest, WhereAmIReadsTheWholePage) {
    open_from_menu();
    select(EFFECTS);
    fixture.press(WHERE_AM_I_KEY);
    const std::string page = fixture.speech().texts().back();
    // The page holds every row, each followed by ". ", and also names the selected row. The last
    // check ties the spoken row list to the enum's ROW_COUNT.
    for (const std::string &row : settings_rows_spoken(game))
        EXPECT_THAT(page, HasSubstr(row + ". "));
    EXPECT_THAT(page, HasSubstr("Selected: Effects volume, 100 percent, 3 of 15."));
    EXPECT_EQ(settings_rows_spoken(game).size(), static_cast<size_t>(ROW_COUNT));
}

TEST_F(SettingsScreenTest, F2AndF11AreKeptAsSettings) {
    // These are pressed on the main menu without opening the settings, yet both must still reach
    // the file.
    fixture.press(SDLK_F2);
    fixture.press(SDLK_F11);
    EXPECT_FALSE(kept().accessibility_audio);
    EXPECT_TRUE(kept().fullscreen);
    EXPECT_TRUE(game.canvas->fullscreen());
}

TEST_F(SettingsScreenTest, HighContrastDrawsTheScreensOnBlackInStrongerColours) {
    game.draw();
    // The red and green channels add to a non-zero value, showing that the corner is not already
    // black before high contrast is turned on.
    EXPECT_NE(game.canvas->pixel(5, 5).r + game.canvas->pixel(5, 5).g, 0) << "the picture";
    open_from_menu();
    select(HIGH_CONTRAST);
    fixture.press(SDLK_RETURN);
    fixture.press(SDLK_ESCAPE);
    game.draw();
    const SDL_Color corner = game.canvas->pixel(5, 5);
    EXPECT_EQ(std::tuple(corner.r, corner.g, corner.b), std::tuple(0, 0, 0));
    fixture.press(SDLK_RETURN); // the field, whose heading has its rule at y 91
    fixture.frame();
    game.draw();
    const SDL_Color rule = game.canvas->pixel(500, 91);
    // Under high contrast the field heading's rule is drawn in full cyan.
    EXPECT_EQ(std::tuple(rule.r, rule.g, rule.b), std::tuple(0, 255, 255));
}

class StartedWithSettings : public SettingsScreenTest {
protected:
    explicit StartedWithSettings(const std::string &text)
        : SettingsScreenTest(with_settings_file(text)) {}
};

class StartedWithAKeptSettingsFile : public StartedWithSettings {
protected:
    // The file combines a known volume, two switches, a partial key map and a field the game does
    // not know. A rewrite must carry all of them over.
    StartedWithAKeptSettingsFile()
        : StartedWithSettings(R"({"effects_volume": 50, "accessibility_audio": false,
            "high_contrast": true, "keys": {"pause": ["P"]}, "from_a_newer_game": [1, 2]})") {}
};

TEST_F(StartedWithAKeptSettingsFile, StartsWithThemInEffectAndKeepsWhatItDoesNotKnow) {
    EXPECT_FALSE(game.access->enabled());
    EXPECT_TRUE(game.canvas->high_contrast());
    EXPECT_EQ(game.key_bindings().key_names(Action::pause), "P");
    // With accessibility audio off, the menu plays no voice clips.
    EXPECT_TRUE(fixture.voice().empty()) << "the menu's clips are off";
    EXPECT_TRUE(game.status.empty()) << "nothing to tell";
    game.access->play_sfx("bwomp1");
    // At effects volume 50 and master 100, bwomp1's 0.7 is heard at 0.35.
    EXPECT_NEAR(fixture.mixer().channel(AccessAudio::SFX_CHANNEL).volume.left, 0.35, 1e-9);

    open_from_menu();
    select(CAPTIONS);
    // Toggling captions rewrites the file. The unknown field and the key map must survive
    // alongside the new value.
    fixture.press(SDLK_RETURN);
    const Json written = Json::parse(std::ifstream(fixture.settings_file()));
    EXPECT_EQ(written["keys"], Json::parse(R"({"pause": ["P"]})"));
    EXPECT_EQ(written["from_a_newer_game"], Json::parse("[1, 2]"));
    EXPECT_EQ(written["captions"], false);
    EXPECT_EQ(written["effects_volume"], 50);
}

class StartedWithABrokenSettingsFile : public StartedWithSettings {
protected:
    // The JSON is cut off in the middle of a value, so parsing fails.
    StartedWithABrokenSettingsFile() : StartedWithSettings("{\"speech\": tr") {}
};

TEST_F(StartedWithABrokenSettingsFile, PlaysWithTheDefaultsAndSaysSoOnce) {
    EXPECT_EQ(game.settings, Settings{});
    std::vector<std::string> told;
    // Only reports that mention the settings file are counted. Exactly one must appear, and the
    // same text is also shown on the status line and spoken once.
    for (const std::string &report : fixture.reports())
        if (report.find("Settings file") != std::string::npos)
            told.push_back(report);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("the default settings are used"));
    EXPECT_EQ(game.status, told[0]);
    EXPECT_THAT(fixture.speech().texts(), ElementsAre(told[0]));
    EXPECT_EQ(game.state(), ScreenState::menu);
}

} // namespace
} // namespace zanto
