// What the benchmarks share: a temporary working folder that
// scripts/gen-corpus fills, removed with all it holds when the object goes.
//
// gen-corpus is found in $TESSELA_SOURCE_DIR/scripts/, else beside the
// build folder the benchmark was run from (build-bench/../scripts/), else in
// the current folder's scripts/.
#ifndef TESSELA_BENCH_BENCH_UTIL_H_
#define TESSELA_BENCH_BENCH_UTIL_H_

#include <filesystem>
#include <string>

namespace bench {

// The source folder of the project.
std::filesystem::path source_dir();

class GeneratedFolder {
 public:
  // Makes an empty folder "tessela-<tag>-XXXXXX" under the temporary folder.
  explicit GeneratedFolder(const std::string& tag);
  ~GeneratedFolder();
  GeneratedFolder(const GeneratedFolder&) = delete;
  GeneratedFolder& operator=(const GeneratedFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }
  // "python3 '.../scripts/gen-corpus' '<folder>'": the start of a command
  // that writes into the folder.
  std::string gen_corpus() const;
  // Runs gen-corpus into the folder with these sizes (words of sh); throws,
  // naming the command, when it fails.
  void generate(const std::string& sizes) const;
  // Copies demo/operatorsv.xml into the folder.
  void add_demo_operators() const;
  // The corpus root gen-corpus gives, "<folder>/corpus/".
  std::string root() const { return (folder_ / "corpus").string() + "/"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace bench

#endif  // TESSELA_BENCH_BENCH_UTIL_H_
