// tessela: the console program.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/console.h"

int main(int argc, char** argv) {
  // A file that outgrows its limit is then an error with its path.
  std::signal(SIGXFSZ, SIG_IGN);
  return tessela::console_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                               std::cin, std::cout, std::cerr);
}
