// tessela-batch: the pipeline over a range of clusters, driven by options.
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"

namespace {

std::atomic<bool> stop_requested{false};

// The first interrupt lets the clusters in progress finish, so that each
// cluster folder is either wholly old or wholly new; a second one ends the
// program at once (SA_RESETHAND).
void request_stop(int) { stop_requested.store(true); }

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = request_stop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return tessela::batch_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                             std::cout, std::cerr, &stop_requested);
}
