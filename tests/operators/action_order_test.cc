#include "operators/action_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/letters.h"
#include "operators/operator.h"
#include "operators/vocabulary.h"

namespace {

using namespace tessela;

struct Step {
  const char* kind;
  const char* target;
};

constexpr Step kSteps[] = {{"SOBE", "None"}, {"TROCA", "None"}, {"SOME", "1"}, {"SOME", "2"}};

OperatorRule rule_of(const std::vector<Step>& steps) {
  OperatorRule r;
  for (const Step& s : steps) {
    r.InsertRuleElement(kActions, s.kind);
    r.InsertRuleElement(kTargets, s.target);
  }
  return r;
}

// What the last of steps acts on as the executor runs the rule on the pair
// (A at 0, D at 3) of A..G, nothing moved up for A yet: the letters of the
// sentences at the places it reads ('-' past the end), and whether they are
// those its words name (SOBE: D; TROCA: A and D, either way; SOME 1: A; SOME 2: D).
struct Acted {
  std::string letters;
  bool as_named = false;
};

Acted acted_on(const std::vector<Step>& steps) {
  GrafoCST g(1, 5);
  std::vector<NodeId> order;
  for (char c : std::string("ABCDEFG")) {
    order.push_back(g.adicionar_no(static_cast<int32_t>(order.size() + 1), 1, std::string(1, c)));
  }
  Ranking r(order, g.node_count());
  int32_t s1 = 0, s2 = 3, px = 1, flag = 0;
  const std::vector<Step> before(steps.begin(), steps.end() - 1);
  rule_of(before).ExecuteRule(g, r, s1, s2, px, flag);
  bool exchanged = false;
  for (const Step& s : before) exchanged = exchanged || std::string(s.kind) == "TROCA";
  const int32_t n = static_cast<int32_t>(r.size());
  auto letter = [&](int32_t pos) { return pos >= 0 && pos < n ? g.node(r[pos]).sentenca[0] : '-'; };
  const Step& last = steps.back();
  const std::string kind = last.kind;
  Acted a;
  if (kind == "SOBE") {
    // With the insertion point past the partner nothing moves.
    a.letters = px <= s2 ? std::string(1, letter(s2)) : "-";
    a.as_named = a.letters == "D";
  } else if (kind == "TROCA") {
    // The two sentences of the pair, in either place.
    a.letters = {letter(s1), letter(s2)};
    a.as_named = a.letters == "AD" || a.letters == "DA";
  } else {
    const bool first = std::string(last.target) == "1";
    a.letters = std::string(1, letter(first != exchanged ? s1 : s2));
    a.as_named = a.letters == (first ? "A" : "D");
  }
  return a;
}

// Every sequence of up to three actions: the checker tells an error of an
// action only when the executor makes it act on another sentence than its
// words name, and tells every such action (a SOBE of sentence 1 after a
// TROCA as a warning).
TEST(ActionOrder, AgreesWithWhatTheExecutorActsOn) {
  std::vector<std::vector<Step>> sequences = {{}};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::vector<Step>> longer;
    for (const auto& s : sequences) {
      if (static_cast<int>(s.size()) != length - 1) continue;
      for (const Step& step : kSteps) {
        std::vector<Step> next = s;
        next.push_back(step);
        longer.push_back(next);
      }
    }
    sequences.insert(sequences.end(), longer.begin(), longer.end());
  }
  size_t checked = 0;
  for (const auto& steps : sequences) {
    for (size_t k = 1; k <= steps.size(); ++k) {
      const std::vector<Step> prefix(steps.begin(), steps.begin() + k);
      std::string shown;
      for (const Step& s : prefix) shown += std::string(s.kind) + " " + s.target + ", ";
      SCOPED_TRACE(shown);
      bool error = false, told = false;
      for (const ActionNote& note : check_action_order(rule_of(prefix), {})) {
        if (note.action != k - 1) continue;
        told = true;
        error = error || note.severity == Severity::kError;
      }
      const Acted acted = acted_on(prefix);
      if (acted.as_named) {
        EXPECT_FALSE(error) << acted.letters;
      } else {
        EXPECT_TRUE(told) << acted.letters;
        // Sentence 1 moved up below sentence 2 after a TROCA may be meant.
        const bool sentence_1_up =
            std::string(prefix.back().kind) == "SOBE" && acted.letters == "A";
        EXPECT_EQ(error, !sentence_1_up) << acted.letters;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4u + 2 * 16 + 3 * 64);
}

TEST(ActionOrder, SomeNoneRemovesNothingAndNamesItsLine) {
  OperatorRule r = rule_of({{"SOBE", "None"}, {"SOME", "None"}});
  const long lines[] = {7, 9};
  const std::vector<ActionNote> notes = check_action_order(r, lines);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].action, 1u);
  EXPECT_EQ(notes[0].severity, Severity::kError);
  EXPECT_NE(notes[0].text.find("SOME with the target None removes nothing"), std::string::npos);
  EXPECT_FALSE(has_effective_action(rule_of({{"SOME", "None"}})));
  EXPECT_TRUE(has_effective_action(rule_of({{"SOME", "None"}, {"TROCA", "None"}})));
}

}  // namespace
