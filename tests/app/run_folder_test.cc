// A run folder (tessela-batch --output DIR) re-used as a researcher re-uses
// one: each run leaves it holding the files of that run alone, or marked
// unfinished so that tessela-eval and tessela-report refuse it; runs into
// folders above or below one in use are refused; no folder a run reads
// from is written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/eval.h"
#include "app/report.h"
#include "files/output.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using tessela::FileOps;

struct Ran {
  int status = -1;
  std::string out, err;
};

Ran batch(const std::vector<std::string>& args, const FileOps& files = tessela::system_files(),
          const std::atomic<bool>* stop = nullptr) {
  std::ostringstream out, err;
  Ran r;
  r.status = tessela::batch_main(args, out, err, stop, {}, files);
  r.out = out.str();
  r.err = err.str();
  return r;
}

Ran eval(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Ran r;
  r.status = tessela::eval_main(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The files under folder (relative paths) with their bytes.
std::map<std::string, std::string> files_under(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) {
      files[fs::relative(e.path(), folder).string()] = test::read_file(e.path().string());
    }
  }
  return files;
}

// The demo working folder, entered.
class RunFolder : public testing::Test {
 protected:
  RunFolder() { test::copy_demo(dir_.path()); }
  test::TempDir dir_;
};

// A run stopped or failed part way, into a folder that holds an earlier
// run, leaves the folder marked unfinished: eval refuses it, naming the
// folder and the command that finishes it, until that command has run.
TEST_F(RunFolder, AnUnfinishedRunIsRefusedUntilItIsRunAgain) {
  const std::vector<std::string> first = {"--all", "--output", "runs/g"};
  // One cluster at a time, so that the stop comes between two of them.
  const std::vector<std::string> second = {"--all",  "--rate", "0.25", "--output",
                                           "runs/g", "--jobs", "1"};
  std::atomic<bool> stop{false};
  struct Case {
    const char* what;
    int status;
    std::function<FileOps()> files;
  };
  const Case cases[] = {
      {"stopped after its first cluster", 130,
       [&stop] {
         FileOps files = tessela::system_files();
         files.open = [&stop, system = files.open](int at, const char* name, int flags,
                                                   mode_t mode) {
           if (std::string(name).find("C2/") != std::string::npos) stop = true;
           return system(at, name, flags, mode);
         };
         return files;
       }},
      {"a full disk at its third cluster", 1,
       [] {
         FileOps files = tessela::system_files();
         files.write = [system = files.write](int fd, const void* bytes, size_t size) {
           const std::string link = "/proc/self/fd/" + std::to_string(fd);
           char target[4096] = {};
           const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
           if (n > 0 && std::string(target).find("/C3/") != std::string::npos) {
             errno = ENOSPC;
             return ssize_t{-1};
           }
           return system(fd, bytes, size);
         };
         return files;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("runs");
    stop = false;
    ASSERT_EQ(batch(first).status, 0);
    ASSERT_EQ(eval({"--all", "--run", "runs/g"}).status, 0);
    const Ran broken = batch(second, c.files(), &stop);
    EXPECT_EQ(broken.status, c.status) << broken.err;
    EXPECT_NE(broken.err.find("'runs/g/run.json' marks the folder unfinished"), std::string::npos)
        << broken.err;
    const Ran refused = eval({"--all", "--run", "runs/g"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("'runs/g/run.json': the run that writes 'runs/g' has not "
                               "finished"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("finish it by running again, in its working folder: "
                               "tessela-batch --all --rate 0.25 --output runs/g\n"),
              std::string::npos)
        << refused.err;
    std::ostringstream page_out, page_err;
    EXPECT_EQ(
        tessela::report_main({"--all", "--run", "runs/g", "-o", "page.html"}, page_out, page_err),
        2);
    EXPECT_NE(page_err.str().find("has not finished"), std::string::npos) << page_err.str();
    EXPECT_FALSE(test::exists("page.html"));
    // The command it names finishes it.
    EXPECT_EQ(batch(second).status, 0);
    EXPECT_EQ(eval({"--all", "--run", "runs/g"}).status, 0);
  }
}

// Each run leaves the folder holding its own files alone, whatever an
// earlier run with other options left there; the files are those of a
// run into a new folder.
TEST_F(RunFolder, ARunLeavesOnlyItsOwnFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> earlier, later;
  };
  const Case cases[] = {
      {"explanations and graphs", {"--all", "--explain", "--graph"}, {"--all"}},
      {"another rate", {"--all", "--rate", "0.25"}, {"--all"}},
      {"more clusters", {"--all"}, {"--first", "1", "--last", "2"}},
      {"re-ranked rankings", {"--first", "1", "--rerank"}, {"--first", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("runs");
    auto with_output = [](std::vector<std::string> args, const std::string& folder) {
      args.push_back("--output");
      args.push_back(folder);
      return args;
    };
    ASSERT_EQ(batch(with_output(c.later, "runs/new")).status, 0);
    ASSERT_EQ(batch(with_output(c.earlier, "runs/g")).status, 0);
    ASSERT_EQ(batch(with_output(c.later, "runs/g")).status, 0);
    std::map<std::string, std::string> expected = files_under("runs/new");
    std::map<std::string, std::string> got = files_under("runs/g");
    // run.json names its folder in the command line and the label.
    expected.erase("run.json");
    got.erase("run.json");
    EXPECT_EQ(got, expected);
  }
}

// A run into a folder, into a folder above it or into one inside it,
// while another run holds it, is refused before any work, naming the
// folder in use; runs side by side go on together.
TEST_F(RunFolder, RunsIntoNestedFoldersExcludeEachOther) {
  fs::create_directories("runs/a/inner");
  struct Case {
    const char* held;
    const char* output;
    std::string err;  // "" when the run goes on
  };
  const Case cases[] = {
      {"runs/a", "runs/a",
       "tessela-batch: error: another run is writing into 'runs/a', or into a folder inside it; "
       "wait for it to end, or work in another folder\n"},
      {"runs/a", "runs/a/inner", "which holds 'runs/a/inner'; wait for it to end"},
      {"runs/a/inner", "runs/a",
       "another run is writing into 'runs/a', or into a folder inside it"},
      {"runs/a", "runs/b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " held, into " + c.output);
    tessela::OutputFolder held;
    ASSERT_TRUE(
        tessela::OutputFolder::open_owned(c.held, false, tessela::system_files(), held).ok());
    ASSERT_TRUE(held.lock_with_parents(c.held).ok());
    const Ran r = batch({"--first", "1", "--output", c.output});
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_FALSE(test::exists(std::string(c.output) + "/C1"));
  }
}

// A cluster's input folder may be a link to anywhere, a folder of the run
// among them: the run (when it is the run's folder) or the cluster is
// refused, and nothing is written into the input.
TEST_F(RunFolder, AFolderTheRunReadsIsNeverWritten) {
  const std::string c1 = "corpus/Lumenar 3.0/C1/";
  ASSERT_EQ(batch({"--first", "1", "--output", "runs/g"}).status, 0);
  struct Case {
    const char* input;
    const char* target;  // from the working folder
  };
  const Case cases[] = {
      {"Sumarios", "runs/g/C1"},
      {"Sumarios", "runs/g"},
      {"Textos-fonte segmentados", "runs/g/C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.target);
    const std::string input = c1 + c.input;
    const std::string kept = input + ".kept";
    fs::remove_all("runs");
    ASSERT_EQ(batch({"--first", "1", "--output", "runs/g"}).status, 0);
    ASSERT_EQ(::rename(input.c_str(), kept.c_str()), 0);
    // The target holds what the input held, so that the cluster loads.
    for (const auto& e : fs::directory_iterator(kept)) {
      fs::copy_file(e.path(), std::string(c.target) + "/" + e.path().filename().string(),
                    fs::copy_options::overwrite_existing);
    }
    fs::create_directory_symlink(fs::absolute(c.target), input);
    const std::map<std::string, std::string> before = files_under(c.target);
    const Ran r = batch({"--first", "1", "--output", "runs/g"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("which the run reads; an output there would become one of its inputs"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(files_under(c.target), before);
    ASSERT_EQ(::unlink(input.c_str()), 0);
    ASSERT_EQ(::rename(kept.c_str(), input.c_str()), 0);
  }
  // A link to where the run would make a cluster folder.
  const std::string references = c1 + "Sumarios";
  fs::remove_all(references);
  fs::create_directory_symlink(fs::absolute("runs/g/C2"), references);
  const Ran r = batch({"--first", "1", "--last", "2", "--output", "runs/g"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'runs/g/C2' is where '" + references + "' points, which the run reads"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(test::exists("runs/g/C2"));
}

// A folder named with control characters (a tab, a line end, a terminal's
// escape) names its run with them written out, the same way whether the
// run has a record or not: nothing eval prints holds one raw.
TEST_F(RunFolder, ControlCharactersOfAFolderNeverReachTheOutput) {
  struct Case {
    std::string folder;
    std::string shown;
  };
  const Case cases[] = {
      {"t\tab", "t\\tab"},
      {"line\nend", "line\\nend"},
      {"red\x1b[31m", "red\\x1B[31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string run = "runs/" + c.folder;
    ASSERT_EQ(batch({"--all", "--output", run}).status, 0);
    std::string in_json;  // the label as JSON writes it
    for (char ch : c.shown) in_json += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    EXPECT_NE(test::read_file(run + "/run.json").find("\"label\": \"" + in_json + "\""),
              std::string::npos);
    for (bool recorded : {true, false}) {
      if (!recorded) {
        ASSERT_EQ(::unlink((run + "/run.json").c_str()), 0);
      }
      for (const char* format : {"table", "csv", "json"}) {
        SCOPED_TRACE(std::string(format) + (recorded ? ", recorded" : ", no record"));
        const Ran r = eval({"--all", "--run", run, "--format", format});
        EXPECT_EQ(r.status, 0) << r.err;
        for (size_t k = 0; k < r.out.size(); ++k) {
          const unsigned char b = static_cast<unsigned char>(r.out[k]);
          const bool line_end =
              b == '\n' || (b == '\r' && k + 1 < r.out.size() && r.out[k + 1] == '\n');
          EXPECT_TRUE((b >= 32 && b != 127) || line_end) << "byte " << k << ": " << int{b};
        }
        if (std::string(format) == "table") {
          EXPECT_NE(r.out.find(recorded ? c.shown : "runs/" + c.shown), std::string::npos) << r.out;
        }
      }
    }
  }
}

// What a run folder holds is what its record says: an explanation left in
// the folder of a run made without --explain (by hand, or by an older
// version) changes nothing of the page.
TEST_F(RunFolder, TheReportTakesWhatARunHoldsFromItsRecord) {
  ASSERT_EQ(batch({"--first", "1", "--explain", "--output", "runs/e"}).status, 0);
  ASSERT_EQ(batch({"--first", "1", "--output", "runs/g"}).status, 0);
  auto page = [](const std::string& name) {
    std::ostringstream out, err;
    EXPECT_EQ(tessela::report_main({"--first", "1", "--run", "runs/g", "-o", name}, out, err), 0)
        << err.str();
    return test::read_file(name);
  };
  const std::string clean = page("clean.html");
  fs::copy_file("runs/e/C1/Explicacao.txt", "runs/g/C1/Explicacao.txt");
  fs::copy_file("runs/e/C1/Explicacao.json", "runs/g/C1/Explicacao.json");
  EXPECT_EQ(page("stray.html"), clean);
}

// Into a folder it makes, a run writes each file once under its name: no
// temporary file, no journal, nothing removed or renamed, no look for what
// cannot be there. Over an earlier run, each cluster's set replaces the
// earlier one through its journal.
TEST_F(RunFolder, AFreshFolderIsWrittenWithoutTemporaryFilesOrJournal) {
  struct Calls {
    std::mutex mutex;
    std::vector<std::string> opened, renamed, removed;
  } calls;
  FileOps files = tessela::system_files();
  files.open = [&calls, system = files.open](int at, const char* name, int flags, mode_t mode) {
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.opened.push_back(name);
    return system(at, name, flags, mode);
  };
  files.rename = [&calls, system = files.rename](int from_at, const char* from, int to_at,
                                                 const char* to) {
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.renamed.push_back(to);
    return system(from_at, from, to_at, to);
  };
  files.unlink = [&calls, system = files.unlink](int at, const char* name, int flags) {
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.removed.push_back(name);
    return system(at, name, flags);
  };
  ASSERT_EQ(batch({"--all", "--explain", "--output", "runs/g"}, files).status, 0);
  EXPECT_EQ(calls.removed, std::vector<std::string>{});
  // xrel.txt, and run.json, first marked unfinished, go in last, alone.
  EXPECT_EQ(calls.renamed, (std::vector<std::string>{"xrel.txt", "run.json"}));
  for (const std::string& name : calls.opened) {
    EXPECT_EQ(name.find(".tessela-commit"), std::string::npos) << name;
    if (name.find(".tessela-new") != std::string::npos) {
      EXPECT_TRUE(name == ".xrel.txt.tessela-new" || name == ".run.json.tessela-new") << name;
    }
  }
  calls.renamed.clear();
  ASSERT_EQ(batch({"--all", "--output", "runs/g"}, files).status, 0);
  EXPECT_EQ(std::count(calls.renamed.begin(), calls.renamed.end(), ".tessela-commit"), 4);
  EXPECT_FALSE(test::exists("runs/g/C1/Explicacao.txt"));
  EXPECT_FALSE(test::exists("runs/g/C1/Explicacao.json"));
}

// A power loss without --sync cut a file the journal lists: the next run
// fails (exit status 1) naming it, writes nothing into that folder and
// keeps the journal; once the user has removed it, a run writes the
// cluster anew.
TEST_F(RunFolder, ADamagedSetStopsItsClusterUntilTheUserResolvesIt) {
  ASSERT_EQ(batch({"--all", "--output", "runs/g"}).status, 0);
  const std::string c1 = "runs/g/C1/";
  const std::string journal =
      tessela::journal_text({{".Ranque_Final.txt.tessela-new", "Ranque_Final.txt", 5000},
                             {".Ranque_Inicial.txt.tessela-new", "Ranque_Inicial.txt",
                              test::read_file(c1 + "Ranque_Inicial.txt").size()}});
  test::write_file(c1 + tessela::kJournalName, journal);
  const std::map<std::string, std::string> before = files_under(c1);
  const Ran r = batch({"--all", "--output", "runs/g"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'" + c1 +
                       ".tessela-commit': the files of an interrupted run are "
                       "damaged: '" +
                       c1 + "Ranque_Final.txt' has "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("then remove '" + c1 + ".tessela-commit' and run again"), std::string::npos)
      << r.err;
  EXPECT_EQ(files_under(c1), before);
  EXPECT_NE(eval({"--all", "--run", "runs/g"}).status, 0);
  ASSERT_EQ(::unlink((c1 + tessela::kJournalName).c_str()), 0);
  EXPECT_EQ(batch({"--all", "--output", "runs/g"}).status, 0);
  EXPECT_EQ(eval({"--all", "--run", "runs/g"}).status, 0);
}

}  // namespace
