// Numbers as users type and read them: one rule for the host's fields and the windows that
// read those fields, and the decimal mark of the session's language.
#include "platform/res/user_number.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::res::parseUserNumber;
using platform::res::UserNumber;
using Problem = UserNumber::Problem;

constexpr uint16_t kGerman = 1031;
constexpr uint16_t kEnglish = 1033;

TEST(UserNumber, EitherDecimalMarkGivesTheSameNumberInBothLanguages) {
  const struct {
    const char* text;
    double value;
  } good[] = {
      {"12,5", 12.5}, {"12.5", 12.5},    {" \t12,5\r\n", 12.5}, {"-0,5", -0.5},        {"+3", 3.0},
      {",5", 0.5},    {"5,", 5.0},       {"1,25E1", 12.5},      {"1.25e+1", 12.5},     {"2E-3", 0.002},
      {"-0", 0.0},    {"0012", 12.0},    {"1,5000", 1.5},       {"1.5000", 1.5},       {"1,50", 1.5},
      {"1.50", 1.5},  {"30,0000", 30.0}, {"1,5E3", 1500.0},     {"-1.25E-2", -0.0125}, {",500", 0.5},
      {".500", 0.5},  {"1500", 1500.0},  {"1E3", 1000.0},       {"1e-310", 1e-310},
  };
  for (uint16_t lang : {kGerman, kEnglish})
    for (const auto& c : good) {
      const UserNumber n = parseUserNumber(c.text, lang);
      EXPECT_EQ(n.problem, Problem::None) << c.text << " in " << lang;
      EXPECT_DOUBLE_EQ(n.value, c.value) << c.text << " in " << lang;
    }
  EXPECT_FALSE(std::signbit(parseUserNumber("-0", kEnglish).value)) << "no negative zero reaches an item";
}

// A mark that is not the session's decimal mark, between a digit and exactly three digits,
// may group thousands: the number is refused, not read a thousand times too small.
TEST(UserNumber, AMarkThatMayGroupThousandsIsRefusedOnlyWhereItIsNotTheDecimalMark) {
  const struct {
    const char* text;
    double german;   // NaN: refused as grouped in German
    double english;  // NaN: refused as grouped in English
  } cases[] = {
      {"1,500", 1.5, NAN},      {"30,000", 30.0, NAN},         {"1.500", NAN, 1.5},
      {"30.000", NAN, 30.0},    {"-1,500", -1.5, NAN},         {"+30.000", NAN, 30.0},
      {"1,500E3", 1500.0, NAN}, {"1.500e-2", NAN, 0.015},      {"999,999", 999.999, NAN},
      {"0,000", 0.0, NAN},      {"12345.678", NAN, 12345.678},
  };
  for (const auto& c : cases)
    for (auto [lang, want] : {std::pair{kGerman, c.german}, std::pair{kEnglish, c.english}}) {
      const UserNumber n = parseUserNumber(c.text, lang);
      if (std::isnan(want)) {
        EXPECT_EQ(n.problem, Problem::Grouped) << c.text << " in " << lang;
      } else {
        EXPECT_EQ(n.problem, Problem::None) << c.text << " in " << lang;
        EXPECT_DOUBLE_EQ(n.value, want) << c.text << " in " << lang;
      }
    }
  // Austrian German and a language without texts of its own follow their decimal marks.
  EXPECT_EQ(parseUserNumber("1.500", 3079).problem, Problem::Grouped);
  EXPECT_EQ(parseUserNumber("1,500", 1036).problem, Problem::Grouped);
}

TEST(UserNumber, TextsThatAreNotPlainlyOneNumberAreRefused) {
  // Two marks would make "1.234,5" a thousand times off in one of the two languages.
  for (uint16_t lang : {kGerman, kEnglish}) {
    for (const char* text :
         {"",    "  ", "abc", "12abc", "1.234,5", "1,234.5", "1,234,5", "1..5", "12 5",    "&H10",    "1e",
          "1e+", "e5", ".",   ",",     "-",       "+-1",     "inf",     "nan",  "12,5 mA", "1,500 kg"})
      EXPECT_EQ(parseUserNumber(text, lang).problem, Problem::NotANumber) << '"' << text << '"';
  }
}

TEST(UserNumber, BeyondADoubleIsTooLargeOrTooSmallByItsMagnitude) {
  const struct {
    const char* text;
    Problem problem;
  } cases[] = {
      {"1e400", Problem::OutOfRange},
      {"-1E400", Problem::OutOfRange},
      {"1e99999999999999999999", Problem::OutOfRange},  // an exponent beyond any integer
      {"0,0001e309", Problem::None},                    // 1e305
      {"1e-400", Problem::TooSmall},
      {"-1e-400", Problem::TooSmall},
      {"1e-99999999999999999999", Problem::TooSmall},
      {"2e-324", Problem::TooSmall},  // half the smallest Double and less: 0
      {"4e-324", Problem::None},      // the smallest Double
      {"1000e-326", Problem::None},   // 1e-323: the digits before the mark count
      {"0,00001e-320", Problem::TooSmall},
      {"0e-99999", Problem::None},  // 0 written so is still 0
  };
  for (const auto& c : cases) EXPECT_EQ(parseUserNumber(c.text, kEnglish).problem, c.problem) << c.text;
  EXPECT_EQ(parseUserNumber("0e-99999", kGerman).value, 0.0);
}

TEST(UserNumber, GermanReadersGetTheDecimalComma) {
  EXPECT_EQ(platform::res::withDecimalMark("998.805", kGerman), "998,805");
  EXPECT_EQ(platform::res::withDecimalMark("-2.5E-06", 3079), "-2,5E-06") << "Austrian German too";
  EXPECT_EQ(platform::res::withDecimalMark("998.805", kEnglish), "998.805");
  EXPECT_EQ(platform::res::withDecimalMark("1E+16", kGerman), "1E+16");
  // What a field shows reads back as the same number in its language, three decimals included.
  for (uint16_t lang : {kGerman, kEnglish}) {
    const UserNumber back = parseUserNumber(platform::res::withDecimalMark("12.078", lang), lang);
    EXPECT_EQ(back.problem, Problem::None) << lang;
    EXPECT_DOUBLE_EQ(back.value, 12.078) << lang;
  }
}

}  // namespace
