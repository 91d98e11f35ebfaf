#pragma once
// Numbers as a user types and reads them in the session's language. Items, scripts, data sets
// and the device keep the locale-free form; only what a field shows and takes goes through here.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/res/export.h"

namespace platform::res {

struct UserNumber {
  enum class Problem {
    None,
    NotANumber,  // empty, letters, trailing characters, two decimal marks, "inf", "nan", ...
    OutOfRange,  // a number, but beyond the largest a Double holds
    TooSmall,    // a number other than 0, but nearer to 0 than any a Double holds
    Grouped,     // the other mark stands before exactly three digits: maybe a thousands separator
  };
  double value = 0.0;  // meaningful when problem is None
  Problem problem = Problem::None;
};

// One rule, so that the host's fields and the windows that read those fields agree: blanks,
// tabs and line ends around the number; an optional sign; digits with at most one decimal
// mark, "." or "," ("12,5" and "12.5" are both 12.5 in every language); an optional exponent
// ("1,25E1"). No "&H" forms; the whole text must fit.
// Grouping marks are never read, and a number that may hold one is refused rather than read a
// thousand times too small: where the mark that is not the decimal mark of `langId` ("," in
// English, "." in German) follows a digit and stands before exactly three digits ("1,500",
// "30,000E3" in English; "1.500" in German), the text is Grouped. "1,5", "1,5000" and ",500"
// are read as numbers.
PLAT_RES_API UserNumber parseUserNumber(std::string_view text, uint16_t langId);

// The decimal mark a reader of `langId` expects: "," in German, "." otherwise.
PLAT_RES_API char decimalMark(uint16_t langId);
// A locale-free number text ("998.805", "-2.5E-06") with the decimal mark of `langId`.
PLAT_RES_API std::string withDecimalMark(std::string numberText, uint16_t langId);

// Whether `langId` is German (the host's texts come in German and English).
PLAT_RES_API bool isGerman(uint16_t langId);

}  // namespace platform::res
