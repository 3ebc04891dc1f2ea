// Graphs of one-letter sentences, as the operator tests draw them: each
// sentence's text starts with its letter.
#ifndef TESSELA_TESTS_OPERATORS_LETTERS_H_
#define TESSELA_TESTS_OPERATORS_LETTERS_H_

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "graph/graph.h"

namespace letters {

// The node of the sentence that starts with letter.
inline tessela::NodeId node_of(const tessela::GrafoCST& g, char letter) {
  for (tessela::NodeId id = 0; id < g.node_count(); ++id) {
    if (g.node(id).sentenca[0] == letter) return id;
  }
  ADD_FAILURE() << "no sentence " << letter;
  return 0;
}

// The letters of r in rank order, a marked entry in small letters: "A d B".
inline std::string in_rank_order(const tessela::GrafoCST& g, const tessela::Ranking& r) {
  std::string s;
  for (size_t pos = 0; pos < r.size(); ++pos) {
    if (!s.empty()) s += ' ';
    const char c = g.node(r[pos]).sentenca[0];
    s += r.marcada(pos) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  return s;
}

}  // namespace letters

#endif  // TESSELA_TESTS_OPERATORS_LETTERS_H_
