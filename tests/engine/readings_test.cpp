/*
 * Checks the engine's readers of JSON values against tables. read_integer and read_mask are run on
 * the same inputs, and the table shows their rules. Numbers truncate toward zero, booleans read as
 * 1 and 0, and strings read after trimming whitespace and may carry a sign. Values above signed 64
 * bits but within 2^64-1 read as masks by their bits and are refused as integers. truth_value is
 * checked on falsy and truthy values, and wrapping_add at both ends of int64_t.
 */
#include "engine/readings.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

// An empty optional marks a value the reader must refuse.
struct IntegerCase {
    const char *json;
    std::optional<int64_t> integer;
    std::optional<int64_t> mask;
};

void PrintTo(const IntegerCase &c, std::ostream *out) {
    *out << c.json;
}

class IntegerReading : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerReading, ReadsOnlyWhatMeansAnInteger) {
    const Json value = Json::parse(GetParam().json);
    EXPECT_EQ(read_integer(value), GetParam().integer) << GetParam().json;
    EXPECT_EQ(read_mask(value), GetParam().mask) << GetParam().json;
}

constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();

// Worked: 9223372036854775808 is 2^63, whose bits as int64_t are MIN; 18446744073709551615 is
// 2^64-1, all bits set, so -1; 2^64 no longer fits 64 bits and both refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerReading,
    ::testing::Values(
        IntegerCase{"7", 7, 7}, IntegerCase{"-7", -7, -7}, IntegerCase{"2.9", 2, 2},
        IntegerCase{"-2.9", -2, -2}, IntegerCase{"1e3", 1000, 1000}, IntegerCase{"true", 1, 1},
        IntegerCase{"false", 0, 0}, IntegerCase{"\"12\"", 12, 12},
        IntegerCase{"\" -12 \"", -12, -12}, IntegerCase{"\"\\t+5\\n\"", 5, 5},
        IntegerCase{"\"1.5\"", {}, {}}, IntegerCase{"\"abc\"", {}, {}}, IntegerCase{"\"\"", {}, {}},
        IntegerCase{"\"-\"", {}, {}}, IntegerCase{"\"1 2\"", {}, {}}, IntegerCase{"null", {}, {}},
        IntegerCase{"[]", {}, {}}, IntegerCase{"{}", {}, {}},
        IntegerCase{"9223372036854775807", MAX, MAX}, IntegerCase{"-9223372036854775808", MIN, MIN},
        IntegerCase{"\"-9223372036854775808\"", MIN, MIN},
        // Past signed 64 bits: masks take the bits, other integers refuse.
        IntegerCase{"9223372036854775808", {}, MIN}, IntegerCase{"18446744073709551615", {}, -1},
        IntegerCase{"\"18446744073709551615\"", {}, -1},
        IntegerCase{"18446744073709551616", {}, {}},
        IntegerCase{"\"99999999999999999999999\"", {}, {}},
        IntegerCase{"-9223372036854775809", {}, {}}, IntegerCase{"1e300", {}, {}},
        IntegerCase{"-1e19", {}, {}}));

// Strings are judged by emptiness, not by their text: "\"false\"" and "\"0\"" are true, and so is
// a non-empty array or object holding only zeros.
TEST(TruthValue, FalseOnlyForEmptyAndZeroValues) {
    for (const char *falsy : {"false", "null", "0", "0.0", "\"\"", "[]", "{}"})
        EXPECT_FALSE(truth_value(Json::parse(falsy))) << falsy;
    for (const char *truthy : {"true", "1", "-1", "0.5", "\"false\"", "\"0\"", "[0]", "{\"a\":0}"})
        EXPECT_TRUE(truth_value(Json::parse(truthy))) << truthy;
}

TEST(WrappingAdd, WrapsInsteadOfOverflowing) {
    EXPECT_EQ(wrapping_add(MAX, 1), MIN);
    EXPECT_EQ(wrapping_add(MIN, -1), MAX);
    EXPECT_EQ(wrapping_add(40, 2), 42);
}

} // namespace
} // namespace zanto
