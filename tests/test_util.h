// Helpers shared by the tests: temporary working folders and whole files.
#ifndef TESSELA_TESTS_TEST_UTIL_H_
#define TESSELA_TESTS_TEST_UTIL_H_

#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "xml/xml.h"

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
// Copies the demo working folder into dest as the repository holds it:
// the files git tracks under demo/, or, in a copy of the sources that is no
// clone, every file there that demo/.gitignore does not name. What a run of
// the demo left in the folder is never copied.
void copy_demo(const std::string& dest);
// The files copy_demo copies, relative to demo/, in order.
std::vector<std::string> demo_files();

// A sentence of n words: "w w w".
std::string words(int n);

// What the C library says of an error number (strerror): the reason our
// messages pass on, which tests outside the module that passes it on take
// from here rather than spell out.
std::string reason(int error_number);

// What the XML reader makes of a file holding bytes: its code, its line and
// libxml2's words, as the loaders report it (read_xml_with_fallback), or as
// the one parser given reads it. Tests outside base/ build what they expect
// of a damaged file from it rather than spell out libxml2's wording.
tessela::Status xml_failure(const std::string& bytes,
                            std::optional<tessela::XmlParser> only = std::nullopt);
// The first lesser problem libxml2 reports in bytes and reads on past (an
// undeclared namespace prefix), in its words; empty when there is none.
std::string xml_problem(const std::string& bytes);

// What a program run as a process left behind.
struct RunResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program built by this project ("tessela", "tessela-batch") in
// workdir with the given arguments, feeding `input` on stdin. shell_prefix,
// when given, runs first in the same shell (for instance "ulimit -f 2").
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& workdir,
                      const std::string& shell_prefix = "");

// A command line run by bash in workdir, as a user types it, with the
// programs of this build first on PATH; stdin is empty.
RunResult run_shell(const std::string& command, const std::string& workdir);

// The same (without input), with stderr on a pseudo-terminal, as when a
// user runs the program at a shell: err holds what the terminal received,
// byte for byte (raw mode: a line end is not turned into CR LF). stdout is
// a file (out), or the same terminal with output_too; stdin is /dev/null.
RunResult run_program_on_terminal(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workdir, bool output_too = false);

// A program of this project started in the background in workdir, its
// stdout and stderr going to files; killed, if still running, when the
// object goes.
class Background {
 public:
  Background(const std::string& program, const std::vector<std::string>& args,
             const std::string& workdir);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Waits until stdout holds at least lines lines or the program ended;
  // false when it had not after seconds.
  bool wait_for_lines(size_t lines, double seconds);
  // Sends signal and waits for the program: its result.
  RunResult kill(int signal);
  // Waits for the program to end: its result.
  RunResult wait();

 private:
  RunResult collect(int raw_status);

  int pid_ = -1;
  TempDir io_{false};
};

// The fixtures folder of the repository.
std::string fixture(const std::string& relative);

}  // namespace test

#endif  // TESSELA_TESTS_TEST_UTIL_H_
