// Faults of the input and of the file system, met by the programs as
// processes: each ends with a message that names the file or the value at
// fault, goes on with what it can still do, and reports failure in its exit
// status.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "base/sha256.h"
#include "e2e_util.h"
#include "files/output.h"
#include "files_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Cluster 2 of the fixture, run beside each faulty cluster 1, names two
// relation types that are not counted.
const std::string kTypesC1 = e2e::type_warnings("tessela-batch", 1);
const std::string kTypesC2 = e2e::type_warnings("tessela-batch", 2);

const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kC2 = "corpus/Lumenar 3.0/C2/";
const std::string kAnnotation1 = kC1 + "CST/Cluster1.xml";
const std::string kTexts1 = kC1 + "Textos-fonte segmentados/";
const std::string kOutputs[] = {"Ranque_Inicial.txt", "Ranque_Final.txt", "resCluster1_TC 0.30.txt",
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

  std::string at(const std::string& relative) const { return dir_.path() + "/" + relative; }
  void put(const std::string& relative, const std::string& bytes) const {
    test::write_file(at(relative), bytes);
  }
  std::string get(const std::string& relative) const { return test::read_file(at(relative)); }

  // Clusters 1 and 2 in one run, so that what follows a fault shows.
  test::RunResult batch() const {
    return test::run_program("tessela-batch", {"--first", "1", "--last", "2"}, "", dir_.path());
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
    "nesta ter\xe7"
    "a-feira.\r\n\r\n"
    "D2_S1 Um tremor de 7,2 graus sacudiu o centro do Chile na ter\xe7"
    "a.\r\n\r\n";

// The files of cluster 2, which every run below still writes whole.
void expect_cluster2_written(const std::string& folder) {
  for (const char* name : {"Ranque_Inicial.txt", "Ranque_Final.txt", "resCluster2_TC 0.30.txt",
                           "resCluster2v1._TC0.30.txt"}) {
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
    expected += "tessela-batch: error: cannot create '" + kC1 + name + "': Is a directory\n";
  }
  EXPECT_EQ(r.err, kTypesC1 + expected + kTypesC2);
  expect_cluster2_written(dir_.path());
  // Both clusters count.
  EXPECT_NE(get("xrel.txt").find("Elaboration 2\r\n"), std::string::npos) << get("xrel.txt");
}

// The machine's refusals, injected through the file operations so that
// they happen as root and in CI: a folder that may not be written, a disk
// that fills, descriptors or reads that fail. Each is named; the cluster it
// strikes keeps its earlier files whole, the other one is written, and the
// run reports failure. In the same process, so the faults can be injected.
TEST_F(Fault, TheMachinesRefusalsAreNamedAndTheRunGoesOn) {
  const std::string folder = "/corpus/Lumenar 3.0/C1/";
  const std::string texts = folder + "Textos-fonte segmentados/D1_C1_Folha.txt";
  const std::string at_line = "tessela-batch: " + kAnnotation1 + ":28: error: cannot read '" +
                              kTexts1 + "D1_C1_Folha.txt': ";
  std::string denied;
  for (const std::string& name : kOutputs) {
    denied +=
        "tessela-batch: error: cannot create '" + kC1 + name + "': " + test::reason(EACCES) + "\n";
  }
  struct Case {
    const char* what;
    test::Fault fault;
    std::string err;
  };
  const Case cases[] = {
      {"a cluster folder that may not be written",
       {test::Op::kOpen, folder + ".", EACCES},
       kTypesC1 + denied + kTypesC2},
      {"a full disk",
       {test::Op::kWrite, folder + ".Ranque_Final.txt", ENOSPC},
       kTypesC1 + "tessela-batch: error: cannot write '" + kC1 + "Ranque_Final.txt': " +
           test::reason(ENOSPC) + "\ntessela-batch: note: the other 3 new files of '" + kC1 +
           "' are not written either, so that its files stay those of one run\n" + kTypesC2},
      {"no descriptor left",
       {test::Op::kOpen, texts, EMFILE},
       kTypesC1 + at_line + test::reason(EMFILE) + "; the cluster cannot be read whole\n" +
           kTypesC2},
      {"a read error",
       {test::Op::kRead, texts, EIO},
       kTypesC1 + at_line + test::reason(EIO) + "; the cluster cannot be read whole\n" + kTypesC2},
  };
  const std::string earlier = "earlier\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir work;  // entered: the program runs in this process
    test::copy_tree(dir_.path(), work.path());
    for (const std::string& name : kOutputs) test::write_file(kC1 + name, earlier);
    std::ostringstream out, err;
    const tessela::FileOps files = test::faulty_files({c.fault});
    EXPECT_EQ(tessela::batch_main({"--first", "1", "--last", "2"}, out, err, nullptr, {}, files),
              1);
    EXPECT_EQ(err.str(), c.err);
    for (const std::string& name : kOutputs) EXPECT_EQ(test::read_file(kC1 + name), earlier);
    expect_cluster2_written(work.path());
    for (const auto& e : fs::recursive_directory_iterator(work.path())) {
      EXPECT_EQ(e.path().filename().string().find(".tessela"), std::string::npos) << e.path();
    }
  }
}

TEST_F(Fault, MissingCorpusRootMakesEveryPathRelativeToTheWorkingFolder) {
  fs::remove(at("Corpus_root_folder.txt"));
  fs::rename(at("corpus/Lumenar 3.0"), at("Lumenar 3.0"));
  test::RunResult r = test::run_program("tessela", {}, "1\n0\n", dir_.path());
  EXPECT_EQ(r.status, 0);
  std::string types = e2e::type_warnings("tessela", 1);
  for (size_t at; (at = types.find(": corpus/")) != std::string::npos;) types.erase(at + 2, 7);
  EXPECT_EQ(
      r.err,
      "tessela: note: 'Corpus_root_folder.txt' cannot be read (No such file or directory), so "
      "corpus paths are taken "
      "relative to the working folder\n" +
          types);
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
    std::string message;   // empty: libxml2's, "LINE: error: its words"
    std::string warnings;  // before the error: what the reader read before the break
  };
  // Its other spelling, told at the end of what was read.
  const std::string indirect = kTypesC1.substr(kTypesC1.find('\n') + 1);
  const Case cases[] = {
      {"inside a start tag", fixture_cut("SSENT=\"6\"", 9), "", ""},
      {"inside an element", fixture_cut("JUDGE=\"Bruno\"/>", 15),
       "33: error: the file ends before the end tag of \"R\"", ""},
      {"inside an attribute value", fixture_cut("TYPE=\"Identity", 10), "", indirect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    put(kAnnotation1, c.bytes);
    std::string message = c.message;
    if (message.empty()) {
      const tessela::Status libxml2 = test::xml_failure(c.bytes);
      message = std::to_string(libxml2.line().value_or(0)) + ": error: " + libxml2.what();
    }
    test::RunResult r = batch();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              c.warnings + "tessela-batch: " + kAnnotation1 + ":" + message + "\n" + kTypesC2);
    EXPECT_FALSE(test::exists(at(kC1 + "Ranque_Inicial.txt")));
    expect_cluster2_written(dir_.path());
    // Only cluster 2 counts.
    EXPECT_NE(get("xrel.txt").find("Elaboration 1\r\n"), std::string::npos) << get("xrel.txt");
  }
}

// Ten levels of ten references to the level below: a billion "lol"s once
// expanded.
std::string billion_laughs(const std::string& use_in_content, const std::string& use_in_type) {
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
  };
  const Case cases[] = {
      {"in content", billion_laughs("&lol9;", "Overlap")},
      {"in an attribute value", billion_laughs("", "&lol9;")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The reader refuses it, and the run says so at the line libxml2 gives
    // (in content, a line inside the entity's own text), in its words.
    const tessela::Status refused = test::xml_failure(c.bytes);
    ASSERT_EQ(refused.code(), tessela::StatusCode::kMalformed) << refused.message();
    const std::string message =
        std::to_string(refused.line().value_or(0)) + ": error: " + refused.what();
    put(kAnnotation1, c.bytes);
    auto start = std::chrono::steady_clock::now();
    test::RunResult r = batch();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    RecordProperty(std::string("seconds ") + c.where, std::to_string(took.count()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessela-batch: " + kAnnotation1 + ":" + message + "\n" + kTypesC2);
    expect_cluster2_written(dir_.path());
  }
}

TEST_F(Fault, SegmentedTextThatIsAFolderRefusesItsRelation) {
  fs::create_directory(at(kTexts1 + "D3_C1_Pasta.txt"));
  put(kAnnotation1, annotation("<R SDID=\"D3_C1_Pasta.txt\" SSENT=\"1\" TDID=\"D1_C1_Folha.txt\" "
                               "TSENT=\"2\" TYPE=\"Elaboration\"></R>\n"));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tessela-batch: " + kAnnotation1 + ":4: warning: cannot read '" + kTexts1 +
                       "D3_C1_Pasta.txt': not a regular file; the relation that "
                       "names \"D3_C1_Pasta.txt\" is refused\n" +
                       kTypesC2);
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
    expected += "tessela-batch: " + kAnnotation1 + ":" + std::to_string(line++) +
                ": warning: relation refused: TDID \"" + id + "\" is not a plain file name\n";
  }
  put(kAnnotation1, annotation(rest));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, expected + kTypesC2);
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
  EXPECT_EQ(r.err, kTypesC2);
  EXPECT_EQ(get(kC1 + "Ranque_Inicial.txt"), kGoodRanking);
}

// A link planted at an output name must not carry the output elsewhere:
// the name is refused, the file behind the link untouched, the run a
// failure; the other files of its set are not written either (a cluster's
// files are one set, xrel.txt and a re-ranked file sets of their own).
TEST_F(Fault, ALinkPlantedAtAnOutputNameIsRefusedAndNothingIsWrittenThroughIt) {
  const std::string names[] = {kC1 + "Ranque_Inicial.txt",
                               kC1 + "Ranque_Final.txt",
                               kC1 + "resCluster1_TC 0.30.txt",
                               kC1 + "resCluster1v1._TC0.30.txt",
                               "xrel.txt",
                               "resPeloramaCST#1.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    test::TempDir fresh(false);
    test::copy_tree(test::fixture("work"), fresh.path());
    test::copy_tree(test::fixture("e2e"), fresh.path());
    const std::string victim = fresh.path() + "/victim";
    test::write_file(victim, "precious");
    ASSERT_EQ(::symlink(victim.c_str(), (fresh.path() + "/" + name).c_str()), 0);
    const bool rerank = name.rfind("resPelorama", 0) == 0;
    std::vector<std::string> args = {"--first", "1"};
    if (rerank) args.push_back("--rerank");
    test::RunResult r = test::run_program("tessela-batch", args, "", fresh.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("tessela-batch: error: cannot create '" + name + "': it is a symbolic link\n"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(test::read_file(victim), "precious");
    const bool in_cluster = name.rfind(kC1, 0) == 0;
    const std::string other = in_cluster && name == kC1 + "Ranque_Final.txt"
                                  ? kC1 + "Ranque_Inicial.txt"
                                  : kC1 + "Ranque_Final.txt";
    EXPECT_EQ(test::exists(fresh.path() + "/" + other), !in_cluster);
  }
}

// The disk is full for a rerun: each file that no longer fits is an error
// with its path, the earlier file of that name is left whole, and no
// temporary file is left behind.
TEST_F(Fault, AFullDiskLeavesEveryEarlierOutputIntact) {
  test::TempDir work;  // entered: the program runs in this process
  test::copy_tree(dir_.path(), work.path());
  std::string err;
  ASSERT_EQ(test::batch_through({"--first", "1", "--last", "2"}, tessela::system_files(), err), 0)
      << err;
  std::vector<std::string> paths;
  for (const std::string& name : kOutputs) paths.push_back(kC1 + name);
  paths.push_back("xrel.txt");
  std::vector<std::string> earlier;
  for (const std::string& path : paths) earlier.push_back(test::read_file(path));
  EXPECT_EQ(test::batch_through({"--first", "1", "--last", "2", "--operator", "Redundancy"},
                                test::full_disk_files(0), err),
            1);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_NE(err.find("'" + paths[i] + "': " + test::reason(ENOSPC)), std::string::npos) << err;
    EXPECT_EQ(test::read_file(paths[i]), earlier[i]);
  }
  for (const auto& e : fs::recursive_directory_iterator(work.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tessela"), std::string::npos) << e.path();
  }
}

// A NUL in the root file would cut every path there, and the annotation
// file would be read as a text and overwritten by the outputs.
TEST_F(Fault, AControlCharacterInTheCorpusRootIsRefused) {
  const std::string annotation = get(kAnnotation1);
  put("Corpus_root_folder.txt", std::string("corpus/\0Lumenar 3.0/C1/CST/Cluster1.xml\n", 41));
  test::RunResult r = batch();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tessela-batch: error: 'Corpus_root_folder.txt': the corpus root holds a control "
            "character (shown as '?'): \"corpus/?Lumenar 3.0/C1/CST/Cluster1.xml\"\n");
  EXPECT_EQ(get(kAnnotation1), annotation);
}

// Every text is past the limit, so every relation is refused: the cluster
// would be written empty, as if it had none, and is an error instead.
TEST_F(Fault, InputsLargerThanTheLimitAreRefusedWithTheirSize) {
  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--max-input", "100"}, "", dir_.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read '" + kTexts1 + "D1_C1_Folha.txt': it has "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("bytes, more than the limit of 100; the "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tessela-batch: error: cluster 1: every one of its 12 relations is "
                       "refused; nothing is written for it\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(test::exists(at(kC1 + "Ranque_Inicial.txt")));
}

// The operator file is read once, before any cluster: what happens to it
// later (replaced, broken, no descriptor left to open it) changes nothing
// of the run, and run.json's digest names the text every cluster ran.
TEST_F(Fault, TheOperatorFileIsReadOnceBeforeAnyCluster) {
  const std::string original = get("operatorsv.xml");
  auto run = [](const tessela::FileOps& files, std::string& err) {
    return test::batch_through({"--first", "1", "--last", "2", "--output", "out", "--jobs", "1"},
                               files, err);
  };
  std::map<std::string, std::string> expected;
  {
    test::TempDir work;
    test::copy_tree(dir_.path(), work.path());
    std::string err;
    ASSERT_EQ(run(tessela::system_files(), err), 0) << err;
    for (const auto& e : fs::recursive_directory_iterator("out")) {
      if (e.is_regular_file()) expected[e.path().string()] = test::read_file(e.path().string());
    }
  }
  struct Case {
    const char* what;
    // What happens to the file once cluster 2 begins to be read.
    std::function<void()> then;
  };
  const Case cases[] = {
      {"replaced by another", [] { test::write_file("operatorsv.xml", "<Operators/>\n"); }},
      {"broken", [] { test::write_file("operatorsv.xml", "<Operators><OperatorID"); }},
      {"removed", [] { ::unlink("operatorsv.xml"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir work;  // entered: the program runs in this process
    test::copy_tree(dir_.path(), work.path());
    tessela::FileOps files = tessela::system_files();
    // No descriptor is left for a second opening of the file.
    files.open = [&c, system = tessela::system_files().open, opened = 0](
                     int folder, const char* name, int flags, mode_t mode) mutable {
      const std::string n = name;
      if (n.find("operatorsv.xml") != std::string::npos && ++opened > 1) {
        errno = EMFILE;
        return -1;
      }
      if (n.find("C2/CST") != std::string::npos) c.then();
      return system(folder, name, flags, mode);
    };
    std::string err;
    EXPECT_EQ(run(files, err), 0) << err;
    std::map<std::string, std::string> got;
    for (const auto& e : fs::recursive_directory_iterator("out")) {
      if (e.is_regular_file()) got[e.path().string()] = test::read_file(e.path().string());
    }
    EXPECT_EQ(got, expected);
    EXPECT_NE(got["out/run.json"].find(tessela::sha256_hex(original)), std::string::npos);
  }
}

// A working folder of generated clusters with the demo's operators; false
// when gen-corpus failed.
bool generate_work(const std::string& work, const std::string& sizes) {
  const std::string command = "python3 '" + std::string(TESSELA_SOURCE_DIR) +
                              "/scripts/gen-corpus' '" + work + "' " + sizes + " >/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  test::write_file(work + "/operatorsv.xml",
                   test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
  return true;
}

// A rerun killed at any moment leaves every cluster folder with either all
// of its earlier files or all of its new ones, and the next run leaves no
// temporary file behind.
TEST(Interruption, AKilledRunLeavesEachClusterWhollyOldOrWhollyNew) {
  test::TempDir dir(false);
  const std::string work = dir.path();
  ASSERT_TRUE(generate_work(work, "--clusters 100 --sentences 60 --relations 400 --seed 3"));
  // The four files of cluster n of a working folder, end to end.
  auto files_in = [](const std::string& folder, int n) {
    const std::string c = folder + "/corpus/Lumenar 3.0/C" + std::to_string(n) + "/";
    std::string all;
    for (const std::string& name :
         {std::string("Ranque_Inicial.txt"), std::string("Ranque_Final.txt"),
          "resCluster" + std::to_string(n) + "_TC 0.30.txt",
          "resCluster" + std::to_string(n) + "v1._TC0.30.txt"}) {
      all += test::read_file(c + name) + "|";
    }
    return all;
  };
  // The old state (General), and what a whole run with Contexto makes.
  ASSERT_EQ(
      test::run_program("tessela-batch", {"--first", "1", "--last", "100", "--jobs", "2"}, "", work)
          .status,
      0);
  std::vector<std::string> old_files, new_files;
  for (int n = 1; n <= 100; ++n) old_files.push_back(files_in(work, n));
  test::TempDir whole(false);
  test::copy_tree(work, whole.path());
  ASSERT_EQ(test::run_program("tessela-batch",
                              {"--first", "1", "--last", "100", "--operator", "Contexto"}, "",
                              whole.path())
                .status,
            0);
  for (int n = 1; n <= 100; ++n) new_files.push_back(files_in(whole.path(), n));
  // Killed in the middle of the rerun.
  test::Background run("tessela-batch",
                       {"--first", "1", "--last", "100", "--operator", "Contexto", "--jobs", "4"},
                       work);
  ASSERT_TRUE(run.wait_for_lines(30, 60));
  test::RunResult killed = run.kill(SIGKILL);
  int old_count = 0, new_count = 0;
  for (int n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const std::string now = files_in(work, n);
    const bool is_old = now == old_files[static_cast<size_t>(n - 1)];
    const bool is_new = now == new_files[static_cast<size_t>(n - 1)];
    // A cluster caught among its moves has them in its folder's journal,
    // which the next run finishes first.
    if (!is_old && !is_new) {
      const std::string journal =
          work + "/corpus/Lumenar 3.0/C" + std::to_string(n) + "/" + tessela::kJournalName;
      std::vector<tessela::JournalEntry> entries;
      EXPECT_TRUE(tessela::parse_journal(test::read_file(journal), entries).ok()) << journal;
    }
    old_count += is_old;
    new_count += is_new;
  }
  EXPECT_GT(new_count, 0);
  EXPECT_GT(old_count, 0);
  // The next run finishes what is left and leaves nothing of its own.
  ASSERT_EQ(test::run_program("tessela-batch",
                              {"--first", "1", "--last", "100", "--operator", "Contexto"}, "", work)
                .status,
            0);
  for (int n = 1; n <= 100; ++n)
    EXPECT_EQ(files_in(work, n), new_files[static_cast<size_t>(n - 1)]);
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    EXPECT_EQ(e.path().filename().string().find(".tessela"), std::string::npos) << e.path();
  }
}

// Killed again and again, at any moment and at several rates (which name
// the summary files differently, so that a rerun at one rate never writes
// over another's temporary files): every journal left is one the program
// wrote, and one clean run then leaves no temporary file anywhere.
TEST(Interruption, KillsAtAnyMomentLeaveNoStrayFileAfterTheNextRun) {
  test::TempDir dir(false);
  const std::string work = dir.path();
  ASSERT_TRUE(generate_work(work, "--clusters 40 --sentences 60 --relations 400 --seed 4"));
  const char* const rates[] = {"0.2", "0.3", "0.4", "0.5"};
  std::mt19937 random(7);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    test::Background run("tessela-batch",
                         {"--first", "1", "--last", "40", "--rate", rates[k % 4], "--explain",
                          "--output", "runs/k", "--jobs", "4"},
                         work);
    run.wait_for_lines(1 + random() % 35, 60);
    run.kill(SIGKILL);
    for (int n = 1; n <= 40; ++n) {
      const std::string journal =
          work + "/runs/k/C" + std::to_string(n) + "/" + tessela::kJournalName;
      if (!test::exists(journal)) continue;
      std::vector<tessela::JournalEntry> entries;
      EXPECT_TRUE(tessela::parse_journal(test::read_file(journal), entries).ok()) << journal;
    }
  }
  test::RunResult clean = test::run_program(
      "tessela-batch", {"--first", "1", "--last", "40", "--output", "runs/k"}, "", work);
  EXPECT_EQ(clean.status, 0) << clean.err;
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    EXPECT_EQ(e.path().filename().string().find(".tessela"), std::string::npos) << e.path();
  }
}

// Two runs on one folder at once would mix their files; the second fails at
// once. The first, interrupted, finishes the clusters in progress and stops,
// leaving no temporary file.
TEST(Interruption, ASecondRunOnTheSameFolderFailsAtOnce) {
  test::TempDir dir(false);
  const std::string work = dir.path();
  ASSERT_TRUE(generate_work(work, "--clusters 400 --sentences 60 --relations 600 --seed 5"));
  test::Background first("tessela-batch", {"--first", "1", "--last", "400", "--jobs", "1"}, work);
  ASSERT_TRUE(first.wait_for_lines(5, 60));
  test::RunResult second = test::run_program("tessela-batch", {"--first", "1"}, "", work);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "tessela-batch: error: another run is writing into '.', or into a folder inside it; "
            "wait for it to end, or work in another folder\n");
  test::RunResult stopped = first.kill(SIGTERM);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_NE(stopped.err.find("tessela-batch: error: the run was interrupted; 'xrel.txt' and the "
                             "clusters not reached are left as they were\n"),
            std::string::npos)
      << stopped.err;
  EXPECT_FALSE(test::exists(work + "/xrel.txt"));
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    EXPECT_EQ(e.path().filename().string().find(".tessela"), std::string::npos) << e.path();
  }
}

}  // namespace
