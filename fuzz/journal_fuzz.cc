// The reader of a folder's journal under arbitrary bytes, as a run that
// finds it before writing into the folder does. The folder holds this
// program's own temporary files beside their final names, a folder and a
// link named like them, and a file outside that nothing may touch. Whatever
// the journal: a journal refused changes nothing in the folder, one
// accepted reads back as it was written, and no write reaches outside.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "files/output.h"
#include "files/text_file.h"
#include "fuzz_util.h"

namespace tessela {
namespace {

// Every entry of folder (not below it) with what it is: bytes, a link's
// target, or a folder.
std::map<std::string, std::string> entries_of(const std::string& folder) {
  std::map<std::string, std::string> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      char target[256];
      ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      entries[name] = "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISDIR(info.st_mode)) {
      entries[name] = "folder";
    } else {
      entries[name] = "file " + std::to_string(info.st_size);
    }
  }
  ::closedir(dir);
  return entries;
}

void plant(const std::string& folder, std::string_view journal) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  fuzz::make_folder(folder + "d");
  fuzz::put_file(folder + "a.txt", "old");
  fuzz::put_file(folder + ".a.txt.tessela-new", "new!");
  fuzz::put_file(folder + ".b.txt.tessela-new", "");
  fuzz::make_folder(folder + ".d.tessela-new");
  ::symlink("../outside", (folder + ".l.tessela-new").c_str());
  ::symlink("../outside", (folder + "l").c_str());
  fuzz::put_file(folder + kJournalName, journal);
}

}  // namespace
}  // namespace tessela

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tessela::fuzz::enter_private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessela;
  const std::string_view journal(reinterpret_cast<const char*>(data), size);
  const std::string outside = fuzz::private_path("outside");
  const std::string folder = fuzz::private_path("f/");
  fuzz::put_file(outside, "precious");
  plant(folder, journal);
  const auto before = entries_of(folder);

  std::vector<JournalEntry> entries;
  const bool parsed = parse_journal(journal, entries).ok();
  if (parsed) {
    fuzz::check(journal_text(entries) == journal, "an accepted journal reads back as written");
    for (const JournalEntry& e : entries) {
      fuzz::check(e.temporary == temporary_name(e.final_name),
                  "an accepted entry moves a temporary file onto its own name");
      fuzz::check(e.final_name.find('/') == std::string::npos, "an accepted name is no path");
    }
  }
  OutputFolder open;
  fuzz::check(OutputFolder::open_given(folder, system_files(), open).ok(), "the folder opens");
  Diagnostics diagnostics;
  const bool recovered = open.recover(diagnostics).ok();
  fuzz::check(!recovered || parsed, "only a journal that reads is acted on");
  if (!recovered) {
    fuzz::check(entries_of(folder) == before, "a refused journal changes nothing");
  }
  std::string bytes;
  fuzz::check(read_file(outside, 64, bytes).ok() && bytes == "precious",
              "nothing outside the folder changes");
  return 0;
}
