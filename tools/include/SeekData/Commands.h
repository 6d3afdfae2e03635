// The seekdata command: builds and inspects the game's data files.
//   seekdata pack FOLDER OUT.pak    packer of every file under FOLDER (names relative, '/')
//   seekdata list PAK               one line per entry: name and size
//   seekdata unpack PAK FOLDER      every entry written under FOLDER
//   seekdata params IN.ini OUT      parameter text scrambled with the game's key
//   seekdata strings IN.txt OUT [SYMBOLS]  string table from strings text (indexed with SYMBOLS)
//   seekdata symbols OUT [MAP.txt]  symbols file of a symbol map (identity without one)
//   seekdata object IN.txt OUT.raw   a game object's element file from its text description
//   seekdata check FILE...          each file read by the game's own reader for its kind
//   seekdata options FULLSCREEN COUNTRY PROFILE MUSICS SOUNDS OUT
//                                   the player's options file, as the game writes it
//   seekdata prefetch DEBUG WEB_LINKS CHARSET_FONT OUT
//                                   the prefetch flags file of the data folder
//   seekdata glyphs FACE SIZE SPACE OUT.glyph OUT.png
//                                   a glyph file and its sheet drawn from a TrueType face
//   seekdata charset FACE SIZE SPACE OUT.charset PAGE_FOLDER PAGE...
//                                   a charset file and its page sheets (PAGE: BITS:FIRST-LAST,...)
//   seekdata image WIDTH HEIGHT COLOR[:COLOR] OUT
//                                   a picture of one colour or a vertical gradient (RRGGBB[AA]),
//                                   encoded by OUT's extension: .png, .jpg, .tga or .raw
//   seekdata paint KIND WIDTH HEIGHT OUT.png
//                                   a picture of the sample scenes painted by code (room, key,
//                                   book, candle, watch, vase, flame)
//   seekdata paint caption WIDTH HEIGHT OUT.png FACE.ttf TITLE
//                                   a caption banner with the title set in the face
//   seekdata quads LIST.txt RENDER.3dx COLLISION.3dx MODIFIERS.ani.raw
//                                   the meshes and item modifiers of a list of flat items
//   seekdata each -- COMMAND ARGUMENT... [-- COMMAND ARGUMENT...]...
//                                   each command in turn, in one start (a command's words are
//                                   never "--"); the first failure ends the run
//   seekdata, seekdata --help       the usage, on out
#pragma once

#include <cstdio>

// Runs one command line (argv[0] is the program). Output goes to out, errors to err.
// 0 on success; 1 on a failure; 2 on a usage error (the usage is then written to err).
int RunSeekdata(int argc, const char* const* argv, FILE* out, FILE* err);
