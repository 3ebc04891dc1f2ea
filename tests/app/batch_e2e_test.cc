// tessela-batch run as a process in a copy of the fixture working folder:
// ranges of clusters, the re-ranking mode, a cluster that fails, the working
// folder option, the order of the operators and a bad command line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

const std::string kSynopsis =
    "tessela-batch: note: usage: tessela-batch [-C DIR] (--first N [--last M] | --all) "
    "[--operator NAME]... [--operator-file FILE] [--rate TC] [--rerank] [--slots N] "
    "[--output DIR [--label NAME]] [--fill-budget] [--explain] [--graph] [--jobs N] "
    "[--max-input SIZE] [--canonical-types] [--encoding ENCODING] [--output-encoding ENCODING] "
    "[--sync] [--quiet]\n";
const std::string kTypesC1 = type_warnings("tessela-batch", 1);
const std::string kTypesC2 = type_warnings("tessela-batch", 2);

void expect_no_cluster_output(const WorkFolder& w, int cluster) {
  SCOPED_TRACE("cluster " + std::to_string(cluster));
  const std::string n = std::to_string(cluster);
  for (const std::string& name :
       {std::string("Ranque_Inicial.txt"), std::string("Ranque_Final.txt"),
        "resCluster" + n + "_TC 0.30.txt", "resCluster" + n + "v1._TC0.30.txt"}) {
    EXPECT_FALSE(test::exists(w.cluster_file(cluster, name))) << name;
  }
}

TEST(BatchProgram, RangeOfTwoClustersSumsTheCounts) {
  WorkFolder w;
  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--last", "2"}, "", w.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPathLineC1 + kPathLineC2);
  EXPECT_EQ(r.err, kTypesC1 + kTypesC2);
  expect_cluster_files(w, 1, c1_initial_ranking(), c1_redundancy_ranking(), kC1RedundancySummary);
  expect_cluster_files(w, 2, c2_ranking(), c2_ranking(), kC2Summary);
  EXPECT_EQ(w.read("xrel.txt"),
            "Elaboration 2\r\nAttribution 0\r\nSubsumption 1\r\nOverlap 2\r\nIdentity 1\r\n"
            "Equivalence 1\r\nContradiction 1\r\nHistorical-background 1\r\nFollow-up 1\r\n"
            "Citation 0\r\nIndirect-speech 1\r\nSummary 1\r\nModality 0\r\nTranslation 0\r\n");
  EXPECT_EQ(w.read("xrel.txt"), xrel(sum(kCountsC1, kCountsC2)));
  EXPECT_FALSE(test::exists(w.file("resPeloramaCST#1.txt")));
}

// The files a run made under folder, by their paths from it, but the
// run's record (which holds the inputs' digests).
std::map<std::string, std::string> made_files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().filename() == "run.json") continue;
    files[fs::relative(e.path(), folder).string()] = test::read_file(e.path().string());
  }
  return files;
}

// The annotation as annotators write it (attributes declared as
// enumerations, another root, tabs) and in CDATA declarations, with the
// same relations, makes the same files, byte for byte.
TEST(BatchProgram, BothFormsOfTheAnnotationMakeTheSameFiles) {
  test::TempDir dir(false);
  std::map<std::string, std::string> made[2];
  const char* const forms[] = {"cdata", "real"};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(forms[f]);
    const std::string work = dir.path() + "/" + forms[f];
    const std::string command = "python3 '" + std::string(TESSELA_SOURCE_DIR) +
                                "/scripts/gen-corpus' '" + work +
                                "' --clusters 4 --docs 4 --sentences 12 --relations 60 --varied "
                                "--seed 5 --form " +
                                forms[f] + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    test::write_file(work + "/operatorsv.xml",
                     test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
    const test::RunResult r = test::run_program(
        "tessela-batch",
        {"--all", "--operator", "Contexto", "--explain", "--graph", "--output", "out"}, "", work);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    made[f] = made_files(work + "/out");
  }
  EXPECT_EQ(made[0].size(), 4u * 7 + 1);  // seven files a cluster, and xrel.txt
  EXPECT_EQ(made[0], made[1]);
}

// The same output whatever the number of clusters processed at once.
TEST(BatchProgram, AnyNumberOfJobsGivesTheSameOutput) {
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "2", "7"}) {
    WorkFolder w;
    test::RunResult r = test::run_program(
        "tessela-batch", {"--first", "0", "--last", "3", "--jobs", jobs, "--operator", "Contexto"},
        "", w.path());
    EXPECT_EQ(r.status, 1) << jobs;  // clusters 0 and 3 do not exist
    outputs.push_back(r.out + "|" + r.err + "|" + w.read("xrel.txt") + "|" +
                      w.read_cluster(1, kAnnotatedC1) + w.read_cluster(2, kAnnotatedC2));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(outputs[0], outputs[2]);
}

// Debug1.txt (tests/fixtures/e2e) against the final ranking of cluster 1,
// where D1 S1 scores 3, the other sentences named there 2:
//   "Antes do marcador."  before any marker: document 0, not found    5
//   [D1] D1 S1                                                  10 + 3 = 13
//   D1 S4 over two lines with runs of blanks and a tab, removed     1 + 2 = 3
//   D1 S2 with the score word "12abc"                          12 + 2 = 14
//   [D2] D2 S1 with the score word "abc"                        0 + 2 = 2
//   D2 S2 with the score word "[D3]", which is no marker         0 + 2 = 2
//   D3 S1's text, still under document 2: not found                   -4
//   [D3] D3 S1                                                   3 + 2 = 5
//   "Só", a one-word entry: not found                                   2
//   "Cortada pelo fim", cut off by the end of the file: dropped
// Highest first, ties in file order.
TEST(BatchProgram, RerankWritesTheReRankedSentencesAndNoSummary) {
  WorkFolder w;
  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--rerank"}, "", w.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPathLineC1);
  EXPECT_EQ(r.err, kTypesC1 +
                       "tessela-batch: Debug1.txt:14: warning: entry \"<Cortada\" is cut "
                       "off by the end of the file; dropped\n");
  EXPECT_EQ(w.read("resPeloramaCST#1.txt"),
            crlf({text({1, 1, 2}), text({1, 1, 1}), "Antes do marcador.", text({1, 3, 1}),
                  text({1, 1, 4}), text({1, 2, 1}), text({1, 2, 2}), "S\xF3", text({1, 3, 1})}));
  EXPECT_EQ(w.read_cluster(1, "Ranque_Inicial.txt"), c1_initial_ranking());
  EXPECT_EQ(w.read_cluster(1, "Ranque_Final.txt"), c1_redundancy_ranking());
  EXPECT_FALSE(test::exists(w.cluster_file(1, kAnnotatedC1)));
  EXPECT_FALSE(test::exists(w.cluster_file(1, kPlainC1)));
  EXPECT_EQ(w.read("xrel.txt"), xrel(kCountsC1));
}

// Cluster 2's annotation file breaks off after its three relations (their
// Elaboration was read), cluster 3 is a copy of the original cluster 2.
TEST(BatchProgram, AClusterThatFailsIsLeftOutAndTheRunGoesOn) {
  WorkFolder w;
  const std::string c2 = w.file("corpus/Lumenar 3.0/C2");
  const std::string c3 = w.file("corpus/Lumenar 3.0/C3");
  test::copy_tree(c2, c3);
  fs::rename(c3 + "/CST/Cluster2.xml", c3 + "/CST/Cluster3.xml");
  std::string xml = test::read_file(c2 + "/CST/Cluster2.xml");
  const std::string end_tag = "</CSTRelations>\r\n";
  ASSERT_EQ(xml.substr(xml.size() - end_tag.size()), end_tag);
  test::write_file(c2 + "/CST/Cluster2.xml", xml.substr(0, xml.size() - end_tag.size()));
  test::write_file(c2 + "/Ranque_Inicial.txt", "from an earlier run\r\n");

  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--last", "3"}, "", w.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPathLineC1 + kPathLineC2 + "corpus/Lumenar 3.0/C3/CST/Cluster3.xml\n");
  std::string types_c3 = kTypesC2;
  for (size_t at; (at = types_c3.find("C2/CST/Cluster2")) != std::string::npos;) {
    types_c3.replace(at, 15, "C3/CST/Cluster3");
  }
  // The damaged file is told as the pull reader reads it, which stops short
  // of the last relations before the break.
  const std::string overlap_only = kTypesC2.substr(0, kTypesC2.find('\n') + 1);
  EXPECT_EQ(r.err, kTypesC1 + overlap_only +
                       "tessela-batch: corpus/Lumenar 3.0/C2/CST/Cluster2.xml:21: error: "
                       "the file ends before the end tag of \"CSTRelations\"\n" +
                       types_c3);
  expect_cluster_files(w, 1, c1_initial_ranking(), c1_redundancy_ranking(), kC1RedundancySummary);
  expect_cluster_files(w, 3, c2_ranking(), c2_ranking(), kC2Summary);
  EXPECT_EQ(w.read_cluster(2, "Ranque_Inicial.txt"), "from an earlier run\r\n");
  EXPECT_FALSE(test::exists(w.cluster_file(2, "Ranque_Final.txt")));
  EXPECT_FALSE(test::exists(w.cluster_file(2, kAnnotatedC2)));
  EXPECT_FALSE(test::exists(w.cluster_file(2, kPlainC2)));
  EXPECT_EQ(w.read("xrel.txt"), xrel(sum(kCountsC1, kCountsC2)));
}

TEST(BatchProgram, WorksInTheFolderGivenWithC) {
  test::TempDir outer(false);
  const std::string work = outer.path() + "/working folder";
  test::copy_tree(test::fixture("work"), work);
  test::copy_tree(test::fixture("e2e"), work);
  test::RunResult r = test::run_program("tessela-batch", {"-C", "working folder", "--first", "1"},
                                        "", outer.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPathLineC1);
  EXPECT_EQ(r.err, kTypesC1);
  EXPECT_EQ(test::read_file(work + "/xrel.txt"), xrel(kCountsC1));
  EXPECT_EQ(test::read_file(work + "/corpus/Lumenar 3.0/C1/" + kAnnotatedC1),
            annotated(kC1RedundancySummary));
  EXPECT_FALSE(test::exists(outer.path() + "/xrel.txt"));
}

// Operators run in the order given, "General" never, "Redundancy" once and
// last wherever it is named. See tests/fixtures/e2e/operatorsv.xml.
TEST(BatchProgram, OperatorsRunInTheOrderGiven) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string final_ranking;
    std::vector<Tagged> summary;
  };
  const Case cases[] = {
      // D3 S1 comes up below D1 S2, then the two change places.
      {"Contexto then Resumo",
       {"--operator", "Contexto", "--operator", "Resumo"},
       ranking(1, {{1, 1},
                   {3, 1},
                   {1, 2},
                   {2, 2},
                   {2, 3},
                   {2, 5},
                   {2, 4},
                   {1, 5},
                   {1, 6},
                   {3, 3},
                   {3, 2}}),
       {{"<S1_D1>", {1, 1, 1}},
        {"<S1_D3:S2_D1(Summary)>", {1, 3, 1}},
        {"<S2_D1:S1_D3(Summary)>", {1, 1, 2}}}},
      // D3 S1 takes D1 S2's place, which leaves Contexto nothing to lift.
      {"Resumo then Contexto",
       {"--operator", "Resumo", "--operator", "Contexto"},
       ranking(1, {{1, 1},
                   {3, 1},
                   {2, 2},
                   {2, 3},
                   {2, 5},
                   {2, 4},
                   {1, 2},
                   {1, 5},
                   {1, 6},
                   {3, 3},
                   {3, 2}}),
       {{"<S1_D1>", {1, 1, 1}}, {"<S1_D3>", {1, 3, 1}}}},
      // Had Redundancy run first, D1 S4 would be gone before Autoria lifts
      // D2 S3 below it.
      {"Redundancy named first still runs last",
       {"--operator", "Redundancy", "--operator", "Autoria"},
       ranking(1, {{1, 1},
                   {1, 2},
                   {2, 3},
                   {2, 2},
                   {2, 5},
                   {2, 4},
                   {3, 1},
                   {1, 5},
                   {1, 6},
                   {3, 3},
                   {3, 2}}),
       kC1RedundancySummary},
      // A UTF-8 name on the command line finds the operator; General's rule
      // would remove every sentence.
      {"Contradição and General",
       {"--operator", "Contradi\xC3\xA7\xC3\xA3o", "--operator", "General"},
       ranking(1, {{1, 1},
                   {1, 2},
                   {2, 2},
                   {2, 3},
                   {2, 5},
                   {2, 4},
                   {3, 1},
                   {1, 5},
                   {3, 3},
                   {1, 6},
                   {3, 2}}),
       kC1RedundancySummary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder w;
    std::vector<std::string> args = {"--first", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::RunResult r = test::run_program("tessela-batch", args, "", w.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kPathLineC1);
    EXPECT_EQ(r.err, kTypesC1);
    expect_cluster_files(w, 1, c1_initial_ranking(), c.final_ranking, c.summary);
  }
}

TEST(BatchProgram, BadCommandLineIsExitStatus2AndRunsNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--first", "1", "--bogus"},
       "tessela-batch: error: unknown option \"--bogus\"\n" + kSynopsis},
      {{"--first", "um"},
       "tessela-batch: error: --first: \"um\" is not a whole number of 32 bits\n" + kSynopsis},
      {{"--last", "2"},
       "tessela-batch: error: option --first is required (or --all for every cluster)\n" +
           kSynopsis},
      {{"--first", "3", "--last", "1"},
       "tessela-batch: error: --first 3 is greater than --last 1: no cluster would be "
       "processed\n"},
      // A name that matches no operator would run nothing.
      {{"--first", "1", "--operator", "contexto"},
       "tessela-batch: error: --operator \"contexto\": 'operatorsv.xml' has no operator of "
       "that name; its operators are \"General\", \"Contexto\", \"Contradi\xC3\xA7\xC3\xA3o\", "
       "\"Autoria\", \"Resumo\"; did you mean \"Contexto\"?\n"},
      {{"--first", "2", "--last", "9", "--rerank"},
       "tessela-batch: error: --rerank: the working folder holds no Debug<N>.txt for clusters 2 "
       "to 9; it holds Debug1.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    WorkFolder w;
    test::RunResult r = test::run_program("tessela-batch", c.args, "", w.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(test::exists(w.file("xrel.txt")));
    expect_no_cluster_output(w, 1);
  }
}

}  // namespace

namespace {

using namespace e2e;

TEST(BatchProgram, AnXrelThatCannotBeCreatedIsReportedOnceAndTheClustersRun) {
  WorkFolder w;
  fs::create_directories(w.file("xrel.txt"));
  test::RunResult r = test::run_program("tessela-batch", {"--first", "1"}, "", w.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPathLineC1);
  EXPECT_EQ(r.err, kTypesC1 + "tessela-batch: error: cannot create 'xrel.txt': " +
                       test::reason(EISDIR) + "\n");
  EXPECT_TRUE(test::exists(w.cluster_file(1, "resCluster1v1._TC0.30.txt")));
}

}  // namespace

namespace {

using namespace e2e;

// A cluster of the range without its external ranking fails alone: nothing
// of it is written (its earlier output stays), the others are re-ranked.
TEST(BatchProgram, RerankWithoutTheExternalRankingOfAClusterFailsThatCluster) {
  WorkFolder w;
  test::write_file(w.file("resPeloramaCST#2.txt"), "earlier\r\n");
  test::RunResult r =
      test::run_program("tessela-batch", {"--first", "1", "--last", "2", "--rerank"}, "", w.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPathLineC1 + kPathLineC2);
  EXPECT_NE(r.err.find("tessela-batch: error: 'Debug2.txt': cannot be read: No such file or "
                       "directory; nothing is written for cluster 2\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(w.read("resPeloramaCST#1.txt"), "<missing>");
  EXPECT_EQ(w.read("resPeloramaCST#2.txt"), "earlier\r\n");
  EXPECT_FALSE(test::exists(w.cluster_file(2, "Ranque_Inicial.txt")));
}

// --output: every file under the folder, the corpus only read.
TEST(BatchProgram, OutputPutsEveryFileUnderItsFolder) {
  WorkFolder w;
  test::RunResult r = test::run_program(
      "tessela-batch", {"--first", "1", "--last", "2", "--output", "runs/general"}, "", w.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPathLineC1 + kPathLineC2);
  EXPECT_EQ(w.read("runs/general/C1/Ranque_Inicial.txt"), c1_initial_ranking());
  EXPECT_EQ(w.read("runs/general/C1/" + std::string(kPlainC1)), plain(kC1RedundancySummary));
  EXPECT_EQ(w.read("runs/general/C2/" + std::string(kAnnotatedC2)), annotated(kC2Summary));
  EXPECT_EQ(w.read("runs/general/xrel.txt"), xrel(sum(kCountsC1, kCountsC2)));
  EXPECT_FALSE(test::exists(w.file("xrel.txt")));
  EXPECT_FALSE(test::exists(w.cluster_file(1, "Ranque_Inicial.txt")));
  EXPECT_FALSE(test::exists(w.cluster_file(2, kPlainC2)));
}

// DIR/run.json: how the run was made, the same bytes for the same run
// whatever --jobs and wherever the program was started from.
TEST(BatchProgram, OutputRecordsHowTheRunWasMade) {
  WorkFolder w;
  const std::vector<std::string> args = {"--first",    "1",        "--last",      "2",
                                         "--operator", "Contexto", "--rate=0.25", "--fill-budget",
                                         "--output",   "runs/ctx/"};
  std::vector<std::string> with_jobs = args;
  with_jobs.insert(with_jobs.begin(), {"--jobs", "3"});
  test::RunResult r = test::run_program("tessela-batch", with_jobs, "", w.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string record = w.read("runs/ctx/run.json");
  std::vector<std::string> from_above = {"-C", fs::path(w.path()).filename().string(), "--jobs=1"};
  from_above.insert(from_above.end(), args.begin(), args.end());
  r = test::run_program("tessela-batch", from_above, "", fs::path(w.path()).parent_path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(w.read("runs/ctx/run.json"), record);

  // Read by another JSON reader; the SHA-256 is that of the operator file.
  test::write_file(w.file("check.py"),
                   "import hashlib, json, sys\n"
                   "r = json.load(open('runs/ctx/run.json', encoding='utf-8'))\n"
                   "sha = hashlib.sha256(open('operatorsv.xml', 'rb').read()).hexdigest()\n"
                   "want = {'program': 'tessela-batch', 'label': 'ctx', 'first': 1, 'last': 2,\n"
                   "        'operators': ['Contexto'], 'rate': 0.25, 'slots': 5,\n"
                   "        'fill_budget': True, 'rerank': False, 'corpus_root': 'corpus/',\n"
                   "        'operator_file': 'operatorsv.xml', 'operator_file_sha256': sha,\n"
                   "        'command_line': ['tessela-batch', '--first', '1', '--last', '2',\n"
                   "                         '--operator', 'Contexto', '--rate=0.25',\n"
                   "                         '--fill-budget', '--output', 'runs/ctx/']}\n"
                   "bad = {k: r.get(k) for k in want if r.get(k) != want[k]}\n"
                   "sys.exit('differs: %r' % bad if bad else 0)\n");
  EXPECT_EQ(std::system(("cd '" + w.path() + "' && python3 check.py").c_str()), 0) << record;

  r = test::run_program("tessela-batch",
                        {"--first", "1", "--output", "runs/x", "--label", "Geral \xC3\xBA"}, "",
                        w.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(w.read("runs/x/run.json").find("\"label\": \"Geral \xC3\xBA\",\n"), std::string::npos);
}

// The record lists every input with the SHA-256 of the bytes the run read,
// as another reader of the files finds them: the texts the annotation
// names and those it does not, hidden files and folders left out, a text
// too large to read without digest, and an annotation file that the plain
// reader leaves to libxml2 (an entity declared).
TEST(BatchProgram, OutputRecordsEachInputWithTheDigestOfItsBytes) {
  WorkFolder w;
  const std::string texts = "corpus/Lumenar 3.0/C1/Textos-fonte segmentados/";
  test::write_file(w.file(texts + "notes.txt"), "named by no relation\r\n");
  test::write_file(w.file(texts + ".notes.txt.swp"), "an editor's");
  test::write_file(w.file(texts + "big.txt"), std::string(5000, 'x'));
  fs::create_directory(w.file(texts + "folder"));
  std::string c2 = w.read_cluster(2, "CST/Cluster2.xml");
  const std::string judge = "JUDGE=\"Jo\xC3\xA3o\"";
  ASSERT_NE(c2.find(judge), std::string::npos);
  c2.replace(c2.find(judge), judge.size(), "JUDGE=\"&j;\"");
  c2.replace(c2.find("]>"), 2, "<!ENTITY j \"Jo&#227;o\">\n]>");
  test::write_file(w.cluster_file(2, "CST/Cluster2.xml"), c2);
  const test::RunResult r = test::run_program(
      "tessela-batch", {"--first", "1", "--last", "2", "--max-input", "4000", "--output", "runs/a"},
      "", w.path());
  ASSERT_EQ(r.status, 0) << r.err;
  test::write_file(w.file("check.py"),
                   "import hashlib, json, os, sys\n"
                   "def sha(path):\n"
                   "    data = open(path, 'rb').read()\n"
                   "    return hashlib.sha256(data).hexdigest() if len(data) <= 4000 else None\n"
                   "want = [{'path': p, 'sha256': sha(p)}\n"
                   "        for p in ('Corpus_root_folder.txt', 'operatorsv.xml')]\n"
                   "for n in (1, 2):\n"
                   "    c = 'corpus/Lumenar 3.0/C%d/' % n\n"
                   "    paths = [c + 'CST/Cluster%d.xml' % n]\n"
                   "    t = c + 'Textos-fonte segmentados/'\n"
                   "    paths += [t + f for f in sorted(os.listdir(t))\n"
                   "              if not f.startswith('.') and os.path.isfile(t + f)]\n"
                   "    want += [{'cluster': n, 'path': p, 'sha256': sha(p)} for p in paths]\n"
                   "got = json.load(open('runs/a/run.json', encoding='utf-8'))['inputs']\n"
                   "sys.exit(0 if got == want else 'got %r\\nwant %r' % (got, want))\n");
  EXPECT_EQ(std::system(("cd '" + w.path() + "' && python3 check.py").c_str()), 0);
  EXPECT_NE(w.read("runs/a/run.json").find("big.txt\", \"sha256\": null}"), std::string::npos);
}

TEST(BatchProgram, NoRecordWithoutOutputAndNoLabelEither) {
  WorkFolder w;
  test::RunResult r = test::run_program("tessela-batch", {"--first", "1"}, "", w.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(test::exists(w.file("run.json")));
  EXPECT_FALSE(test::exists(w.cluster_file(1, "run.json")));
  r = test::run_program("tessela-batch", {"--first", "1", "--label", "a"}, "", w.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--label names the run in DIR/run.json: give --output DIR as well"),
            std::string::npos)
      << r.err;
}

}  // namespace
