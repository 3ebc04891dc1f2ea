/*
 * Loads small operator XML texts and compares the operators, the findings and the resulting
 * sentence order with what is expected. The first tests write a file named operatorsv.xml in a
 * temporary directory, load it through OperatorLoader or load_operator_file, and flatten the
 * result with described() and listed(), so one string comparison covers names, rules, words, lines
 * and order. The later tests hand a loaded operator to OperatorExecutor on a small Cluster and
 * read the ranking back as letters. There the order of calls matters: nodes, then links, then
 * operador_geral(), then the executor, which changes the ranking in place.
 */
#include "operators/loader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/letters.h"
#include "test_util.h"

namespace {

using namespace tessela;

// An empty list gives "", which described() shows as empty brackets; {"None", "Esq"} gives
// "None,Esq". The comma depends on the text so far being non-empty, so an empty first word would
// leave no trace in the result.
std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ",") + w;
  return s;
}

// One line per operator ("name:") and per rule ("  #k d[..] r[..] c[..]
// a[..] t[..]"), k numbering the distinct rule objects, so that a rule
// standing twice shows the same number twice.
std::string described(const OperatorList& list) {
  // Keyed by address, not by content: two equal rules read separately get different numbers, while
  // one shared object keeps its own. The map spans the whole list, so numbering goes on from one
  // operator to the next, and a rule shared by two operators would show the same number under
  // both.
  std::map<const OperatorRule*, int> numbers;
  std::string s;
  for (const auto& op : list) {
    s += op->name + ":\n";
    for (const auto& rule : op->rules) {
      // emplace adds nothing when the address is already known and returns the existing entry, so
      // the old number is printed. The size is taken before the insertion, which makes the first
      // rule #0.
      auto [it, added] = numbers.emplace(rule.get(), static_cast<int>(numbers.size()));
      s += "  #" + std::to_string(it->second) + " d[" + joined(rule->directions) + "] r[" +
           joined(rule->relations) + "] c[" + joined(rule->comparisons) + "] a[" +
           joined(rule->actions) + "] t[" + joined(rule->targets) + "]\n";
    }
  }
  return s;
}

// "5 error (runs): text", one line per finding.
std::string listed(const std::vector<OperatorFinding>& findings) {
  // The findings stay in the order they were reported, so a comparison with this text checks their
  // order as well as their wording. A severity other than kError is printed as a warning.
  std::string s;
  for (const OperatorFinding& f : findings) {
    s += std::to_string(f.line) + (f.severity == Severity::kError ? " error" : " warning") +
         (f.in_runs ? " (runs)" : "") + ": " + f.text + "\n";
  }
  return s;
}

// The body starts on line 3.
std::string document(const std::string& body) {
  // The two newlines before the body fix the line numbers that the expected findings quote: the
  // first body line is 3, and each newline in the body adds one. Adding a line here would shift
  // every one of them.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n" + body + "\n</Operators>\n";
}

// The body goes through document(); operators is compared with described() and findings with
// listed(). An empty operators means that no operator at all is listed, which differs from "A:\n",
// an operator listed without rules. An empty findings means that the loader must report nothing.
struct LoaderCase {
  const char* what;
  std::string body;
  std::string operators;
  std::string findings;
};

const LoaderCase kCases[] = {
    {"a full rule with every kind of group",
     R"(<OperatorID OID="Contexto"><Rule RUID="1">
          <Cond CID="1"><D>Esq</D><R>Historical-background</R></Cond>
          <Comp RID="1">Menor</Comp>
          <Act AID="1"><A>SOBE</A><T>None</T></Act>
        </Rule></OperatorID>)",
     "Contexto:\n  #0 d[Esq] r[Historical-background] c[Menor] a[SOBE] t[None]\n", ""},
    {"no OperatorID end tag gives an empty list",
     R"(<Operator OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule></Operator>)",
     "",
     "3 error (runs): operator \"A\": the rule of line 3 has no action, so it changes nothing\n"
     "3 warning: operator \"A\" never reaches an OperatorID end tag, so it is never listed\n"},
    {"OperaratorID closes an operator too; element names are case-sensitive",
     R"(<OperaratorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C><rule></rule></Rule></OperaratorID>
        <operatorid OID="B"></operatorid>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[] t[]\n",
     "3 error (runs): element <rule> in the rule of line 3 carries no CID, RID or AID, so it is "
     "ignored; a rule reads only its conditions, comparisons and actions\n"
     "3 error (runs): operator \"A\": the rule of line 3 has no action, so it changes nothing\n"
     "4 error (runs): <operatorid> is not <OperatorID>: end tags are compared with their letter "
     "case, so none lists the operator begun here; write <OperatorID OID=\"...\"> ... "
     "</OperatorID>\n"},
    {"self-closing OperatorID and Rule are never appended",
     R"(<OperatorID OID="Lost"/>
        <OperatorID OID="B"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Rule RUID="2"/><C CID="2"><D>Dir</D><R>Identity</R></C></OperatorID>)",
     "B:\n  #0 d[None] r[Overlap] c[] a[] t[]\n",
     "3 error (runs): OperatorID is written as an empty-element tag, so its operator is never "
     "listed; give it an end tag\n"
     "4 error (runs): operator \"B\": the rule of line 4 has no action, so it changes nothing\n"
     "5 error (runs): Rule is written as an empty-element tag, so its rule is lost; give it an "
     "end tag\n"},
    {"white space around a keyword: skipped, the group stays open",
     "<OperatorID OID=\"A\"><Rule RUID=\"1\"><C CID=\"1\"><D> None</D><D>Esq</D>"
     "<R>\n  Overlap\n</R><R>Identity</R></C>"
     "<X AID=\"1\"><A>SOME </A><A>SOME</A><T>2</T></X></Rule></OperatorID>",
     "A:\n  #0 d[Esq] r[Identity] c[] a[SOME] t[2]\n",
     "3 error (runs): \" None\" is not a word of a condition and is skipped; write \"None\" "
     "without the white space around it\n"
     // A text is placed at the line where it ends.
     "5 error (runs): \"\n  Overlap\n\" is not a word of a condition and is skipped; write "
     "\"Overlap\" without the white space around it\n"
     "5 error (runs): \"SOME \" is not a word of an action and is skipped; write \"SOME\" "
     "without the white space around it\n"
     "5 error (runs): \"Esq\" never holds for Identity, which is undirected (neither sentence "
     "is its source or its target), so this condition never holds and its rule never fires; "
     "write None\n"},
    {"words as the group element's own text, and a comment between them",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1">None<!-- x -->Overlap</C>
          <X AID="1">SOBE<Y>1</Y></X></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[SOBE] t[1]\n", ""},
    {"lists that do not pair up refuse the rule",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>Esq</D><D>Dir</D><R>Overlap</R></C>
          <X AID="1"><A>TROCA</A><A>SOME</A><T>2</T></X></Rule></OperatorID>)",
     "A:\n",
     // Told at the rule's last line, after what led to it.
     "4 error (runs): operator \"A\": the rule of line 3 is refused: 2 direction words for 1 "
     "relation name, and 2 action words for 1 target word; it never runs\n"},
    {"None is a direction in a condition and a target in an action",
     R"(<OperatorID OID="A"><Rule RUID="1"><X AID="1"><A>SOBE</A><T>None</T></X>
          <C CID="1"><D>None</D><R>Contradiction</R></C></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Contradiction] c[] a[SOBE] t[None]\n", ""},
    {"both spellings of indirect speech close a condition; a word after it is no group's",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Indirect-speech</R></C>
          <Note>Citation</Note><C CID="2"><D>Esq</D><R>Indirect_Speech</R></C>
          <X AID="1"><A>SOBE</A><T>None</T></X></Rule></OperatorID>)",
     "A:\n  #0 d[None,Esq] r[Indirect-speech,Indirect_Speech] c[] a[SOBE] t[None]\n",
     "4 error (runs): \"Citation\" (in <Note>) is in no condition, comparison or action, so it "
     "is dropped; a rule reads words only after a CID, RID or AID attribute, and tests only the "
     "relations of the two sentences and their word counts\n"},
    {"a second OID replaces the operator, which is never listed",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Other OID="B"/><Rule RUID="2"><C CID="1"><D>Dir</D><R>Follow-up</R></C></Rule></OperatorID>)",
     "B:\n  #0 d[Dir] r[Follow-up] c[] a[] t[]\n",
     "3 error (runs): operator \"A\": the rule of line 3 has no action, so it changes nothing\n"
     "4 warning: this OID discards operator \"A\" (line 3), which has not reached its end tag\n"
     "4 error (runs): operator \"B\": the rule of line 4 has no action, so it changes nothing\n"},
    {"a second RUID discards the rule begun before it",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C>
          <Again RUID="2"/><C CID="1"><D>Dir</D><R>Follow-up</R></C></Rule></OperatorID>)",
     "A:\n  #0 d[Dir] r[Follow-up] c[] a[] t[]\n",
     "4 warning: this RUID discards the rule of line 3, which has not reached its end tag\n"
     "4 error (runs): operator \"A\": the rule of line 4 has no action, so it changes nothing\n"},
    {"two Rule end tags without a RUID between them append one rule twice",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Rule><X AID="1"><A>SOBE</A><T>None</T></X></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[SOBE] t[None]\n"
     "  #0 d[None] r[Overlap] c[] a[SOBE] t[None]\n",
     // Its words join the rule that has ended, which then stands twice and
     // has an action.
     "4 error (runs): an action (AID) outside any rule: it stands after the end tag of the "
     "rule of line 3, which takes its words all the same; move it inside that rule, before its "
     "</Rule>, or into the rule it is meant for\n"},
    {"a refused rule leaves every operator an end tag listed it in",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D></C></Rule></OperatorID>
        <OperatorID OID="B"><Rule></Rule></OperatorID>)",
     "A:\nB:\n",
     "3 error (runs): operator \"A\": the rule of line 3 is refused: 1 direction word for 0 "
     "relation names; it never runs\n"},
    {"operators of equal name are all listed, in file order",
     R"(<OperatorID OID="X"><Rule RUID="1"><C CID="1"><D>None</D><R>Summary</R></C><A AID="1"><T>SOBE</T><T>None</T></A></Rule></OperatorID>
        <OperatorID OID="Y"></OperatorID>
        <OperatorID OID="X"><Rule RUID="1"><C CID="1"><D>None</D><R>Modality</R></C><A AID="1"><T>SOBE</T><T>None</T></A></Rule></OperatorID>)",
     "X:\n  #0 d[None] r[Summary] c[] a[SOBE] t[None]\nY:\n"
     "X:\n  #1 d[None] r[Modality] c[] a[SOBE] t[None]\n",
     ""},
    {"every comparison spelling is stored; others are skipped",
     R"(<OperatorID OID="A"><Rule RUID="1"><K RID="1">Menoreigual</K><K RID="2">Maioreigual</K>
          <K RID="3">menor</K><K RID="4">MaiorIgual</K><K RID="5">Maior</K>
          <X AID="1"><A>TROCA</A><T>None</T></X></Rule></OperatorID>)",
     "A:\n  #0 d[] r[] c[Menoreigual,Maioreigual,MaiorIgual,Maior] a[TROCA] t[None]\n",
     "4 error (runs): \"menor\" is not a comparison word and is skipped: the comparison (RID) "
     "of line 4 tests nothing; did you mean \"Menor\"?\n"
     "5 warning: operator \"A\": the rule of line 3 has no condition, only a comparison, so its "
     "actions (TROCA) run on every pair whose word counts compare so, related or not\n"},
    {"events before anything can receive them are ignored",
     R"(<Stray><C CID="1"><D>Esq</D></C><Rule></Rule><OperatorID></OperatorID></Stray>
        <OperatorID OID="A"><Rule RUID="1"><R>Overlap</R></Rule></OperatorID>)",
     "A:\n",
     "3 error (runs): a condition (CID) outside any rule: its words are dropped; put it inside a "
     "<Rule RUID=\"...\"> element\n"
     "4 error (runs): operator \"A\": the rule of line 4 is refused: 0 direction words for 1 "
     "relation name; it never runs\n"},
    {"names are converted to the code page", "<OperatorID OID=\"Evolução\"></OperatorID>",
     "Evolu\xE7\xE3o:\n", ""},
};

// Each case starts with a fresh directory, list and findings vector, so nothing carries over to
// the next. The expectations do not stop the loop, and the trace names the case that failed.
TEST(OperatorLoader, ReadsTheFileEventByEvent) {
  for (const LoaderCase& c : kCases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file("operatorsv.xml", document(c.body));
    OperatorList list;
    std::vector<OperatorFinding> findings;
    // The status is ok even for cases whose findings are errors: a refused rule or a skipped word
    // is a finding, while a failed status is kept for a file that cannot be opened or parsed to
    // its end.
    EXPECT_TRUE(load_operator_file("operatorsv.xml", list, &findings).ok());
    EXPECT_EQ(described(list), c.operators);
    EXPECT_EQ(listed(findings), c.findings);
  }
}

// The file is read for the menu and again for every cluster: its author
// hears of a bad rule once.
TEST(OperatorLoader, TellsARunOfABadRuleOnce) {
  // The rule has one action word and no target word, so each load refuses it. The findings cases
  // show such a refusal as an error, but a run reports it as a warning and goes on.
  test::TempDir dir;
  test::write_file("operatorsv.xml",
                   document("<OperatorID OID=\"Uma vez\"><Rule RUID=\"1\"><A AID=\"1\">"
                            "<W>SOBE</W></A></Rule></OperatorID>"));
  // One Diagnostics object is shared by the three loads, while the list is new each time. The
  // repeated warning can therefore be dropped only by what outlives a single load, and the loads
  // themselves must still succeed.
  Diagnostics diagnostics;
  for (int k = 0; k < 3; ++k) {
    OperatorList list;
    EXPECT_TRUE(OperatorLoader(list, diagnostics).ok());
  }
  EXPECT_EQ(diagnostics.text(),
            "operatorsv.xml:3: warning: operator \"Uma vez\": the rule of line 3 is refused: 1 "
            "action word for 0 target words; it never runs\n");
}

TEST(OperatorLoader, AppendsToTheListItIsGiven) {
  test::TempDir dir;
  test::write_file("operatorsv.xml", document("<OperatorID OID=\"B\"></OperatorID>"));
  // The list starts with an operator that came from no file. After the load it must still stand
  // first, with B behind it: the loader adds to the list and does not clear it, so a caller
  // wanting only the file's operators must pass an empty one.
  OperatorList list{std::make_shared<Operator_CST>()};
  list[0]->name = "A";
  Diagnostics diagnostics;
  ASSERT_TRUE(OperatorLoader(list, diagnostics).ok());
  EXPECT_EQ(described(list), "A:\nB:\n");
}

// What stands under the name operatorsv.xml when the loader opens it: nothing, a directory or a
// regular file.
enum class Path { kMissing, kFolder, kFile };

// Each case is loaded twice, because the failure reaches its reader by two routes: the returned
// status for a run, and the last finding for a caller that collects findings.
TEST(OperatorLoader, UnreadableOrMalformedFileIsReportedWithTheOperatorsBeforeIt) {
  // An empty message or last_finding is a marker, not an expected empty text: the expectation is
  // then built from what libxml2 says about the same content. The field kept is literal, so empty
  // there means that no operator survives.
  struct FailureCase {
    const char* what;
    Path path;
    std::string content;
    std::string message;  // empty: libxml2's account of content, at its line
    std::string kept;
    std::string last_finding;  // empty: the same account
  };
  // In the broken case, </OperatorID> arrives while Rule is still open, so the parser stops there;
  // A has already reached its end tag and is kept, B has not and is lost. In the cut case the only
  // operator is still open when the text ends, so nothing is kept.
  const FailureCase cases[] = {
      {"missing", Path::kMissing, "", "'operatorsv.xml': cannot open: " + test::reason(ENOENT), "",
       "0 error: cannot open: " + test::reason(ENOENT) + "\n"},
      {"a folder", Path::kFolder, "", "'operatorsv.xml': cannot open: not a regular file", "",
       "0 error: cannot open: not a regular file\n"},
      {"broken after one operator", Path::kFile,
       // The padding puts the fault beyond the first chunk the parser reads
       // before delivering operator A.
       "<?xml version=\"1.0\"?>\n<Ops>\n<OperatorID OID=\"A\"></OperatorID>\n<!--" +
           std::string(20000, 'x') +
           " -->\n"
           "<OperatorID OID=\"B\"><Rule RUID=\"1\">\n</OperatorID>\n</Ops>\n",
       "", "A:\n", ""},
      {"cut inside an operator", Path::kFile,
       "<?xml version=\"1.0\"?>\n<Ops>\n<OperatorID OID=\"A\">\n",
       "'operatorsv.xml': line 3: the file ends before the end tag of \"OperatorID\"", "",
       "3 error: the file ends before the end tag of \"OperatorID\"\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // Writing a file one level below makes operatorsv.xml itself a directory. For kMissing neither
    // line applies and the name stays unused.
    if (c.path == Path::kFolder) test::write_file("operatorsv.xml/inside", "");
    if (c.path == Path::kFile) test::write_file("operatorsv.xml", c.content);
    OperatorList list;
    Diagnostics diagnostics;
    Status s = OperatorLoader(list, diagnostics);
    EXPECT_FALSE(s.ok());
    // Taken from the parser at run time rather than written out, so the test does not depend on
    // the wording of the libxml2 in use. It is computed for each case but used only where the
    // table leaves the text empty.
    const Status libxml2 = test::xml_failure(c.content);
    EXPECT_EQ(s.message(),
              c.message.empty() ? "'operatorsv.xml': " + libxml2.message() : c.message);
    // The run reports the failure itself; the finding is for the checker.
    EXPECT_EQ(diagnostics.text(), "");
    // A failed load does not empty the list, so a caller that wants all or nothing must look at
    // the status before using it.
    EXPECT_EQ(described(list), c.kept);
    // The second load uses its own list, since loading appends and would otherwise add to the
    // operators kept by the first.
    OperatorList again;
    std::vector<OperatorFinding> findings;
    EXPECT_FALSE(load_operator_file("operatorsv.xml", again, &findings).ok());
    // This has to be an assertion that stops the test, because back() on an empty vector is
    // undefined. Only the last finding is compared: earlier ones may concern the content read
    // before the failure.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(listed({findings.back()}),
              c.last_finding.empty()
                  ? std::to_string(libxml2.line().value_or(0)) + " error: " + libxml2.what() + "\n"
                  : c.last_finding);
  }
}

TEST(OperatorLoader, ReportsEveryRelationNameWithItsLineAndTheDocumentLine) {
  test::TempDir dir;
  test::write_file("operatorsv.xml",
                   document("<OperatorID OID=\"A\">\n"
                            "<Rule RUID=\"1\"><C CID=\"1\"><D>None</D>\n<R>Overlap</R></C>\n"
                            // Refused: two relations for one direction.
                            "<C CID=\"2\"><R>Modality</R></C><X AID=\"1\"><A>SOBE</A><T>None</T>"
                            "</X></Rule>\n"
                            "<Rule RUID=\"2\"><C CID=\"1\"><D>Dir</D><R>Overlapp</R>\n"
                            "<R>Indirect_Speech</R></C><X AID=\"1\"><A>SOBE</A><T>None</T>"
                            "</X></Rule>\n</OperatorID>"));
  OperatorList list;
  OperatorFileReport report;
  ASSERT_TRUE(load_operator_file("operatorsv.xml", list, report).ok());
  std::string uses;
  for (const RelationUse& u : report.relations) {
    uses += std::to_string(u.line) + " " + u.name + "\n";
  }
  EXPECT_EQ(uses, "5 Overlap\n6 Modality\n8 Indirect_Speech\n");
  EXPECT_EQ(report.document_line, 2);
  ASSERT_EQ(list.size(), 1u);
  // The first rule has one direction for two relations and is refused. The second stays, because
  // skipping Overlapp leaves Dir paired with Indirect_Speech.
  EXPECT_EQ(list[0]->rules.size(), 1u);
}

// Keeps the demo file in step with the loader: a word, tag or rule it complains about makes this
// test fail. The path is built from the source directory, so no temporary directory is needed.
TEST(OperatorLoader, DemoFileLoadsWithoutFindings) {
  OperatorList list;
  std::vector<OperatorFinding> findings;
  Status s =
      load_operator_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml", list, &findings);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(listed(findings), "");
  std::vector<std::string> names;
  for (const auto& op : list) names.push_back(op->name);
  EXPECT_EQ(names, (std::vector<std::string>{"General", "Contexto", "Contradicao", "Autoria",
                                             "Evolucao_Temporal", "Redundancy"}));
  for (const auto& op : list) {
    SCOPED_TRACE(op->name);
    // Comparing the two truth values checks both directions at once: General must have no rules,
    // and every other operator must have at least one.
    EXPECT_EQ(op->rules.empty(), op->name == "General");
    for (const auto& rule : op->rules) {
      EXPECT_FALSE(rule->relations.empty());
      EXPECT_FALSE(rule->actions.empty());
    }
  }
}

// --- Loaded rules at work ---------------------------------------------------

// A cluster of one-letter sentences, ranked by the general operator.
class Cluster {
 public:
  // letters[k] is sentence k + 1 of document docs[k].
  Cluster(const std::string& letters, const std::vector<int32_t>& docs) {
    // The letters must differ, since at() finds a node by its letter and would return the first
    // match. The vector docs needs an entry for each letter, as it is indexed without a check.
    // Sentence numbers start at 1 and run on across documents.
    for (size_t k = 0; k < letters.size(); ++k) {
      g.adicionar_no(static_cast<int32_t>(k + 1), docs[k], std::string(1, letters[k]));
    }
  }

  NodeId at(char letter) const { return letters::node_of(g, letter); }
  // Both ends must already be nodes. The type is stored as given, so a test can use a spelling
  // different from the rule's.
  void link(char from, char to, const std::string& type) {
    g.adicionar_aresta(at(from), at(to), type);
  }
  // Reads g.ranque as it stands, so the text reflects whatever last changed the ranking; the tests
  // call operador_geral() before they first compare it.
  std::string order() const { return letters::in_rank_order(g, g.ranque); }

  GrafoCST g{1, 3};
};

// The direction None holds whichever sentence is the source, so the rule depends on the relation
// name alone. The closing newline puts each rule on its own line, which the line checks on rules
// rely on.
std::string rule_text(const std::string& relation, const std::string& action,
                      const std::string& target) {
  return "<Rule RUID=\"r\"><Condition CID=\"1\"><Direction>None</Direction><Relation>" + relation +
         "</Relation></Condition><Action AID=\"1\"><Type>" + action + "</Type><Target>" + target +
         "</Target></Action></Rule>\n";
}

// Loads the file's only operator.
std::shared_ptr<Operator_CST> only_operator(const std::string& body) {
  test::TempDir dir;
  test::write_file("operatorsv.xml", document(body));
  OperatorList list;
  Diagnostics diagnostics;
  // The ASSERT macros return without a value and cannot be used in a function that returns one, so
  // a failure is recorded here and the function goes on.
  EXPECT_TRUE(OperatorLoader(list, diagnostics).ok());
  EXPECT_EQ(list.size(), 1u);
  // An operator without rules stands in for a missing one, so the callers can dereference the
  // result and stop at their own check of rules.size(). The shared pointer keeps the operator
  // alive after the list is gone.
  return list.empty() ? std::make_shared<Operator_CST>() : list[0];
}

// Had the misspelt rule been kept it would hold no condition at all, and
// its SOME 2 would empty the summary below the first sentence.
TEST(OperatorLoader, AMisspeltRelationRefusesItsRuleOnlyAndTheOthersRun) {
  // Each rule has a link it could act on: A-D for Elaboration and A-E for Identity. The starting
  // order is asserted first, so a later difference comes from the operator and not from the
  // general ranking.
  Cluster c("ABCDE", {1, 1, 2, 2, 2});
  c.link('A', 'D', "Elaboration");
  c.link('A', 'E', "Identity");
  c.link('B', 'C', "Overlap");
  c.g.operador_geral();
  ASSERT_EQ(c.order(), "A B C D E");

  std::shared_ptr<Operator_CST> op =
      only_operator("<OperatorID OID=\"Misto\">\n" + rule_text("Elaboration", "SOBE", "None") +
                    rule_text("Contradicton", "SOME", "2") + rule_text("Identity", "SOME", "2") +
                    "</OperatorID>");
  ASSERT_EQ(op->rules.size(), 2u);
  EXPECT_EQ(op->rules[0]->line, 4);
  EXPECT_EQ(op->rules[1]->line, 6);
  std::vector<Firing> log;
  OperatorExecutor(op.get(), c.g, c.g.ranque, &log);
  // Elaboration with SOBE lifts D to just below A, giving A D B C E; Identity with SOME then marks
  // E, shown as a small e. A marked sentence keeps its place in the ranking.
  EXPECT_EQ(c.order(), "A D B C e");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rule, 0u);
  // The log counts positions in op->rules, not in the file: Identity is the third rule written but
  // has index 1, because the refused one takes no place.
  EXPECT_EQ(log[1].rule, 1u);
}

TEST(OperatorLoader, EachSpellingOfIndirectSpeechMatchesOnlyLinksStoredSo) {
  struct Case {
    const char* relation;
    const char* order;
  };
  // Both names are accepted by the loader, so the difference lies in the executor, which compares
  // the rule's name with the link's stored type and does not treat the two spellings as one.
  const Case cases[] = {
      {"Indirect-speech", "A D B C"},  // the corpus's spelling: D moves up below A
      {"Indirect_Speech", "A B C D"},  // the operator file's old one: nothing moves
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.relation);
    // Built anew for each case, because the executor changes the ranking and the second case must
    // start from A B C D again.
    Cluster c("ABCD", {1, 1, 2, 2});
    c.link('A', 'D', "Indirect-speech");
    c.link('B', 'C', "Overlap");
    c.g.operador_geral();
    ASSERT_EQ(c.order(), "A B C D");
    std::shared_ptr<Operator_CST> op = only_operator(
        "<OperatorID OID=\"Autoria\">" + rule_text(k.relation, "SOBE", "None") + "</OperatorID>");
    // Without this check the second case could pass for the wrong reason: a refused rule would
    // leave the order unchanged too.
    ASSERT_EQ(op->rules.size(), 1u);
    OperatorExecutor(op.get(), c.g, c.g.ranque);
    EXPECT_EQ(c.order(), k.order);
  }
}

}  // namespace
