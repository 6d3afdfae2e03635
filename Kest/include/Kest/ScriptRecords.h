// The records every part of the script language shares: values and slot tables, variables,
// instructions, blocks, function records, run frames, host functions, instances and the
// engine. They are plain records; the engine operations (ScriptEngine.h) create and free them.
//
// Ownership: an engine owns its instances; an instance owns its root function record (and so
// the whole function tree), its frames, its host functions and its globals table; a function
// record owns its name, blocks, nested function records, variables, compile table and ancestor
// list; a slot owns its string; a host function's record belongs to one of its instance's host
// blocks.
#pragma once

#include <csignal>
#include <cstdint>

#include "OrvaneUtils/Types.h"
#include "OrvaneUtils/UtilsMemory.h"

// A growable array of plain items (pointers and plain records), grown through UtilsRealloc so
// that running out of memory is a result, never an exception.
template <class T>
struct ScriptArray {
  T* items = nullptr;
  u32 count = 0;
  u32 capacity = 0;

  // Makes room for n items in all; false (array unchanged) when memory runs out.
  bool Reserve(u32 n) {
    if (n <= capacity) return true;
    u32 grown = capacity < 4 ? 4 : capacity * 2;
    if (grown < n || grown < capacity) grown = n;
    if (static_cast<u64>(grown) * sizeof(T) > 0xFFFFFFFFu) return false;
    T* block = static_cast<T*>(UTILS_REALLOC(items, static_cast<u32>(grown * sizeof(T))));
    if (!block) return false;
    items = block;
    capacity = grown;
    return true;
  }
  bool Push(const T& item) {
    if (!Reserve(count + 1)) return false;
    items[count++] = item;
    return true;
  }
  // Frees the storage (not what the items point to).
  void Free() {
    UTILS_FREE(items);
    items = nullptr;
    count = capacity = 0;
  }
  T& operator[](u32 i) { return items[i]; }
  const T& operator[](u32 i) const { return items[i]; }
};

// Hash of a name as kept in the nameHash fields of variables, function records and host
// functions (FNV-1a over its bytes; null hashes as empty). A constant expression, so that a
// fixed table can carry the hashes of its names.
constexpr u32 SCRIPT_HASH_BASIS = 2166136261u;
constexpr u32 ScriptHashByte(u32 hash, u8 c) { return (hash ^ c) * 16777619u; }
constexpr u32 ScriptHashName(const char* name) {
  u32 hash = SCRIPT_HASH_BASIS;
  for (const char* p = name; p && *p; ++p) hash = ScriptHashByte(hash, static_cast<u8>(*p));
  return hash;
}

struct ScriptVariable;
struct ScriptFunctionRecord;
struct ScriptFrame;
struct ScriptInstance;
struct ScriptEngine;
struct ScriptHostCall;

// Value types (one byte in every value). 1 to 3 are plain values, 4 to 7 references that are
// followed to the slot they designate before any read or write.
constexpr u8 SCRIPT_UNKNOWN = 0;  // declared, never assigned
constexpr u8 SCRIPT_ULONG = 1;    // 32-bit integer; also every truth value
constexpr u8 SCRIPT_FLOAT = 2;    // the bit pattern of a 32-bit float
constexpr u8 SCRIPT_STRING = 3;   // owned 8-bit text (null allowed)
constexpr u8 SCRIPT_POINTER = 4;  // global: index of a variable of the top-level function
constexpr u8 SCRIPT_EXTERN = 5;   // the caller's result slot: its position in the caller's table
constexpr u8 SCRIPT_COMMAND = 6;  // another slot of the same table, by position
constexpr u8 SCRIPT_EXPORTED = 7; // a parent's exported global: index of the running function's variable
constexpr u8 SCRIPT_TYPE_COUNT = 8;
// Longest STRING value, in bytes without the terminator: far above what a scene script needs,
// so that a string growing without end fails early with an error instead of taking gigabytes.
constexpr u32 SCRIPT_STRING_MAX = 4u * 1024 * 1024;

// Names used in messages (types 0 to 6; type 7 has none).
extern const wchar* const ScriptValueTypeNames[7];

// A slot. A STRING slot keeps its text's length (0 for null) in value, and its text in a block
// of at least ScriptStringRoom(length) bytes (ScriptEngine.h), so that a join neither scans the
// text nor moves it at every turn; such a block comes from ScriptNewString or
// ScriptCopyHostString only. Neither the length nor the block's size is ever saved.
struct ScriptValue {
  u8 type;
  u32 value;                  // ULONG, FLOAT bits, STRING length, or the reference's position / index
  char* string;               // STRING: owned text or null
  ScriptVariable* variable;   // the variable the slot belongs to; null for OP_REF and type 7
};

// Variable flags.
constexpr u8 SCRIPT_VAR_DECLARED = 1;  // declared in this function
constexpr u8 SCRIPT_VAR_EXPORTED = 2;  // top-level "export var"
constexpr u8 SCRIPT_VAR_EXTERNAL = 4;  // a name a parent instance exports
constexpr u8 SCRIPT_VAR_GLOBAL = 16;   // a top-level name used inside a function
constexpr u8 SCRIPT_VAR_CALL = 32;     // a call slot "_%s_%d_"

struct ScriptVariable {
  u8 flags;
  u32 index;       // position in its function's variable list
  u32 line;
  u8 constType;    // literal constants: 1, 2 or 3; otherwise 0
  u32 constValue;  // a STRING constant's length
  char* constString;
  char* name;      // null for temporaries and literal constants
  u32 nameHash;
  ScriptFunctionRecord* function;
  // Compile-time bookkeeping: the previous variable of the same name in the function (index + 1;
  // 0 for none), and the position of its slot in the compile table when it has one.
  u32 sameName;
  u32 compileSlot;
  // Run-time caches (never stored): a global reference's top-level variable index, a
  // top-level variable's slot in the globals, an external's slot in a parent's globals.
  u32 cacheIndex;
  u32 cacheInstance;
  u32 cacheGeneration;
  ScriptVariable* cacheVariable;
  // Run-time cache of a call slot's name "_%s_%d_", read once: 0 not read yet, 1 a slot name
  // (callNumber, and the function name's length), 2 not one.
  u8 callParsed;
  u32 callNumber;
  u32 callNameLength;
  // The function whose name the call slot's name was last found to carry, valid while that
  // function's instance keeps the generation (a reset frees the record and its name).
  const ScriptFunctionRecord* callOf;
  u32 callOfGeneration;
  // Run-time cache of the top-level variable a global reference names, once the fast run found
  // it (null before): both are made and freed with the instance's tree.
  ScriptVariable* cacheGlobal;
};

struct ScriptSlotTable {
  ScriptArray<ScriptValue> slots;
  u32 ownerFrame;     // -1 for an instance's globals, -2 for a compile table
  u32 ownerInstance;  // -1 for a frame's table, -2 for a compile table
};

struct ScriptInstruction {
  u32 opcode;
  u32 a;
  u32 b;
  u32 line;
};

// Block kinds.
constexpr u32 SCRIPT_BLOCK_PLAIN = 0;  // also a function body
constexpr u32 SCRIPT_BLOCK_IF = 1;
constexpr u32 SCRIPT_BLOCK_ELSE_IF = 2;
constexpr u32 SCRIPT_BLOCK_ELSE = 3;
constexpr u32 SCRIPT_BLOCK_FOR = 4;
constexpr u32 SCRIPT_BLOCK_WHILE = 5;

struct ScriptBlock {
  u32 index;        // position in the function's block list; -1 for the body
  u32 kind;
  ScriptBlock* parent;  // while compiling only
  ScriptArray<ScriptInstruction> code;
  u32 entryCount;   // slots of the compile table when the block began
  u32 stepBlock;    // a for loop's step block, else -1
  u32 popCount;     // slots the parent pops when the block closes
  // Run-time form of the code (never stored), built on the block's first run from the
  // validated code: 0 not built yet, 1 built (plan), 2 none (the code runs as it is).
  u8 planState;
  struct ScriptBlockPlan* plan;
};

// The variables of a function by name: for each name, the last variable carrying each flag
// bit (index + 1; 0 for none), so that a lookup takes the same time however long the function.
struct ScriptNameEntry {
  const char* name;  // the first variable's name (owned by that variable)
  u32 hash;
  u32 last[6];       // by flag bit 0 to 5
};
struct ScriptNameIndex {
  ScriptArray<ScriptNameEntry> entries;
  u32* buckets = nullptr;  // entry index + 1, open addressing; 0 = empty
  u32 capacity = 0;        // a power of two, at least twice the entry count
};

// Function flags.
constexpr u8 SCRIPT_FN_DECLARED = 1;  // a script function of this scope
constexpr u8 SCRIPT_FN_EXPORTED = 2;  // callable by children and by name (also host functions)
constexpr u8 SCRIPT_FN_PARENT = 4;    // found among the parents' exported functions
constexpr u8 SCRIPT_FN_FORWARD = 8;   // called before its declaration was seen
constexpr u8 SCRIPT_FN_RESOLVED = 16; // forward reference resolved by name in this instance

struct ScriptFunctionRecord {
  u8 flags;
  u32 index;       // position in the enclosing function's list; -1 for the root
  u32 line;
  u32 hostIndex;   // host function index, else -1
  u8 hasResult;
  u32 paramCount;  // result included
  char* name;
  u32 nameHash;
  ScriptBlock body;
  ScriptFunctionRecord* enclosing;
  ScriptArray<ScriptBlock*> blocks;
  ScriptArray<ScriptFunctionRecord*> functions;
  ScriptArray<ScriptVariable*> variables;
  ScriptNameIndex variableNames;
  ScriptSlotTable table;   // compile table
  ScriptArray<u32> ancestors;
  ScriptInstance* instance;
  // Run-time cache of the function a reference by name stands for.
  ScriptFunctionRecord* cacheTarget;
  u32 cacheInstance;
  u32 cacheGeneration;
  // Run-time cache of what its blocks' plans need to know of all its code, read once: 0 not
  // read yet, else 1, plus SCRIPT_SCAN_UNBINDS when a block makes a slot below its own a
  // reference, plus SCRIPT_SCAN_HOSTS when one calls the host.
  u8 codeScan;
  // Run-time form of the whole function, its blocks laid out in one code (ScriptBlockPlan.h),
  // built on its first run from the validated code (never stored): 0 not built yet, 1 built,
  // 2 none.
  u8 flatState;
  struct ScriptBlockPlan* flat;
};
constexpr u8 SCRIPT_SCAN_UNBINDS = 2;
constexpr u8 SCRIPT_SCAN_HOSTS = 4;

struct ScriptFrame {
  u32 id;          // position in the instance's frame list
  u32 callRecord;
  u32 pc;
  u8 sharesSlots;
  ScriptBlock* block;               // null once released
  ScriptFunctionRecord* function;   // null once released
  ScriptSlotTable* table;           // null once released
  ScriptFrame* parent;
  ScriptFrame* child;
  u32 depth;                        // frames above it in its chain
  u8 busy;                          // the top frame of a call that is running now
  u8 planned;                       // left its block's plan for a block or a call it resumes after
  u32 resumeAt;                     // a call's: the plan position it goes on at (-1: found by search)
  u32 resumeSlots;                  // ... with the slot count of its table there
  u32 argsOnTop;                    // a called body's: the call's slots 0 to n-1 are its caller's
                                    // top slots, in order, as its caller's plan found them
  ScriptSlotTable ownTable;         // storage of a function body's table, kept for reuse
};

// The member a host function calls: context is the object given at registration.
using ScriptHostMember = i32 (*)(void* context, ScriptHostCall* call);
// Reads the typed arguments, builds the ScriptHostCall and calls the member (ScriptHost.h).
using ScriptTrampoline = i32 (*)(ScriptEngine* engine, ScriptInstance* instance, ScriptFunctionRecord* function,
                                 ScriptFrame* frame, u32 callRecord, u32 typeWord, void* context,
                                 ScriptHostMember member, u32 extra, ScriptValue* result);

// A slot of an instance's table of host names: the name's hash and the position + 1 of its
// host (0: empty).
struct ScriptHostSlot {
  u32 hash;
  u32 position;
};

struct ScriptHostTable;
struct ScriptPendingFrames;

// A host function of an instance. Its name is copied into the block the record lives in, or,
// for a row of a host table (ScriptHost.h), is the row's own text. A record of a shared table
// (ScriptHost.h) is the same for every instance that registered the table: it holds no
// context, each instance keeps its own (ScriptHostContext).
struct ScriptHostFunction {
  u32 extra;
  u32 typeWord;  // with the parameter count in bits 28 to 31
  u32 nameHash;
  void* context;                 // null in a shared table's record
  const ScriptHostTable* table;  // the shared table of the record, or null: the instance's own
  ScriptHostMember member;
  ScriptTrampoline trampoline;
  const char* name;
};

// A shared host table an instance registered, with the context it gave.
struct ScriptHostTableUse {
  const ScriptHostTable* table;
  void* context;
};

// An argument word: a ULONG, the bit pattern of a FLOAT, or a pointer to a string's text. It is
// pointer-sized so that string pointers fit.
using ScriptWord = uintptr_t;
inline ScriptWord ScriptWordFromString(const char* text) { return reinterpret_cast<ScriptWord>(text); }
inline const char* ScriptWordString(ScriptWord word) { return reinterpret_cast<const char*>(word); }

struct ScriptHostCall {
  u32 callRecord;
  ScriptWord* args;  // up to 7 words
  u32 argCount;
  ScriptInstance* instance;
  ScriptEngine* engine;
  ScriptFunctionRecord* function;
  ScriptFrame* frame;
  ScriptValue result;  // UNKNOWN on entry; set with ScriptSetResult* (ScriptHost.h)
};

struct ScriptInstance {
  u32 index;
  u32 state;  // 1 after creation and a successful compilation, 0 after a reset
  ScriptFunctionRecord root;
  ScriptInstance* parent;
  ScriptArray<ScriptFrame*> frames;
  ScriptArray<u32> freeFrames;  // ids of released frames, reused first
  ScriptArray<ScriptHostFunction*> hosts;
  // The blocks the instance's own host functions live in, each linked to the next by its first
  // word; freed with them.
  void* hostBlocks;
  ScriptArray<ScriptHostTableUse> hostTables;
  // Where each host function's name is found: an open-addressed table placed by name hash, one
  // slot per name (its first host). Made at the first lookup that needs it (ScriptHost.cpp),
  // then kept: hostSlotCount is 0 before, afterwards a power of two above twice the host count.
  ScriptHostSlot* hostSlots;
  u32 hostSlotCount;
  ScriptSlotTable globals;
  u32 generation;  // changes at every reset, so caches naming this instance go stale
};

struct ScriptEngine {
  u32 lastStatus;
  wchar* lastError;
  ScriptArray<ScriptInstance*> instances;
  u32 firstFree;  // every position below it holds an instance
  u32 generation;
  // Upper bound on the steps of one call, for tools and games that must not hang on a script:
  // each frame switch (loop turn, block entry, call) is a step, and long blocks and work on long
  // strings take more (ScriptInterpreter.h); 0 = no bound.
  u32 runBudget;
  // When set, a run ends at its next frame switch once the flag is non-zero (the program was
  // asked to end: a signal handler may raise it); null = never.
  const volatile std::sig_atomic_t* stopFlag;
  // The host tables its instances share, one per static table and trampoline (ScriptHost.h).
  ScriptArray<ScriptHostTable*> hostTables;
  // A run that called a host function without making the frames of its lazy entries (the
  // interpreter's); null when none. Whatever may see or change frames makes them first
  // (ScriptSettleFrames, ScriptInterpreter.h).
  ScriptPendingFrames* pendingFrames;
  // Changes whenever any instance's host functions are registered or dropped, so that what a
  // call site found of its host function (the interpreter's) is found again.
  u32 hostGeneration;
  // Calls of ScriptCallFunction running now, one inside another (SCRIPT_CALLS_NESTED_MAX).
  u32 nestedCalls;
};
