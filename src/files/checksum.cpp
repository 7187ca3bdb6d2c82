/*
 * Appends and checks a trailing checksum line, so a cache file that was cut short or altered can
 * be told from a whole one. seal adds "check ", sixteen lowercase hex digits of the XXH3 hash and
 * a newline. unseal takes exactly that many bytes off the end, hashes the rest again and compares.
 */
#include "files/checksum.h"

#include <xxhash.h>

namespace zanto {
namespace {

constexpr std::string_view CHECK_PREFIX = "check ";
// The check line always has the same length: 6 prefix bytes, 16 digits and 1 newline, 23 bytes in
// all.
constexpr size_t CHECK_LINE_BYTES = CHECK_PREFIX.size() + CHECKSUM_DIGITS + 1;

std::string hex(std::uint64_t value) {
    std::string digits(CHECKSUM_DIGITS, '0');
    for (size_t i = CHECKSUM_DIGITS; i-- > 0; value >>= 4)
        digits[i] = "0123456789abcdef"[value & 0xf];
    return digits;
}

} // namespace

std::uint64_t checksum(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::string checksum_text(std::string_view bytes) {
    return hex(checksum(bytes));
}

std::string seal(std::string_view text) {
    std::string sealed(text);
    sealed.append(CHECK_PREFIX).append(checksum_text(text)).push_back('\n');
    return sealed;
}

std::optional<std::string_view> unseal(std::string_view sealed) {
    if (sealed.size() < CHECK_LINE_BYTES)
        return std::nullopt;
    const std::string_view text = sealed.substr(0, sealed.size() - CHECK_LINE_BYTES);
    const std::string_view line = sealed.substr(text.size());
    if (!line.starts_with(CHECK_PREFIX) || !line.ends_with('\n') ||
        line.substr(CHECK_PREFIX.size(), CHECKSUM_DIGITS) != checksum_text(text))
        return std::nullopt;
    return text;
}

} // namespace zanto
