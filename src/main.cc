/*
 * Hands the command line to runProcess and returns its result.
 */
#include "driver/entry.h"

int main(int argc, char** argv) {
  return veldir::runProcess(argc, argv);
}
