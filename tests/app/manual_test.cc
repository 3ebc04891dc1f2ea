// The manual pages and completions made from each --help: the reading of a
// help text, and the pages of this build checked against the programs'
// --help as man shows them.
#include "app/manual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace tessela;

const char kHelp[] =
    "usage: prog [-C DIR] --first N [--format table|csv]\n"
    "       prog --demo DIR\n"
    "\n"
    "Does one thing\n"
    "over two lines.\n"
    "\n"
    "Then another.\n"
    "\n"
    "  -C DIR           work in folder DIR; the\n"
    "                   paths are taken from there\n"
    "  -o, --output FILE  write FILE\n"
    "  --quiet          no progress line\n"
    "\n"
    "Examples:\n"
    "  prog -C demo --first 1\n"
    "      the first cluster,\n"
    "      in the corpus\n"
    "  prog --first 2 \\\n"
    "      -o x.html\n"
    "      a page\n"
    "\n"
    "Exit status: 0 when it worked,\n"
    "1 otherwise.\n";

TEST(ParseHelp, ReadsEveryPartOfAHelpText) {
  HelpText help;
  ASSERT_TRUE(parse_help(kHelp, help).ok());
  EXPECT_EQ(help.program, "prog");
  EXPECT_EQ(help.synopses,
            (std::vector<std::string>{"[-C DIR] --first N [--format table|csv]", "--demo DIR"}));
  EXPECT_EQ(help.description,
            (std::vector<std::string>{"Does one thing over two lines.", "Then another."}));
  ASSERT_EQ(help.options.size(), 3u);
  EXPECT_EQ(help.options[0].names, std::vector<std::string>{"-C"});
  EXPECT_EQ(help.options[0].value, "DIR");
  EXPECT_EQ(help.options[0].help, "work in folder DIR; the paths are taken from there");
  EXPECT_EQ(help.options[1].names, (std::vector<std::string>{"-o", "--output"}));
  EXPECT_EQ(help.options[1].value, "FILE");
  EXPECT_EQ(help.options[2].value, "");
  ASSERT_EQ(help.examples.size(), 2u);
  EXPECT_EQ(help.examples[0].command, "prog -C demo --first 1");
  EXPECT_EQ(help.examples[0].what, "the first cluster, in the corpus");
  EXPECT_EQ(help.examples[1].command, "prog --first 2 \\\n      -o x.html");
  EXPECT_EQ(help.examples[1].what, "a page");
  EXPECT_EQ(help.exit_status, "0 when it worked, 1 otherwise.");
  EXPECT_TRUE(help.notes.empty());
}

TEST(ParseHelp, RefusesWhatIsNoHelpText) {
  struct Case {
    const char* text;
    long line;
    const char* why;
  };
  const Case cases[] = {
      {"", 1, "no \"usage: \" line"},
      {"Usage: prog\n", 1, "no \"usage: \" line"},
      {"usage: prog\n\n  -x  ok\nnot an option\n", 4,
       "neither an option nor the rest of one: not an option"},
      {"usage: prog\n\n  -x A B  two values\n", 3, "an option with two values: -x A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HelpText help;
    const Status s = parse_help(c.text, help);
    EXPECT_EQ(s.line(), c.line);
    EXPECT_EQ(s.what(), c.why);
  }
}

TEST(ManualPage, EscapesRoffAndMarksNamesUp) {
  HelpText help;
  ASSERT_TRUE(parse_help(kHelp, help).ok());
  const std::string page = manual_page(help, {"a program", "prog 1.0", {"other"}, "share/doc/x"});
  EXPECT_EQ(page.find(".TH PROG 1 \"\" \"prog 1.0\" \"Tessela\"\n"), page.find(".TH"));
  EXPECT_NE(page.find(".SH NAME\nprog \\- a program\n"), std::string::npos);
  EXPECT_NE(page.find("[\\fB\\-C\\fR \\fIDIR\\fR] \\fB\\-\\-first\\fR \\fIN\\fR"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE\\fR\nwrite FILE\n"),
            std::string::npos);
  // The command keeps its backslash and its line end, shown as written.
  EXPECT_NE(page.find("\\fBprog \\-\\-first 2 \\e\n      \\-o x.html\\fR"), std::string::npos);
  EXPECT_NE(page.find(".SH \"EXIT STATUS\"\n0 when it worked, 1 otherwise.\n"), std::string::npos);
  EXPECT_NE(page.find("\\fBother\\fR(1)"), std::string::npos);
}

// A help text it cannot read stops the generator at the line, as an editor
// reads it.
TEST(ManualPage, AHelpItCannotReadIsRefusedAtItsLine) {
  test::TempDir dir;
  test::write_file("prog",
                   "#!/bin/sh\n"
                   "if [ \"$1\" = --version ]; then echo 'prog 1'; exit 0; fi\n"
                   "printf 'usage: prog\\n\\n  -x A B  two values\\n'\n");
  ASSERT_EQ(test::run_shell("chmod +x prog", dir.path()).status, 0);
  const test::RunResult r = test::run_program(
      "tessela-manual", {"./prog", "--summary", "s", "--man", "p.1", "--completion", "c"}, "",
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-manual: ./prog --help:3: error: an option with two values: -x A B\n");
}

// What man shows of each page of this build holds every option and every
// example of the program's --help, and man finds nothing wrong in it.
TEST(ManualPage, EachProgramsPageShowsItsHelp) {
  for (const std::string program :
       {"tessela", "tessela-batch", "tessela-eval", "tessela-check", "tessela-report"}) {
    SCOPED_TRACE(program);
    HelpText help;
    ASSERT_TRUE(parse_help(test::run_program(program, {"--help"}, "", ".").out, help).ok());
    const std::string page = std::string(TESSELA_BINARY_DIR) + "/share/man/man1/" + program + ".1";
    test::RunResult shown =
        test::run_shell("MANWIDTH=200 MANPAGER=cat man --warnings -l '" + page + "'", ".");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    for (const HelpOption& o : help.options) {
      std::string heading;
      for (const std::string& name : o.names) heading += (heading.empty() ? "" : ", ") + name;
      if (!o.value.empty()) heading += " " + o.value;
      EXPECT_NE(shown.out.find("\n       " + heading), std::string::npos) << heading;
    }
    for (const HelpExample& e : help.examples) {
      const std::string first_line = e.command.substr(0, e.command.find('\n'));
      EXPECT_NE(shown.out.find(first_line), std::string::npos) << first_line;
    }
    EXPECT_NE(shown.out.find("EXIT STATUS"), std::string::npos);
    // The completion is bash, and names each option.
    const std::string completion =
        std::string(TESSELA_BINARY_DIR) + "/share/bash-completion/completions/" + program;
    EXPECT_EQ(test::run_shell("bash -n '" + completion + "'", ".").status, 0);
    const std::string script = test::read_file(completion);
    for (const HelpOption& o : help.options) {
      EXPECT_NE(script.find(o.names.back()), std::string::npos) << o.names.back();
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

}  // namespace
