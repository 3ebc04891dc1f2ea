// What the end-to-end tests of tessela and tessela-batch share: a temporary
// copy of the fixture working folder with the e2e operator file, the
// sentences of the fixture clusters, and the formats of the files the
// programs write, stated here so that each test lists only which sentences
// it expects where.
#ifndef TESSELA_TESTS_APP_E2E_UTIL_H_
#define TESSELA_TESTS_APP_E2E_UTIL_H_

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "graph/relation_types.h"
#include "test_util.h"

namespace e2e {

// A copy of tests/fixtures/work with tests/fixtures/e2e/operatorsv.xml; the
// test process itself stays where it is, the programs run in path().
class WorkFolder {
 public:
  WorkFolder() {
    test::copy_tree(test::fixture("work"), dir_.path());
    test::copy_tree(test::fixture("e2e"), dir_.path());
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& relative) const { return path() + "/" + relative; }
  std::string cluster_file(int cluster, const std::string& name) const {
    return file("corpus/Lumenar 3.0/C" + std::to_string(cluster) + "/" + name);
  }
  std::string read(const std::string& relative) const { return test::read_file(file(relative)); }
  std::string read_cluster(int cluster, const std::string& name) const {
    return test::read_file(cluster_file(cluster, name));
  }

 private:
  test::TempDir dir_{false};
};

// A sentence of the fixture corpus: cluster, document, sentence number.
struct S {
  int c, d, s;
};

// The segmented texts of the fixture clusters, Latin-1 bytes.
inline std::string text(S x) {
  struct Entry {
    S at;
    const char* text;
  };
  static const Entry kTexts[] = {
      {{1, 1, 1},
       "Um terremoto de magnitude 7,2 atingiu a regi\xE3o central do Chile nesta ter\xE7"
       "a-feira."},
      {{1, 1, 2}, "Pelo menos 40 pessoas morreram, segundo o governo."},
      {{1, 1, 4}, "O presidente disse que a ajuda chegar\xE1 em breve."},
      {{1, 1, 5}, "As escolas ficar\xE3o fechadas at\xE9 segunda-feira."},
      {{1, 1, 6}, "Segundo a ag\xEAncia, o \xEDndice foi <maior> que o de 2010."},
      {{1, 2, 1},
       "Um tremor de 7,2 graus sacudiu o centro do Chile na ter\xE7"
       "a."},
      {{1, 2, 2}, "O n\xFAmero de mortos chegou a 40."},
      {{1, 2, 3}, "\"A ajuda chegar\xE1 logo\", afirmou o presidente."},
      {{1, 2, 4},
       "Milhares de casas foram destru\xED"
       "das."},
      {{1, 2, 5}, "O aeroporto de Santiago foi fechado."},
      {{1, 3, 1}, "Terremoto no Chile deixa 40 mortos."},
      {{1, 3, 2}, "O governo decretou estado de emerg\xEAncia."},
      {{1, 3, 3}, "A magnitude foi de 7,2."},
      {{1, 3, 4}, "Houve r\xE9plicas durante a noite."},
      {{2, 3, 1}, "Chuvas fortes alagaram S\xE3o Paulo."},
      {{2, 3, 2}, "O tr\xE2nsito parou na marginal."},
      {{2, 4, 1}, "A cidade de S\xE3o Paulo ficou alagada."},
      {{2, 4, 2}, "Houve congestionamento na marginal."},
      {{2, 5, 1}, "A Defesa Civil emitiu um alerta."},
  };
  for (const Entry& e : kTexts) {
    if (e.at.c == x.c && e.at.d == x.d && e.at.s == x.s) return e.text;
  }
  ADD_FAILURE() << "no fixture sentence C" << x.c << " D" << x.d << " S" << x.s;
  return "";
}

// Each line followed by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A ranking file: "D<d>_S<s> <text>" and an empty line per entry.
inline std::string ranking(int cluster, std::initializer_list<std::array<int, 2>> entries) {
  std::vector<std::string> lines;
  for (const auto& [d, s] : entries) {
    lines.push_back("D" + std::to_string(d) + "_S" + std::to_string(s) + " " +
                    text({cluster, d, s}));
    lines.push_back("");
  }
  return crlf(lines);
}

// A summary sentence with its tag line.
struct Tagged {
  std::string tag;
  S at;
};

inline std::string annotated(const std::vector<Tagged>& entries) {
  std::vector<std::string> lines;
  for (const Tagged& e : entries) {
    lines.push_back(e.tag);
    lines.push_back(text(e.at));
  }
  return crlf(lines);
}

inline std::string plain(const std::vector<Tagged>& entries) {
  std::vector<std::string> lines;
  for (const Tagged& e : entries) lines.push_back(text(e.at));
  return crlf(lines);
}

// "xrel.txt" with the 14 counts in its order.
inline std::string xrel(const std::array<int, 14>& counts) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < counts.size(); ++i) {
    lines.push_back(std::string(tessela::kRelationTypes[i].name) + " " + std::to_string(counts[i]));
  }
  return crlf(lines);
}

// The counts of fixture cluster 1: its Overlap twice, the TYPE of its
// empty-element R (Historical-background), no "Indirect_Speech", no
// accented type and no Citation from the DTD default; cluster 2 counts
// only its Elaboration ("overlap" and "follow-up" are small-letter names).
inline constexpr std::array<int, 14> kCountsC1 = {1, 0, 1, 2, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
inline constexpr std::array<int, 14> kCountsC2 = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::array<int, 14> kNoCounts = {};

inline std::array<int, 14> sum(const std::array<int, 14>& a, const std::array<int, 14>& b) {
  std::array<int, 14> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] + b[i];
  return out;
}

// The warnings of every run that loads fixture cluster 1 (or 2): relation
// types it takes but does not count, told once per file; the other
// spellings of counted types at the end of the file.
inline std::string type_warnings(const std::string& program, int cluster) {
  const std::string file = "corpus/Lumenar 3.0/C" + std::to_string(cluster) + "/CST/Cluster" +
                           std::to_string(cluster) + ".xml";
  auto unknown = [&](int line, const std::string& type) {
    return program + ": " + file + ":" + std::to_string(line) + ": warning: TYPE \"" + type +
           "\" is none of the 14 counted relation types; its relations are taken but not "
           "counted\n";
  };
  auto spelling = [&](int line, const std::string& type, const std::string& counted) {
    return program + ": " + file + ":" + std::to_string(line) + ": warning: TYPE \"" + type +
           "\" (1 relation) is spelt otherwise than \"" + counted +
           "\": it is not counted, and rules naming \"" + counted +
           "\" do not match it; --canonical-types reads it as \"" + counted + "\"\n";
  };
  if (cluster == 1) {
    return unknown(58, "Elabora\xC3\xA7\xC3\xA3o") +
           spelling(39, "Indirect_Speech", "Indirect-speech");
  }
  return spelling(13, "overlap", "Overlap") + spelling(16, "follow-up", "Follow-up");
}

inline const std::string kPathLineC1 = "corpus/Lumenar 3.0/C1/CST/Cluster1.xml\n";
inline const std::string kPathLineC2 = "corpus/Lumenar 3.0/C2/CST/Cluster2.xml\n";

// The files of cluster 1 when only "Redundancy" runs (the general choice):
// it removes D2 S1 (Overlap with D1 S1), D3 S4 (Identity with D1 S1) and
// D1 S4 (Indirect_Speech to the shorter D2 S3). The window, 13 + 8 + 9
// words, ends with the removed D1 S4.
inline std::string c1_initial_ranking() {
  return ranking(1, {{1, 1},
                     {1, 2},
                     {1, 4},
                     {2, 1},
                     {2, 2},
                     {2, 3},
                     {2, 5},
                     {2, 4},
                     {3, 1},
                     {1, 5},
                     {1, 6},
                     {3, 3},
                     {3, 4},
                     {3, 2}});
}
inline std::string c1_redundancy_ranking() {
  return ranking(
      1, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 5}, {2, 4}, {3, 1}, {1, 5}, {1, 6}, {3, 3}, {3, 2}});
}
inline const std::vector<Tagged> kC1RedundancySummary = {{"<S1_D1>", {1, 1, 1}},
                                                         {"<S2_D1>", {1, 1, 2}}};

// The files of cluster 1 with "Contexto": D3 S1, which summarizes D1 S2, is
// lifted right below it and into the window, where the two note each other.
inline std::string c1_contexto_ranking() {
  return ranking(
      1, {{1, 1}, {1, 2}, {3, 1}, {2, 2}, {2, 3}, {2, 5}, {2, 4}, {1, 5}, {1, 6}, {3, 3}, {3, 2}});
}
inline const std::vector<Tagged> kC1ContextoSummary = {{"<S1_D1>", {1, 1, 1}},
                                                       {"<S2_D1:S1_D3(Summary)>", {1, 1, 2}},
                                                       {"<S1_D3:S2_D1(Summary)>", {1, 3, 1}}};

// Cluster 2, where nothing is redundant: budget 3 (longest document 11
// words), window 5 + 5 + 7; the "follow-up" of D3 S2 goes to D4 S2, outside
// the window, so only the "overlap" pair is noted.
inline std::string c2_ranking() { return ranking(2, {{3, 1}, {3, 2}, {4, 1}, {4, 2}, {5, 1}}); }
inline const std::vector<Tagged> kC2Summary = {{"<S1_D3:S1_D4(overlap)>", {2, 3, 1}},
                                               {"<S2_D3>", {2, 3, 2}},
                                               {"<S1_D4:S1_D3(overlap)>", {2, 4, 1}}};

inline const char kAnnotatedC1[] = "resCluster1_TC 0.30.txt";
inline const char kPlainC1[] = "resCluster1v1._TC0.30.txt";
inline const char kAnnotatedC2[] = "resCluster2_TC 0.30.txt";
inline const char kPlainC2[] = "resCluster2v1._TC0.30.txt";

// Checks the four files of a cluster's summary run.
inline void expect_cluster_files(const WorkFolder& w, int cluster, const std::string& initial,
                                 const std::string& final_ranking,
                                 const std::vector<Tagged>& summary) {
  SCOPED_TRACE("cluster " + std::to_string(cluster));
  const std::string n = std::to_string(cluster);
  EXPECT_EQ(w.read_cluster(cluster, "Ranque_Inicial.txt"), initial);
  EXPECT_EQ(w.read_cluster(cluster, "Ranque_Final.txt"), final_ranking);
  EXPECT_EQ(w.read_cluster(cluster, "resCluster" + n + "_TC 0.30.txt"), annotated(summary));
  EXPECT_EQ(w.read_cluster(cluster, "resCluster" + n + "v1._TC0.30.txt"), plain(summary));
}

}  // namespace e2e

#endif  // TESSELA_TESTS_APP_E2E_UTIL_H_
