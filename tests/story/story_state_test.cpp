// A story state through the checker's packed key: every tag value its field can hold comes back
// as it went in, the widest fields included, one past what a field holds is refused, a tag that
// nothing changes holds its start only, and the state a move leads to packs over the key it was
// loaded from as it packs whole; and the squeezing of a word down to the bits a
// story can set, run by run or a byte at a time.
#include "engine/content.h"
#include "story_state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace zanto::story {
namespace {

const std::filesystem::path CROSSROADS_STORY =
    std::filesystem::path(ZANTO_TEST_FIXTURES) / "story_check" / "crossroads";

constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();

class PackedKey : public ::testing::Test {
protected:
    // Crossroads with two more tags: "wide", which a connection moves too far for any narrower
    // field, and "still", which nothing moves from its large start.
    static GameData widened(const testing::TempDir &dir) {
        Json story = Json::parse(std::ifstream(CROSSROADS_STORY / "game_data.json"));
        story["initial_tags"]["wide"] = 5;
        story["initial_tags"]["still"] = STILL_START;
        story["signals"][1]["connections"][0]["tag_changes"]["wide"] = int64_t{1} << 62;
        return load_game_data(dir.write("game_data.json", story.dump()));
    }

    // Packs a new game's state with the given tag values, the others at their start, and
    // unpacks it again.
    std::vector<int64_t> round_trip(const std::map<std::string, int64_t> &values) {
        EngineSeat seat(index_);
        NumberedState state = index_.blank_state();
        for (uint32_t tag = 0; tag < index_.tag_count(); ++tag)
            state.tags[tag] = data_.initial_tags.get(index_.tag_name(tag));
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

    static constexpr int64_t STILL_START = int64_t{1} << 40;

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

// Every connection of every signal on offer, and every hijack, from the states a few moves into
// the story: the key packed over the loaded one is the key of the whole state.
TEST_F(PackedKey, AMovePacksOverTheLoadedKeyAsTheWholeStatePacks) {
    EngineSeat seat(index_);
    std::vector<uint64_t> start(index_.key_words());
    seat.pack_beginning(start.data());
    std::vector<std::vector<uint64_t>> keys = {start};
    size_t moves = 0;
    for (int depth = 0; depth < 4; ++depth) {
        std::vector<std::vector<uint64_t>> next;
        for (const std::vector<uint64_t> &key : keys) {
            NumberedState loaded = index_.blank_state();
            auto packs_whole = [&](uint32_t finished) {
                std::vector<uint64_t> over(index_.key_words()), whole(index_.key_words());
                seat.pack(finished, over.data());
                index_.pack(seat.engine().state(), nullptr,
                            finished == NONE ? loaded.last_connection
                                             : index_.connection_class(finished),
                            whole.data());
                EXPECT_EQ(over, whole);
                next.push_back(over);
                ++moves;
            };
            seat.load(key.data(), loaded);
            if (loaded.queued_hijack != NONE) {
                const Signal &hijack = data_.signals[loaded.queued_hijack];
                if (seat.engine().make_move({MoveKind::Hijack, &hijack}).end == MoveEnd::Field)
                    packs_whole(NONE);
                continue;
            }
            for (const uint32_t number : loaded.active) {
                const Signal &signal = data_.signals[number];
                for (size_t choice = 0; choice < signal.connections.size(); ++choice) {
                    seat.engine().set_state(seat.loaded());
                    const MoveResult accepted =
                        seat.engine().make_move({MoveKind::Intercept, &signal});
                    const auto offered = std::find(accepted.offered.begin(), accepted.offered.end(),
                                                   &signal.connections[choice]);
                    if (offered == accepted.offered.end())
                        continue;
                    seat.engine().make_move({MoveKind::Connect, &signal, *offered});
                    packs_whole(index_.connection_number(number, choice));
                }
            }
        }
        keys = std::move(next);
    }
    EXPECT_GT(moves, 20u);
}

TEST_F(PackedKey, ATagThatNothingMovesHoldsItsStartOnly) {
    EXPECT_EQ(round_trip({})[index_.tag_number("still")], STILL_START);
    for (const int64_t moved : {STILL_START + 1, STILL_START - 1, int64_t{0}})
        EXPECT_THROW(round_trip({{"still", moved}}), std::length_error) << moved;
}

// The settable bits of a word, taken one by one: the lowest settable bit goes to bit 0.
uint64_t squeezed_bit_by_bit(uint64_t settable, uint64_t word) {
    uint64_t squeezed = 0;
    unsigned at = 0;
    for (unsigned bit = 0; bit < 64; ++bit)
        if ((settable >> bit) & 1)
            squeezed |= ((word >> bit) & 1) << at++;
    return squeezed;
}

TEST(BitRuns, SqueezeKeepsTheSettableBitsInOrderAndSpreadPutsThemBack) {
    const std::pair<const char *, uint64_t> cases[] = {
        {"nothing settable", 0},
        {"one run, as a story's paths 1 to 21", 0x3FFFFE},
        {"two runs", 0xF0F0},
        {"every bit", ~uint64_t{0}},
        {"scattered, as a story's mask", 0b1110'0100'0111'1101'0110'0100},
        {"alternate bits, in every byte", 0x5555'5555'5555'5555},
        {"bits in the top bytes only, bit 63 among them", 0x8100'0000'0000'0300},
    };
    const uint64_t words[] = {0, ~uint64_t{0}, 0x0123'4567'89AB'CDEF, 0xFEDC'BA98'7654'3210,
                              uint64_t{1} << 63};
    for (const auto &[name, settable] : cases) {
        SCOPED_TRACE(name);
        const BitRuns runs(settable);
        EXPECT_EQ(runs.count(), static_cast<unsigned>(std::popcount(settable)));
        for (const uint64_t word : words) {
            SCOPED_TRACE(word);
            const uint64_t squeezed = runs.squeeze(word & settable);
            EXPECT_EQ(squeezed, squeezed_bit_by_bit(settable, word));
            EXPECT_EQ(runs.spread(squeezed), word & settable);
        }
    }
}

} // namespace
} // namespace zanto::story
