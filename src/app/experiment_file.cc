/*
 * Turns a JSON experiment file into command-line arguments, so that the programs' own parsers
 * judge the values and this code checks just the JSON types. The table kMembers says for each
 * member which option it becomes, how its value is written and which options given beside the file
 * displace it. experiment_arguments walks the file's members, drops the displaced ones and puts
 * the command line's own arguments last; parse_with_experiment hands that list to a program's
 * parser and reports the outcome. experiment_runs reads the same format but builds one argument
 * list for each run to be made. Nothing is kept between calls: each reads the file anew.
 */
#include "app/experiment_file.h"

#include <algorithm>
#include <string_view>

#include "base/json.h"
#include "base/strings.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// An experiment is a few hundred bytes; a larger file is no experiment.
constexpr uint64_t kMaxExperimentBytes = uint64_t{1} << 20;

// A kind fixes both the JSON type a member must have and the arguments it yields. A new kind needs
// its own case in member_arguments; without one its members would be accepted and yield nothing.
enum class Kind {
  kFlag,    // true: the option; false: nothing
  kText,    // a string: the option's value
  kNumber,  // a number, as written: the option's value
  kList,    // strings: the option's value, comma-separated
  kRepeat,  // strings: the option once for each
  kRuns,    // objects with a "folder": --run for each
};

// One row of the format. The group also tells experiment_runs which members choose clusters, so it
// is more than a list for overriding.
struct Member {
  const char* key;
  const char* option;
  Kind kind;
  const char* group;  // the options that override it together
};

// Names in a group are parted by exactly one space, since group_options cuts at each space and a
// doubled one would yield an empty option name.
constexpr char kClusters[] = "--first --last --all --clusters";
constexpr char kLength[] = "--max-words --equal-length";

// Each row's group must include the row's own option, or giving that option on the command line
// would not displace the member and both would reach the parser.
constexpr Member kMembers[] = {
    {"first", "--first", Kind::kNumber, kClusters},
    {"last", "--last", Kind::kNumber, kClusters},
    {"all", "--all", Kind::kFlag, kClusters},
    {"clusters", "--clusters", Kind::kText, kClusters},
    {"runs", "--run", Kind::kRuns, "--run"},
    {"baselines", "--baseline", Kind::kRepeat, "--baseline"},
    {"measures", "--measures", Kind::kList, "--measures"},
    {"stem", "--stem", Kind::kFlag, "--stem"},
    {"stopwords", "--stopwords", Kind::kText, "--stopwords"},
    {"references", "--references", Kind::kText, "--references"},
    {"references_combine", "--references-combine", Kind::kText, "--references-combine"},
    {"max_words", "--max-words", Kind::kNumber, kLength},
    {"equal_length", "--equal-length", Kind::kFlag, kLength},
    {"fill", "--fill", Kind::kFlag, "--fill"},
    {"correction", "--correction", Kind::kText, "--correction"},
    {"bootstrap", "--bootstrap", Kind::kNumber, "--bootstrap"},
    {"seed", "--seed", Kind::kNumber, "--seed"},
    {"rate", "--rate", Kind::kNumber, "--rate"},
    {"encoding", "--encoding", Kind::kText, "--encoding"},
};

// Points into the constant table, so the result stays valid; null means the key is not in the
// format, which callers turn into unknown_member's error.
const Member* member_named(std::string_view key) {
  for (const Member& m : kMembers) {
    if (key == m.key) return &m;
  }
  return nullptr;
}

// The views point into the table's string literals and so outlive the call. For "--max-words
// --equal-length" the first space is at 11, giving "--max-words"; the next start is 12, no space
// follows, and the rest becomes the second name.
std::vector<std::string_view> group_options(const Member& m) {
  std::vector<std::string_view> options;
  std::string_view g = m.group;
  for (size_t start = 0; start < g.size();) {
    size_t space = g.find(' ', start);
    if (space == std::string_view::npos) space = g.size();
    options.push_back(g.substr(start, space - start));
    start = space + 1;
  }
  return options;
}

// Reading, parsing and the check for an object fail with separate messages, each led by the path,
// so callers pass the status on as it is.
Status read_object(const std::string& path, JsonValue& object) {
  std::string bytes;
  if (Status s = read_file(path, kMaxExperimentBytes, bytes); !s.ok()) {
    return s.context(quoted_path(path) + ": cannot read the experiment file");
  }
  if (Status s = parse_json(bytes, object); !s.ok()) {
    return s.context(quoted_path(path) + ": the experiment file is not JSON");
  }
  if (object.type != JsonValue::Type::kObject) {
    return Status::Error(quoted_path(path) + ": the experiment file is not a JSON object");
  }
  return Status();
}

Status wrong(const std::string& path, const Member& m, const char* kind) {
  return Status::Error(quoted_path(path) + ": the experiment's \"" + m.key + "\" is not " + kind);
}

// The strings of a list member.
Status strings_of(const std::string& path, const Member& m, const JsonValue& v,
                  std::vector<std::string>& out) {
  if (v.type != JsonValue::Type::kArray) return wrong(path, m, "a list of strings");
  for (const JsonValue& item : v.items) {
    if (item.type != JsonValue::Type::kString) return wrong(path, m, "a list of strings");
    // Items are appended, never cleared first, and those before a bad item stay in out; callers
    // discard the list on failure.
    out.push_back(item.text);
  }
  return Status();
}

// The folder serves scoring and making alike, while make is used just by experiment_runs.
struct ExperimentRun {
  std::string folder;
  std::vector<std::string> make;
};

// Any fault in the list gives the one message in kind, which describes the whole shape expected.
Status runs_of(const std::string& path, const Member& m, const JsonValue& v,
               std::vector<ExperimentRun>& runs) {
  const char* kind = "a list of objects with a \"folder\" and an optional \"make\" list";
  if (v.type != JsonValue::Type::kArray) return wrong(path, m, kind);
  for (const JsonValue& item : v.items) {
    if (item.type != JsonValue::Type::kObject) return wrong(path, m, kind);
    ExperimentRun run;
    for (const auto& [key, value] : item.members) {
      // A folder that is empty or not a string fails this test and falls to the last branch, where
      // it is refused like an unknown key.
      if (key == "folder" && value.type == JsonValue::Type::kString && !value.text.empty()) {
        run.folder = value.text;
      } else if (key == "make") {
        // The message from strings_of would say the whole member must be a list of strings, so it
        // is replaced by the one for runs.
        if (Status s = strings_of(path, m, value, run.make); !s.ok()) return wrong(path, m, kind);
      } else {
        return wrong(path, m, kind);
      }
    }
    // Catches an object with no "folder" at all, such as one holding just "make".
    if (run.folder.empty()) return wrong(path, m, kind);
    runs.push_back(std::move(run));
  }
  return Status();
}

// The arguments of one member.
Status member_arguments(const std::string& path, const Member& m, const JsonValue& v,
                        std::vector<std::string>& args) {
  std::vector<std::string> items;
  switch (m.kind) {
    case Kind::kFlag:
      if (v.type != JsonValue::Type::kBool) return wrong(path, m, "true or false");
      // false adds no argument, the same as leaving the member out.
      if (v.boolean) args.push_back(m.option);
      return Status();
    case Kind::kText:
      if (v.type != JsonValue::Type::kString) return wrong(path, m, "a string");
      args.insert(args.end(), {m.option, v.text});
      return Status();
    case Kind::kNumber:
      if (v.type != JsonValue::Type::kNumber) return wrong(path, m, "a number");
      // The number goes on as text, so 0.3 arrives as "0.3" and its range is left to the option's
      // parser.
      args.insert(args.end(), {m.option, v.text});
      return Status();
    case Kind::kList: {
      if (Status s = strings_of(path, m, v, items); !s.ok()) return s;
      std::string joined;
      // ["rouge1", "rouge2"] becomes the single value "rouge1,rouge2". An empty list still passes
      // the option, with an empty value.
      for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
      args.insert(args.end(), {m.option, joined});
      return Status();
    }
    case Kind::kRepeat:
      if (Status s = strings_of(path, m, v, items); !s.ok()) return s;
      // ["lead", "random"] gives --baseline lead --baseline random; an empty list gives no
      // argument, unlike kList.
      for (const std::string& item : items) args.insert(args.end(), {m.option, item});
      return Status();
    case Kind::kRuns: {
      std::vector<ExperimentRun> runs;
      if (Status s = runs_of(path, m, v, runs); !s.ok()) return s;
      // The "make" lists have been checked by now but are left out, as they concern making a run
      // and not scoring it.
      for (const ExperimentRun& run : runs) args.insert(args.end(), {m.option, run.folder});
      return Status();
    }
  }
  return Status();
}

Status unknown_member(const std::string& path, const std::string& key) {
  std::vector<std::string_view> keys;
  for (const Member& m : kMembers) keys.push_back(m.key);
  std::string message = quoted_path(path) + ": the experiment file has no member " + in_quotes(key);
  // The suggestion is added just when nearest finds a key to offer.
  if (std::optional<std::string> near = nearest(key, keys)) {
    message += "; did you mean " + in_quotes(*near) + "?";
  }
  return Status::Error(message);
}

}  // namespace

OptionDefinition experiment_definition(const std::string& what) {
  // The caller's text is appended with no space or punctuation between, so what must bring its
  // own.
  return option("--experiment", "FILE",
                "read the runs, the baselines, the clusters and the\n"
                "scoring options from the experiment file FILE (JSON,\n"
                "described in the README); options given beside it\n"
                "override its settings" +
                    what);
}

Status experiment_arguments(const std::string& path, const std::vector<OptionDefinition>& options,
                            const std::vector<std::string>& given, std::vector<std::string>& merged,
                            std::vector<std::string>& notes) {
  JsonValue object;
  if (Status s = read_object(path, object); !s.ok()) return s;
  CommandLine cli(options);
  // This parse serves to learn which options are present; the arguments themselves travel on as
  // text and are parsed again once merged.
  if (Status s = cli.parse(given); !s.ok()) return s;
  const std::vector<std::string> beside = cli.arguments_without(given, {"-C", "--experiment"});
  merged.clear();
  // The members each option given beside overrides, in the file's order.
  std::vector<std::pair<std::string, std::vector<std::string>>> overridden;
  for (const auto& [key, value] : object.members) {
    const Member* m = member_named(key);
    if (m == nullptr) return unknown_member(path, key);
    std::vector<std::string> args;
    // The value is converted before looking for an override, so a member of the wrong kind is an
    // error even when the command line would displace it.
    if (Status s = member_arguments(path, *m, value, args); !s.ok()) return s;
    std::string overriding;
    for (std::string_view option : group_options(*m)) {
      // The loop runs on after a match, so the last option of the group wins. With --first 2
      // --last 5 given, overriding is "--last" for each cluster member, which gathers them in one
      // note.
      if (cli.has(option)) overriding = std::string(option);
    }
    if (overriding.empty()) {
      merged.insert(merged.end(), args.begin(), args.end());
      continue;
    }
    auto it = std::find_if(overridden.begin(), overridden.end(),
                           [&](const auto& o) { return o.first == overriding; });
    // insert returns the new element's place; the old iterator may no longer be valid once the
    // vector grows.
    if (it == overridden.end()) it = overridden.insert(overridden.end(), {overriding, {}});
    it->second.push_back(key);
  }
  for (const auto& [option, keys] : overridden) {
    std::string members;
    // Three keys read "first", "last" and "all": for k = 1, k + 1 is 2, not 3, so a comma is used;
    // for k = 2 it is " and ".
    for (size_t k = 0; k < keys.size(); ++k) {
      members += std::string(k == 0                 ? ""
                             : k + 1 == keys.size() ? " and "
                                                    : ", ") +
                 "\"" + keys[k] + "\"";
    }
    notes.push_back(option + " given beside the experiment file " + quoted_path(path) +
                    " overrides its " + members);
  }
  // Displaced members are already gone, so a repeatable option such as --baseline holds either the
  // file's values or the command line's, never a mixture.
  merged.insert(merged.end(), beside.begin(), beside.end());
  return Status();
}

// Notes are told only once both the merge and the parse succeed, so a refused command line shows
// its error and synopsis without override notes.
bool parse_with_experiment(const std::string& path, const std::vector<OptionDefinition>& options,
                           const std::vector<std::string>& args,
                           const std::function<Status(const std::vector<std::string>&)>& parse,
                           const std::string& synopsis, Diagnostics& diagnostics) {
  std::vector<std::string> merged, notes;
  Status s = experiment_arguments(path, options, args, merged, notes);
  if (s.ok()) s = parse(merged);
  if (!s.ok()) {
    diagnostics.error(s);
    diagnostics.note(synopsis);
    return false;
  }
  for (const std::string& note : notes) diagnostics.note(note);
  return true;
}

Status experiment_runs(const std::string& path, std::vector<std::vector<std::string>>& runs) {
  JsonValue object;
  if (Status s = read_object(path, object); !s.ok()) return s;
  std::vector<std::string> clusters;
  std::vector<ExperimentRun> listed;
  for (const auto& [key, value] : object.members) {
    const Member* m = member_named(key);
    if (m == nullptr) return unknown_member(path, key);
    if (m->kind == Kind::kRuns) {
      if (Status s = runs_of(path, *m, value, listed); !s.ok()) return s;
      continue;
    }
    std::vector<std::string> args;
    // Scoring members are converted too, though their arguments are dropped, so that a wrong kind
    // in one is refused here as it is when scoring.
    if (Status s = member_arguments(path, *m, value, args); !s.ok()) return s;
    if (key == "clusters") {
      return Status::Error(quoted_path(path) +
                           ": tessela-batch makes each run over a range of clusters: give the "
                           "experiment \"first\" and \"last\", or \"all\", in place of "
                           "\"clusters\"");
    }
    // The view makes this compare characters; comparing the bare pointer with the array would
    // compare addresses.
    if (std::string_view(m->group) == kClusters)
      clusters.insert(clusters.end(), args.begin(), args.end());
  }
  if (listed.empty()) return Status::Error(quoted_path(path) + ": the experiment names no run");
  // The caller's list is replaced only after the whole file has been accepted; on an error it is
  // left as it was.
  runs.clear();
  for (const ExperimentRun& run : listed) {
    // With first 1, last 4 and the make list --operator Contexto, the run in runs/contexto gets
    // --first 1 --last 4 --operator Contexto --output runs/contexto.
    std::vector<std::string> args = clusters;
    args.insert(args.end(), run.make.begin(), run.make.end());
    args.insert(args.end(), {"--output", run.folder});
    runs.push_back(std::move(args));
  }
  return Status();
}

}  // namespace tessela
