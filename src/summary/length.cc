#include "summary/length.h"

int32_t WordsinString(std::string_view s) {
  int32_t palavras = 1;
  bool em_espacos = false;
  for (char c : s) {
    if (c == ' ') {
      if (!em_espacos) ++palavras;
      em_espacos = true;
    } else {
      em_espacos = false;
    }
  }
  return palavras;
}

int32_t Textsize(const std::vector<NoSENCST>& D) {
  int32_t total = 0;
  for (const NoSENCST& no : D) total += WordsinString(no.sentenca);
  return total;
}
