#include "ranking/preferences.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <string>
#include <vector>

#include "files_util.h"
#include "test_util.h"

namespace {

using namespace tessela;

const std::string kCluster = "out/";

// A working folder with the given operator file (none when empty) and a
// folder for the ranking files.
void prepare(const std::string& operators) {
  test::write_file(kCluster + "keep", "");
  if (!operators.empty()) test::write_file("operatorsv.xml", operators);
}

// Runs ApplyCSmethods and writes its files; the messages in *messages.
bool apply(GrafoCST& g, const std::vector<std::string>& chosen, std::string* messages = nullptr) {
  OutputSet files;
  Diagnostics d;
  bool ok = ApplyCSmethods(g, chosen, kCluster, files, d).ok();
  ok = test::commit_in_place(files, d) && ok;
  if (messages) *messages = d.text();
  return ok;
}

// The first letters of the sentences of a ranking file, in file order.
std::string order_in(const std::string& file) {
  std::string content = test::read_file(kCluster + file);
  if (content == "<missing>") return content;
  std::string letters;
  for (size_t at = 0; (at = content.find(' ', at)) != std::string::npos;
       at = content.find('\n', at)) {
    if (!letters.empty()) letters += ' ';
    letters += content.at(++at);
  }
  return letters;
}

std::string op(const std::string& name, const std::string& relation, const std::string& action,
               const std::string& target) {
  return "<OperatorID OID=\"" + name + "\"><Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>" +
         relation + "</R></C><A AID=\"1\"><W>" + action + "</W><T>" + target +
         "</T></A></Rule></OperatorID>\n";
}

std::string file_of(const std::string& operators) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ops>\n" + operators + "</Ops>\n";
}

// A, B, C with A -Follow-up-> B -Citation-> C and a self link on A: the
// general ranking is A, B, C. Exchanging the Follow-up pair and exchanging
// the Citation pair do not commute, so the final order tells which
// operators ran and in which order.
void build(GrafoCST& g) {
  NodeId a = g.adicionar_no(1, 1, "A");
  NodeId b = g.adicionar_no(2, 1, "B");
  NodeId c = g.adicionar_no(3, 1, "C");
  g.adicionar_aresta(a, a, "Modality");
  g.adicionar_aresta(a, b, "Follow-up");
  g.adicionar_aresta(b, c, "Citation");
}

const std::string kTracing = file_of(
    op("General", "Follow-up", "SOME", "2") + op("X", "Follow-up", "TROCA", "None") +
    op("Redundancy", "Citation", "TROCA", "None") + op("redundancy", "Follow-up", "TROCA", "None"));

struct RunCase {
  std::vector<std::string> chosen;
  std::string final_order;
};

TEST(RunList, TheChosenNamesThenRedundancyOnceAndLast) {
  EXPECT_EQ(run_list({}), std::vector<std::string>{"Redundancy"});
  EXPECT_EQ(run_list({"Redundancy", "X", "Redundancy", "X", "redundancy"}),
            (std::vector<std::string>{"X", "X", "redundancy", "Redundancy"}));
}

TEST(ApplyCSmethods, RunsTheChosenOperatorsThenRedundancyOnceAndLast) {
  const RunCase cases[] = {
      {{}, "A C B"},                            // Redundancy alone
      {{"Redundancy", "X"}, "C A B"},           // X, then Redundancy
      {{"Redundancy", "Redundancy"}, "A C B"},  // once, not twice
      {{"General"}, "A C B"},                   // never run: B would be gone
      {{"redundancy"}, "C A B"},                // its own operator, in its place
      {{"X", "X"}, "A C B"},                    // twice, then Redundancy
      {{"Nenhum"}, "A C B"},                    // no such operator
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.chosen));
    test::TempDir dir;
    prepare(kTracing);
    GrafoCST g(1, 5);
    build(g);
    std::string messages;
    EXPECT_TRUE(apply(g, c.chosen, &messages));
    // The file's one doubtful place, told to every run.
    EXPECT_EQ(messages,
              "operatorsv.xml:6: warning: operator \"redundancy\" is not \"Redundancy\", the one "
              "name that runs after every preference: written so, it is a preference of the menu "
              "and runs only when chosen, and no run removes redundant sentences with it; write "
              "OID=\"Redundancy\" (a preference of its own takes a name unlike it)\n");
    EXPECT_EQ(order_in("Ranque_Inicial.txt"), "A B C");
    EXPECT_EQ(order_in("Ranque_Final.txt"), c.final_order);
  }
}

TEST(ApplyCSmethods, WritesBothRankingFilesWithoutTheMarkedEntries) {
  test::TempDir dir;
  prepare(file_of(op("Redundancy", "Citation", "SOME", "2")));
  GrafoCST g(1, 5);
  build(g);
  ASSERT_TRUE(apply(g, {"General"}));
  EXPECT_EQ(test::read_file(kCluster + "Ranque_Inicial.txt"),
            "D1_S1 A\r\n\r\nD1_S2 B\r\n\r\nD1_S3 C\r\n\r\n");
  EXPECT_EQ(test::read_file(kCluster + "Ranque_Final.txt"), "D1_S1 A\r\n\r\nD1_S2 B\r\n\r\n");
  ASSERT_EQ(g.ranque.size(), 3u);
  EXPECT_TRUE(g.ranque.marcada(2));
}

TEST(ApplyCSmethods, WithoutARedundancyOperatorOnlyTheChosenOnesRun) {
  test::TempDir dir;
  prepare(file_of(op("X", "Follow-up", "TROCA", "None")));
  GrafoCST g(1, 5);
  build(g);
  EXPECT_TRUE(apply(g, {"X"}));
  EXPECT_EQ(order_in("Ranque_Final.txt"), "B A C");
}

TEST(ApplyCSmethods, MissingOperatorFileIsAnErrorAndTheGeneralRankingStands) {
  test::TempDir dir;
  prepare("");
  GrafoCST g(1, 5);
  build(g);
  OutputSet files;
  Diagnostics d;
  const Status s = ApplyCSmethods(g, {"X"}, kCluster, files, d);
  EXPECT_EQ(s.code(), StatusCode::kCannotOpen);
  EXPECT_EQ(s.file(), "operatorsv.xml");
  EXPECT_TRUE(test::commit_in_place(files, d));
  EXPECT_EQ(order_in("Ranque_Final.txt"), "A B C");
}

TEST(ApplyCSmethods, BrokenOperatorFileStillRunsTheOperatorsBeforeTheFault) {
  test::TempDir dir;
  // The padding keeps the fault beyond what the reader parses ahead.
  const std::string broken =
      "<?xml version=\"1.0\"?>\n<Ops>\n" + op("X", "Follow-up", "TROCA", "None") + "<!--" +
      std::string(20000, 'x') + "-->\n<OperatorID OID=\"Redundancy\">\n</Ops>\n";
  prepare(broken);
  GrafoCST g(1, 5);
  build(g);
  OutputSet files;
  Diagnostics d;
  const Status s = ApplyCSmethods(g, {"X"}, kCluster, files, d);
  EXPECT_EQ(s.code(), StatusCode::kMalformed);
  EXPECT_EQ(s.line(), 6);
  EXPECT_EQ(s.message(), "'operatorsv.xml': " + test::xml_failure(broken).message());
  EXPECT_TRUE(test::commit_in_place(files, d));
  EXPECT_EQ(order_in("Ranque_Final.txt"), "B A C");
}

TEST(ApplyCSmethods, UnwritableRankingFilesAreReportedAndTheOperatorsStillRun) {
  test::TempDir dir;
  test::write_file("operatorsv.xml", file_of(op("X", "Follow-up", "TROCA", "None")));
  GrafoCST g(1, 5);
  build(g);
  std::filesystem::create_directories("c/Ranque_Inicial.txt");
  std::filesystem::create_directories("c/Ranque_Final.txt");
  OutputSet files;
  Diagnostics d;
  ASSERT_TRUE(ApplyCSmethods(g, {"X"}, "c/", files, d).ok());
  EXPECT_FALSE(test::commit_in_place(files, d));
  EXPECT_EQ(d.text(), "error: cannot create 'c/Ranque_Inicial.txt': " + test::reason(EISDIR) +
                          "\nerror: cannot create 'c/Ranque_Final.txt': " + test::reason(EISDIR) +
                          "\n");
  ASSERT_EQ(g.ranque.size(), 3u);
  EXPECT_EQ(g.node(g.ranque[0]).sentenca, "B");
}

struct DemoCase {
  const char* preference;
  const char* relation;
  int words_a;
  int words_d;
  const char* final_order;
};

std::string sentence(char letter, int words) {
  std::string s(1, letter);
  for (int i = 1; i < words; ++i) s += " w";
  return s;
}

// The project's own operator file: each preference brings the sentence
// linked to the top one by the relation it favours up below it, when the
// two compare in length as its rule asks, and Redundancy drops a sentence
// only where the relation says it repeats the other.
TEST(ApplyCSmethods, DemoOperatorsFavourTheirRelations) {
  const DemoCase cases[] = {
      {"General", "Elaboration", 1, 1, "A B C D"},
      // D is each relation's source: it elaborates on A, follows up on it...
      {"Contexto", "Elaboration", 1, 1, "A D B C"},
      {"Contexto", "Elaboration", 3, 5, "A B C D"},  // a longer detail stays below
      {"Contexto", "Historical-background", 1, 1, "A B C D"},
      {"Contexto", "Contradiction", 1, 1, "A B C D"},
      {"Contradicao", "Contradiction", 1, 1, "A D B C"},
      {"Contradicao", "Contradiction", 5, 3, "A D B C"},
      {"Contradicao", "Follow-up", 1, 1, "A B C D"},
      {"Autoria", "Attribution", 3, 5, "A D B C"},  // the longer one carries the source
      {"Autoria", "Attribution", 4, 4, "A B C D"},
      {"Autoria", "Indirect-speech", 3, 5, "A B C D"},
      {"Evolucao_Temporal", "Follow-up", 1, 1, "A D B C"},
      {"Evolucao_Temporal", "Follow-up", 3, 5, "A B C D"},
      {"General", "Identity", 4, 4, "A B C"},
      {"General", "Equivalence", 5, 3, "A B C"},  // the longer wording stays
      {"General", "Equivalence", 3, 5, "D B C"},
      {"General", "Equivalence", 4, 4, "A B C"},
      {"General", "Subsumption", 5, 3, "A B C"},  // the lower goes
      {"General", "Subsumption", 3, 5, "A B C"},
      {"General", "Overlap", 5, 3, "A B C"},  // the lower goes when no longer
      {"General", "Overlap", 4, 4, "A B C"},
      {"General", "Overlap", 3, 5, "A B C D"},
      {"Autoria", "Overlap", 3, 5, "A B C D"},  // Redundancy after the preference
  };
  for (const DemoCase& c : cases) {
    SCOPED_TRACE(std::string(c.preference) + " " + c.relation + " " + std::to_string(c.words_a) +
                 "/" + std::to_string(c.words_d));
    test::TempDir dir;
    prepare(test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
    // One relation each: all score 1 and the general ranking keeps A, B, C, D.
    GrafoCST g(1, 5);
    NodeId a = g.adicionar_no(1, 1, sentence('A', c.words_a));
    NodeId b = g.adicionar_no(1, 2, "B");
    NodeId cc = g.adicionar_no(2, 2, "C");
    NodeId d = g.adicionar_no(1, 3, sentence('D', c.words_d));
    g.adicionar_aresta(b, cc, "Modality");
    g.adicionar_aresta(d, a, c.relation);
    std::string messages;
    EXPECT_TRUE(apply(g, {c.preference}, &messages));
    EXPECT_EQ(messages, "");
    EXPECT_EQ(order_in("Ranque_Inicial.txt"), "A B C D");
    EXPECT_EQ(order_in("Ranque_Final.txt"), c.final_order);
  }
}

}  // namespace
