// The manual pages and completions made from the programs' tables: a
// page's markup, and the pages of this build checked against the tables
// as man shows them.
#include "app/manual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sample_table.h"
#include "test_util.h"

namespace {

using namespace tessela;

TEST(ManualPage, EscapesRoffAndMarksNamesUp) {
  const std::string page =
      manual_page(sample_table(), {"a program", "prog 1.0", {"other"}, "share/doc/x"});
  EXPECT_EQ(page.find(".TH PROG 1 \"\" \"prog 1.0\" \"Tessela\"\n"), page.find(".TH"));
  EXPECT_NE(page.find(".SH NAME\nprog \\- a program\n"), std::string::npos);
  // The forms with each option written out, its fixed values listed.
  EXPECT_NE(page.find(".B prog\n[\\fB\\-C\\fR \\fIDIR\\fR] \\fB\\-\\-first\\fR \\fIN\\fR "
                      "[\\fB\\-\\-format\\fR table|csv]... \\fB\\-o\\fR \\fIFILE\\fR\n.br\n"
                      ".B prog\n"
                      "\\fB\\-\\-demo\\fR \\fIDIR\\fR\n"),
            std::string::npos)
      << page;
  // A paragraph's lines joined.
  EXPECT_NE(page.find(".SH DESCRIPTION\nDoes one thing over two lines.\n.PP\nThen another.\n"),
            std::string::npos);
  EXPECT_NE(page.find(".TP\n\\fB\\-C\\fR \\fIDIR\\fR\nwork in folder DIR; the paths are taken "
                      "from there\n"),
            std::string::npos);
  EXPECT_NE(page.find(".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE\\fR\nwrite FILE\n"),
            std::string::npos);
  EXPECT_NE(page.find(".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nprint this text\n"),
            std::string::npos);
  // The command keeps its backslash and its line end, shown as written.
  EXPECT_NE(page.find("\\fBprog \\-\\-first 2 \\e\n      \\-o x.html\\fR\n.fi\n.RS\na page\n"),
            std::string::npos);
  EXPECT_NE(page.find(".SH \"EXIT STATUS\"\n0 when it worked, 1 otherwise.\n"), std::string::npos);
  EXPECT_NE(page.find(".SH NOTES\nA note with a line indented.\n"), std::string::npos);
  EXPECT_NE(page.find("\\fBother\\fR(1)"), std::string::npos);
}

// The generator is told a program by name, and refuses a name no program
// has.
TEST(ManualPage, TheGeneratorRefusesAProgramItDoesNotHave) {
  test::TempDir dir;
  const test::RunResult r = test::run_program(
      "tessela-manual", {"tessela-nope", "--summary", "s", "--man", "p.1", "--completion", "c"}, "",
      dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tessela-manual: error: tessela-nope is no program of the toolkit\n");
  EXPECT_FALSE(test::exists(dir.path() + "/p.1"));
}

// What man shows of each page of this build holds every option and every
// example of the program's table, and man finds nothing wrong in it.
TEST(ManualPage, EachProgramsPageShowsItsTable) {
  for (const ProgramTable& table : program_tables()) {
    SCOPED_TRACE(table.name);
    const std::string page =
        std::string(TESSELA_BINARY_DIR) + "/share/man/man1/" + table.name + ".1";
    test::RunResult shown =
        test::run_shell("MANWIDTH=200 MANPAGER=cat man --warnings -l '" + page + "'", ".");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    std::vector<OptionDefinition> options = table.options;
    for (OptionDefinition& o : standard_options()) options.push_back(std::move(o));
    for (const OptionDefinition& o : options) {
      std::string heading = o.alias.empty() ? o.name : o.alias + ", " + o.name;
      if (!o.value_name.empty()) heading += " " + o.value_name;
      EXPECT_NE(shown.out.find("\n       " + heading), std::string::npos) << heading;
    }
    for (const ProgramExample& e : table.examples) {
      const std::string first_line = e.command.substr(0, e.command.find('\n'));
      EXPECT_NE(shown.out.find(first_line), std::string::npos) << first_line;
    }
    EXPECT_NE(shown.out.find("EXIT STATUS"), std::string::npos);
    // The completion is bash, and names each option.
    const std::string completion =
        std::string(TESSELA_BINARY_DIR) + "/share/bash-completion/completions/" + table.name;
    EXPECT_EQ(test::run_shell("bash -n '" + completion + "'", ".").status, 0);
    const std::string script = test::read_file(completion);
    for (const OptionDefinition& o : options) {
      EXPECT_NE(script.find(o.name), std::string::npos) << o.name;
    }
  }
}

}  // namespace

namespace {

// What completing `words` offers, as an interactive bash that has loaded
// the program's completion finds it: the completion bash registered, then
// its function, called as bash calls it. One offer a line, as COMPREPLY
// holds it, a line end in it shown as "<LF>".
std::string completed(const std::string& program, const std::vector<std::string>& words,
                      const std::string& workdir) {
  const std::string completion =
      std::string(TESSELA_BINARY_DIR) + "/share/bash-completion/completions/" + program;
  std::string array;
  for (const std::string& w : words) {
    array += " '";
    for (char c : w) array += c == '\'' ? std::string("'\\''") : std::string(1, c);
    array += "'";
  }
  const std::string script =
      "source '" + completion + "'\n" + "registered=$(complete -p " + program +
      ")\n"
      "function=${registered#complete -F }; function=${function%% *}\n"
      "COMP_WORDS=(" +
      array + ")\n" + "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n" +
      "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
      "\"$function\" " +
      program +
      " \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "for offer in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"${offer//$'\\n'/<LF>}\"; done\n";
  test::write_file(workdir + "/complete.sh", script);
  test::RunResult r =
      test::run_shell("bash --norc --noprofile -i complete.sh 2>/dev/null", workdir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string operator_named(const std::string& name) {
  return "  <OperatorID OID=\"" + name +
         "\">\n    <Rule RUID=\"1\">\n      <Condition>None Overlap</Condition>\n"
         "      <Action>SOBE 2</Action>\n    </Rule>\n  </OperatorID>\n";
}

// Names read from a folder someone else prepared are data: completion
// matches and quotes them, and never runs what they hold.
TEST(BashCompletion, NeverRunsWhatANameHolds) {
  test::TempDir dir(false);
  const std::string work = dir.path() + "/work";
  const std::vector<std::string> hostile = {
      "$(touch pwned1)", "`touch pwned2`", "$({touch,pwned3})", "it's \"quoted\"",
      "two words",       "glob*?[ab]",     "semi;touch pwned4", "tab&#9;name"};
  std::string operators = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n";
  for (const std::string& name : hostile) {
    std::string attribute;
    for (char c : name) attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    operators += operator_named(attribute);
  }
  test::write_file(work + "/operatorsv.xml", operators + "</Operators>\n");
  // Files and folders of such names, and one with a line end.
  for (const std::string& name : {std::string("$(touch pwned5)"), std::string("`touch pwned6`"),
                                  std::string("line\nend"), std::string("sp ace")}) {
    test::write_file(work + "/" + name + ".txt", "x\n");
  }
  test::write_file(work + "/$(touch pwned7)/keep", "x\n");
  struct Case {
    std::string program;
    std::vector<std::string> words;
    // Operators are offered quoted, as they go onto the command line;
    // paths as they are, for bash to quote.
    std::vector<std::string> offers;
  };
  const std::vector<Case> cases = {
      // Every operator, each quoted so that the shell reads back its name.
      {"tessela-batch",
       {"tessela-batch", "--operator", ""},
       {"\\$\\(touch\\ pwned1\\)", "\\`touch\\ pwned2\\`", "\\$\\(\\{touch\\,pwned3\\}\\)",
        "it\\'s\\ \\\"quoted\\\"", "two\\ words", "glob\\*\\?\\[ab\\]", "semi\\;touch\\ pwned4",
        "$'tab\\tname'"}},
      // A prefix is a prefix, whatever it holds.
      {"tessela-batch",
       {"tessela-batch", "--operator", "$("},
       {"\\$\\(touch\\ pwned1\\)", "\\$\\(\\{touch\\,pwned3\\}\\)"}},
      {"tessela-batch", {"tessela-batch", "--operator", "glob*"}, {"glob\\*\\?\\[ab\\]"}},
      {"tessela-batch", {"tessela-batch", "--operator", "g?ob"}, {}},
      // Files: names are globbed literally.
      {"tessela-batch",
       {"tessela-batch", "--operator-file", "$(touch"},
       {"$(touch pwned5).txt", "$(touch pwned7)"}},
      {"tessela-batch", {"tessela-batch", "--operator-file", "`"}, {"`touch pwned6`.txt"}},
      {"tessela-batch", {"tessela-batch", "--operator-file", "line"}, {"line<LF>end.txt"}},
      {"tessela-batch", {"tessela-batch", "--output", "$"}, {"$(touch pwned7)"}},
      {"tessela-batch", {"tessela-batch", "--operator-file", "sp\\ a"}, {"sp ace.txt"}},
      {"tessela-batch", {"tessela-batch", "--operator-file", "*"}, {}},
      {"tessela-eval", {"tessela-eval", "--stopwords", "*"}, {}},
      {"tessela-check", {"tessela-check", "$(touch pwned8)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    std::string expected;
    for (const std::string& offer : c.offers) expected += offer + "\n";
    std::vector<std::string> got_lines;
    const std::string got = completed(c.program, c.words, work);
    std::string line;
    for (char ch : got) {
      if (ch == '\n') {
        got_lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    std::vector<std::string> want = c.offers;
    std::sort(want.begin(), want.end());
    std::sort(got_lines.begin(), got_lines.end());
    EXPECT_EQ(got_lines, want);
  }
  for (int k = 1; k <= 8; ++k) {
    EXPECT_FALSE(test::exists(work + "/pwned" + std::to_string(k))) << k;
  }
}

// What the tables declare is what completion offers: an option's listed
// values, the lists installed with the programs, and files for an operand
// alone (tessela-check's FILE; the others take no argument but options).
TEST(BashCompletion, OffersWhatTheTablesDeclare) {
  test::TempDir dir(false);
  test::write_file(dir.path() + "/operatorsv.xml", "<Operators/>\n");
  struct Case {
    std::string program;
    std::vector<std::string> words;
    std::string offers;  // sorted, a line each
  };
  const std::vector<Case> cases = {
      {"tessela-eval", {"tessela-eval", "--format", ""}, "csv\njson\njsonl\ntable\n"},
      {"tessela-eval", {"tessela-eval", "--baseline", "r"}, "random\n"},
      {"tessela-report", {"tessela-report", "--drawing", "g"}, "graphviz\n"},
      {"tessela-eval", {"tessela-eval", "--stopwords", "p"}, "pt\n"},
      {"tessela-annotate", {"tessela-annotate", "--model", "cu"}, "cues\n"},
      {"tessela-report", {"tessela-report", "--o"}, "--output\n"},
      {"tessela-batch", {"tessela-batch", "--fi"}, "--fill-budget\n--first\n"},
      {"tessela-check", {"tessela-check", "op"}, "operatorsv.xml\n"},
      {"tessela-batch", {"tessela-batch", "op"}, ""},
      {"tessela-batch", {"tessela-batch", "--jobs", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.words[c.words.size() - 2] + " " + c.words.back());
    std::vector<std::string> lines;
    const std::string got = completed(c.program, c.words, dir.path());
    for (size_t at = 0, end; (end = got.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(got.substr(at, end - at + 1));
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines) sorted += line;
    EXPECT_EQ(sorted, c.offers);
  }
}

}  // namespace
