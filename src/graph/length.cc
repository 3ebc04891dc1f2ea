#include "graph/length.h"

#include <cmath>
#include <limits>

namespace tessela {

int32_t Textsize(const GrafoCST& G, std::span<const NodeId> D) {
  int32_t total = 0;
  for (NodeId id : D) total += G.node(id).words();
  return total;
}

// M goes through single precision and the product is taken in double: the
// budget for 0.7 and ten words is 6, where a float product would give 7.
Budget word_budget(const GrafoCST& G, float TC) {
  Budget b{0, 0, 0};
  for (size_t slot = 0; slot < G.documentos.size(); ++slot) {
    if (G.documentos[slot].empty()) continue;
    int32_t words = Textsize(G, G.documentos[slot]);
    if (b.longest_document == 0 || words > b.longest_document_words) {
      b.longest_document_words = words;
      b.longest_document = static_cast<int32_t>(slot + 1);
    }
  }
  double product =
      static_cast<double>(static_cast<float>(b.longest_document_words)) * static_cast<double>(TC);
  // Only a rate far outside 0..1 reaches these; converting such a product
  // to int32_t would be undefined.
  if (std::isnan(product)) {
    b.words = 0;
  } else if (product >= 2147483647.0) {
    b.words = std::numeric_limits<int32_t>::max();
  } else if (product <= -2147483648.0) {
    b.words = std::numeric_limits<int32_t>::min();
  } else {
    b.words = static_cast<int32_t>(product);
  }
  return b;
}

int32_t GrafoCST::nsencompressao(float TC) const { return word_budget(*this, TC).words; }

}  // namespace tessela
