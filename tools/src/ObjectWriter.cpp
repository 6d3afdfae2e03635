/*
 * Turns a description of an object and its items into the bytes of an object file and into a mesh
 * with one quad per item, and reads such a description from text. ParseObjectText cuts the text
 * into lines and gives each line's values to a LineReader, from which ParseObjectKey or
 * ParseItemKey fills the ObjectDescription. References by name wait in a list until the whole text
 * is read, because they may point to items further down. WriteObjectFile and MakeItemMesh work
 * only from the finished description and depend on the order of its items.
 */
#include "SeekData/ObjectWriter.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <string>

#include "Orvane3D/3DObjectRaw.h"
#include "SeekData/DescriptionText.h"

// Nothing ties this text to ParseObjectKey and ParseItemKey: a key, a value order or a default
// changed there has to be changed here by hand.
const char ObjectTextSyntax[] =
    "object text (seekdata object): one 'key = value' per line, '#' starts a comment; the object's\n"
    "keys first, then one '[item]' line per item followed by its keys; values are blank-separated\n"
    "  object:  name = NAME            alternate_view = 0|1    texture_bias = N (signed)\n"
    "           memory_size = N        min_id = N    max_id = N   (element id range, default -1)\n"
    "           chapters = F F ...     one flag per chapter, 1: the object has a script for it\n"
    "           sound = FILE           one line per sound name\n"
    "           position = X Y Z [NAME]        named position rows; the first is the base\n"
    "           rect = L T R B [NAME] [word W] rectangle rows (hit, drag and text boxes)\n"
    "  [item]:  name = NAME   kind = 0..29   draw_index = N (default: its position)\n"
    "           hidden = 0|1   enabled = 0|1 (default 1)   texture_flag = 0|1   flag = N\n"
    "           color = 0xAARRGGBB   id = N   value = N   text_align = N   word = N  word2 = N\n"
    "           parent, collision, highlight, obstruction = ITEM (name or index, default -1)\n"
    "           hit_rect, text_box, drag_area = RECT (name or row, default -1)\n"
    "           effect = KIND [PERIOD LOW HIGH DIRECTION] (seconds, alphas 0..255, degrees)\n"
    "           position = X Y Z [NAME]   rotation = RADIANS [NAME]   scale = S [NAME]\n"
    "               (rows in order; an item without rows gets position 0 0 0, rotation 0, scale 1)\n"
    "           animation = MODE DURATION FIRST LAST [NAME] [flag F]\n"
    "           texture_anim = MODE ENABLE   sub_rect = A B C D\n"
    "           design = L T R B   size = W H   radius = R\n"
    "           base = X Y Z   anchor = X Y Z   pivot = X Y\n"
    "  numbers are decimal or 0x hexadecimal; floats use '.'\n";

namespace {

// The cast keeps the bit pattern, so the common "no reference" value -1 is written as 0xFFFFFFFF.
void AppendI32(Bytes& out, i32 v) { AppendU32(out, static_cast<u32>(v)); }
// Copies the float's bits into a word instead of converting its value: 1.0 is written as
// 0x3F800000, where a cast to u32 would write 1.
void AppendObjectF32(Bytes& out, f32 v) {
  u32 word;
  std::memcpy(&word, &v, 4);
  AppendU32(out, word);
}
// Strings carry their length in front and no closing zero, so an empty string is just a zero
// count.
void AppendString(Bytes& out, const std::string& s) {
  AppendU32(out, static_cast<u32>(s.size()));
  AppendBytes(out, s.data(), s.size());
}

// The record has no tags or padding: a reader finds a field only by having read all those before
// it, so the order and width of every append is the format. Lists have a 32-bit count in front,
// fixed arrays have none. The item's value is not part of the record; WriteObjectFile puts the
// values in a table of their own.
void AppendItem(Bytes& out, const ObjectItemDesc& item) {
  AppendU8(out, item.flag);
  AppendU32(out, item.drawIndex);
  AppendU8(out, item.hidden);
  AppendU8(out, item.textureFlag);
  AppendU8(out, item.enabled);
  AppendU32(out, item.kind);
  AppendI32(out, item.parent);
  AppendU32(out, item.color);
  AppendU32(out, item.effectKind);
  // The effect's parameters exist in the file only for a nonzero kind. With kind 0 the record is
  // 10 bytes shorter (two floats and two bytes), and a reader has to make the same test on the
  // kind it has just read.
  if (item.effectKind != 0) {
    AppendObjectF32(out, item.effect.period);
    AppendU8(out, item.effect.lowAlpha);
    AppendU8(out, item.effect.highAlpha);
    AppendObjectF32(out, item.effect.direction);
  }
  AppendI32(out, item.id);
  AppendU32(out, item.textAlign);
  AppendI32(out, item.textBox);
  AppendI32(out, item.collisionRef);
  AppendI32(out, item.hitRect);
  AppendI32(out, item.highlightRef);
  AppendI32(out, item.obstructionRef);
  AppendI32(out, item.dragArea);
  AppendI32(out, item.word);
  AppendString(out, item.name);
  AppendU32(out, static_cast<u32>(item.positions.size()));
  // An item's position row ends with its name, while WriteObjectFile puts the name of an object's
  // position row first; the two loops can't be merged.
  for (const ObjectPositionRow& row : item.positions) {
    AppendObjectF32(out, row.x);
    AppendObjectF32(out, row.y);
    AppendObjectF32(out, row.z);
    AppendString(out, row.name);
  }
  // Rotations and scales have the same row layout, so one loop writes both tables; the order
  // inside the braces is their order in the file.
  for (const auto* rows : {&item.rotations, &item.scales}) {
    AppendU32(out, static_cast<u32>(rows->size()));
    for (const ObjectValueRow& row : *rows) {
      AppendObjectF32(out, row.value);
      AppendString(out, row.name);
    }
  }
  AppendU32(out, static_cast<u32>(item.animations.size()));
  for (const ObjectAnimationRow& row : item.animations) {
    AppendU32(out, row.startMode);
    AppendU8(out, row.flag);
    AppendObjectF32(out, row.duration);
    AppendU32(out, row.firstKey);
    AppendU32(out, row.lastKey);
    AppendString(out, row.name);
  }
  AppendU8(out, item.textureAnimMode);
  AppendU32(out, static_cast<u32>(item.subRects.size()));
  for (const auto& rect : item.subRects) {
    for (u32 v : rect) AppendU32(out, v);
  }
  // The arrays from here on have a fixed length, so their values follow one another without a
  // count.
  for (f32 v : item.design) AppendObjectF32(out, v);
  AppendObjectF32(out, item.width);
  AppendObjectF32(out, item.height);
  AppendObjectF32(out, item.radius);
  for (f32 v : item.base) AppendObjectF32(out, v);
  for (f32 v : item.anchor) AppendObjectF32(out, v);
  for (f32 v : item.pivot) AppendObjectF32(out, v);
  AppendU32(out, item.word2);
  AppendU8(out, item.textureAnimModeEnable);
}

}  // namespace

// Writes the header, the item records, the value table, the rectangles, the positions, the chapter
// flags and the sounds, in that order. Items, rectangles and positions are written in list order
// because references between them are row numbers: sorting or dropping a row here would make the
// stored indexes point elsewhere.
Bytes WriteObjectFile(const ObjectDescription& object) {
  Bytes out;
  AppendU32(out, object.version);
  AppendU8(out, object.alternateView);
  AppendU8(out, object.textureBias);
  AppendU32(out, object.memorySize);
  AppendString(out, object.name);
  AppendI32(out, object.minId);
  AppendI32(out, object.maxId);
  AppendU32(out, static_cast<u32>(object.items.size()));
  for (const ObjectItemDesc& item : object.items) AppendItem(out, item);
  // A set valueCount replaces only the number written here; the loop below still writes one value
  // per item, in item order.
  AppendU32(out, object.valueCount.value_or(static_cast<u32>(object.items.size())));
  for (const ObjectItemDesc& item : object.items) AppendU32(out, item.value);
  AppendU32(out, static_cast<u32>(object.rects.size()));
  for (const ObjectRectRow& row : object.rects) {
    AppendString(out, row.name);
    AppendU32(out, row.word);
    AppendObjectF32(out, row.left);
    AppendObjectF32(out, row.top);
    AppendObjectF32(out, row.right);
    AppendObjectF32(out, row.bottom);
  }
  AppendU32(out, static_cast<u32>(object.positions.size()));
  for (const ObjectPositionRow& row : object.positions) {
    AppendString(out, row.name);
    AppendObjectF32(out, row.x);
    AppendObjectF32(out, row.y);
    AppendObjectF32(out, row.z);
  }
  AppendU32(out, static_cast<u32>(object.chapters.size()));
  for (u8 flag : object.chapters) AppendU8(out, flag);
  AppendU32(out, static_cast<u32>(object.sounds.size()));
  for (const std::string& sound : object.sounds) AppendString(out, sound);
  return out;
}

// Builds one mesh entry per item, in item order, each a rectangle of the item's width and height
// centred on the origin. The item's position, rotation and scale are not applied. The textures
// list is matched by index and may be shorter than the item list; an item past its end, or with an
// empty name there, gets an entry without a texture.
MeshDesc MakeItemMesh(const ObjectDescription& object, const std::vector<std::string>& textures) {
  MeshDesc mesh;
  mesh.flags = MESH_POSITIONS | MESH_DIFFUSE | MESH_UV;
  bool named = false;
  // One non-empty name is enough to switch on the texture flags for the whole mesh; with none, the
  // mesh is marked as having no texture data at all.
  for (const std::string& texture : textures) named = named || !texture.empty();
  if (named) mesh.flags |= MESH_TEXTURE_NAMES | MESH_TEXTURE_FLAGS | MESH_TEXTURE_OPTIONS;
  mesh.indexType = 2;
  for (u32 i = 0; i < object.items.size(); ++i) {
    // Half sizes, because the corners lie on both sides of the origin: an item of 64 by 32 gets
    // corners from (-32, -16) to (32, 16).
    const f32 w = object.items[i].width * 0.5f, h = object.items[i].height * 0.5f;
    const std::array<std::array<f32, 2>, 4> corners = {{{-w, -h}, {w, -h}, {w, h}, {-w, h}}};
    const std::array<std::array<f32, 2>, 4> uvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (u32 c = 0; c < 4; ++c) {
      MeshVertexDesc v;
      v.position = {corners[c][0], corners[c][1], 0.0f};
      v.uv = uvs[c];
      mesh.vertices.push_back(v);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2. The indexes count from the
    // item's own first vertex, so they are 0 to 3 for every item; the entry below holds the
    // offset.
    for (u32 index : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indexes.push_back(index);
    MeshEntryDesc entry;
    // Each item owns 4 vertices from 4 * i and 6 indexes from 6 * i: item 2 has vertices 8 to 11
    // and indexes 12 to 17. These numbers hold only while every item adds exactly one quad, even
    // an item of size zero.
    entry.words = {i, 0xFFFFFFFF, 4 * i, 4, 6 * i, 6, 2, 1, 0};
    if (i < textures.size() && !textures[i].empty()) entry.texture = textures[i];
    mesh.entries.push_back(entry);
  }
  return mesh;
}

// ---- The text description ----

namespace {

// A whole word as a signed or unsigned 32-bit number, decimal or 0x hexadecimal.
bool ParseInteger(const std::string& word, i64* out) {
  // The sign is taken off by hand because from_chars reads no sign for an unsigned value and no 0x
  // prefix. That also makes a second sign, as in "--5", an error.
  std::string_view s = word;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // At least one digit has to follow the prefix. A bare "0x" stays decimal and fails below, since
  // the reading stops at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  u64 value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // The reading has to end exactly at the end of the word, so "12x" is refused rather than taken
  // as 12, and the value has to fit 32 bits.
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || value > 0xFFFFFFFFull) return false;
  *out = negative ? -static_cast<i64>(value) : static_cast<i64>(value);
  // A negative number reaches down to -0x80000000. The result is already stored when this test
  // fails, so a caller may use it only after a true return.
  return !negative || value <= 0x80000000ull;
}

// Takes decimal floats whatever the locale. Unlike ParseInteger it accepts neither a leading plus
// nor hexadecimal: "0x10" stops after the 0 and fails the test for the word's end.
bool ParseFloat(const std::string& word, f32* out) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return error == std::errc() && end == word.data() + word.size();
}

// Reads a line's values into typed fields; the first failure sets the message.
class LineReader {
 public:
  LineReader(std::vector<std::string> words, std::string* error) : m_words(std::move(words)), m_error(error) {}

  size_t Size() const { return m_words.size(); }
  // Both bounds are included. Call this before reading any value: the other methods index the
  // words without checking that they exist.
  bool Need(size_t least, size_t most) {
    if (m_words.size() >= least && m_words.size() <= most) return true;
    *m_error = least == most ? "expects " + std::to_string(least) + " values"
                             : "expects " + std::to_string(least) + " to " + std::to_string(most) + " values";
    return false;
  }
  template <class T>
  bool Integer(size_t i, T* out) {
    i64 value = 0;
    // A value fits when its bits fit the field, read as signed or unsigned.
    constexpr i64 lowest = -(i64{1} << (sizeof(T) * 8 - 1));
    // Computed in 64 bits, so that the shift by 32 for a 32-bit field is valid. A u8 takes -128 to
    // 255, and an i32 takes -2147483648 to 4294967295.
    constexpr i64 highest = static_cast<i64>((u64{1} << (sizeof(T) * 8)) - 1);
    if (!ParseInteger(m_words[i], &value) || value < lowest || value > highest) return Bad(i, "a number of the field's size");
    *out = static_cast<T>(value);
    return true;
  }
  bool Float(size_t i, f32* out) { return ParseFloat(m_words[i], out) || Bad(i, "a float"); }
  template <size_t N>
  bool Floats(std::array<f32, N>* out) {
    // The count has to match the array exactly, so a short line can't leave the array half filled
    // without an error.
    if (!Need(N, N)) return false;
    for (size_t i = 0; i < N; ++i) {
      if (!Float(i, &(*out)[i])) return false;
    }
    return true;
  }
  // The words from i on, joined by one blank (a name may have blanks).
  std::string Rest(size_t i) const {
    // An index at or past the end gives an empty string, which is how a row without a name gets an
    // empty one. Several blanks in the text come back as a single one.
    std::string rest;
    for (; i < m_words.size(); ++i) rest += (rest.empty() ? "" : " ") + m_words[i];
    return rest;
  }
  const std::string& Word(size_t i) const { return m_words[i]; }

 private:
  // Returns false in every case, so that a caller can report and fail in one expression.
  bool Bad(size_t i, const char* what) {
    *m_error = "'" + m_words[i] + "' is not " + what;
    return false;
  }
  std::vector<std::string> m_words;
  std::string* m_error;
};

// References by name are settled once every item and rectangle is known.
struct PendingRef {
  size_t line;
  size_t item;
  i32 ObjectItemDesc::*field;
  std::string name;
  bool rect;  // a rectangle row, else an item
};

// Stores one line in the last item, so the caller must have added an item first. Keys with a
// single value overwrite an earlier line, while position, rotation, scale, animation and sub_rect
// add a row each time. The word list behind the reader and the error both belong to the current
// line.
bool ParseItemKey(const std::string& key, LineReader& in, ObjectDescription* object, std::vector<PendingRef>* refs,
                  size_t line, std::string* error) {
  ObjectItemDesc* item = &object->items.back();
  // Stores a number at once and queues any other word for ParseObjectText. A number is tried
  // first, so an item called "3" can't be reached by that name. Only one word is allowed, which
  // means a target with a blank in its name has to be given by its index.
  auto ref = [&](i32 ObjectItemDesc::*field, bool rect) {
    if (!in.Need(1, 1)) return false;
    i64 value = 0;
    if (ParseInteger(in.Word(0), &value)) {
      item->*field = static_cast<i32>(value);
    } else {
      refs->push_back({line, object->items.size() - 1, field, in.Word(0), rect});
    }
    return true;
  };
  // The comma expression does the assignment and yields true, and it runs only if the word count
  // is right.
  if (key == "name") return in.Need(1, 64) && (item->name = in.Rest(0), true);
  if (key == "kind") return in.Need(1, 1) && in.Integer(0, &item->kind);
  if (key == "draw_index") return in.Need(1, 1) && in.Integer(0, &item->drawIndex);
  if (key == "hidden") return in.Need(1, 1) && in.Integer(0, &item->hidden);
  if (key == "enabled") return in.Need(1, 1) && in.Integer(0, &item->enabled);
  if (key == "texture_flag") return in.Need(1, 1) && in.Integer(0, &item->textureFlag);
  if (key == "flag") return in.Need(1, 1) && in.Integer(0, &item->flag);
  if (key == "color") return in.Need(1, 1) && in.Integer(0, &item->color);
  if (key == "id") return in.Need(1, 1) && in.Integer(0, &item->id);
  if (key == "value") return in.Need(1, 1) && in.Integer(0, &item->value);
  if (key == "text_align") return in.Need(1, 1) && in.Integer(0, &item->textAlign);
  if (key == "word") return in.Need(1, 1) && in.Integer(0, &item->word);
  if (key == "word2") return in.Need(1, 1) && in.Integer(0, &item->word2);
  if (key == "parent") return ref(&ObjectItemDesc::parent, false);
  if (key == "collision") return ref(&ObjectItemDesc::collisionRef, false);
  if (key == "highlight") return ref(&ObjectItemDesc::highlightRef, false);
  if (key == "obstruction") return ref(&ObjectItemDesc::obstructionRef, false);
  if (key == "hit_rect") return ref(&ObjectItemDesc::hitRect, true);
  if (key == "text_box") return ref(&ObjectItemDesc::textBox, true);
  if (key == "drag_area") return ref(&ObjectItemDesc::dragArea, true);
  if (key == "effect") {
    // Either the kind stands alone or all five values are given; two to four values are refused by
    // the second count.
    if (!in.Need(1, 5) || !in.Integer(0, &item->effectKind)) return false;
    if (in.Size() == 1) return true;
    return in.Need(5, 5) && in.Float(1, &item->effect.period) && in.Integer(2, &item->effect.lowAlpha) &&
           in.Integer(3, &item->effect.highAlpha) && in.Float(4, &item->effect.direction);
  }
  if (key == "position") {
    ObjectPositionRow row;
    if (!in.Need(3, 64) || !in.Float(0, &row.x) || !in.Float(1, &row.y) || !in.Float(2, &row.z)) return false;
    row.name = in.Rest(3);
    item->positions.push_back(row);
    return true;
  }
  if (key == "rotation" || key == "scale") {
    ObjectValueRow row;
    if (!in.Need(1, 64) || !in.Float(0, &row.value)) return false;
    row.name = in.Rest(1);
    (key == "rotation" ? item->rotations : item->scales).push_back(row);
    return true;
  }
  if (key == "animation") {
    ObjectAnimationRow row;
    if (!in.Need(4, 64) || !in.Integer(0, &row.startMode) || !in.Float(1, &row.duration) ||
        !in.Integer(2, &row.firstKey) || !in.Integer(3, &row.lastKey)) {
      return false;
    }
    size_t end = in.Size();
    // The pair "flag F" is looked for at the end because the name before it may have several
    // words. With "1 2.5 0 30 open door flag 1" there are 8 words: word 6 is "flag", word 7 its
    // value, and words 4 and 5 form the name "open door". The minimum of 6 keeps the pair clear of
    // the four fixed values.
    if (end >= 6 && in.Word(end - 2) == "flag") {
      if (!in.Integer(end - 1, &row.flag)) return false;
      end -= 2;
    }
    for (size_t i = 4; i < end; ++i) row.name += (i > 4 ? " " : "") + in.Word(i);
    item->animations.push_back(row);
    return true;
  }
  if (key == "texture_anim") {
    return in.Need(2, 2) && in.Integer(0, &item->textureAnimMode) && in.Integer(1, &item->textureAnimModeEnable);
  }
  if (key == "sub_rect") {
    std::array<u32, 4> rect{};
    if (!in.Need(4, 4)) return false;
    for (size_t i = 0; i < 4; ++i) {
      if (!in.Integer(i, &rect[i])) return false;
    }
    item->subRects.push_back(rect);
    return true;
  }
  if (key == "design") return in.Floats(&item->design);
  if (key == "size") {
    return in.Need(2, 2) && in.Float(0, &item->width) && in.Float(1, &item->height);
  }
  if (key == "radius") return in.Need(1, 1) && in.Float(0, &item->radius);
  if (key == "base") return in.Floats(&item->base);
  if (key == "anchor") return in.Floats(&item->anchor);
  if (key == "pivot") return in.Floats(&item->pivot);
  *error = "unknown item key '" + key + "'";
  return false;
}

// Serves the lines before the first [item]. Lines with chapters, sound, position or rect add to
// their lists, so a second chapters line continues the first; the other keys overwrite.
bool ParseObjectKey(const std::string& key, LineReader& in, ObjectDescription* object, std::string* error) {
  if (key == "name") return in.Need(1, 64) && (object->name = in.Rest(0), true);
  if (key == "alternate_view") return in.Need(1, 1) && in.Integer(0, &object->alternateView);
  if (key == "texture_bias") return in.Need(1, 1) && in.Integer(0, &object->textureBias);
  if (key == "memory_size") return in.Need(1, 1) && in.Integer(0, &object->memorySize);
  if (key == "min_id") return in.Need(1, 1) && in.Integer(0, &object->minId);
  if (key == "max_id") return in.Need(1, 1) && in.Integer(0, &object->maxId);
  if (key == "version") return in.Need(1, 1) && in.Integer(0, &object->version);
  if (key == "sound") return in.Need(1, 64) && (object->sounds.push_back(in.Rest(0)), true);
  if (key == "chapters") {
    if (!in.Need(1, 4096)) return false;
    for (size_t i = 0; i < in.Size(); ++i) {
      u8 flag = 0;
      if (!in.Integer(i, &flag)) return false;
      object->chapters.push_back(flag);
    }
    return true;
  }
  if (key == "position") {
    ObjectPositionRow row;
    if (!in.Need(3, 64) || !in.Float(0, &row.x) || !in.Float(1, &row.y) || !in.Float(2, &row.z)) return false;
    row.name = in.Rest(3);
    object->positions.push_back(row);
    return true;
  }
  if (key == "rect") {
    ObjectRectRow row;
    if (!in.Need(4, 64) || !in.Float(0, &row.left) || !in.Float(1, &row.top) || !in.Float(2, &row.right) ||
        !in.Float(3, &row.bottom)) {
      return false;
    }
    size_t end = in.Size();
    // Same scheme as the animation flag: "0 0 64 32 door word 5" has 7 words, so word 5 is "word",
    // word 6 its value, and "door" is left as the name.
    if (end >= 6 && in.Word(end - 2) == "word") {
      if (!in.Integer(end - 1, &row.word)) return false;
      end -= 2;
    }
    for (size_t i = 4; i < end; ++i) row.name += (i > 4 ? " " : "") + in.Word(i);
    object->rects.push_back(row);
    return true;
  }
  *error = "unknown object key '" + key + "'";
  return false;
}

}  // namespace

// Drops whatever the object held before. On false, error names the line and the object is only
// partly filled, so it must not be used. Empty text succeeds and gives an object without items.
bool ParseObjectText(std::string_view text, ObjectDescription* object, std::string* error) {
  *object = ObjectDescription();
  std::vector<PendingRef> refs;
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    const size_t comment = line.find('#');
    // The cut comes before anything else is looked at, so no name or file name can contain a '#'.
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    line = Trim(line);
    if (line.empty()) continue;
    std::string message;
    if (line == "[item]") {
      ObjectItemDesc item;
      // The size before the item is added is its own index, so the first item gets 0; a draw_index
      // line later replaces it.
      item.drawIndex = static_cast<u32>(object->items.size());
      object->items.push_back(item);
      continue;
    }
    // Only the first '=' splits the line, and a value may contain more of them.
    const size_t equal = line.find('=');
    if (equal == std::string_view::npos) {
      message = "expected 'key = value'";
    } else {
      const std::string key(Trim(line.substr(0, equal)));
      // The reader and the key parser write to the same message. Their return value is dropped
      // below and an empty message means success, so every failing path in them has to set a
      // message.
      LineReader in(Words(line.substr(equal + 1)), &message);
      // The first [item] line switches the meaning of all later keys for good: name and position
      // then belong to the latest item, and rect is no longer known.
      if (object->items.empty()) {
        ParseObjectKey(key, in, object, &message);
      } else {
        ParseItemKey(key, in, object, &refs, lineNumber, &message);
      }
    }
    if (!message.empty()) {
      *error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
  }
  // Items referenced by name; then every item gets its base rows when it has none, since the
  // layout reads row 0 of each table.
  for (PendingRef& ref : refs) {
    // Also ends the search: the loops stop at the first match, so with duplicate names the
    // earliest row wins.
    i32 found = -1;
    if (ref.rect) {
      for (size_t i = 0; i < object->rects.size() && found < 0; ++i) {
        if (object->rects[i].name == ref.name) found = static_cast<i32>(i);
      }
    } else {
      for (size_t i = 0; i < object->items.size() && found < 0; ++i) {
        if (object->items[i].name == ref.name) found = static_cast<i32>(i);
      }
    }
    if (found < 0) {
      *error = "line " + std::to_string(ref.line) + ": no " + (ref.rect ? "rectangle" : "item") + " named '" +
               ref.name + "'";
      return false;
    }
    object->items[ref.item].*ref.field = found;
  }
  // Done after the parsing rather than when an item is added; otherwise a row given in the text
  // would become row 1 behind the default.
  for (ObjectItemDesc& item : object->items) {
    if (item.positions.empty()) item.positions.push_back({});
    if (item.rotations.empty()) item.rotations.push_back({0.0f, ""});
    if (item.scales.empty()) item.scales.push_back({1.0f, ""});
  }
  return true;
}
