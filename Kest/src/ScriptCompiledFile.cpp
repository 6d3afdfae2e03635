/*
 * Turns an instance's compiled function tree into one flat byte buffer and rebuilds it from such a
 * buffer. Writing recurses from the root function through its blocks, script functions and
 * variables; reading walks the same fields in the same order, so a change on one side needs its
 * twin on the other. Host functions are left out of the data and must already be registered in the
 * instance before a load. Once the whole tree is read, a second pass checks the operands that
 * index its tables.
 */
#include "Kest/ScriptCompiledFile.h"

#include <cstring>

#include "Kest/ScriptCompiler.h"
#include "Kest/ScriptEngine.h"
#include "Kest/ScriptOpcodes.h"
#include "ScriptBytes.h"
#include "ScriptFiles.h"
#include "ScriptTree.h"

namespace {

// Written where a block has no parent or a function no enclosing one. It is also the index a
// function's body must carry, and the hostIndex that marks a script function.
constexpr u32 kNoRecord = 0xFFFFFFFFu;
// Smallest records, to bound counts by the bytes left.
constexpr u32 kMinInstruction = 9;
// An empty block is five 32-bit values: index, kind, parent, instruction count and entryCount, so
// 20 bytes.
constexpr u32 kMinBlock = 20;
constexpr u32 kMinFunction = 43;
constexpr u32 kMinVariable = 11;

// ---- Writing -----------------------------------------------------------------------------------

void WriteBlock(ScriptByteWriter& out, const ScriptBlock& block) {
  out.U32(block.index);
  out.U32(block.kind);
  out.U32(block.parent ? block.parent->index : kNoRecord);
  out.U32(block.code.count);
  for (u32 i = 0; i < block.code.count; ++i) {
    const ScriptInstruction& in = block.code[i];
    // The four fields share one width, set by the largest: with a line of 300 and small operands
    // each takes 2 bytes. The width byte goes first because the reader needs it to size them.
    const u32 width = ScriptFieldWidth(in);
    out.U8(static_cast<u8>(width));
    out.U32(in.opcode);
    out.Field(in.opcode, width);
    out.Field(in.a, width);
    out.Field(in.b, width);
    out.Field(in.line, width);
  }
  out.U32(block.entryCount);
}

void WriteVariable(ScriptByteWriter& out, const ScriptVariable& v) {
  out.U8(v.flags);
  out.U32(v.line);
  out.U8(v.constType);
  // Other types get no payload here. A string's constValue is left out, since ReadVariable
  // recomputes it from the text: "abc" gives 3.
  if (v.constType == SCRIPT_ULONG || v.constType == SCRIPT_FLOAT) out.U32(v.constValue);
  if (v.constType == SCRIPT_STRING) out.Text(v.constString);
  out.Text(v.name);
}

void WriteFunction(ScriptByteWriter& out, const ScriptFunctionRecord& f) {
  out.U8(f.flags);
  out.U32(f.instance->index);
  out.U32(f.index);
  out.U32(f.line);
  out.U8(f.hasResult);
  out.U32(f.paramCount);
  out.Text(f.name);
  out.U32(f.enclosing ? f.enclosing->index : kNoRecord);
  WriteBlock(out, f.body);
  out.U32(f.blocks.count);
  for (u32 i = 0; i < f.blocks.count; ++i) WriteBlock(out, *f.blocks[i]);
  u32 scripted = 0;
  // The count precedes the records, so the script functions are counted in a pass of their own
  // before the loop that skips the hosts.
  for (u32 i = 0; i < f.functions.count; ++i) scripted += f.functions[i]->hostIndex == kNoRecord;
  out.U32(scripted);
  for (u32 i = 0; i < f.functions.count; ++i) {
    if (f.functions[i]->hostIndex != kNoRecord) continue;
    // The flags go out here and again inside the record: the reader needs them to create the
    // nested function before it reads the rest.
    out.U8(f.functions[i]->flags);
    WriteFunction(out, *f.functions[i]);
  }
  out.U32(f.variables.count);
  for (u32 i = 0; i < f.variables.count; ++i) {
    out.U8(f.variables[i]->flags);
    WriteVariable(out, *f.variables[i]);
  }
  out.U32(f.ancestors.count);
  for (u32 i = 0; i < f.ancestors.count; ++i) out.U32(f.ancestors[i]);
}

// ---- Reading -------------------------------------------------------------------------------------

struct Reader {
  ScriptEngine* engine;
  ScriptInstance* instance;
  ScriptByteReader in;
  // Tells a failed allocation from malformed data; both make the readers return false, and
  // ScriptReadCompiled picks its status by this.
  bool outOfMemory = false;
};

bool ReadBlock(Reader& r, ScriptBlock* block, u32 expectedIndex) {
  u32 index, kind, parent, count;
  if (!r.in.U32(&index) || !r.in.U32(&kind) || !r.in.U32(&parent) || !r.in.Count(&count, kMinInstruction)) return false;
  if (index != expectedIndex || kind > SCRIPT_BLOCK_WHILE) return false;
  block->kind = kind;
  if (!block->code.Reserve(count)) {
    r.outOfMemory = true;
    return false;
  }
  for (u32 i = 0; i < count; ++i) {
    u8 width;
    u32 copy;
    ScriptInstruction in{};
    // The full-width opcode is only read past; the instruction takes the one stored at the shared
    // width.
    if (!r.in.U8(&width) || (width != 1 && width != 2 && width != 4) || !r.in.U32(&copy) ||
        !r.in.Field(&in.opcode, width) || !r.in.Field(&in.a, width) || !r.in.Field(&in.b, width) ||
        !r.in.Field(&in.line, width)) {
      return false;
    }
    block->code.Push(in);
  }
  return r.in.U32(&block->entryCount);
}

bool ReadVariable(Reader& r, ScriptVariable* v) {
  u8 flags, type;
  if (!r.in.U8(&flags) || !r.in.U32(&v->line) || !r.in.U8(&type) || type > SCRIPT_STRING) return false;
  v->constType = type;
  if ((type == SCRIPT_ULONG || type == SCRIPT_FLOAT) && !r.in.U32(&v->constValue)) return false;
  if (type == SCRIPT_STRING) {
    if (!r.in.Text(&v->constString, &r.outOfMemory)) return false;
    // A constant string read as null stands for the empty text.
    if (!v->constString && !(v->constString = ScriptStrDup("", 0))) {
      r.outOfMemory = true;
      return false;
    }
    v->constValue = static_cast<u32>(std::strlen(v->constString));
  }
  char* name;
  if (!r.in.Text(&name, &r.outOfMemory)) return false;
  v->name = name;
  v->nameHash = name ? ScriptHashName(name) : 0;
  if (!ScriptIndexVariable(v->function, v)) {
    r.outOfMemory = true;
    return false;
  }
  return true;
}

bool ReadFunction(Reader& r, ScriptFunctionRecord* f, u32 depth) {
  // The data controls this recursion, so the depth limit keeps a deeply nested file from
  // exhausting the stack. The root is depth 0.
  if (depth > SCRIPT_NESTING_MAX) return false;
  u8 flags, hasResult;
  u32 owner, index, line, params, enclosing, count;
  char* name;
  if (!r.in.U8(&flags) || !r.in.U32(&owner) || !r.in.U32(&index) || !r.in.U32(&line) || !r.in.U8(&hasResult) ||
      !r.in.U32(&params) || !r.in.Text(&name, &r.outOfMemory)) {
    return false;
  }
  UTILS_FREE(f->name);
  f->name = name;
  f->nameHash = name ? ScriptHashName(name) : 0;
  // Positions must be the ones the file was written with: the same host functions, registered
  // in the same order.
  if (index != f->index) return false;
  f->flags = flags;
  f->line = line;
  f->hasResult = hasResult;
  f->paramCount = params;
  if (!r.in.U32(&enclosing) || !ReadBlock(r, &f->body, kNoRecord) || !r.in.Count(&count, kMinBlock)) return false;
  for (u32 i = 0; i < count; ++i) {
    ScriptBlock* block = ScriptNewBlock(f, SCRIPT_BLOCK_PLAIN, nullptr, 0);
    if (!block) {
      r.outOfMemory = true;
      return false;
    }
    if (!ReadBlock(r, block, i)) return false;
  }
  if (!r.in.Count(&count, kMinFunction)) return false;
  for (u32 i = 0; i < count; ++i) {
    u8 nestedFlags;
    if (!r.in.U8(&nestedFlags)) return false;
    ScriptFunctionRecord* nested = ScriptNewFunction(f, nullptr, nestedFlags, 0);
    if (!nested) {
      r.outOfMemory = true;
      return false;
    }
    if (!ReadFunction(r, nested, depth + 1)) return false;
  }
  if (!r.in.Count(&count, kMinVariable)) return false;
  for (u32 i = 0; i < count; ++i) {
    u8 variableFlags;
    if (!r.in.U8(&variableFlags)) return false;
    ScriptVariable* v = ScriptNewVariable(f, nullptr, variableFlags, 0);
    if (!v) {
      r.outOfMemory = true;
      return false;
    }
    if (!ReadVariable(r, v)) return false;
  }
  // The ancestor list must name this very record.
  if (!r.in.Count(&count, 4) || count != f->ancestors.count) return false;
  for (u32 i = 0; i < count; ++i) {
    u32 ancestor;
    if (!r.in.U32(&ancestor) || ancestor != f->ancestors[i]) return false;
  }
  return true;
}

// Every operand that names a table entry (not a slot: those are checked as the code runs).
bool CheckInstruction(const ScriptInstance* instance, const ScriptFunctionRecord* f, const ScriptBlock& block,
                      const ScriptInstruction& in) {
  if (in.opcode >= OP_COUNT) return false;
  switch (in.opcode) {
    case OP_DECLARE:
      return in.a < f->variables.count;
    case OP_CALLSCRIPT:
      return in.a < f->functions.count;
    case OP_CALLHOST:
      // Operand a is a position in the root's function list and b a host position; both must be in
      // range and agree, or the call would name one host and reach another.
      return in.a < instance->root.functions.count && in.b < instance->hosts.count &&
             instance->root.functions[in.a]->hostIndex == in.b;
    case OP_ENTER:
      return in.b < f->blocks.count;
    case OP_JUMPZERO:
      // A target equal to the count is the end of the block: with 5 instructions, 0 to 5 pass and
      // 6 fails.
      return in.b <= block.code.count;
    default:
      return true;
  }
}

// Runs after the full read, because a block's code comes before the function and variable lists
// its operands refer to.
bool CheckFunction(const ScriptInstance* instance, const ScriptFunctionRecord* f) {
  for (u32 b = 0; b <= f->blocks.count; ++b) {
    const ScriptBlock& block = b < f->blocks.count ? *f->blocks[b] : f->body;
    for (u32 i = 0; i < block.code.count; ++i) {
      if (!CheckInstruction(instance, f, block, block.code[i])) return false;
    }
  }
  for (u32 i = 0; i < f->functions.count; ++i) {
    if (f->functions[i]->hostIndex == kNoRecord && !CheckFunction(instance, f->functions[i])) return false;
  }
  return true;
}

}  // namespace

// 255 already takes 2 bytes and 65535 takes 4, so the highest value of a narrow width is not used.
// An operand of 0xFFFFFFFF widens all four fields to 4 bytes.
u32 ScriptFieldWidth(const ScriptInstruction& in) {
  const u32 fields[4] = {in.opcode, in.a, in.b, in.line};
  u32 largest = 0;
  for (u32 v : fields) largest = v > largest ? v : largest;
  return largest < 255 ? 1 : largest < 65535 ? 2 : 4;
}

// The caller owns the returned buffer and frees it with UTILS_FREE. Null means the writer ran out
// of memory, which is also recorded as the engine's status.
u8* ScriptWriteCompiledBuffer(ScriptEngine* engine, ScriptInstance* instance, u32* size) {
  ScriptByteWriter out(4096);
  out.U32(SCRIPT_COMPILED_MAGIC);
  out.U32(0x00010000u);
  out.U32(SCRIPT_COMPILED_VERSION);
  out.U32(1);
  out.U8(1);
  out.U32(instance->index);
  WriteFunction(out, instance->root);
  u8* data = out.Release(size);
  ScriptStatus(engine, data ? 0 : ERR_OUT_OF_MEMORY);
  return data;
}

i32 ScriptWriteCompiledFile(ScriptEngine* engine, ScriptInstance* instance, const wchar* path) {
  u32 size;
  u8* data = ScriptWriteCompiledBuffer(engine, instance, &size);
  if (!data) return ERR_OUT_OF_MEMORY;
  const i32 status = ScriptWriteWholeFile(path, data, size);
  UTILS_FREE(data);
  return ScriptStatus(engine, status);
}

i32 ScriptReadCompiled(ScriptEngine* engine, ScriptInstance* instance, const u8* buffer, u32 size) {
  // The root's ancestor list must exist before the read, since ReadFunction compares the stored
  // list with it.
  if (!ScriptBuildAncestors(&instance->root)) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  Reader r{engine, instance, ScriptByteReader(buffer, size)};
  u32 magic, unused, version, one, index;
  u8 last;
  if (!r.in.U32(&magic) || !r.in.U32(&unused) || !r.in.U32(&version)) return ScriptStatus(engine, SCRIPT_ERR_FORMAT);
  // Tested before the rest of the header, so data of another version gives SCRIPT_ERR_VERSION and
  // not a format error.
  if (version != SCRIPT_COMPILED_VERSION) return ScriptStatus(engine, SCRIPT_ERR_VERSION);
  if (!r.in.U32(&one) || !r.in.U8(&last) || one != 1 || last != 1) return ScriptStatus(engine, SCRIPT_ERR_FORMAT);
  // The stored instance index is not taken: the instance keeps its position in the engine.
  if (!r.in.U32(&index) || !ReadFunction(r, &instance->root, 0) || !CheckFunction(instance, &instance->root)) {
    return ScriptStatus(engine, r.outOfMemory ? ERR_OUT_OF_MEMORY : ERR_FAILED);
  }
  return ScriptStatus(engine, 0);
}
