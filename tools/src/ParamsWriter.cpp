/*
 * Builds a parameter file: the total size in 4 plain bytes, then the text XORed with the key, with
 * a line break put in front if it has none.
 */
#include "SeekData/ParamsWriter.h"

Bytes ScrambleParameterText(std::string_view text, u32 key) {
  Bytes out;
  const bool startsWithBreak = !text.empty() && (text[0] == '\n' || text[0] == '\r');
  AppendU32(out, 0);
  if (!startsWithBreak) out.push_back('\n');
  out.insert(out.end(), text.begin(), text.end());
  PokeU32(out, 0, static_cast<u32>(out.size()));
  // The key position counts from the start of the file, and as 4 & 3 is 0, the first text byte
  // meets the key's lowest byte.
  for (size_t i = 4; i < out.size(); ++i) out[i] ^= static_cast<u8>(key >> (8 * (i & 3)));
  return out;
}
