/*
 * Starts the shell and returns its result as the exit status.
 */
#include "zarn/shell/run.hpp"

int main() {
  return zarn::shell::run();
}
