#pragma once
// The host's own texts for the user, in the two languages it speaks. A phrase holds both;
// "%1" to "%9" in it take the arguments in the order given.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvar::sim {

struct Phrase {
  const char* en;
  const char* de;
};

// The phrase in the language `langId` (German for every German locale, else English).
std::string say(const Phrase& phrase, uint16_t langId, std::initializer_list<std::string_view> args = {});

}  // namespace tolvar::sim
