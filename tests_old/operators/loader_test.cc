/*
 * Feeds small XML documents to OperatorLoader and compares a text dump of the resulting list, the
 * captured stderr and the error string with expected values. The loader takes no path, so every
 * test that calls it first creates a TempDir and writes what it needs under the fixed name
 * operatorsv.xml. One helper wraps a case body in a declaration and root element, another turns
 * the loaded list into text that also shows when two entries share one rule object. Warnings are
 * compared as whole strings, so stderr capture has to begin before the load and end after it. The
 * last test reads the demo file through load_operator_file instead.
 */
#include "operators/loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// The comma depends on whether s is still empty, not on the position, so an empty word at the
// front leaves no trace: {"", "a"} gives "a". An empty list gives "", which described shows as
// d[].
std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ",") + w;
  return s;
}

// One line per operator ("name:") and per rule ("  #k d[..] r[..] c[..]
// a[..] t[..]"), k numbering the distinct rule objects, so that a rule
// standing twice shows the same number twice.
std::string described(const OperatorList& lista) {
  // Declared outside both loops, so the numbering runs on across operators. The key is the address
  // of the rule, not its contents: two equal rules held in separate objects get two numbers.
  std::map<const OperatorRule*, int> numbers;
  std::string s;
  for (const auto& op : lista) {
    s += op->name + ":\n";
    for (const auto& rule : op->rules) {
      // The size is taken before the insertion, so the first rule gets 0 and the next new one 1.
      // For an address already in the map emplace changes nothing and it->second is the number
      // given earlier, which is how a rule appended twice prints #0 twice.
      auto [it, added] = numbers.emplace(rule.get(), static_cast<int>(numbers.size()));
      s += "  #" + std::to_string(it->second) + " d[" + joined(rule->directions) +
           "] r[" + joined(rule->relations) + "] c[" + joined(rule->comparisons) +
           "] a[" + joined(rule->actions) + "] t[" + joined(rule->targets) + "]\n";
    }
  }
  return s;
}

// The root is called Operators, and the loader compares whole element names, so its end tag closes
// no operator: the case without an OperatorID end tag still expects an empty list.
std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n" + body +
         "\n</Operators>\n";
}

// Has to stay above kCases, whose initialisers concatenate it: objects at namespace scope in one
// source file are initialised in the order of their definitions.
const std::string kWarning = "tessela: warning: 'operatorsv.xml': ";

// The body goes through document(), operators is the text described() has to give, and warnings is
// the whole of stderr, so an empty string demands silence.
struct LoaderCase {
  const char* what;
  std::string body;
  std::string operators;
  std::string warnings;
};

// Beginnings come from attributes, whatever element carries them (Other with an OID, Again with a
// RUID), while appending happens at end tags named Rule, OperatorID or OperaratorID. Take the case
// with two Rule end tags: the second Rule has no RUID, so SOBE and None go into rule 1, and the
// second end tag appends that same object again. Both printed lines are #0 and both show the
// action, although it was read after the first append.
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
     "", ""},
    {"OperaratorID closes an operator too; element names are case-sensitive",
     R"(<OperaratorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C><rule></rule></Rule></OperaratorID>
        <operatorid OID="B"></operatorid>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[] t[]\n", ""},
    {"self-closing OperatorID and Rule are never appended",
     R"(<OperatorID OID="Lost"/>
        <OperatorID OID="B"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Rule RUID="2"/><C CID="2"><D>Dir</D><R>Identity</R></C></OperatorID>)",
     "B:\n  #0 d[None] r[Overlap] c[] a[] t[]\n", ""},
    {"white space around a keyword: skipped, the group stays open",
     "<OperatorID OID=\"A\"><Rule RUID=\"1\"><C CID=\"1\"><D> None</D><D>Esq</D>"
     "<R>\n  Overlap\n</R><R>Identity</R></C>"
     "<X AID=\"1\"><A>SOME </A><A>SOME</A><T>2</T></X></Rule></OperatorID>",
     "A:\n  #0 d[Esq] r[Identity] c[] a[SOME] t[2]\n", ""},
    {"words as the group element's own text, and a comment between them",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1">None<!-- x -->Overlap</C>
          <X AID="1">SOBE<Y>1</Y></X></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[SOBE] t[1]\n", ""},
    {"two direction words and two action words are all stored, with a warning",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>Esq</D><D>Dir</D><R>Overlap</R></C>
          <X AID="1"><A>TROCA</A><A>SOME</A><T>2</T></X></Rule></OperatorID>)",
     "A:\n  #0 d[Esq,Dir] r[Overlap] c[] a[TROCA,SOME] t[2]\n",
     kWarning + "operator \"A\", rule 1: 2 direction words for 1 relation name\n" +
         kWarning + "operator \"A\", rule 1: 2 action words for 1 target word\n"},
    {"None is a direction in a condition and a target in an action",
     R"(<OperatorID OID="A"><Rule RUID="1"><X AID="1"><A>SOBE</A><T>None</T></X>
          <C CID="1"><D>None</D><R>Contradiction</R></C></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Contradiction] c[] a[SOBE] t[None]\n", ""},
    {"Indirect-speech is no keyword: the condition stays open for the next name",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Indirect-speech</R></C>
          <Note>Citation</Note><C CID="2"><D>Esq</D><R>Indirect_Speech</R></C></Rule></OperatorID>)",
     "A:\n  #0 d[None,Esq] r[Citation,Indirect_Speech] c[] a[] t[]\n", ""},
    {"a second OID replaces the operator, which is never listed",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Other OID="B"/><Rule RUID="2"><C CID="1"><D>Dir</D><R>Follow-up</R></C></Rule></OperatorID>)",
     "B:\n  #0 d[Dir] r[Follow-up] c[] a[] t[]\n", ""},
    {"a second RUID discards the rule begun before it",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C>
          <Again RUID="2"/><C CID="1"><D>Dir</D><R>Follow-up</R></C></Rule></OperatorID>)",
     "A:\n  #0 d[Dir] r[Follow-up] c[] a[] t[]\n", ""},
    {"two Rule end tags without a RUID between them append one rule twice",
     R"(<OperatorID OID="A"><Rule RUID="1"><C CID="1"><D>None</D><R>Overlap</R></C></Rule>
          <Rule><X AID="1"><A>SOBE</A><T>None</T></X></Rule></OperatorID>)",
     "A:\n  #0 d[None] r[Overlap] c[] a[SOBE] t[None]\n"
     "  #0 d[None] r[Overlap] c[] a[SOBE] t[None]\n",
     ""},
    {"operators of equal name are all listed, in file order",
     R"(<OperatorID OID="X"><Rule RUID="1"><C CID="1"><D>None</D><R>Summary</R></C></Rule></OperatorID>
        <OperatorID OID="Y"></OperatorID>
        <OperatorID OID="X"><Rule RUID="1"><C CID="1"><D>None</D><R>Modality</R></C></Rule></OperatorID>)",
     "X:\n  #0 d[None] r[Summary] c[] a[] t[]\nY:\nX:\n  #1 d[None] r[Modality] c[] a[] t[]\n", ""},
    {"every comparison spelling is stored; others are skipped",
     R"(<OperatorID OID="A"><Rule RUID="1"><K RID="1">Menoreigual</K><K RID="2">Maioreigual</K>
          <K RID="3">menor</K><K RID="4">MaiorIgual</K><K RID="5">Maior</K></Rule></OperatorID>)",
     "A:\n  #0 d[] r[] c[Menoreigual,Maioreigual,MaiorIgual,Maior] a[] t[]\n", ""},
    {"events before anything can receive them are ignored",
     R"(<Stray><C CID="1"><D>Esq</D></C><Rule></Rule><OperatorID></OperatorID></Stray>
        <OperatorID OID="A"><Rule RUID="1"><R>Overlap</R></Rule></OperatorID>)",
     "A:\n  #0 d[] r[Overlap] c[] a[] t[]\n",
     kWarning + "operator \"A\", rule 1: 0 direction words for 1 relation name\n"},
    {"names are converted to the code page",
     "<OperatorID OID=\"Evolução\"></OperatorID>", "Evolu\xE7\xE3o:\n", ""},
};

TEST(OperatorLoader, ReadsTheFileEventByEvent) {
  for (const LoaderCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Created anew for each case and before the write, because write_file and the loader both use
    // a bare relative name.
    test::TempDir dir;
    test::write_file("operatorsv.xml", document(c.body));
    OperatorList lista;
    // A non-empty start value lets the last check notice a loader that writes to the error string
    // on success, even one that merely clears it.
    std::string erro = "untouched";
    // GoogleTest allows one stderr capture at a time, so each round has to reach GetCapturedStderr
    // before the next begins. The load is therefore checked with EXPECT_TRUE, which carries on
    // after a failure.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(OperatorLoader(lista, &erro));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings);
    EXPECT_EQ(described(lista), c.operators);
    EXPECT_EQ(erro, "untouched");
  }
}

// The file is read for the menu and again for every cluster: its author
// hears of a bad rule once.
TEST(OperatorLoader, WarnsOfABadRuleOncePerRun) {
  // The record of warnings already given outlasts a single call, so it is shared by the tests of
  // one process. The warning texts expected in this file all differ; a new case repeating one of
  // them might wait for output that an earlier case has used up.
  test::TempDir dir;
  test::write_file("operatorsv.xml",
                   document("<OperatorID OID=\"Uma vez\"><Rule RUID=\"1\"><A AID=\"1\">"
                            "<W>SOBE</W></A></Rule></OperatorID>"));
  testing::internal::CaptureStderr();
  // All three loads fall into one capture, each with a list of its own. Comparing the total with a
  // single line shows that the second and third load print nothing.
  for (int k = 0; k < 3; ++k) {
    OperatorList lista;
    EXPECT_TRUE(OperatorLoader(lista));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            kWarning + "operator \"Uma vez\", rule 1: 1 action word for 0 target words\n");
}

TEST(OperatorLoader, AppendsToTheListItIsGiven) {
  test::TempDir dir;
  test::write_file("operatorsv.xml", document("<OperatorID OID=\"B\"></OperatorID>"));
  // The list starts with one operator, so a loader that cleared it or inserted at the front would
  // not give A before B.
  OperatorList lista{std::make_shared<Operator_CST>()};
  lista[0]->name = "A";
  ASSERT_TRUE(OperatorLoader(lista));
  EXPECT_EQ(described(lista), "A:\nB:\n");
}

// kMissing creates nothing, kFolder puts a directory where the file should be, and kFile writes
// the content of the case.
enum class Path { kMissing, kFolder, kFile };

// The message is the text handed back through the error pointer, without the "tessela:" prefix of
// printed warnings. The kept text is the dump of the list after the failed load: operators
// finished before the fault stay in it.
struct FailureCase {
  const char* what;
  Path path;
  std::string content;
  std::string message;
  std::string kept;
};

TEST(OperatorLoader, UnreadableOrMalformedFileIsReportedWithTheOperatorsBeforeIt) {
  const FailureCase cases[] = {
      {"missing", Path::kMissing, "",
       "'operatorsv.xml': cannot open: No such file or directory", ""},
      {"a folder", Path::kFolder, "", "'operatorsv.xml': cannot open: not a regular file", ""},
      {"broken after one operator", Path::kFile,
       // The reader parses ahead of the events it gives; the padding puts
       // the fault beyond what it reads before delivering operator A.
       "<?xml version=\"1.0\"?>\n<Ops>\n<OperatorID OID=\"A\"></OperatorID>\n<!--" +
           std::string(20000, 'x') + " -->\n"
           "<OperatorID OID=\"B\"><Rule RUID=\"1\">\n</OperatorID>\n</Ops>\n",
       "'operatorsv.xml': line 6: Opening and ending tag mismatch: Rule line 5 and "
       "OperatorID",
       "A:\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // Writing a file below operatorsv.xml makes that name a directory, which has to be refused
    // with its own message.
    if (c.path == Path::kFolder) test::write_file("operatorsv.xml/inside", "");
    if (c.path == Path::kFile) test::write_file("operatorsv.xml", c.content);
    OperatorList lista;
    std::string erro;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OperatorLoader(lista, &erro));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(erro, c.message);
    EXPECT_EQ(described(lista), c.kept);
  }
}

TEST(OperatorLoader, DemoFileLoadsWithoutWarnings) {
  OperatorList lista;
  std::string erro;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(load_operator_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml",
                                 lista, &erro))
      << erro;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<std::string> names;
  for (const auto& op : lista) names.push_back(op->name);
  // Comparing whole vectors fixes the file order too, and a missing or additional operator fails
  // as well.
  EXPECT_EQ(names, (std::vector<std::string>{"General", "Contexto", "Contradicao", "Autoria",
                                             "Evolucao_Temporal", "Redundancy"}));
  for (const auto& op : lista) {
    SCOPED_TRACE(op->name);
    // Comparing two booleans checks both directions: General must have no rules, and every other
    // operator must have at least one.
    EXPECT_EQ(op->rules.empty(), op->name == "General");
    for (const auto& rule : op->rules) {
      EXPECT_FALSE(rule->relations.empty());
      EXPECT_FALSE(rule->actions.empty());
    }
  }
}

}  // namespace
