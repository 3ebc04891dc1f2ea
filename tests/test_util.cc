/*
 * Gives tests throwaway folders, whole-file reads and writes, the demo's file list, and child
 * processes whose results they can check. The process runners share one path: a TempDir that is
 * not entered holds the child's redirected streams, a shell line or fork and execv starts it, and
 * the files are read back into a RunResult. On a pseudo-terminal, stderr is gathered from the
 * terminal side instead. Background spreads the same path over several calls, with pid_ telling
 * whether a child is still to be waited for.
 */
#include "test_util.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/strings.h"

namespace fs = std::filesystem;
using tessela::shell_quoted;

namespace test {

TempDir::TempDir(bool enter) {
  std::string pattern = (fs::temp_directory_path() / "tessela-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the folder's real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (enter) {
    // Stays empty when the folder is not entered, which the destructor reads as having nowhere to
    // go back to.
    previous_ = fs::current_path().string();
    fs::current_path(path_);
  }
}

TempDir::~TempDir() {
  // Errors go into a code that is dropped: an exception leaving a destructor would end the
  // process.
  std::error_code ignored;
  // Goes back before the removal, so that the process is not left in a working folder that no
  // longer exists.
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  // Restore permissions a test may have taken away, so that removal works.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Comes before it.increment, which is what opens a folder: one without read or search
    // permission could not be descended into.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool exists(const std::string& path) { return fs::exists(path); }

void copy_tree(const std::string& from, const std::string& dest) {
  fs::create_directories(dest);
  // The contents of from land directly in dest, not in a subfolder named after it.
  fs::copy(from, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

namespace {

const std::string kDemo = std::string(TESSELA_SOURCE_DIR) + "/demo";

// The output of a command, and whether it exited 0.
bool command_output(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  // Appended by count, not as a C string: the listing asked for with -z holds NUL bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0;
}

// The files git tracks under demo/; false when the sources are no clone
// (or git is missing).
bool tracked_demo_files(std::vector<std::string>& files) {
  std::string listed;
  // safe.directory lets git list a tree owned by another user, and -z ends each name with NUL and
  // leaves unusual names unquoted. An empty listing counts as a failure, so that demo_files walks
  // the folder instead.
  if (!command_output("git -c safe.directory='*' -C '" + kDemo + "' ls-files -z -- . 2>/dev/null",
                      listed) ||
      listed.empty()) {
    return false;
  }
  std::istringstream in(listed);
  for (std::string file; std::getline(in, file, '\0');) files.push_back(file);
  return true;
}

// Whether demo/.gitignore names relative (a path under demo/): its lines
// are anchored patterns ("/xrel.txt", "/corpus/*/x.txt", "/runs/").
bool ignored_in_demo(const std::string& relative) {
  std::istringstream lines(read_file(kDemo + "/.gitignore"));
  for (std::string pattern; std::getline(lines, pattern);) {
    if (pattern.empty() || pattern[0] == '#') continue;
    if (pattern[0] == '/') pattern.erase(0, 1);
    const bool folder = !pattern.empty() && pattern.back() == '/';
    if (folder) pattern += "*";
    if (fnmatch(pattern.c_str(), relative.c_str(), folder ? 0 : FNM_PATHNAME) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> demo_files() {
  std::vector<std::string> files;
  if (!tracked_demo_files(files)) {
    for (const auto& entry : fs::recursive_directory_iterator(kDemo)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), kDemo).string();
      if (!ignored_in_demo(relative)) files.push_back(relative);
    }
  }
  // Directory iteration has no fixed order; sorting gives both sources of the list the same one.
  std::sort(files.begin(), files.end());
  return files;
}

void copy_demo(const std::string& dest) {
  for (const std::string& file : demo_files()) {
    const fs::path to = fs::path(dest) / file;
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(kDemo) / file, to, fs::copy_options::overwrite_existing);
  }
}

std::string words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i == 0 ? "w" : " w";
  return s;
}

std::string reason(int error_number) { return std::strerror(error_number); }

tessela::Status xml_failure(const std::string& bytes, std::optional<tessela::XmlParser> only) {
  TempDir dir(false);
  const std::string path = dir.path() + "/f.xml";
  write_file(path, bytes);
  const tessela::XmlHandler nothing;
  if (only) return tessela::read_xml(path, *only, nothing);
  tessela::XmlParser kept;
  return tessela::read_xml_with_fallback(
      [&](tessela::XmlParser parser) { return tessela::read_xml(path, parser, nothing); }, kept);
}

std::string xml_problem(const std::string& bytes) {
  TempDir dir(false);
  const std::string path = dir.path() + "/f.xml";
  write_file(path, bytes);
  std::string first;
  tessela::XmlHandler handler;
  handler.self = &first;
  handler.problem = [](void* self, long, std::string_view message) {
    auto& text = *static_cast<std::string*>(self);
    // Only the first message is kept: later ones find text filled already.
    if (text.empty()) text = message;
  };
  (void)tessela::read_xml(path, tessela::XmlParser::kStreaming, handler);
  return first;
}

namespace {

// Runs command (a shell line whose stdout and stderr are left to this) with
// its stdout and stderr sent to files of io, and reads them back.
RunResult run_capturing(const std::string& command, const TempDir& io) {
  // In a line such as "cd X && prog" the redirections bind to prog alone. When cd fails, the two
  // files are not made, and out and err read "<missing>".
  const std::string line =
      command + " >" + shell_quoted(io.path() + "/out") + " 2>" + shell_quoted(io.path() + "/err");
  RunResult result;
  int raw = std::system(line.c_str());
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = read_file(io.path() + "/out");
  result.err = read_file(io.path() + "/err");
  return result;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& workdir,
                      const std::string& shell_prefix) {
  TempDir io(false);
  write_file(io.path() + "/in", input);
  // shell_prefix goes in unquoted because it is shell code itself; running in the same shell, a
  // limit it sets also holds for the program. The other parts are quoted, so that spaces and
  // quotes in them reach the program unchanged.
  std::string command = "cd " + shell_quoted(workdir) + " && " +
                        (shell_prefix.empty() ? "" : shell_prefix + " && ") +
                        shell_quoted(std::string(TESSELA_BINARY_DIR) + "/" + program);
  for (const std::string& a : args) command += " " + shell_quoted(a);
  command += " <" + shell_quoted(io.path() + "/in");
  return run_capturing(command, io);
}

RunResult run_shell(const std::string& command, const std::string& workdir) {
  TempDir io(false);
  // The command is quoted as one word, so that the outer shell leaves its variables, pipes and
  // globs to the bash that runs it.
  const std::string line = "cd " + shell_quoted(workdir) +
                           " && PATH=" + shell_quoted(TESSELA_BINARY_DIR) + ":\"$PATH\" bash -c " +
                           shell_quoted(command) + " </dev/null";
  return run_capturing(line, io);
}

RunResult run_program_on_terminal(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workdir, bool output_too) {
  TempDir io(false);
  const std::string binary = std::string(TESSELA_BINARY_DIR) + "/" + program;
  const std::string out = io.path() + "/out";
  int terminal = -1, device = -1;
  struct termios raw;
  cfmakeraw(&raw);
  if (openpty(&terminal, &device, nullptr, &raw, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(terminal);
    // stdout goes to the file first and is moved to the device only with output_too, so the file
    // exists, empty, in that case as well.
    if (chdir(workdir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) ||
        !freopen("/dev/null", "r", stdin) || dup2(device, STDERR_FILENO) < 0 ||
        (output_too && dup2(device, STDOUT_FILENO) < 0)) {
      // _exit, not exit: the forked child must not run the test process's exit handlers or flush
      // its copies of the buffers.
      _exit(127);
    }
    ::close(device);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  ::close(device);
  RunResult result;
  // Read until the program's end closes the last descriptor of the device
  // (the terminal side then reads EIO).
  char buffer[4096];
  // The terminal is drained before waitpid: a program that filled the terminal's buffer would
  // block in its write and not end while the test waited for it.
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      result.err.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(terminal);
  int status = 0;
  // After a failed fork pid is -1, and the result keeps its status of -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  result.out = read_file(out);
  return result;
}

Background::Background(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workdir) {
  const std::string binary = std::string(TESSELA_BINARY_DIR) + "/" + program;
  const std::string out = io_.path() + "/out", err = io_.path() + "/err";
  // A failed fork leaves pid_ at -1, which the other methods take as a program that is gone. A
  // failed chdir, redirection or execv shows up as exit status 127.
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(workdir.c_str()) != 0) _exit(127);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr) ||
        !freopen("/dev/null", "r", stdin)) {
      _exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
}

Background::~Background() {
  // kill also waits, so no zombie stays behind; io_ is destroyed after this body, so its files
  // outlast the program that writes to them.
  if (pid_ > 0) kill(SIGKILL);
}

bool Background::wait_for_lines(size_t lines, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::string out = read_file(io_.path() + "/out");
    // Counts line ends, so a last line still being written does not count.
    if (static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= lines) return true;
    int status;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the program here. collect sets pid_ to -1, so that a later kill or wait
      // does not act on a number the system may have given to another process.
      if (pid_ > 0) collect(status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

RunResult Background::kill(int signal) {
  // The leading :: picks the system call over this method. A program that dies of the signal
  // yields status -1; one that catches it and exits yields its own status.
  if (pid_ > 0) ::kill(pid_, signal);
  return wait();
}

RunResult Background::wait() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  return collect(status);
}

RunResult Background::collect(int raw_status) {
  RunResult result;
  // wait passes 0 when there was no program to wait for, and WIFEXITED would read that as exit
  // status 0. The test of pid_ keeps -1 then, so it has to come before pid_ is reset.
  if (pid_ > 0 && WIFEXITED(raw_status)) result.status = WEXITSTATUS(raw_status);
  pid_ = -1;
  result.out = read_file(io_.path() + "/out");
  result.err = read_file(io_.path() + "/err");
  return result;
}

std::string fixture(const std::string& relative) {
  return std::string(TESSELA_FIXTURES) + "/" + relative;
}

}  // namespace test
