// The operator loader and the executor under arbitrary bytes. The input is
// an operator file; every operator it yields runs over the ranking of a
// fixed graph, alone and then all of them one after another over one
// ranking, as a run chains a preference and "Redundancy". After every run
// the ranking still holds each node once, and the executor, which skips the
// pairs without a link when every rule names a relation, has fired exactly
// as the plain scan over every pair: the same firings, the same order, the
// same marks, and the same pairs never put to every rule, each for a
// reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/annotation.h"
#include "fuzz_util.h"
#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/loader.h"
#include "operators/trace.h"
#include "support/reference_scan.h"

namespace tessela {
namespace {

constexpr int32_t kDocuments = 4;
// More entries than one 64-bit word of the executor's position sets holds,
// so that moves and partners cross from one word to the next.
constexpr int32_t kNodes = 80;

// The relation types of the graph: the 14 counted ones, the operator file's
// own spelling of indirect speech, and a type that differs from a counted
// one only in case, which no rule can name.
std::vector<std::string> relation_types() {
  std::vector<std::string> types(kCountedRelationTypes.begin(), kCountedRelationTypes.end());
  types.push_back("Indirect_Speech");
  types.push_back("elaboration");
  return types;
}

// Sentences of 1 to 9 words (with an empty one and runs of spaces, which
// count as words of their own) over four documents. Links are sparse, as in
// a real cluster, and of every type in either direction: most between
// sentences close in the general ranking, some between far ones, a pair
// joined by several types at once, and relations of a sentence to itself.
struct Fixture {
  Fixture() : graph(1, kDocuments) {
    static const char* const kTexts[] = {"Um.",
                                         "Dois ditos.",
                                         "Tres palavras aqui.",
                                         "Quatro palavras bem ditas.",
                                         "Cinco  com espaco duplo.",
                                         "Seis palavras numa frase curta.",
                                         " Sete com espaco no inicio.",
                                         "Oito palavras nesta frase um pouco maior.",
                                         "Nove palavras nesta frase que e a mais longa.",
                                         ""};
    std::vector<NodeId> ids;
    for (int32_t i = 0; i < kNodes; ++i) {
      ids.push_back(
          graph.adicionar_no(i / kDocuments + 1, i % kDocuments + 1, kTexts[(i * 7) % 10]));
    }
    const std::vector<std::string> types = relation_types();
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
      state = state * 1103515245u + 12345u;
      return (state >> 16) % bound;
    };
    for (int32_t k = 0; k < kNodes * 2; ++k) {
      const uint32_t a = next(kNodes);
      const uint32_t b = k % 5 == 0 ? next(kNodes) : (a + 1 + next(8)) % kNodes;
      graph.adicionar_aresta(ids[a], ids[b], types[next(static_cast<uint32_t>(types.size()))]);
    }
    for (const std::string& type : types) graph.adicionar_aresta(ids[3], ids[75], type);
    graph.adicionar_aresta(ids[4], ids[4], "Overlap");
    graph.adicionar_aresta(ids[7], ids[7], "Elaboration");
    graph.operador_geral();
    start = graph.ranque;
    start.mark(3);
    start.mark(70);
  }

  GrafoCST graph;
  Ranking start;
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

bool same_actions(const std::vector<ActionDone>& a, const std::vector<ActionDone>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].node != b[i].node || a[i].from != b[i].from ||
        a[i].to != b[i].to || a[i].other != b[i].other) {
      return false;
    }
  }
  return true;
}

bool same_firing(const Firing& a, const Firing& b) {
  return a.rule == b.rule && a.anchor == b.anchor && a.partner == b.partner &&
         a.s1_before == b.s1_before && a.s2_before == b.s2_before && a.px_before == b.px_before &&
         a.s1_after == b.s1_after && a.s2_after == b.s2_after && a.px_after == b.px_after &&
         a.anchor_after == b.anchor_after && a.actions == b.actions &&
         same_actions(a.done, b.done) && a.marked == b.marked;
}

// The pairs never put to every rule, and why: the same for both scans, and
// each with a reason.
bool same_accounts(const PairAccount& a, const PairAccount& b) {
  if (a.pairs != b.pairs || a.untried.size() != b.untried.size()) return false;
  for (size_t i = 0; i < a.untried.size(); ++i) {
    if (a.untried[i].higher != b.untried[i].higher || a.untried[i].lower != b.untried[i].lower ||
        a.untried[i].reason != b.untried[i].reason) {
      return false;
    }
  }
  return true;
}

bool every_one_has_a_reason(const PairAccount& a) {
  for (const UntriedPair& p : a.untried) {
    if (p.reason == NotTried::kOther) return false;
  }
  return true;
}

bool same_firings(const std::vector<Firing>& a, const std::vector<Firing>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same_firing(a[i], b[i])) return false;
  }
  return true;
}

bool same_marks(const Ranking& a, const Ranking& b, size_t node_count) {
  for (NodeId id = 0; id < node_count; ++id) {
    if (a.node_marked(id) != b.node_marked(id)) return false;
  }
  return true;
}

// Runs op over both rankings, one by the executor and one by the plain
// scan, and checks what must hold after any run.
void run_both(const Operator_CST& op, const GrafoCST& graph, Ranking& linked, Ranking& plain) {
  std::vector<Firing> linked_firings, plain_firings;
  ScanTrace linked_trace, plain_trace;
  const Ranking before = linked;
  OperatorExecutor(&op, graph, linked, &linked_firings, &linked_trace);
  reference::plain_scan(op, graph, plain, &plain_firings, &plain_trace);
  fuzz::check(fuzz::holds_each_node_once(linked, graph.node_count()),
              "the ranking still holds each node once");
  fuzz::check(linked.entries == plain.entries,
              "the executor leaves the order the plain scan leaves");
  fuzz::check(same_marks(linked, plain, graph.node_count()),
              "the executor leaves the marks the plain scan leaves");
  fuzz::check(same_firings(linked_firings, plain_firings),
              "the executor fires as the plain scan fires");
  const PairAccount linked_account =
      pairs_never_tried(op, graph, before, linked, linked_firings, linked_trace);
  const PairAccount plain_account =
      pairs_never_tried(op, graph, before, plain, plain_firings, plain_trace);
  fuzz::check(same_accounts(linked_account, plain_account),
              "both scans leave the same pairs never tried, for the same reasons");
  fuzz::check(every_one_has_a_reason(linked_account), "every pair never tried has its reason");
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
  static const std::string path = fuzz::private_path(kOperatorFile);
  fuzz::put_file(path, data, size);
  // A file broken half way still gives the operators closed before the
  // break, and a run uses them.
  OperatorList operators;
  OperatorFileReport report;
  (void)load_operator_file(path, operators, report);
  // A rule whose lists do not pair up is refused: no operator keeps one,
  // whatever words reached it after its end tag.
  for (const auto& op : operators) {
    for (const auto& rule : op->rules) {
      fuzz::check(rule->directions.size() == rule->relations.size() &&
                      rule->actions.size() == rule->targets.size(),
                  "an operator keeps a rule whose lists do not pair up");
    }
  }
  for (const auto& op : operators) (void)check_chosen_operator(operators, report, op->name);

  const Fixture& f = fixture();
  for (const auto& op : operators) {
    Ranking linked = f.start, plain = f.start;
    run_both(*op, f.graph, linked, plain);
  }
  Ranking linked = f.start, plain = f.start;
  for (const auto& op : operators) run_both(*op, f.graph, linked, plain);
  return 0;
}
