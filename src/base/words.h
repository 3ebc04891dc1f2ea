// The system's one measure of length: words as runs of the space byte.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_BASE_WORDS_H_
#define TESSELA_BASE_WORDS_H_

#include <cstdint>
#include <string_view>

namespace tessela {

// The number of maximal runs of the space byte, plus one: "" and "a" count
// 1, " a" and "a " count 2. Only the space separates words; tabs and every
// other byte belong to words.
inline int32_t WordsinString(std::string_view s) {
  int32_t words = 1;
  bool in_spaces = false;
  for (char c : s) {
    if (c == ' ') {
      if (!in_spaces) ++words;
      in_spaces = true;
    } else {
      in_spaces = false;
    }
  }
  return words;
}

}  // namespace tessela

#endif  // TESSELA_BASE_WORDS_H_
