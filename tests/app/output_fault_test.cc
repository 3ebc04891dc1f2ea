// The writers against a hostile folder, a failing machine and a careless
// user, met by tessela-batch as a process (a disk that fills: in this
// process, through the file operations): journals planted to move or
// delete what is not the run's, links planted or swapped in for folders,
// a disk that fills, descriptors and memory that run out. Nothing outside
// the run's own cluster folders changes, every cluster is wholly old or
// wholly new, and every failure is exit status 1 with its message.
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/batch.h"
#include "base/strings.h"
#include "files/output.h"
#include "files_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kC1 = "corpus/Lumenar 3.0/C1/";
const std::string kC2 = "corpus/Lumenar 3.0/C2/";

// Every entry of a tree with what it is: a file's bytes, a link's target,
// or that it is a folder; what "nothing changed" is checked against.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(fs::symlink_status(root))) return entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      entries[relative] = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(status)) {
      entries[relative] = "folder";
    } else {
      entries[relative] = "file " + test::read_file(it->path().string());
    }
  }
  return entries;
}

// A program of this project run in workdir with a resource limit set (a
// shell cannot run it under a few descriptors: it needs some of its own).
test::RunResult run_limited(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workdir, int resource, rlim_t limit) {
  test::TempDir io(false);
  const std::string binary = std::string(TESSELA_BINARY_DIR) + "/" + program;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(workdir.c_str()) != 0) ::_exit(127);
    if (!std::freopen((io.path() + "/out").c_str(), "w", stdout) ||
        !std::freopen((io.path() + "/err").c_str(), "w", stderr) ||
        !std::freopen("/dev/null", "r", stdin)) {
      ::_exit(127);
    }
    // No descriptor of the test goes along.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    const rlimit value{limit, limit};
    const rlimit no_core{0, 0};
    if (::setrlimit(resource, &value) != 0 || ::setrlimit(RLIMIT_CORE, &no_core) != 0) {
      ::_exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  test::RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = test::read_file(io.path() + "/out");
  r.err = test::read_file(io.path() + "/err");
  return r;
}

// The names of this program's temporary files and journals under root.
std::vector<std::string> own_leftovers(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tessela") != std::string::npos) found.push_back(e.path().string());
  }
  return found;
}

// The fixture working folder with the e2e operators (General, Contexto,
// Redundancy), and beside it a tree of decoys no run may touch.
class Hostile : public testing::Test {
 protected:
  Hostile() {
    test::copy_tree(test::fixture("work"), work());
    test::copy_tree(test::fixture("e2e"), work());
    test::write_file(decoys() + "/src", "source");
    test::write_file(decoys() + "/dst", "destination");
    test::write_file(decoys() + "/keep", "kept");
    test::write_file(decoys() + "/.keep.tessela-new", "not the run's");
    fs::create_directories(decoys() + "/dir");
  }

  std::string work() const { return dir_.path() + "/work"; }
  std::string decoys() const { return dir_.path() + "/decoys"; }
  std::string at(const std::string& relative) const { return work() + "/" + relative; }

  test::RunResult batch(std::vector<std::string> args, const std::string& prefix = "") const {
    return test::run_program("tessela-batch", args, "", work(), prefix);
  }

  // The files of a cluster folder (not its sub-folders), end to end.
  static std::string cluster_files(const std::string& folder) {
    std::string all;
    for (const auto& e : snapshot(folder)) {
      if (e.first.find('/') == std::string::npos && e.second.rfind("file ", 0) == 0) {
        all += e.first + "=" + e.second + "|";
      }
    }
    return all;
  }

  test::TempDir dir_{false};
};

// Journals planted where a run will read them, each naming what is not
// the run's own: refused whole, kept, named, exit status 1, and nothing
// of the decoys nor of the folder it sits in moves.
TEST_F(Hostile, APlantedJournalIsRefusedKeptAndNamed) {
  const std::string v = decoys();
  const std::string forged =
      tessela::journal_text({{".Ranque_Final.txt.tessela-new", "Ranque_Final.txt", 3}});
  struct Case {
    const char* what;
    std::string folder;   // where the journal is planted, in the working folder
    std::string journal;  // its bytes; empty with link
    std::string link;     // the journal is a link to this file of decoys
    std::vector<std::string> args;
  };
  const std::vector<std::string> first = {"--first", "1", "--last", "2"};
  const std::vector<std::string> output = {"--first", "1", "--last", "2", "--output", "runs/a\tb"};
  const Case cases[] = {
      {"absolute paths", "",
       v + "/src\t" + v + "/dst\n/proc/self/status\t" + v + "/keep\n" + v + "/dir\t" + v +
           "/dir2\n",
       "", first},
      {"a NUL cutting a line", "", v + "/src\0\t" + v + "/dst\n", "", first},
      {"paths up, in the program's own form", kC1,
       tessela::journal_text(
           {{"../../../../decoys/.keep.tessela-new", "../../../../decoys/keep", 3}}),
       "", first},
      {"a folder", kC1, tessela::journal_text({{".CST.tessela-new", "CST", 3}}), "", first},
      {"cut short", kC1, forged.substr(0, forged.size() - 5), "", first},
      {"a symbolic link", kC1, "", "planted", first},
      {"a tab in the output name", "runs/a\tb/",
       "runs/a\tb/C1/.Ranque_Final.txt.tessela-new\truns/a\tb/C1/Ranque_Final.txt\n", "", output},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string journal = c.folder + ".tessela-commit";
    if (c.link.empty()) {
      test::write_file(at(journal), c.journal);
    } else {
      test::write_file(decoys() + "/" + c.link, forged);
      fs::create_directories(at(c.folder));
      ASSERT_EQ(::symlink((decoys() + "/" + c.link).c_str(), at(journal).c_str()), 0);
    }
    test::write_file(at(kC1 + ".CST.tessela-new"), "x");
    fs::create_directories(at("runs/a"));
    const auto decoys_before = snapshot(decoys());
    const auto runs_a_before = snapshot(at("runs/a"));
    const auto corpus_c1_before = snapshot(at(kC1));
    test::RunResult r = batch(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: '" + tessela::escaped_message(journal) + "': "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; the journal is kept for you to look at"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(decoys()), decoys_before);
    EXPECT_EQ(snapshot(at("runs/a")), runs_a_before);
    if (c.folder == kC1) {
      EXPECT_EQ(snapshot(at(kC1)), corpus_c1_before);
    }
    if (c.link.empty()) {
      EXPECT_EQ(test::read_file(at(journal)), c.journal);
    }
    fs::remove(at(journal));
    fs::remove_all(at("runs"));
  }
}

// A journal far larger than any run writes is refused unread, and kept.
TEST_F(Hostile, AHugeJournalIsRefusedAndKept) {
  const std::string journal = at(".tessela-commit");
  test::write_file(journal, "");
  fs::resize_file(journal, (uintmax_t{1} << 30) + 1);  // sparse: no disk needed
  test::RunResult r = batch({"--first", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tessela-batch: error: '.tessela-commit': it has 1073741825 bytes, more than any run "
            "writes (65536); the journal is kept for you to look at, and nothing is written into "
            "'.' while it is there\n");
  EXPECT_EQ(fs::file_size(journal), (uintmax_t{1} << 30) + 1);
}

// A folder of the run that is a link is refused with its name; nothing is
// written through it, and the other clusters are.
TEST_F(Hostile, AClusterOrOutputFolderThatIsALinkIsRefused) {
  fs::create_directories(at("runs/x"));
  ASSERT_EQ(::symlink(decoys().c_str(), at("runs/x/C1").c_str()), 0);
  ASSERT_EQ(::symlink(decoys().c_str(), at("linked").c_str()), 0);
  const auto before = snapshot(decoys());
  test::RunResult r = batch({"--first", "1", "--last", "2", "--output", "runs/x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tessela-batch: error: cannot write into 'runs/x/C1': it is a symbolic "
                       "link; nothing is written for cluster 1\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(test::exists(at("runs/x/C2/Ranque_Final.txt")));
  r = batch({"--first", "1", "--output", "linked/x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessela-batch: error: cannot write into 'linked': it is a symbolic link\n");
  EXPECT_EQ(snapshot(decoys()), before);
  // A cluster folder of the corpus itself, read through the link, is not
  // written through it.
  fs::rename(at(kC1), decoys() + "/C1");
  ASSERT_EQ(::symlink((decoys() + "/C1").c_str(), at("corpus/Lumenar 3.0/C1").c_str()), 0);
  const auto corpus_before = snapshot(decoys());
  r = batch({"--first", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write into 'corpus/Lumenar 3.0/C1': it is a symbolic link"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(snapshot(decoys()), corpus_before);
}

// The output folder's parent swapped for a link to the decoys, back and
// forth, while runs go on: a run opens each folder once, never through a
// link, so nothing lands among the decoys, and a run that meets the link
// says so.
TEST_F(Hostile, AParentSwappedForALinkDuringTheRunsRedirectsNothing) {
  fs::create_directories(at("runs"));
  ASSERT_EQ(::symlink(decoys().c_str(), at("swap").c_str()), 0);
  const auto before = snapshot(decoys());
  std::atomic<bool> going{true};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (going) {
      if (::renameat2(AT_FDCWD, at("runs").c_str(), AT_FDCWD, at("swap").c_str(),
                      RENAME_EXCHANGE) == 0) {
        ++swaps;
      }
    }
  });
  int refused = 0;
  for (int k = 0; k < 30; ++k) {
    test::RunResult r = batch({"--first", "1", "--last", "2", "--output", "runs/x"});
    if (r.status != 0) {
      ++refused;
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("it is a symbolic link"), std::string::npos) << r.err;
    }
  }
  going = false;
  swapper.join();
  RecordProperty("swaps", swaps.load());
  RecordProperty("refused", refused);
  if (fs::is_symlink(at("runs"))) {
    ASSERT_EQ(
        ::renameat2(AT_FDCWD, at("runs").c_str(), AT_FDCWD, at("swap").c_str(), RENAME_EXCHANGE),
        0);
  }
  EXPECT_GT(swaps.load(), 0);
  EXPECT_EQ(snapshot(decoys()), before);
  EXPECT_EQ(batch({"--first", "1", "--last", "2", "--output", "runs/x"}).status, 0);
  EXPECT_TRUE(own_leftovers(at("runs")).empty());
}

// An output folder inside a folder the programs read would become one of
// their inputs (a third reference summary): refused before any work.
TEST_F(Hostile, AnOutputFolderAmongTheInputsIsRefused) {
  const std::string folders[] = {kC1 + "Sumarios", kC1 + "CST/runs",
                                 kC1 + "Textos-fonte segmentados",
                                 "corpus/../corpus/Lumenar 3.0/C1/Sumarios/a"};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    fs::create_directories(at(kC1 + "Sumarios"));
    const auto before = snapshot(at(kC1));
    test::RunResult r = batch({"--first", "1", "--output", folder});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("tessela-batch: error: --output: '" + folder + "' lies inside the '"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(snapshot(at(kC1)), before);
  }
}

// The disk fills while a rerun with --explain --graph writes: at every
// point it may fill, each cluster keeps all of its earlier files or has all
// of its new ones, and no temporary file is left.
TEST_F(Hostile, ADiskThatFillsLeavesEveryClusterWhollyOldOrWhollyNew) {
  const std::vector<std::string> explain = {"--first", "1", "--last", "2", "--explain", "--graph"};
  std::vector<std::string> rerun = explain;
  rerun.insert(rerun.end(), {"--operator", "Contexto", "--jobs", "1"});
  std::string err;
  // What the rerun makes with room enough.
  std::string old1, old2, new1, new2;
  {
    test::TempDir whole;  // entered: the program runs in this process
    test::copy_tree(work(), whole.path());
    ASSERT_EQ(test::batch_through(explain, tessela::system_files(), err), 0) << err;
    old1 = cluster_files(kC1);
    old2 = cluster_files(kC2);
    ASSERT_EQ(test::batch_through(rerun, tessela::system_files(), err), 0) << err;
    new1 = cluster_files(kC1);
    new2 = cluster_files(kC2);
  }
  ASSERT_NE(old1, new1);
  // Room left for the rerun, in bytes: from none to more than all it needs
  // (about 20 kB), the disk filling within each file it writes.
  int filled = 0, whole_runs = 0;
  for (size_t room :
       {0, 1, 100, 1000, 2000, 4000, 8000, 12000, 14000, 16000, 18000, 20000, 1 << 20}) {
    SCOPED_TRACE("room " + std::to_string(room));
    test::TempDir disk;
    test::copy_tree(work(), disk.path());
    ASSERT_EQ(test::batch_through(explain, tessela::system_files(), err), 0) << err;
    const int status = test::batch_through(rerun, test::full_disk_files(room), err);
    const std::string now1 = cluster_files(kC1);
    const std::string now2 = cluster_files(kC2);
    EXPECT_TRUE(now1 == old1 || now1 == new1) << err;
    EXPECT_TRUE(now2 == old2 || now2 == new2) << err;
    if (status == 0) {
      ++whole_runs;
      EXPECT_EQ(now1, new1);
      EXPECT_EQ(now2, new2);
    } else {
      ++filled;
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.find(test::reason(ENOSPC)), std::string::npos) << err;
    }
    EXPECT_TRUE(own_leftovers(disk.path()).empty());
  }
  EXPECT_GT(filled, 0);
  EXPECT_GT(whole_runs, 0);
}

// Too few descriptors: a text that cannot be opened says nothing of the
// text, so its cluster fails instead of losing the relations. Whatever the
// limit, the run is either whole and exit status 0, or exit status 1 with
// the reason, every cluster wholly old or wholly new.
// The two tests of resource limits run in the test preset only: the
// sanitizers' runtime needs descriptors and address space of its own (it
// reads /proc/self/maps to check a call), and aborts when memory runs out
// instead of throwing std::bad_alloc, so under it a limit tests the
// runtime, not the program. The asan preset leaves out ResourceLimits.*.
class ResourceLimits : public Hostile {};

TEST_F(ResourceLimits, TooFewDescriptorsIsAFailureNeverEmptyFiles) {
  const std::vector<std::string> args = {"--first", "1", "--last", "2", "--jobs", "1"};
  ASSERT_EQ(batch(args).status, 0);
  const std::string old1 = cluster_files(at(kC1)), old2 = cluster_files(at(kC2));
  int failed = 0;
  for (int limit : {5, 6, 7, 8}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    test::RunResult r = run_limited("tessela-batch", args, work(), RLIMIT_NOFILE, limit);
    EXPECT_EQ(cluster_files(at(kC1)), old1);
    EXPECT_EQ(cluster_files(at(kC2)), old2);
    if (r.status != 0) {
      ++failed;
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(test::reason(EMFILE)), std::string::npos) << r.err;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_TRUE(own_leftovers(work()).empty());
}

// Too little memory, or more threads than it holds: fewer threads with a
// note, and memory that runs out an error of its cluster with exit status
// 1, never an abort (a core, exit status 134).
TEST_F(ResourceLimits, TooLittleMemoryIsAnErrorNeverAnAbort) {
  test::TempDir dir(false);
  const std::string work = dir.path();
  const std::string gen = "python3 '" + std::string(TESSELA_SOURCE_DIR) + "/scripts/gen-corpus' '" +
                          work +
                          "' --clusters 60 --sentences 20 --relations 60 --seed 3 >/dev/null";
  ASSERT_EQ(std::system(gen.c_str()), 0);
  test::write_file(work + "/operatorsv.xml",
                   test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
  bool noted = false, ran_out = false;
  for (int limit : {70000, 100000, 200000}) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    test::RunResult r = run_limited(
        "tessela-batch", {"--first", "1", "--last", "60", "--jobs", "1024", "--output", "runs"},
        work, RLIMIT_AS, rlim_t{1024} * limit);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
    noted |= r.err.find("threads asked for could be started") != std::string::npos;
    if (r.status == 1) {
      ran_out = true;
      EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(noted);
  // The run finished, so that eval reads it.
  ASSERT_EQ(test::run_program("tessela-batch", {"--first", "1", "--last", "60", "--output", "runs"},
                              "", work)
                .status,
            0);
  // A reference too large for the memory left.
  test::write_file(work + "/corpus/Lumenar 3.0/C1/Sumarios/big.txt", std::string(96 << 20, 'a'));
  test::write_file(work + "/runs/C1/resCluster1v1._TC0.30.txt", "a\r\n");
  test::RunResult r = run_limited("tessela-eval", {"--first", "1", "--run", "runs"}, work,
                                  RLIMIT_AS, rlim_t{1024} * 120000);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("tessela-eval: error: out of memory"), std::string::npos) << r.err;
  EXPECT_TRUE(ran_out);
}

}  // namespace
