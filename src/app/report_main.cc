// tessela-report: one HTML page of an experiment's runs.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/report.h"

int main(int argc, char** argv) {
  return tessela::report_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                              std::cout, std::cerr, tessela::process_terminals());
}
