// Runs the seekdata command in-process and captures what it prints.
#pragma once

#include <stdio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SeekData/Commands.h"

// Passes the command a built argument list and two in-memory streams, then hands back its status
// and both texts as owned strings.
struct CommandRun {
  int status;
  std::string out, err;
};

inline CommandRun Seekdata(std::vector<std::string> args) {
  args.insert(args.begin(), "seekdata");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* out = open_memstream(&outText, &outSize);
  FILE* err = open_memstream(&errText, &errSize);
  const int status = RunSeekdata(static_cast<int>(argv.size()), argv.data(), out, err);
  // Closing brings each stream's buffer pointer and size up to date, so it must come before the
  // strings are copied out.
  std::fclose(out);
  std::fclose(err);
  CommandRun run{status, std::string(outText, outSize), std::string(errText, errSize)};
  std::free(outText);
  std::free(errText);
  return run;
}
