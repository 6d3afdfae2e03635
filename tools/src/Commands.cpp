/*
 * Runs one seekdata command line: RunSeekdata picks a handler from the command word and the number
 * of words, and the handler produces a file, a listing or a check report. Handlers share no state
 * and index argv directly, relying on the counts tested before the call. Most read their inputs
 * whole, parse or build in memory, and write last, so an error in the input text leaves an
 * existing output alone. Diagnostics go to err, listings and check reports to out, and the status
 * travels back as the return value. RunEach feeds several command lines through RunSeekdata again.
 */
#include "SeekData/Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "World/OptionsFile.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Check.h"
#include "SeekData/ConstructWriter.h"
#include "SeekData/GroupsWriter.h"
#include "SeekData/FontWriter.h"
#include "SeekData/ImageWriter.h"
#include "SeekData/ObjectWriter.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/QualityScale.h"
#include "SeekData/ParamsWriter.h"
#include "SeekData/SceneQuads.h"
#include "SeekData/ScenePainter.h"
#include "SeekData/ScriptWriter.h"
#include "SeekData/StringsWriter.h"
#include "SeekData/VideoWriter.h"
#include "SeekData/WavWriter.h"

namespace fs = std::filesystem;

namespace {

// A line whose words or their number match no command gives 2. A value refused inside a
// well-formed line, such as a picture size of 0, goes through Fail and gives 1.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Asked for (no argument, --help): on out with success; a wrong command line: on err with
// kUsage.
int Usage(FILE* stream, int status) {
  std::fputs(
      "usage: seekdata pack FOLDER OUT.pak [--quality HD|MD|SD]\n"
      "       seekdata list PAK\n"
      "       seekdata unpack PAK FOLDER\n"
      "       seekdata params IN.ini OUT\n"
      "       seekdata script IN.script OUT [MAIN.script]\n"
      "       seekdata strings IN.txt OUT [SYMBOLS]\n"
      "       seekdata symbols OUT [MAP.txt]\n"
      "       seekdata credits IN.txt OUT [SYMBOLS]\n"
      "       seekdata object IN.txt OUT.raw\n"
      "       seekdata glyphs FACE.ttf SIZE SPACE OUT.glyph OUT.png\n"
      "       seekdata charset FACE.ttf SIZE SPACE OUT.charset PAGE_FOLDER PAGE...\n"
      "       seekdata image WIDTH HEIGHT RRGGBB[AA][:RRGGBB[AA]] OUT.png|.jpg|.tga|.raw\n"
      "       seekdata paint room|key|book|candle|watch|vase|flame|door|door_open|drawer|drawer_box|lamp|lamp_light|\n"
      "                      pantry|nook|attic|cellar|abuse|flashlight|cursors|touch|obstruction|crystal|sparkle|\n"
      "                      hanging_light|warm_glow|menu_plate|menu_frame|menu_dialog_panel|credits_window|\n"
      "                      language_flags (8 x 4 cells)|profile_icons (2 x 2 cells)|\n"
      "                      extra_text_buttons (the four buttons of item texts)|hall|curtain\n"
      "                      WIDTH HEIGHT OUT.png\n"
      "       seekdata paint caption|title_card|studio_card|title_screen|menu_word|skip_plate WIDTH HEIGHT OUT.png|.jpg FACE.ttf TITLE\n"
      "       seekdata paint credits_roll WIDTH HEIGHT OUT.png FACE.ttf CREDITS.txt\n"
      "       seekdata video intro WIDTH HEIGHT SECONDS OUT.ogv\n"
      "       seekdata quads LIST.txt RENDER.3dx COLLISION.3dx MODIFIERS.ani.raw\n"
      "       seekdata wav silence|tone|noise|tick|thunder|tune SECONDS HZ AMPLITUDE OUT.wav\n"
      "       seekdata construct IN.txt OUT.raw\n"
      "       seekdata groups items|labels|popups IN.txt OUT.raw\n"
      "       seekdata options FULLSCREEN COUNTRY PROFILE MUSICS SOUNDS OUT\n"
      "       seekdata prefetch DEBUG WEB_LINKS CHARSET_FONT OUT\n"
      "       seekdata check FILE|FOLDER...\n"
      "       seekdata each -- COMMAND ARGUMENT... [-- COMMAND ARGUMENT...]...\n",
      stream);
  std::fputs(ObjectTextSyntax, stream);
  std::fputs(ConstructTextSyntax, stream);
  std::fputs(GroupTextSyntax, stream);
  return status;
}

// Returns the status so that a handler can report and leave in one expression. OpenPacker drops
// the result, because it answers with a bool.
int Fail(FILE* err, const std::string& message) {
  std::fprintf(err, "seekdata: %s\n", message.c_str());
  return kFailed;
}

// shift: the asset quality's (0 ".HD", 1 ".MD", 2 ".SD"); the pictures it applies to are
// shrunk by 2^shift per side as they are packed (the staged files stay as they are).
int Pack(const std::string& folder, const std::string& outPath, u32 shift, FILE* err) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return Fail(err, folder + ": not a folder");
  std::vector<PackerEntry> entries;
  // The error_code forms of the constructor and of increment keep a folder that cannot be read
  // from throwing: the loop just ends with error set, and the test after it turns that into a
  // failure.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    PackerEntry entry;
    // Names are relative to the folder and use '/' between segments, the form IsSafeEntryPath
    // accepts on the way back: packing data with the file data/ui/a.png stores ui/a.png.
    entry.name = fs::relative(it->path(), folder, error).generic_string();
    if (error || !ReadFileBytes(it->path().string(), &entry.data)) {
      return Fail(err, it->path().string() + ": cannot be read");
    }
    std::string why;
    // With shift 0 neither call is made and the bytes are packed as read. Otherwise the picture is
    // replaced in memory first, so the size test below judges the bytes that will be stored, not
    // those on disk.
    if (shift != 0 && IsScaledForQuality(entry.name) && !ShrinkPictureFile(entry.name, shift, &entry.data, &why)) {
      return Fail(err, it->path().string() + ": " + why);
    }
    if (entry.data.size() > 0xFFFFFFFFu) return Fail(err, it->path().string() + ": too large for a packer");
    entries.push_back(std::move(entry));
  }
  if (error) return Fail(err, folder + ": " + error.message());
  for (const PackerEntry& e : entries) {
    // The length is in bytes, not characters, and the name size plus one must stay below the
    // limit: a limit of 260 admits 258 bytes and refuses 259.
    if (e.name.size() + 1 >= RES_PACKER_NAME_MAX) return Fail(err, e.name + ": name longer than 258 bytes");
  }
  // An empty folder is only a warning: the packer is still built and written, and the status is
  // success.
  if (entries.empty()) {
    std::fprintf(err, "seekdata: warning: %s: no file to pack (the packer holds only its count entry)\n",
                 folder.c_str());
  }
  Bytes packer;
  // The entries are moved into the builder, so the checks and the warning that read them have to
  // come before this call.
  if (!BuildPacker(std::move(entries), &packer)) return Fail(err, "cannot build the packer");
  if (!WriteFileBytes(outPath, packer)) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// Opens a packer with the game's reader; the caller closes it.
bool OpenPacker(const std::string& path, ResPacker* packer, FILE* err) {
  *packer = ResPacker{};
  // A negative result is a failure. Callers then return without closing, so the packer is theirs
  // to close only when this returns true.
  if (OpenResPacker(packer, UtilsUtf8ToUtf16(path).c_str(), 0) >= 0) return true;
  Fail(err, path + ": cannot be opened");
  return false;
}

struct ListContext {
  FILE* out;
};

// Lines are printed while the walk runs, so a packer that proves malformed part way can have some
// entries listed before the error appears on err.
bool ListEntry(void* context, const char* name, u32 dataSize, u32) {
  std::fprintf(static_cast<ListContext*>(context)->out, "%s\t%u\n", name, dataSize);
  return true;
}

int List(const std::string& path, FILE* out, FILE* err) {
  ResPacker packer;
  if (!OpenPacker(path, &packer, err)) return kFailed;
  ListContext context{out};
  // The result is kept until the packer is closed, so that success and failure share the one
  // close.
  const bool ok = WalkResPackerEntries(&packer, ListEntry, &context) >= 0;
  CloseResPacker(&packer);
  return ok ? kOk : Fail(err, path + ": malformed packer");
}

// An entry name becomes a path under the output folder only when it cannot leave it.
bool IsSafeEntryPath(std::string_view name) {
  // The empty test comes first because front() needs at least one character. A leading '/' is
  // refused because root / name in Unpack would drop root and use the absolute name alone.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The <= makes a trailing slash count: for "a/" the first pass takes "a" and sets start to 2,
  // the size, and the second pass finds an empty segment and refuses the name. For "a/b" start
  // ends at 4, past the size of 3, and the loop stops.
  while (start <= name.size()) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, slash - start);
    // A ".." segment would climb out of the output folder. Refusing "." and empty segments as well
    // leaves one spelling per path, so "a//b" or "./a" cannot slip past the comparison for
    // repeated names.
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = slash + 1;
  }
  return true;
}

// The entries of a packer, as its walk finds them: name, where the data starts, data size.
struct UnpackEntryRecord {
  // An owned copy, since it is used after the walk has ended. Unpack keeps string views into these
  // names, so the vector must not grow once the views are taken.
  std::string name;
  // A position in the open packer file, taken with ftell and given back to fseek; it means nothing
  // once the packer is closed.
  long offset;
  u32 size;
};

struct UnpackContext {
  ResPacker* packer;
  std::vector<UnpackEntryRecord> entries;
};

// Records where the data lies without reading it, so that Unpack can judge all the names before it
// loads or writes anything.
bool CollectEntry(void* context, const char* name, u32 dataSize, u32) {
  auto* c = static_cast<UnpackContext*>(context);
  // The walk leaves the packer file at the entry's data and seeks past it afterwards.
  c->entries.push_back({name, std::ftell(c->packer->m_pFile), dataSize});
  return true;
}

// Creates the folders of relative under root one by one, refusing any that is a symbolic link
// (it could lead out of root) or not a folder. An empty string, or what went wrong.
std::string MakeFolders(const fs::path& root, const fs::path& relative) {
  // Relative is the parent path of an entry. For an entry at the top level it is empty, the loop
  // does not run and nothing is created.
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    std::error_code error;
    // symlink_status describes the link itself, where status would follow it and report the
    // target. A missing path also sets error, so the file type decides instead. A status that
    // could not be read counts as not existing and goes on to create_directory, whose error is
    // tested.
    const fs::file_status status = fs::symlink_status(at, error);
    if (fs::is_symlink(status)) return at.string() + ": is a symbolic link";
    if (!fs::exists(status)) {
      fs::create_directory(at, error);
      if (error) return at.string() + ": cannot be created";
    } else if (!fs::is_directory(status)) {
      return at.string() + ": is not a folder";
    }
  }
  return {};
}

// Writes a file without following a symbolic link in its place.
bool WriteNewFile(const fs::path& path, const Bytes& data) {
  // O_NOFOLLOW guards just the last component of the path, so MakeFolders must have gone over the
  // parents first. An existing regular file is truncated and overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    // One write may take fewer bytes than asked. With 10000 bytes and a first result of 4096, the
    // next call starts at 4096 and asks for the remaining 5904.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close runs first, so the descriptor is released even after a short write, and its failure
  // counts too because some write errors surface only there. Empty data skips the loop and still
  // creates an empty file.
  return close(fd) == 0 && done == data.size();
}

// Every name is checked before anything is written: a packer with one bad or repeated name
// writes nothing.
int Unpack(const std::string& path, const std::string& folder, FILE* err) {
  ResPacker packer;
  if (!OpenPacker(path, &packer, err)) return kFailed;
  UnpackContext context{&packer, {}};
  if (WalkResPackerEntries(&packer, CollectEntry, &context) < 0) {
    CloseResPacker(&packer);
    return Fail(err, path + ": malformed packer");
  }
  // Stays empty while all is well. The later steps test it instead of returning, which leads every
  // path from here on through the single close at the end.
  std::string problem;
  std::vector<std::string_view> names;
  for (const UnpackEntryRecord& e : context.entries) {
    if (!IsSafeEntryPath(e.name)) {
      problem = e.name + ": entry name is not a safe relative path";
      break;
    }
    names.push_back(e.name);
  }
  if (problem.empty()) {
    // Sorting brings equal names side by side, which is what adjacent_find needs. It reorders just
    // the views: the entries stay in walk order for the reads below.
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end()) problem = std::string(*twice) + ": duplicate entry name";
  }
  const fs::path root(folder);
  // Entries are written one at a time as they are read, so a failure at the third leaves the first
  // two on disk.
  for (size_t i = 0; problem.empty() && i < context.entries.size(); ++i) {
    const UnpackEntryRecord& e = context.entries[i];
    Bytes data(e.size);
    // The seek is needed because the walk has left the file position elsewhere. An entry of size 0
    // skips fread, since an empty buffer may have no address to read into; a short read is a
    // failure.
    if (std::fseek(packer.m_pFile, e.offset, SEEK_SET) != 0 ||
        (e.size && std::fread(data.data(), 1, e.size, packer.m_pFile) != e.size)) {
      problem = e.name + ": cannot be read";
      break;
    }
    std::error_code error;
    // Made inside the loop, so a packer without entries creates no folder. The error is not tested
    // here: if root is missing, making a subfolder or opening the file fails next and sets
    // problem.
    fs::create_directories(root, error);
    const fs::path target = root / e.name;
    problem = MakeFolders(root, fs::path(e.name).parent_path());
    if (problem.empty() && !WriteNewFile(target, data)) problem = target.string() + ": cannot be written";
  }
  CloseResPacker(&packer);
  return problem.empty() ? kOk : Fail(err, problem);
}

int Params(const std::string& inPath, const std::string& outPath, FILE* err) {
  Bytes text;
  if (!ReadFileBytes(inPath, &text)) return Fail(err, inPath + ": cannot be read");
  // The view borrows the bytes of text without copying them, so text has to stay alive and
  // unchanged while the view is in use. The other text commands do the same.
  const std::string_view plain(reinterpret_cast<const char*>(text.data()), text.size());
  const Bytes scrambled = ScrambleParameterText(plain);
  if (!WriteFileBytes(outPath, scrambled)) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// Compiles and links a script into the compiled form the game loads, as the game's build
// does. An object script names the main script whose exported variables and functions it uses.
int Script(const std::string& inPath, const std::string& outPath, const char* mainPath, FILE* err) {
  Bytes source, parent, compiled;
  if (!ReadFileBytes(inPath, &source)) return Fail(err, inPath + ": cannot be read");
  if (mainPath && !ReadFileBytes(mainPath, &parent)) return Fail(err, std::string(mainPath) + ": cannot be read");
  ScriptSummary summary;
  std::string diagnostic;
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  const std::string_view parentText(reinterpret_cast<const char*>(parent.data()), parent.size());
  // The kind follows from whether a main script was named, not from what it holds: naming an empty
  // file still compiles as Object, with an empty parent text.
  const ScriptHolderKind kind = mainPath ? ScriptHolderKind::Object : ScriptHolderKind::Main;
  if (!CompileScript(text, parentText, kind, true, &compiled, &summary, &diagnostic)) {
    return Fail(err, inPath + ": " + diagnostic);
  }
  if (!WriteFileBytes(outPath, compiled)) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// A character size of 1 to 255 pixels, or a space size of 0 to 255 (minimum 0).
bool ParseSize(const char* text, u8* out, long minimum = 1) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The end pointer must have reached the terminator, which refuses "12px". The range is tested
  // before the narrowing cast, as 256 would otherwise become 0. A number too large for long comes
  // back as its limit and fails the range as well.
  if (!end || *end || v < minimum || v > 255) return false;
  *out = static_cast<u8>(v);
  return true;
}

// A glyph file and its sheet image drawn from a TrueType face.
int Glyphs(const char* const* argv, FILE* err) {
  Bytes face, glyphFile, png;
  u8 size = 0, space = 0;
  if (!ParseSize(argv[3], &size) || !ParseSize(argv[4], &space, 0)) return Fail(err, "sizes are 1 (space 0) to 255");
  if (!ReadFileBytes(argv[2], &face)) return Fail(err, std::string(argv[2]) + ": cannot be read");
  std::string error;
  // The glyph file and the sheet are both finished before either is written, so a face that cannot
  // be drawn touches neither output. If the second write fails, the new glyph file remains without
  // its new sheet.
  if (!BuildGlyphFont(face, size, space, &glyphFile, &png, &error)) return Fail(err, std::string(argv[2]) + ": " + error);
  if (!WriteFileBytes(argv[5], glyphFile)) return Fail(err, std::string(argv[5]) + ": cannot be written");
  if (!WriteFileBytes(argv[6], png)) return Fail(err, std::string(argv[6]) + ": cannot be written");
  return kOk;
}

// "RRGGBB" or "RRGGBBAA" in hexadecimal into rgba (alpha 255 when absent).
bool ParseColor(std::string_view text, u8 rgba[4], bool* hasAlpha) {
  if (text.size() != 6 && text.size() != 8) return false;
  rgba[3] = 255;
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::string pair(text.substr(i, 2));
    // strtol alone would take a sign or a space, reading "+F" as 15, so both characters must be
    // hexadecimal digits. The cast to unsigned char is needed because isxdigit is undefined for
    // negative values other than EOF.
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return false;
    // Each pair of digits fills one channel: "FF8000" has pairs at 0, 2 and 4 and gives 255, 128,
    // 0 with the alpha of 255 set above. A bad later pair leaves rgba partly filled, so callers
    // use it only on true.
    rgba[i / 2] = static_cast<u8>(std::strtol(pair.c_str(), nullptr, 16));
  }
  *hasAlpha = text.size() == 8;
  return true;
}

// A picture drawn by code: one colour, or a vertical gradient "TOP:BOTTOM", encoded by the
// output's extension (.png, .jpg, .tga, .raw: the engine's 256 x 256 raw image).
int Image(const char* const* argv, FILE* err) {
  char* end = nullptr;
  const long width = std::strtol(argv[2], &end, 10);
  // Settled before the height is parsed, because that call reuses end and would overwrite where
  // the width stopped.
  const bool widthOk = end && !*end && width >= 1 && width <= 4096;
  const long height = std::strtol(argv[3], &end, 10);
  if (!widthOk || !end || *end || height < 1 || height > 4096) return Fail(err, "sizes are 1 to 4096");
  const std::string_view colors = argv[4];
  const size_t colon = colors.find(':');
  u8 top[4], bottom[4];
  bool topAlpha = false, bottomAlpha = false;
  // Without a colon, find gives npos and substr(0, npos) is the whole text; the second call then
  // parses the same text, so a single colour is a gradient with equal ends.
  if (!ParseColor(colors.substr(0, colon), top, &topAlpha) ||
      !ParseColor(colon == std::string_view::npos ? colors : colors.substr(colon + 1), bottom, &bottomAlpha))
    return Fail(err, std::string(argv[4]) + ": colours are RRGGBB or RRGGBBAA, one or TOP:BOTTOM");
  // Alpha at either end gives the whole picture four channels, and the end without it keeps 255:
  // "FF0000:0000FF00" runs from alpha 255 at the top to alpha 0 at the bottom.
  const u32 channels = topAlpha || bottomAlpha ? 4 : 3;
  const DrawnImage image = DrawGradient(static_cast<u32>(width), static_cast<u32>(height), channels, top, bottom);
  const std::string out = argv[5];
  const std::string extension = fs::path(out).extension().string();
  Bytes encoded;
  bool ok = false;
  // The comparison is case-sensitive, so ".PNG" matches no branch, ok stays false and the failure
  // below names the extension. JPEG is refused for a picture with alpha, and an empty result from
  // the raw encoder means failure.
  if (extension == ".png") {
    ok = EncodePNG(image, PngOptions{}, &encoded);
  } else if (extension == ".jpg" || extension == ".jpeg") {
    ok = channels == 3 && EncodeJPEG(image, JpegOptions{}, &encoded);
  } else if (extension == ".tga") {
    encoded = EncodeTGA(image, true);
    ok = true;
  } else if (extension == ".raw") {
    encoded = EncodeRAW(image);
    ok = !encoded.empty();
  }
  if (!ok) return Fail(err, out + ": cannot be encoded as " + (extension.empty() ? "(no extension)" : extension));
  if (!WriteFileBytes(out, encoded)) return Fail(err, out + ": cannot be written");
  return kOk;
}

// A charset file and its page sheets "charset.N.png" drawn from a TrueType face; each PAGE is
// "BITS:FIRST-LAST[,FIRST-LAST...]" in hexadecimal.
int Charset(int argc, const char* const* argv, FILE* err) {
  Bytes face, charset;
  u8 size = 0, space = 0;
  if (!ParseSize(argv[3], &size) || !ParseSize(argv[4], &space, 0)) return Fail(err, "sizes are 1 (space 0) to 255");
  // The dispatcher guarantees at least 8 words, so there is at least one page. With argc 9 there
  // are two: argv[7] goes to pages[0] and argv[8] to pages[1].
  std::vector<CharsetPageLayout> pages(static_cast<size_t>(argc - 7));
  for (int i = 7; i < argc; ++i) {
    if (!ParseCharsetPage(argv[i], &pages[i - 7])) return Fail(err, std::string(argv[i]) + ": not a page");
  }
  if (!ReadFileBytes(argv[2], &face)) return Fail(err, std::string(argv[2]) + ": cannot be read");
  std::vector<Bytes> sheets;
  std::string error;
  if (!BuildCharsetFont(face, size, space, pages, &charset, &sheets, &error)) {
    return Fail(err, std::string(argv[2]) + ": " + error);
  }
  if (!WriteFileBytes(argv[5], charset)) return Fail(err, std::string(argv[5]) + ": cannot be written");
  std::error_code made;
  // The error is left untested because a folder that could not be made shows up as a failed write
  // of the first sheet. The charset file is already on disk by then.
  fs::create_directories(argv[6], made);
  for (size_t p = 0; p < sheets.size(); ++p) {
    const std::string path = (fs::path(argv[6]) / ("charset." + std::to_string(p) + ".png")).string();
    if (!WriteFileBytes(path, sheets[p])) return Fail(err, path + ": cannot be written");
  }
  return kOk;
}

// A game object's element file from its text description.
int Object(const std::string& inPath, const std::string& outPath, FILE* err) {
  Bytes text;
  if (!ReadFileBytes(inPath, &text)) return Fail(err, inPath + ": cannot be read");
  ObjectDescription object;
  std::string error;
  // The description is complete before anything is written, so a mistake in the text is reported
  // and an existing output keeps its contents.
  if (!ParseObjectText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &object, &error)) {
    return Fail(err, inPath + ": " + error);
  }
  if (!WriteFileBytes(outPath, WriteObjectFile(object))) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// A level construction from its text description.
int Construct(const std::string& inPath, const std::string& outPath, FILE* err) {
  Bytes text;
  if (!ReadFileBytes(inPath, &text)) return Fail(err, inPath + ": cannot be read");
  ConstructDescription description;
  std::string error;
  if (!ParseConstructText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &description,
                          &error))
    return Fail(err, inPath + ": " + error);
  if (!WriteFileBytes(outPath, WriteConstruction(description))) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// A group file of the construction (item groups, label groups or extra-text names) from its
// text description.
int Groups(const std::string& kindWord, const std::string& inPath, const std::string& outPath, FILE* err) {
  GroupFileKind kind;
  // Resolved before the input is read, because the parser needs the kind to interpret the text.
  // WriteGroupFile is handed the description alone.
  if (!ParseGroupFileKind(kindWord, &kind)) return Fail(err, kindWord + ": expected items, labels or popups");
  Bytes text;
  if (!ReadFileBytes(inPath, &text)) return Fail(err, inPath + ": cannot be read");
  GroupFileDescription description;
  std::string error;
  if (!ParseGroupText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), kind, &description,
                      &error))
    return Fail(err, inPath + ": " + error);
  if (!WriteFileBytes(outPath, WriteGroupFile(description))) return Fail(err, outPath + ": cannot be written");
  return kOk;
}

// A size of 8 to 4096 pixels.
bool ParsePictureSize(const char* text, u32* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // An empty word parses as 0 and is caught by the minimum of 8, so it needs no test of its own.
  if (!end || *end || v < 8 || v > 4096) return false;
  *out = static_cast<u32>(v);
  return true;
}

// The credits text of the menu (a strings text, one line per line) as the credits roll sets it:
// its lines in Latin-1, the face's characters, one per row ('\n' between them).
bool ReadCreditsLines(const std::string& path, std::string* out, std::string* error) {
  Bytes text;
  std::vector<std::u16string> lines;
  if (!ReadFileBytes(path, &text)) {
    *error = path + ": cannot be read";
    return false;
  }
  if (!ParseStringsText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &lines, error)) {
    *error = path + ": " + *error;
    return false;
  }
  out->clear();
  for (const std::u16string& line : lines) {
    // The address tells whether this is the first line, whatever its text, so blank and repeated
    // lines keep their rows: "A", "", "B" become "A\n\nB", with no break at the end.
    if (&line != &lines.front()) out->push_back('\n');
    for (char16_t c : line) {
      // Each character becomes one byte, so U+00E9 is kept as 0xE9 while U+0153 is refused. A line
      // break inside a line is refused because it would add a row.
      if (c > 0xFF || c == '\n') {
        *error = path + ": the credits hold a character the roll cannot set";
        return false;
      }
      out->push_back(static_cast<char>(c));
    }
  }
  return true;
}

// A picture of the sample scenes painted by code (a caption also takes a face and a title).
int Paint(int argc, const char* const* argv, FILE* err) {
  const std::string kind = argv[2];
  u32 width = 0, height = 0;
  if (!ParsePictureSize(argv[3], &width) || !ParsePictureSize(argv[4], &height)) return Fail(err, "sizes are 8 to 4096");
  const std::string out = argv[5];
  DrawnImage image;
  if (kind == "caption" || kind == "title_card" || kind == "studio_card" || kind == "title_screen" ||
      kind == "menu_word" || kind == "skip_plate" || kind == "credits_roll") {
    // RunSeekdata lets both 6 and 8 words through for paint, so the exact count is tested here for
    // the kind: 8 with a face and text, 6 without. This has to precede any use of argv[6] or
    // argv[7].
    if (argc != 8) return Usage(err, kUsage);
    Bytes face;
    if (!ReadFileBytes(argv[6], &face)) return Fail(err, std::string(argv[6]) + ": cannot be read");
    std::string error, title = argv[7];
    // For the credits roll the last word is a path, and title is replaced by the lines read from
    // that file. The other kinds use the word itself as the text.
    if (kind == "credits_roll" && !ReadCreditsLines(argv[7], &title, &error)) return Fail(err, error);
    const bool painted = kind == "caption" ? PaintCaption(face, title, width, height, &image, &error)
                                           : PaintCard(face, kind, title, width, height, &image, &error);
    if (!painted) return Fail(err, error);
  } else {
    if (argc != 6) return Usage(err, kUsage);
    const auto& kinds = ScenePictureKinds();
    // Looked up first so that an unknown name and a size the painter refuses give different
    // messages.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return Fail(err, kind + ": no such picture");
    if (!PaintScenePicture(kind, width, height, &image)) return Fail(err, kind + ": cannot be painted at that size");
  }
  // Opaque pictures may be written as JPEG (the splash screens' files).
  const std::string extension = std::filesystem::path(out).extension().string();
  Bytes encoded;
  // Names not ending in .jpg or .jpeg get PNG data. JPEG needs a picture of exactly three
  // channels, so one with alpha fails instead of losing it.
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  const bool ok = jpeg ? image.channels == 3 && EncodeJPEG(image, JpegOptions{}, &encoded)
                       : EncodePNG(image, PngOptions{}, &encoded);
  if (!ok) return Fail(err, out + ": cannot be encoded");
  if (!WriteFileBytes(out, encoded)) return Fail(err, out + ": cannot be written");
  return kOk;
}

// Declared ahead because Video calls it before its definition.
bool ParseNumber(const char* text, double low, double high, double* out);

// The introduction video: painted frames at 30 a second, no sound.
int Video(const char* const* argv, FILE* err) {
  if (std::string(argv[2]) != "intro") return Fail(err, std::string(argv[2]) + ": no such video");
  u32 width = 0, height = 0;
  double seconds = 0.0;
  // The parses come first in the chain, so the remainders are taken only from sizes already found
  // valid.
  if (!ParsePictureSize(argv[3], &width) || !ParsePictureSize(argv[4], &height) || width % 2 || height % 2)
    return Fail(err, "sizes are even, 8 to 4096");
  if (!ParseNumber(argv[5], 0.1, 30.0, &seconds)) return Fail(err, "SECONDS is 0.1 to 30");
  VideoDesc video;
  video.width = width;
  video.height = height;
  // The fraction of a frame is dropped: 2.5 seconds give 75 frames, and 1.99 give 59. The minimum
  // of 0.1 second keeps the count above zero.
  video.frames = static_cast<u32>(seconds * 30.0);
  const u32 frames = video.frames;
  // The encoder gets a function for single pixels, not stored frames. The lambda copies the plain
  // numbers it uses; naming video.frames inside it would copy the whole description into its own
  // member.
  video.paint = [=](u32 frame, u32 x, u32 y, u8* rgb) { PaintIntroPixel(frame, frames, width, height, x, y, rgb); };
  const Bytes ogg = BuildOggVideo(video);
  if (ogg.empty()) return Fail(err, std::string(argv[6]) + ": cannot be encoded");
  if (!WriteFileBytes(argv[6], ogg)) return Fail(err, std::string(argv[6]) + ": cannot be written");
  return kOk;
}

// The render mesh, collision mesh and item modifier file of a list of flat items.
int Quads(const char* const* argv, FILE* err) {
  Bytes text;
  if (!ReadFileBytes(argv[2], &text)) return Fail(err, std::string(argv[2]) + ": cannot be read");
  std::vector<SceneQuad> items;
  std::string error;
  if (!ParseSceneQuads(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &items, &error))
    return Fail(err, std::string(argv[2]) + ": " + error);
  // All three outputs come from the same item list and belong together. They are written in turn,
  // so a failure leaves the earlier ones new and the later ones as they were.
  if (!WriteFileBytes(argv[3], BuildMesh3dx(BuildSceneQuadMesh(items, true))))
    return Fail(err, std::string(argv[3]) + ": cannot be written");
  if (!WriteFileBytes(argv[4], BuildMesh3dx(BuildSceneQuadMesh(items, false))))
    return Fail(err, std::string(argv[4]) + ": cannot be written");
  if (!WriteFileBytes(argv[5], BuildSceneQuadModifiers(items))) return Fail(err, std::string(argv[5]) + ": cannot be written");
  return kOk;
}

// A number of the command line within [low, high].
bool ParseNumber(const char* text, double low, double high, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Written as a negated "inside" test because comparisons with NaN are false: "nan" is refused
  // here, while v < low || v > high would let it through. end == text catches a word with no
  // number in it.
  if (!end || end == text || *end || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// A music-box tune that loops: a phrase of eight plucked notes of the pentatonic scale on the
// tone, each dying away, repeated over the length.
Bytes BuildTune(const WavDesc& sound) {
  constexpr f32 kNote = 0.4f;
  // Factors on the base tone, rising to the fifth note and falling back: 440 Hz gives 440, 495,
  // 550, 660, about 733, then 660, 550, 495. The index wraps, so the ninth note is 440 again.
  constexpr f32 kSteps[] = {1.0f, 1.125f, 1.25f, 1.5f, 1.6667f, 1.5f, 1.25f, 1.125f};
  Bytes samples;
  // Only whole notes are made, and at least one: 1 second gives 2 notes, or 0.8 second of sound,
  // and 0.1 second still gives a full note of 0.4.
  const u32 notes = std::max(1u, static_cast<u32>(sound.seconds / kNote));
  for (u32 n = 0; n < notes; ++n) {
    // Starts as a copy so that rate and amplitude stay those of sound, whose description also
    // supplies the format chunk below.
    WavDesc note = sound;
    note.signal = WavSignal::Tone;
    note.seconds = kNote;
    note.toneHz = sound.toneHz * kSteps[n % std::size(kSteps)];
    Bytes plucked = BuildWavSamples(note);
    // 16-bit samples, little-endian: each note dies away from its pluck.
    const size_t count = plucked.size() / 2;
    for (size_t i = 0; i < count; ++i) {
      const f32 t = static_cast<f32>(i) / static_cast<f32>(note.rate);
      // The low byte comes first and the cast restores the sign: bytes 0x18 and 0xFC combine to
      // 0xFC18, or 64536, which becomes -1000.
      const i16 v = static_cast<i16>(plucked[2 * i] | (plucked[2 * i + 1] << 8));
      // Time restarts with each note. The factor is 1 at the pluck, about 0.37 after 0.2 second
      // and 0.14 near the end, so 1000 falls to 368 and then about 135. As it never exceeds 1, the
      // result still fits 16 bits.
      const i16 out = static_cast<i16>(std::lround(v * std::exp(-5.0f * t)));
      plucked[2 * i] = static_cast<u8>(out & 0xFF);
      plucked[2 * i + 1] = static_cast<u8>((out >> 8) & 0xFF);
    }
    samples.insert(samples.end(), plucked.begin(), plucked.end());
  }
  // RIFF chunk names are four characters long, hence the space in "fmt ", and the format chunk has
  // to come before the samples it describes.
  RiffChunk format{"fmt ", BuildWavFormat(sound)};
  RiffChunk data{"data", samples};
  return BuildRiff("WAVE", {format, data});
}

// A sound of the sample made by code: 16-bit mono PCM at 22050 Hz. A tick is a clock's: a
// 15 ms burst of the tone every half second, silence between.
int Wav(const char* const* argv, FILE* err) {
  const std::string kind = argv[2];
  double seconds = 0.0, hz = 0.0, amplitude = 0.0;
  if (!ParseNumber(argv[3], 0.005, 60.0, &seconds) || !ParseNumber(argv[4], 20.0, 11000.0, &hz) ||
      !ParseNumber(argv[5], 0.0, 1.0, &amplitude))
    return Fail(err, "SECONDS is 0.005 to 60, HZ 20 to 11000, AMPLITUDE 0 to 1");
  WavDesc sound;
  sound.seconds = static_cast<f32>(seconds);
  sound.toneHz = static_cast<f32>(hz);
  sound.amplitude = static_cast<f32>(amplitude);
  Bytes wav;
  if (kind == "silence" || kind == "tone" || kind == "noise" || kind == "thunder") {
    sound.signal = kind == "silence" ? WavSignal::Silence
                   : kind == "tone"  ? WavSignal::Tone
                   : kind == "noise" ? WavSignal::Noise
                                     : WavSignal::Thunder;
    wav = BuildWav(sound);
  } else if (kind == "tick") {
    // Burst and rest are both copies of sound, so they share its rate and can be joined. Their
    // lengths add up to the half second of one beat: 0.015 + 0.485.
    WavDesc burst = sound;
    burst.seconds = 0.015f;
    WavDesc rest = sound;
    rest.signal = WavSignal::Silence;
    rest.seconds = 0.485f;
    const Bytes on = BuildWavSamples(burst);
    const Bytes off = BuildWavSamples(rest);
    Bytes samples;
    // Only whole beats are made, and at least one: 1.7 seconds give 3 beats, lasting 1.5 seconds,
    // while 0.2 gives one full beat of 0.5.
    for (u32 i = 0; i < std::max(1u, static_cast<u32>(seconds / 0.5)); ++i) {
      samples.insert(samples.end(), on.begin(), on.end());
      samples.insert(samples.end(), off.begin(), off.end());
    }
    RiffChunk format{"fmt ", BuildWavFormat(sound)};
    RiffChunk data{"data", samples};
    wav = BuildRiff("WAVE", {format, data});
  } else if (kind == "tune") {
    wav = BuildTune(sound);
  } else {
    return Fail(err, kind + ": no such sound");
  }
  if (!WriteFileBytes(argv[6], wav)) return Fail(err, std::string(argv[6]) + ": cannot be written");
  return kOk;
}

// A whole decimal integer within [low, high].
bool ParseInteger(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would refuse a good number. Where long has 32 bits, errno alone tells an overflow from a
  // true INT32_MAX.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno || end == text || *end || value < low || value > high) return false;
  *out = value;
  return true;
}

// The player's options file, as the game writes it.
int Options(const char* const* argv, FILE* err) {
  long values[5] = {};
  // The five words are taken by position, argv[2] to argv[6], and must match the order of the
  // assignments below. The 32-bit limits mean those casts lose nothing.
  for (int i = 0; i < 5; ++i) {
    if (!ParseInteger(argv[2 + i], INT32_MIN, INT32_MAX, &values[i]))
      return Fail(err, std::string(argv[2 + i]) + ": not a whole number");
  }
  OptionsLines lines;
  lines.nFullscreen = static_cast<i32>(values[0]);
  lines.nCountryIndex = static_cast<i32>(values[1]);
  lines.nProfileIndex = static_cast<i32>(values[2]);
  lines.nMusicsVolume = static_cast<i32>(values[3]);
  lines.nSoundsVolume = static_cast<i32>(values[4]);
  const std::string text = FormatOptions(lines);
  if (!WriteFileBytes(argv[7], Bytes(text.begin(), text.end())))
    return Fail(err, std::string(argv[7]) + ": cannot be written");
  return kOk;
}

// The prefetch flags file of the data folder.
int Prefetch(const char* const* argv, FILE* err) {
  long values[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Each value ends up in a single byte, which is why the range stops at 255; a larger one would
    // wrap in the casts below.
    if (!ParseInteger(argv[2 + i], 0, 255, &values[i])) return Fail(err, std::string(argv[2 + i]) + ": not 0 to 255");
  }
  // Filled by position, so the order of the words on the command line has to follow the order of
  // the members.
  const PrefetchFlags flags{static_cast<u8>(values[0]), static_cast<u8>(values[1]), static_cast<u8>(values[2])};
  const std::string bytes = FormatPrefetch(flags);
  if (!WriteFileBytes(argv[5], Bytes(bytes.begin(), bytes.end())))
    return Fail(err, std::string(argv[5]) + ": cannot be written");
  return kOk;
}

int CheckOne(const std::string& path, FILE* out) {
  bool ok = false;
  // The line is printed for good and bad files alike; only ok decides the status.
  const std::string line = CheckFile(path, &ok);
  std::fprintf(out, "%s\n", line.c_str());
  return ok ? kOk : kFailed;
}

// Every file of a folder (the data folder, the player's folder), in name order. A file no reader
// of the game takes is only listed there: a folder may hold logs and notes.
int CheckFolder(const std::string& folder, FILE* out) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path().string());
  }
  // Directory iteration has no fixed order, so sorting is what makes two reports on the same
  // folder comparable.
  std::sort(files.begin(), files.end());
  // A folder that could be read only in part counts as failed from the start, yet the files found
  // up to then are still checked and reported.
  int result = error ? kFailed : kOk;
  if (error) std::fprintf(out, "%s: folder: error: %s\n", folder.c_str(), error.message().c_str());
  for (const std::string& path : files) {
    if (!IsGameFile(path)) {
      std::fprintf(out, "%s: unknown: skipped\n", path.c_str());
      continue;
    }
    // A bad file does not stop the loop, so one run reports them all, and no later success resets
    // the result.
    if (CheckOne(path, out) != kOk) result = kFailed;
  }
  return result;
}

int Check(int count, const char* const* paths, FILE* out) {
  int result = kOk;
  for (int i = 0; i < count; ++i) {
    std::error_code error;
    // A path given by name goes straight to CheckFile without the IsGameFile test, so it is
    // reported and never skipped. A missing path is not a directory and takes the same way.
    const int one = fs::is_directory(paths[i], error) ? CheckFolder(paths[i], out) : CheckOne(paths[i], out);
    if (one != kOk) result = kFailed;
  }
  return result;
}

// Each command line after a "--" in turn, in one start of the program (a start of the sanitizer
// build costs more than painting most pictures); the first failure ends the run with its status.
// The lines are all checked before the first runs.
int RunEach(int argc, const char* const* argv, FILE* out, FILE* err) {
  // A std::string, so that the comparisons with argv look at the characters and not at the
  // pointers.
  const std::string separator = "--";
  // argv[2] has to be a separator for the loop below: its first step then opens a line, and
  // lines.back() has something to refer to. The count is tested first because argv[2] may not
  // exist.
  if (argc < 4 || argv[2] != separator) return Usage(err, kUsage);
  std::vector<std::vector<const char*>> lines;
  for (int at = 2; at < argc; ++at) {
    // A command's own line: the program's name, then its words up to the next separator.
    if (argv[at] == separator) lines.push_back({argv[0]});
    else lines.back().push_back(argv[at]);
  }
  for (const std::vector<const char*>& line : lines) {
    // A line of size 1 holds just the program's name, as left by two separators in a row or one at
    // the end. Refusing "each" keeps RunEach from calling itself through RunSeekdata. An unknown
    // command or a wrong count is found only when its turn comes, after the earlier lines have
    // run.
    if (line.size() < 2 || std::string(line[1]) == "each") return Usage(err, kUsage);
  }
  for (const std::vector<const char*>& line : lines) {
    // No null pointer follows the words here, unlike in main's argv, so handlers have to go by the
    // count.
    const int status = RunSeekdata(static_cast<int>(line.size()), line.data(), out, err);
    if (status != kOk) return status;
  }
  return kOk;
}

}  // namespace

int RunSeekdata(int argc, const char* const* argv, FILE* out, FILE* err) {
  if (argc < 2) return Usage(out, kOk);
  const std::string command = argv[1];
  if ((command == "--help" || command == "-h") && argc == 2) return Usage(out, kOk);
  // Word and count are tested together, here and below, so a known command with the wrong number
  // of words matches nothing and falls through to the usage text at the end.
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3], 0, err);
  if (command == "pack" && argc == 6 && std::string(argv[4]) == "--quality") {
    const u32 shift = QualityShift(argv[5]);
    // Tested before use, because this value marks an unknown word and is not a shift.
    if (shift == kNoQuality) return Fail(err, std::string(argv[5]) + ": not HD, MD or SD");
    return Pack(argv[2], argv[3], shift, err);
  }
  if (command == "list" && argc == 3) return List(argv[2], out, err);
  if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3], err);
  if (command == "params" && argc == 4) return Params(argv[2], argv[3], err);
  // An optional last word is passed as a null pointer when absent; strings, credits and symbols do
  // the same.
  if (command == "script" && (argc == 4 || argc == 5)) return Script(argv[2], argv[3], argc == 5 ? argv[4] : nullptr, err);
  if (command == "strings" && (argc == 4 || argc == 5)) {
    std::string error;
    return WriteStringsFile(argv[2], argv[3], argc == 5 ? argv[4] : nullptr, &error) ? kOk : Fail(err, error);
  }
  if (command == "credits" && (argc == 4 || argc == 5)) {
    std::string error;
    return WriteCreditsFile(argv[2], argv[3], argc == 5 ? argv[4] : nullptr, &error) ? kOk : Fail(err, error);
  }
  if (command == "symbols" && (argc == 3 || argc == 4)) {
    std::string error;
    return WriteSymbolsFile(argv[2], argc == 4 ? argv[3] : nullptr, &error) ? kOk : Fail(err, error);
  }
  if (command == "object" && argc == 4) return Object(argv[2], argv[3], err);
  if (command == "construct" && argc == 4) return Construct(argv[2], argv[3], err);
  if (command == "groups" && argc == 5) return Groups(argv[2], argv[3], argv[4], err);
  if (command == "check" && argc >= 3) return Check(argc - 2, argv + 2, out);
  // No count is tested here because RunEach checks its own words.
  if (command == "each") return RunEach(argc, argv, out, err);
  if (command == "options" && argc == 8) return Options(argv, err);
  if (command == "prefetch" && argc == 6) return Prefetch(argv, err);
  if (command == "glyphs" && argc == 7) return Glyphs(argv, err);
  if (command == "charset" && argc >= 8) return Charset(argc, argv, err);
  if (command == "image" && argc == 6) return Image(argv, err);
  if (command == "paint" && (argc == 6 || argc == 8)) return Paint(argc, argv, err);
  if (command == "quads" && argc == 6) return Quads(argv, err);
  if (command == "wav" && argc == 7) return Wav(argv, err);
  if (command == "video" && argc == 7) return Video(argv, err);
  return Usage(err, kUsage);
}
