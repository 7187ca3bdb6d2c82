// Checksums that tell a cache file written whole by this game from one that was cut short,
// damaged or pieced together by hand. A checksum finds accidents, not forgers: a forged cache
// can hold nothing the game does not check again before using it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// A 64-bit checksum of bytes (xxHash's XXH3): a fitted background (2.4 MB) takes a fraction of
// a millisecond.
std::uint64_t checksum(std::string_view bytes);
// The checksum of bytes as CHECKSUM_DIGITS hexadecimal digits.
inline constexpr std::size_t CHECKSUM_DIGITS = 16;
std::string checksum_text(std::string_view bytes);

// text followed by a last line "check " and the checksum of text in 16 hexadecimal digits.
std::string seal(std::string_view text);
// The text that sealed was made from; nothing when its last line is missing or does not match.
std::optional<std::string_view> unseal(std::string_view sealed);

} // namespace zanto
