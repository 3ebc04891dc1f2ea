// tessela-check as a process: what it prints, and its exit status.
#include "app/check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// Serves twice: as the start of the --help text and, behind a prefix, as the note after a refused
// command line. It ends in a newline, so text joined after it starts a new line.
const char kSynopsis[] =
    "usage: tessela-check [-C DIR] [--corpus | --menu-names] [--operator-file FILE | FILE]\n";
// The synopsis as a refused command line is told it.
const std::string kSynopsisNote = std::string("tessela-check: note: ") + kSynopsis;

// The whole stdout for the demo without its corpus. General has 0 rules and yet draws no warning
// here, while operator "A" without rules does in ExitsByWhatItFound.
const char kDemoSummary[] =
    "General: 0 rules, in the menu\n"
    "Contexto: 1 rule, in the menu\n"
    "Contradicao: 1 rule, in the menu\n"
    "Autoria: 1 rule, in the menu\n"
    "Evolucao_Temporal: 1 rule, in the menu\n"
    "Redundancy: 5 rules, not in the menu (runs after every preference)\n";

// One rule with a single condition: the direction word None and one relation name. It holds no
// newline, so the line numbers the tests expect do not move. relation goes in unescaped and must
// therefore be valid as XML text.
std::string rule(const std::string& relation) {
  return "<Rule RUID=\"1\"><C CID=\"1\"><D>None</D><R>" + relation +
         "</R></C><A AID=\"1\"><T>SOBE</T><T>None</T></A></Rule>";
}

// Line 3: "A" with one rule on relation; line 4: "Redundancy".
std::string operators(const std::string& relation) {
  return "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"A\">" + rule(relation) +
         "</OperatorID>\n<OperatorID OID=\"Redundancy\">" + rule("Identity") +
         "</OperatorID>\n</Operators>\n";
}

// With its corpus, each rule's count of the related pairs it holds for
// (of the demo's 17 Overlap pairs, the 12 whose lower sentence is no longer
// than the higher; of its 30 Follow-up pairs, the 12 where the later,
// lower sentence is no longer).
const char kDemoDryRun[] =
    "Related pairs of the corpus: 120, in 4 clusters (two sentences linked by a relation; sentence "
    "1 the higher in the general ranking)\n"
    "General: 0 rules, in the menu\n"
    "Contexto: 1 rule, in the menu\n"
    "  rule \"elaboration-below-its-fact\" (line 33): holds for 9 of the 120 related pairs\n"
    "Contradicao: 1 rule, in the menu\n"
    "  rule \"contradiction-beside\" (line 50): holds for 9 of the 120 related pairs\n"
    "Autoria: 1 rule, in the menu\n"
    "  rule \"attribution-longer\" (line 68): holds for 2 of the 120 related pairs\n"
    "Evolucao_Temporal: 1 rule, in the menu\n"
    "  rule \"follow-up-below-its-event\" (line 86): holds for 12 of the 120 related pairs\n"
    "Redundancy: 5 rules, not in the menu (runs after every preference)\n"
    "  rule \"identity\" (line 113): holds for 3 of the 120 related pairs\n"
    "  rule \"equivalence-lower-shorter\" (line 123): holds for 3 of the 120 related pairs\n"
    "  rule \"equivalence-lower-longer\" (line 134): holds for 2 of the 120 related pairs\n"
    "  rule \"subsumption\" (line 149): holds for 10 of the 120 related pairs\n"
    "  rule \"overlap-lower-no-longer\" (line 159): holds for 12 of the 120 related pairs\n";

TEST(CheckProgram, DemoIsCleanWithAndWithoutItsCorpus) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // --corpus keeps the lines of the plain summary and adds the total of related pairs above them
  // and a count under each operator for each of its rules.
  const Case cases[] = {{{"-C", "demo"}, kDemoSummary}, {{"-C", "demo", "--corpus"}, kDemoDryRun}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The program starts in the source folder, from which "-C demo" is resolved.
    test::RunResult r = test::run_program("tessela-check", c.args, "", TESSELA_SOURCE_DIR);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// The names a script or the completion reads: the menu's operators alone,
// each ended by a NUL, bytes as the file holds them (a tab too, which the
// findings would write out as "\t").
TEST(CheckProgram, MenuNamesAreTheMenusOperatorsEachEndedByANul) {
  test::RunResult demo =
      test::run_program("tessela-check", {"-C", "demo", "--menu-names"}, "", TESSELA_SOURCE_DIR);
  EXPECT_EQ(demo.status, 0);
  // The length is given because a std::string built from a bare literal would stop at the first
  // NUL. It counts each name with its NUL: 8 + 9 + 12 + 8 + 18 = 55. Redundancy is absent, as it
  // is not in the menu.
  EXPECT_EQ(demo.out,
            std::string("General\0Contexto\0Contradicao\0Autoria\0Evolucao_Temporal\0", 55));
  EXPECT_EQ(demo.err, "");

  test::TempDir dir(false);
  // The tab is written as the reference &#9; since an XML parser turns a literal tab in an
  // attribute value into a space. There is no -C this time: the program finds operatorsv.xml in
  // the folder it starts in.
  test::write_file(dir.path() + "/operatorsv.xml",
                   "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"a&#9;b\">" +
                       rule("Overlap") + "</OperatorID>\n<OperatorID OID=\"Redundancy\">" +
                       rule("Identity") + "</OperatorID>\n</Operators>\n");
  test::RunResult tab = test::run_program("tessela-check", {"--menu-names"}, "", dir.path());
  EXPECT_EQ(tab.out, std::string("a\tb\0", 4));

  // The two options exclude each other, so together they are a refused command line: status 2 and
  // an empty stdout, which keeps a script from reading a partial list.
  test::RunResult both =
      test::run_program("tessela-check", {"--corpus", "--menu-names"}, "", TESSELA_SOURCE_DIR);
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.out, "");
}

TEST(CheckProgram, ExitsByWhatItFound) {
  struct Case {
    const char* what;
    std::string file;  // written as work/operatorsv.xml; empty: none
    std::vector<std::string> args;
    // 0 when there are at most warnings, 1 when the operator file has an error or cannot be
    // opened, 2 when the command line is refused or the folder cannot be entered. Findings about
    // the file go to stdout; the failures with status 2 go to stderr.
    int status;
    std::string out;
    std::string err;
  };
  // One misspelt word gives three findings. "Overlapp" is skipped, which leaves the direction word
  // None without a relation; the rule is then refused for 1 direction word and 0 relation names;
  // and "A", left with no rule, draws the warning that it changes nothing. The summary still
  // follows, counting 0 rules for it. Malformed XML and a file that cannot be opened end the
  // output after their error, without any summary.
  const Case cases[] = {
      {"a clean file",
       operators("Overlap"),
       {"-C", "work"},
       0,
       "A: 1 rule, in the menu\n"
       "Redundancy: 1 rule, not in the menu (runs after every preference)\n",
       ""},
      {"warnings only",
       "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"A\"></OperatorID>\n"
       "</Operators>\n",
       {"-C", "work"},
       0,
       "operatorsv.xml:2: warning: no operator is named \"Redundancy\", so no run removes "
       "redundant sentences\n"
       "operatorsv.xml:3: warning: operator \"A\" has no rule to run, so it changes nothing\n"
       "A: 0 rules, in the menu\n",
       ""},
      {"a refused rule",
       operators("Overlapp"),
       {"-C", "work"},
       1,
       "operatorsv.xml:3: error: \"Overlapp\" is not a word of a condition and is skipped; "
       "did you mean \"Overlap\"?\n"
       "operatorsv.xml:3: error: operator \"A\": the rule of line 3 is refused: 1 direction "
       "word for 0 relation names; it never runs\n"
       "operatorsv.xml:3: warning: operator \"A\" has no rule to run, so it changes nothing\n"
       "A: 0 rules, in the menu\n"
       "Redundancy: 1 rule, not in the menu (runs after every preference)\n",
       ""},
      {"malformed XML",
       "<?xml version=\"1.0\"?>\n<Operators>\n<OperatorID OID=\"A\">\n",
       {"-C", "work"},
       1,
       "operatorsv.xml:3: error: the file ends before the end tag of \"OperatorID\"\n",
       ""},
      {"no operator file",
       "",
       {"-C", "work"},
       1,
       "operatorsv.xml: error: cannot open: " + test::reason(ENOENT) + "\n",
       ""},
      {"an unknown option",
       operators("Overlap"),
       {"-C", "work", "--corpse"},
       2,
       "",
       std::string("tessela-check: error: unknown option \"--corpse\"; did you mean "
                   "\"--corpus\"?\n") +
           kSynopsisNote},
      {"two files",
       operators("Overlap"),
       {"a.xml", "b.xml"},
       2,
       "",
       std::string("tessela-check: error: one operator file at a time: \"a.xml\" and "
                   "\"b.xml\" were given\n") +
           kSynopsisNote},
      {"-C without its folder",
       operators("Overlap"),
       {"-C"},
       2,
       "",
       std::string("tessela-check: error: option -C needs a value\n") + kSynopsisNote},
      {"a folder that is not there",
       operators("Overlap"),
       {"-C", "nowhere"},
       2,
       "",
       "tessela-check: error: cannot enter folder 'nowhere': " + test::reason(ENOENT) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so no file of an earlier one is left over. The relative paths
    // written below land in it, and the program is started there.
    test::TempDir dir;
    // Makes sure that "work" exists even when no operator file is written. Without it the "no
    // operator file" case would fail on entering the folder, with status 2, and never reach the
    // missing file.
    test::write_file("work/keep", "");
    if (!c.file.empty()) test::write_file("work/operatorsv.xml", c.file);
    test::RunResult r = test::run_program("tessela-check", c.args, "", dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CheckProgram, NamesTheFileAsItWasGivenAndTakesARelativeOneFromDir) {
  test::TempDir dir;
  test::write_file("work/sub/mine.xml", operators("Overlapp"));
  // The file is looked up inside "work" although it stands before -C on the command line: the
  // options are read in full before any path is used.
  test::RunResult r =
      test::run_program("tessela-check", {"sub/mine.xml", "-C", "work"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  // The leading newline ties the path to the start of its line, so "work/sub/mine.xml" would not
  // match. It can be required because the finding about the skipped word comes before this one.
  EXPECT_NE(r.out.find("\nsub/mine.xml:3: error: operator \"A\": the rule of line 3 is refused: "
                       "1 direction word for 0 relation names; it never runs\n"),
            std::string::npos)
      << r.out;
  // "--" ends the options: a file may then start with '-'.
  test::write_file("work/-odd.xml", operators("Overlap"));
  r = test::run_program("tessela-check", {"-C", "work", "--", "-odd.xml"}, "", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(CheckProgram, WithCorpusWarnsOfARelationNoAnnotationUses) {
  test::TempDir dir;
  // The root is joined to "Lumenar 3.0" as plain text, so it has to bring its own '/'.
  test::write_file("work/Corpus_root_folder.txt", "corpus/\n");
  // Identity is listed for the sake of the Redundancy rule that operators() adds; otherwise that
  // rule would draw the same warning as the one under test.
  test::write_file("work/corpus/Lumenar 3.0/C1/CST/Cluster1.xml",
                   "<?xml version=\"1.0\"?>\n<annotation>\n"
                   "<R><RELATION TYPE=\"Indirect-speech\"/></R>\n"
                   "<R><RELATION TYPE=\"Identity\"/></R>\n</annotation>\n");
  test::write_file("work/corpus/Lumenar 3.0/C2/CST/Cluster2.xml", "<annotation>\n<R>\n");
  // A known word, so it is no error, but the corpus writes it with a hyphen and a small 's'. The
  // warning offers the spelling the corpus uses.
  test::write_file("work/operatorsv.xml", operators("Indirect_Speech"));
  test::RunResult r =
      test::run_program("tessela-check", {"-C", "work", "--corpus"}, "", dir.path());
  EXPECT_EQ(r.status, 0);
  // Findings about the corpus come first, then those about the operator file, then the summary.
  // With 0 related pairs a rule gets a sentence in place of a count such as "0 of the 0".
  EXPECT_EQ(r.out,
            "corpus/Lumenar 3.0/C2/CST/Cluster2.xml:2: warning: the file ends before the end "
            "tag of \"R\"; the relation types after this line are not counted\n"
            "operatorsv.xml:3: warning: relation \"Indirect_Speech\" is used by no annotation "
            "of the corpus, so this condition never holds; the corpus writes "
            "\"Indirect-speech\"\n"
            "Related pairs of the corpus: 0, in 1 cluster (two sentences linked by a relation; "
            "sentence 1 the higher in the general ranking)\n"
            "A: 1 rule, in the menu\n"
            "  rule \"1\" (line 3): the corpus has no related pair to count\n"
            "Redundancy: 1 rule, not in the menu (runs after every preference)\n"
            "  rule \"1\" (line 4): the corpus has no related pair to count\n");
  EXPECT_EQ(r.err, "");

  // The corpus's own spelling raises nothing; nor does the old one unasked.
  r = test::run_program("tessela-check", {"-C", "work"}, "", dir.path());
  EXPECT_EQ(r.out.find("warning"), std::string::npos);
  test::write_file("work/operatorsv.xml", operators("Indirect-speech"));
  r = test::run_program("tessela-check", {"-C", "work", "--corpus"}, "", dir.path());
  // Looks for the operator file's name and not for "warning", because the cut-off Cluster2.xml
  // still draws a warning in this run.
  EXPECT_EQ(r.out.find("operatorsv.xml"), std::string::npos) << r.out;
}

// A corpus that cannot be read is no check at all: exit status 2, with what
// tessela-batch would say of the same root, and nothing on stdout.
TEST(CheckProgram, WithCorpusRefusesARootItCannotRead) {
  struct Case {
    const char* what;
    const char* root_file;  // nullptr: none
    std::string err;
  };
  // The second case shows the joining at work: "corpus" and "Lumenar 3.0/" give 'corpusLumenar
  // 3.0/', and the message adds the reason. A root that merely names the wrong folder gets no such
  // hint. A missing root file is a note and not an error in itself; the run fails because "work"
  // holds no "Lumenar 3.0" of its own.
  const Case cases[] = {
      {"no root file: the working folder is the root", nullptr,
       "tessela-check: note: 'Corpus_root_folder.txt' cannot be read (No such file or "
       "directory), so corpus paths are taken relative to the working folder\n"
       "tessela-check: error: cannot list the corpus folder 'Lumenar 3.0/': No such file or "
       "directory\n"},
      {"a root without its '/'", "corpus\n",
       "tessela-check: error: cannot list the corpus folder 'corpusLumenar 3.0/': No such file "
       "or directory (the corpus root \"corpus\" of 'Corpus_root_folder.txt' does not end in "
       "\"/\": it is glued to \"Lumenar 3.0\" as written)\n"},
      {"a root that names no corpus", "elsewhere/\n",
       "tessela-check: error: cannot list the corpus folder 'elsewhere/Lumenar 3.0/': No such "
       "file or directory\n"},
      {"a root with a control character", "bad\troot/\n",
       "tessela-check: error: 'Corpus_root_folder.txt': the corpus root holds a control "
       "character (shown as '?'): \"bad?root/\"\n"},
      {"a corpus folder without clusters", "empty/\n",
       "tessela-check: error: the corpus folder 'empty/Lumenar 3.0/' holds no cluster folder "
       "C<N>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    if (c.root_file) test::write_file("work/Corpus_root_folder.txt", c.root_file);
    // A readable corpus is present in every case, so the failure comes from what the root file
    // says and not from missing data.
    test::write_file("work/corpus/Lumenar 3.0/C1/CST/Cluster1.xml", "<annotation/>\n");
    // Makes the folder exist with nothing but a plain file in it, which separates "no cluster
    // folder" from "cannot list".
    test::write_file("work/empty/Lumenar 3.0/notes.txt", "");
    // A valid operator file, which alone would give status 0 and a summary. The empty stdout below
    // thus shows that the summary is held back when the corpus cannot be read.
    test::write_file("work/operatorsv.xml", operators("Overlap"));
    test::RunResult r =
        test::run_program("tessela-check", {"-C", "work", "--corpus"}, "", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CheckProgram, HelpHasExamplesAndVersionNamesTheProgram) {
  test::RunResult r = test::run_program("tessela-check", {"--help"}, "", ".");
  EXPECT_EQ(r.status, 0);
  // Position 0 limits the match to the start: the help opens with the synopsis.
  EXPECT_EQ(r.out.rfind(kSynopsis, 0), 0u);
  EXPECT_NE(r.out.find("\nExamples:\n  tessela-check -C demo\n"), std::string::npos);
  EXPECT_NE(r.out.find("--corpus"), std::string::npos);
  r = test::run_program("tessela-check", {"--version"}, "", ".");
  EXPECT_EQ(r.status, 0);
  // Only the name and the space after it are compared, so the test does not depend on the version
  // number.
  EXPECT_EQ(r.out.rfind("tessela-check ", 0), 0u);
}

}  // namespace
