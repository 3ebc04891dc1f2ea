// tessela-check: the operator file's problems, before a run meets them.
#include <iostream>
#include <string>
#include <vector>

#include "app/check.h"

int main(int argc, char** argv) {
  return tessela::check_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                             std::cout, std::cerr);
}
