// The whole pipeline as the programs run it, through GraphLoader, over
// working folders written by scripts/gen-corpus:
//   - a batch of 200 small clusters (4 documents x 40 sentences, 300
//     relations each), in clusters per second;
//   - one large cluster (5 documents x 2,000 sentences, 50,000 relations)
//     with the "Contexto" preference, end to end.
//
// gen-corpus is found in $TESSELA_SOURCE_DIR/scripts/, else beside the build
// folder the benchmark was run from (build-bench/../scripts/), else in the
// current folder's scripts/. GraphLoader's path line per cluster is sent to
// /dev/null while timed, so the tables stay readable.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "corpus/driver.h"

namespace {

namespace fs = std::filesystem;

constexpr float kRate = 0.3f;
constexpr int32_t kSlots = 5;

std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

fs::path source_dir() {
  if (const char* env = std::getenv("TESSELA_SOURCE_DIR"); env && *env) {
    return env;
  }
  std::error_code ignored;
  fs::path exe = fs::read_symlink("/proc/self/exe", ignored);
  if (!exe.empty() && fs::exists(exe.parent_path().parent_path() / "scripts/gen-corpus")) {
    return exe.parent_path().parent_path();
  }
  return fs::current_path();
}

// A working folder written by gen-corpus, with the demo's operator file;
// removed when the benchmark program ends.
class GeneratedFolder {
 public:
  explicit GeneratedFolder(const std::string& sizes) {
    std::string pattern = (fs::temp_directory_path() / "tessela-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    const fs::path source = source_dir();
    const std::string command = "python3 " + shell_quoted((source / "scripts/gen-corpus").string()) +
                                " " + shell_quoted(folder_.string()) + " " + sizes;
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("gen-corpus failed: " + command +
                               " (set TESSELA_SOURCE_DIR to the source folder)");
    }
    fs::copy_file(source / "demo/operatorsv.xml", folder_ / "operatorsv.xml",
                  fs::copy_options::overwrite_existing);
  }
  ~GeneratedFolder() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& path() const { return folder_; }

 private:
  fs::path folder_;
};

// Works in `folder` with stdout on /dev/null while it lives.
class QuietRun {
 public:
  explicit QuietRun(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietRun() {
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    fs::current_path(previous_);
  }

 private:
  fs::path previous_;
  int saved_ = -1;
};

void run_pipeline(benchmark::State& state, const fs::path& folder, int32_t clusters,
                  const std::vector<std::string>& operators) {
  bool ok = true;
  {
    QuietRun quiet(folder);
    for (auto _ : state) {
      ok = GraphLoader(1, clusters, kRate, operators, 0, kSlots) && ok;
    }
  }
  if (!ok) state.SkipWithError("a cluster failed (see stderr)");
}

void BM_BatchOfClusters(benchmark::State& state) {
  static const GeneratedFolder folder(
      "--clusters 200 --docs 4 --sentences 40 --relations 300 --seed 1");
  run_pipeline(state, folder.path(), 200, {});
  state.SetItemsProcessed(state.iterations() * 200);
  state.SetLabel("items = clusters");
}

void BM_LargeClusterEndToEnd(benchmark::State& state) {
  static const GeneratedFolder folder(
      "--clusters 1 --docs 5 --sentences 2000 --relations 50000 --seed 7");
  run_pipeline(state, folder.path(), 1, {"Contexto"});
  state.SetItemsProcessed(state.iterations() * 50000);
  state.SetLabel("items = relations");
}

// Wall-clock time: the runs write files, and a user waits for those too.
BENCHMARK(BM_BatchOfClusters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeClusterEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
