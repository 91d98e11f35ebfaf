#include "tolvar/sim/host_text.h"

#include "platform/res/user_number.h"

namespace tolvar::sim {

std::string say(const Phrase& phrase, uint16_t langId, std::initializer_list<std::string_view> args) {
  const std::string_view pattern = platform::res::isGerman(langId) ? phrase.de : phrase.en;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const size_t arg = static_cast<size_t>(pattern[i + 1] - '1');
      if (arg < args.size()) out += *(args.begin() + arg);
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tolvar::sim
