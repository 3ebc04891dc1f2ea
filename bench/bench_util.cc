/*
 * Makes a uniquely named temporary folder, then builds and runs the shell command that fills it.
 * The script and the demo file are both located through source_dir(), which searches afresh on
 * each call. Failing to make or fill the folder throws.
 */
#include "bench_util.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

#include "base/strings.h"

namespace bench {

namespace fs = std::filesystem;
using tessela::shell_quoted;

fs::path source_dir() {
  if (const char* env = std::getenv("TESSELA_SOURCE_DIR"); env && *env) return env;
  std::error_code ignored;
  // With an error_code, an unreadable link gives an empty path instead of throwing, so the search
  // falls through to the current folder.
  fs::path exe = fs::read_symlink("/proc/self/exe", ignored);
  if (!exe.empty() && fs::exists(exe.parent_path().parent_path() / "scripts/gen-corpus")) {
    return exe.parent_path().parent_path();
  }
  return fs::current_path();
}

GeneratedFolder::GeneratedFolder(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("tessela-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the X's inside pattern itself, so folder_ can take the name only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
}

GeneratedFolder::~GeneratedFolder() {
  // Errors are dropped because an exception leaving a destructor would end the program.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string GeneratedFolder::gen_corpus() const {
  return "python3 " + shell_quoted((source_dir() / "scripts/gen-corpus").string()) + " " +
         shell_quoted(folder_.string());
}

void GeneratedFolder::generate(const std::string& sizes) const {
  // sizes stays unquoted so that the shell splits it into separate arguments; stderr is still
  // shown.
  const std::string command = gen_corpus() + " " + sizes + " >/dev/null";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("gen-corpus failed: " + command +
                             " (set TESSELA_SOURCE_DIR to the source folder)");
  }
}

void GeneratedFolder::add_demo_operators() const {
  // Overwriting lets a repeated call succeed.
  fs::copy_file(source_dir() / "demo/operatorsv.xml", folder_ / "operatorsv.xml",
                fs::copy_options::overwrite_existing);
}

}  // namespace bench
