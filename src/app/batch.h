// tessela-batch: the pipeline over a range of clusters, with the settings the
// console never offers, from the command line.
#ifndef TESSELA_APP_BATCH_H_
#define TESSELA_APP_BATCH_H_

#include <cstdint>
#include <string>
#include <vector>

struct BatchOptions {
  std::string folder;  // -C: the working folder; empty for the current one
  int32_t first = 0;   // --first (required)
  int32_t last = 0;    // --last; the first cluster when not given
  std::vector<std::string> operators;  // --operator, in the order given
  float rate = 0.3f;   // --rate, in (0, 1]
  int32_t flag = 0;    // 1 with --rerank
  int32_t slots = 5;   // --slots, 1 to kMaxSlots
  bool help = false;   // --help: print the usage and do nothing else
};

inline constexpr int32_t kMaxSlots = 1000;

// Parses the arguments that follow the program name. False, with the reason
// in why, when an option is unknown, repeated, or lacks a good value.
bool parse_batch_options(const std::vector<std::string>& args,
                         BatchOptions& options, std::string& why);

// The one-line synopsis, and the full text --help prints.
std::string batch_synopsis();
std::string batch_usage();

// Enters the folder and runs GraphLoader with the options. The exit status:
// 0 on success, 1 when a cluster or a file failed, 2 when the folder cannot
// be entered (reported on stderr).
int run_batch(const BatchOptions& options);

// The whole program after its name is set: parses args (those after the
// program name), prints the usage for --help, reports a bad command line on
// stderr with the synopsis, and runs. The exit status: 0 on success or for
// --help, 1 when run_batch failed, 2 for a bad command line or folder.
int batch_main(const std::vector<std::string>& args);

#endif  // TESSELA_APP_BATCH_H_
