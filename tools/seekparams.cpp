// seekparams IN.ini OUT: scrambles parameter text as "seekdata params" does. The game's build
// runs it for its built-in parameter sets; it stays below the game, so that seekdata itself can
// read the game's own files with the game's readers.
#include <cstdio>
#include <string>

#include "SeekData/ParamsWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: seekparams IN.ini OUT\n", stderr);
    return 2;
  }
  Bytes text;
  if (!ReadFileBytes(argv[1], &text)) {
    std::fprintf(stderr, "seekparams: %s: cannot be read\n", argv[1]);
    return 1;
  }
  const Bytes scrambled = ScrambleParameterText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!WriteFileBytes(argv[2], scrambled)) {
    std::fprintf(stderr, "seekparams: %s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
