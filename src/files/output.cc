/*
 * Puts the files of a run into a folder as one set: content is written under temporary names, a
 * journal lists the moves when there are several, and renames then put the files in place. A
 * caller needs to lock and recover an OutputFolder before committing, since recovery finishes the
 * moves an interrupted run had journaled and clears its leftover temporaries. A folder the run has
 * just made takes its files directly, unless syncing is asked for. PendingFile handles a single
 * file whose temporary is created ahead of its content. Opens, reads, writes, renames and removals
 * go through the folder's FileOps table.
 */
#include "files/output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/strings.h"

namespace tessela {

namespace {

// Its sizeof is 13, one more than the 12 characters, and the length check in is_final_name counts
// on that.
constexpr char kTemporarySuffix[] = ".tessela-new";
// parse_journal compares this whole text, line end included, so changing it makes journals already
// on disk unreadable.
constexpr std::string_view kJournalHeader = "tessela-commit 1\n";
// The longest name a folder entry can have.
constexpr size_t kMaxName = 255;

// Reads errno when called, so it has to run before any other call that might change it.
std::string reason() { return std::strerror(errno); }
std::string reason(int error) { return std::strerror(error); }

// CRC-32 (the polynomial of zip and PNG), for the entries of a journal.
uint32_t crc32(std::string_view bytes) {
  // Built once, on first use: each entry is the remainder of one byte value, so the loop below
  // handles a byte per step instead of a bit. As a check, the text 123456789 gives cbf43926.
  static const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = kTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Fills from the last digit backwards, so leading zeros stay: 0x1a2b gives 00001a2b. The digits
// are lower case, and parse_entry compares them as text.
std::string hex8(uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int k = 7; k >= 0; --k, value >>= 4) out[static_cast<size_t>(k)] = kDigits[value & 15];
  return out;
}

// A name this program gives a file it writes: one folder entry, no path.
bool is_final_name(std::string_view name) {
  // sizeof counts the suffix's closing NUL, and that byte stands in for the dot temporary_name
  // puts in front. A name of 242 bytes passes, since 242 + 13 is 255, and its temporary name is
  // exactly 255 bytes long; 243 is refused. Refusing a leading dot keeps final names apart from
  // temporary ones.
  return !name.empty() && name[0] != '.' && name.size() + sizeof kTemporarySuffix <= kMaxName &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A temporary file of this program's naming: its final name, or nullopt.
std::optional<std::string_view> final_name_of(std::string_view temporary) {
  const std::string_view suffix = kTemporarySuffix;
  // A length of 13 would be a dot and the suffix around an empty name. The shortest that passes is
  // 14, as in .a.tessela-new, where the substr below takes 14 - 12 - 1 = 1 character, the a.
  if (temporary.size() <= suffix.size() + 1 || temporary[0] != '.' ||
      temporary.substr(temporary.size() - suffix.size()) != suffix) {
    return std::nullopt;
  }
  std::string_view name = temporary.substr(1, temporary.size() - suffix.size() - 1);
  if (!is_final_name(name)) return std::nullopt;
  return name;
}

// What a name of a folder holds, without following a link.
struct Entry {
  bool exists = false;
  mode_t mode = 0;
  uint64_t size = 0;
};

Status look_at(const OutputFolder& folder, const std::string& name, Entry& entry) {
  struct stat info;
  entry = Entry();
  if (folder.files().stat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only ENOENT counts as absence. Any other failure is returned, so a name that could not be
    // looked at is not mistaken for a free one.
    if (errno == ENOENT) return Status();
    return Status::Error(reason());
  }
  entry.exists = true;
  entry.mode = info.st_mode;
  entry.size = static_cast<uint64_t>(info.st_size);
  return Status();
}

// Why a name must not be written over or moved, or "" when it may.
std::string unfit(const Entry& entry) {
  if (!entry.exists || S_ISREG(entry.mode)) return "";
  if (S_ISLNK(entry.mode)) return "it is a symbolic link";
  if (S_ISDIR(entry.mode)) return reason(EISDIR);
  return "it is not a regular file";
}

Status write_all(const FileOps& files, int fd, std::string_view bytes) {
  // A write may take only part of what it is offered: after 4096 of 10000 bytes the remaining 5904
  // are offered again. An interrupted write is repeated from the same place.
  while (!bytes.empty()) {
    ssize_t n = files.write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Error(reason());
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status();
}

// Creates name in folder, which must not exist; a leftover of the same
// name is removed first. Never follows a link.
int create_new(const OutputFolder& folder, const std::string& name) {
  // O_EXCL makes the open fail when the name is taken, even by a link, so a descriptor returned
  // here belongs to a file this call created. The retry happens once. unlink with flags 0 does not
  // remove a folder, so a folder of that name gives -1 with the errno of unlink.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const FileOps& files = folder.files();
  int fd = files.open(folder.fd(), name.c_str(), kFlags, 0666);
  if (fd < 0 && errno == EEXIST && files.unlink(folder.fd(), name.c_str(), 0) == 0) {
    fd = files.open(folder.fd(), name.c_str(), kFlags, 0666);
  }
  return fd;
}

// Writes content to the new file name. created tells whether the file came
// into being (and must be removed after a failure).
Status write_new_file(const OutputFolder& folder, const std::string& name,
                      const FileContent& content, bool sync, bool& created) {
  created = false;
  Fd fd(create_new(folder, name));
  if (!fd.valid()) return Status::Error(reason());
  created = true;
  Status s = content.write_pieces(
      [&](std::string_view piece) { return write_all(folder.files(), fd.get(), piece); });
  if (s.ok() && sync && folder.files().sync(fd.get()) != 0) s = Status::Error(reason());
  // The close runs whatever happened before, and its result counts because some file systems
  // report a lost write only here. An earlier error keeps its own message.
  if (fd.close() != 0 && s.ok()) s = Status::Error(reason());
  return s;
}

std::string shown_folder(const OutputFolder& folder) {
  return quoted_path(folder.prefix().empty() ? "." : folder.prefix());
}

Status sync_folder(const OutputFolder& folder) {
  // Flushing a file does not cover its name; the folder has to be flushed for renames and new
  // entries to reach the disk.
  if (folder.files().sync(folder.fd()) != 0) {
    return Status::Error("cannot flush " + shown_folder(folder) + ": " + reason());
  }
  return Status();
}

// Reads the journal of folder, refusing anything but a regular file of a
// size a set could write.
Status read_journal(const OutputFolder& folder, std::string& bytes) {
  // O_NONBLOCK keeps the open from waiting if a FIFO stands at this name. The type is checked on
  // the open descriptor, so it is the type of the very file that is then read.
  Fd fd(folder.files().open(folder.fd(), kJournalName,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd.valid()) {
    return Status::Error(errno == ELOOP ? std::string("it is a symbolic link")
                                        : "cannot open it: " + reason());
  }
  struct stat info;
  if (folder.files().stat(fd.get(), "", &info, AT_EMPTY_PATH) != 0) {
    return Status::Error("cannot read it: " + reason());
  }
  if (!S_ISREG(info.st_mode)) return Status::Error("it is not a regular file");
  if (static_cast<uint64_t>(info.st_size) > kMaxJournalBytes) {
    return Status::Error("it has " + std::to_string(info.st_size) +
                         " bytes, more than any run writes (" + std::to_string(kMaxJournalBytes) +
                         ")");
  }
  // The extra byte makes growth visible: a file of exactly kMaxJournalBytes that has become longer
  // fills it, and the check after the loop refuses it.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = folder.files().read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::Error("cannot read it: " + reason());
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > kMaxJournalBytes) {
    return Status::Error("it grew past " + std::to_string(kMaxJournalBytes) + " bytes while read");
  }
  bytes.resize(have);
  return Status();
}

// The state of one journal entry's two names, checked before anything is
// moved.
struct Planned {
  const JournalEntry* entry;
  Entry temporary;
  Entry final_file;
};

Status plan_replay(const OutputFolder& folder, const std::vector<JournalEntry>& entries,
                   std::vector<Planned>& plan) {
  // Each plan element points into entries, so that vector must stay as it is while plan is in use.
  // Both names of an entry are looked at, and the first unfit one ends the planning with nothing
  // moved.
  for (size_t k = 0; k < entries.size(); ++k) {
    Planned p{&entries[k], {}, {}};
    for (auto [name, entry] : {std::pair{&entries[k].temporary, &p.temporary},
                               std::pair{&entries[k].final_name, &p.final_file}}) {
      if (Status s = look_at(folder, *name, *entry); !s.ok()) {
        return s.context("entry " + std::to_string(k + 1) + ": " + quoted_path(*name));
      }
      if (std::string why = unfit(*entry); !why.empty()) {
        return Status::Error("entry " + std::to_string(k + 1) + ": " + quoted_path(*name) + ": " +
                             why);
      }
    }
    plan.push_back(p);
  }
  return Status();
}

// What is wrong with one entry of a killed run's set, or "" when its move
// can be finished (or was).
std::string damage(const OutputFolder& folder, const Planned& p) {
  const JournalEntry& e = *p.entry;
  // commit writes the journal once all temporaries exist, so a missing temporary is taken as a
  // move already done, and the final file is examined in its place.
  if (!p.temporary.exists) {
    // Already moved, or never there.
    if (!p.final_file.exists) {
      return quoted_path(folder.prefix() + e.final_name) +
             " is missing, though the interrupted run that wrote it had written it whole";
    }
    // Only a shorter final file counts as damage: with 500 bytes recorded, 300 is refused while
    // 500 or 700 passes. A temporary that is still there has to match exactly.
    if (p.final_file.size < e.size) {
      return quoted_path(folder.prefix() + e.final_name) + " has " +
             std::to_string(p.final_file.size) + " bytes where the run that wrote it recorded " +
             std::to_string(e.size) + ": it was cut short, most likely by a power loss";
    }
    return "";
  }
  if (p.temporary.size != e.size) {
    return quoted_path(folder.prefix() + e.temporary) + " (the new " + quoted_path(e.final_name) +
           ") has " + std::to_string(p.temporary.size) + " bytes where the run recorded " +
           std::to_string(e.size) + ": it was cut short, most likely by a power loss";
  }
  return "";
}

// Finishes one move of a killed run; false when the journal must stay.
bool finish_move(const OutputFolder& folder, const Planned& p, Diagnostics& diagnostics) {
  const JournalEntry& e = *p.entry;
  const std::string shown = quoted_path(folder.prefix() + e.final_name);
  const FileOps& files = folder.files();
  // Skipping finished moves is what lets the same journal be replayed more than once.
  if (!p.temporary.exists) return true;
  // The old file goes first, as in commit. A kill between the unlink and the rename leaves both
  // the temporary and the journal, so the next replay can carry on.
  if (p.final_file.exists && files.unlink(folder.fd(), e.final_name.c_str(), 0) != 0 &&
      errno != ENOENT) {
    diagnostics.error("cannot finish the interrupted writing of " + shown + ": " + reason());
    return false;
  }
  if (files.rename(folder.fd(), e.temporary.c_str(), folder.fd(), e.final_name.c_str()) != 0) {
    diagnostics.error("cannot finish the interrupted writing of " + shown + ": " + reason());
    return false;
  }
  return true;
}

Status refused_journal(const OutputFolder& folder, const Status& why) {
  return Status::Error(quoted_path(folder.prefix() + kJournalName) + ": " + why.message() +
                       "; the journal is kept for you to look at, and nothing is written into " +
                       shown_folder(folder) + " while it is there");
}

Status replay_journal(const OutputFolder& folder, Diagnostics& diagnostics) {
  std::string bytes;
  std::vector<JournalEntry> entries;
  std::vector<Planned> plan;
  // Each check runs only if the one before passed, and none moves anything: the folder stays as it
  // is until the whole journal has been read, parsed and compared with the files.
  Status checked = read_journal(folder, bytes);
  if (checked.ok()) checked = parse_journal(bytes, entries);
  if (checked.ok()) checked = plan_replay(folder, entries, plan);
  if (!checked.ok()) return refused_journal(folder, checked);
  // A set that lost a file cannot be made whole, old or new: it is left
  // as it stands for the user, who alone can tell what to keep.
  std::string damaged;
  for (const Planned& p : plan) {
    if (std::string why = damage(folder, p); !why.empty()) {
      damaged += (damaged.empty() ? "" : "; ") + why;
    }
  }
  if (!damaged.empty()) {
    const std::string journal = quoted_path(folder.prefix() + kJournalName);
    return Status::Error(journal + ": the files of an interrupted run are damaged: " + damaged +
                         "; nothing is moved and nothing is written into " + shown_folder(folder) +
                         " while the journal is there: look at them, then remove " + journal +
                         " and run again, which writes them anew");
  }
  bool finished = true;
  // finish_move stands left of the && so that it is called for every entry even after one has
  // failed. Swapped round, the first failure would skip the rest.
  for (const Planned& p : plan) finished = finish_move(folder, p, diagnostics) && finished;
  if (!finished) {
    return Status::Error(quoted_path(folder.prefix() + kJournalName) +
                         ": the interrupted run's files cannot all be put in place; the journal " +
                         "is kept so that a later run finishes them");
  }
  // The journal goes last, since it is the only record of the moves until all are done. If it is
  // already gone, that is as good as removing it.
  if (folder.files().unlink(folder.fd(), kJournalName, 0) != 0 && errno != ENOENT) {
    return Status::Error("cannot remove " + quoted_path(folder.prefix() + kJournalName) + ": " +
                         reason());
  }
  return Status();
}

// The names a folder holds (but "." and ".."), read through its own
// descriptor; false when it cannot be read whole.
bool list_names(const OutputFolder& folder, std::vector<std::string>& names) {
  // Cleared at once and filled only after a complete listing, so a false return leaves names
  // empty.
  names.clear();
  // list_folder reads on from the descriptor's current place, which an earlier listing leaves at
  // the end. Without the rewind, a second listing through the same folder would find nothing.
  if (::lseek(folder.fd(), 0, SEEK_SET) != 0) return false;
  std::vector<FolderEntry> entries;
  if (list_folder(folder.fd(), folder.files(), entries) != 0) return false;
  for (FolderEntry& e : entries) names.push_back(std::move(e.name));
  return true;
}

// Removes the temporary files of this program's naming that a killed run
// left: regular files and links only, never a folder.
void remove_strays(const OutputFolder& folder) {
  std::vector<std::string> names;
  if (!list_names(folder, names)) return;
  for (const std::string& name : names) {
    // Other hidden files do not fit the naming pattern and stay. Failures are passed over here,
    // since create_new removes a leftover itself when it needs the name.
    if (name[0] != '.' || !final_name_of(name)) continue;
    Entry entry;
    if (look_at(folder, name, entry).ok() && (S_ISREG(entry.mode) || S_ISLNK(entry.mode))) {
      folder.files().unlink(folder.fd(), name.c_str(), 0);
    }
  }
}

// Removes the files of the folder that ours() claims and the set just
// written does not hold: regular files and links only, never a folder.
bool remove_others(const OutputFolder& folder, const std::vector<std::string>& kept,
                   const std::function<bool(std::string_view)>& ours, Diagnostics& diagnostics) {
  std::vector<std::string> names;
  if (!list_names(folder, names)) {
    diagnostics.error("cannot read " + shown_folder(folder) + " to remove the files of an " +
                      "earlier run: " + reason());
    return false;
  }
  bool ok = true;
  for (const std::string& name : names) {
    // kept holds bare names, as the listing does, not paths. With a and b kept and ours() claiming
    // a, b and c, only c goes on to be removed.
    if (!ours(name) || std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
    Entry entry;
    if (!look_at(folder, name, entry).ok() || !(S_ISREG(entry.mode) || S_ISLNK(entry.mode))) {
      continue;
    }
    if (folder.files().unlink(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
      diagnostics.error("cannot remove " + quoted_path(folder.prefix() + name) +
                        ", a file of an earlier run: " + reason());
      ok = false;
    }
  }
  return ok;
}

// The folder part of path when it is folder's, and the name after it.
std::optional<std::string> name_in(const OutputFolder& folder, const std::string& path) {
  const std::string& prefix = folder.prefix();
  // With the prefix out/, the path out/a.txt gives a.txt, while out/x/a.txt is refused for the '/'
  // left in its name and other/a.txt for its beginning. An empty prefix matches every path, which
  // leaves the decision to is_final_name.
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string name = path.substr(prefix.size());
  if (!is_final_name(name)) return std::nullopt;
  return name;
}

Status record_moves(const OutputFolder& folder, const std::vector<JournalEntry>& moves,
                    const CommitOptions& options) {
  const std::string text = journal_text(moves);
  const std::string shown = quoted_path(folder.prefix() + kJournalName);
  // read_journal refuses anything above this limit, so a larger journal is turned down now instead
  // of stopping the next run.
  if (text.size() > kMaxJournalBytes) {
    return Status::Error("cannot write " + shown + ": the set has too many files for one journal");
  }
  // Written beside, then renamed: a kill leaves either no journal or a
  // whole one, never one cut short that would stop the next run.
  const std::string temporary = temporary_name(kJournalName + 1);
  bool created = false;
  Status s = write_new_file(folder, temporary, text, options.sync, created);
  if (s.ok() &&
      folder.files().rename(folder.fd(), temporary.c_str(), folder.fd(), kJournalName) != 0) {
    s = Status::Error(reason());
  }
  // With sync, the journal's name is flushed before commit removes the first old file.
  if (s.ok() && options.sync) s = sync_folder(folder);
  if (!s.ok()) {
    if (created) folder.files().unlink(folder.fd(), temporary.c_str(), 0);
    // The rename may have worked and only the flush failed, so the journal itself is removed too.
    // The caller deletes the temporaries next, and a journal naming deleted files could stop the
    // next run.
    folder.files().unlink(folder.fd(), kJournalName, 0);
    return s.context("cannot write " + shown);
  }
  return Status();
}

Status open_folder(int parent, const std::string& name, bool follow, const FileOps& files, Fd& fd) {
  // O_NOFOLLOW guards only the last component of a name, which is why open_owned takes a path one
  // component at a time.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  fd = Fd(files.open(parent, name.c_str(), flags, 0));
  if (fd.valid()) return Status();
  // Kept aside because the stat below may overwrite errno.
  const int error = errno;
  struct stat info;
  // A link gives ELOOP, or ENOTDIR with O_DIRECTORY; one that was swapped
  // back for a folder since is a link all the same.
  if (!follow && (error == ELOOP || error == ENOTDIR) &&
      files.stat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode))) {
    return Status::Error("it is a symbolic link");
  }
  return Status::Error(error == ENOTDIR ? std::string("not a folder") : reason(error));
}

// The path as messages show a folder: "" for the working folder, or the
// path with a final '/'.
std::string prefix_of(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now: out// gives out/, ./ gives the empty prefix, and / stays as
  // it is instead of becoming //.
  if (path.empty() || path == ".") return "";
  return path == "/" ? path : path + "/";
}

}  // namespace

// Walks path component by component, opening each relative to the descriptor of the one before and
// without following links, so a link in the middle is refused just like one at the end. Only the
// starting points, '/' and '.', are opened with follow.
Status OutputFolder::open_owned(const std::string& path, bool create, const FileOps& files,
                                OutputFolder& folder) {
  folder = OutputFolder();
  Fd current;
  int at = AT_FDCWD;
  std::string walked;
  if (!path.empty() && path[0] == '/') {
    if (Status s = open_folder(AT_FDCWD, "/", true, files, current); !s.ok()) {
      return s.context("cannot open '/'");
    }
    at = current.get();
    walked = "/";
  }
  size_t start = 0;
  bool made = false;  // the last folder of the path was made here
  // For /srv/out/ the root is open already, the empty parts at both ends are skipped, and srv and
  // out are opened in turn. After the last part start is path.size() + 1, which ends the loop.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    const std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty() || part == ".") continue;
    walked += (walked.empty() || walked.back() == '/' ? "" : "/") + part;
    made = create && files.make_folder(at, part.c_str(), 0777) == 0;
    // EEXIST is no error yet: whatever stands at the name is judged by open_folder, which turns
    // away links and plain files.
    if (create && !made && errno != EEXIST) {
      return Status::Error("cannot create " + quoted_path(walked) + ": " + reason());
    }
    Fd next;
    if (Status s = open_folder(at, part, false, files, next); !s.ok()) {
      return s.context("cannot write into " + quoted_path(walked));
    }
    // next was opened relative to at, so the parent can be closed only now, which the move
    // assignment does. at then has to be taken anew, as its old number is closed.
    current = std::move(next);
    at = current.get();
  }
  // An empty path, or one made only of '.' parts, has opened nothing so far and means the working
  // folder.
  if (!current.valid()) {
    if (Status s = open_folder(AT_FDCWD, ".", true, files, current); !s.ok()) {
      return s.context("cannot open '.'");
    }
  }
  Status s = adopt(std::move(current), prefix_of(path), files, folder);
  folder.fresh_ = made;
  return s;
}

// Unlike open_owned, this follows links anywhere in path and creates nothing.
Status OutputFolder::open_given(const std::string& path, const FileOps& files,
                                OutputFolder& folder) {
  folder = OutputFolder();
  Fd fd;
  const std::string name = path.empty() ? "." : path;
  if (Status s = open_folder(AT_FDCWD, name, true, files, fd); !s.ok()) {
    return s.context("cannot open " + quoted_path(name));
  }
  return adopt(std::move(fd), prefix_of(path), files, folder);
}

// One step below an open parent, by the rules open_owned applies to a component: links are
// refused, and a folder that already exists is accepted but does not count as fresh. The child
// keeps a pointer to the parent's FileOps table, which must outlive it.
Status OutputFolder::open_child(const OutputFolder& parent, const std::string& name, bool create,
                                OutputFolder& folder) {
  folder = OutputFolder();
  const std::string shown = parent.prefix() + name;
  const bool made = create && parent.files().make_folder(parent.fd(), name.c_str(), 0777) == 0;
  if (create && !made && errno != EEXIST) {
    return Status::Error("cannot create " + quoted_path(shown) + ": " + reason());
  }
  Fd fd;
  if (Status s = open_folder(parent.fd(), name, false, parent.files(), fd); !s.ok()) {
    return s.context("cannot write into " + quoted_path(shown));
  }
  folder.fd_ = std::move(fd);
  folder.prefix_ = shown + "/";
  folder.files_ = &parent.files();
  folder.fresh_ = made;
  return Status();
}

// Fills folder only once the stat has succeeded; on failure fd, taken by value, is closed on
// return. A pointer to files is kept, so the table must live as long as the folder does.
Status OutputFolder::adopt(Fd fd, std::string prefix, const FileOps& files, OutputFolder& folder) {
  struct stat info;
  if (files.stat(fd.get(), "", &info, AT_EMPTY_PATH) != 0) {
    return Status::Error("cannot open " + quoted_path(prefix.empty() ? "." : prefix) + ": " +
                         reason());
  }
  folder.fd_ = std::move(fd);
  folder.prefix_ = std::move(prefix);
  folder.files_ = &files;
  return Status();
}

FileId OutputFolder::id() const {
  struct stat info;
  if (files_->stat(fd(), "", &info, AT_EMPTY_PATH) != 0) return FileId{};
  return FileId{info.st_dev, info.st_ino};
}

namespace {

std::string shown_name(const std::string& prefix) {
  // Takes off the slash that prefix_of added: out/ is shown as out, a lone / stays, and the empty
  // prefix becomes '.'.
  const std::string name = prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
  return quoted_path(name.empty() ? "." : name);
}

// The folders above the one open at fd, nearest first, each open (to be
// locked) with the path messages name it by; as far up as they open.
void open_folders_above(int fd, const std::string& path, const FileOps& files,
                        std::vector<Fd>& above, std::vector<std::string>& names) {
  std::error_code error;
  // This textual path gives the names for messages and ends the loop; the folders themselves are
  // reached by opening '..' from fd. For /srv/data/out the names are /srv/data, /srv and /, and
  // names[k] belongs to above[k].
  std::filesystem::path at = std::filesystem::absolute(path.empty() ? "." : path, error);
  if (error) return;
  at = at.lexically_normal();
  // A trailing slash leaves an empty file name, whose parent_path is the same folder: /a/b/
  // becomes /a/b. Without this step each name would be one level too low.
  if (at.has_filename() == false && at.has_parent_path()) at = at.parent_path();
  int from = fd;
  struct stat before;
  if (files.stat(fd, "", &before, AT_EMPTY_PATH) != 0) return;
  while (at.has_parent_path() && at.parent_path() != at) {
    Fd up(files.open(from, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    struct stat info;
    if (!up.valid() || files.stat(up.get(), "", &info, AT_EMPTY_PATH) != 0) return;
    if (info.st_dev == before.st_dev && info.st_ino == before.st_ino) return;  // the root
    at = at.parent_path();
    names.push_back(at.string());
    before = info;
    above.push_back(std::move(up));
    from = above.back().get();
  }
}

}  // namespace

Status OutputFolder::lock() {
  const std::string shown = shown_name(prefix_);
  // LOCK_NB fails at once instead of waiting. The lock belongs to the open descriptor, so it lasts
  // until this folder's descriptor is closed. The holder may be a run in a folder inside, because
  // lock_with_parents also locks the folders above its own.
  if (::flock(fd(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Status::Error("another run is writing into " + shown +
                           ", or into a folder inside it; wait for it to end, or work in another "
                           "folder");
    }
    return Status::Error("cannot lock " + shown + ": " + reason());
  }
  return Status();
}

Status OutputFolder::lock_with_parents(const std::string& path) {
  if (Status s = lock(); !s.ok()) return s;
  // Each folder above is held shared: runs into two folders side by side
  // go on together, while one into a folder above waits for both.
  std::vector<std::string> names;
  open_folders_above(fd(), path, *files_, above_, names);
  for (size_t k = 0; k < above_.size(); ++k) {
    // The descriptors stay in above_, since closing one would drop its lock. Only a conflicting
    // lock is an error; a folder whose lock fails for another reason is passed over.
    if (::flock(above_[k].get(), LOCK_SH | LOCK_NB) == 0) continue;
    if (errno == EWOULDBLOCK) {
      return Status::Error("another run is writing into " + quoted_path(names[k]) +
                           ", which holds " + shown_name(prefix_) +
                           "; wait for it to end, or work in another folder");
    }
  }
  return Status();
}

Status OutputFolder::recover(Diagnostics& diagnostics) const {
  // A folder this run made holds nothing of an earlier one.
  if (fresh_) return Status();
  Entry journal;
  if (Status s = look_at(*this, kJournalName, journal); !s.ok()) {
    return refused_journal(*this, s.context("cannot look at it"));
  }
  if (journal.exists) {
    if (Status s = replay_journal(*this, diagnostics); !s.ok()) return s;
  }
  // Has to follow the replay: until then the journal's temporaries are the only copies of the new
  // files. A replay that fails returns above, so they are kept in that case too.
  remove_strays(*this);
  return Status();
}

// Short text is copied, but text of kViewBytes or more is only pointed to, so the caller must keep
// it alive and unchanged until the content is written. own_before notes how much copied text goes
// ahead of the view.
void FileContent::append_kept(std::string_view text) {
  if (text.size() < kViewBytes) {
    own_ += text;
    return;
  }
  views_.push_back({own_.size(), text});
  viewed_ += text.size();
}

// Collects the same pieces a file would get, so copied text, views and made content come out in
// file order.
std::string FileContent::str() const {
  std::string all;
  all.reserve(size());
  (void)write_pieces([&all](std::string_view piece) {
    all += piece;
    return Status();
  });
  return all;
}

FileContent FileContent::made_when_written(size_t bytes, Maker make) {
  FileContent content;
  // The announced size goes where the bytes of views are counted, as no text exists yet.
  // write_pieces then hands its writer to make and looks at nothing else.
  content.viewed_ = bytes;
  content.make_ = std::move(make);
  return content;
}

Status FileContent::write_pieces(const Writer& write) const {
  if (make_) return make_(write);
  const std::string_view own = own_;
  size_t done = 0;
  // With abcdef in own_ and views placed at 2 and 5, the writer gets ab, the first view, cde, the
  // second view, and f after the loop. Two views at the same place follow each other with no empty
  // piece between them.
  for (const View& v : views_) {
    if (v.own_before > done) {
      if (Status s = write(own.substr(done, v.own_before - done)); !s.ok()) return s;
      done = v.own_before;
    }
    if (Status s = write(v.text); !s.ok()) return s;
  }
  if (done < own.size()) return write(own.substr(done));
  return Status();
}

void OutputSet::add(std::string path, FileContent content) {
  files_.push_back({std::move(path), std::move(content)});
}

void OutputSet::convert_contents(const std::function<std::string(std::string)>& convert) {
  // str() joins the pieces in memory, so convert sees each file whole, and its result takes the
  // place of any views or maker.
  for (File& f : files_) f.content = convert(f.content.str());
}

std::vector<std::string> OutputSet::paths() const {
  std::vector<std::string> out;
  for (const File& f : files_) out.push_back(f.path);
  return out;
}

namespace {

// Each file's name in folder, or the reason it cannot be written there.
bool check_names(const std::vector<std::string>& paths, const OutputFolder& folder,
                 std::vector<std::string>& names, Diagnostics& diagnostics) {
  bool ok = true;
  // Goes on after a failure, so each bad path gets exactly one error; commit counts the failures
  // by these errors.
  for (const std::string& path : paths) {
    std::optional<std::string> name = name_in(folder, path);
    std::string why;
    if (!name) {
      why = "it is not a file name of " + shown_folder(folder);
    } else {
      Entry entry;
      Status s = look_at(folder, *name, entry);
      why = s.ok() ? unfit(entry) : s.message();
    }
    if (!why.empty()) {
      diagnostics.error("cannot create " + quoted_path(path) + ": " + why);
      ok = false;
    }
    // A refused path still takes a place, so that names[k] goes with paths[k] throughout.
    names.push_back(name.value_or(""));
  }
  return ok;
}

void remove_all(const OutputFolder& folder, const std::vector<JournalEntry>& moves) {
  for (const JournalEntry& m : moves) folder.files().unlink(folder.fd(), m.temporary.c_str(), 0);
}

void note_kept(const OutputFolder& folder, size_t files, size_t failed, Diagnostics& diagnostics) {
  // With 5 files of which 2 failed, the note speaks of the other 3; with 4 failed, of the one
  // other. When all failed, their errors have said everything.
  if (failed == files) return;
  const size_t others = files - failed;
  diagnostics.note((others == 1 ? std::string("the other new file of ") + shown_folder(folder) +
                                      " is not written either"
                                : "the other " + std::to_string(others) + " new files of " +
                                      shown_folder(folder) + " are not written either") +
                   ", so that its files stay those of one run");
}

}  // namespace

namespace {

// Writes each file under its own name into a folder this run made, which
// holds nothing to keep: no temporary file, no journal, no look first.
bool commit_fresh(std::vector<std::string> paths, std::vector<FileContent> contents,
                  const OutputFolder& folder, Diagnostics& diagnostics) {
  std::vector<std::string> made;
  size_t failed = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    std::optional<std::string> name = name_in(folder, paths[k]);
    Status s;
    bool created = false;
    if (!name) {
      s = Status::Error("it is not a file name of " + shown_folder(folder));
    } else {
      // sync is false because commit comes here only when no syncing is asked for.
      s = write_new_file(folder, *name, contents[k], false, created);
      if (created) made.push_back(*name);
    }
    // Lets go of each content once it is dealt with, so memory is given back file by file and not
    // at the end.
    contents[k] = FileContent();
    if (!s.ok()) {
      diagnostics.error(std::string(created ? "cannot write " : "cannot create ") +
                        quoted_path(paths[k]) + ": " + s.message());
      ++failed;
      if (created) {
        folder.files().unlink(folder.fd(), made.back().c_str(), 0);
        made.pop_back();
      }
    }
  }
  if (failed == 0) return true;
  // One failure takes back the files already written, so the folder is not left with part of a
  // set.
  for (const std::string& name : made) folder.files().unlink(folder.fd(), name.c_str(), 0);
  note_kept(folder, paths.size(), failed, diagnostics);
  return false;
}

}  // namespace

bool OutputSet::commit(Diagnostics& diagnostics, const OutputFolder& folder,
                       const CommitOptions& options) {
  // The set is emptied up front, whatever the outcome, so a caller that wants to try again has to
  // add the files again.
  std::vector<File> files = std::move(files_);
  files_.clear();
  if (files.empty()) return true;
  std::vector<std::string> paths;
  for (const File& f : files) paths.push_back(f.path);
  // A fresh folder has no older files to protect. With sync the set still goes the longer way,
  // through flushed temporaries and a journal.
  if (folder.fresh() && !options.sync) {
    std::vector<FileContent> contents;
    for (File& f : files) contents.push_back(std::move(f.content));
    return commit_fresh(std::move(paths), std::move(contents), folder, diagnostics);
  }
  std::vector<std::string> names;
  const int errors_before = diagnostics.errors();
  // Nothing has been created up to here, so a bad name ends the commit before the folder is
  // changed. The difference in error counts is the number of refused paths.
  if (!check_names(paths, folder, names, diagnostics)) {
    note_kept(folder, files.size(), static_cast<size_t>(diagnostics.errors() - errors_before),
              diagnostics);
    return false;
  }
  std::vector<JournalEntry> moves;
  size_t failed = 0;
  for (size_t k = 0; k < files.size(); ++k) {
    // A replay compares this size with the file's real length, so content.size() has to agree with
    // what the pieces write. Content that announced 100 bytes and wrote 90 would look cut short
    // after a kill.
    JournalEntry move{temporary_name(names[k]), names[k], files[k].content.size()};
    bool created = false;
    Status s = write_new_file(folder, move.temporary, files[k].content, options.sync, created);
    if (created) moves.push_back(std::move(move));
    if (!s.ok()) {
      if (created) {
        folder.files().unlink(folder.fd(), moves.back().temporary.c_str(), 0);
        moves.pop_back();
      }
      diagnostics.error(std::string(created ? "cannot write " : "cannot create ") +
                        quoted_path(files[k].path) + ": " + s.message());
      ++failed;
    }
    files[k].content = FileContent();
  }
  // Past this check every file has its temporary, so moves[k], names[k] and paths[k] speak of the
  // same file, which the loop of renames relies on.
  if (failed > 0) {
    remove_all(folder, moves);
    note_kept(folder, files.size(), failed, diagnostics);
    return false;
  }
  // A single rename has either happened or not, so one file needs no record; two or more could be
  // caught halfway.
  const bool journaled = moves.size() > 1;
  if (journaled) {
    // No old file has been touched yet, so deleting the temporaries undoes the whole commit.
    if (Status s = record_moves(folder, moves, options); !s.ok()) {
      remove_all(folder, moves);
      diagnostics.error(s.message() + "; the files it was to list are left as they were");
      return false;
    }
  }
  bool ok = true;
  for (size_t k = 0; k < moves.size(); ++k) {
    const JournalEntry& m = moves[k];
    // With a journal the old file is removed first: ext4 starts writing a
    // file out at once when it is renamed over another, and a rerun would
    // wait for the disk at every file. A run killed in between is
    // finished from the journal. A lone file is renamed over the old one,
    // which replaces it in one step.
    if (journaled) folder.files().unlink(folder.fd(), m.final_name.c_str(), 0);
    if (folder.files().rename(folder.fd(), m.temporary.c_str(), folder.fd(),
                              m.final_name.c_str()) != 0) {
      diagnostics.error("cannot create " + quoted_path(paths[k]) + ": " + reason());
      // Without a journal no later run would finish this move, so the temporary goes. With one it
      // stays, because the journal names it.
      if (!journaled) folder.files().unlink(folder.fd(), m.temporary.c_str(), 0);
      ok = false;
    }
  }
  // The renames are flushed before the journal is removed. The other way round, a power loss could
  // take the journal while some moves had not reached the disk.
  if (options.sync) {
    if (Status s = sync_folder(folder); !s.ok()) {
      diagnostics.error(s.message());
      ok = false;
    }
  }
  // Files of earlier runs go only once the new set is complete. If removing them fails, ok turns
  // false and the journal stays as well; a replay then finds the moves already done.
  if (ok && options.ours) ok = remove_others(folder, names, options.ours, diagnostics);
  // A move that failed leaves the journal, for the next run to finish.
  if (journaled && ok) folder.files().unlink(folder.fd(), kJournalName, 0);
  return ok;
}

PendingFile::~PendingFile() {
  // commit closes fd_ whether it succeeds or not, so a descriptor still open here means a
  // temporary that was never committed. folder_ is used for the removal and must still be alive.
  if (fd_.valid()) {
    fd_.close();
    folder_->files().unlink(folder_->fd(), temporary_name(name_).c_str(), 0);
  }
}

Status PendingFile::create(const OutputFolder& folder, const std::string& name, PendingFile& file) {
  const std::string shown = quoted_path(folder.prefix() + name);
  if (!is_final_name(name)) {
    return Status::Error("cannot create " + shown + ": it is not a file name of " +
                         shown_folder(folder));
  }
  Entry entry;
  Status s = look_at(folder, name, entry);
  const std::string why = s.ok() ? unfit(entry) : s.message();
  if (!why.empty()) return Status::Error("cannot create " + shown + ": " + why);
  // The temporary is created before any content exists, so a folder that cannot be written to
  // shows up early. What is claimed here is only the temporary name; an old file keeps its place
  // until commit.
  Fd fd(create_new(folder, temporary_name(name)));
  if (!fd.valid()) return Status::Error("cannot create " + shown + ": " + reason());
  file.fd_ = std::move(fd);
  file.folder_ = &folder;
  file.name_ = name;
  return Status();
}

Status PendingFile::commit(std::string_view content, const CommitOptions& options) {
  const FileOps& files = folder_->files();
  const std::string shown = quoted_path(folder_->prefix() + name_);
  const std::string temporary = temporary_name(name_);
  // Content is written, flushed if asked, and closed before the rename, so the final name goes
  // from the old file to the complete new one in one step. fd_ is closed afterwards, so commit
  // works once for each create.
  Status s = write_all(files, fd_.get(), content);
  if (s.ok() && options.sync && files.sync(fd_.get()) != 0) s = Status::Error(reason());
  if (fd_.close() != 0 && s.ok()) s = Status::Error(reason());
  if (s.ok() && files.rename(folder_->fd(), temporary.c_str(), folder_->fd(), name_.c_str()) != 0) {
    s = Status::Error(reason());
  }
  if (!s.ok()) {
    // Any failure up to here means the rename did not happen, so only the temporary has to go and
    // an old file is still in place.
    files.unlink(folder_->fd(), temporary.c_str(), 0);
    return s.context("cannot write " + shown);
  }
  // The file already has its final name here; an error from this flush does not take it back.
  if (options.sync) return sync_folder(*folder_);
  return Status();
}

bool folder_names(const OutputFolder& folder, std::vector<std::string>& names) {
  return list_names(folder, names);
}

bool remove_files_of_ours(const OutputFolder& folder,
                          const std::function<bool(std::string_view name)>& ours,
                          Diagnostics& diagnostics) {
  // With an empty list of kept names, a claim by ours() is enough for a file or link to go.
  return remove_others(folder, {}, ours, diagnostics);
}

Status check_finished(const std::string& folder, const FileOps& files) {
  const std::string journal = prefix_of(folder) + kJournalName;
  struct stat info;
  // The presence of the journal is enough: it is neither opened nor parsed, and a link of that
  // name counts too, since it is not followed.
  if (files.stat(AT_FDCWD, journal.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Status();
  return Status::Error(quoted_path(journal) +
                       ": the run that wrote this folder was interrupted before its files were " +
                       "all in place; run tessela-batch on it again first");
}

bool identify(const std::string& path, FileId& id, const FileOps& files) {
  struct stat info;
  // Follows links, so two paths to the same file give the same device and inode. On failure id
  // keeps its old value.
  if (files.stat(AT_FDCWD, path.c_str(), &info, 0) != 0) return false;
  id = FileId{info.st_dev, info.st_ino};
  return true;
}

// map.bin becomes .map.bin.tessela-new, and final_name_of turns it back, so the two must change
// together. The length is not checked here; is_final_name does that.
std::string temporary_name(std::string_view final_name) {
  std::string name = ".";
  name += final_name;
  name += kTemporarySuffix;
  return name;
}

std::string journal_text(const std::vector<JournalEntry>& entries) {
  std::string text(kJournalHeader);
  for (const JournalEntry& e : entries) {
    // For the final name a with 5 bytes this gives: move 14:.a.tessela-new 1:a 5. The lengths let
    // a name hold spaces or line ends. The checksum covers exactly this text, without the space
    // that follows it.
    std::string entry = "move " + std::to_string(e.temporary.size()) + ":" + e.temporary + " " +
                        std::to_string(e.final_name.size()) + ":" + e.final_name + " " +
                        std::to_string(e.size);
    text += entry + " " + hex8(crc32(entry)) + "\n";
  }
  return text;
}

namespace {

// Reads what a journal entry holds, left to right; every reader fails
// rather than guess.
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : text_(text) {}

  // Moves on only after a match. at_ does not pass the end of the text in any reader, and the
  // substr calls and the subtraction in field depend on that.
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // A decimal number without leading zeros, at most max.
  bool number(uint64_t max, uint64_t& value) {
    size_t start = at_;
    value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(text_[at_] - '0');
      // Tested before multiplying, so value cannot overflow. With max 255 and 25 read so far, a 5
      // gives (255 - 5) / 10 = 25 and passes, while a 6 gives 24 and is refused.
      if (value > (max - digit) / 10) return false;
      value = value * 10 + digit;
      ++at_;
    }
    // Needs at least one digit, and a leading 0 only as the whole number: 0 passes, 007 does not.
    // Each number thus has a single spelling.
    return at_ > start && (at_ - start == 1 || text_[start] != '0');
  }
  // "<length>:<bytes>"
  bool field(std::string& value) {
    uint64_t length = 0;
    // The bytes left are compared with length first, because substr alone would quietly return a
    // shorter name.
    if (!number(kMaxName, length) || !literal(":") || text_.size() - at_ < length) return false;
    value = std::string(text_.substr(at_, length));
    at_ += length;
    return true;
  }
  size_t at() const { return at_; }
  std::string_view rest() const { return text_.substr(at_); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

Status parse_entry(std::string_view line, JournalEntry& entry) {
  EntryReader r(line);
  if (!r.literal("move ") || !r.field(entry.temporary) || !r.literal(" ") ||
      !r.field(entry.final_name) || !r.literal(" ") || !r.number(uint64_t{1} << 62, entry.size)) {
    return Status::Error("it is not an entry of this program");
  }
  // The checksum covers everything up to the end of the size. It is compared as text, so capital
  // hex digits do not match.
  const size_t checked = r.at();
  if (!r.literal(" ") || r.rest().size() != 8 || r.rest() != hex8(crc32(line.substr(0, checked)))) {
    return Status::Error("its checksum does not match (the entry is damaged)");
  }
  // A good checksum shows only that the line is intact. This check ties the two names to each
  // other, and is_final_name bars a '/' in them, so a replay moves files only within the journal's
  // own folder.
  std::optional<std::string_view> owner = final_name_of(entry.temporary);
  if (!owner || *owner != entry.final_name) {
    return Status::Error("it moves " + quoted_path(entry.temporary) + " onto " +
                         quoted_path(entry.final_name) +
                         ", which is not a temporary file of this program onto its own name in "
                         "the journal's folder");
  }
  return Status();
}

}  // namespace

Status parse_journal(std::string_view bytes, std::vector<JournalEntry>& entries) {
  entries.clear();
  if (bytes.substr(0, kJournalHeader.size()) != kJournalHeader) {
    return Status::Error("it does not start with " + in_quotes("tessela-commit 1") +
                         ", so it is no journal this program wrote");
  }
  bytes.remove_prefix(kJournalHeader.size());
  // Entries end at LF; names may hold one, so an entry is found by its
  // fields, never by splitting the text at line ends.
  while (!bytes.empty()) {
    JournalEntry entry;
    EntryReader r(bytes);
    std::string ignored;
    uint64_t size = 0;
    // This pass only measures the entry, and parse_entry reads the same bytes again to fill it.
    // The 9 bytes are eight checksum digits and the LF. For move 14:.a.tessela-new 1:a 5 and its
    // space the position is 29, so length is 37, and 38 bytes are dropped below.
    const bool framed = r.literal("move ") && r.field(ignored) && r.literal(" ") &&
                        r.field(ignored) && r.literal(" ") && r.number(uint64_t{1} << 62, size) &&
                        r.literal(" ") && r.rest().size() >= 9 && r.rest()[8] == '\n';
    const std::string number = "entry " + std::to_string(entries.size() + 1);
    if (!framed) {
      return Status::Error(number + " is cut short or is not an entry of this program");
    }
    const size_t length = r.at() + 8;
    if (Status s = parse_entry(bytes.substr(0, length), entry); !s.ok()) {
      return s.context(number);
    }
    entries.push_back(std::move(entry));
    bytes.remove_prefix(length + 1);
  }
  // commit journals only two or more moves, so a header with nothing after it does not come from a
  // complete write.
  if (entries.empty()) return Status::Error("it lists no move");
  return Status();
}

}  // namespace tessela
