/*
 * Supplies text copies, call slot names, value helpers, instance lifetime and the host's access to
 * exported globals. Short strings are recycled through a per-thread stack, so ScriptNewString and
 * ScriptFreeString belong together. An engine holds its instances in a list whose positions are
 * reused; creating or resetting one takes a new generation number, by which a cached call slot
 * match can be told to be stale. Destroying an instance runs through a reset, which refuses while
 * the interpreter is inside one of its frames. The global accessors share one lookup by name and
 * exact type.
 */
#include "Kest/ScriptEngine.h"

#include <cstring>

#include "Kest/ScriptHost.h"
#include "Kest/ScriptInterpreter.h"
#include "Kest/ScriptOpcodes.h"
#include "OrvaneUtils/UtilsString.h"
#include "ScriptTree.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ while Clang answers through __has_feature, which is called in a
// nested #if because a preprocessor without it would reject the call even behind a defined() test.
#define KEST_POISON_SPARES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_POISON_SPARES 1
#endif
#endif
#ifdef KEST_POISON_SPARES
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

const wchar* const ScriptValueTypeNames[7] = {u"UNKNOWN", u"ULONG", u"FLOAT", u"STRING",
                                              u"POINTER", u"EXTERN", u"COMMAND"};

const ScriptOpcodeInfo g_aScriptOpcodes[OP_COUNT] = {
#define KEST_OPCODE_ROW(name, a, b, effect) {#name, ScriptOperand::a, ScriptOperand::b, effect},
    KEST_OPCODES(KEST_OPCODE_ROW)
#undef KEST_OPCODE_ROW
};

// ---- Helpers ----------------------------------------------------------------------------------

char* ScriptStrDup(const char* text, u32 length) {
  if (!text) return nullptr;
  // A length of 0 means up to the terminator, so ScriptStrDup("", 0) gives an allocated empty
  // text, not null.
  const size_t size = length ? length : std::strlen(text);
  if (size > SCRIPT_STRING_MAX) return nullptr;
  char* copy = static_cast<char*>(UTILS_ALLOC(size + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, size);
  copy[size] = 0;
  return copy;
}

namespace {
// The freed blocks of short texts (ScriptFreeString) kept on this thread for the next ones.
constexpr u32 kSpareStringsMax = 32;
// A stack: the blocks below count are held, the rest of the array is uninitialised. Whatever is
// left is freed when the thread ends.
struct SpareStrings {
  u32 count = 0;
  char* blocks[kSpareStringsMax];
  ~SpareStrings() {
    while (count) {
      char* block = blocks[--count];
      ASAN_UNPOISON_MEMORY_REGION(block, SCRIPT_STRING_ROOM_MIN);
      UTILS_FREE(block);
    }
  }
};
thread_local SpareStrings t_spareStrings;
}  // namespace

char* ScriptNewString(const char* text, u32 length) {
  if (length > SCRIPT_STRING_MAX) return nullptr;
  SpareStrings& spare = t_spareStrings;
  char* copy;
  // Strictly less, to leave a byte for the terminator. Reuse needs the spare blocks to have at
  // least SCRIPT_STRING_ROOM_MIN bytes.
  if (length < SCRIPT_STRING_ROOM_MIN && spare.count) {
    copy = spare.blocks[--spare.count];
    ASAN_UNPOISON_MEMORY_REGION(copy, SCRIPT_STRING_ROOM_MIN);
  } else {
    copy = static_cast<char*>(UTILS_ALLOC(ScriptStringRoom(length)));
  }
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// The length must be the one the string was allocated for, as it helps decide whether the block is
// kept. Exact-size copies from ScriptStrDup must not come here: "ab" has 3 bytes, not
// SCRIPT_STRING_ROOM_MIN, yet would later be handed out as a full spare.
void ScriptFreeString(char* string, u32 length) {
  SpareStrings& spare = t_spareStrings;
  if (string && length < SCRIPT_STRING_ROOM_MIN && spare.count < kSpareStringsMax) {
    // A block kept is out of bounds to the address checker until handed out again, as a freed one is.
    ASAN_POISON_MEMORY_REGION(string, SCRIPT_STRING_ROOM_MIN);
    spare.blocks[spare.count++] = string;
    return;
  }
  UTILS_FREE(string);
}

bool ScriptCopyHostString(const char* text, char** copy, u32* length) {
  *copy = nullptr;
  *length = 0;
  // Null text is a success with a null copy; false is left for text that is too long or a failed
  // allocation.
  if (!text) return true;
  // Looks one byte past the limit and no further, enough to tell a text of exactly the limit from
  // a longer one.
  const size_t size = strnlen(text, SCRIPT_STRING_MAX + 1);
  if (size > SCRIPT_STRING_MAX || !(*copy = ScriptNewString(text, static_cast<u32>(size)))) return false;
  *length = static_cast<u32>(size);
  return true;
}

wchar* ScriptWStrDup(const wchar* text, u32 length) {
  if (!text) return nullptr;
  if (length == 0) length = UtilsStrLenW(text);
  wchar* copy = static_cast<wchar*>(UTILS_ALLOC((length + 1) * sizeof(wchar)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length * sizeof(wchar));
  copy[length] = 0;
  return copy;
}

// Builds the name of a call's slot: for function "Add", number 0 gives "_Add_0_", the result, and
// 1 upwards the arguments.
void ScriptFormatSlotName(char* out, u32 capacity, const char* function, u32 number) {
  UtilsSprintfA(out, capacity, "_%s_%d_", function ? function : "", number);
}

namespace {
// The decimal digits of n, most significant first, into buffer; answers their count.
u32 Digits(u32 n, char* buffer) {
  char reversed[10];
  u32 count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  for (u32 i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
  return count;
}
}  // namespace

bool ScriptIsSlotName(const char* name, u32 nameHash, const char* function, u32 number) {
  if (!name || !function) return false;
  char digits[10];
  const u32 count = Digits(number, digits);
  // The text first: most names a caller's table holds differ early, and the hash is only
  // worth its pass over the name once the text matches.
  const char* p = name;
  if (*p++ != '_') return false;
  for (const char* f = function; *f; ++f) {
    // A name that ends early fails here, since its terminator cannot equal a character of
    // function, so p stays inside the name.
    if (*p++ != *f) return false;
  }
  if (*p++ != '_') return false;
  for (u32 i = 0; i < count; ++i) {
    if (*p++ != digits[i]) return false;
  }
  if (p[0] != '_' || p[1] != 0) return false;
  u32 hash = ScriptHashByte(SCRIPT_HASH_BASIS, '_');
  for (const char* f = function; *f; ++f) hash = ScriptHashByte(hash, static_cast<u8>(*f));
  hash = ScriptHashByte(hash, '_');
  for (u32 i = 0; i < count; ++i) hash = ScriptHashByte(hash, static_cast<u8>(digits[i]));
  hash = ScriptHashByte(hash, '_');
  return hash == nameHash;
}

// Leaves callParsed at 1 for a slot name and 2 otherwise, where 0 means not yet parsed, so a name
// need not be scanned again.
void ScriptParseCallSlot(ScriptVariable* variable) {
  // "_" function "_" digits "_": the digits are the last run before the final "_", written
  // without leading zeros, and the hash must be the name's.
  variable->callParsed = 2;
  const char* name = variable->name;
  const u32 length = name ? static_cast<u32>(std::strlen(name)) : 0;
  if (length >= 4 && name[0] == '_' && name[length - 1] == '_' && variable->nameHash == ScriptHashName(name)) {
    // For "_Add_12_" first moves from 7 back to 5, giving 2 digits, the value 12 and a function
    // name of 5 - 2 = 3 characters.
    u32 first = length - 1;
    while (first > 1 && name[first - 1] >= '0' && name[first - 1] <= '9') --first;
    const u32 digits = length - 1 - first;
    u64 value = 0;
    for (u32 i = first; i < length - 1; ++i) value = value * 10 + static_cast<u32>(name[i] - '0');
    // The digit limit is needed besides the range test: a longer run could wrap the 64-bit value
    // back into range.
    if (digits >= 1 && digits <= 10 && first >= 2 && name[first - 1] == '_' && value <= 0xFFFFFFFFu &&
        (digits == 1 || name[first] != '0')) {
      variable->callParsed = 1;
      variable->callNumber = static_cast<u32>(value);
      variable->callNameLength = first - 2;
    }
  }
}

bool ScriptIsCallSlotOfName(ScriptVariable* variable, const ScriptFunctionRecord* function, u32 number) {
  if (variable->callParsed == 0) ScriptParseCallSlot(variable);
  // Tested with the variable's own number, so the match with the function can be cached even when
  // the number asked for differs.
  if (!ScriptIsCallSlot(variable, function->name, variable->callNumber)) return false;
  variable->callOf = function;
  // A reset gives the instance a new generation, so a cached pointer to a freed function record
  // can be recognised.
  variable->callOfGeneration = function->instance->generation;
  return variable->callNumber == number;
}

// Copies the bit pattern and converts nothing: 0x3F800000 becomes 1.0.
f32 ScriptULongToFloat(u32 bits) {
  f32 value;
  std::memcpy(&value, &bits, 4);
  return value;
}

u32 ScriptFloatToULong(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

void ScriptReleaseValue(ScriptValue* value) {
  if (value->type == SCRIPT_STRING) UTILS_FREE(value->string);
  *value = ScriptValue{};
}

void ScriptTableFree(ScriptSlotTable* table) {
  ScriptTableCut(table, table->slots.count);
  table->slots.Free();
}

void ScriptKeepError(ScriptEngine* engine, const wchar* text) {
  // Copied before the old text is freed, so text may be lastError itself. If the copy fails, the
  // engine is left without a text.
  wchar* copy = ScriptWStrDup(text, 0);
  UTILS_FREE(engine->lastError);
  engine->lastError = copy;
}

i32 ScriptGetLastError(ScriptEngine* engine, wchar* buffer, u32 capacity) {
  if (buffer && capacity) buffer[0] = 0;
  // A text of 10 characters needs a capacity of 11. One that does not fit is not cut: the buffer
  // stays empty and the status is still returned.
  if (engine->lastError && buffer && UtilsStrLenW(engine->lastError) < capacity) {
    UtilsStrCopyW(buffer, capacity, engine->lastError);
  }
  return static_cast<i32>(engine->lastStatus);
}

// ---- Engines and instances ----------------------------------------------------------------------

ScriptEngine* ScriptEngineCreate() {
  auto* engine = static_cast<ScriptEngine*>(UTILS_CALLOC(1, sizeof(ScriptEngine)));
  return engine;
}

i32 ScriptEngineDestroy(ScriptEngine* engine) {
  if (!engine) return 0;
  for (u32 i = 0; i < engine->instances.count; ++i) {
    if (engine->instances[i]) ScriptInstanceDestroy(engine, engine->instances[i]);
  }
  engine->instances.Free();
  ScriptFreeHostTables(engine);
  UTILS_FREE(engine->lastError);
  UTILS_FREE(engine);
  return 0;
}

ScriptInstance* ScriptInstanceCreate(ScriptEngine* engine, ScriptInstance* parent) {
  u32 position = engine->instances.count;
  // No hole lies below firstFree, so the search starts there. With instances at 0 to 2, destroying
  // 1 sets it to 1 and the next create reuses that position.
  for (u32 i = engine->firstFree; i < engine->instances.count; ++i) {
    if (!engine->instances[i]) {
      position = i;
      break;
    }
  }
  auto* instance = static_cast<ScriptInstance*>(UTILS_CALLOC(1, sizeof(ScriptInstance)));
  if (!instance || (position == engine->instances.count && !engine->instances.Push(nullptr))) {
    UTILS_FREE(instance);
    ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    return nullptr;
  }
  engine->instances[position] = instance;
  engine->firstFree = position + 1;
  instance->index = position;
  instance->state = 1;
  instance->parent = parent;
  instance->generation = ++engine->generation;
  ScriptInitFunction(&instance->root, instance, nullptr, 0, 0xFFFFFFFFu, 0);
  instance->globals.ownerFrame = 0xFFFFFFFFu;
  instance->globals.ownerInstance = position;
  return instance;
}

// Frames of other instances that run functions of this one cannot go on once its tree is
// freed: their whole chains are released.
static void ReleaseForeignFrames(ScriptEngine* engine, ScriptInstance* instance) {
  for (u32 i = 0; i < engine->instances.count; ++i) {
    ScriptInstance* other = engine->instances[i];
    if (!other || other == instance) continue;
    for (u32 f = 0; f < other->frames.count; ++f) {
      ScriptFrame* frame = other->frames[f];
      // A frame of its functions, or one whose slots are its globals (a loaded state may hold
      // either): neither may outlive it.
      const bool ours = frame->function && frame->function->instance == instance;
      if (frame->table && (ours || frame->table == &instance->globals)) ScriptReleaseChain(other, frame);
    }
  }
}

// True while a run is inside the interpreter with a frame of the instance: one of its own runs,
// or a run of another instance that went into one of its functions. Such frames must not be
// freed under the running interpreter.
static bool InstanceInUse(const ScriptEngine* engine, const ScriptInstance* instance) {
  for (u32 i = 0; i < engine->instances.count; ++i) {
    const ScriptInstance* other = engine->instances[i];
    if (!other) continue;
    for (u32 f = 0; f < other->frames.count; ++f) {
      const ScriptFrame* frame = other->frames[f];
      if (!frame->table || (other != instance && (!frame->function || frame->function->instance != instance)))
        continue;
      const ScriptFrame* top = frame;
      while (top->parent) top = top->parent;
      // The mark is looked for on the outermost frame, which stands for the whole chain.
      if (top->busy) return true;
    }
  }
  return false;
}

i32 ScriptInstanceReset(ScriptEngine* engine, ScriptInstance* instance, bool dropHosts) {
  ScriptSettleFrames(engine);
  // Refused before anything of the instance is freed or cleared.
  if (InstanceInUse(engine, instance)) return ERR_FAILED;
  instance->state = 0;
  // Must precede freeing the functions, because it follows frame->function to find their instance.
  ReleaseForeignFrames(engine, instance);
  ScriptFreeFrames(instance);
  ScriptFreeFunctionContents(&instance->root);
  ScriptInitFunction(&instance->root, instance, nullptr, SCRIPT_FN_DECLARED, 0xFFFFFFFFu, 0);
  if (dropHosts) {
    ScriptFreeHosts(instance);
    ++engine->hostGeneration;
  }
  // Empties the globals but keeps the table for reuse; ScriptInstanceDestroy frees it.
  ScriptTableCut(&instance->globals, instance->globals.slots.count);
  instance->generation = ++engine->generation;
  return 0;
}

i32 ScriptInstanceDestroy(ScriptEngine* engine, ScriptInstance* instance) {
  // Only the pointer is compared, so one this engine does not hold is refused without being read.
  u32 position = engine->instances.count;
  for (u32 i = 0; i < engine->instances.count; ++i) {
    if (engine->instances[i] == instance) position = i;
  }
  if (!instance || position == engine->instances.count) return ERR_FAILED;
  if (ScriptInstanceReset(engine, instance, true) < 0) return ERR_FAILED;
  ScriptTableFree(&instance->globals);
  engine->instances[position] = nullptr;
  if (position < engine->firstFree) engine->firstFree = position;
  // Children are detached before the free, since FindExportedGlobal walks the parent pointers.
  for (u32 i = 0; i < engine->instances.count; ++i) {
    if (engine->instances[i] && engine->instances[i]->parent == instance) engine->instances[i]->parent = nullptr;
  }
  UTILS_FREE(instance);
  return 0;
}

// ---- Exported globals ---------------------------------------------------------------------------

// The exported global of that name in the instance's globals, then its parents'.
static ScriptValue* FindExportedGlobal(ScriptInstance* instance, const char* name) {
  if (!name) return nullptr;
  const u32 hash = ScriptHashName(name);
  // The nearest instance wins: a global here hides one of the same name in a parent.
  for (ScriptInstance* i = instance; i; i = i->parent) {
    for (u32 s = 0; s < i->globals.slots.count; ++s) {
      ScriptValue* slot = &i->globals.slots[s];
      const ScriptVariable* v = slot->variable;
      if (v && (v->flags & SCRIPT_VAR_EXPORTED) && v->nameHash == hash && v->name && std::strcmp(v->name, name) == 0) {
        return slot;
      }
    }
  }
  return nullptr;
}

static i32 FindTyped(ScriptEngine* engine, ScriptInstance* instance, const char* name, u8 type, ScriptValue** out) {
  *out = FindExportedGlobal(instance, name);
  if (!*out) return ScriptStatus(engine, SCRIPT_ERR_NO_VARIABLE);
  // No conversion takes place: setting a long on a FLOAT global gives SCRIPT_ERR_TYPE.
  if ((*out)->type != type) return ScriptStatus(engine, SCRIPT_ERR_TYPE);
  return 0;
}

i32 ScriptSetGlobalLong(ScriptEngine* engine, ScriptInstance* instance, const char* name, u32 value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_ULONG, &slot);
  if (status < 0) return status;
  slot->value = value;
  return ScriptStatus(engine, 0);
}

i32 ScriptSetGlobalFloat(ScriptEngine* engine, ScriptInstance* instance, const char* name, f32 value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_FLOAT, &slot);
  if (status < 0) return status;
  slot->value = ScriptFloatToULong(value);
  return ScriptStatus(engine, 0);
}

i32 ScriptSetGlobalString(ScriptEngine* engine, ScriptInstance* instance, const char* name, const char* value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_STRING, &slot);
  if (status < 0) return status;
  char* copy;
  u32 length;
  // The copy comes before the free, so a failure keeps the old string and value may point to the
  // slot's own text. A null value stores null with length 0.
  if (!ScriptCopyHostString(value, &copy, &length)) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  UTILS_FREE(slot->string);
  slot->string = copy;
  slot->value = length;
  return ScriptStatus(engine, 0);
}

i32 ScriptGetGlobalLong(ScriptEngine* engine, ScriptInstance* instance, const char* name, u32* value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_ULONG, &slot);
  if (status < 0) return status;
  *value = slot->value;
  return ScriptStatus(engine, 0);
}

i32 ScriptGetGlobalFloat(ScriptEngine* engine, ScriptInstance* instance, const char* name, f32* value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_FLOAT, &slot);
  if (status < 0) return status;
  *value = ScriptULongToFloat(slot->value);
  return ScriptStatus(engine, 0);
}

// The pointer handed out is the slot's own: the caller must not free it, and setting the global or
// resetting the instance ends its life.
i32 ScriptGetGlobalString(ScriptEngine* engine, ScriptInstance* instance, const char* name, const char** value) {
  ScriptValue* slot;
  const i32 status = FindTyped(engine, instance, name, SCRIPT_STRING, &slot);
  if (status < 0) return status;
  *value = slot->string;
  return ScriptStatus(engine, 0);
}
