// A story state through the checker's packed key: every tag value its field can hold comes back
// as it went in, the widest fields included, and one past what a field holds is refused.
#include "engine/content.h"
#include "story_state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>

namespace zanto::story {
namespace {

const std::filesystem::path CROSSROADS_STORY =
    std::filesystem::path(ZANTO_TEST_FIXTURES) / "story_check" / "crossroads";

constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();

class PackedKey : public ::testing::Test {
protected:
    // Crossroads with one more tag, "wide", which starts too large for any narrower field.
    static GameData widened(const testing::TempDir &dir) {
        Json story = Json::parse(std::ifstream(CROSSROADS_STORY / "game_data.json"));
        story["initial_tags"]["wide"] = int64_t{1} << 62;
        return load_game_data(dir.write("game_data.json", story.dump()));
    }

    // Packs a new game's state with the given tag values, and unpacks it again.
    std::vector<int64_t> round_trip(const std::map<std::string, int64_t> &values) {
        EngineSeat seat(index_);
        NumberedState state = index_.blank_state();
        for (const auto &[name, value] : values)
            state.tags[index_.tag_number(name)] = value;
        seat.load(state);
        std::vector<uint64_t> key(index_.key_words());
        seat.pack(NONE, key.data());
        NumberedState unpacked = index_.blank_state();
        index_.unpack(key.data(), unpacked);
        EXPECT_EQ(unpacked.tags, state.tags);
        return unpacked.tags;
    }

    testing::TempDir dir_;
    GameData data_ = widened(dir_);
    StoryIndex index_{data_};
};

TEST_F(PackedKey, TagValuesComeBackAsTheyWentIn) {
    for (const int64_t wide : {LOWEST, LOWEST + 1, int64_t{-1}, int64_t{0}, HIGHEST})
        for (const int64_t trust : {int64_t{-3}, int64_t{0}, int64_t{3}}) {
            SCOPED_TRACE(std::to_string(wide) + " " + std::to_string(trust));
            round_trip({{"wide", wide}, {"trust", trust}});
        }
}

TEST_F(PackedKey, AValuePastItsFieldIsRefused) {
    EXPECT_THROW(round_trip({{"trust", 1000000}}), std::length_error);
    EXPECT_THROW(round_trip({{"trust", -1000000}}), std::length_error);
}

} // namespace
} // namespace zanto::story
