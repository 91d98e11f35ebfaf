#pragma once
// Text helpers for the UTF-8 strings used throughout: lengths count code points (what a user
// sees as characters), not bytes, and a cut never splits a character.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/export.h"

namespace platform::com {

// What `trim` removes by default: blanks and line ends.
inline constexpr std::string_view kWhitespace = " \t\r\n";

// True for a byte that continues a multi-byte sequence (it belongs to the character before it).
constexpr bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

PLAT_API std::size_t codePointCount(std::string_view s);
// The number of bytes the first `n` code points of `s` take (all of `s` when it has fewer).
PLAT_API std::size_t bytesOfCodePoints(std::string_view s, std::size_t n);
// The first `n` code points of `s`.
PLAT_API std::string_view firstCodePoints(std::string_view s, std::size_t n);

// The longest start of `s` of at most `limit` bytes that does not split a character.
PLAT_API std::string_view leadingBytes(std::string_view s, std::size_t limit);
// How much of what a user typed or a file held a message quotes: a name of 100,000 characters
// must not make a message of 100 KB.
inline constexpr std::size_t kQuotedBytes = 100;
// `s` as a message quotes it: whole up to `limit` bytes, else its start and "...".
PLAT_API std::string quotedStart(std::string_view s, std::size_t limit = kQuotedBytes);

// `s` without leading and trailing characters of `chars` (host texts are padded with spaces:
// pass " " to keep tabs and line ends).
PLAT_API std::string_view trim(std::string_view s, std::string_view chars = kWhitespace);

// The lines of `text`, without their breaks: a CR before the LF belongs to the break, a text
// that ends in a break has no empty line after it.
PLAT_API std::vector<std::string_view> splitLines(std::string_view text);

// Equal when ASCII letters are compared without case (item and control names).
PLAT_API bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace platform::com
