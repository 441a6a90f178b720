/*
 * Hands the process arguments to shellMain and returns its exit code.
 */
#include "app/shell_main.h"

int main(int argc, char** argv) { return dvx::shellMain(argc, argv); }
