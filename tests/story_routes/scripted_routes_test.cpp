// Plays each scripted route of the shipped story (routes/*.txt) through zanto-story and checks
// that every command is accepted, the story reaches the credits, and the notes and
// achievements that the route's header expects were collected on the way.
//
// A route is a zanto-story command script. Header comments give what to check:
//   # options: --no-overlay        extra arguments for zanto-story play
//   # expect achievement 13        that achievement number is unlocked at the end
//   # expect note tower-falls      that note key is in the log at the end
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zanto {
namespace {

namespace fs = std::filesystem;

const fs::path DATA_DIR = fs::path(ZANTO_SOURCE_DATA_ROOT) / "data";

struct Route {
    fs::path file;
    std::string options;
    std::vector<int64_t> achievements;
    std::vector<std::string> notes;
};

Route read_route(const fs::path &file) {
    Route route{file, "", {}, {}};
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);) {
        std::istringstream words(line);
        std::string hash, word, kind, value;
        words >> hash >> word;
        if (hash != "#") {
            continue;
        }
        if (word == "options:") {
            std::getline(words, route.options);
        } else if (word == "expect" && words >> kind >> value) {
            if (kind == "achievement") {
                route.achievements.push_back(std::stoll(value));
            } else if (kind == "note") {
                route.notes.push_back(value);
            }
        }
    }
    return route;
}

// zanto-story's answers to the route, one JSON object per command.
std::vector<nlohmann::json> play(const Route &route) {
    const std::string command = std::string("'") + ZANTO_STORY_BINARY + "' play --json " +
                                route.options + " '" + DATA_DIR.string() + "' < '" +
                                route.file.string() + "'";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<nlohmann::json> answers;
    std::string line;
    for (int c; pipe && (c = std::fgetc(pipe.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else {
            answers.push_back(nlohmann::json::parse(line));
            line.clear();
        }
    }
    return answers;
}

std::vector<fs::path> route_files() {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(ZANTO_STORY_ROUTES)) {
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ScriptedRoute : public ::testing::TestWithParam<fs::path> {};

TEST_P(ScriptedRoute, ReachesTheCreditsWithWhatItExpects) {
    const Route route = read_route(GetParam());
    const std::vector<nlohmann::json> answers = play(route);
    ASSERT_FALSE(answers.empty()) << "zanto-story gave no answer";
    for (const nlohmann::json &answer : answers) {
        EXPECT_TRUE(answer.at("ok").get<bool>())
            << answer.at("command") << " refused: " << answer.value("error", "");
    }
    const nlohmann::json &state = answers.back().at("state");
    EXPECT_TRUE(state.at("game_over").get<bool>());
    EXPECT_FALSE(state.at("blocked").get<bool>());
    const auto achievements = state.at("achievements").get<std::vector<int64_t>>();
    for (int64_t expected : route.achievements) {
        EXPECT_NE(std::find(achievements.begin(), achievements.end(), expected), achievements.end())
            << "achievement " << expected;
    }
    const auto notes = state.at("notes").get<std::vector<std::string>>();
    for (const std::string &expected : route.notes) {
        EXPECT_NE(std::find(notes.begin(), notes.end(), expected), notes.end())
            << "note " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedStory, ScriptedRoute, ::testing::ValuesIn(route_files()),
                         [](const ::testing::TestParamInfo<fs::path> &info) {
                             return info.param.stem().string();
                         });

TEST(ShippedStoryRoutes, AtLeastTwoRoutesEndDifferently) {
    std::vector<std::string> endings;
    for (const fs::path &file : route_files()) {
        const std::vector<nlohmann::json> answers = play(read_route(file));
        ASSERT_FALSE(answers.empty());
        endings.push_back(answers.back().at("state").at("achievements").back().dump());
    }
    std::sort(endings.begin(), endings.end());
    endings.erase(std::unique(endings.begin(), endings.end()), endings.end());
    EXPECT_GE(endings.size(), 2u);
}

} // namespace
} // namespace zanto
