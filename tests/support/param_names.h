#pragma once
// Names of parameterised tests that read well in every list and stay the same from build to
// build: without one, the test's name carries its parameter's raw octets.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// A test name GoogleTest takes (letters, digits and '_') made of a case's text: its place first,
// so that texts differing only in other characters stay apart, then its letters and digits
// ("2_4_75" for the third case, "  4,75").
inline std::string caseName(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index) + "_";
  for (const char c : text) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (kept || name.back() != '_') name += kept ? c : '_';
  }
  if (name.back() == '_') name.pop_back();
  return name;
}

// The language a suite runs in ("en", "de") as its name.
inline std::string languageName(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

}  // namespace testsupport
