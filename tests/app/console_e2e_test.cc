// tessela run as a process in a copy of the fixture working folder: the
// whole of stdout and stderr, the exit status and every file it writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "banner.h"
#include "e2e_util.h"
#include "test_util.h"

namespace {

using namespace e2e;

// The operator file lists General, Contexto, Redundancy, Contradição (UTF-8,
// printed in Latin-1), Autoria and Resumo.
const std::string kMenu =
    "0- General\n"
    "1- Contexto\n"
    "2- Contradi\xE7\xE3o\n"
    "3- Autoria\n"
    "4- Resumo\n"
    "--------------------------------------------\n"
    "A seguir digite as opcoes escolhidas\n";

const std::string kHead = kBanner + kMenu;
const std::string kCluster = "Grupo de Textos: ";
const std::string kPreference = "Preferencia: ";
const std::string kRetry =
    "Os valores para selecao de preferencia somente podem ser entre 1 e 5, digite de novo:  \n";
const std::string kAsked = kCluster + "\n" + kPreference;

std::string not_a_number(const std::string& word) {
  return "tessela: warning: \"" + word + "\" is not a number; type it again\n";
}

const std::string kPathLineC7 = "corpus/Lumenar 3.0/C7/CST/Cluster7.xml\n";
const std::string kTypes = type_warnings("tessela", 1);

// What a run leaves in the working folder.
enum class Files {
  kContexto,        // cluster 1 with Contexto, then Redundancy
  kGeneral,         // cluster 1 with Redundancy alone
  kMissingCluster,  // cluster 7: only "xrel.txt", all counts 0
  kNothing,         // the pipeline never ran
};

void expect_files(const WorkFolder& w, Files files) {
  switch (files) {
    case Files::kContexto:
      expect_cluster_files(w, 1, c1_initial_ranking(), c1_contexto_ranking(), kC1ContextoSummary);
      EXPECT_EQ(w.read("xrel.txt"), xrel(kCountsC1));
      break;
    case Files::kGeneral:
      expect_cluster_files(w, 1, c1_initial_ranking(), c1_redundancy_ranking(),
                           kC1RedundancySummary);
      EXPECT_EQ(w.read("xrel.txt"), xrel(kCountsC1));
      break;
    case Files::kMissingCluster:
      EXPECT_EQ(w.read("xrel.txt"), xrel(kNoCounts));
      EXPECT_FALSE(test::exists(w.file("corpus/Lumenar 3.0/C7")));
      EXPECT_FALSE(test::exists(w.cluster_file(1, "Ranque_Inicial.txt")));
      break;
    case Files::kNothing:
      EXPECT_FALSE(test::exists(w.file("xrel.txt")));
      EXPECT_FALSE(test::exists(w.cluster_file(1, "Ranque_Inicial.txt")));
      break;
  }
}

struct Dialogue {
  const char* name;
  std::string input;
  std::string out;  // after the banner and the menu
  std::string err;
  int status;
  Files files;
};

TEST(ConsoleProgram, DialoguesByteForByte) {
  const Dialogue dialogues[] = {
      {"cluster 1, Contexto", "1\n1\n", kAsked + kPathLineC1, kTypes, 0, Files::kContexto},
      {"both answers on one line", "1 1\n", kAsked + kPathLineC1, kTypes, 0, Files::kContexto},
      {"5 and -1 ask again; 0 is General, whose rule never runs", "1\n5\n-1\n0\n",
       kAsked + kRetry + kRetry + kPathLineC1, kTypes, 0, Files::kGeneral},
      {"words at both prompts: reported, line dropped, prompt again", "um\n1 dois 0\n1\n",
       kCluster + kCluster + "\n" + kPreference + kPreference + kPathLineC1,
       not_a_number("um") + not_a_number("dois") + kTypes, 0, Files::kContexto},
      {"a word inside the retry loop repeats its message", "1 9\nx\n0\n",
       kAsked + kRetry + kRetry + kPathLineC1, not_a_number("x") + kTypes, 0, Files::kGeneral},
      {"a cluster the corpus does not hold", "7 0\n", kAsked + kPathLineC7,
       "tessela: error: 'corpus/Lumenar 3.0/C7/CST/Cluster7.xml': cannot open: No such file "
       "or directory\n",
       1, Files::kMissingCluster},
      {"end of input at the cluster prompt", "", kCluster,
       "tessela: error: the input ended before a cluster number was given\n", 1, Files::kNothing},
      {"end of input at the preference prompt", "1\n", kAsked,
       "tessela: error: the input ended before a preference number was given\n", 1,
       Files::kNothing},
      {"end of input inside the retry loop", "1 5", kAsked + kRetry,
       "tessela: error: the input ended before a preference number was given\n", 1,
       Files::kNothing},
  };
  for (const Dialogue& d : dialogues) {
    SCOPED_TRACE(d.name);
    WorkFolder w;
    test::RunResult r = test::run_program("tessela", {}, d.input, w.path());
    EXPECT_EQ(r.status, d.status);
    EXPECT_EQ(r.out, kHead + d.out);
    EXPECT_EQ(r.err, d.err);
    expect_files(w, d.files);
  }
}

// The operator file is read before anything is shown: without a usable one
// there is no banner, no menu and no run.
TEST(ConsoleProgram, UnusableOperatorFileStopsBeforeTheBanner) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no operator file
    std::string err;      // empty: libxml2's account of content, at its line
  };
  const Case cases[] = {
      {"missing", nullptr,
       "tessela: error: 'operatorsv.xml': cannot open: " + test::reason(ENOENT) +
           "; start tessela in a working folder that holds 'operatorsv.xml', such as the demo "
           "working folder (tessela-batch --demo demo && cd demo && tessela)\n"},
      {"end tag that does not match", "<Operators>\n<OperatorID OID=\"General\">\n</Operators>\n",
       ""},
      {"empty file", "", ""},
      {"only Redundancy", "<Operators><OperatorID OID=\"Redundancy\"></OperatorID></Operators>\n",
       "tessela: error: 'operatorsv.xml' offers no preference: it holds no operator other "
       "than \"Redundancy\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder w;
    std::filesystem::remove(w.file("operatorsv.xml"));
    if (c.content != nullptr) test::write_file(w.file("operatorsv.xml"), c.content);
    test::RunResult r = test::run_program("tessela", {}, "1 0\n", w.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    if (c.err.empty()) {
      const tessela::Status libxml2 = test::xml_failure(c.content);
      EXPECT_EQ(r.err, "tessela: operatorsv.xml:" + std::to_string(libxml2.line().value_or(0)) +
                           ": error: " + libxml2.what() + "\n");
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    expect_files(w, Files::kNothing);
  }
}

// A folder stands where the final ranking file goes: none of the cluster's
// files is written, so that its folder holds one run's files, and the
// program does not claim success.
TEST(ConsoleProgram, AFileThatCannotBeWrittenIsExitStatus1) {
  WorkFolder w;
  std::filesystem::create_directory(w.cluster_file(1, "Ranque_Final.txt"));
  test::RunResult r = test::run_program("tessela", {}, "1 1\n", w.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kHead + kAsked + kPathLineC1);
  EXPECT_EQ(r.err, kTypes +
                       "tessela: error: cannot create 'corpus/Lumenar 3.0/C1/Ranque_Final.txt': " +
                       test::reason(EISDIR) +
                       "\n"
                       "tessela: note: the other 3 new files of 'corpus/Lumenar 3.0/C1/' are not "
                       "written either, so that its files stay those of one run\n");
  EXPECT_FALSE(test::exists(w.cluster_file(1, "Ranque_Inicial.txt")));
  EXPECT_FALSE(test::exists(w.cluster_file(1, kAnnotatedC1)));
  EXPECT_FALSE(test::exists(w.cluster_file(1, kPlainC1)));
  EXPECT_EQ(w.read("xrel.txt"), xrel(kCountsC1));
}

TEST(ConsoleProgram, HelpAndVersionAndNothingElse) {
  WorkFolder w;
  test::RunResult help = test::run_program("tessela", {"--help"}, "", w.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tessela [", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Examples:"), std::string::npos);
  test::RunResult version = test::run_program("tessela", {"--version"}, "", w.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tessela 1.", 0), 0u) << version.out;
  expect_files(w, Files::kNothing);
  // Now that the console has options, a mistyped one is refused before
  // the dialogue, as every program refuses it, instead of being ignored.
  test::RunResult other = test::run_program("tessela", {"--canonical-type"}, "1 1\n", w.path());
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.out, "");
  EXPECT_EQ(other.err.rfind("tessela: error: unknown option \"--canonical-type\"; did you mean "
                            "\"--canonical-types\"?\ntessela: note: usage: tessela [",
                            0),
            0u)
      << other.err;
  expect_files(w, Files::kNothing);
}

}  // namespace
