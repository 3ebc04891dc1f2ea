// Tasks in worker processes: results in order, failures and crashes kept
// to their own task, large outputs, and the bound on processes at once.
#include "report/workers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "test_util.h"

namespace {

using namespace tessela;
namespace fs = std::filesystem;

TEST(Workers, EachTaskHasItsOwnResultInIndexOrder) {
  // Task k fails when k is 3, dies when k is 5 (killed, as by a crash, but
  // leaving no core file), gives 200 KB when k is 7 (more than a pipe
  // holds), and otherwise its number.
  const Task task = [](size_t k, std::string& out) -> Status {
    if (k == 3) return Status::Error("task 3 refused");
    if (k == 5) std::raise(SIGKILL);
    out = k == 7 ? std::string(200000, 'x') : "task " + std::to_string(k);
    return Status();
  };
  for (int workers : {1, 3, 64}) {
    std::vector<TaskResult> results = run_in_workers(9, workers, task);
    ASSERT_EQ(results.size(), 9u);
    for (size_t k = 0; k < results.size(); ++k) {
      SCOPED_TRACE("task " + std::to_string(k) + ", " + std::to_string(workers) + " workers");
      if (k == 3) {
        EXPECT_EQ(results[k].status.message(), "task 3 refused");
      } else if (k == 5) {
        EXPECT_NE(results[k].status.message().find("killed by signal 9"), std::string::npos)
            << results[k].status.message();
      } else {
        ASSERT_TRUE(results[k].status.ok()) << results[k].status.message();
        EXPECT_EQ(results[k].output,
                  k == 7 ? std::string(200000, 'x') : "task " + std::to_string(k));
      }
    }
  }
}

TEST(Workers, NoTaskNoProcess) { EXPECT_TRUE(run_in_workers(0, 4, nullptr).empty()); }

// The processes marked running in folder.
size_t running(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.exists();
  return n;
}

// As many processes at once as allowed, and never more: each task marks
// itself running in a folder and tells the most it saw running. The first
// `workers` tasks start together, so each of them waits (a few seconds at
// most) until it sees them all; the later ones look once, a little after
// they start.
TEST(Workers, AsManyProcessesAtOnceAsAllowedAndNeverMore) {
  test::TempDir dir(false);
  for (int workers : {1, 3}) {
    const size_t bound = static_cast<size_t>(workers);
    const Task task = [&dir, bound](size_t k, std::string& out) {
      const std::string mark = dir.path() + "/" + std::to_string(k);
      test::write_file(mark, "");
      size_t most = 0;
      if (k < bound) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((most = std::max(most, running(dir.path()))) < bound &&
               std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        most = running(dir.path());
      }
      fs::remove(mark);
      out = std::to_string(most);
      return Status();
    };
    size_t most = 0;
    for (const TaskResult& r : run_in_workers(12, workers, task)) {
      ASSERT_TRUE(r.status.ok()) << r.status.message();
      most = std::max<size_t>(most, std::stoul(r.output));
    }
    EXPECT_EQ(most, bound) << "with at most " << workers << " workers";
  }
}

// A task past its time limit is stopped and fails alone.
TEST(Workers, ATaskPastItsTimeLimitIsStopped) {
  const Task task = [](size_t k, std::string& out) {
    if (k == 1) std::this_thread::sleep_for(std::chrono::seconds(60));
    out = "task " + std::to_string(k);
    return Status();
  };
  std::vector<TaskResult> results = run_in_workers(3, 3, task, nullptr, 1);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].output, "task 0");
  EXPECT_EQ(results[1].status.message(), "it ran past its time limit of 1 second and was stopped");
  EXPECT_EQ(results[2].output, "task 2");
}

// A program ended by a signal takes its workers with it.
TEST(Workers, WorkersEndWithTheProgram) {
  test::TempDir dir(false);
  const std::string pid_file = dir.path() + "/worker";
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    run_in_workers(1, 1, [&pid_file](size_t, std::string&) {
      test::write_file(pid_file + ".tmp", std::to_string(::getpid()));
      std::filesystem::rename(pid_file + ".tmp", pid_file);
      std::this_thread::sleep_for(std::chrono::seconds(60));
      return Status();
    });
    ::_exit(0);
  }
  for (int k = 0; k < 500 && !test::exists(pid_file); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(test::exists(pid_file));
  const pid_t worker = std::stoi(test::read_file(pid_file));
  ::kill(program, SIGTERM);
  int raw = 0;
  ::waitpid(program, &raw, 0);
  bool gone = false;
  for (int k = 0; k < 500 && !gone; ++k) {
    // Dead, or a zombie waiting for whoever adopted it.
    const std::string stat = test::read_file("/proc/" + std::to_string(worker) + "/stat");
    gone = (::kill(worker, 0) != 0 && errno == ESRCH) || stat.find(") Z ") != std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "worker " << worker << " outlived its program";
  if (!gone) ::kill(worker, SIGKILL);
}

}  // namespace
