// The interpreter as it stood before the call path was reworked, kept to compare against (see
// ScriptDifferentialTest.cpp): Kest/src/ScriptInterpreter.cpp copied into namespace
// kest_reference. Only the includes, the namespace and the casts of the plan a block holds
// differ. The string values and the run budget's rules (what work costs in steps, the line a
// failing step names) were brought over later, the same as in the interpreter, so that both
// fail at the same step with the same message.
//
// The interpreter: the handlers of a frame's instructions, run over the block's code or its
// plan (ScriptRunFrame), and the call loop that handles the control statuses between frames
// (ScriptCallFunction).
#include "ScriptInterpreter.h"

#include <cstring>
#include <functional>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptOpcodes.h"
#include "ScriptBlockPlan.h"
#include "ScriptNumbers.h"
#include "ScriptTree.h"

namespace kest_reference {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
// References followed for one operand before the chain is taken for a cycle.
constexpr u32 kReferenceHops = 16;

// What the handlers of one frame share.
struct Exec {
  ScriptEngine* engine;
  ScriptInstance* instance;
  ScriptFrame* frame;
  ScriptFunctionRecord* function;
  const ScriptInstruction* in;
  u32* budget;  // the steps left to the call (counted only when the engine's run budget is set)
};

// A right-hand value: a slot, or the literal constant the slot belongs to.
struct RValue {
  u8 type;
  u32 value;
  const char* string;
};

const wchar* TypeName(u8 type) { return type < 7 ? ScriptValueTypeNames[type] : u"?"; }

i32 InvalidOperand(Exec& x) {
  return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation (%d)", x.in->line,
                    x.in->opcode);
}

i32 MissingVariable(Exec& x, const char* name) {
  return ScriptFail(x.engine, SCRIPT_ERR_NO_VARIABLE, u"ERROR LINE %02d: The specified variable is missing: \"%S\"",
                    x.in->line, name ? name : "(null)");
}

// ---- The run budget ---------------------------------------------------------------------------

// One step of a run: false when the budget is spent or the run is asked to stop.
[[gnu::always_inline]] inline bool StepDenied(const ScriptEngine* engine, u32* budget) {
  return (engine->runBudget && (*budget)-- == 0) || (engine->stopFlag && *engine->stopFlag);
}

// The failure of a step that StepDenied or Charge refused, at that line of the script.
i32 StepFailure(ScriptEngine* engine, u32 line) {
  if (engine->stopFlag && *engine->stopFlag) {
    return ScriptFail(engine, ERR_FAILED, u"ERROR LINE %02d: The run was stopped", line);
  }
  return ScriptFail(engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: More than %d steps in one call", line,
                    engine->runBudget);
}

// The line a run stops at between two steps, about to run the instruction at pc of the frame's
// block: that instruction's (the block's last at its end); for a block without code, the line of
// the instruction that entered it.
u32 StopLine(const ScriptFrame* frame, u32 pc) {
  for (; frame && frame->block; frame = frame->parent) {
    const ScriptArray<ScriptInstruction>& code = frame->block->code;
    if (code.count) return code.items[pc < code.count ? pc : code.count - 1].line;
    pc = frame->parent ? frame->parent->pc - 1 : 0;
  }
  return 0;
}

// Takes steps more than one: true (nothing taken) when the budget cannot pay them or the run is
// asked to stop.
bool StepsDenied(const ScriptEngine* engine, u32* budget, u32 steps) {
  if ((engine->runBudget && *budget < steps) || (engine->stopFlag && *engine->stopFlag)) return true;
  if (engine->runBudget) *budget -= steps;
  return false;
}

// Takes the steps that the work of the running instruction costs before it is done: one per
// whole perStep of amount (SCRIPT_STEP_BYTES, SCRIPT_HOST_STEP_BYTES, SCRIPT_STEP_INSTRUCTIONS).
// 0, or the step failure at the instruction's line.
i32 Charge(Exec& x, u32 amount, u32 perStep) {
  const u32 steps = amount / perStep;
  if (steps == 0 || !StepsDenied(x.engine, x.budget, steps)) return 0;
  return StepFailure(x.engine, x.in->line);
}

// The steps a loop turn's instructions take beyond its frame switch (SCRIPT_STEP_INSTRUCTIONS),
// as an entry into the block does (Push); true when they are refused.
[[gnu::always_inline]] inline bool TurnDenied(const ScriptEngine* engine, u32* budget, const ScriptBlock* block) {
  return block->code.count >= SCRIPT_STEP_INSTRUCTIONS &&
         StepsDenied(engine, budget, block->code.count / SCRIPT_STEP_INSTRUCTIONS);
}

// ---- Operands -----------------------------------------------------------------------------------

inline ScriptValue* SlotAt(ScriptSlotTable* table, u32 position) {
  return position < table->slots.count ? &table->slots.items[position] : nullptr;
}

// The globals slot of the top-level variable at that index of the function's instance.
ScriptValue* GlobalSlot(Exec& x, ScriptFunctionRecord* owner, u32 index, ScriptSlotTable** table) {
  ScriptInstance* instance = owner->instance;
  ScriptFunctionRecord* root = &instance->root;
  if (index >= root->variables.count) return nullptr;
  ScriptVariable* variable = root->variables[index];
  ScriptSlotTable* globals = &instance->globals;
  *table = globals;
  ScriptValue* slot = SlotAt(globals, variable->cacheIndex);
  if (slot && slot->variable == variable) return slot;
  for (u32 i = 0; i < globals->slots.count; ++i) {
    const ScriptVariable* v = globals->slots[i].variable;
    if (v == variable || (v && v->name && variable->name && v->nameHash == variable->nameHash &&
                          std::strcmp(v->name, variable->name) == 0)) {
      variable->cacheIndex = i;
      return &globals->slots[i];
    }
  }
  (void)x;
  return nullptr;
}

// The slot an external reference (variable of the running function) stands for.
ScriptValue* ExportedSlot(Exec& x, ScriptVariable* variable, ScriptSlotTable** table) {
  ScriptEngine* engine = x.engine;
  if (variable->cacheInstance < engine->instances.count) {
    ScriptInstance* owner = engine->instances[variable->cacheInstance];
    if (owner && owner->generation == variable->cacheGeneration) {
      ScriptValue* slot = SlotAt(&owner->globals, variable->cacheIndex);
      if (slot && slot->variable == variable->cacheVariable) {
        *table = &owner->globals;
        return slot;
      }
    }
  }
  ScriptInstance* owner;
  u32 position;
  if (!ScriptFindParentGlobal(variable->function->instance, variable->name, variable->nameHash, &owner, &position)) {
    return nullptr;
  }
  variable->cacheInstance = owner->index;
  variable->cacheGeneration = owner->generation;
  variable->cacheIndex = position;
  variable->cacheVariable = owner->globals.slots[position].variable;
  *table = &owner->globals;
  return &owner->globals.slots[position];
}

// The body frame of the running function (the frame its blocks share a table with).
ScriptFrame* BodyFrame(ScriptFrame* frame) {
  while (frame && frame->block != &frame->function->body) frame = frame->parent;
  return frame;
}

// Follows references from the slot (in table) to a plain slot; null with the error set.
ScriptValue* Resolve(Exec& x, ScriptSlotTable* table, ScriptValue* slot) {
  for (u32 hop = 0; slot && hop < kReferenceHops; ++hop) {
    switch (slot->type) {
      case SCRIPT_COMMAND:
        slot = SlotAt(table, slot->value);
        break;
      case SCRIPT_POINTER: {
        ScriptValue* global = GlobalSlot(x, x.function, slot->value, &table);
        if (!global) {
          const ScriptVariable* v = slot->variable;
          MissingVariable(x, v ? v->name : nullptr);
          return nullptr;
        }
        slot = global;
        break;
      }
      case SCRIPT_EXTERN: {
        ScriptFrame* body = BodyFrame(x.frame);
        if (!body || !body->parent || !body->parent->table) {
          InvalidOperand(x);
          return nullptr;
        }
        table = body->parent->table;
        slot = SlotAt(table, slot->value);
        break;
      }
      case SCRIPT_EXPORTED: {
        if (slot->value >= x.function->variables.count) {
          InvalidOperand(x);
          return nullptr;
        }
        ScriptVariable* variable = x.function->variables[slot->value];
        ScriptValue* exported = ExportedSlot(x, variable, &table);
        if (!exported) {
          MissingVariable(x, variable->name);
          return nullptr;
        }
        slot = exported;
        break;
      }
      default:
        return slot;
    }
  }
  InvalidOperand(x);
  return nullptr;
}

// The plain slot at that position of table (the running frame's), references followed.
inline ScriptValue* Left(Exec& x, ScriptSlotTable* table, u32 position) {
  ScriptValue* slot = SlotAt(table, position);
  if (!slot) {
    InvalidOperand(x);
    return nullptr;
  }
  if (slot->type < SCRIPT_POINTER) return slot;
  // A reference to a plain slot of the same table (a result or an argument in place) is the
  // common case: followed here without the general walk.
  if (slot->type == SCRIPT_COMMAND) {
    ScriptValue* target = SlotAt(table, slot->value);
    if (target && target->type < SCRIPT_POINTER) return target;
  }
  return Resolve(x, table, slot);
}

inline ScriptValue* Left(Exec& x, u32 position) { return Left(x, x.frame->table, position); }

inline bool Right(Exec& x, ScriptSlotTable* table, u32 position, RValue* out) {
  if (position == kNone) position = table->slots.count - 1;
  ScriptValue* slot = Left(x, table, position);
  if (!slot) return false;
  const ScriptVariable* v = slot->variable;
  if (v && v->constType) {
    *out = RValue{v->constType, v->constValue, v->constString};
  } else {
    *out = RValue{slot->type, slot->value, slot->type == SCRIPT_STRING ? slot->string : nullptr};
  }
  return true;
}

i32 OutOfMemory(Exec& x) { return ScriptStatus(x.engine, ERR_OUT_OF_MEMORY); }

// Replaces left's string by a copy of the length bytes of text (null: a null string).
i32 SetString(Exec& x, ScriptValue* left, const char* text, u32 length) {
  if (const i32 status = Charge(x, length, SCRIPT_STEP_BYTES)) return status;
  char* copy = nullptr;
  if (text && !(copy = ScriptNewString(text, length))) return OutOfMemory(x);
  if (left->type == SCRIPT_STRING) UTILS_FREE(left->string);
  left->type = SCRIPT_STRING;
  left->value = copy ? length : 0;
  left->string = copy;
  return 0;
}

i32 Assign(Exec& x, ScriptValue* left, const RValue& right) {
  const u8 l = left->type;
  if (right.type == SCRIPT_STRING && (l == SCRIPT_UNKNOWN || l == SCRIPT_STRING)) {
    return SetString(x, left, right.string, right.value);
  }
  if ((right.type == SCRIPT_ULONG || right.type == SCRIPT_FLOAT) && l != SCRIPT_STRING && l <= SCRIPT_FLOAT) {
    if (l == SCRIPT_FLOAT && right.type == SCRIPT_ULONG) {
      left->value = ScriptFloatToULong(static_cast<f32>(right.value));
    } else {
      left->type = right.type;
      left->value = right.value;
    }
    return 0;
  }
  return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported initialisation from \"%s\" to \"%s\"",
                    x.in->line, TypeName(right.type), TypeName(l));
}

// Appends length bytes of text (not null) to left's string (null reads as empty). A join costs
// what it appends: the string's length is known and its block grows by doubling
// (ScriptStringRoom), so most joins write in place. The sum is held to SCRIPT_STRING_MAX, so a
// string doubled in a loop fails early instead of taking gigabytes.
i32 Append(Exec& x, ScriptValue* left, const char* text, u32 length) {
  const u32 have = left->string ? left->value : 0;
  if (static_cast<u64>(have) + length > SCRIPT_STRING_MAX) {
    return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED,
                      u"ERROR LINE %02d: Unsupported operation string longer than %d bytes", x.in->line,
                      SCRIPT_STRING_MAX);
  }
  if (const i32 status = Charge(x, length, SCRIPT_STEP_BYTES)) return status;
  const u32 total = have + length;
  char* string = left->string;
  if (!string || ScriptStringRoom(total) != ScriptStringRoom(have)) {
    // A larger block; the old one is freed last, as the text may be the string itself.
    char* grown = static_cast<char*>(UTILS_ALLOC(ScriptStringRoom(total)));
    if (!grown) return OutOfMemory(x);
    if (have) std::memcpy(grown, string, have);
    std::memcpy(grown + have, text, length);
    UTILS_FREE(string);
    string = grown;
  } else {
    // (The string itself appended lands past its end.)
    std::memcpy(string + have, text, length);
  }
  string[total] = 0;
  left->string = string;
  left->value = total;
  return 0;
}

i32 Arithmetic(Exec& x, u32 op, ScriptValue* left, const RValue& right) {
  static const wchar* const kSymbols[] = {u"*", u"/", u"+", u"-"};
  const u8 l = left->type;
  const u8 r = right.type;
  const bool numbers = (l == SCRIPT_ULONG || l == SCRIPT_FLOAT) && (r == SCRIPT_ULONG || r == SCRIPT_FLOAT);
  if (numbers) {
    u8 type;
    u32 value;
    if (!ScriptNumberArithmetic(op, l, left->value, r, right.value, &type, &value)) {
      return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation division by zero",
                        x.in->line);
    }
    left->type = type;
    left->value = value;
    return 0;
  }
  if (l == SCRIPT_UNKNOWN && op == OP_ADD && r >= SCRIPT_ULONG && r <= SCRIPT_STRING) return Assign(x, left, right);
  if (l == SCRIPT_UNKNOWN && op == OP_SUB && r == SCRIPT_FLOAT) {
    left->type = SCRIPT_FLOAT;
    left->value = right.value ^ 0x80000000u;
    return 0;
  }
  if (l == SCRIPT_STRING && op == OP_ADD && r >= SCRIPT_ULONG && r <= SCRIPT_STRING) {
    char number[64];
    const char* text = number;
    u32 length;
    if (r == SCRIPT_ULONG) {
      length = static_cast<u32>(UtilsSprintfA(number, "%d", static_cast<i32>(right.value)));
    } else if (r == SCRIPT_FLOAT) {
      length = static_cast<u32>(UtilsSprintfA(number, "%f", static_cast<f64>(ScriptULongToFloat(right.value))));
    } else {
      text = right.string ? right.string : "";
      length = right.string ? right.value : 0;
    }
    return Append(x, left, text, length);
  }
  return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation \"%s\" %s \"%s\"",
                    x.in->line, TypeName(r), kSymbols[op - OP_MUL], TypeName(l));
}

i32 Compare(Exec& x, u32 op, ScriptValue* left, const RValue& right) {
  static const wchar* const kSymbols[] = {u"==", u"!=", u"<", u"<=", u">", u">=", u"&&", u"||"};
  const u8 l = left->type;
  const u8 r = right.type;
  bool result = false;
  if (l == r && l == SCRIPT_STRING && (op == OP_EQ || op == OP_NE)) {
    // Texts of two lengths differ: only texts of one length are read, at the cost of reading them.
    const u32 length = left->string ? left->value : 0;
    bool equal = length == (right.string ? right.value : 0);
    if (equal && length) {
      if (const i32 status = Charge(x, length, SCRIPT_STEP_BYTES)) return status;
      equal = std::memcmp(left->string, right.string, length) == 0;
    }
    result = op == OP_EQ ? equal : !equal;
    UTILS_FREE(left->string);
    left->string = nullptr;
    left->type = SCRIPT_ULONG;
  } else if (l != r || !ScriptNumberCompare(op, l, left->value, right.value, &result)) {
    return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation \"%s\" %s \"%s\"",
                      x.in->line, TypeName(r), kSymbols[op - OP_EQ], TypeName(l));
  }
  left->value = result ? 1 : 0;
  return 0;
}

// Zero test of OP_LEAVEZERO and OP_JUMPZERO: 1 zero, 0 not zero, negative on error.
inline i32 IsZero(Exec& x, const ScriptValue* slot) {
  if (slot->type == SCRIPT_ULONG) return slot->value == 0;
  // -0.0 is zero too.
  if (slot->type == SCRIPT_FLOAT) return ScriptULongToFloat(slot->value) == 0.0f;
  return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation is_zero on \"%s\"",
                    x.in->line, TypeName(slot->type));
}

i32 Declare(Exec& x) {
  ScriptFunctionRecord* fn = x.function;
  if (x.in->a >= fn->variables.count) return InvalidOperand(x);
  ScriptVariable* variable = fn->variables[x.in->a];
  ScriptSlotTable* table = x.frame->table;
  const bool root = !fn->enclosing;
  ScriptValue* hinted = SlotAt(table, x.in->b);
  if (hinted && hinted->variable == variable && hinted->type < SCRIPT_COMMAND) return 0;
  if (x.in->b != table->slots.count) {
    for (u32 i = table->slots.count; i-- > 0;) {
      if (table->slots[i].variable == variable && table->slots[i].type < SCRIPT_COMMAND) return 0;
    }
  }
  ScriptValue slot{};
  if (variable->flags & SCRIPT_VAR_GLOBAL) {
    ScriptFunctionRecord* top = &fn->instance->root;
    u32 index = variable->cacheIndex;
    if (index >= top->variables.count || top->variables[index]->nameHash != variable->nameHash) {
      const ScriptVariable* global = ScriptFindVariable(top, variable->name, variable->nameHash,
                                                        SCRIPT_VAR_DECLARED | SCRIPT_VAR_EXPORTED);
      if (!global) return MissingVariable(x, variable->name);
      index = variable->cacheIndex = global->index;
    }
    slot.type = SCRIPT_POINTER;
    slot.value = index;
    slot.variable = variable;
  } else if (variable->flags & SCRIPT_VAR_EXTERNAL) {
    ScriptSlotTable* owner;
    if (!ExportedSlot(x, variable, &owner)) return MissingVariable(x, variable->name);
    slot.type = SCRIPT_EXPORTED;
    slot.value = x.in->a;
  } else {
    slot.variable = variable;
  }
  if (root) variable->cacheIndex = table->slots.count;
  return table->slots.Push(slot) ? 0 : OutOfMemory(x);
}

i32 Bind(Exec& x) {
  ScriptSlotTable* table = x.frame->table;
  ScriptValue* slot = SlotAt(table, x.in->a);
  if (!slot) return InvalidOperand(x);
  ScriptFrame* caller = x.frame->parent;
  if (slot->type != SCRIPT_UNKNOWN || !caller || !caller->table) return 0;
  const char* name = x.function->name;
  const u32 number = x.in->b;
  ScriptSlotTable* callerTable = caller->table;
  for (u32 i = callerTable->slots.count; i-- > 0;) {
    ScriptVariable* v = callerTable->slots[i].variable;
    if (!v || !(v->flags & SCRIPT_VAR_CALL) || !ScriptIsCallSlot(v, name, number)) continue;
    if (number == 0) {
      slot->type = SCRIPT_EXTERN;
      slot->value = i;
      return 0;
    }
    Exec callerExec{x.engine, x.instance, caller, caller->function, x.in, x.budget};
    ScriptValue* source = Left(callerExec, i);
    if (!source) return static_cast<i32>(x.engine->lastStatus);
    const RValue value{source->type, source->value, source->type == SCRIPT_STRING ? source->string : nullptr};
    return Assign(x, slot, value);
  }
  if (number == 0) return 0;
  char slotName[300];
  ScriptFormatSlotName(slotName, sizeof(slotName), name, number);
  ScriptFail(x.engine, ERR_FAILED, u"ERROR LINE %02d: The specified variable is missing: \"%S\"", x.in->line, slotName);
  return ERR_FAILED;
}

// A failed host call becomes the engine's last status, with a text that names the function
// and why: a string argument the trampoline could not read (the member did not run), or the
// member's own answer.
i32 HostFailed(Exec& x, ScriptFunctionRecord* record, const ScriptHostFunction* host, i32 status) {
  const char* name = record->name ? record->name : "(null)";
  const u32 count = host->typeWord >> 28;
  for (u32 i = 1; i <= count && i <= SCRIPT_HOST_ARGS_MAX; ++i) {
    const u32 nibble = (host->typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble == SCRIPT_TYPE_STRING &&
        !ScriptGetArgString(x.engine, x.instance, record, x.frame, i)) {
      return ScriptFail(x.engine, status, u"ERROR LINE %02d: The function \"%S\" has no string for argument %d",
                        x.in->line, name, i);
    }
  }
  return ScriptFail(x.engine, status, u"ERROR LINE %02d: The function \"%S\" failed (0x%08X)", x.in->line, name,
                    static_cast<u32>(status));
}

// The caller's call slot of that number for the function: the first from the top of the table.
inline ScriptValue* CallSlot(ScriptSlotTable* table, const char* name, u32 number) {
  for (u32 i = table->slots.count; i-- > 0;) {
    ScriptValue* slot = &table->slots.items[i];
    ScriptVariable* v = slot->variable;
    if (v && (v->flags & SCRIPT_VAR_CALL) && ScriptIsCallSlot(v, name, number)) return slot;
  }
  return nullptr;
}

// What the object and manager trampolines do (ScriptHost.h), in place: the arguments by the
// type word, the member, its result.
i32 CallMember(Exec& x, ScriptInstance* owner, ScriptFunctionRecord* record, const ScriptHostFunction* host,
               ScriptValue* result) {
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  const u32 typeWord = host->typeWord;
  u32 argc = typeWord >> 28;
  if (argc > SCRIPT_HOST_ARGS_MAX) argc = SCRIPT_HOST_ARGS_MAX;
  ScriptSlotTable* table = x.frame->table;
  for (u32 i = 1; i <= argc; ++i) {
    const u32 nibble = (typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble != SCRIPT_TYPE_ULONG && nibble != SCRIPT_TYPE_FLOAT && nibble != SCRIPT_TYPE_STRING) continue;
    const ScriptValue* slot = record->name ? CallSlot(table, record->name, i) : nullptr;
    if (nibble == SCRIPT_TYPE_STRING) {
      if (!slot || slot->type != SCRIPT_STRING || !slot->string) return ERR_FAILED;
      args[i - 1] = ScriptWordFromString(slot->string);
    } else {
      const u8 type = nibble == SCRIPT_TYPE_ULONG ? SCRIPT_ULONG : SCRIPT_FLOAT;
      args[i - 1] = slot && slot->type == type ? slot->value : 0;
    }
  }
  ScriptHostCall call{x.frame->callRecord, args, argc, owner, x.engine, record, x.frame, ScriptValue{}};
  const i32 status = host->member ? host->member(ScriptHostContext(owner, host), &call) : ERR_FAILED;
  *result = call.result;
  return status;
}

// Takes the steps of the string arguments a host function is about to be handed: it may read
// each of them whole, token by token (SCRIPT_HOST_STEP_BYTES).
inline i32 ChargeHostStrings(Exec& x, ScriptFunctionRecord* record, const ScriptHostFunction* host) {
  // (A STRING nibble is the only one with bit 2.)
  if (!(host->typeWord & 0x04444444u)) return 0;
  u32 bytes = 0;
  const u32 count = host->typeWord >> 28;
  for (u32 i = 1; i <= count && i <= SCRIPT_HOST_ARGS_MAX; ++i) {
    const u32 nibble = (host->typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble != SCRIPT_TYPE_STRING) continue;
    const ScriptValue* slot = record->name ? CallSlot(x.frame->table, record->name, i) : nullptr;
    if (slot && slot->type == SCRIPT_STRING && slot->string) bytes += slot->value;
  }
  return Charge(x, bytes, SCRIPT_HOST_STEP_BYTES);
}

i32 CallHost(Exec& x) {
  ScriptInstance* owner = x.function->instance;
  const u32 a = x.in->a, b = x.in->b;
  if (a >= owner->root.functions.count || b >= owner->hosts.count || owner->root.functions[a]->hostIndex != b) {
    return InvalidOperand(x);
  }
  ScriptFunctionRecord* record = owner->root.functions[a];
  ScriptHostFunction* host = owner->hosts[b];
  if (const i32 charged = ChargeHostStrings(x, record, host)) return charged;
  ScriptValue result{};
  const i32 status = host->trampoline == ScriptCallObjectFunction || host->trampoline == ScriptCallManagerFunction
                         ? CallMember(x, owner, record, host, &result)
                         : host->trampoline(x.engine, owner, record, x.frame, x.frame->callRecord, host->typeWord,
                                            ScriptHostContext(owner, host), host->member, host->extra, &result);
  if (status != SCRIPT_DONE) {
    ScriptReleaseValue(&result);
    if (status == SCRIPT_DONE_NOVALUE || status >= 0) return 0;
    return status == SCRIPT_SUSPEND ? status : HostFailed(x, record, host, status);
  }
  // The host copied the string it answers.
  if (const i32 charged = result.type == SCRIPT_STRING ? Charge(x, result.value, SCRIPT_STEP_BYTES) : 0) {
    ScriptReleaseValue(&result);
    return charged;
  }
  if (ScriptValue* slot = CallSlot(x.frame->table, record->name, 0)) {  // the member may have grown the table
    ScriptVariable* keep = slot->variable;
    ScriptReleaseValue(slot);
    if (result.type == SCRIPT_UNKNOWN) result = ScriptValue{SCRIPT_ULONG, 1, nullptr, nullptr};
    *slot = result;
    slot->variable = keep;
    return 0;
  }
  ScriptReleaseValue(&result);
  return ScriptStatus(x.engine, ERR_FAILED);
}

// The function a call record stands for: itself, or the function its name reaches.
ScriptFunctionRecord* Callee(Exec& x, ScriptFunctionRecord* record) {
  ScriptEngine* engine = x.engine;
  if (record->flags & SCRIPT_FN_RESOLVED) {
    if (!record->cacheTarget) {
      record->cacheTarget = ScriptFindVisibleFunction(x.function, record->name, record->nameHash, SCRIPT_FN_DECLARED);
    }
    return record->cacheTarget;
  }
  if (!(record->flags & SCRIPT_FN_PARENT)) return record;
  if (record->cacheTarget && record->cacheInstance < engine->instances.count) {
    const ScriptInstance* owner = engine->instances[record->cacheInstance];
    if (owner && owner->generation == record->cacheGeneration) return record->cacheTarget;
  }
  ScriptInstance* owner = x.function->instance;
  ScriptFunctionRecord* found = ScriptFindVisibleFunction(x.function, record->name, record->nameHash, SCRIPT_FN_EXPORTED);
  if (!found) found = ScriptFindParentFunction(x.function->instance, record->name, record->nameHash, &owner);
  if (!found) return nullptr;
  record->cacheTarget = found;
  record->cacheInstance = owner->index;
  record->cacheGeneration = owner->generation;
  return found;
}

// Pushes the frame of a block or a called body, which takes the steps of its instructions.
i32 Push(Exec& x, ScriptFunctionRecord* function, ScriptBlock* block, ScriptSlotTable* shared) {
  if (x.frame->depth + 1 >= SCRIPT_FRAME_DEPTH_MAX) {
    return ScriptFail(x.engine, SCRIPT_ERR_UNSUPPORTED,
                      u"ERROR LINE %02d: Calls and blocks nested deeper than %d levels", x.in->line,
                      SCRIPT_FRAME_DEPTH_MAX);
  }
  if (const i32 charged = Charge(x, block->code.count, SCRIPT_STEP_INSTRUCTIONS)) return charged;
  if (!ScriptNewFrame(x.instance, function, block, x.frame, shared)) return OutOfMemory(x);
  ++x.frame->pc;
  return SCRIPT_CALL;
}

i32 CallScript(Exec& x) {
  if (x.in->a >= x.function->functions.count) return InvalidOperand(x);
  ScriptFunctionRecord* record = x.function->functions[x.in->a];
  ScriptFunctionRecord* callee = Callee(x, record);
  if (!callee || callee->hostIndex != kNone) {
    ScriptFail(x.engine, ERR_FAILED, u"ERROR LINE %02d: The specified function is missing: \"%S\"", x.in->line,
               record->name ? record->name : "(null)");
    return ERR_FAILED;
  }
  return Push(x, callee, &callee->body, nullptr);
}

bool IsLoopFrame(const ScriptFrame* frame) {
  return frame->block != &frame->function->body &&
         (frame->block->kind == SCRIPT_BLOCK_FOR || frame->block->kind == SCRIPT_BLOCK_WHILE);
}
bool IsBodyFrame(const ScriptFrame* frame) { return frame->block == &frame->function->body; }

void CutToEntry(ScriptFrame* frame) {
  ScriptSlotTable* table = frame->table;
  if (table->slots.count > frame->block->entryCount) ScriptTableCut(table, table->slots.count - frame->block->entryCount);
}

bool IsElseBlock(const ScriptFunctionRecord* fn, const ScriptInstruction& in) {
  return in.opcode == OP_ENTER && in.b < fn->blocks.count &&
         (fn->blocks[in.b]->kind == SCRIPT_BLOCK_ELSE_IF || fn->blocks[in.b]->kind == SCRIPT_BLOCK_ELSE);
}

// Removes the top n slots (strings freed), as OP_POP does.
inline void PopSlots(ScriptArray<ScriptValue>& slots, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    ScriptValue& slot = slots.items[--slots.count];
    if (slot.type == SCRIPT_STRING) UTILS_FREE(slot.string);
    slot = ScriptValue{};
  }
}

// An operand of a fused statement; false when it is not a plain ULONG or FLOAT.
[[gnu::always_inline]] inline bool PlanOperand(const ScriptValue* slots, const ScriptPlanStep& step, u8* type, u32* value) {
  if (step.literal) {
    *type = step.type;
    *value = step.value;
    return true;
  }
  const ScriptValue& slot = slots[step.value];
  if (slot.type != SCRIPT_ULONG && slot.type != SCRIPT_FLOAT) return false;
  *type = slot.type;
  *value = slot.value;
  return true;
}

// The further steps of a fused statement applied to the value in type and value; false when a
// step needs the handling of the statement's own instructions.
[[gnu::always_inline]] inline bool PlanApply(const ScriptValue* slots, const ScriptPlanStep* steps, u32 count, u8* type,
                                             u32* value) {
  for (u32 i = 0; i < count; ++i) {
    u8 rightType;
    u32 rightValue;
    if (!PlanOperand(slots, steps[i], &rightType, &rightValue)) return false;
    const u32 op = steps[i].op;
    if (op <= OP_SUB) {
      if (!ScriptNumberArithmetic(op, *type, *value, rightType, rightValue, type, value)) return false;
    } else {
      bool compared;
      if (rightType != *type || !ScriptNumberCompare(op, *type, *value, rightValue, &compared)) return false;
      *value = compared ? 1 : 0;
    }
  }
  return true;
}

// The value a fused statement computes (what its temporary would hold), or false when a step
// needs the handling of the statement's own instructions. Inlined into each handler: a call
// here costs as much as the statement's work.
[[gnu::always_inline]] inline bool PlanValue(const ScriptValue* slots, const ScriptPlanStep* steps, u32 count, u8* type,
                                             u32* value) {
  return PlanOperand(slots, steps[0], type, value) && PlanApply(slots, steps + 1, count - 1, type, value);
}

// A function body's result and parameter slots pushed unassigned and bound as OP_BIND binds
// them: the result to the caller's result slot, a parameter to a copy of the caller's argument.
// Done only when the caller's arguments are plain numbers; everything is found before the
// first slot is pushed (false: nothing changed). Out of line, so that the handlers' registers
// stay the loop's.
[[gnu::noinline]] bool BindParameters(ScriptFrame* frame, const ScriptFunctionRecord* function,
                                      ScriptVariable* const* variables, const ScriptPlanFused& fused) {
  ScriptArray<ScriptValue>& slots = frame->table->slots;
  ScriptFrame* caller = frame->parent;
  const u32 count = fused.count < SCRIPT_PLAN_STEPS_MAX ? fused.count : SCRIPT_PLAN_STEPS_MAX;
  if (!caller || !caller->table || slots.count + count > slots.capacity) return false;
  ScriptSlotTable* callerTable = caller->table;
  ScriptValue bound[SCRIPT_PLAN_STEPS_MAX];
  for (u32 i = 0; i < count; ++i) {
    const u32 number = fused.steps[i].op;
    const ScriptValue* source = CallSlot(callerTable, function->name, number);
    bound[i] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[fused.steps[i].value]};
    if (number == 0) {
      if (source) {
        bound[i].type = SCRIPT_EXTERN;
        bound[i].value = static_cast<u32>(source - callerTable->slots.items);
      }
    } else if (source && (source->type == SCRIPT_ULONG || source->type == SCRIPT_FLOAT)) {
      bound[i].type = source->type;
      bound[i].value = source->value;
    } else {
      return false;
    }
  }
  for (u32 i = 0; i < count; ++i) slots.items[slots.count++] = bound[i];
  return true;
}

// Whether the block (entered from frame, in a plan) would be left by its first instruction, a
// condition that is zero. Then entering and leaving it is done here without running it: the
// frame it would take from the list of released frames is left as the entry and the release
// would leave it, and both take their step of the budget. false (nothing changed) whenever
// the entry could go otherwise: no condition fused first, no released frame to take, the depth
// limit or the end of the budget close by, the run asked to stop (the entry's step refuses it),
// a block long enough for its entry to take steps of its own (Push takes them).
bool LeftAtOnce(ScriptEngine* engine, ScriptInstance* instance, ScriptFrame* frame, ScriptBlock* block, u32* budget) {
  const ScriptBlockPlan* plan = block->planState == 1 && PlanOfBlock(block)->sourceCount == block->code.count ? PlanOfBlock(block)
                                                                                                     : nullptr;
  if (!plan || plan->code.count == 0 || block->code.count >= SCRIPT_STEP_INSTRUCTIONS ||
      plan->code.items[0].opcode != SCRIPT_PLAN_TEST || !ScriptPlanFits(plan, block, frame->table) ||
      frame->depth + 1 >= SCRIPT_FRAME_DEPTH_MAX || (engine->runBudget && *budget < 2) ||
      (engine->stopFlag && *engine->stopFlag) || instance->freeFrames.count == 0) {
    return false;
  }
  const ScriptPlanFused& test = plan->fused.items[plan->code.items[0].a];
  u8 type;
  u32 value;
  if (!PlanValue(frame->table->slots.items, test.steps, test.count, &type, &value) ||
      (type == SCRIPT_ULONG ? value != 0 : ScriptBitsToFloat(value) != 0.0f)) {
    return false;
  }
  ScriptFrame* spare = instance->frames.items[instance->freeFrames.items[instance->freeFrames.count - 1]];
  spare->callRecord = frame->callRecord;
  spare->depth = frame->depth + 1;
  if (engine->runBudget) *budget -= 2;
  return true;
}

}  // namespace

// Handlers end by jumping straight to the next instruction's handler (one indirect jump per
// handler, which the processor predicts far better than one shared jump), or leave through
// stop with the result.
#define KEST_DISPATCH()                                             \
  do {                                                              \
    if (pc >= count) goto end;                                      \
    in = &code[pc];                                                 \
    x.in = in;                                                      \
    goto* kHandlers[in->opcode < SCRIPT_PLAN_OPCODES ? in->opcode : OP_COUNT]; \
  } while (0)
#define KEST_NEXT()  \
  do {               \
    ++pc;            \
    KEST_DISPATCH(); \
  } while (0)
#define KEST_STOP(value) \
  do {                   \
    result = (value);    \
    goto stop;           \
  } while (0)
// Runs the block's plan when the table fits it (the run is at the block's start).
#define KEST_USE_PLAN()                                \
  do {                                                 \
    code = block->code.items;                          \
    count = block->code.count;                         \
    map = nullptr;                                     \
    plan = ScriptPlanOf(x.function, block, table);     \
    if (plan && ScriptPlanFits(plan, block, table)) {  \
      code = plan->code.items;                         \
      count = plan->code.count;                        \
      map = plan->pcs.items;                           \
    }                                                  \
  } while (0)
// Goes on with the block's own code from the same instruction (before anything that leaves
// the run or lets other code see the frame).
#define KEST_LEAVE_PLAN()             \
  do {                                \
    if (map) {                        \
      pc = map[pc];                   \
      code = block->code.items;       \
      count = block->code.count;      \
      map = nullptr;                  \
      in = &code[pc];                 \
      x.in = in;                      \
    }                                 \
  } while (0)
// A handler's status: negative stops the frame, anything else goes on.
#define KEST_CHECKED(expression)         \
  do {                                   \
    const i32 checked = (expression);    \
    if (checked < 0) KEST_STOP(checked); \
    KEST_NEXT();                         \
  } while (0)

// Loads the locals of the frame the run is in.
#define KEST_LOAD_FRAME()                                \
  do {                                                   \
    variables = frame->function->variables.items;        \
    variableCount = frame->function->variables.count;    \
    nested = frame->function->enclosing != nullptr;      \
    block = frame->block;                                \
    loop = IsLoopFrame(frame);                           \
    code = block->code.items;                            \
    count = block->code.count;                           \
    map = nullptr;                                       \
    plan = nullptr;                                      \
    table = frame->table;                                \
    pc = frame->pc;                                      \
  } while (0)
// Control statuses that stay inside the chain: the run moves to the frame the call loop would
// run next. Blocks and calls push their frame; a block that ends or is left, and a function that
// returns to a caller of the chain, are released. What the call loop alone does (the end of
// the call, a result for the host, break and continue) leaves the run with the status.
#define KEST_FOLLOW(target, skip) \
  do {                            \
    next = (target);              \
    skipElse = (skip);            \
    goto switched;                \
  } while (0)

i32 ScriptRunFrame(ScriptEngine* engine, ScriptInstance* instance, ScriptFrame** running, bool skipElse, u32* budget) {
#define KEST_HANDLER_LABEL(name, a, b, effect) &&L_##name,
  static const void* const kHandlers[SCRIPT_PLAN_OPCODES] = {KEST_OPCODES(KEST_HANDLER_LABEL) && L_INVALID,
                                                                 &&L_PLAN_SET, &&L_PLAN_TEST, &&L_PLAN_PUSH,
                                                                 &&L_PLAN_RESULT, &&L_PLAN_SLOTS, &&L_PLAN_PARAMETERS};
#undef KEST_HANDLER_LABEL
  ScriptFrame* frame = *running;
  Exec x{engine, instance, frame, frame->function, nullptr, budget};
  // What the running frame's code reads, in locals (loaded again when the run moves to another
  // frame): x's address is taken, so its fields are read again from memory after every call.
  ScriptVariable* const* variables;
  u32 variableCount;
  bool nested;
  ScriptBlock* block;
  bool loop;
  // The code the run reads: the block's, or its plan's (map: the block position of each of the
  // plan's instructions).
  const ScriptInstruction* code;
  u32 count;
  const u32* map;
  ScriptBlockPlan* plan;
  ScriptSlotTable* table;
  // The pc lives in a local whose address is never taken, so that it stays in a register; it is
  // written back before anything that may look at the frame (calls, block entries, host
  // functions) and at the one exit below.
  u32 pc;
  i32 result = 0;
  const ScriptInstruction* in = nullptr;
  RValue right;
  ScriptValue* left;
  ScriptFrame* next = nullptr;
  KEST_LOAD_FRAME();
  goto started;

  // The run moves to another frame of the chain (next), as the call loop would: one step of the
  // budget, then the following else blocks skipped when an if block ended (skipElse).
switched:
  frame = next;
  x.frame = frame;
  x.function = frame->function;
  KEST_LOAD_FRAME();
  if (StepDenied(engine, budget)) KEST_STOP(StepFailure(engine, StopLine(frame, pc)));
started:
  if (skipElse) {
    while (pc < count && IsElseBlock(x.function, code[pc])) ++pc;
  }
  if (pc == 0) {
    KEST_USE_PLAN();
  } else if (frame->planned) {
    // Back from a block or a call that the plan entered: on in the plan.
    frame->planned = 0;
    plan = ScriptPlanOf(x.function, block, table);
    const u32 at = plan ? ScriptPlanResumeAt(plan, pc, table) : kNone;
    if (at != kNone) {
      code = plan->code.items;
      count = plan->code.count;
      map = plan->pcs.items;
      pc = at;
    }
  }
  KEST_DISPATCH();

L_OP_REF:
  if (!(left = SlotAt(table, in->a))) KEST_STOP(InvalidOperand(x));
  ScriptReleaseValue(left);
  left->type = SCRIPT_COMMAND;
  left->value = in->b;
  KEST_NEXT();

L_OP_BIND:
  KEST_CHECKED(Bind(x));

L_OP_DECLARE: {
  // Most declarations find the variable's slot where the compiler put it, or add a plain local
  // on top; everything else takes the full rule.
  if (in->a < variableCount) {
    ScriptVariable* variable = variables[in->a];
    ScriptArray<ScriptValue>& slots = table->slots;
    if (in->b < slots.count) {
      const ScriptValue& hinted = slots.items[in->b];
      if (hinted.variable == variable && hinted.type < SCRIPT_COMMAND) KEST_NEXT();
    } else if (in->b == slots.count && slots.count < slots.capacity && nested &&
               !(variable->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL))) {
      slots.items[slots.count++] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variable};
      KEST_NEXT();
    }
  }
  KEST_CHECKED(Declare(x));
}

L_OP_POP: {
  ScriptArray<ScriptValue>& slots = table->slots;
  if (slots.count < in->a) KEST_STOP(ScriptStatus(engine, SCRIPT_ERR_POP));
  for (u32 i = 0; i < in->a; ++i) {
    ScriptValue& slot = slots.items[--slots.count];
    if (slot.type == SCRIPT_STRING) UTILS_FREE(slot.string);
    slot = ScriptValue{};
  }
  KEST_NEXT();
}

L_OP_ASSIGN:
  if (!Right(x, table, in->b, &right) || !(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  if ((right.type == SCRIPT_ULONG || right.type == SCRIPT_FLOAT) &&
      (left->type == right.type || left->type == SCRIPT_UNKNOWN)) {
    left->type = right.type;
    left->value = right.value;
    KEST_NEXT();
  }
  KEST_CHECKED(Assign(x, left, right));

L_OP_LONG:
  if (!(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  if (left->type == SCRIPT_STRING) UTILS_FREE(left->string);
  left->string = nullptr;
  left->type = SCRIPT_ULONG;
  left->value = in->b;
  KEST_NEXT();

L_OP_NOT:
  if (!(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  if (left->type != SCRIPT_ULONG) {
    KEST_STOP(ScriptFail(engine, SCRIPT_ERR_UNSUPPORTED, u"ERROR LINE %02d: Unsupported operation \"!\" on a non-integer",
                         in->line));
  }
  left->value = left->value == 0;
  KEST_NEXT();

L_OP_MUL:
L_OP_DIV:
L_OP_ADD:
L_OP_SUB:
  if (!Right(x, table, in->b, &right) || !(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  if (left->type == SCRIPT_ULONG && right.type == SCRIPT_ULONG && in->opcode != OP_DIV) {
    left->value = in->opcode == OP_ADD   ? left->value + right.value
                  : in->opcode == OP_SUB ? left->value - right.value
                                         : left->value * right.value;
    KEST_NEXT();
  }
  KEST_CHECKED(Arithmetic(x, in->opcode, left, right));

L_OP_EQ:
L_OP_NE:
L_OP_LT:
L_OP_LE:
L_OP_GT:
L_OP_GE:
L_OP_AND:
L_OP_OR:
  if (!Right(x, table, in->b, &right) || !(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  if (left->type == SCRIPT_ULONG && right.type == SCRIPT_ULONG) {
    bool compared;
    ScriptNumberCompare(in->opcode, SCRIPT_ULONG, left->value, right.value, &compared);
    left->value = compared ? 1 : 0;
    KEST_NEXT();
  }
  KEST_CHECKED(Compare(x, in->opcode, left, right));

L_OP_JUMPZERO: {
  if (!(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  const i32 zero = IsZero(x, left);
  if (zero == 1) {
    if (in->b > count) KEST_STOP(InvalidOperand(x));
    // A jump back runs the block's instructions again, as a loop turn does.
    if (in->b <= pc && TurnDenied(engine, budget, block)) KEST_STOP(StepFailure(engine, in->line));
    pc = in->b;
    KEST_STOP(SCRIPT_CALL);
  }
  KEST_CHECKED(zero);
}

L_OP_LEAVEZERO: {
  if (!(left = Left(x, table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus));
  const i32 zero = IsZero(x, left);
  if (zero == 1) goto leave;
  KEST_CHECKED(zero);
}

L_OP_CALLHOST: {
  const u32 at = map ? map[pc] : pc;
  const u32 slotCount = table->slots.count;
  frame->pc = at;
  const i32 status = CallHost(x);
  table = frame->table;
  // A host call that finished leaves the slots as they were: the plan goes on (in a function,
  // whose table no other run reaches).
  if (map && status >= 0 && nested && frame->pc == at && table->slots.count == slotCount) KEST_NEXT();
  map = nullptr;
  code = block->code.items;
  count = block->code.count;
  pc = frame->pc;
  KEST_CHECKED(status);
}

L_OP_CALLSCRIPT: {
  const bool planned = map && nested;
  KEST_LEAVE_PLAN();
  frame->pc = pc;
  const i32 status = CallScript(x);
  pc = frame->pc;
  if (status == SCRIPT_CALL) {
    frame->planned = planned;
    KEST_FOLLOW(ScriptInnermost(frame), false);
  }
  KEST_CHECKED(status);
}

L_OP_ENTER: {
  const bool planned = map && nested;
  if (planned && in->b < x.function->blocks.count &&
      LeftAtOnce(engine, instance, frame, x.function->blocks.items[in->b], budget)) {
    KEST_NEXT();
  }
  KEST_LEAVE_PLAN();
  if (in->b >= x.function->blocks.count) KEST_STOP(InvalidOperand(x));
  frame->pc = pc;
  const i32 status = Push(x, x.function, x.function->blocks[in->b], table);
  pc = frame->pc;
  if (status == SCRIPT_CALL) {
    frame->planned = planned;
    KEST_FOLLOW(ScriptInnermost(frame), false);
  }
  KEST_CHECKED(status);
}

L_OP_RETURN: {
  // Back to the caller when it is a frame of the chain: the returning function's frames are
  // released up to its body.
  ScriptFrame* body = frame;
  while (!IsBodyFrame(body) && body->parent) body = body->parent;
  ScriptFrame* caller = body->parent;
  if (!IsBodyFrame(body) || !caller) KEST_STOP(SCRIPT_RETURN);
  for (ScriptFrame* inner = frame; inner != caller;) {
    ScriptFrame* up = inner->parent;
    ScriptReleaseFrame(instance, inner);
    inner = up;
  }
  KEST_FOLLOW(caller, false);
}
L_OP_BREAK:
  KEST_STOP(SCRIPT_BREAK);
L_OP_CONTINUE:
  KEST_STOP(SCRIPT_CONTINUE);
L_INVALID:
  KEST_STOP(InvalidOperand(x));

// A fused statement: done here when its operands are plain numbers, else its own instructions
// run from its first.
L_PLAN_SET: {
  if (!map) KEST_STOP(InvalidOperand(x));
  const ScriptPlanFused& fused = plan->fused.items[in->a];
  ScriptValue* slots = table->slots.items;
  u8 type;
  u32 value;
  if (PlanValue(slots, fused.steps, fused.count, &type, &value)) {
    ScriptValue& target = slots[fused.target];
    if (target.type == SCRIPT_FLOAT && type == SCRIPT_ULONG) {
      target.value = ScriptFloatBits(static_cast<f32>(value));
      KEST_NEXT();
    }
    if (target.type <= SCRIPT_FLOAT) {
      target.type = type;
      target.value = value;
      KEST_NEXT();
    }
  }
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();
}

L_PLAN_PUSH: {
  if (!map) KEST_STOP(InvalidOperand(x));
  const ScriptPlanFused& fused = plan->fused.items[in->a];
  ScriptArray<ScriptValue>& slots = table->slots;
  u8 type;
  u32 value;
  if (slots.count < slots.capacity && PlanValue(slots.items, fused.steps, fused.count, &type, &value)) {
    slots.items[slots.count++] = ScriptValue{type, value, nullptr, fused.temp};
    KEST_NEXT();
  }
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();
}

L_PLAN_RESULT: {
  if (!map) KEST_STOP(InvalidOperand(x));
  const ScriptPlanFused& fused = plan->fused.items[in->a];
  ScriptArray<ScriptValue>& slots = table->slots;
  const u32 t = fused.slot;
  u8 type;
  u32 value;
  if (fused.reference) {
    // The slot the temporary leads to takes the result by the assignment rules (first step
    // reads the result) or is combined with it (first step reads the temporary).
    ScriptValue* into = slots.count == t + 2 + fused.arguments ? Left(x, table, t) : nullptr;
    // (A reference to a slot the call's pops remove is refused by the instructions.)
    const std::less<const ScriptValue*> before;
    if (into && !before(into, &slots.items[t + 1]) && before(into, slots.items + slots.count)) into = nullptr;
    if (into && into->type <= SCRIPT_FLOAT) {
      bool ok;
      if (fused.steps[0].value == t) {
        type = into->type;
        value = into->value;
        ok = (type == SCRIPT_ULONG || type == SCRIPT_FLOAT) &&
             PlanApply(slots.items, fused.steps + 1, fused.count - 1, &type, &value);
      } else {
        ok = PlanOperand(slots.items, fused.steps[0], &type, &value);
        if (ok && into->type == SCRIPT_FLOAT && type == SCRIPT_ULONG) {
          type = SCRIPT_FLOAT;
          value = ScriptFloatBits(static_cast<f32>(value));
        }
      }
      if (ok) {
        PopSlots(slots, fused.arguments + 1);
        into->type = type;
        into->value = value;
        KEST_NEXT();
      }
    }
    KEST_LEAVE_PLAN();
    KEST_DISPATCH();
  }
  // Everything is read and checked before the first slot is popped.
  if (slots.count == t + 2 + fused.arguments &&
      (fused.steps[0].value == t || slots.items[t].type == SCRIPT_UNKNOWN) &&
      PlanValue(slots.items, fused.steps, fused.count, &type, &value) &&
      (fused.tail != 0 || slots.items[fused.target].type <= SCRIPT_FLOAT)) {
    PopSlots(slots, fused.arguments + 1);
    ScriptValue& temp = slots.items[t];
    switch (fused.tail) {
      case 0: {
        ScriptValue& target = slots.items[fused.target];
        if (target.type == SCRIPT_FLOAT && type == SCRIPT_ULONG) {
          target.value = ScriptFloatBits(static_cast<f32>(value));
        } else {
          target.type = type;
          target.value = value;
        }
        PopSlots(slots, 2);
        KEST_NEXT();
      }
      case 1:
      case 2:
        temp.type = type;
        temp.value = value;
        if (type == SCRIPT_ULONG ? value == 0 : ScriptBitsToFloat(value) == 0.0f) goto leave;
        if (fused.tail == 1) PopSlots(slots, 1);
        KEST_NEXT();
      default:
        temp.type = type;
        temp.value = value;
        KEST_NEXT();
    }
  }
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();
}

L_PLAN_SLOTS: {
  if (!map) KEST_STOP(InvalidOperand(x));
  const ScriptPlanFused& fused = plan->fused.items[in->a];
  ScriptArray<ScriptValue>& slots = table->slots;
  if (slots.count + fused.count <= slots.capacity) {
    for (u32 i = 0; i < fused.count; ++i) {
      slots.items[slots.count++] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[fused.steps[i].value]};
    }
    KEST_NEXT();
  }
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();
}

L_PLAN_PARAMETERS:
  if (!map) KEST_STOP(InvalidOperand(x));
  if (BindParameters(frame, x.function, variables, plan->fused.items[in->a])) KEST_NEXT();
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();

L_PLAN_TEST: {
  if (!map) KEST_STOP(InvalidOperand(x));
  const ScriptPlanFused& fused = plan->fused.items[in->a];
  u8 type;
  u32 value;
  if (PlanValue(table->slots.items, fused.steps, fused.count, &type, &value)) {
    if (type == SCRIPT_ULONG ? value == 0 : ScriptBitsToFloat(value) == 0.0f) goto leave;
    if (!fused.temp) KEST_NEXT();
    ScriptArray<ScriptValue>& slots = table->slots;
    if (slots.count < slots.capacity) {
      slots.items[slots.count++] = ScriptValue{type, value, nullptr, fused.temp};
      KEST_NEXT();
    }
  }
  KEST_LEAVE_PLAN();
  KEST_DISPATCH();
}

end:
  // A loop turn starts over in place, as the call loop would: slots cut to the loop's entry,
  // pc 0, one step of the budget.
  if (loop) {
    if (map && plan->closed && table->slots.count == block->entryCount) {
      pc = 0;
      if (StepDenied(engine, budget) || TurnDenied(engine, budget, block)) {
        KEST_STOP(StepFailure(engine, StopLine(frame, 0)));
      }
      KEST_DISPATCH();
    }
    if (table->slots.count > block->entryCount) CutToEntry(frame);
    pc = 0;
    map = nullptr;
    if (StepDenied(engine, budget) || TurnDenied(engine, budget, block)) {
      KEST_STOP(StepFailure(engine, StopLine(frame, 0)));
    }
    KEST_USE_PLAN();
    KEST_DISPATCH();
  }
  // The end of a block or of a function called in the chain: released, and its parent runs on
  // (past its else blocks after an if block).
  if (frame->parent) {
    ScriptFrame* parent = frame->parent;
    const bool ifBlock = !IsBodyFrame(frame) && (block->kind == SCRIPT_BLOCK_IF || block->kind == SCRIPT_BLOCK_ELSE_IF);
    ScriptReleaseFrame(instance, frame);
    KEST_FOLLOW(parent, ifBlock);
  }
  goto stop;

leave:
  if (frame->parent) {
    ScriptFrame* parent = frame->parent;
    ScriptReleaseFrame(instance, frame);
    KEST_FOLLOW(parent, false);
  }
  KEST_STOP(SCRIPT_LEAVE);

stop:
  frame->pc = map ? map[pc] : pc;
  *running = frame;
  return result;
}

#undef KEST_CHECKED
#undef KEST_FOLLOW
#undef KEST_LOAD_FRAME
#undef KEST_LEAVE_PLAN
#undef KEST_USE_PLAN
#undef KEST_STOP
#undef KEST_NEXT
#undef KEST_DISPATCH

namespace {


// The suspended (or failed) run of the function started by a call by name.
ScriptFrame* FindRun(ScriptInstance* instance, const ScriptFunctionRecord* function) {
  for (u32 i = instance->frames.count; i-- > 0;) {
    ScriptFrame* frame = instance->frames[i];
    if (frame->table && frame->function == function && IsBodyFrame(frame) && !frame->parent) return frame;
  }
  return nullptr;
}

ScriptFunctionRecord* FindNamed(ScriptInstance* instance, const char* name) {
  return ScriptFindFunction(&instance->root, name, ScriptHashName(name), SCRIPT_FN_DECLARED);
}

// Puts the host's values into the top frame's slots of the function's first variables.
i32 BindArguments(ScriptEngine* engine, ScriptFrame* top, ScriptWord* args, u32 typeWord) {
  const ScriptFunctionRecord* fn = top->function;
  const u32 count = typeWord >> 28;
  for (u32 i = 0; i < count && i < fn->variables.count; ++i) {
    ScriptVariable* variable = fn->variables[i];
    ScriptSlotTable* table = top->table;
    ScriptValue* slot = nullptr;
    for (u32 s = 0; s < table->slots.count && !slot; ++s) {
      if (table->slots[s].variable == variable && table->slots[s].type < SCRIPT_COMMAND) slot = &table->slots[s];
    }
    if (!slot) {
      if (!table->slots.Push(ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variable})) return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
      slot = &table->slots[table->slots.count - 1];
    }
    const u32 nibble = (typeWord >> (4 * i)) & 0xF;
    if (nibble == SCRIPT_TYPE_ULONG || nibble == SCRIPT_TYPE_FLOAT) {
      ScriptReleaseValue(slot);
      slot->variable = variable;
      slot->type = nibble == SCRIPT_TYPE_ULONG ? SCRIPT_ULONG : SCRIPT_FLOAT;
      slot->value = static_cast<u32>(args[i]);
    } else if (nibble == SCRIPT_TYPE_STRING) {
      char* copy;
      u32 length;
      if (!ScriptCopyHostString(ScriptWordString(args[i]), &copy, &length)) {
        return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
      }
      ScriptReleaseValue(slot);
      slot->variable = variable;
      slot->type = SCRIPT_STRING;
      slot->value = length;
      slot->string = copy;
    }
  }
  return 0;
}

}  // namespace

i32 ScriptCallFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name, bool resume, u32 callRecord,
                       ScriptWord* args, u32 typeWord) {
  ScriptFunctionRecord* function = name ? FindNamed(instance, name) : &instance->root;
  if (!function) return ScriptStatus(engine, ERR_FAILED);
  const bool withValues = args && typeWord;
  if (withValues && (typeWord >> 28) != function->paramCount) {
    return ScriptFail(engine, SCRIPT_ERR_PARAM_COUNT, u"ERROR: Invalid parameters count in \"%S\"", name ? name : "");
  }
  ScriptFrame* top = FindRun(instance, function);
  // A run that is executing now (a host function calling back into it) cannot be restarted or
  // entered a second time.
  if (top && top->busy) return ScriptStatus(engine, ERR_FAILED);
  if (top && !resume) {
    ScriptReleaseBelow(instance, top);
    top = nullptr;
  }
  if (!top && !(top = ScriptNewFrame(instance, function, &function->body, nullptr, nullptr))) {
    return ScriptStatus(engine, ERR_OUT_OF_MEMORY);
  }
  top->callRecord = callRecord;
  if (withValues) {
    const i32 status = BindArguments(engine, top, args, typeWord);
    if (status < 0) return status;
  }
  struct BusyMark {
    ScriptFrame* frame;
    ~BusyMark() { frame->busy = 0; }
  } busy{top};
  top->busy = 1;
  ScriptFrame* running = ScriptInnermost(top);
  bool skipElse = false;
  u32 budget = engine->runBudget;
  for (;;) {
    if (StepDenied(engine, &budget)) return StepFailure(engine, StopLine(running, running->pc));
    const i32 status = ScriptRunFrame(engine, instance, &running, skipElse, &budget);
    skipElse = false;
    ScriptFrame* parent = running->parent;
    if (status >= 0) {
      if (IsLoopFrame(running)) {
        CutToEntry(running);
        running->pc = 0;
        if (TurnDenied(engine, &budget, running->block)) return StepFailure(engine, StopLine(running, 0));
        continue;
      }
      skipElse = !IsBodyFrame(running) &&
                 (running->block->kind == SCRIPT_BLOCK_IF || running->block->kind == SCRIPT_BLOCK_ELSE_IF);
      ScriptReleaseFrame(instance, running);
      if (!parent) return ScriptStatus(engine, 0);
      running = parent;
      continue;
    }
    switch (status) {
      case SCRIPT_CALL:
        running = ScriptInnermost(running);
        continue;
      case SCRIPT_LEAVE:
        ScriptReleaseFrame(instance, running);
        if (!parent) return ScriptStatus(engine, 0);
        running = parent;
        continue;
      case SCRIPT_CONTINUE:
      case SCRIPT_BREAK: {
        ScriptFrame* frame = running;
        while (!IsLoopFrame(frame)) {
          if (IsBodyFrame(frame) || !frame->parent) return ScriptStatus(engine, 0);
          ScriptFrame* up = frame->parent;
          ScriptReleaseFrame(instance, frame);
          frame = up;
        }
        if (status == SCRIPT_CONTINUE) {
          if (frame->block->kind == SCRIPT_BLOCK_WHILE || frame->block->code.count == 0) {
            CutToEntry(frame);
            frame->pc = 0;
            if (TurnDenied(engine, &budget, frame->block)) return StepFailure(engine, StopLine(frame, 0));
          } else {
            frame->pc = frame->block->code.count - 1;
          }
          running = frame;
          continue;
        }
        ScriptFrame* up = frame->parent;
        ScriptReleaseFrame(instance, frame);
        if (!up) return ScriptStatus(engine, 0);
        running = up;
        continue;
      }
      case SCRIPT_RETURN: {
        ScriptFrame* frame = running;
        for (;;) {
          ScriptFrame* up = frame->parent;
          const bool body = IsBodyFrame(frame);
          if (body && frame == top && withValues && (typeWord & 0xF) == SCRIPT_TYPE_ULONG) {
            ScriptValue* result = SlotAt(frame->table, 0);
            if (result && result->type == SCRIPT_ULONG) args[0] = result->value;
          }
          ScriptReleaseFrame(instance, frame);
          if (body || !up) {
            if (!up) return ScriptStatus(engine, 0);
            running = up;
            break;
          }
          frame = up;
        }
        continue;
      }
      case SCRIPT_SUSPEND:
        ++running->pc;
        return ScriptStatus(engine, SCRIPT_SUSPEND);
      default:
        return ScriptStatus(engine, status);
    }
  }
}

i32 ScriptHasFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name) {
  return ScriptStatus(engine, name && FindNamed(instance, name) ? 0 : ERR_FAILED);
}

i32 ScriptStopFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name) {
  if (!name || !name[0]) {
    // A run in progress (a host function stopping its own instance) keeps its frames: freeing
    // them would leave the interpreter running on freed memory. Every other run is released.
    bool busy = false;
    for (u32 i = 0; i < instance->frames.count; ++i) {
      ScriptFrame* frame = instance->frames[i];
      if (!frame->table || frame->parent) continue;
      if (frame->busy)
        busy = true;
      else
        ScriptReleaseBelow(instance, frame);
    }
    if (busy) return ScriptStatus(engine, ERR_FAILED);
    ScriptFreeFrames(instance);
    return ScriptStatus(engine, 0);
  }
  const ScriptFunctionRecord* function = FindNamed(instance, name);
  if (!function) return ScriptStatus(engine, ERR_FAILED);
  for (u32 i = 0; i < instance->frames.count; ++i) {
    ScriptFrame* frame = instance->frames[i];
    if (!frame->table || frame->function != function) continue;
    ScriptFrame* top = frame;
    while (top->parent) top = top->parent;
    if (!top->busy) ScriptReleaseBelow(instance, frame);
  }
  return ScriptStatus(engine, 0);
}

bool ScriptIsFunctionRunning(ScriptEngine*, ScriptInstance* instance, const char* name) {
  const ScriptFunctionRecord* function = name ? FindNamed(instance, name) : &instance->root;
  return function && FindRun(instance, function);
}

}  // namespace kest_reference
