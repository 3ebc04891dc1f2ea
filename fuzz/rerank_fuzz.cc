// The reader of another summarizer's ranking under arbitrary bytes: the
// input is "Debug1.txt", re-ranked against the ranking of a fixed graph of
// cluster 1 whose sentences are the ones the seeds name. Whatever the
// file, the result is sorted highest score first and its entries are made
// of the file's own words.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "fuzz_util.h"
#include "graph/graph.h"
#include "ranking/rerank.h"

namespace tessela {
namespace {

constexpr int32_t kCluster = 1;
// Small enough that a long input meets the limit.
constexpr uint64_t kMaxBytes = 32 << 10;

// The same sentence in two documents, a text with a double space and an
// accent, an empty text and one that looks like an entry; scores of 0 to 3.
struct Fixture {
  Fixture() : graph(kCluster, 3) {
    const NodeId a = graph.adicionar_no(1, 1, "O presidente chegou.");
    const NodeId b = graph.adicionar_no(1, 2, "Choveu muito ontem.");
    const NodeId c = graph.adicionar_no(2, 1, "Choveu muito ontem.");
    const NodeId d = graph.adicionar_no(2, 2, "Houve  dois espa\xe7os.");
    const NodeId e = graph.adicionar_no(3, 1, "");
    const NodeId f = graph.adicionar_no(1, 3, "<marcada>");
    graph.adicionar_aresta(a, b, "Elaboration");
    graph.adicionar_aresta(a, c, "Overlap");
    graph.adicionar_aresta(a, d, "Identity");
    graph.adicionar_aresta(c, d, "Follow-up");
    graph.adicionar_aresta(e, f, "Summary");
    graph.operador_geral();
    graph.ranque.mark(graph.ranque.size() - 1);
  }

  GrafoCST graph;
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every entry needs an opening word: a word whose first byte is '<'.
size_t opening_words(std::string_view bytes) {
  size_t count = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool starts = i == 0 || is_white(bytes[i - 1]);
    if (starts && bytes[i] == '<') ++count;
  }
  return count;
}

// An entry's text is its words joined by single spaces, so it holds no
// other white space and no two spaces in a row.
bool joined_by_single_spaces(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ' ' && is_white(s[i])) return false;
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') return false;
  }
  return true;
}

}  // namespace
}  // namespace tessela

using namespace tessela;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Read from the working folder, which is the private one.
  static const std::string path = fuzz::private_path(pelorama_file(kCluster));
  fuzz::put_file(path, data, size);
  const Fixture& f = fixture();
  Diagnostics diagnostics;
  std::vector<RerankedSentence> result;
  const Status s =
      reranquearPelorama(kCluster, f.graph, f.graph.ranque, kMaxBytes, diagnostics, result);
  fuzz::check(s.ok() == (size <= kMaxBytes), "a file is read exactly when within the limit");
  if (!s.ok()) {
    fuzz::check(result.empty(), "a refused file gives no entry");
    return 0;
  }

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::check(result.size() <= opening_words(bytes), "every entry has its opening word");
  for (size_t i = 0; i < result.size(); ++i) {
    const RerankedSentence& r = result[i];
    fuzz::check(r.sentenca.size() <= size, "an entry is made of the file's bytes");
    fuzz::check(joined_by_single_spaces(r.sentenca), "an entry's words are joined by one space");
    fuzz::check(i == 0 || result[i - 1].pontuacao >= r.pontuacao,
                "the entries are sorted highest score first");
  }
  return 0;
}
