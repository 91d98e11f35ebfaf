#include "platform/res/user_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/res/language.h"

namespace platform::res {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

UserNumber refused(UserNumber::Problem p) {
  return UserNumber{0.0, p};
}

constexpr uint16_t kGermanPrimary = 7;

// Whether the digits of a number beyond a Double's range stand for one too large (rather than
// one too near 0): the decimal exponent of its first significant digit is not negative.
bool beyondLargest(std::string_view digits, size_t integerDigits, int64_t exponent) {
  const size_t lead = digits.find_first_not_of('0');
  if (lead == std::string_view::npos) return false;
  return static_cast<int64_t>(integerDigits) - static_cast<int64_t>(lead) - 1 + exponent >= 0;
}

}  // namespace

UserNumber parseUserNumber(std::string_view text, uint16_t langId) {
  using Problem = UserNumber::Problem;
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

  // The text from_chars reads: "." as the mark, no leading "+".
  std::string number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::string digits;  // all of the mantissa's digits, for telling too large from too small
  size_t integerDigits = 0;
  char mark = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      number += c;
      digits += c;
    } else if ((c == '.' || c == ',') && !mark) {
      number += '.';
      mark = c;
      integerDigits = digits.size();
    } else {
      break;
    }
  }
  if (!mark) integerDigits = digits.size();
  if (digits.empty()) return refused(Problem::NotANumber);
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      number += text[i++];
    }
    size_t expDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++expDigits) {
      number += text[i];
      // Held far beyond any Double's exponent, never overflowing.
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t{1} << 40);
    }
    if (expDigits == 0) return refused(Problem::NotANumber);
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return refused(Problem::NotANumber);
  if (mark && mark != decimalMark(langId) && integerDigits > 0 && digits.size() - integerDigits == 3)
    return refused(Problem::Grouped);

  double d = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
  if (ec == std::errc::result_out_of_range)
    return refused(beyondLargest(digits, integerDigits, exponent) ? Problem::OutOfRange : Problem::TooSmall);
  if (ec != std::errc() || end != number.data() + number.size()) return refused(Problem::NotANumber);
  if (!std::isfinite(d)) return refused(Problem::OutOfRange);
  return UserNumber{d == 0.0 ? 0.0 : d, Problem::None};
}

bool isGerman(uint16_t langId) {
  return primaryLanguage(langId) == kGermanPrimary;
}

char decimalMark(uint16_t langId) {
  return isGerman(langId) ? ',' : '.';
}

std::string withDecimalMark(std::string numberText, uint16_t langId) {
  const char mark = decimalMark(langId);
  if (mark != '.')
    for (char& c : numberText)
      if (c == '.') c = mark;
  return numberText;
}

}  // namespace platform::res
