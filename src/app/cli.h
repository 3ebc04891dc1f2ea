// The command-line conventions every program of the toolkit shares:
// "--name value" and "--name=value", -h and --help, --version, an unknown
// option refused with the nearest valid one, exit status 2 for a bad
// command line. The options parsed are those of the program's table
// (program_table.h).
//
// Threads: functions of their arguments and plain values; safe from any
// thread.
#ifndef TESSELA_APP_CLI_H_
#define TESSELA_APP_CLI_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_table.h"
#include "base/diagnostics.h"
#include "base/progress.h"
#include "base/status.h"
#include "text/encoding.h"

namespace tessela {

// Exit statuses of every program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The most threads or processes --jobs may ask for.
inline constexpr int32_t kMaxJobs = 1024;

class CommandLine {
 public:
  explicit CommandLine(std::vector<OptionDefinition> definitions);

  // Parses the arguments after the program name. Fails with the message to
  // show: an unknown option (with the nearest one), a value missing, an
  // option given twice, an argument that is not an option. --help and
  // --version need no definition of their own.
  Status parse(const std::vector<std::string>& args);

  bool has(std::string_view name) const;
  // The value of an option with a value, or nullopt.
  std::optional<std::string> value(std::string_view name) const;
  // Fails, when the option of that name takes fixed values and value is
  // none of them, saying which they are (check_value).
  Status check_value(std::string_view name, const std::string& value) const;
  // Every value of a repeatable option, in order.
  std::vector<std::string> values(std::string_view name) const;

  bool help() const { return help_; }
  bool version() const { return version_; }

  // args (which parse() took) without the options named, nor their values.
  std::vector<std::string> arguments_without(const std::vector<std::string>& args,
                                             const std::vector<std::string_view>& names) const;

 private:
  std::vector<OptionDefinition> definitions_;
  std::map<std::string, std::vector<std::string>, std::less<>> given_;
  bool help_ = false;
  bool version_ = false;
};

// --canonical-types, as tessela-batch and tessela describe it.
OptionDefinition canonical_types_definition();
// --encoding ENCODING, for the texts that read: what a program reads, in
// words ("segmented texts and Debug<N>.txt").
OptionDefinition encoding_definition(const std::string& texts);
// --output-encoding ENCODING, for the text files tessela and tessela-batch
// write.
OptionDefinition output_encoding_definition();
// An encoding option's value (encoding_named), left as it was when the
// option is not given.
Status parse_encoding_option(const CommandLine& cli, std::string_view name, TextEncoding& out);

// -C DIR, --first N, --last M and --all, as every program over a range of
// clusters lists them first (with_list: --clusters LIST too), followed by
// more, then --quiet.
std::vector<OptionDefinition> range_definitions(std::vector<OptionDefinition> more,
                                                bool with_list = false);

// The options several programs read alike. Each leaves its output as it
// was when the option is not given, and fails with the message to show.
// "--first N", required without --all, and "--last M", N when not given.
// With --all, first and last bound the clusters the corpus has: from N (0
// without --first) to M (the largest number without --last).
Status parse_range_options(const CommandLine& cli, int32_t& first, int32_t& last, bool& all);
// The most clusters a --clusters list may name.
inline constexpr int64_t kMaxListedClusters = 1000000;

// A list of clusters such as "1,3,7-9": numbers of 32 bits from 0 and
// ranges N-M (N at most M), comma-separated, into clusters in numeric order,
// each once however often it is named. Fails with the message to show,
// which starts with name.
Status parse_cluster_list(std::string_view name, std::string_view list,
                          std::vector<int32_t>& clusters);
// The clusters of --clusters LIST, or else the range options as above:
// with the list, clusters holds it, first and last are its lowest and
// highest and all is false; it is refused beside --first, --last or --all.
Status parse_selection_options(const CommandLine& cli, int32_t& first, int32_t& last, bool& all,
                               std::vector<int32_t>& clusters);
// "--rate TC": the whole argument is a number above 0 and at most 1.
Status parse_rate_option(const CommandLine& cli, float& rate);
// A whole number from low to high.
Status parse_bounded_option(const CommandLine& cli, std::string_view name, int32_t low,
                            int32_t high, int32_t& out);
// A folder or file name that is not empty; what is "folder" or "file".
Status parse_name_option(const CommandLine& cli, std::string_view name, std::string_view what,
                         std::string& out);
// Every value of a repeatable option of names, none of them empty, appended
// to out in order.
Status parse_names_option(const CommandLine& cli, std::string_view name, std::string_view what,
                          std::vector<std::string>& out);
// Fails when first > last, saying that no cluster would be done ("processed",
// "scored").
Status check_range(int32_t first, int32_t last, std::string_view done);

// --all, once in the working folder: the clusters of the corpus that
// Corpus_root_folder.txt names (list_clusters) from first to last, into
// clusters, and first and last set to the lowest and the highest of them.
// Fails, saying where it looked, when there is none.
Status select_all_clusters(int32_t& first, int32_t& last, std::vector<int32_t>& clusters);

// A whole number of 32 bits, for option name.
Status parse_int_option(std::string_view name, const std::string& value, int32_t& out);
// A size in bytes: digits, optionally followed by K, M or G (powers of 1024).
Status parse_size_option(std::string_view name, const std::string& value, uint64_t& out);

// What every program does before its work, in this order: a command line
// that parse refused is reported, then the table's synopsis as a note
// (kExitUsage); --help (help_text) and --version print on out (kExitOk); the folder of -C, when not
// empty, becomes the working folder (kExitUsage when it cannot). nullopt:
// the program goes on.
std::optional<int> start_program(const Status& parse, bool help, bool version,
                                 const std::string& folder, const ProgramTable& table,
                                 Diagnostics& diagnostics, std::ostream& out);

// Which standard streams of the process are terminals.
struct Terminals {
  bool out = false;
  bool err = false;
};
// Those of this process (isatty of stdout and stderr).
Terminals process_terminals();

// The progress line of a program over a range: made in line, on err, when
// err is a terminal and quiet (--quiet) is false, and set on diagnostics;
// left empty otherwise. nullptr or the line, for the work to show.
ProgressLine* start_progress(const Terminals& terminals, bool quiet, std::ostream& err,
                             Diagnostics& diagnostics, std::optional<ProgressLine>& line);

// "tessela-batch 1.2.0" and the line of what the program is.
std::string version_text(std::string_view program);

// Runs a program's work; memory running out anywhere in it (std::bad_alloc)
// is reported as an error and ends it with kExitFailed, never an abort.
int out_of_memory_is_an_error(Diagnostics& diagnostics, const std::function<int()>& work);

}  // namespace tessela

#endif  // TESSELA_APP_CLI_H_
