// tessela-annotate run as a user runs it: from articles to an annotation
// the summarizer reads, and a person's annotation never overwritten.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/cluster.h"
#include "app/annotate.h"
#include "base/diagnostics.h"
#include "corpus/annotation.h"
#include "files_util.h"
#include "graph/graph.h"
#include "test_util.h"

namespace {

// Relative to the working folder, as the program prints it: the tests match messages with it bare
// and wrap it in Work::file() to reach the file itself.
const std::string kAnnotation = "corpus/Lumenar 3.0/C1/CST/Cluster1.xml";

// A private copy of the fixture working folder for one test, with the program run as a separate
// process inside it. The model is not copied: it is an absolute choice made from the fixtures,
// passed on the command line by the tests that want it.
struct Work {
  Work() {
    test::copy_tree(test::fixture("annotate/work"), dir.path());
    model = test::fixture("annotate/model.json");
  }
  std::string file(const std::string& relative) const { return dir.path() + "/" + relative; }
  test::RunResult annotate(std::vector<std::string> args) const {
    return test::run_program("tessela-annotate", args, "", dir.path());
  }
  // With false the test process does not enter the folder, so paths have to be built with file()
  // while the program gets the folder as its own.
  test::TempDir dir{false};
  std::string model;
};

TEST(AnnotateProgram, AnnotatesASmallClusterToTheCheckedFile) {
  Work w;
  const test::RunResult r = w.annotate({"--first", "1", "--model", w.model});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The whole file is compared, so a change to the model fixture, the scoring or the file's layout
  // needs a new expected file as well.
  EXPECT_EQ(test::read_file(w.file(kAnnotation)),
            test::read_file(test::fixture("annotate/expected/Cluster1.xml")));
  EXPECT_EQ(r.err, "tessela-annotate: note: annotated 1 cluster of 1: 5 relations\n");
}

TEST(AnnotateProgram, NeverOverwritesAnAnnotationUnlessToldAndThenKeepsIt) {
  Work w;
  test::write_file(w.file(kAnnotation), "a person's work");
  test::RunResult r = w.annotate({"--all", "--model", w.model});
  // Status 1 is for work that failed; a command line that is refused gives 2, as the tests further
  // down expect.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tessela-annotate: error: '" + kAnnotation +
                       "': an annotation exists and is left alone"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(test::read_file(w.file(kAnnotation)), "a person's work");

  r = w.annotate({"--all", "--replace", "--model", w.model});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::read_file(w.file(kAnnotation + ".old")), "a person's work");
  // Kept for the second replacement below, where this text, made by the program, becomes the
  // backup.
  const std::string first = test::read_file(w.file(kAnnotation));
  EXPECT_NE(first.find("JUDGE=\"tessela-annotate-"), std::string::npos);
  EXPECT_NE(r.err.find("the old one kept as '" + kAnnotation + ".old'"), std::string::npos);

  // Another replacement keeps the one before it too, under the next name.
  r = w.annotate({"--all", "--replace", "--model", w.model});
  ASSERT_EQ(r.status, 0) << r.err;
  // The names fill upwards and the earlier backup is not shifted: the person's file stays at .old,
  // the program's first one goes to .old2, and the newest has the plain name.
  EXPECT_EQ(test::read_file(w.file(kAnnotation + ".old")), "a person's work");
  EXPECT_EQ(test::read_file(w.file(kAnnotation + ".old2")), first);
}

// Runs the programs one after another on the same folder, each needing what the one before it
// wrote: import, annotate, summarize, evaluate, report. A failure early on therefore stops the
// test with ASSERT, since the later steps would only repeat it.
TEST(AnnotateProgram, GoesFromArticlesToSummaries) {
  test::TempDir dir(false);
  const std::string src = dir.path() + "/noticias/";
  // UTF-8 with a title, a blank line and three sentences on one line. The literal is split before
  // "bado" because a hex escape takes in as many hex digits as follow, and b, a and d are such
  // digits.
  test::write_file(src + "incendio/folha.txt",
                   "Inc\xC3\xAAndio no mercado\n\nUm inc\xC3\xAAndio atingiu o mercado central "
                   "de Vila Nova no s\xC3\xA1"
                   "bado. Os bombeiros levaram quatro horas para "
                   "controlar as chamas. Ningu\xC3\xA9m ficou ferido.\n");
  // Here the accented letters are single bytes (EA, E1, E9) that do not form valid UTF-8, which is
  // what makes the program read this article as Windows-1252.
  test::write_file(src + "incendio/gazeta.txt",
                   "Um inc\xEAndio atingiu o mercado central de Vila Nova no s\xE1"
                   "bado.\r\nSegundo a prefeitura, ningu\xE9m ficou ferido.\r\nO mercado deve "
                   "reabrir em um m\xEAs.\r\n");
  test::write_file(src + "incendio/Sumarios/resumo.txt",
                   "Um inc\xC3\xAAndio atingiu o mercado de Vila Nova; ningu\xC3\xA9m se feriu.\n");
  const std::string work = dir.path() + "/trabalho";
  test::RunResult r =
      test::run_program("tessela-annotate", {"-C", work, "--import", src}, "", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("noticias/incendio/folha.txt': read as UTF-8"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("noticias/incendio/gazeta.txt': read as Windows-1252"), std::string::npos);
  // The import also sets up the working folder: the test writes neither this file nor
  // operatorsv.xml.
  EXPECT_EQ(test::read_file(work + "/Corpus_root_folder.txt"), "corpus/\n");
  EXPECT_TRUE(test::exists(work + "/operatorsv.xml"));
  const std::string texts = work + "/corpus/Lumenar 3.0/C1/Textos-fonte segmentados/";
  // The segmented text has one sentence a line, ends its lines with CR LF and is in Windows-1252:
  // the bytes C3 AA of the article come out as the single EA. The title keeps a line of its own
  // and the blank line is gone, which leaves four lines.
  EXPECT_EQ(test::read_file(texts + "D1_C1_folha.txt.seg"),
            "Inc\xEAndio no mercado\r\nUm inc\xEAndio atingiu o mercado central de Vila Nova no "
            "s\xE1"
            "bado.\r\nOs bombeiros levaram quatro horas para controlar as chamas.\r\nNingu\xE9m "
            "ficou ferido.\r\n");
  EXPECT_TRUE(test::exists(texts + "D2_C1_gazeta.txt.seg"));

  // With the model installed with the program.
  r = test::run_program("tessela-annotate", {"-C", work, "--all"}, "", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(test::exists(work + "/corpus/Lumenar 3.0/C1/CST/Cluster1.xml"));
  r = test::run_program("tessela-batch", {"-C", work, "--all"}, "", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // read_file gives "<missing>" for a file that is not there, so this checks that the summary was
  // written and not what it says.
  EXPECT_NE(test::read_file(work + "/corpus/Lumenar 3.0/C1/resCluster1v1._TC0.30.txt"),
            "<missing>");
  r = test::run_program("tessela-eval", {"-C", work, "--all", "--format", "csv"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The program starts in the outer folder, but -o is taken from the -C folder, which is why the
  // report is looked for under work.
  r = test::run_program("tessela-report", {"-C", work, "--all", "-o", "report.html"}, "",
                        dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(test::read_file(work + "/report.html").find("<svg"), std::string::npos);

  // A second import leaves the cluster it has alone.
  r = test::run_program("tessela-annotate", {"-C", work, "--import", src}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds segmented texts already"), std::string::npos) << r.err;
}

TEST(AnnotateProgram, TakesAnInstalledModelByItsName) {
  for (const char* name : {"cues", "lexical"}) {
    // A fresh folder for each model: in a shared one the second run would find the first one's
    // annotation and be refused.
    Work w;
    const test::RunResult r = w.annotate({"--first", "1", "--model", name});
    EXPECT_EQ(r.status, 0) << name << r.err;
    // An opening R tag shows that at least one relation was found, which a status of 0 alone would
    // not.
    EXPECT_NE(test::read_file(w.file(kAnnotation)).find("<R SDID="), std::string::npos) << name;
  }
}

// A person's relations written back in the annotator's form are read as
// they were: the summaries made from them are the same bytes.
TEST(AnnotationFile, WrittenBackGivesTheSummariesOfTheOriginal) {
  // Two copies of the demo: in one the annotation files are read and written again, the other
  // stays as it is for comparison.
  test::TempDir original(false);
  test::TempDir written(false);
  test::copy_demo(original.path());
  test::copy_demo(written.path());
  for (int cluster = 1; cluster <= 4; ++cluster) {
    const std::string folder =
        written.path() + "/corpus/Lumenar 3.0/C" + std::to_string(cluster) + "/";
    tessela::Diagnostics diagnostics;
    std::vector<tessela::ClusterDocument> documents;
    ASSERT_TRUE(tessela::read_cluster_documents(folder + "Textos-fonte segmentados/", 1 << 20,
                                                diagnostics, documents)
                    .ok());
    std::map<int32_t, size_t> index;
    // Graph nodes carry a document's number, while a ClusterRelation wants its position in the
    // documents vector. If the numbers were 1, 2 and 4, document 4 would map to position 2.
    for (size_t i = 0; i < documents.size(); ++i) index[documents[i].number] = i;
    tessela::GrafoCST graph(cluster, 5);
    tessela::RelationCounts counts{};
    const std::string file = folder + "CST/Cluster" + std::to_string(cluster) + ".xml";
    ASSERT_TRUE(tessela::load_annotations(file, folder + "Textos-fonte segmentados/", graph, counts,
                                          diagnostics)
                    .ok());
    std::vector<tessela::ClusterRelation> relations;
    for (const tessela::Edge& e : graph.edges()) {
      const tessela::NoSENCST& a = graph.node(e.source);
      const tessela::NoSENCST& b = graph.node(e.target);
      // at() throws for a document number that was not among the texts read, so a mismatch ends
      // the test instead of quietly pointing at position 0, as operator[] would.
      relations.push_back({index.at(a.nro_documento), a.nro_sentenca, index.at(b.nro_documento),
                           b.nro_sentenca, std::string(graph.type_name(e.type))});
    }
    // Stops before the file is replaced by one without relations.
    ASSERT_FALSE(relations.empty());
    // Goes over the very file the relations were loaded from; by now the graph and the list hold
    // what is needed of it.
    test::write_file(file, tessela::annotation_file_text(documents, relations, "j"));
  }
  for (const test::TempDir* dir : {&original, &written}) {
    const test::RunResult r =
        test::run_program("tessela-batch", {"--all", "--output", "run"}, "", dir->path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  for (int cluster = 1; cluster <= 4; ++cluster) {
    // Both elements must be std::string, as a braced list in a range-for needs one type to be
    // deduced.
    for (const std::string& name : {"resCluster" + std::to_string(cluster) + "v1._TC0.30.txt",
                                    std::string("Ranque_Final.txt")}) {
      const std::string relative = "/run/C" + std::to_string(cluster) + "/" + name;
      EXPECT_EQ(test::read_file(written.path() + relative),
                test::read_file(original.path() + relative))
          << relative;
      // Two missing files would compare equal above, so the original has to be shown to exist.
      EXPECT_NE(test::read_file(original.path() + relative), "<missing>");
    }
  }
  EXPECT_EQ(test::read_file(written.path() + "/run/xrel.txt"),
            test::read_file(original.path() + "/run/xrel.txt"));
}

TEST(AnnotateProgram, RefusesACommandLineWithNothingToDo) {
  Work w;
  test::RunResult r = w.annotate({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing to do"), std::string::npos) << r.err;
  // A missing path ending in .json is told as a model that cannot be read; a bare unknown name
  // gets the list of installed models instead, as a later test checks.
  r = w.annotate({"--first", "1", "--model", w.file("missing.json")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read the model"), std::string::npos) << r.err;
  // Covers both runs above: neither may leave an annotation behind.
  EXPECT_FALSE(test::exists(w.file(kAnnotation)));
}

TEST(AnnotateProgram, TakesARelativeImportFromTheFolderAndMakesNothingWhenItIsNotThere) {
  test::TempDir dir(false);
  test::write_file(dir.path() + "/noticias/incendio/folha.txt", "Um inc\xEAndio. Nada mais.\n");
  std::filesystem::create_directory(dir.path() + "/vazio");
  // "novo" does not exist and "vazio" exists but is empty. The articles lie beside them, so a
  // relative "noticias" looked up inside either one is not found.
  for (const std::string work : {"novo", "vazio"}) {
    const test::RunResult r =
        test::run_program("tessela-annotate", {"-C", work, "--import", "noticias"}, "", dir.path());
    EXPECT_EQ(r.status, 2) << work;
    EXPECT_NE(r.err.find("'" + work + "/noticias': cannot read the articles' folder: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("a relative --import SRC is taken from the -C folder '" + work + "'"),
              std::string::npos)
        << r.err;
  }
  // The source is checked before the working folder is made or filled, so a mistyped path leaves
  // nothing to clean up.
  EXPECT_FALSE(test::exists(dir.path() + "/novo"));
  EXPECT_FALSE(test::exists(dir.path() + "/vazio/Corpus_root_folder.txt"));
  // Still no "novo" at this point, so the source has to be found through "novo/../noticias"
  // although the folder in the middle is yet to be made.
  const test::RunResult r = test::run_program(
      "tessela-annotate", {"-C", "novo", "--import", "../noticias"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::exists(dir.path() + "/novo/corpus/Lumenar 3.0/C1/Textos-fonte segmentados"));
}

TEST(AnnotateProgram, NamesTheInstalledModelsForAMistypedOne) {
  Work w;
  const test::RunResult r = w.annotate({"--first", "1", "--model", "cue"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--model \"cue\": no model is installed by that name, nor is it a file; "
                       "the installed models are \"cues\", \"lexical\"; did you mean \"cues\"?"),
            std::string::npos)
      << r.err;
  // The near match is only suggested; the run does not go on with "cues" by itself.
  EXPECT_FALSE(test::exists(w.file(kAnnotation)));
}

TEST(AnnotateProgram, RefusesWhatActsOnAnnotationWithAnImportAlone) {
  // The first element spells out its type because bare braced lists give the loop nothing to
  // deduce from.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--replace"}, {"--model", "cues"}, {"--features", "f.jsonl"}}) {
    Work w;
    // A valid article, so that the extra option is the one reason left for refusing the import.
    test::write_file(w.file("noticias/C2/texto.txt"), "Uma frase.\n");
    std::vector<std::string> args = {"--import", "noticias"};
    args.insert(args.end(), extra.begin(), extra.end());
    const test::RunResult r = w.annotate(args);
    EXPECT_EQ(r.status, 2) << extra[0];
    EXPECT_NE(r.err.find(extra[0] + " acts on the clusters annotated, and --import alone"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(test::exists(w.file("corpus/Lumenar 3.0/C2"))) << extra[0];
  }
}

TEST(AnnotateProgram, SaysWhatFailedWhenTheFeaturesCannotBeWritten) {
  Work w;
  // The folder of the features file is missing. The message names that folder, not the file, and
  // the status is 1 because the command line itself is well formed.
  const test::RunResult r = w.annotate({"--first", "1", "--features", "missing/features.jsonl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--features: cannot open 'missing/': "), std::string::npos) << r.err;
}

// The features file is made before any work and written through the file
// operations: one that cannot be made stops the run before a cluster is
// read (cluster 9, which is missing, is never reached), and a disk that
// fills leaves no part of it behind.
TEST(AnnotateProgram, MakesTheFeaturesFileFirstAndWritesItWhole) {
  // One way for the features file to fail. clusters_read tells whether the failure comes after the
  // clusters were worked on (a write) or before (the file's creation).
  struct Case {
    const char* what;
    test::Fault fault;
    std::string error;
    bool clusters_read;
  };
  const Case cases[] = {
      {"no descriptor left",
       {test::Op::kOpen, "features.jsonl", EMFILE},
       "--features: cannot create 'features.jsonl': " + test::reason(EMFILE),
       false},
      {"a full disk",
       {test::Op::kWrite, "features.jsonl", ENOSPC},
       "--features: cannot write 'features.jsonl': " + test::reason(ENOSPC),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir work;  // entered: the program runs in this process
    test::copy_tree(test::fixture("annotate/work"), work.path());
    std::ostringstream out, err;
    const tessela::FileOps files = test::faulty_files({c.fault});
    // Called as a function rather than as a process, since the failing file operations can only be
    // handed over within one process.
    EXPECT_EQ(tessela::annotate_main({"--clusters", "1,9", "--features", "features.jsonl"}, out,
                                     err, {}, files),
              1);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    // Cluster 9 is named in the errors only if the run got as far as trying it. With EMFILE it
    // must be absent, with ENOSPC present; comparing the two truth values covers both cases in one
    // line.
    EXPECT_EQ(err.str().find("cluster 9") != std::string::npos, c.clusters_read) << err.str();
    // Looks for the name anywhere in a file name, so a temporary file with a prefix or suffix
    // added to "features.jsonl" would be caught as well as the file itself.
    for (const auto& e : std::filesystem::directory_iterator(work.path())) {
      EXPECT_EQ(e.path().filename().string().find("features.jsonl"), std::string::npos) << e.path();
    }
  }
}

}  // namespace
