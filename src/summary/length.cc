#include "summary/length.h"

#include <algorithm>
#include <cmath>

#include "graph/graph.h"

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

// M goes through single precision and the product is taken in double: the
// budget for 0.7 and ten words is 6, where a float product would give 7.
int32_t GrafoCST::nsencompressao(float TC) const {
  int32_t M = 0;
  for (const auto& slot : documentos) {
    if (slot) M = std::max(M, Textsize(*slot));
  }
  double produto = static_cast<double>(static_cast<float>(M)) *
                   static_cast<double>(TC);
  // Only a rate far outside 0..1 reaches these; converting such a product
  // to int32_t would be undefined.
  if (std::isnan(produto)) return 0;
  if (produto >= 2147483647.0) return INT32_MAX;
  if (produto <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(produto);
}
