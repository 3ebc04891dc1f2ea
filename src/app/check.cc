/*
 * Turns a command line into one check of an operator file, and the result into text and an exit
 * status. parse_check_command separates the file name from the options and fills a CheckCommand;
 * check_main hands that to start_program, which either ends the program or enters the working
 * folder. Only after that are the corpus and the operator file read, because their names are taken
 * from that folder. One option list, from check_definitions, feeds both the parser and the help.
 * Output is gathered in a string and written at the end, and the status depends on whether the
 * report counts any error.
 */
#include "app/check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "app/cli.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "operators/check.h"
#include "operators/loader.h"

namespace tessela {

namespace {

// An empty value name marks an option that stands alone; parse_check_command and
// CommandLine::parse both go by it to decide whether the next argument belongs to the option.
// check_table shows this same list, so an option added here is parsed and documented at once.
std::vector<OptionDefinition> check_definitions() {
  return {
      option("-C", "DIR",
             "work in folder DIR (default: the current folder): FILE\n"
             "and Corpus_root_folder.txt are read from there"),
      option("--operator-file", "FILE",
             "the operator file to check, as tessela-batch names\n"
             "it (the same as giving FILE)"),
      option("--corpus", "",
             "also read every annotation file of the corpus, warn of\n"
             "each condition whose relation no annotation uses, list\n"
             "every TYPE spelt otherwise than a counted type, and\n"
             "count for each rule the related pairs it holds for"),
      option("--menu-names", "",
             "print only the names of the operators the menu shows,\n"
             "each followed by a NUL byte, as they are in the file\n"
             "(for scripts and completion; nothing else is printed)"),
  };
}

}  // namespace

// Works in two passes: the loop splits args into options and files, then CommandLine parses the
// options. For "-C demo my.xml --corpus" the options are "-C", "demo" and "--corpus", and the
// files are "my.xml".
Status parse_check_command(const std::vector<std::string>& args, CheckCommand& command) {
  // Starts from the defaults, so nothing of an earlier parse stays when this one fails.
  command = CheckCommand();
  // The command line's parser takes options only: FILE is set aside first.
  const std::vector<OptionDefinition> definitions = check_definitions();
  std::vector<std::string> options;
  std::vector<std::string> files;
  bool only_files = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files) {
      files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (const OptionDefinition* o = find_option(definitions, arg);
               o != nullptr && !o->value_name.empty()) {
      options.push_back(arg);
      if (i + 1 < args.size()) options.push_back(args[++i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      options.push_back(arg);
    } else {
      files.push_back(arg);
    }
  }
  CommandLine cli(definitions);
  if (Status s = cli.parse(options); !s.ok()) return s;
  command.help = cli.help();
  command.version = cli.version();
  // Help and version win over the checks below, so "--help a.xml b.xml" prints the help, though an
  // error found by cli.parse has already returned.
  if (command.help || command.version) return Status();
  if (files.size() > 1) {
    return Status::Error("one operator file at a time: " + in_quotes(files[0]) + " and " +
                         in_quotes(files[1]) + " were given");
  }
  if (Status s = parse_name_option(cli, "-C", "folder", command.folder); !s.ok()) return s;
  // parse_name_option refuses an empty value, so named is empty below only when --operator-file
  // was not given.
  std::string named;
  if (Status s = parse_name_option(cli, "--operator-file", "file", named); !s.ok()) return s;
  if (!named.empty() && !files.empty()) {
    return Status::Error("one operator file at a time: " + in_quotes(files[0]) +
                         " and --operator-file " + in_quotes(named) + " were given");
  }
  if (!named.empty()) files.push_back(named);
  command.file = files.empty() ? std::string(kOperatorFile) : files[0];
  // Reached with an empty name when FILE itself is an empty argument, as an unset shell variable
  // in quotes gives.
  if (command.file.empty()) return Status::Error("the operator file's name is empty");
  command.corpus = cli.has("--corpus");
  command.menu_names = cli.has("--menu-names");
  if (command.corpus && command.menu_names) {
    return Status::Error("--menu-names lists the operators alone: it takes no --corpus");
  }
  return Status();
}

// The options come from check_definitions, but the forms and the description are written by hand.
// The description spells out the default file name that parse_check_command takes from
// kOperatorFile, so the two must change together.
ProgramTable check_table() {
  return {
      .name = "tessela-check",
      .forms = {"[{-C}] [{--corpus} | {--menu-names}] [{--operator-file} | FILE]"},
      .operand = "FILE",
      .description = {"Checks the operator file FILE (default: operatorsv.xml) of the working\n"
                      "folder before a run uses it, and prints every problem as\n"
                      "FILE:LINE: error|warning: what, in line order, with the fix. Errors:\n"
                      "XML that is not well formed; every place where the file's words would\n"
                      "go to another rule or to none (a condition, comparison or action outside\n"
                      "a rule, a rule outside an operator, an attribute other than OID, RUID,\n"
                      "CID, RID and AID, a word or an element in no group, a second relation in\n"
                      "one condition, a word that is none of its group's, with the word meant\n"
                      "or the valid ones); rules refused because their lists do not pair up;\n"
                      "rules left with no condition (they act on every pair) or no action; an\n"
                      "action that, after a SOBE, SOME or TROCA of its rule, acts on another\n"
                      "sentence than its words name, with the order meant; SOME None; Esq or\n"
                      "Dir on an undirected relation; an operator or a rule written <.../>;\n"
                      "an operator named nearly \"Redundancy\". Warnings: operators without\n"
                      "rules or of the same name, two rules of one RUID, tags never closed, a\n"
                      "missing \"Redundancy\", a \"General\" with rules. Notes: prose in a rule\n"
                      "(a <Description>). Then one line per operator: its name, its rules,\n"
                      "and whether the menu shows it; with --corpus, under each, how many\n"
                      "related pairs of the corpus each rule holds for. See docs/operators.md\n"
                      "for the language and every message, docs/operators.rng for its schema.\n"
                      "The examples work where tessela-batch --demo demo made the demo folder."},
      .options = check_definitions(),
      .examples =
          {
              {"tessela-check -C demo", "checks demo/operatorsv.xml"},
              {"tessela-check -C demo --corpus",
               "the same, each relation name against the demo corpus, and each\n"
               "rule counted over its related pairs"},
              {"tessela-check demo/operatorsv.xml",
               "checks the file demo/operatorsv.xml of the current folder"},
              {"tessela-check -C demo --menu-names | xargs -0 -n 1 echo",
               "the operators the console's menu offers, a line each"},
          },
      .exit_status =
          "0 when there is no error (warnings allowed), 1 when there\n"
          "is one, 2 for a bad command line or folder, or a corpus that --corpus\n"
          "cannot read.",
  };
}

int check_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics("tessela-check", err);
  CheckCommand command;
  const Status parsed = parse_check_command(args, command);
  // Has to come before any file is read: it enters the -C folder, and command.file is relative to
  // it. A value in done is the exit status of a program that has nothing more to do.
  if (std::optional<int> done = start_program(parsed, command.help, command.version, command.folder,
                                              check_table(), diagnostics, out)) {
    return *done;
  }
  return out_of_memory_is_an_error(diagnostics, [&] {
    CheckOptions options;
    // Declared outside the block below because options.corpus points to it until
    // check_operator_file returns.
    CorpusRelationTypes corpus;
    if (command.corpus) {
      // A check against a corpus it cannot read would check nothing: it is
      // refused as a run of tessela-batch would be.
      CorpusRoot root;
      Status s = read_corpus_root(root, diagnostics);
      if (s.ok()) s = read_corpus_relation_types(root.root, corpus);
      if (!s.ok()) {
        // The hint about the root goes only with a folder that cannot be opened; other failures
        // are reported as they come.
        if (s.code() == StatusCode::kCannotOpen) s = s.remarked(root_hint(root));
        diagnostics.error(s);
        return kExitUsage;
      }
      options.corpus = &corpus;
    }
    const CheckReport report = check_operator_file(command.file, options);
    if (command.menu_names) {
      // Names as the file holds them, whatever bytes they hold: a NUL ends
      // each, since no name can hold one.
      std::string names;
      for (const OperatorSummary& s : report.operators) {
        // '\0' is a char, so it adds one byte; the string literal "\0" would add nothing.
        if (s.in_menu) names += s.name + '\0';
      }
      out << names << std::flush;
      // The problems are not printed in this mode, but they still decide the status, so a script
      // can tell that the file has errors.
      return report.errors() > 0 ? kExitFailed : kExitOk;
    }
    // Everything is formatted before anything is written, so running out of memory on the way
    // leaves no half report on out.
    std::string text;
    for (const CheckProblem& p : report.problems) text += format_problem(p) + "\n";
    if (report.corpus_pairs) text += format_corpus_pairs(*report.corpus_pairs) + "\n";
    for (const OperatorSummary& s : report.operators) {
      text += format_summary(s) + "\n";
      // Counts go with a corpus: this line reads corpus_pairs without testing it, so a summary may
      // hold counts only when the report has corpus_pairs.
      for (const RuleCount& c : s.counts) text += format_rule_count(c, *report.corpus_pairs) + "\n";
    }
    out << text << std::flush;
    return report.errors() > 0 ? kExitFailed : kExitOk;
  });
}

}  // namespace tessela
