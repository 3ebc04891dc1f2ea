#include "operators/executor.h"

#include <algorithm>

#include "operators/ranking_order.h"
#include "operators/scan.h"

namespace tessela {

void deslocar(Ranking& R, int32_t& /*z*/, int32_t& w, int32_t& px) {
  VectorOrder order(R);
  rule_scan::move_up(order, w, px);
}

int32_t OperatorRule::ExecuteRule(const GrafoCST& G, Ranking& VecR, int32_t& pos_s1,
                                  int32_t& pos_s2, int32_t& px, int32_t& flag) const {
  VectorOrder order(VecR);
  rule_scan::ScanState at{pos_s1, pos_s2, px, false};
  const bool fired = rule_scan::execute(rule_scan::compile(*this, 0, G), G, order, at, nullptr);
  // The positions go back whether or not the rule fired. flag is set here but not cleared, so a
  // caller that wants a fresh answer clears it first.
  pos_s1 = at.s1;
  pos_s2 = at.s2;
  px = at.px;
  if (at.px_moved) flag = 1;
  return fired ? 1 : 0;
}

size_t pairs_rule_holds_for(const OperatorRule& rule, const GrafoCST& G,
                            std::span<const std::pair<NodeId, NodeId>> pairs) {
  const rule_scan::CompiledRule compiled = rule_scan::compile(rule, 0, G);
  size_t holding = 0;
  for (const auto& [s1, s2] : pairs) {
    if (!compiled.conditions.empty() &&
        !rule_scan::conditions_hold(compiled, G.links_between(s1, s2))) {
      continue;
    }
    const int32_t w1 = G.words_of(s1);
    const int32_t w2 = G.words_of(s2);
    const bool compared =
        std::all_of(compiled.comparisons.begin(), compiled.comparisons.end(),
                    [&](std::optional<Comparison> c) { return rule_scan::holds(c, w1, w2); });
    if (compared) ++holding;
  }
  return holding;
}

void OperatorExecutor(const Operator_CST* OP, const GrafoCST& G, Ranking& VecR,
                      std::vector<Firing>* log, ScanTrace* trace) {
  if (OP == nullptr || VecR.empty()) return;
  const bool every_rule_names_a_relation = std::all_of(
      OP->rules.begin(), OP->rules.end(), [](const auto& r) { return !r->relations.empty(); });
  const std::vector<rule_scan::CompiledRule> rules = rule_scan::compile_all(*OP, G);
  if (every_rule_names_a_relation) {
    // The trace notes every linked pair the scan reaches, as it always has:
    // only without it are the pairs that no rule can fire on passed over.
    std::vector<bool> wanted = trace ? std::vector<bool>() : rule_scan::wanted_types(rules, G);
    // No pair can make a rule fire (an operator of no rules, or of rules
    // on types the cluster lacks): the ranking stays as it is, and ordering
    // it in chunks would cost as much as a scan.
    if (!trace && std::find(wanted.begin(), wanted.end(), true) == wanted.end()) return;
    LinkedOrder order(G, VecR, wanted);
    rule_scan::scan(rules, G, order, log, trace);
  } else {
    VectorOrder order(VecR);
    rule_scan::scan(rules, G, order, log, trace);
  }
}

}  // namespace tessela
