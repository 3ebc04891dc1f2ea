// Faults of the input and of the file system, met by the programs as
// processes: each ends with a message that names the file or the value at
// fault, goes on with what it can still do, and reports failure in its exit
// status.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kC2 = "corpus/Lumenar 3.0/C2/";
const std::string kAnnotation1 = kC1 + "CST/Cluster1.xml";
const std::string kTexts1 = kC1 + "Textos-fonte segmentados/";
const std::string kOutputs[] = {"Ranque_Inicial.txt", "Ranque_Final.txt",
                                "resCluster1_TC 0.30.txt",
                                "resCluster1v1._TC0.30.txt"};

// One operator besides "General": it removes the lower of two sentences
// that say the same.
const char kOperators[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Operators>
  <OperatorID OID="General">
  </OperatorID>
  <OperatorID OID="Redundancy">
    <Rule RUID="1">
      <Condition CID="1"><Direction>None</Direction><Relation>Identity</Relation></Condition>
      <Action AID="1"><Type>SOME</Type><Target>2</Target></Action>
    </Rule>
  </OperatorID>
</Operators>
)";

// The fixture working folder, copied, with the operator file.
class Fault : public testing::Test {
 protected:
  Fault() {
    test::copy_tree(test::fixture("work"), dir_.path());
    put("operatorsv.xml", kOperators);
  }

  std::string at(const std::string& relative) const {
    return dir_.path() + "/" + relative;
  }
  void put(const std::string& relative, const std::string& bytes) const {
    test::write_file(at(relative), bytes);
  }
  std::string get(const std::string& relative) const {
    return test::read_file(at(relative));
  }

  // Clusters 1 and 2 in one run, so that what follows a fault shows.
  test::RunResult batch() const {
    return test::run_program("tessela-batch", {"--first", "1", "--last", "2"}, "",
                             dir_.path());
  }

  // The fixture's own Cluster1.xml, cut just before the first occurrence of
  // `mark` plus `keep` bytes of it.
  std::string fixture_cut(const std::string& mark, size_t keep) const {
    const std::string whole = get(kAnnotation1);
    size_t at = whole.find(mark);
    EXPECT_NE(at, std::string::npos) << mark;
    return whole.substr(0, at + keep);
  }

  test::TempDir dir_{false};
};

const char kAnnotationHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CSTRelations>\n"
    "<R SDID=\"D1_C1_Folha.txt\" SSENT=\"1\" TDID=\"D2_C1_Estadao.txt\" TSENT=\"1\" "
    "TYPE=\"Overlap\"></R>\n";

// An annotation file: one good relation on line 3, then `rest`.
std::string annotation(const std::string& rest) {
  return kAnnotationHead + rest + "</CSTRelations>\n";
}

// The ranking file of a cluster whose one relation is the good one above.
const char kGoodRanking[] =
    "D1_S1 Um terremoto de magnitude 7,2 atingiu a regi\xe3o central do Chile "
    "nesta ter\xe7" "a-feira.\r\n\r\n"
    "D2_S1 Um tremor de 7,2 graus sacudiu o centro do Chile na ter\xe7" "a.\r\n\r\n";

// The files of cluster 2, which every run below still writes whole.
void expect_cluster2_written(const std::string& folder) {
  for (const char* name : {"Ranque_Inicial.txt", "Ranque_Final.txt",
                           "resCluster2_TC 0.30.txt", "resCluster2v1._TC0.30.txt"}) {
    EXPECT_TRUE(test::exists(folder + "/" + kC2 + name)) << name;
  }
}

TEST_F(Fault, OutputFileThatCannotBeCreatedIsNamedAndTheRunGoesOn) {
  // A folder where each output file should go: a portable fault, where a
  // read-only folder stops nobody running as root.
  for (const std::string& name : kOutputs) fs::create_directory(at(kC1 + name));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kAnnotation1 + "\n" + kC2 + "CST/Cluster2.xml\n");
  std::string expected;
  for (const std::string& name : kOutputs) {
    expected += "tessela-batch: error: cannot create '" + kC1 + name +
                "': Is a directory\n";
  }
  EXPECT_EQ(r.err, expected);
  expect_cluster2_written(dir_.path());
  // Both clusters count.
  EXPECT_NE(get("xrel.txt").find("Elaboration 2\r\n"), std::string::npos) << get("xrel.txt");
}

TEST_F(Fault, ReadOnlyClusterFolderIsNamedAndTheRunGoesOn) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_EQ(chmod(at(kC1).c_str(), 0555), 0);
  test::RunResult r = batch();
  chmod(at(kC1).c_str(), 0755);
  EXPECT_EQ(r.status, 1);
  std::string expected;
  for (const std::string& name : kOutputs) {
    expected += "tessela-batch: error: cannot create '" + kC1 + name +
                "': Permission denied\n";
  }
  EXPECT_EQ(r.err, expected);
  expect_cluster2_written(dir_.path());
}

TEST_F(Fault, MissingCorpusRootMakesEveryPathRelativeToTheWorkingFolder) {
  fs::remove(at("Corpus_root_folder.txt"));
  fs::rename(at("corpus/Lumenar 3.0"), at("Lumenar 3.0"));
  test::RunResult r = test::run_program("tessela", {}, "1\n0\n", dir_.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string line = "Lumenar 3.0/C1/CST/Cluster1.xml\n";
  ASSERT_GE(r.out.size(), line.size());
  EXPECT_EQ(r.out.substr(r.out.size() - line.size()), line);
  for (const std::string& name : kOutputs) {
    EXPECT_TRUE(test::exists(at("Lumenar 3.0/C1/" + name))) << name;
  }
}

TEST_F(Fault, TruncatedAnnotationFileIsRefusedWithItsLineAndSkipped) {
  struct Case {
    const char* where;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"inside a start tag", fixture_cut("SSENT=\"6\"", 9),
       "line 44: attributes construct error"},
      {"inside an element", fixture_cut("JUDGE=\"Bruno\"/>", 15),
       "line 33: the file ends before the end tag of \"R\""},
      {"inside an attribute value", fixture_cut("TYPE=\"Identity", 10),
       "line 55: AttValue: ' expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    put(kAnnotation1, c.bytes);
    test::RunResult r = batch();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessela-batch: error: '" + kAnnotation1 + "': " + c.message + "\n");
    EXPECT_FALSE(test::exists(at(kC1 + "Ranque_Inicial.txt")));
    expect_cluster2_written(dir_.path());
    // Only cluster 2 counts.
    EXPECT_NE(get("xrel.txt").find("Elaboration 1\r\n"), std::string::npos) << get("xrel.txt");
  }
}

// Ten levels of ten references to the level below: a billion "lol"s once
// expanded.
std::string billion_laughs(const std::string& use_in_content,
                           const std::string& use_in_type) {
  std::string dtd = "<!DOCTYPE CST [\n<!ENTITY lol0 \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    dtd += "<!ENTITY lol" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&lol" + std::to_string(level - 1) + ";";
    dtd += "\">\n";
  }
  dtd += "]>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + dtd +
         "<CSTRelations>\n"
         "<R SDID=\"D1_C1_Folha.txt\" SSENT=\"2\" TDID=\"D2_C1_Estadao.txt\" TSENT=\"2\" TYPE=\"" +
         use_in_type + "\">" + use_in_content + "</R>\n</CSTRelations>\n";
}

TEST_F(Fault, BillionLaughsIsRefusedByTheParserLimits) {
  struct Case {
    const char* where;
    std::string bytes;
    std::string message;
  };
  // In content libxml2 reports the line inside the entity's own text.
  const Case cases[] = {
      {"in content", billion_laughs("&lol9;", "Overlap"),
       "line 1: Detected an entity reference loop"},
      {"in an attribute value", billion_laughs("", "&lol9;"),
       "line 15: Detected an entity reference loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    put(kAnnotation1, c.bytes);
    auto start = std::chrono::steady_clock::now();
    test::RunResult r = batch();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    RecordProperty(std::string("seconds ") + c.where, std::to_string(took.count()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessela-batch: error: '" + kAnnotation1 + "': " + c.message + "\n");
    expect_cluster2_written(dir_.path());
  }
}

TEST_F(Fault, SegmentedTextThatIsAFolderRefusesItsRelation) {
  fs::create_directory(at(kTexts1 + "D3_C1_Pasta.txt"));
  put(kAnnotation1,
      annotation("<R SDID=\"D3_C1_Pasta.txt\" SSENT=\"1\" TDID=\"D1_C1_Folha.txt\" "
                 "TSENT=\"2\" TYPE=\"Elaboration\"></R>\n"));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tessela-batch: warning: '" + kAnnotation1 +
                       "': line 4: relation refused: SDID \"D3_C1_Pasta.txt\": "
                       "cannot read '" + kTexts1 + "D3_C1_Pasta.txt': not a regular file\n");
  EXPECT_EQ(get(kC1 + "Ranque_Inicial.txt"), kGoodRanking);
}

TEST_F(Fault, IdentifierThatLeavesTheTextsFolderIsRefused) {
  // Each target is a good text of document 3, so that a node built from it
  // would show in the ranking.
  const std::string bait = "Esta frase esta fora dos textos segmentados.\n";
  put(kC1 + "D3_fora.txt", bait);
  put("corpus/D3_fora.txt", bait);
  put("D3_fora.txt", bait);
  const std::string ids[] = {
      "../D3_fora.txt",
      "..\\D3_fora.txt",
      "D3/../../D3_fora.txt",
      "../../../D3_fora.txt",
      dir_.path() + "/D3_fora.txt",
      "..",
  };
  std::string rest;
  std::string expected;
  int line = 4;
  for (const std::string& id : ids) {
    rest += "<R SDID=\"D1_C1_Folha.txt\" SSENT=\"3\" TDID=\"" + id +
            "\" TSENT=\"1\" TYPE=\"Elaboration\"></R>\n";
    expected += "tessela-batch: warning: '" + kAnnotation1 + "': line " +
                std::to_string(line++) + ": relation refused: TDID \"" + id +
                "\" is not a plain file name\n";
  }
  put(kAnnotation1, annotation(rest));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(get(kC1 + "Ranque_Inicial.txt"), kGoodRanking);
  EXPECT_EQ(get(kC1 + "resCluster1v1._TC0.30.txt").find("fora"), std::string::npos);
}

TEST_F(Fault, ExternalEntitiesAndDtdAreNeverRead) {
  // Read, the entity would add a second relation to the graph.
  put(kC1 + "fora.xml",
      "<R SDID=\"D1_C1_Folha.txt\" SSENT=\"2\" TDID=\"D2_C1_Estadao.txt\" TSENT=\"2\" "
      "TYPE=\"Overlap\"></R>\n");
  put(kAnnotation1,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE CST SYSTEM \"../fora.dtd\" [\n"
      "<!ENTITY fora SYSTEM \"../fora.xml\">\n]>\n"
      "<CSTRelations>\n&fora;\n"
      "<R SDID=\"D1_C1_Folha.txt\" SSENT=\"1\" TDID=\"D2_C1_Estadao.txt\" TSENT=\"1\" "
      "TYPE=\"Overlap\"></R>\n</CSTRelations>\n");
  put(kC1 + "fora.dtd", "<!ATTLIST R TYPE CDATA \"Citation\">\n");
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(get(kC1 + "Ranque_Inicial.txt"), kGoodRanking);
}

}  // namespace
