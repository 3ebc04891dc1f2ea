// Helpers shared by the tests: temporary working folders and whole files.
#ifndef TESSELA_TESTS_TEST_UTIL_H_
#define TESSELA_TESTS_TEST_UTIL_H_

#include <string>
#include <vector>

namespace test {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. With enter = true the process works in it
// until then (the system reads and writes relative to the working folder).
class TempDir {
 public:
  explicit TempDir(bool enter = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes bytes to path, making the folders on the way.
void write_file(const std::string& path, const std::string& bytes);
// The whole file, or "<missing>" when it cannot be read.
std::string read_file(const std::string& path);
bool exists(const std::string& path);
// Copies a folder tree (a fixture) into dest.
void copy_tree(const std::string& from, const std::string& dest);

// What a program run as a process left behind.
struct RunResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program built by this project ("tessela", "tessela-batch") in
// workdir with the given arguments, feeding `input` on stdin.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& workdir);

// The fixtures folder of the repository.
std::string fixture(const std::string& relative);

}  // namespace test

#endif  // TESSELA_TESTS_TEST_UTIL_H_
