// tessela-manual: the manual page and the bash completion of a program of
// the toolkit, made from its table at build time (not installed).
//   tessela-manual PROGRAM --summary TEXT [--see-also A,B,...] [--docs DIR]
//                  --man FILE --completion FILE
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/manual.h"
#include "app/program_table.h"

namespace {

// An unopened file needs no check of its own: the stream is then already failed, the output is
// dropped and the flush gives false. The flush must come before the test, since bytes still in the
// buffer would hide a full disk.
bool write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// Empty items are skipped: "A,,B" gives A and B, and an empty list gives none.
std::vector<std::string> comma_separated(const std::string& list) {
  std::vector<std::string> items;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) items.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::map<std::string, std::string> given;
  // Words are taken in pairs after the program's name, so a full command line has an odd count; an
  // option given twice keeps its last value.
  for (size_t i = 1; i + 1 < args.size(); i += 2) given[args[i]] = args[i + 1];
  if (args.empty() || args.size() % 2 == 0 || !given.count("--man") ||
      !given.count("--completion") || !given.count("--summary")) {
    std::cerr << "usage: tessela-manual PROGRAM --summary TEXT [--see-also A,B,...] [--docs DIR] "
                 "--man FILE --completion FILE\n";
    return 2;
  }
  // table below points into this vector, which must therefore outlive it.
  const std::vector<tessela::ProgramTable> tables = tessela::program_tables();
  const tessela::ProgramTable* table = tessela::find_program(tables, args[0]);
  if (table == nullptr) {
    std::cerr << "tessela-manual: error: " << args[0] << " is no program of the toolkit\n";
    return 2;
  }
  std::string version = tessela::version_text(table->name);
  version.pop_back();  // its line end
  // operator[] gives an empty string for --see-also or --docs when absent, which leaves that
  // detail empty.
  const tessela::ManualDetails details{given["--summary"], version,
                                       comma_separated(given["--see-also"]), given["--docs"]};
  if (!write(given["--man"], tessela::manual_page(*table, details)) ||
      !write(given["--completion"], tessela::bash_completion(*table))) {
    std::cerr << "tessela-manual: error: cannot write " << given["--man"] << " or "
              << given["--completion"] << "\n";
    return 1;
  }
  return 0;
}
