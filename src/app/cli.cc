/*
 * Parses command lines for the programs and carries out the steps they share at start and end.
 * CommandLine::parse checks arguments against a list of definitions and stores the values as text;
 * the parse_ functions then read them by name and turn them into numbers, names, encodings and
 * cluster ranges. Those that look up an absent optional option mostly leave the caller's default
 * in place. start_program acts on the parse result, before any work. Failures travel as a Status
 * holding the message, which start_program prints for a command line that was refused.
 */
#include "app/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "base/strings.h"
#include "corpus/corpus.h"

#ifndef TESSELA_VERSION
// Used when the build defines no version; version_text then prints "tessela-check 0", for example.
#define TESSELA_VERSION "0"
#endif

namespace tessela {

CommandLine::CommandLine(std::vector<OptionDefinition> definitions)
    : definitions_(std::move(definitions)) {}

// Reads from left to right and stops at the first error, so the values stored are complete only
// when the result is ok. Help and version are noted without ending the loop, so a mistake after
// --help is still reported.
Status CommandLine::parse(const std::vector<std::string>& args) {
  given_.clear();
  help_ = version_ = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      help_ = true;
      continue;
    }
    if (arg == "--version") {
      version_ = true;
      continue;
    }
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      return Status::Error("unexpected argument " + in_quotes(arg));
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only names with two dashes can carry a value after "=", and the first "=" splits:
    // "--label=a=b" gives the name "--label" and the value "a=b". "-C=demo" is looked up whole.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // The lookup comes before any value is read, because the definition says whether the option
    // takes one.
    const OptionDefinition* known = find_option(definitions_, name);
    if (known == nullptr) {
      std::vector<std::string_view> names = {"--help", "--version"};
      for (const OptionDefinition& s : definitions_) names.push_back(s.name);
      std::string message = "unknown option " + in_quotes(name);
      if (std::optional<std::string> near = nearest(name, names)) {
        message += "; did you mean " + in_quotes(*near) + "?";
      }
      return Status::Error(message);
    }
    // This creates an entry even if an error follows, so an empty list means "not given"; has()
    // and value() test for that as well.
    std::vector<std::string>& values = given_[known->name];
    if (!values.empty() && !known->repeatable) {
      return Status::Error("option " + name + " is given twice");
    }
    if (known->value_name.empty()) {
      if (inline_value) return Status::Error("option " + name + " takes no value");
      // A flag stores one empty string. Without it has() would not see the flag, and a second one
      // would not be refused as repeated.
      values.emplace_back();
      continue;
    }
    if (inline_value) {
      values.push_back(*inline_value);
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like, so "--first -3" reads "-3" as the value
      // and leaves it to the option's own parser to judge. The increment keeps the loop from
      // reading the value again as an option.
      values.push_back(args[++i]);
    } else {
      return Status::Error("option " + name + " needs a value");
    }
  }
  return Status();
}

bool CommandLine::has(std::string_view name) const {
  auto it = given_.find(name);
  return it != given_.end() && !it->second.empty();
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
  auto it = given_.find(name);
  if (it == given_.end() || it->second.empty()) return std::nullopt;
  // A repeatable option can hold several values, and the last one given counts here; values()
  // returns them all in order.
  return it->second.back();
}

Status CommandLine::check_value(std::string_view name, const std::string& value) const {
  const OptionDefinition* known = find_option(definitions_, name);
  // A name that is not among the definitions passes, since there is no rule to hold the value to.
  return known == nullptr ? Status() : tessela::check_value(*known, value);
}

std::vector<std::string> CommandLine::values(std::string_view name) const {
  auto it = given_.find(name);
  return it == given_.end() ? std::vector<std::string>() : it->second;
}

// Filters the raw arguments rather than the parsed values, so what is kept has its spelling and
// order unchanged. Without "--jobs", the list "--jobs 4 --first 2 --quiet" becomes "--first 2
// --quiet". Arguments that match no definition are kept.
std::vector<std::string> CommandLine::arguments_without(
    const std::vector<std::string>& args, const std::vector<std::string_view>& names) const {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name = arg;
    const bool inline_value = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
    if (inline_value) name = name.substr(0, arg.find('='));
    const OptionDefinition* known = find_option(definitions_, name);
    // A value given apart is the next argument, as parse() reads it.
    const bool takes_next = known != nullptr && !known->value_name.empty() && !inline_value;
    const bool dropped =
        known != nullptr && std::find(names.begin(), names.end(), known->name) != names.end();
    if (!dropped) kept.push_back(arg);
    if (takes_next && i + 1 < args.size()) {
      // The value is stepped over even when its option is dropped; otherwise the "4" of "--jobs 4"
      // would stay behind as a stray argument.
      ++i;
      if (!dropped) kept.push_back(args[i]);
    }
  }
  return kept;
}

// Leaves out untouched when value does not parse.
Status parse_int_option(std::string_view name, const std::string& value, int32_t& out) {
  if (std::optional<int32_t> v = parse_int32(value)) {
    out = *v;
    return Status();
  }
  return Status::Error(std::string(name) + ": " + in_quotes(value) +
                       " is not a whole number of 32 bits");
}

OptionDefinition canonical_types_definition() {
  return option("--canonical-types", "",
                "read a TYPE spelt otherwise than one of the 14 counted\n"
                "types only in letter case, spaces, hyphens or\n"
                "underscores (\"overlap\", \"Follow up\") as that type:\n"
                "counted in xrel.txt, matched by rules, removed by\n"
                "\"Redundancy\" (default: taken, with a warning, but\n"
                "neither counted nor matched)");
}

OptionDefinition encoding_definition(const std::string& texts) {
  return option("--encoding", "ENCODING",
                "how the " + texts +
                    " are written:\n"
                    "windows-1252 (default: the corpus's code page, read\n"
                    "byte for byte) or utf-8 (converted to it, '?' for a\n"
                    "character it lacks)");
}

OptionDefinition output_encoding_definition() {
  return option("--output-encoding", "ENCODING",
                "how the rankings, summaries and explanations are\n"
                "written: windows-1252 (default) or utf-8");
}

// An absent option is no error and leaves out as the caller set it.
Status parse_encoding_option(const CommandLine& cli, std::string_view name, TextEncoding& out) {
  std::optional<std::string> v = cli.value(name);
  if (!v) return Status();
  std::optional<TextEncoding> encoding = encoding_named(*v);
  if (!encoding) {
    return Status::Error(std::string(name) + ": " + shown(*v) +
                         " is neither windows-1252 nor utf-8");
  }
  out = *encoding;
  return Status();
}

// Puts the program's own options, more, between the shared range options and --quiet, which fixes
// their order in the list. with_list adds --clusters and also changes the help of --first, which
// must name every way around it.
std::vector<OptionDefinition> range_definitions(std::vector<OptionDefinition> more,
                                                bool with_list) {
  std::vector<OptionDefinition> all = {
      option("-C", "DIR",
             "work in folder DIR (default: the current folder); the\n"
             "paths of the other options are then taken from there"),
      option("--first", "N",
             with_list ? "first cluster number (required without --all or\n--clusters)"
                       : "first cluster number (required without --all)"),
      option("--last", "M", "last cluster number, inclusive (default: N)"),
      option("--all", "",
             "every cluster of the corpus that has its annotation file,\n"
             "in numeric order; with --first or --last, those from N\n"
             "or up to M only"),
  };
  if (with_list) {
    all.push_back(option("--clusters", "LIST",
                         "these clusters only, in numeric order: numbers and\n"
                         "ranges N-M, comma-separated (1,3,7-9), in place of\n"
                         "--first, --last and --all"));
  }
  for (OptionDefinition& d : more) all.push_back(std::move(d));
  all.push_back(option("--quiet", "",
                       "no progress line (it is shown on stderr only when\n"
                       "stderr is a terminal)"));
  return all;
}

// Yields inclusive bounds: "--first 4" gives 4 to 4, "--first 4 --last 9" gives 4 to 9, and "--all
// --first 4" gives 4 to 2147483647. With --all these are only limits, which select_all_clusters
// narrows to clusters that exist. The order of the bounds is not tested here; check_range does
// that.
Status parse_range_options(const CommandLine& cli, int32_t& first, int32_t& last, bool& all) {
  all = cli.has("--all");
  std::optional<std::string> v = cli.value("--first");
  if (!v && !all) return Status::Error("option --first is required (or --all for every cluster)");
  first = 0;
  if (v) {
    if (Status s = parse_int_option("--first", *v, first); !s.ok()) return s;
  }
  last = all ? std::numeric_limits<int32_t>::max() : first;
  if (std::optional<std::string> l = cli.value("--last")) {
    return parse_int_option("--last", *l, last);
  }
  return Status();
}

// Reads and checks every item before it expands any, so a bad list leaves clusters as it was.
// "7-9,1,8" becomes the ranges 7 to 9, 1 to 1 and 8 to 8, then 7, 8, 9, 1, 8, and at last 1, 7, 8,
// 9. On success the result is sorted, without duplicates and never empty.
Status parse_cluster_list(std::string_view name, std::string_view list,
                          std::vector<int32_t>& clusters) {
  const std::string option(name);
  if (list.empty()) return Status::Error(option + ": the list of clusters is empty");
  std::vector<std::pair<int32_t, int32_t>> ranges;
  int64_t named = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - start;
    const std::string_view item = list.substr(start, length);
    // The search starts at the second character, so a leading minus is not taken for the dash of a
    // range: "-3" is read whole as a number and refused as negative.
    const size_t dash = item.find('-', 1);
    const std::string_view low_text = item.substr(0, dash);
    // A single number is a range whose ends are equal, so the code below needs no second case.
    const std::string_view high_text =
        dash == std::string_view::npos ? item : item.substr(dash + 1);
    const std::optional<int32_t> low = parse_int32(low_text);
    const std::optional<int32_t> high = parse_int32(high_text);
    if (!low || !high || *low < 0 || *high < 0 || item.find(' ') != std::string_view::npos) {
      return Status::Error(option + ": " + in_quotes(item) +
                           " is neither a cluster number nor a range N-M of them");
    }
    if (*low > *high) {
      return Status::Error(option + ": " + in_quotes(item) + " runs backwards: " +
                           std::to_string(*low) + " is greater than " + std::to_string(*high));
    }
    // Counted in 64 bits because 0-2147483647 names 2147483648 clusters, one more than an int32_t
    // holds. Overlaps count each time: "1-3,2-4" counts as 6, though 4 clusters remain.
    named += int64_t{*high} - *low + 1;
    // Tested before the expansion, so a short text such as "0-2000000000" cannot make the vector
    // huge.
    if (named > kMaxListedClusters) {
      return Status::Error(option + ": " + in_quotes(list) + " names more than " +
                           std::to_string(kMaxListedClusters) + " clusters");
    }
    ranges.emplace_back(*low, *high);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  clusters.clear();
  for (const auto& [low, high] : ranges) {
    // n is wider than the bounds so that the loop can pass a high of 2147483647 and end; an
    // int32_t would overflow there.
    for (int64_t n = low; n <= high; ++n) clusters.push_back(static_cast<int32_t>(n));
  }
  std::sort(clusters.begin(), clusters.end());
  clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
  return Status();
}

// Either names the clusters one by one or gives a range. Without --clusters the vector is left
// alone and only the range is set, so a caller can tell the two apart by a vector that it passed
// in empty.
Status parse_selection_options(const CommandLine& cli, int32_t& first, int32_t& last, bool& all,
                               std::vector<int32_t>& clusters) {
  std::optional<std::string> list = cli.value("--clusters");
  if (!list) return parse_range_options(cli, first, last, all);
  for (const char* other : {"--first", "--last", "--all"}) {
    if (cli.has(other)) {
      return Status::Error(std::string("--clusters and ") + other +
                           " are two ways of naming clusters: give one");
    }
  }
  if (Status s = parse_cluster_list("--clusters", *list, clusters); !s.ok()) return s;
  all = false;
  // front() and back() need a list that is not empty, which parse_cluster_list ensures. The bounds
  // only enclose the list: 1,3,7 gives 1 to 7, and the gaps show in clusters alone.
  first = clusters.front();
  last = clusters.back();
  return Status();
}

// Takes first and last as limits and gives them back as the ends of what was found: with clusters
// 2, 5 and 9 in the corpus, limits of 4 to 2147483647 become 5 to 9. The working folder must be
// entered before the call, as the corpus root is read here.
Status select_all_clusters(int32_t& first, int32_t& last, std::vector<int32_t>& clusters) {
  CorpusRoot root;
  if (Status s = read_corpus_root(root); !s.ok()) return s.context("--all");
  std::vector<int32_t> listed;
  if (Status s = list_clusters(root.root, listed); !s.ok()) {
    return s.context("--all").remarked(root_hint(root));
  }
  clusters.clear();
  for (int32_t n : listed) {
    if (n >= first && n <= last) clusters.push_back(n);
  }
  if (clusters.empty()) {
    std::string range;
    // The limits are named only if the user narrowed them; 0 and the largest int32_t are what
    // parse_range_options sets for a bare --all.
    if (first > 0 || last < std::numeric_limits<int32_t>::max()) {
      range = " from " + std::to_string(first) + " to " + std::to_string(last);
    }
    return Status::Error("--all: " + quoted_path(root.root + kCorpusFolder) +
                         " holds no cluster folder C<N>" + range +
                         " with its annotation file CST/Cluster<N>.xml");
  }
  // Nothing is sorted here, so these are the lowest and highest numbers only as long as
  // list_clusters lists in ascending order.
  first = clusters.front();
  last = clusters.back();
  return Status();
}

Status parse_rate_option(const CommandLine& cli, float& rate) {
  std::optional<std::string> v = cli.value("--rate");
  if (!v) return Status();
  Status not_a_number = Status::Error("--rate: " + in_quotes(*v) + " is not a number");
  // strtof skips leading white space and reads only a prefix; the value
  // must be the whole argument.
  if (v->empty() || std::isspace(static_cast<unsigned char>((*v)[0]))) return not_a_number;
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good rate.
  errno = 0;
  float r = std::strtof(v->c_str(), &end);
  // strtof accepts the word "nan" in full, so the end pointer alone does not rule it out.
  if (*end != '\0' || std::isnan(r)) return not_a_number;
  // ERANGE catches a number too small for a float, such as 1e-60, which is above 0 as written but
  // not as read.
  if (errno == ERANGE || !(r > 0.0f && r <= 1.0f)) {  // inf too
    return Status::Error("--rate: " + in_quotes(*v) + " must be greater than 0 and at most 1");
  }
  rate = r;
  return Status();
}

// Both bounds are allowed: with 1 and 1000, the values 1 and 1000 pass while 0 and 1001 fail. Text
// that is no number gets the same message, and out changes only on success.
Status parse_bounded_option(const CommandLine& cli, std::string_view name, int32_t low,
                            int32_t high, int32_t& out) {
  std::optional<std::string> v = cli.value(name);
  if (!v) return Status();
  std::optional<int32_t> n = parse_int32(*v);
  if (!n || *n < low || *n > high) {
    return Status::Error(std::string(name) + ": " + in_quotes(*v) +
                         " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
  }
  out = *n;
  return Status();
}

// Since an empty value is refused, a caller whose out starts empty can read an empty out
// afterwards as "not given".
Status parse_name_option(const CommandLine& cli, std::string_view name, std::string_view what,
                         std::string& out) {
  std::optional<std::string> v = cli.value(name);
  if (!v) return Status();
  if (v->empty()) {
    return Status::Error(std::string(name) + ": the " + std::string(what) + " name is empty");
  }
  out = *v;
  return Status();
}

// Appends to out in the order given; when a later name is empty, the earlier ones have already
// been added.
Status parse_names_option(const CommandLine& cli, std::string_view name, std::string_view what,
                          std::vector<std::string>& out) {
  for (const std::string& v : cli.values(name)) {
    if (v.empty()) {
      return Status::Error(std::string(name) + ": the " + std::string(what) + " name is empty");
    }
    out.push_back(v);
  }
  return Status();
}

// done is the participle that ends the message, such as "processed". Equal bounds are a range of
// one cluster and pass.
Status check_range(int32_t first, int32_t last, std::string_view done) {
  if (first <= last) return Status();
  return Status::Error("--first " + std::to_string(first) + " is greater than --last " +
                       std::to_string(last) + ": no cluster would be " + std::string(done));
}

// Splits the text into leading digits and a suffix that stands for a power of two: "64K" has the
// digits 64 and a shift of 10, so 65536 bytes.
Status parse_size_option(std::string_view name, const std::string& value, uint64_t& out) {
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  std::string_view suffix = std::string_view(value).substr(digits);
  unsigned shift = 0;
  if (suffix == "K" || suffix == "k") {
    shift = 10;
  } else if (suffix == "M" || suffix == "m") {
    shift = 20;
  } else if (suffix == "G" || suffix == "g") {
    shift = 30;
  } else if (!suffix.empty()) {
    // An unknown suffix clears the digit count, so "5x" falls into the same error as a text
    // without digits.
    digits = 0;
  }
  if (digits == 0 || digits > 12) {
    return Status::Error(std::string(name) + ": " + in_quotes(value) +
                         " is not a size (a number of bytes, or one followed by K, M or G)");
  }
  uint64_t n = std::stoull(value.substr(0, digits));
  if (n == 0) return Status::Error(std::string(name) + ": the size must be above 0");
  out = n << shift;
  return Status();
}

// The order of the tests sets the priority: a bad command line, then help, then version, then the
// folder. Help therefore works even when the -C folder does not exist. An empty result means "go
// on", and from then on the whole process has the new current folder, so relative paths must be
// opened after this call.
std::optional<int> start_program(const Status& parse, bool help, bool version,
                                 const std::string& folder, const ProgramTable& table,
                                 Diagnostics& diagnostics, std::ostream& out) {
  if (!parse.ok()) {
    diagnostics.error(parse);
    // The synopsis is a message too, so every line on stderr has one form.
    diagnostics.note(synopsis(table));
    return kExitUsage;
  }
  if (help) {
    out << help_text(table) << std::flush;
    return kExitOk;
  }
  if (version) {
    out << version_text(table.name) << std::flush;
    return kExitOk;
  }
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    diagnostics.error("cannot enter folder " + quoted_path(folder) + ": " + std::strerror(errno));
    return kExitUsage;
  }
  return std::nullopt;
}

Terminals process_terminals() {
  return Terminals{::isatty(STDOUT_FILENO) == 1, ::isatty(STDERR_FILENO) == 1};
}

// The caller owns line, and diagnostics keeps a pointer into it, so line must stay in place as
// long as diagnostics may use it. A null result means that no progress is shown.
ProgressLine* start_progress(const Terminals& terminals, bool quiet, std::ostream& err,
                             Diagnostics& diagnostics, std::optional<ProgressLine>& line) {
  if (!terminals.err || quiet) return nullptr;
  line.emplace(err, terminals.out);
  diagnostics.set_progress(&*line);
  return &*line;
}

std::string version_text(std::string_view program) {
  return std::string(program) + " " + TESSELA_VERSION + "\n";
}

// By the time the handler runs, the objects local to work have been destroyed and their memory
// freed, which leaves room for the message. Other exceptions pass through.
int out_of_memory_is_an_error(Diagnostics& diagnostics, const std::function<int()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // What is left of the memory may not hold a long message.
    diagnostics.error(
        "out of memory; the work is not finished, and the files it writes are "
        "left as they were");
    return kExitFailed;
  }
}

}  // namespace tessela
