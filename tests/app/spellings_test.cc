// Relation types written otherwise than the counted types, in the
// spellings fixture: "subsumption" and "overlap" in small letters. By
// default they are taken but neither counted nor matched, and every program
// says so; with --canonical-types the run is the run of the corpus written
// with the counted spellings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kAnnotation = kC1 + "CST/Cluster1.xml";
const std::vector<std::string> kClusterFiles = {"Ranque_Inicial.txt", "Ranque_Final.txt",
                                                "resCluster1_TC 0.30.txt",
                                                "resCluster1v1._TC0.30.txt"};

// A copy of the fixture; with counted spellings, its annotation file
// written as the counted types are.
class Spellings {
 public:
  explicit Spellings(bool counted_spellings = false) {
    test::copy_tree(test::fixture("spellings"), dir_.path());
    if (!counted_spellings) return;
    std::string xml = read(kAnnotation);
    for (auto [from, to] : {std::pair{"TYPE=\"subsumption\"", "TYPE=\"Subsumption\""},
                            std::pair{"TYPE=\"overlap\"", "TYPE=\"Overlap\""}}) {
      xml.replace(xml.find(from), std::string(from).size(), to);
    }
    test::write_file(path() + "/" + kAnnotation, xml);
  }
  const std::string& path() const { return dir_.path(); }
  std::string read(const std::string& relative) const {
    return test::read_file(path() + "/" + relative);
  }
  test::RunResult run(const std::string& program, const std::vector<std::string>& args) const {
    return test::run_program(program, args, "", path());
  }

 private:
  test::TempDir dir_{false};
};

size_t entries(const std::string& ranking) {
  size_t n = 0;
  for (size_t at = 0; (at = ranking.find("\r\n\r\n", at)) != std::string::npos; at += 4) ++n;
  return n;
}

TEST(Spellings, ByDefaultTheyAreTakenButNeitherCountedNorMatchedAndSaidSo) {
  Spellings w;
  test::RunResult r = w.run("tessela-batch", {"--first", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tessela-batch: " + kAnnotation +
                ":10: warning: TYPE \"subsumption\" (1 relation) "
                "is spelt otherwise than \"Subsumption\": it is not counted, and rules naming "
                "\"Subsumption\" do not match it; --canonical-types reads it as \"Subsumption\"\n"
                "tessela-batch: " +
                kAnnotation +
                ":13: warning: TYPE \"overlap\" (1 relation) is "
                "spelt otherwise than \"Overlap\": it is not counted, and rules naming \"Overlap\" "
                "do not match it; --canonical-types reads it as \"Overlap\"\n");
  // "Redundancy" removes nothing: its rules name the counted spellings.
  EXPECT_EQ(entries(w.read(kC1 + "Ranque_Final.txt")), 6u);
  EXPECT_EQ(w.read(kC1 + "Ranque_Final.txt"), w.read(kC1 + "Ranque_Inicial.txt"));
  EXPECT_NE(w.read("xrel.txt").find("Subsumption 0\r\nOverlap 0\r\n"), std::string::npos);

  // The checker lists both spellings, and the conditions they escape.
  r = w.run("tessela-check", {"--corpus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out.substr(0, r.out.find("Related pairs of the corpus:")),
      kAnnotation +
          ":13: warning: TYPE \"overlap\" is spelt otherwise than the counted "
          "type \"Overlap\" in 1 relation of 1 cluster (C1: 1): rules naming \"Overlap\" do not "
          "match it and xrel.txt does not count it; tessela-batch --canonical-types reads it "
          "as \"Overlap\"\n" +
          kAnnotation +
          ":10: warning: TYPE \"subsumption\" is spelt otherwise than the "
          "counted type \"Subsumption\" in 1 relation of 1 cluster (C1: 1): rules naming "
          "\"Subsumption\" do not match it and xrel.txt does not count it; tessela-batch "
          "--canonical-types reads it as \"Subsumption\"\n"
          "operatorsv.xml:12: warning: relation \"Subsumption\" is used by no annotation of the "
          "corpus, so this condition never holds; the corpus writes \"subsumption\"\n"
          "operatorsv.xml:16: warning: relation \"Overlap\" is used by no annotation of the "
          "corpus, so this condition never holds; the corpus writes \"overlap\"\n");
}

// With --canonical-types every file is what the corpus written with the
// counted spellings gives: "Redundancy" removes the same two sentences,
// xrel.txt counts the two relations, the tag lines name the counted types.
TEST(Spellings, CanonicalTypesReadThemAsTheCountedTypes) {
  Spellings counted(true);
  test::RunResult r = counted.run("tessela-batch", {"--first", "1"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(counted.read(kC1 + "Ranque_Final.txt")), 4u);

  for (const std::string program : {"tessela-batch", "tessela"}) {
    SCOPED_TRACE(program);
    Spellings w;
    r = program == std::string("tessela")
            ? test::run_program("tessela", {"--canonical-types"}, "1\n0\n", w.path())
            : w.run("tessela-batch", {"--first", "1", "--canonical-types"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, program + ": " + kAnnotation +
                         ":10: note: TYPE \"subsumption\" (1 relation) is "
                         "read as \"Subsumption\" (--canonical-types)\n" +
                         program + ": " + kAnnotation +
                         ":13: note: TYPE \"overlap\" (1 relation) is read "
                         "as \"Overlap\" (--canonical-types)\n");
    for (const std::string& name : kClusterFiles) {
      EXPECT_EQ(w.read(kC1 + name), counted.read(kC1 + name)) << name;
    }
    EXPECT_EQ(w.read("xrel.txt"), counted.read("xrel.txt"));
    EXPECT_NE(w.read("xrel.txt").find("Subsumption 1\r\nOverlap 1\r\n"), std::string::npos);
  }
}

// The run's record says how it read the types, and the report draws the
// graph of the first run as that run read them.
TEST(Spellings, TheRunsRecordSaysHowTypesWereReadAndTheReportDoesTheSame) {
  for (bool canonical : {false, true}) {
    SCOPED_TRACE(canonical);
    Spellings w;
    std::vector<std::string> args = {"--first", "1", "--output", "runs/a"};
    if (canonical) args.push_back("--canonical-types");
    ASSERT_EQ(w.run("tessela-batch", args).status, 0);
    EXPECT_NE(w.read("runs/a/run.json")
                  .find(std::string("\"canonical_types\": ") + (canonical ? "true" : "false")),
              std::string::npos)
        << w.read("runs/a/run.json");
    test::RunResult r =
        w.run("tessela-report", {"--first", "1", "--run", "runs/a", "-o", "r.html", "--jobs", "1"});
    EXPECT_NE(
        r.err.find(kAnnotation + ":13: " + (canonical ? "note" : "warning") + ": TYPE \"overlap\""),
        std::string::npos)
        << r.err;
  }
}

}  // namespace
