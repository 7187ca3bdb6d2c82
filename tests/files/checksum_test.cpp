/*
 * Checks that checksum gives a different value for every single-bit change of a 77-byte sample and
 * for every run of zero bytes from 0 to 70 long. It also checks that seal and unseal give back any
 * text exactly, and that unseal refuses sealed text that was emptied, cut, extended, sealed again
 * or had a byte or its check word changed. The broken cases are built from the sealed form itself,
 * relying only on it containing the word "check".
 */
#include "files/checksum.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zanto {
namespace {

// Bytes of every value, longer than the four eight-byte lanes, with a tail of odd length.
std::string sample(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
}

TEST(Checksum, ChangesWithEveryBitOfEveryByte) {
    const std::string bytes = sample(77);
    // The unchanged checksum goes in first, so a flipped bit that gave back the original value
    // fails too.
    std::set<std::uint64_t> seen{checksum(bytes)};
    for (size_t at = 0; at < bytes.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            // insert's second is false for a value already seen, so any clash among the 617
            // checksums (1 original plus 77 * 8 flips) fails.
            EXPECT_TRUE(seen.insert(checksum(changed)).second) << "byte " << at << " bit " << bit;
        }
}

TEST(Checksum, TellsLengthsApartEvenWhenTheExtraBytesAreZero) {
    std::set<std::uint64_t> seen;
    for (size_t length = 0; length <= 70; ++length)
        EXPECT_TRUE(seen.insert(checksum(std::string(length, '\0'))).second) << length;
}

TEST(SealedText, GivesBackExactlyWhatWasSealed) {
    for (const std::string text : {"", "one line\n", "zanto font choices 2\nenv\tHOME\tunset\n"}) {
        const std::string sealed = seal(text);
        ASSERT_TRUE(unseal(sealed).has_value()) << sealed;
        // unseal is called again rather than kept, as the value was already checked to be present.
        EXPECT_EQ(*unseal(sealed), text);
    }
}

TEST(SealedText, IsRefusedWhenDamagedCutOrExtended) {
    const std::string sealed = seal("face\tsegoeui\t0\t0\t0\t/fonts/a.ttf\n");
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"nothing", ""},
        {"no check line", "face\tsegoeui\t0\t0\t0\t/fonts/a.ttf\n"},
        {"cut by one byte", sealed.substr(0, sealed.size() - 1)},
        {"the check line alone", sealed.substr(sealed.find("check"))},
        {"a line after it", sealed + "face\tx\t0\t0\t0\t/y\n"},
        {"a byte of the text changed", std::string(sealed).replace(5, 1, "X")},
        {"sealed twice", seal(sealed) + "x"},
        {"check in capitals", sealed.substr(0, sealed.find("check")) + "CHECK" +
                                  sealed.substr(sealed.find("check") + 5)},
    };
    // Every case must be refused; "sealed twice" appends a byte, so even the outer seal is broken.
    for (const auto &c : cases)
        EXPECT_FALSE(unseal(c.text).has_value()) << c.name;
}

} // namespace
} // namespace zanto
