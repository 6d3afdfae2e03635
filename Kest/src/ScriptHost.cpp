#include "Kest/ScriptHost.h"

#include <bit>
#include <cstring>
#include <new>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"

// Registration finds a name among an instance's hosts through its name table, made at the first
// single registration and kept from then on. A table of rows registered on an instance without
// one (a game object's holder: the script manager's few functions, then the object's table)
// does without: a filter of hash bits tells the names that may be there already, and only those
// are looked for among the hosts. So an instance that only ever takes tables never makes one.

namespace {

// Most host functions of one instance: far above what a game registers, and low enough that
// every size below fits in 32 bits.
constexpr u32 kHostsMax = 1u << 24;
// Most hosts (before and with the rows) a table is registered with through the filter: its
// bits stay sparse enough that few rows are looked for. Beyond, the name table is made.
constexpr u32 kFilterHosts = 512;
constexpr u32 kFilterBits = 4096;

// The top 12 bits of a hash pick its bit of a filter of names: 6 its word, 6 the bit in it.
static_assert(kFilterBits == 64 * 64);
inline u32 FilterWord(u32 hash) { return hash >> 26; }
inline u64 FilterBit(u32 hash) { return u64{1} << ((hash >> 20) & 63); }

// The slot of the name table that holds the host of that name, or the empty slot where it
// would go. The table is never full (at most half its slots are taken). The search starts from
// the top bits of the hash times the golden ratio: the names of one table differ in a few
// letters, and their low hash bits alone crowd together.
inline ScriptHostSlot* FindHostSlot(const ScriptInstance* instance, const char* name, u32 hash) {
  ScriptHostSlot* const slots = instance->hostSlots;
  const u32 mask = instance->hostSlotCount - 1;
  const u32 shift = static_cast<u32>(std::countl_zero(instance->hostSlotCount)) + 1;
  for (u32 s = (hash * 2654435769u) >> shift;; s = (s + 1) & mask) {
    ScriptHostSlot* slot = &slots[s];
    if (slot->position == 0) return slot;
    if (slot->hash == hash && std::strcmp(instance->hosts[slot->position - 1]->name, name) == 0) return slot;
  }
}

// The position + 1 of the first of the first count hosts with that name, or 0: the search
// without a table.
u32 ScanHosts(ScriptHostFunction* const* hosts, u32 count, const char* name, u32 hash) {
  for (u32 i = 0; i < count; ++i) {
    if (hosts[i]->nameHash == hash && std::strcmp(hosts[i]->name, name) == 0) return i + 1;
  }
  return 0;
}

// Makes the name table room for n hosts at most half full, first making it when the instance
// has none. false when memory runs out: the instance is then left without a table (made again
// at the next single registration), as a full one could no longer end a search.
bool ReserveNameTable(ScriptInstance* instance, u32 n) {
  if (2 * n < instance->hostSlotCount) return true;
  u32 size = 16;
  while (size <= 2 * n) size *= 2;
  auto* slots = static_cast<ScriptHostSlot*>(UTILS_CALLOC(size, sizeof(ScriptHostSlot)));
  UTILS_FREE(instance->hostSlots);
  instance->hostSlots = nullptr;
  instance->hostSlotCount = 0;
  if (!slots) return false;
  instance->hostSlots = slots;
  instance->hostSlotCount = size;
  // In registration order, so that a name held twice (registered without one) keeps its first.
  for (u32 i = 0; i < instance->hosts.count; ++i) {
    const ScriptHostFunction* host = instance->hosts[i];
    ScriptHostSlot* slot = FindHostSlot(instance, host->name, host->nameHash);
    if (slot->position == 0) *slot = {host->nameHash, i + 1};
  }
  return true;
}

// A block for count records, linked first in the instance's blocks; their memory follows the
// link. Null when memory runs out.
ScriptHostFunction* NewHostBlock(ScriptInstance* instance, u32 count, u32 extraBytes) {
  constexpr u32 kLinkBytes = sizeof(void*);
  static_assert(alignof(ScriptHostFunction) <= kLinkBytes);
  const u32 bytes = kLinkBytes + count * static_cast<u32>(sizeof(ScriptHostFunction)) + extraBytes;
  auto* block = static_cast<u8*>(UTILS_ALLOC(bytes));
  if (!block) return nullptr;
  std::memcpy(block, &instance->hostBlocks, sizeof(void*));
  instance->hostBlocks = block;
  return reinterpret_cast<ScriptHostFunction*>(block + kLinkBytes);
}

// Appends a record whose name is set, in the room the hosts array has.
inline void AppendHost(ScriptInstance* instance, ScriptHostFunction* host) {
  host->table = nullptr;
  instance->hosts[instance->hosts.count++] = host;
}

// The instance's host at that position, made its own in the free record given when it is a
// shared table's: changing it must leave the other instances' alone.
ScriptHostFunction* OwnHost(ScriptInstance* instance, u32 position, ScriptHostFunction* free) {
  ScriptHostFunction* host = instance->hosts[position];
  if (!host->table) return host;
  *free = *host;
  free->table = nullptr;
  instance->hosts[position] = free;
  return free;
}

inline void SetHost(ScriptHostFunction* host, ScriptTrampoline trampoline, u32 typeWord, void* context,
                    ScriptHostMember member, u32 extra) {
  host->context = context;
  host->member = member;
  host->extra = extra;
  host->typeWord = typeWord;
  host->trampoline = trampoline;
}

}  // namespace

i32 ScriptRegisterHostFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name,
                               ScriptTrampoline trampoline, u32 typeWord, void* context, ScriptHostMember member,
                               u32 extra) {
  ++engine->hostGeneration;
  const char* text = name ? name : "";
  const u32 hash = ScriptHashName(text);
  const u32 count = instance->hosts.count;
  // Without the table's memory the name is looked for one host after the other.
  const bool indexed = count < kHostsMax && ReserveNameTable(instance, count + 1);
  ScriptHostFunction* host = nullptr;
  u32 position = 0;
  if (name && indexed) {
    position = FindHostSlot(instance, name, hash)->position;
  } else if (name) {
    position = ScanHosts(instance->hosts.items, count, name, hash);
  }
  if (position && instance->hosts[position - 1]->table) {
    ScriptHostFunction* free = NewHostBlock(instance, 1, 0);
    if (!free) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    host = OwnHost(instance, position - 1, free);
  } else if (position) {
    host = instance->hosts[position - 1];
  }
  if (!host) {
    const size_t length = std::strlen(text);
    if (length > SCRIPT_STRING_MAX || count >= kHostsMax || !instance->hosts.Reserve(count + 1)) {
      return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    }
    // The record and its name in one block.
    host = NewHostBlock(instance, 1, static_cast<u32>(length) + 1);
    if (!host) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
    char* copy = reinterpret_cast<char*>(host + 1);
    std::memcpy(copy, text, length + 1);
    host->name = copy;
    host->nameHash = hash;
    AppendHost(instance, host);
    if (instance->hostSlotCount) {
      // A name registered before without one keeps its first host.
      ScriptHostSlot* slot = FindHostSlot(instance, text, hash);
      if (slot->position == 0) *slot = {hash, instance->hosts.count};
    }
  }
  SetHost(host, trampoline, ScriptTypeWordWithCount(typeWord), context, member, extra);
  return ScriptStatus(engine, 0);
}

i32 ScriptRegisterHostTable(ScriptEngine* engine, ScriptInstance* instance, const ScriptHostRow* rows, u32 count,
                            ScriptTrampoline trampoline, void* context, u32 extra) {
  ++engine->hostGeneration;
  if (count == 0) return ScriptStatus(engine, 0);
  const u32 total = instance->hosts.count + count;
  if (count > kHostsMax || total > kHostsMax || !instance->hosts.Reserve(total)) {
    return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  }
  if ((instance->hostSlotCount || total > kFilterHosts) && !ReserveNameTable(instance, total)) {
    return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  }
  // Records for every row; the rows whose names are there already leave theirs unused.
  ScriptHostFunction* block = NewHostBlock(instance, count, 0);
  if (!block) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  u64 filter[kFilterBits / 64] = {};
  auto mark = [&filter](u32 hash) { filter[FilterWord(hash)] |= FilterBit(hash); };
  auto marked = [&filter](u32 hash) { return (filter[FilterWord(hash)] & FilterBit(hash)) != 0; };
  const bool indexed = instance->hostSlotCount != 0;
  if (!indexed) {
    for (u32 i = 0; i < instance->hosts.count; ++i) mark(instance->hosts[i]->nameHash);
  }
  u32 used = 0;
  for (u32 i = 0; i < count; ++i) {
    const ScriptHostRow& row = rows[i];
    ScriptHostSlot* slot = nullptr;
    ScriptHostFunction* host = nullptr;
    u32 position = 0;
    if (indexed) {
      slot = FindHostSlot(instance, row.name, row.nameHash);
      position = slot->position;
    } else if (marked(row.nameHash)) {
      position = ScanHosts(instance->hosts.items, instance->hosts.count, row.name, row.nameHash);
    }
    // A shared record takes this row's unused one.
    if (position) host = OwnHost(instance, position - 1, &block[used]);
    if (host == &block[used]) ++used;
    if (!host) {
      host = &block[used++];
      host->name = row.name;
      host->nameHash = row.nameHash;
      AppendHost(instance, host);
      if (slot) *slot = {row.nameHash, instance->hosts.count};
      if (!indexed) mark(row.nameHash);
    }
    SetHost(host, trampoline, row.typeWord, context, row.member, extra);
  }
  if (used == 0) {
    // Every row was there already: the new block, first of the instance's, goes.
    void* first = instance->hostBlocks;
    std::memcpy(&instance->hostBlocks, first, sizeof(void*));
    UTILS_FREE(first);
  }
  return ScriptStatus(engine, 0);
}

// The records of a static table as its rows registered one by one on an instance without
// hosts would leave them (a name met again replaces the earlier record in place), with no
// context. They follow the table in its block, then the pointers to them.
struct ScriptHostTable {
  const ScriptHostRow* rows;
  u32 rowCount;
  ScriptTrampoline trampoline;
  u32 extra;
  u32 count;  // records, one per name
  ScriptHostFunction** hosts;
  u64 filter[kFilterBits / 64];  // the names' hash bits, as in ScriptRegisterHostTable
};

namespace {

ScriptHostTable* MakeHostTable(const ScriptHostRow* rows, u32 count, ScriptTrampoline trampoline, u32 extra) {
  const u64 bytes = sizeof(ScriptHostTable) + u64{count} * (sizeof(ScriptHostFunction) + sizeof(void*));
  if (bytes > 0xFFFFFFFFu) return nullptr;
  auto* block = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(bytes)));
  if (!block) return nullptr;
  static_assert(sizeof(ScriptHostTable) % alignof(ScriptHostFunction) == 0);
  auto* table = new (block) ScriptHostTable{rows, count, trampoline, extra, 0, nullptr, {}};
  auto* records = reinterpret_cast<ScriptHostFunction*>(block + sizeof(ScriptHostTable));
  table->hosts = reinterpret_cast<ScriptHostFunction**>(records + count);
  for (u32 i = 0; i < count; ++i) {
    const ScriptHostRow& row = rows[i];
    const bool marked = table->filter[FilterWord(row.nameHash)] & FilterBit(row.nameHash);
    const u32 position = marked ? ScanHosts(table->hosts, table->count, row.name, row.nameHash) : 0;
    ScriptHostFunction* host = position ? table->hosts[position - 1] : &records[table->count];
    if (!position) {
      host->name = row.name;
      host->nameHash = row.nameHash;
      host->table = table;
      table->hosts[table->count++] = host;
      table->filter[FilterWord(row.nameHash)] |= FilterBit(row.nameHash);
    }
    SetHost(host, trampoline, row.typeWord, nullptr, row.member, extra);
  }
  return table;
}

// The engine's table for those rows, made at their first registration; null when memory runs
// out.
const ScriptHostTable* SharedHostTable(ScriptEngine* engine, const ScriptHostRow* rows, u32 count,
                                       ScriptTrampoline trampoline, u32 extra) {
  for (u32 i = 0; i < engine->hostTables.count; ++i) {
    const ScriptHostTable* table = engine->hostTables[i];
    if (table->rows == rows && table->rowCount == count && table->trampoline == trampoline && table->extra == extra) {
      return table;
    }
  }
  if (!engine->hostTables.Reserve(engine->hostTables.count + 1)) return nullptr;
  ScriptHostTable* table = MakeHostTable(rows, count, trampoline, extra);
  if (table) engine->hostTables.Push(table);
  return table;
}

// True when none of the table's names is among the instance's hosts.
bool NamesAreNew(const ScriptInstance* instance, const ScriptHostTable* table) {
  for (u32 i = 0; i < instance->hosts.count; ++i) {
    const ScriptHostFunction* host = instance->hosts[i];
    if ((table->filter[FilterWord(host->nameHash)] & FilterBit(host->nameHash)) &&
        ScanHosts(table->hosts, table->count, host->name, host->nameHash)) {
      return false;
    }
  }
  return true;
}

}  // namespace

i32 ScriptRegisterStaticHostTable(ScriptEngine* engine, ScriptInstance* instance, const ScriptHostRow* rows,
                                  u32 count, ScriptTrampoline trampoline, void* context, u32 extra) {
  ++engine->hostGeneration;
  if (count == 0) return ScriptStatus(engine, 0);
  const ScriptHostTable* table = count <= kHostsMax ? SharedHostTable(engine, rows, count, trampoline, extra) : nullptr;
  // An instance with a name table would need it filled for the new names: such an instance,
  // and one that has some of the names, takes copies of the rows.
  if (!table || instance->hostSlotCount || !NamesAreNew(instance, table)) {
    return ScriptRegisterHostTable(engine, instance, rows, count, trampoline, context, extra);
  }
  const u32 total = instance->hosts.count + table->count;
  if (total > kHostsMax || !instance->hosts.Reserve(total) ||
      !instance->hostTables.Reserve(instance->hostTables.count + 1)) {
    return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  }
  std::memcpy(instance->hosts.items + instance->hosts.count, table->hosts, table->count * sizeof(ScriptHostFunction*));
  instance->hosts.count = total;
  instance->hostTables.Push({table, context});
  return ScriptStatus(engine, 0);
}

void ScriptFreeHostTables(ScriptEngine* engine) {
  for (u32 i = 0; i < engine->hostTables.count; ++i) UTILS_FREE(engine->hostTables[i]);
  engine->hostTables.Free();
}

void ScriptFreeHosts(ScriptInstance* instance) {
  for (void* block = instance->hostBlocks; block;) {
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    UTILS_FREE(block);
    block = next;
  }
  instance->hostBlocks = nullptr;
  instance->hosts.Free();
  instance->hostTables.Free();
  UTILS_FREE(instance->hostSlots);
  instance->hostSlots = nullptr;
  instance->hostSlotCount = 0;
}

// The caller's call slot of that argument, searched from the top of the running frame's table.
static const ScriptValue* ArgumentSlot(ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  if (!function || !frame || !frame->table) return nullptr;
  return ScriptFindCallSlot(frame->table, function, number);
}

u32 ScriptGetArgLong(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_ULONG ? slot->value : 0;
}

f32 ScriptGetArgFloat(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame, u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_FLOAT ? ScriptULongToFloat(slot->value) : 0.0f;
}

const char* ScriptGetArgString(ScriptEngine*, ScriptInstance*, ScriptFunctionRecord* function, ScriptFrame* frame,
                               u32 number) {
  const ScriptValue* slot = ArgumentSlot(function, frame, number);
  return slot && slot->type == SCRIPT_STRING ? slot->string : nullptr;
}

i32 ScriptCallObjectFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                             ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context, ScriptHostMember member,
                             u32, ScriptValue* result) {
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  u32 argc = typeWord >> 28;
  if (argc > SCRIPT_HOST_ARGS_MAX) argc = SCRIPT_HOST_ARGS_MAX;
  for (u32 i = 1; i <= argc; ++i) {
    const u32 nibble = (typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble == SCRIPT_TYPE_ULONG) {
      args[i - 1] = ScriptGetArgLong(engine, instance, function, frame, i);
    } else if (nibble == SCRIPT_TYPE_FLOAT) {
      args[i - 1] = ScriptFloatToULong(ScriptGetArgFloat(engine, instance, function, frame, i));
    } else if (nibble == SCRIPT_TYPE_STRING) {
      const char* text = ScriptGetArgString(engine, instance, function, frame, i);
      if (!text) return ERR_FAILED;
      args[i - 1] = ScriptWordFromString(text);
    }
  }
  ScriptHostCall call{callRecord, args, argc, instance, engine, function, frame, ScriptValue{}};
  const i32 status = member ? member(context, &call) : ERR_FAILED;
  *result = call.result;
  return status;
}

i32 ScriptCallManagerFunction(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                              ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context, ScriptHostMember member,
                              u32 extra, ScriptValue* result) {
  // The argument words are cleared here too: a word the type word does not fill reads as 0.
  return ScriptCallObjectFunction(engine, instance, function, frame, callRecord, typeWord, context, member, extra,
                                  result);
}

void ScriptSetResultFloat(ScriptHostCall* call, f32 value) {
  ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_FLOAT;
  call->result.value = ScriptFloatToULong(value);
}

bool ScriptSetResultString(ScriptHostCall* call, const char* text) {
  char* copy;
  u32 length;
  if (!ScriptCopyHostString(text, &copy, &length)) return false;
  ScriptReleaseValue(&call->result);
  call->result.type = SCRIPT_STRING;
  call->result.value = length;
  call->result.string = copy;
  return true;
}

f32 ScriptArgFloat(const ScriptHostCall* call, u32 i) { return ScriptULongToFloat(static_cast<u32>(call->args[i])); }
