/*
 * Turns a construction text into a description and a description into the bytes of a raw file.
 * ParseConstructText handles the text line by line, then checks the object indices once the number
 * of objects is known. WriteConstruction makes no checks of its own and writes what the
 * description holds, so the limits on signature length, chapters and indices are kept by the
 * parser alone.
 */
#include "SeekData/ConstructWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "OrvaneUtils/ObjectTypes.h"
#include "SeekData/DescriptionText.h"

const char* const ConstructTextSyntax =
    "construction text (seekdata construct): one 'key = value' per line, '#' starts a comment\n"
    "  signature = Seekwell      raw-file signature, the application name (default Seekwell)\n"
    "  id = 1                    construction identifier, kept by saved games (default 0)\n"
    "  value = 0                 construction value (default 0)\n"
    "  start_level = 0           object indices, or 'none' (the default): start_level, labels,\n"
    "                            popups, toolbox, tuto, hint, effects\n"
    "  chapter = ID LEVEL        one line per chapter, in order; LEVEL: an object index\n"
    "  object = TYPE [ID]        one line per object, in order; its index is its position (0, 1,\n"
    "                            ...); TYPE: a type id (513) or its short name (EXPLO, MENU,\n"
    "                            POPUPS ...); ID: its construct id (default 0)\n"
    "  numbers are decimal or 0x hexadecimal; at least one chapter is needed\n";

// The stored length counts the closing zero, as ReadRawSignature expects: "Seekwell" is written as
// length 9, eight characters and a zero, which makes a header of 15 bytes.
void AppendRawHeader(Bytes& out, u16 version, std::string_view signature) {
  AppendU16(out, version);
  AppendU32(out, static_cast<u32>(signature.size() + 1));
  AppendBytes(out, signature.data(), signature.size());
  AppendU8(out, 0);
}

// The order of the calls is the file layout. Each count goes ahead of its records, and the special
// object indices stand between the object count and the object records.
Bytes WriteConstruction(const ConstructDescription& d) {
  Bytes out;
  AppendRawHeader(out, d.rawVersion, d.signature);
  AppendU32(out, d.version);
  AppendU32(out, d.constructionId);
  AppendU32(out, d.constructValue);
  AppendU32(out, static_cast<u32>(d.chapters.size()));
  for (const ConstructChapter& c : d.chapters) {
    AppendU32(out, c.id);
    AppendU32(out, c.level);
  }
  AppendU32(out, static_cast<u32>(d.objects.size()));
  for (u32 index : d.objectIndices) AppendU32(out, index);
  for (const ConstructObject& o : d.objects) {
    AppendU32(out, o.type);
    AppendU32(out, o.index);
    AppendU32(out, o.constructId);
  }
  return out;
}

namespace {

bool ParseNumber(const std::string& word, u32* out) {
  // strtoull takes signs and would wrap "-1" to a huge value, so signed words are refused first.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
  // The whole word must be used up and fit 32 bits: "12x" and 0x100000000 are both refused, and
  // out is then left as it was.
  if (errno || !end || *end || v > 0xFFFFFFFFull) return false;
  *out = static_cast<u32>(v);
  return true;
}

// A type id, or the short name of a row of the object-type table (its padding ignored).
bool ParseType(const std::string& word, u32* out) {
  // A word that parses as a number is settled here: an id absent from the table fails without a
  // try at the names, and out has been written by then.
  if (ParseNumber(word, out)) return FindObjectType(*out) != nullptr;
  for (const CObjectTypeInfo& row : g_aObjectTypes) {
    std::string name;
    for (const wchar* c = row.m_szShortName; *c && *c != u' '; ++c) name.push_back(static_cast<char>(*c));
    if (name == word) {
      *out = row.m_nType;
      return true;
    }
  }
  return false;
}

// A key's position here is its slot in objectIndices, so "toolbox" fills slot 3. WriteConstruction
// writes the slots in order, so moving a key changes the file.
constexpr const char* kIndexKeys[7] = {"start_level", "labels", "popups", "toolbox", "tuto", "hint", "effects"};

}  // namespace

bool ParseConstructText(std::string_view text, ConstructDescription* out, std::string* error) {
  // Lines fill a local description that is moved to out at the very end, so a refused text leaves
  // out untouched. The callback returns an empty string for an accepted line and a message for a
  // refused one.
  ConstructDescription d;
  const bool read = ForEachKeyValue(text, error, [&](const std::string& key, std::string_view value) -> std::string {
    const std::vector<std::string> words = Words(value);
    bool known = false;
    for (u32 k = 0; k < 7; ++k) {
      if (key != kIndexKeys[k]) continue;
      known = true;
      if (words.size() != 1) return key + ": one object index or 'none'";
      if (words[0] == "none") {
        d.objectIndices[k] = CONSTRUCT_NONE;
      } else if (!ParseNumber(words[0], &d.objectIndices[k])) {
        return key + ": not an object index";
      }
    }
    if (known) return {};
    if (key == "signature") {
      if (value.empty() || value.size() > 31) return "signature: 1 to 31 bytes";
      d.signature = std::string(value);
    } else if (key == "id" || key == "value") {
      if (words.size() != 1 || !ParseNumber(words[0], key == "id" ? &d.constructionId : &d.constructValue))
        return key + ": not a number";
    } else if (key == "chapter") {
      ConstructChapter c{};
      if (words.size() != 2 || !ParseNumber(words[0], &c.id) || !ParseNumber(words[1], &c.level))
        return "chapter: expected ID LEVEL";
      d.chapters.push_back(c);
    } else if (key == "object") {
      // The index is the number of objects stored so far, so the third object line gets 2.
      ConstructObject o{0, static_cast<u32>(d.objects.size()), 0};
      if (words.empty() || words.size() > 2) return "object: expected TYPE [ID]";
      if (!ParseType(words[0], &o.type)) return "object: unknown type " + words[0];
      if (words.size() == 2 && !ParseNumber(words[1], &o.constructId)) return "object: not a construct id";
      d.objects.push_back(o);
    } else {
      return "unknown key " + key;
    }
    return {};
  });
  if (!read) return false;
  // What the whole description must hold, once every line is read.
  auto refuse = [&](const std::string& message) {
    *error = message;
    return false;
  };
  // Index checks wait until here because a chapter or key may name an object from a later line.
  // With two objects, 0 and 1 are valid and 2 is refused; with none, every chapter is refused.
  const u32 count = static_cast<u32>(d.objects.size());
  if (d.chapters.empty()) return refuse("no chapter");
  for (const ConstructChapter& c : d.chapters) {
    if (c.level >= count)
      return refuse("chapter " + std::to_string(c.id) + ": level " + std::to_string(c.level) + " is not an object");
  }
  for (u32 k = 0; k < 7; ++k) {
    if (d.objectIndices[k] != CONSTRUCT_NONE && d.objectIndices[k] >= count)
      return refuse(std::string(kIndexKeys[k]) + ": " + std::to_string(d.objectIndices[k]) + " is not an object");
  }
  *out = std::move(d);
  return true;
}
