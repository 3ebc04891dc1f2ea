// tessela-manual: the manual page and the bash completion of a program of
// the toolkit, made from its --help and --version at build time (not
// installed).
//   tessela-manual PROGRAM --summary TEXT [--see-also A,B,...] [--docs DIR]
//                  --man FILE --completion FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/manual.h"
#include "base/strings.h"

namespace {

using tessela::shell_quoted;

// What the command prints on stdout, or false when it failed.
bool output_of(const std::string& command, std::string& out) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return ::pclose(pipe) == 0;
}

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::map<std::string, std::string> given;
  for (size_t i = 1; i + 1 < args.size(); i += 2) given[args[i]] = args[i + 1];
  if (args.empty() || args.size() % 2 == 0 || !given.count("--man") ||
      !given.count("--completion") || !given.count("--summary")) {
    std::cerr << "usage: tessela-manual PROGRAM --summary TEXT [--see-also A,B,...] [--docs DIR] "
                 "--man FILE --completion FILE\n";
    return 2;
  }
  const std::string program = args[0];
  std::string help_text, version;
  if (!output_of(shell_quoted(program) + " --help", help_text) ||
      !output_of(shell_quoted(program) + " --version", version)) {
    std::cerr << "tessela-manual: error: " << program << " --help or --version failed\n";
    return 1;
  }
  while (!version.empty() && version.back() == '\n') version.pop_back();
  tessela::HelpText help;
  if (tessela::Status s = tessela::parse_help(help_text, help); !s.ok()) {
    // The help text is the file read: its line as an editor reads it.
    std::cerr << "tessela-manual: " << program << " --help:" << s.line().value_or(1)
              << ": error: " << s.detail() << "\n";
    return 1;
  }
  tessela::ManualDetails details{given["--summary"], version, {}, given["--docs"]};
  const std::string see_also = given["--see-also"];
  for (size_t at = 0; at < see_also.size();) {
    size_t end = see_also.find(',', at);
    if (end == std::string::npos) end = see_also.size();
    if (end > at) details.see_also.push_back(see_also.substr(at, end - at));
    at = end + 1;
  }
  if (!write(given["--man"], tessela::manual_page(help, details)) ||
      !write(given["--completion"], tessela::bash_completion(help))) {
    std::cerr << "tessela-manual: error: cannot write " << given["--man"] << " or "
              << given["--completion"] << "\n";
    return 1;
  }
  return 0;
}
