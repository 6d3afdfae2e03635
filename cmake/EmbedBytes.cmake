# Writes a C++ source holding the bytes of INPUT as `const u8 SYMBOL[]` and `const u32 SYMBOL_SIZE`.
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DSIZE_SYMBOL=name -P EmbedBytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include \"OrvaneUtils/Types.h\"\n\n"
  "extern const u8 ${SYMBOL}[] = {\n  ${bytes}\n};\nextern const u32 ${SIZE_SYMBOL} = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
