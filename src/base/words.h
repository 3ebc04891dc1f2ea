// The system's one measure of length: words as runs of the space byte.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_BASE_WORDS_H_
#define TESSELA_BASE_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessela {

// The number of maximal runs of the space byte, plus one: "" and "a" count
// 1, " a" and "a " count 2. Only the space separates words; tabs and every
// other byte belong to words.
inline int32_t WordsinString(std::string_view s) {
  // A run starts at a space that follows no space: each byte is compared
  // with the one before it alone, which the compiler turns into vector
  // instructions (every text is counted line by line as it is read).
  if (s.empty()) return 1;
  int32_t words = 1 + (s[0] == ' ' ? 1 : 0);
  for (size_t i = 1; i < s.size(); ++i) {
    words += static_cast<int32_t>((s[i] == ' ') & (s[i - 1] != ' '));
  }
  return words;
}

}  // namespace tessela

#endif  // TESSELA_BASE_WORDS_H_
