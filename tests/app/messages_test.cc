// Every line every program writes on stderr has one form:
//   program: FILE:LINE: severity: message   (a line of a file)
//   program: severity: message              (anything else)
// Each program is run as a process through the paths where it has
// something to say, and every line of its stderr is held to that form.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// One run of one program: the test starts program with args in a fresh working folder, gives it
// input, and holds its stderr to the form. A row must be one where the program writes at least one
// line on stderr, since a silent run fails the test. The text in what only labels a failure.
struct Case {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  std::string input;
  // Spoils the copy of the fixture working folder; may be empty.
  std::function<void(const std::string& folder)> spoil;
};

void put(const std::string& folder, const std::string& relative, const std::string& bytes) {
  test::write_file(folder + "/" + relative, bytes);
}

// Ends in a slash, so a file of the cluster is named by appending to it. It has to stay above
// kAnnotation1: constants at namespace scope in one file are initialized in the order they are
// written, and that one is built from this.
const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kAnnotation1 = kC1 + "CST/Cluster1.xml";

// The lambdas capture nothing, because they run after this function has returned. They use their
// argument and namespace constants such as kC1; the local one is copied into each row that names
// it.
std::vector<Case> cases() {
  const std::vector<std::string> one = {"--first", "1"};
  return {
      {"the console on the fixture", "tessela", {}, "1\n0\n", {}},
      {"the console without operators",
       "tessela",
       {},
       "1\n0\n",
       [](const std::string& f) { fs::remove(f + "/operatorsv.xml"); }},
      {"the console with a broken operator file",
       "tessela",
       {},
       "1\n0\n",
       [](const std::string& f) { put(f, "operatorsv.xml", "<Operators>\n<OperatorID>\n"); }},
      {"the console given words", "tessela", {}, "um\n", {}},
      {"the console without a root file",
       "tessela",
       {},
       "1\n0\n",
       [](const std::string& f) { fs::remove(f + "/Corpus_root_folder.txt"); }},
      {"batch: a bad option", "tessela-batch", {"--frist", "1"}, "", {}},
      {"batch: a folder that is not there",
       "tessela-batch",
       {"-C", "nowhere", "--first", "1"},
       "",
       {}},
      {"batch: two clusters", "tessela-batch", {"--first", "1", "--last", "2"}, "", {}},
      {"batch: a cluster that is not there", "tessela-batch", {"--first", "3"}, "", {}},
      {"batch: a mistyped operator",
       "tessela-batch",
       {"--first", "1", "--operator", "Contextp"},
       "",
       {}},
      {"batch: a broken operator file",
       "tessela-batch",
       {"--first", "1"},
       "",
       [](const std::string& f) { put(f, "operatorsv.xml", "<Operators>\n<OperatorID>\n"); }},
      {"batch: no operator file",
       "tessela-batch",
       {"--first", "1"},
       "",
       [](const std::string& f) { fs::remove(f + "/operatorsv.xml"); }},
      {"batch: an operator file's findings",
       "tessela-batch",
       {"--first", "1"},
       "",
       [](const std::string& f) {
         // Well formed, unlike the two-line file of the broken cases, whose tags are never closed.
         // It therefore gets past the XML reader, and what there is to tell is about its contents,
         // such as the attribute CDI and the action word in small letters.
         put(f, "operatorsv.xml",
             "<Operators>\n<OperatorID OID=\"Redundancy\">\n<Condition CDI=\"1\"/>\n"
             "<Rule RUID=\"1\"><Action AID=\"1\"><T>some</T><T>2</T></Action></Rule>\n"
             "</OperatorID>\n</Operators>\n");
       }},
      {"batch: re-ranking", "tessela-batch", {"--first", "1", "--rerank"}, "", {}},
      {"batch: a damaged annotation file", "tessela-batch", one, "",
       [](const std::string& f) { put(f, kAnnotation1, "<CST>\n<R SDID=\"D1_C1_Folha.txt\"\n"); }},
      {"batch: a text that cannot be read", "tessela-batch", one, "",
       [](const std::string& f) {
         fs::remove(f + "/" + kC1 + "Textos-fonte segmentados/D2_C1_Estadao.txt");
       }},
      {"batch: an output that cannot be made",
       "tessela-batch",
       {"--first", "1", "--output", "x"},
       "",
       [](const std::string& f) { put(f, "x", "a file"); }},
      {"batch: an xrel.txt that cannot be written", "tessela-batch", one, "",
       [](const std::string& f) { fs::create_directory(f + "/xrel.txt"); }},
      {"batch: a text saved as UTF-8", "tessela-batch", one, "",
       [](const std::string& f) {
         // The bytes C3 A7 are one letter in UTF-8. The literal is cut after them because a
         // hexadecimal escape takes every hex digit that follows: with the next letter, a, in the
         // same literal, A7A would be read as one value, too big for a char.
         put(f, kC1 + "Textos-fonte segmentados/D2_C1_Estadao.txt",
             "Um tremor de 7,2 graus sacudiu o centro do Chile na ter\xC3\xA7"
             "a.\n");
       }},
      {"batch: texts in the code page read as UTF-8",
       "tessela-batch",
       {"--first", "1", "--encoding", "utf-8"},
       "",
       {}},
      {"batch: an encoding it does not know",
       "tessela-batch",
       {"--first", "1", "--encoding", "latin-1"},
       "",
       {}},
      {"batch: other spellings read as the counted types",
       "tessela-batch",
       {"--first", "2", "--canonical-types"},
       "",
       {}},
      {"check: a corpus it cannot read",
       "tessela-check",
       {"--corpus"},
       "",
       [](const std::string& f) { put(f, "Corpus_root_folder.txt", "corpus\n"); }},
      {"batch: --all over no cluster", "tessela-batch", {"--all", "--first", "5"}, "", {}},
      {"batch: --demo into a folder in use", "tessela-batch", {"--demo", "corpus"}, "", {}},
      {"eval: a run whose record is damaged",
       "tessela-eval",
       {"--first", "1", "--run", "runs/x"},
       "",
       [](const std::string& f) { put(f, "runs/x/run.json", "{\"program\":\n"); }},
      {"eval: no summaries", "tessela-eval", {"--first", "1", "--last", "2"}, "", {}},
      {"eval: no stop words", "tessela-eval", {"--first", "1", "--stopwords", "none.txt"}, "", {}},
      {"eval: a bad range", "tessela-eval", {"--first", "2", "--last", "1"}, "", {}},
      {"check: a bad option", "tessela-check", {"--corpse"}, "", {}},
      {"check: a folder that is not there", "tessela-check", {"-C", "nowhere"}, "", {}},
      {"report: no output named", "tessela-report", one, "", {}},
      {"report: no summaries",
       "tessela-report",
       {"--first", "1", "-o", "r.html", "--jobs", "1"},
       "",
       {}},
  };
}

// The lines of text, each without its '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line, so "a\nb\n" gives two lines and empty text gives none,
  // which the test reports as a case with nothing to say. A blank line in the middle is kept and
  // then fails the prefix check.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Messages, EveryLineOnStderrHasTheOneForm) {
  // The file and the line are optional together; a message is never empty.
  const std::regex placed("(.+:[0-9]+: )?(note|warning|error): \\S.*");
  // What the place was written as before it became data: it must not come
  // back inside a message's text.
  const std::regex place_in_words("'[^']*': line [0-9]+:");
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    e2e::WorkFolder w;
    // Has to come before the program starts. An empty std::function tests false here; calling it
    // would throw.
    if (c.spoil) c.spoil(w.path());
    test::RunResult r = test::run_program(c.program, c.args, c.input, w.path());
    const std::vector<std::string> lines = lines_of(r.err);
    EXPECT_FALSE(lines.empty()) << "the case has nothing to say: " << r.out;
    for (const std::string& line : lines) {
      const std::string prefix = c.program + ": ";
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // line begins with the prefix. It is an ASSERT because substr below would throw on a line
      // shorter than the prefix; a failure here ends the test, and later cases are not run.
      ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
      const std::string rest = line.substr(prefix.size());
      // The whole rest has to match: "operatorsv.xml:64: warning: operator" passes with its place
      // and "error: cannot open" without one, while "warning: " alone fails, since a visible
      // character must follow the severity.
      EXPECT_TRUE(std::regex_match(rest, placed)) << line;
      EXPECT_FALSE(std::regex_search(rest, place_in_words)) << line;
    }
  }
}

}  // namespace
