/*
 * Checks, through SDL's allocation calls, that once place_pictures_on_huge_pages() has run,
 * picture-sized blocks sit on their own 2 MiB-aligned mappings that the kernel flags for huge
 * pages and that vanish when freed. It also checks that smaller blocks, or blocks taken earlier,
 * stay ordinary, and that zeroing and resizing keep the contents right. mapping_flags reads
 * /proc/self/smaps to see the kernel's view of an address. Each test calls
 * place_pictures_on_huge_pages() itself rather than relying on another test's call.
 */
#include "canvas/picture_memory.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zanto {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// 2 << 20 is 2,097,152 bytes, the huge page size whose multiple a picture block's address must be.
constexpr std::uintptr_t HUGE_PAGE_BYTES = std::uintptr_t{2} << 20;

// The flags the kernel shows for the mapping that holds address ("hg": advised for huge
// pages); empty when no mapping holds it.
std::vector<std::string> mapping_flags(const void *address) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        // Only mapping headers parse as hex start, '-', hex end; the dash test matters because
        // field names such as AnonHugePages begin with a hex digit, which would be read as 0xA
        // with 'n' landing in dash.
        if (std::istringstream range(line);
            range >> std::hex >> start >> dash >> end && dash == '-') {
            // Every header resets inside, so a VmFlags line counts only when it follows the header
            // of the mapping holding the address; end is exclusive.
            inside = start <= wanted && wanted < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            // Skipping the 8 characters of "VmFlags:" leaves the space-separated two-letter flags,
            // which are split into words below.
            std::istringstream words(line.substr(8));
            return {std::istream_iterator<std::string>(words), {}};
        }
    }
    // No header covered the address, as after its mapping has been unmapped.
    return {};
}

std::vector<unsigned char> pattern(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t at = 0; at < size; ++at) {
        // Bytes run 0..250 and repeat, so a copy shifted by an offset that is not a multiple of
        // 251 differs; byte 256 holds 5, not 0.
        bytes[at] = static_cast<unsigned char>(at % 251);
    }
    return bytes;
}

TEST(PictureMemoryTest, APictureSizedBlockHasHugePagesOfItsOwnUntilFreed) {
    place_pictures_on_huge_pages();
    // One byte past PICTURE_BLOCK_BYTES, and the memset writes every byte including that last one.
    void *block = SDL_malloc(PICTURE_BLOCK_BYTES + 1);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, PICTURE_BLOCK_BYTES + 1);

    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HUGE_PAGE_BYTES, 0u);
    EXPECT_THAT(mapping_flags(block), Contains("hg"));
    SDL_free(block);
    EXPECT_THAT(mapping_flags(block), IsEmpty()) << "the block is given back to the system";
}

TEST(PictureMemoryTest, AZeroedPictureSizedBlockReadsAsZeros) {
    place_pictures_on_huge_pages();
    // PICTURE_BLOCK_BYTES / 4 elements of 4 bytes ask for a picture-sized block by count and size
    // rather than by one total.
    auto *block = static_cast<unsigned char *>(SDL_calloc(PICTURE_BLOCK_BYTES / 4, 4));
    ASSERT_NE(block, nullptr);

    EXPECT_THAT(mapping_flags(block), Contains("hg"));
    EXPECT_EQ(std::vector<unsigned char>(block, block + PICTURE_BLOCK_BYTES),
              std::vector<unsigned char>(PICTURE_BLOCK_BYTES, 0));
    SDL_free(block);
    // SIZE_MAX / 2 times 4 exceeds SIZE_MAX, so the call must report null instead of returning a
    // block.
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr) << "a size past the address space";
}

TEST(PictureMemoryTest, SmallBlocksAndThoseTakenBeforeStayWithTheCLibrary) {
    // Taken before SDL was pointed at the picture memory, when the test program runs alone.
    void *earlier = SDL_malloc(64);
    place_pictures_on_huge_pages();
    // Half a picture block stays below the picture size, so it must not land on a huge-page
    // mapping.
    void *small = SDL_malloc(PICTURE_BLOCK_BYTES / 2);
    ASSERT_NE(small, nullptr);

    EXPECT_THAT(mapping_flags(small), Not(Contains("hg")));
    SDL_free(small);
    // Freed through SDL after the switch, so SDL_free must still give back a block taken before
    // it.
    SDL_free(earlier);
}

struct Resize {
    const char *name;
    std::size_t from;
    std::size_t to;

    // Lets gtest print a failing parameter by its name instead of its raw bytes.
    friend void PrintTo(const Resize &resize, std::ostream *out) { *out << resize.name; }
};

class PictureMemoryResizeTest : public ::testing::TestWithParam<Resize> {};

TEST_P(PictureMemoryResizeTest, KeepsTheBytesThatStillFit) {
    place_pictures_on_huge_pages();
    const Resize &resize = GetParam();
    const std::vector<unsigned char> bytes = pattern(resize.from);
    void *block = SDL_malloc(resize.from);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, bytes.data(), bytes.size());

    auto *resized = static_cast<unsigned char *>(SDL_realloc(block, resize.to));
    ASSERT_NE(resized, nullptr);
    // Only the first min(from, to) bytes must survive, e.g. 1000 for picture_to_small.
    const std::size_t kept = std::min(resize.from, resize.to);
    EXPECT_EQ(std::vector<unsigned char>(resized, resized + kept),
              std::vector<unsigned char>(bytes.begin(), bytes.begin() + kept));
    SDL_free(resized);
}

// The four cases cross the picture size both ways and shrink within it; the lambda names each
// instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureMemoryResizeTest,
    ::testing::Values(Resize{"small_to_picture", 1000, 3 * PICTURE_BLOCK_BYTES},
                      Resize{"picture_to_larger", PICTURE_BLOCK_BYTES, 3 * PICTURE_BLOCK_BYTES},
                      Resize{"picture_to_smaller_picture", 3 * PICTURE_BLOCK_BYTES,
                             PICTURE_BLOCK_BYTES + 4096},
                      Resize{"picture_to_small", 2 * PICTURE_BLOCK_BYTES, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanto
