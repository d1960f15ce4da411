/*
 * Runs the shell; its return value becomes the process exit status.
 */
#include "run.hpp"

int main() {
  return zarn::shell::run();
}
