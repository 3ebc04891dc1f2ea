// Helpers shared by the tests: temporary working folders and whole files.
#ifndef TESSELA_TESTS_TEST_UTIL_H_
#define TESSELA_TESTS_TEST_UTIL_H_

#include <string>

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

// The fixtures folder of the repository.
std::string fixture(const std::string& relative);

}  // namespace test

#endif  // TESSELA_TESTS_TEST_UTIL_H_
