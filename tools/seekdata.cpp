/*
 * Passes the command line to RunSeekdata with the standard output streams.
 */
#include <cstdio>

#include "SeekData/Commands.h"

int main(int argc, char** argv) { return RunSeekdata(argc, argv, stdout, stderr); }
