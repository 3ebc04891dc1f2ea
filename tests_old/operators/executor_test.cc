/*
 * Tests the engine that reorders a ranking of sentences and marks some as removed. The scan offers
 * pairs of unmarked entries, an anchor and one below it, to the rules of an operator in turn. A
 * rule checks its conditions and comparisons, and if all hold its actions change the ranking and
 * the positions that the scan and the following rules go on with, so the order of rules matters.
 * The tests go from single rules to whole scans, then compare the executor with a plain scan on
 * random input.
 */
#include "operators/executor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "operators/operator.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A ranking of one-letter sentences "A", "B", ... in that order.
std::vector<NoSENCST> ranking(const std::string& letters) {
  // Sentence numbers run from 1 within one document, so no two entries compare equal.
  std::vector<NoSENCST> r;
  for (size_t i = 0; i < letters.size(); ++i) {
    r.emplace_back(static_cast<int32_t>(i + 1), 1, 1, std::string(1, letters[i]));
  }
  return r;
}

// The letters in rank order, a marked entry in small letters: "A d B".
std::string order(const std::vector<NoSENCST>& r) {
  std::string s;
  for (const NoSENCST& no : r) {
    if (!s.empty()) s += ' ';
    // The first letter is enough to name an entry, even after words() has lengthened it; an empty
    // sentence would throw here.
    char c = no.sentenca.at(0);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    s += no.marcada ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  return s;
}

void words(NoSENCST& no, int n) {
  // Cuts the sentence back to its letter and adds n - 1 words, so n = 3 turns "A" into "A w w".
  no.sentenca.resize(1);
  for (int i = 1; i < n; ++i) no.sentenca += " w";
}

// from -> to, stored as the graph stores a directed relation.
void directed(NoSENCST& from, NoSENCST& to, const std::string& rel) {
  // Flag 2 files the link as outgoing at one end and flag 1 as incoming at the other, so it can be
  // found from either sentence.
  from.adicionar_aresta(2, to, rel);
  to.adicionar_aresta(1, from, rel);
}

// Uses flag 3 at both ends whatever the name, so a test can have a neutral "Elaboration", which
// GrafoCST would store as directed.
void undirected(NoSENCST& a, NoSENCST& b, const std::string& rel) {
  a.adicionar_aresta(3, b, rel);
  b.adicionar_aresta(3, a, rel);
}

std::shared_ptr<OperatorRule> rule(const Pairs& conditions,
                                   const std::vector<std::string>& comparisons,
                                   const Pairs& actions) {
  // The element number picks the list: 1 direction, 2 relation, 3 comparison, 4 action, 5 target.
  // Directions pair with relations, and actions with targets, by index, so the words of a pair go
  // in together.
  auto r = std::make_shared<OperatorRule>();
  for (const auto& [direction, relation] : conditions) {
    r->InsertRuleElement(1, direction);
    r->InsertRuleElement(2, relation);
  }
  for (const std::string& c : comparisons) r->InsertRuleElement(3, c);
  for (const auto& [action, target] : actions) {
    r->InsertRuleElement(4, action);
    r->InsertRuleElement(5, target);
  }
  return r;
}

Operator_CST operator_of(std::vector<std::shared_ptr<OperatorRule>> rules) {
  Operator_CST op;
  op.name = "Teste";
  for (auto& r : rules) op.InsertRule(std::move(r));
  return op;
}

TEST(OperatorRule, InsertRuleElementFillsTheListChosenByTE) {
  OperatorRule r;
  // The numbers 0 and 6 lie just outside the five lists and must add to none of them.
  for (int32_t te = 0; te <= 6; ++te) r.InsertRuleElement(te, "w" + std::to_string(te));
  EXPECT_EQ(r.directions, std::vector<std::string>{"w1"});
  EXPECT_EQ(r.relations, std::vector<std::string>{"w2"});
  EXPECT_EQ(r.comparisons, std::vector<std::string>{"w3"});
  EXPECT_EQ(r.actions, std::vector<std::string>{"w4"});
  EXPECT_EQ(r.targets, std::vector<std::string>{"w5"});
}

TEST(OperatorExecutor, WorkedExample) {
  auto r = ranking("ABCDE");
  undirected(r[0], r[3], "Elaboration");
  directed(r[4], r[1], "Elaboration");
  // A pulls D up to index 1, giving A D B C E, and px becomes 2. The next anchor is therefore B at
  // index 2, not D. B then pulls E up to index 3, which gives A D B E C.
  Operator_CST op = operator_of({rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}})});
  OperatorExecutor(&op, r);
  EXPECT_EQ(order(r), "A D B E C");
}

struct Positions {
  // These are passed by reference and changed by the actions: pos_s1 is the anchor, pos_s2 the
  // entry compared with it, and px the index where the next raised entry goes. A flag of 1 tells
  // the scan to take px as its next anchor.
  int32_t pos_s1, pos_s2, px, flag;
  bool operator==(const Positions&) const = default;
};

// Lets a failed comparison print the four values by name.
std::ostream& operator<<(std::ostream& out, const Positions& p) {
  return out << "{s1 " << p.pos_s1 << ", s2 " << p.pos_s2 << ", px " << p.px << ", flag "
             << p.flag << "}";
}

struct ActionCase {
  const char* what;
  Positions before;
  Pairs actions;
  std::string order;
  Positions after;
};

TEST(OperatorRule, EachActionMovesEntriesAndPositionsAsFollows) {
  // In the first case D moves from index 3 to px 1, B and C shift down, and pos_s2 and px both
  // become 2. TROCA exchanges the entries but leaves the positions alone; a later SOME in the same
  // rule follows the sentence, so SOME 2 then marks D at index 0. A second TROCA puts the entries
  // back but not the targets, so SOME 1 marks D at index 3. SOME 2 counts as gathering an entry
  // only at px: there px and flag advance, further down just pos_s2 does.
  const ActionCase cases[] = {
      {"SOBE below the anchor", {0, 3, 1, 0}, {{"SOBE", "None"}}, "A D B C E", {0, 2, 2, 1}},
      {"SOBE already in place", {0, 1, 1, 0}, {{"SOBE", "None"}}, "A B C D E", {0, 2, 2, 1}},
      {"SOBE ignores its target", {0, 3, 1, 0}, {{"SOBE", "1"}}, "A D B C E", {0, 2, 2, 1}},
      {"SOME 2 at px grows the block", {0, 1, 1, 0}, {{"SOME", "2"}}, "A b C D E", {0, 2, 2, 1}},
      {"SOME 2 below px", {0, 3, 1, 0}, {{"SOME", "2"}}, "A B C d E", {0, 4, 1, 0}},
      {"SOME 1 moves the anchor down", {0, 3, 1, 0}, {{"SOME", "1"}}, "a B C D E", {1, 3, 2, 1}},
      {"SOME None", {0, 3, 1, 0}, {{"SOME", "None"}}, "A B C D E", {0, 3, 1, 0}},
      {"TROCA", {0, 3, 1, 0}, {{"TROCA", "2"}}, "D B C A E", {0, 3, 1, 0}},
      {"TROCA then SOME 2 marks what was sentence 2", {0, 3, 1, 0},
       {{"TROCA", "None"}, {"SOME", "2"}}, "d B C A E", {1, 3, 2, 1}},
      {"TROCA then SOME 1 marks what was sentence 1", {0, 3, 1, 0},
       {{"TROCA", "None"}, {"SOME", "1"}}, "D B C a E", {0, 4, 1, 0}},
      {"two TROCAs still exchange the targets", {0, 3, 1, 0},
       {{"TROCA", "None"}, {"TROCA", "None"}, {"SOME", "1"}}, "A B C d E", {0, 4, 1, 0}},
      {"an unknown action word", {0, 3, 1, 0}, {{"PULA", "2"}}, "A B C D E", {0, 3, 1, 0}},
      {"actions past the end do nothing", {0, 4, 1, 0},
       {{"SOME", "2"}, {"SOBE", "None"}, {"TROCA", "None"}, {"SOME", "2"}}, "A B C D e",
       {0, 5, 1, 0}},
      {"SOBE after the anchor was removed moves nothing", {0, 1, 1, 0},
       {{"SOME", "1"}, {"SOBE", "None"}}, "a B C D E", {1, 2, 2, 1}},
      {"no actions", {0, 3, 1, 0}, {}, "A B C D E", {0, 3, 1, 0}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = ranking("ABCDE");
    Positions p = c.before;
    // The result is 1 even when nothing moves, since it tells that the tests held, not that an
    // action had an effect.
    EXPECT_EQ(rule({}, {}, c.actions)->ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag), 1);
    EXPECT_EQ(order(r), c.order);
    EXPECT_EQ(p, c.after);
  }
}

TEST(OperatorRule, SomeWithoutTargetWordDoesNothing) {
  auto r = ranking("AB");
  OperatorRule regra;
  regra.InsertRuleElement(4, "SOBE");
  // The single target word belongs to SOBE by index, so this second action has none and is passed
  // over. SOBE alone accounts for the positions {0, 2, 2, 1}.
  regra.InsertRuleElement(4, "SOME");
  regra.InsertRuleElement(5, "None");
  Positions p{0, 1, 1, 0};
  EXPECT_EQ(regra.ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag), 1);
  EXPECT_EQ(order(r), "A B");
  EXPECT_EQ(p, (Positions{0, 2, 2, 1}));
}

// Named as seen from A, which is sentence 1: kIncoming is B -> A.
enum class Link { kNone, kIncoming, kOutgoing, kUndirected, kBothWays, kOtherTypeTwice };

struct ConditionCase {
  Link link;
  const char* stored;  // the type as the graph holds it
  const char* direction;
  const char* relation;
  int32_t fired;
};

TEST(OperatorRule, ConditionHoldsByDirectionOfTheLinkFound) {
  // Esq asks for a link entering sentence 1, Dir for one leaving it, and None takes either as well
  // as a neutral one. With links both ways the incoming one decides, so Dir fails although A -> B
  // is there too. Words are compared exactly: "none" is not None, and the hyphen in
  // "Indirect-speech" keeps it from matching "Indirect_Speech".
  const ConditionCase cases[] = {
      {Link::kIncoming, "Elaboration", "Esq", "Elaboration", 1},
      {Link::kIncoming, "Elaboration", "Dir", "Elaboration", 0},
      {Link::kIncoming, "Elaboration", "None", "Elaboration", 1},
      {Link::kOutgoing, "Elaboration", "Esq", "Elaboration", 0},
      {Link::kOutgoing, "Elaboration", "Dir", "Elaboration", 1},
      {Link::kOutgoing, "Elaboration", "None", "Elaboration", 1},
      {Link::kUndirected, "Overlap", "Esq", "Overlap", 0},
      {Link::kUndirected, "Overlap", "Dir", "Overlap", 0},
      {Link::kUndirected, "Overlap", "None", "Overlap", 1},
      {Link::kBothWays, "Follow-up", "Esq", "Follow-up", 1},
      {Link::kBothWays, "Follow-up", "Dir", "Follow-up", 0},
      {Link::kOtherTypeTwice, "Overlap", "None", "Elaboration", 0},
      {Link::kNone, "", "None", "Elaboration", 0},
      {Link::kIncoming, "Elaboration", "none", "Elaboration", 0},
      {Link::kIncoming, "Indirect-speech", "None", "Indirect_Speech", 0},
      {Link::kIncoming, "Indirect_Speech", "None", "Indirect_Speech", 1},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.direction + " " + c.relation +
                 " link " + std::to_string(static_cast<int>(c.link)));
    auto r = ranking("AB");
    switch (c.link) {
      case Link::kNone: break;
      case Link::kIncoming: directed(r[1], r[0], c.stored); break;
      case Link::kOutgoing: directed(r[0], r[1], c.stored); break;
      case Link::kUndirected: undirected(r[0], r[1], c.stored); break;
      case Link::kBothWays:
        directed(r[0], r[1], c.stored);
        directed(r[1], r[0], c.stored);
        break;
      case Link::kOtherTypeTwice:
        undirected(r[0], r[1], c.stored);
        // Finding B among the neighbours, even twice, is not enough: the entry's type has to match
        // as well.
        undirected(r[0], r[1], c.stored);
        break;
    }
    Positions p{0, 1, 1, 0};
    // The exchange makes firing visible in the ranking and not just in the return value.
    auto regra = rule({{c.direction, c.relation}}, {}, {{"TROCA", "None"}});
    EXPECT_EQ(regra->ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag), c.fired);
    EXPECT_EQ(order(r), c.fired ? "B A" : "A B");
  }
}

TEST(OperatorRule, EveryConditionMustHoldAndEachNeedsItsDirectionWord) {
  auto r = ranking("AB");
  directed(r[1], r[0], "Elaboration");
  undirected(r[0], r[1], "Overlap");
  Positions p{0, 1, 1, 0};
  // These rules have no actions, so a rule that holds leaves the pair as it was for the next call.
  EXPECT_EQ(rule({{"Esq", "Elaboration"}, {"None", "Overlap"}}, {}, {})
                ->ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag),
            1);
  // Overlap is stored as neutral here, so Dir fails, and one failed condition refuses the whole
  // rule.
  EXPECT_EQ(rule({{"Esq", "Elaboration"}, {"Dir", "Overlap"}}, {}, {})
                ->ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag),
            0);
  // Both relations are linked and would hold with None. The second has no direction word at its
  // index, and that alone refuses the rule.
  OperatorRule sem_direcao;
  sem_direcao.InsertRuleElement(1, "None");
  sem_direcao.InsertRuleElement(2, "Elaboration");
  sem_direcao.InsertRuleElement(2, "Overlap");
  EXPECT_EQ(sem_direcao.ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag), 0);
}

struct ComparisonCase {
  int w1, w2;
  std::vector<std::string> comparisons;
  int32_t fired;
};

TEST(OperatorRule, ComparisonsWeighTheWordsOfSentenceOneAgainstTwo) {
  // The count of sentence 1 stands on the left: 2 against 5 is Menor. Both spellings of the two
  // inclusive words are accepted, while "Igual" fails even for 3 against 3. Several comparisons
  // must all hold, so Maior together with Menor refuses 5 against 2.
  const ComparisonCase cases[] = {
      {3, 3, {"MaiorIgual"}, 1},  {3, 3, {"MenorIgual"}, 1},  {3, 3, {"Maior"}, 0},
      {3, 3, {"Menor"}, 0},       {3, 3, {"Maioreigual"}, 1}, {3, 3, {"Menoreigual"}, 1},
      {2, 5, {"Menor"}, 1},       {2, 5, {"Maior"}, 0},       {2, 5, {"MaiorIgual"}, 0},
      {5, 2, {"Maior"}, 1},       {5, 2, {"Menoreigual"}, 0}, {3, 3, {"Igual"}, 0},
      {5, 2, {"Maior", "MaiorIgual"}, 1}, {5, 2, {"Maior", "Menor"}, 0},
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + " vs " + std::to_string(c.w2) + " " +
                 c.comparisons.front());
    auto r = ranking("AB");
    words(r[0], c.w1);
    words(r[1], c.w2);
    Positions p{0, 1, 1, 0};
    EXPECT_EQ(rule({}, c.comparisons, {})->ExecuteRule(r, p.pos_s1, p.pos_s2, p.px, p.flag),
              c.fired);
  }
}

TEST(OperatorExecutor, NothingHappensWithoutEntriesPairsOrRules) {
  // Having no conditions, this rule would exchange any pair it was given, so an unchanged order
  // shows that none was offered.
  Operator_CST swaps = operator_of({rule({}, {}, {{"TROCA", "None"}})});
  std::vector<NoSENCST> empty;
  OperatorExecutor(&swaps, empty);
  EXPECT_TRUE(empty.empty());
  auto one = ranking("A");
  OperatorExecutor(&swaps, one);
  EXPECT_EQ(order(one), "A");
  auto r = ranking("ABC");
  Operator_CST no_rules = operator_of({});
  OperatorExecutor(&no_rules, r);
  EXPECT_EQ(order(r), "A B C");
}

TEST(OperatorExecutor, RuleWithoutTestsActsOnEveryPairTheScanReaches) {
  // Pairs (0,1), (0,2), (1,2) in turn, each exchanged.
  auto r = ranking("ABC");
  Operator_CST op = operator_of({rule({}, {}, {{"TROCA", "None"}})});
  OperatorExecutor(&op, r);
  // A B C turns into B A C, then C A B, then C B A.
  EXPECT_EQ(order(r), "C B A");
}

TEST(OperatorExecutor, AfterSobeInPlaceTheLaterRulesSeeTheNextEntry) {
  auto r = ranking("ABC");
  undirected(r[0], r[1], "Elaboration");
  undirected(r[0], r[2], "Overlap");
  // B already stands at px, so SOBE moves no entry but advances pos_s2 to 2. The second rule runs
  // in the same round and so tests A with C, not with B.
  Operator_CST op = operator_of({rule({{"None", "Elaboration"}}, {}, {{"SOBE", "None"}}),
                                 rule({{"None", "Overlap"}}, {}, {{"SOME", "2"}})});
  OperatorExecutor(&op, r);
  EXPECT_EQ(order(r), "A B c");
}

TEST(OperatorExecutor, RemovingTheAnchorHandsTheScanToTheEntryBelow) {
  auto r = ranking("ABCD");
  undirected(r[0], r[1], "Identity");
  directed(r[1], r[3], "Follow-up");
  // Marking A sets pos_s1 to 1 and px to 2, so D is raised to index 2 and B keeps its place above
  // it.
  Operator_CST op = operator_of({rule({{"None", "Identity"}}, {}, {{"SOME", "1"}}),
                                 rule({{"None", "Follow-up"}}, {}, {{"SOBE", "None"}})});
  OperatorExecutor(&op, r);
  // B became the anchor and D, its follow-up, moved up below it.
  EXPECT_EQ(order(r), "a B D C");
}

TEST(OperatorExecutor, MarkedEntriesAreSkippedByLaterOperators) {
  auto r = ranking("ABC");
  undirected(r[0], r[1], "Identity");
  Operator_CST removes = operator_of({rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})});
  Operator_CST swaps = operator_of({rule({}, {}, {{"TROCA", "None"}})});
  OperatorExecutor(&removes, r);
  EXPECT_EQ(order(r), "A b C");
  OperatorExecutor(&swaps, r);
  // Only the pair (A, C) is left to exchange.
  EXPECT_EQ(order(r), "C b A");
}

struct ShiftCase {
  int32_t px, w;
  std::string order;
  int32_t px_after, w_after;
};

TEST(Deslocar, MovesTheEntryAtWUpToPx) {
  // After a move both positions stand one past the old px: px 1 and w 3 give 2 and 2. When px is
  // already beyond w, as after an anchor was removed, w is only brought up to px.
  const ShiftCase cases[] = {
      {1, 3, "A D B C E", 2, 2},  // entries px..w-1 move one down
      {1, 2, "A C B D E", 2, 2},  // w = px + 1 exchanges the two
      {1, 1, "A B C D E", 2, 2},  // w = px moves nothing, both advance
      {0, 4, "E A B C D", 1, 1},
      {3, 1, "A B C D E", 3, 3},  // px > w: nothing moves, w catches up
      {1, 5, "A B C D E", 1, 5},  // w past the end
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE("px " + std::to_string(c.px) + " w " + std::to_string(c.w));
    auto r = ranking("ABCDE");
    // 7 fits none of the five entries; the call has to leave it as it is.
    int32_t z = 7;
    int32_t w = c.w;
    int32_t px = c.px;
    deslocar(r, z, w, px);
    EXPECT_EQ(order(r), c.order);
    EXPECT_EQ(px, c.px_after);
    EXPECT_EQ(w, c.w_after);
    EXPECT_EQ(z, 7);
  }
}

// The scan passes unlinked pairs over without trying their rules; these cases
// check that it still sees each pair as it stands after a rule has moved the
// anchor, and that rules without conditions are tried on every pair.
std::string run(std::vector<NoSENCST>& r,
                std::vector<std::shared_ptr<OperatorRule>> rules) {
  Operator_CST op;
  op.name = "Teste";
  for (auto& x : rules) op.InsertRule(std::move(x));
  OperatorExecutor(&op, r);
  return order(r);
}

// A is removed as sentence 1, so B becomes the anchor in the middle of A's
// scan; B's Overlap with C must then move the scan past C, and C, never an
// anchor, keeps its Identity partner D.
TEST(OperatorScan, RulesAfterTheAnchorChangesSeeTheNewAnchorsLinks) {
  auto r = ranking("ABCD");
  undirected(r[0], r[1], "Identity");
  undirected(r[1], r[2], "Overlap");
  undirected(r[2], r[3], "Identity");
  // C is already at px 2, so SOBE moves nothing but sets px to 3, and D is the next anchor. If the
  // Overlap were missed, C would become the anchor and its Identity with D would mark it: a B c D.
  EXPECT_EQ(run(r, {rule({{"None", "Identity"}}, {}, {{"SOME", "1"}}),
                    rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}})}),
            "a B C D");
}

// After a TROCA the pair is the same two sentences the other way round;
// the next rule's condition is tested from the new sentence 1.
TEST(OperatorScan, ARuleAfterATrocaTestsTheExchangedPair) {
  auto r = ranking("ABC");
  r[1].adicionar_aresta(2, r[0], "Elaboration");  // B -> A
  r[0].adicionar_aresta(1, r[1], "Elaboration");
  undirected(r[0], r[1], "Equivalence");
  // From B as sentence 1, A is the relation's target: Dir holds.
  EXPECT_EQ(run(r, {rule({{"None", "Equivalence"}}, {}, {{"TROCA", "None"}}),
                    rule({{"Dir", "Elaboration"}}, {}, {{"SOME", "2"}})}),
            "B a C");
}

// A rule with only a comparison holds for pairs with no link at all.
TEST(OperatorScan, ARuleWithoutConditionsIsTriedOnUnlinkedPairs) {
  auto longer_c = [] {
    auto r = ranking("ABC");
    r[2].sentenca = "C w w";
    return r;
  };
  auto r = longer_c();
  // One word against one is not Menor, but one against three is, so only C is marked.
  EXPECT_EQ(run(r, {rule({}, {"Menor"}, {{"SOME", "2"}})}), "A B c");
  // A fresh ranking is needed because the first run left C marked.
  r = longer_c();
  // A and B tie at one word each, which is enough for MaiorIgual; C with three words would fail
  // it.
  EXPECT_EQ(run(r, {rule({}, {"MaiorIgual"}, {{"SOME", "2"}})}), "A b C");
}

// The first rule finds A and B unlinked; the second, with no condition,
// removes B, so the third is tried on A and C, which are linked.
TEST(OperatorScan, ARuleAfterAnotherMovedSentenceTwoTestsTheNewPair) {
  auto r = ranking("ABC");
  undirected(r[0], r[2], "Identity");
  // Marking B at px moves pos_s2 to 2 before the third rule runs. If that rule were still judged
  // by A and B, the scan would step past C and leave A b C.
  EXPECT_EQ(run(r, {rule({{"None", "Overlap"}}, {}, {{"SOBE", "None"}}),
                    rule({}, {"MaiorIgual"}, {{"SOME", "2"}}),
                    rule({{"None", "Identity"}}, {}, {{"SOME", "2"}})}),
            "A b c");
}

// Sentence 1 removed three times over: the anchor runs off the end in the
// middle of its scan, which then stops.
TEST(OperatorScan, AnAnchorRemovedPastTheEndEndsTheScan) {
  auto r = ranking("ABC");
  undirected(r[0], r[1], "Identity");
  // Each SOME 1 marks the entry that the one before made the anchor, so a single firing marks
  // indexes 0, 1 and 2. pos_s1 then equals the size, and no further pair can be tried.
  EXPECT_EQ(run(r, {rule({{"None", "Identity"}}, {},
                         {{"SOME", "1"}, {"SOME", "1"}, {"SOME", "1"}})}),
            "a b c");
}


// The executor passes unlinked pairs over without trying their rules. The
// test below runs it against the plain scan, which tries every rule on every
// unmarked pair, over many random rankings, relations and rules: both must
// leave the same ranking with the same marks.

// The scan in its plain form, rule by rule on every pair.
void plain_scan(const Operator_CST& op, std::vector<NoSENCST>& r) {
  const int32_t n = static_cast<int32_t>(r.size());
  // px and pos_s2 start just below the anchor and are set back there for each new one.
  int32_t pos_s1 = 0, px = 1, pos_s2 = 1, flag = 0;
  while (pos_s1 < n) {
    if (r[static_cast<size_t>(pos_s1)].marcada) {
      ++pos_s1;
      px = pos_s1 + 1;
      pos_s2 = px;
      continue;
    }
    while (pos_s2 < n) {
      // Marked entries keep their place in the ranking, so they are stepped over and px does not
      // change.
      if (r[static_cast<size_t>(pos_s2)].marcada) {
        ++pos_s2;
        continue;
      }
      for (const auto& rule : op.rules) {
        // Checked before each rule, not once per pair, because the rule before may have pushed a
        // position to the end, and pos_s1 and pos_s2 are used as indexes.
        if (pos_s2 >= n || pos_s1 >= n || px >= n) break;
        rule->ExecuteRule(r, pos_s1, pos_s2, px, flag);
      }
      // Steps on from wherever the rules left pos_s2. After SOBE has raised an entry to index 1,
      // pos_s2 is 2, and the next round starts at 3.
      ++pos_s2;
    }
    // With flag 1, entries were gathered below the anchor or the anchor was removed. Going on at
    // px keeps gathered entries from becoming anchors: in A D B C E with px 2, B follows A.
    if (flag == 1) {
      pos_s1 = px;
      flag = 0;
    } else {
      ++pos_s1;
    }
    px = pos_s1 + 1;
    pos_s2 = px;
  }
}

// Links and conditions draw from the same five names, so a random condition can match a random
// link.
const char* const kTypes[] = {"Overlap", "Identity", "Elaboration", "Follow-up",
                              "Indirect_Speech"};
const char* const kDirections[] = {"Esq", "Dir", "None"};
const char* const kComparisons[] = {"Menor", "Maior", "MenorIgual", "MaiorIgual"};
const char* const kActions[] = {"SOBE", "SOME", "TROCA"};
const char* const kTargets[] = {"1", "2", "None"};

// The size is deduced from the array, so a table can grow without a count to keep in step; a plain
// pointer would not compile.
template <size_t N>
const char* pick(std::mt19937& rng, const char* const (&words)[N]) {
  return words[rng() % N];
}

std::vector<NoSENCST> random_ranking(std::mt19937& rng) {
  // Gives 2 to 26 entries, so there is at least one pair.
  const int n = 2 + static_cast<int>(rng() % 25);
  std::vector<NoSENCST> r;
  for (int i = 0; i < n; ++i) {
    r.emplace_back(i + 1, 1, 1, std::string(1 + rng() % 4 * 2, 'w'));
    // About one entry in ten starts out marked, which brings in the skipping of anchors as well as
    // of second sentences.
    r.back().marcada = rng() % 10 == 0;
  }
  const int links = static_cast<int>(rng() % (2 * n));
  for (int k = 0; k < links; ++k) {
    // Both draws may hit the same entry or a pair already linked, so self links and repeats are
    // covered. The references stay valid because r no longer grows.
    NoSENCST& a = r[rng() % r.size()];
    NoSENCST& b = r[rng() % r.size()];
    const char* type = pick(rng, kTypes);
    // Drawn apart from the type, so an Overlap may be directed here, which the graph itself would
    // not store.
    int flag = 1 + static_cast<int>(rng() % 3);
    a.adicionar_aresta(flag, b, type);
    // 3 - flag turns 1 into 2 and 2 into 1, so the other end files the opposite direction; a
    // neutral 3 stays 3.
    b.adicionar_aresta(flag == 3 ? 3 : 3 - flag, a, type);
  }
  return r;
}

Operator_CST random_operator(std::mt19937& rng) {
  Operator_CST op;
  // Zero to three rules, so an operator without any is among the cases.
  const int rules = static_cast<int>(rng() % 4);
  for (int k = 0; k < rules; ++k) {
    auto rule = std::make_shared<OperatorRule>();
    // Zero to two conditions. A rule with none matters most here, since it must be tried on
    // unlinked pairs too.
    for (int c = static_cast<int>(rng() % 3); c > 0; --c) {
      rule->InsertRuleElement(1, pick(rng, kDirections));
      rule->InsertRuleElement(2, pick(rng, kTypes));
    }
    if (rng() % 3 == 0) rule->InsertRuleElement(3, pick(rng, kComparisons));
    for (int a = 1 + static_cast<int>(rng() % 3); a > 0; --a) {
      rule->InsertRuleElement(4, pick(rng, kActions));
      // A target goes in for every action, even one that ignores it, to keep the two lists aligned
      // by index.
      rule->InsertRuleElement(5, pick(rng, kTargets));
    }
    op.InsertRule(rule);
  }
  return op;
}

std::string state(const std::vector<NoSENCST>& r) {
  // The sentences repeat, so entries are told apart by number, with an x on marked ones: "3 1x 2
  // ".
  std::string s;
  for (const NoSENCST& no : r) {
    s += std::to_string(no.nro_sentenca) + (no.marcada ? "x " : " ");
  }
  return s;
}

TEST(OperatorExecutor, LeavesWhatThePlainScanLeaves) {
  // The fixed seed draws the same cases on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 rng(20261218);
  for (int round = 0; round < 5000; ++round) {
    std::vector<NoSENCST> ranking = random_ranking(rng);
    const Operator_CST op = random_operator(rng);
    // The copied nodes share their link lists with the originals, but order and marks are
    // separate, so what the plain scan does to them cannot reach ranking.
    std::vector<NoSENCST> expected = ranking;
    plain_scan(op, expected);
    OperatorExecutor(&op, ranking);
    ASSERT_EQ(state(ranking), state(expected)) << "round " << round;
  }
}

}  // namespace
