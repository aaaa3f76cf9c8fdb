#include "core/startup.h"

int main(int argc, char **argv) { return tavk::runProgram(argc, argv); }
