// The interpreter: the handlers of a frame's instructions, run over the block's code or its
// plan (ScriptRunFrame), and the call loop that handles the control statuses between frames
// (ScriptCallFunction).
//
// Blocks, frames and plans. A function's code is its body and its blocks (if, else, loop bodies,
// a for loop's step), each entered by an instruction of its parent. Each entered block and each
// called body has a frame in the instance's list: its block, its table (a body's own, shared by
// its blocks), its pc and its parent. A frame is what a suspension keeps and a save writes, so
// the run makes it only when something can see it: most entries are lazy (a record of where the
// run came from, the frame's id reserved at the top of the released frames), and their frames
// are made, exactly as an eager entry would have made them, at a host call, a failure, a refused
// step or a control status the call loop handles (MakeLazyFrames). Entering and leaving a lazy
// block costs the record and the steps of the budget; a lazy call also fills the record of the
// frame it stands for, whose table the body uses. A block's plan (ScriptBlockPlan.h) is its code
// with the declarations that do nothing dropped and statements on numbers fused; the run reads a
// block's plan from the block's start when the table fits it, goes back to the block's own code
// from the same instruction whenever a fused statement meets anything but plain numbers, and
// comes back into the parent's plan after a lazy block or call where the frame switch would.
// A nested function's body runs from its flat plan when it has one: every block it enters laid
// out in place, so that entering, leaving and turning a block is a jump that takes the budget's
// steps the frame switches would; the blocks around the run are then known from its position
// alone, and their lazy entries are made (PushFlatEntries) only when the run leaves the plan.
// The ids those entries stand for are released frames; where the list lacks them (a function's
// first call), the move that enters a block appends them, as the block's frame would have been
// appended, so that the first call runs from the flat plan too. Within a flat plan, its loops
// run in a fast loop of ops decoded at plan build (RunFlat), moves and "break" and "continue"
// included, which hands whatever it does not do back to the handlers; a long run of its ops on
// numbers that reads or writes globals is done there as one (ScriptGlobalRun), by a trace of its
// steps made for the types its first run met. Its script calls run there
// too: a call of a function that has a flat plan switches the fast run to a level of the callee
// (its plan, and the table of the frame the call's lazy entry would take, its values bound from
// the caller's top slots, or where the plan's map of the call's slots finds them when a global
// read in a value left its slot among them, or, when they are pushed with the call, as they are
// pushed), and the return switches back, with no lazy entry, frame record or frame made (a
// call whose callee's body returns at once on its values, EndAtOnce, takes no level: its values,
// pushed in one pass, are read where they lie and the result written into its call slot); when
// the run hands back inside a called level, the lazy entries and scratch frames the calls would
// hold there are made then (EnterCalled), and the handlers go on in the callee. A callee that
// computes on numbers only and makes calls runs, from such a call, in the numbers tier
// (ScriptNumbersRun.cpp, and ScriptNumbersRegs.cpp for code laid out on fixed slots): on a
// stack of its own with no level, table or frame per call, writing nothing the run sees until
// it returns, so that any refusal hands the whole call back and the fast run makes it.
//
// Host calls. A host function may read the frames, call back into the engine, save the frames
// or suspend the run, so a host call is made with the frames made. Where the run reads a flat
// plan (in the fast run too), it is made without them: while it runs, the engine holds the run
// as pending (ScriptPendingFrames), and every engine call that may see or change frames makes
// them first (ScriptSettleFrames), as they stand at the call; a suspension or failure it answers
// makes them then. At a called level of the fast run, the host sees the scratch frame of the
// called body, filled as a hand-back there would fill it (once per entry of the level, left
// filled until it returns), and making the frames starts with that hand-back's entries
// (EnterCalled). A call that finished with nothing having made them goes on
// in the flat plan (and in the fast run, at its level) after it.
#include "Kest/ScriptInterpreter.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptOpcodes.h"
#include "ScriptBlockPlan.h"
#include "ScriptNumbers.h"
#include "ScriptNumbersRegs.h"
#include "ScriptNumbersRun.h"
#include "ScriptTree.h"

// A run whose host call runs without the frames of its lazy entries (FastHostCall): the
// interpreter's Run and Exec, and the one pending before it.
struct ScriptPendingFrames {
  void* run;
  void* exec;
  ScriptPendingFrames* previous;
  bool settled;  // its frames were made while the host ran
  // A host call of a fast run's called level: the run's FlatCalls, whose levels stand as a
  // hand-back there would leave them once the run is put at the call (null: the outermost level).
  void* calls;
  bool copyFailed;  // memory ran out for a borrowed string's copy when they were made
  // Whether the run was put at the call (its level's position, the Exec's instruction and, at a
  // called level, its function and frame) before the host ran; else the frames' making puts it
  // there first (PlaceAtHost): a call that finishes with nothing made leaves the run as it was.
  bool placed = true;
  u32 level = 0;
  u32 pc = 0;
};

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
    if (v == variable || (v && ScriptSameName(v, variable))) {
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

// The plain slot at that position of the caller's table: where the result of the function the
// frame runs in (EXTERN) leads. Null when there is none or it is a reference.
inline ScriptValue* CallerPlainSlot(ScriptFrame* frame, u32 position) {
  const ScriptFrame* body = BodyFrame(frame);
  ScriptValue* slot = body && body->parent && body->parent->table ? SlotAt(body->parent->table, position) : nullptr;
  return slot && slot->type < SCRIPT_POINTER ? slot : nullptr;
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
    // The reference of a "return" statement: to the result, which refers to the caller's slot.
    if (target && target->type == SCRIPT_EXTERN) {
      if (ScriptValue* caller = CallerPlainSlot(x.frame, target->value)) return caller;
    }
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

// ---- Short texts --------------------------------------------------------------------------------

// Texts shorter than this are copied and compared by a few loads in line, without a call: most
// names and states a script compares are.
constexpr u32 kShortText = 16;

template <typename Word>
[[gnu::always_inline]] inline Word LoadWord(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The first length bytes (below kShortText) of a and b alike, read as two words or three bytes
// that may overlap, and never past length.
[[gnu::always_inline]] inline bool ShortTextsEqual(const char* a, const char* b, u32 length) {
  if (length >= 8) {
    return LoadWord<u64>(a) == LoadWord<u64>(b) && LoadWord<u64>(a + length - 8) == LoadWord<u64>(b + length - 8);
  }
  if (length >= 4) {
    return LoadWord<u32>(a) == LoadWord<u32>(b) && LoadWord<u32>(a + length - 4) == LoadWord<u32>(b + length - 4);
  }
  return length == 0 || (a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1]);
}

// The first length bytes of a and b alike (memcmp's answer, the short ones in line).
[[gnu::always_inline]] inline bool TextsEqual(const char* a, const char* b, u32 length) {
  return length < kShortText ? ShortTextsEqual(a, b, length) : std::memcmp(a, b, length) == 0;
}

// length bytes of text copied to to (memmove's result: they may overlap), the short ones (below
// kShortText) read whole before the first is written.
[[gnu::always_inline]] inline void MoveText(char* to, const char* text, u32 length) {
  if (length >= kShortText) {
    std::memmove(to, text, length);
  } else if (length >= 8) {
    const u64 head = LoadWord<u64>(text), tail = LoadWord<u64>(text + length - 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + length - 8, &tail, 8);
  } else if (length >= 4) {
    const u32 head = LoadWord<u32>(text), tail = LoadWord<u32>(text + length - 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + length - 4, &tail, 4);
  } else if (length != 0) {
    const char first = text[0], middle = text[length / 2], last = text[length - 1];
    to[0] = first;
    to[length / 2] = middle;
    to[length - 1] = last;
  }
}

// Replaces a STRING slot's text by a copy of the length bytes of text (not null) in the slot's
// own block, when that block is of the size the copy takes (ScriptStringRoom): an assignment then
// allocates nothing. false (nothing written) when it is not, or the slot holds no block.
[[gnu::always_inline]] inline bool CopyInPlace(ScriptValue* left, const char* text, u32 length) {
  if (left->type != SCRIPT_STRING || !left->string || ScriptStringRoom(length) != ScriptStringRoom(left->value)) {
    return false;
  }
  // (The text may be the slot's own.)
  MoveText(left->string, text, length);
  left->string[length] = 0;
  left->value = length;
  return true;
}

// Replaces left's string by a copy of the length bytes of text (null: a null string).
i32 SetString(Exec& x, ScriptValue* left, const char* text, u32 length) {
  if (const i32 status = Charge(x, length, SCRIPT_STEP_BYTES)) return status;
  if (text && CopyInPlace(left, text, length)) return 0;
  char* copy = nullptr;
  if (text && !(copy = ScriptNewString(text, length))) return OutOfMemory(x);
  if (left->type == SCRIPT_STRING) ScriptFreeString(left->string, left->value);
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

// Appends length bytes of text (not null) to left's string (null reads as empty), the sum
// already held to SCRIPT_STRING_MAX; false (nothing changed) when out of memory.
bool AppendText(ScriptValue* left, const char* text, u32 length) {
  const u32 have = left->string ? left->value : 0;
  const u32 total = have + length;
  char* string = left->string;
  if (!string || ScriptStringRoom(total) != ScriptStringRoom(have)) {
    // A larger block; the old one is freed last, as the text may be the string itself.
    char* grown = static_cast<char*>(UTILS_ALLOC(ScriptStringRoom(total)));
    if (!grown) return false;
    if (have) std::memcpy(grown, string, have);
    std::memcpy(grown + have, text, length);
    ScriptFreeString(string, have);
    string = grown;
  } else {
    // (The string itself appended lands past its end.)
    std::memcpy(string + have, text, length);
  }
  string[total] = 0;
  left->string = string;
  left->value = total;
  return true;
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
  return AppendText(left, text, length) ? 0 : OutOfMemory(x);
}

// The text a number (ULONG or FLOAT) joined to a string appends, into out; its length.
constexpr u32 kNumberTextMax = 64;
// (A ULONG is written as "%d" writes it, signed, by its digits: joins of counters are common and
// the formatter's general path costs several times more.)
u32 NumberText(u8 type, u32 value, char (&out)[kNumberTextMax]) {
  if (type == SCRIPT_ULONG) {
    const bool negative = static_cast<i32>(value) < 0;
    u32 magnitude = negative ? 0u - value : value;
    char digits[10];
    u32 n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    u32 length = 0;
    if (negative) out[length++] = '-';
    while (n != 0) out[length++] = digits[--n];
    out[length] = 0;
    return length;
  }
  return static_cast<u32>(UtilsSprintfA(out, "%f", static_cast<f64>(ScriptULongToFloat(value))));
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
    char number[kNumberTextMax];
    const char* text = number;
    u32 length;
    if (r == SCRIPT_STRING) {
      text = right.string ? right.string : "";
      length = right.string ? right.value : 0;
    } else {
      length = NumberText(r, right.value, number);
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
      equal = TextsEqual(left->string, right.string, length);
    }
    result = op == OP_EQ ? equal : !equal;
    ScriptFreeString(left->string, left->value);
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
    if (!v || !(v->flags & SCRIPT_VAR_CALL) || !ScriptIsCallSlotOf(v, x.function, number)) continue;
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

// The bit of a host type word's argument nibbles that only a STRING nibble has.
constexpr u32 kHostStringNibbles = 0x04444444u;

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

// The call slots 0 to argc of a host call when they are the table's top slots in order, as the
// compiler pushes them (each then the first of its number from the top, the one
// ScriptFindCallSlot finds): the first of them; null when they are not.
ScriptValue* CallSlotsOnTop(ScriptSlotTable* table, const ScriptFunctionRecord* record, u32 argc) {
  const u32 count = table->slots.count;
  if (count <= argc) return nullptr;
  ScriptValue* base = table->slots.items + (count - argc - 1);
  // (ScriptIsCallSlotOf with the instance's generation read once.)
  const u32 generation = record->instance->generation;
  for (u32 i = 0; i <= argc; ++i) {
    ScriptVariable* v = base[i].variable;
    if (!v || !(v->flags & SCRIPT_VAR_CALL)) return nullptr;
    const bool known = v->callOf == record && v->callOfGeneration == generation;
    if (known ? v->callNumber != i : !ScriptIsCallSlotOfName(v, record, i)) return nullptr;
  }
  return base;
}

// What the object and manager trampolines do (ScriptHost.h), in place: the arguments by the
// type word, the member, its result. onTop: the call's slots (CallSlotsOnTop), or null.
i32 CallMember(Exec& x, ScriptInstance* owner, ScriptFunctionRecord* record, const ScriptHostFunction* host,
               const ScriptValue* onTop, ScriptValue* result) {
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  const u32 typeWord = host->typeWord;
  u32 argc = typeWord >> 28;
  if (argc > SCRIPT_HOST_ARGS_MAX) argc = SCRIPT_HOST_ARGS_MAX;
  ScriptFrame* frame = x.frame;
  ScriptSlotTable* table = frame->table;
  // (A ULONG or FLOAT nibble is the slot type it takes.)
  static_assert(SCRIPT_TYPE_ULONG == SCRIPT_ULONG && SCRIPT_TYPE_FLOAT == SCRIPT_FLOAT);
  // The common case: numbers from the call's slots on top (a STRING nibble is the only one with
  // bit 2).
  const bool numbers = onTop && !(typeWord & kHostStringNibbles);
  for (u32 i = 1; numbers && i <= argc; ++i) {
    const u32 nibble = (typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    const ScriptValue& slot = onTop[i];
    if ((nibble == SCRIPT_TYPE_ULONG || nibble == SCRIPT_TYPE_FLOAT) && slot.type == nibble) args[i - 1] = slot.value;
  }
  for (u32 i = 1; !numbers && i <= argc; ++i) {
    const u32 nibble = (typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble != SCRIPT_TYPE_ULONG && nibble != SCRIPT_TYPE_FLOAT && nibble != SCRIPT_TYPE_STRING) continue;
    const ScriptValue* slot = onTop ? &onTop[i] : ScriptFindCallSlot(table, record, i);
    if (nibble == SCRIPT_TYPE_STRING) {
      if (!slot || slot->type != SCRIPT_STRING || !slot->string) return ERR_FAILED;
      args[i - 1] = ScriptWordFromString(slot->string);
    } else {
      args[i - 1] = slot && slot->type == nibble ? slot->value : 0;
    }
  }
  ScriptHostCall call{frame->callRecord, args, argc, owner, x.engine, record, frame, ScriptValue{}};
  const i32 status = host->member ? host->member(ScriptHostContext(owner, host), &call) : ERR_FAILED;
  *result = call.result;
  return status;
}

// Takes the steps of the string arguments a host function is about to be handed: it may read
// each of them whole, token by token (SCRIPT_HOST_STEP_BYTES).
inline i32 ChargeHostStrings(Exec& x, ScriptFunctionRecord* record, const ScriptHostFunction* host) {
  if (!(host->typeWord & kHostStringNibbles)) return 0;
  u32 bytes = 0;
  const u32 count = host->typeWord >> 28;
  for (u32 i = 1; i <= count && i <= SCRIPT_HOST_ARGS_MAX; ++i) {
    const u32 nibble = (host->typeWord >> (4 * (i - 1))) & 0xF;
    if (nibble == 0) break;
    if (nibble != SCRIPT_TYPE_STRING) continue;
    const ScriptValue* slot = ScriptFindCallSlot(x.frame->table, record, i);
    if (slot && slot->type == SCRIPT_STRING && slot->string) bytes += slot->value;
  }
  return Charge(x, bytes, SCRIPT_HOST_STEP_BYTES);
}

// What a host call that answered comes to (CallHost): a failure's or a suspension's status, the
// steps of a string result, the result written into the call's result slot (onTop's, when the
// member left the table as it was: the first of the slots as table, items and count held them).
[[gnu::noinline]] i32 HostAnswered(Exec& x, ScriptFunctionRecord* record, const ScriptHostFunction* host, i32 status,
                                   ScriptValue result, ScriptValue* onTop, const ScriptSlotTable* table,
                                   const ScriptValue* items, u32 count) {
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
  // (The member may have changed the table: the result's slot is then found again.)
  const bool same = onTop && x.frame->table == table && table->slots.items == items && table->slots.count == count;
  if (ScriptValue* slot = same ? onTop : ScriptFindCallSlot(x.frame->table, record, 0)) {
    ScriptVariable* keep = slot->variable;
    if (slot->type == SCRIPT_STRING) ScriptFreeString(slot->string, slot->value);
    if (result.type == SCRIPT_UNKNOWN) result = ScriptValue{SCRIPT_ULONG, 1, nullptr, nullptr};
    *slot = result;
    slot->variable = keep;
    return 0;
  }
  ScriptReleaseValue(&result);
  return ScriptStatus(x.engine, ERR_FAILED);
}

// A host's answer of a number or of nothing (ULONG 1) put in the call's slot on top, its
// variable kept.
[[gnu::always_inline]] inline void TakeHostNumber(ScriptValue* onTop, const ScriptValue& result) {
  ScriptVariable* keep = onTop->variable;
  if (onTop->type == SCRIPT_STRING) ScriptFreeString(onTop->string, onTop->value);
  *onTop = result.type == SCRIPT_UNKNOWN ? ScriptValue{SCRIPT_ULONG, 1, nullptr, nullptr} : result;
  onTop->variable = keep;
}

// The common host call, as CallMember and HostAnswered make it: a member of an object or a
// manager taking numbers only (kHostStringNibbles clear), its call slots on top of the table
// (onTop), answering a number or nothing into a table it left as it was. args: its argc
// arguments read from those slots; member and context: the host's.
[[gnu::always_inline]] inline i32 MemberWithArgs(Exec& x, ScriptInstance* owner, ScriptFunctionRecord* record,
                                                 const ScriptHostFunction* host, ScriptValue* onTop,
                                                 ScriptWord* args, u32 argc, ScriptHostMember member,
                                                 void* context) {
  ScriptFrame* frame = x.frame;
  ScriptSlotTable* table = frame->table;
  const ScriptValue* items = table->slots.items;
  const u32 count = table->slots.count;
  ScriptHostCall call{frame->callRecord, args, argc, owner, x.engine, record, frame, ScriptValue{}};
  const i32 status = member ? member(context, &call) : ERR_FAILED;
  if (status == SCRIPT_DONE && call.result.type < SCRIPT_STRING && x.frame->table == table &&
      table->slots.items == items && table->slots.count == count) {
    TakeHostNumber(onTop, call.result);
    return 0;
  }
  return HostAnswered(x, record, host, status, call.result, onTop, table, items, count);
}

// MemberWithArgs with the arguments read by the type word's nibbles.
[[gnu::always_inline]] inline i32 MemberOnTop(Exec& x, ScriptInstance* owner, ScriptFunctionRecord* record,
                                              const ScriptHostFunction* host, ScriptValue* onTop) {
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  const u32 typeWord = host->typeWord;
  const u32 argc = typeWord >> 28;
  u32 nibbles = typeWord;
  for (u32 i = 0; i < argc; ++i, nibbles >>= 4) {
    const u32 nibble = nibbles & 0xF;
    if (nibble == 0) break;
    const ScriptValue& slot = onTop[i + 1];
    const bool number = nibble == SCRIPT_TYPE_ULONG || nibble == SCRIPT_TYPE_FLOAT;
    args[i] = number && slot.type == nibble ? slot.value : 0;
  }
  return MemberWithArgs(x, owner, record, host, onTop, args, argc, host->member, ScriptHostContext(owner, host));
}

// A host call of the function record, host function host, by the host's trampoline (the object
// and manager trampolines' work done in place, CallMember).
[[gnu::noinline]] i32 CallHostBy(Exec& x, ScriptInstance* owner, ScriptFunctionRecord* record,
                                 const ScriptHostFunction* host) {
  if (const i32 charged = ChargeHostStrings(x, record, host)) return charged;
  ScriptValue result{};
  ScriptSlotTable* table = x.frame->table;
  const u32 argc = host->typeWord >> 28;
  ScriptValue* onTop = argc <= SCRIPT_HOST_ARGS_MAX ? CallSlotsOnTop(table, record, argc) : nullptr;
  const ScriptValue* items = table->slots.items;
  const u32 count = table->slots.count;
  const bool member = host->trampoline == ScriptCallObjectFunction || host->trampoline == ScriptCallManagerFunction;
  const i32 status = member ? CallMember(x, owner, record, host, onTop, &result)
                            : host->trampoline(x.engine, owner, record, x.frame, x.frame->callRecord, host->typeWord,
                                               ScriptHostContext(owner, host), host->member, host->extra, &result);
  return HostAnswered(x, record, host, status, result, onTop, table, items, count);
}

// A host call of the running function's instruction. known: how many of its call slots, from its
// result on, its plan knows to be the table's top slots in order (0: none known).
[[gnu::always_inline]] inline i32 CallHostKnown(Exec& x, u32 known) {
  ScriptInstance* owner = x.function->instance;
  const u32 a = x.in->a, b = x.in->b;
  if (a >= owner->root.functions.count || b >= owner->hosts.count || owner->root.functions[a]->hostIndex != b) {
    return InvalidOperand(x);
  }
  ScriptFunctionRecord* record = owner->root.functions[a];
  ScriptHostFunction* host = owner->hosts[b];
  ScriptSlotTable* table = x.frame->table;
  const u32 argc = host->typeWord >> 28;
  const bool member = host->trampoline == ScriptCallObjectFunction || host->trampoline == ScriptCallManagerFunction;
  if (member && !(host->typeWord & kHostStringNibbles) && argc <= SCRIPT_HOST_ARGS_MAX) {
    const u32 count = table->slots.count;
    // (The plan knows them as CallSlotsOnTop would find them.)
    ScriptValue* onTop = known == argc + 1 && count >= known ? table->slots.items + (count - known)
                                                              : CallSlotsOnTop(table, record, argc);
    if (onTop) return MemberOnTop(x, owner, record, host, onTop);
  }
  return CallHostBy(x, owner, record, host);
}
[[gnu::noinline]] i32 CallHost(Exec& x) { return CallHostKnown(x, 0); }

// Finds the site of the running instruction's host call (its HOST op's, whose call slots known
// on top are known), as CallHostKnown would find its function and shape; false when the
// instruction names no host function of the instance (nothing found).
[[gnu::noinline]] bool FindHostSite(const Exec& x, u32 known, ScriptHostSite* site) {
  ScriptInstance* owner = x.function->instance;
  const u32 a = x.in->a, b = x.in->b;
  if (a >= owner->root.functions.count || b >= owner->hosts.count || owner->root.functions[a]->hostIndex != b) {
    return false;
  }
  const ScriptHostFunction* host = owner->hosts[b];
  const u32 typeWord = host->typeWord;
  const u32 argc = typeWord >> 28;
  const bool member = host->trampoline == ScriptCallObjectFunction || host->trampoline == ScriptCallManagerFunction;
  *site = ScriptHostSite{host, x.engine->hostGeneration, owner->root.functions[a], host->member,
                         ScriptHostContext(owner, host), false, 0, {}};
  if (!member || (typeWord & kHostStringNibbles) || argc > SCRIPT_HOST_ARGS_MAX || known != argc + 1) return true;
  site->numbers = true;
  site->argc = static_cast<u8>(argc);
  // (As MemberOnTop reads them: a number nibble takes a slot of its type, the first zero nibble
  // ends the arguments.)
  bool ended = false;
  for (u32 i = 0; i < argc; ++i) {
    const u32 nibble = (typeWord >> (4 * i)) & 0xF;
    ended = ended || nibble == 0;
    const bool number = nibble == SCRIPT_TYPE_ULONG || nibble == SCRIPT_TYPE_FLOAT;
    site->kinds[i] = !ended && number ? static_cast<u8>(nibble) : SCRIPT_HOST_ARG_NONE;
  }
  return true;
}

// The host call of the flat plan's HOST op at position pc, the running instruction, by its site
// (ScriptHostSite): found again when the hosts changed since; the common shape made by
// MemberWithArgs with its arguments read by their kinds, anything else as CallHostKnown makes it.
[[gnu::always_inline]] inline i32 CallHostAt(Exec& x, ScriptBlockPlan* flat, u32 pc) {
  const ScriptFastOp& op = flat->fast.items[pc];
  if (op.fused >= flat->hostSites.count) return CallHostKnown(x, op.b);
  ScriptHostSite& site = flat->hostSites.items[op.fused];
  const bool found = site.host && site.generation == x.engine->hostGeneration;
  if (!found && !FindHostSite(x, op.b, &site)) return CallHostKnown(x, op.b);
  ScriptInstance* owner = x.function->instance;
  const ScriptHostFunction* host = site.host;
  ScriptSlotTable* table = x.frame->table;
  const u32 count = table->slots.count;
  if (!site.numbers || count <= site.argc) return CallHostKnown(x, op.b);
  ScriptValue* onTop = table->slots.items + (count - site.argc - 1);
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  for (u32 i = 0; i < site.argc; ++i) {
    const ScriptValue& slot = onTop[i + 1];
    args[i] = slot.type == site.kinds[i] ? slot.value : 0;
  }
  return MemberWithArgs(x, owner, site.record, host, onTop, args, site.argc, site.member, site.context);
}

// The function a call record of the running function stands for: itself, or the function its
// name reaches.
ScriptFunctionRecord* CalleeOf(ScriptEngine* engine, ScriptFunctionRecord* running, ScriptFunctionRecord* record) {
  if (record->flags & SCRIPT_FN_RESOLVED) {
    if (!record->cacheTarget) {
      record->cacheTarget = ScriptFindVisibleFunction(running, record->name, record->nameHash, SCRIPT_FN_DECLARED);
    }
    return record->cacheTarget;
  }
  if (!(record->flags & SCRIPT_FN_PARENT)) return record;
  if (record->cacheTarget && record->cacheInstance < engine->instances.count) {
    const ScriptInstance* owner = engine->instances[record->cacheInstance];
    if (owner && owner->generation == record->cacheGeneration) return record->cacheTarget;
  }
  ScriptInstance* owner = running->instance;
  ScriptFunctionRecord* found = ScriptFindVisibleFunction(running, record->name, record->nameHash, SCRIPT_FN_EXPORTED);
  if (!found) found = ScriptFindParentFunction(running->instance, record->name, record->nameHash, &owner);
  if (!found) return nullptr;
  record->cacheTarget = found;
  record->cacheInstance = owner->index;
  record->cacheGeneration = owner->generation;
  return found;
}
ScriptFunctionRecord* Callee(Exec& x, ScriptFunctionRecord* record) { return CalleeOf(x.engine, x.function, record); }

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

// The function at position a of the running function's list, as Callee finds it; null when
// there is none.
inline ScriptFunctionRecord* CalleeAt(Exec& x, u32 a) {
  return a < x.function->functions.count ? Callee(x, x.function->functions.items[a]) : nullptr;
}

// Pushes the body frame of callee, the function the call instruction names (CalleeAt).
i32 CallScript(Exec& x, ScriptFunctionRecord* callee) {
  if (x.in->a >= x.function->functions.count) return InvalidOperand(x);
  ScriptFunctionRecord* record = x.function->functions[x.in->a];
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

// A slot removed from its table (its string freed first): marked as holding nothing that is
// owned. Nothing reads a slot above its table's count (every push writes a whole slot, and a
// table grown by reallocation holds what was there before), so one store does.
[[gnu::always_inline]] inline void ClearSlot(ScriptValue& slot) { slot.type = SCRIPT_UNKNOWN; }

// Removes the top n of the count slots at items (strings freed), as OP_POP does.
[[gnu::always_inline]] inline void PopTop(ScriptValue* items, u32* count, u32 n) {
  // (Walked by pointer: the loop then keeps no index.)
  ScriptValue* slot = items + *count;
  ScriptValue* const end = slot - n;
  while (slot != end) {
    --slot;
    if (slot->type == SCRIPT_STRING) ScriptFreeString(slot->string, slot->value);
    ClearSlot(*slot);
  }
  *count -= n;
}
inline void PopSlots(ScriptArray<ScriptValue>& slots, u32 n) { PopTop(slots.items, &slots.count, n); }
// PopTop, or, kByCount, a pop of slots known to own nothing: a count change (ClearSlot: nothing
// reads a slot above the count).
template <bool kByCount, class Slot>
[[gnu::always_inline]] inline void PopOwned(Slot* items, u32* count, u32 n) {
  if constexpr (kByCount) {
    *count -= n;
  } else {
    PopTop(items, count, n);
  }
}
// PopTop answering the count left (the fast run's count then stays in a register).
[[gnu::always_inline]] inline u32 PoppedCount(ScriptValue* items, u32 count, u32 n) {
  PopTop(items, &count, n);
  return count;
}

// A slot or literal operand of a fused statement; false when it is not a plain ULONG or FLOAT.
template <class Slot>
[[gnu::always_inline]] inline bool PlanOperand(const Slot* slots, const ScriptPlanStep& step, u8* type,
                                               u32* value) {
  if (step.kind == SCRIPT_STEP_LITERAL) {
    *type = step.type;
    *value = step.value;
    return true;
  }
  const u8 t = slots[step.value].type;
  if (t != SCRIPT_ULONG && t != SCRIPT_FLOAT) return false;
  *type = t;
  *value = slots[step.value].value;
  return true;
}

// op applied to the value in type and value with the right operand, as the handlers apply it to
// a temporary (OP_ASSIGN: the temporary, still unassigned, takes it); false when they would do
// anything but compute a number.
[[gnu::always_inline]] inline bool PlanCombine(u32 op, u8* type, u32* value, u8 rightType, u32 rightValue) {
  if (op == OP_ASSIGN) {
    *type = rightType;
    *value = rightValue;
    return true;
  }
  if (*type == SCRIPT_ULONG && rightType == SCRIPT_ULONG) return ScriptUlongOperation(op, *value, rightValue, value);
  if (op <= OP_SUB) return ScriptNumberArithmetic(op, *type, *value, rightType, rightValue, type, value);
  bool compared;
  if (rightType != *type || !ScriptNumberCompare(op, *type, *value, rightValue, &compared)) return false;
  *value = compared ? 1 : 0;
  return true;
}

// The steps of a fused statement applied to the value in type and value (parentheses computed
// apart, then applied); false when a step needs the handling of the statement's own
// instructions.
template <class Slot>
[[gnu::always_inline]] inline bool PlanApply(const Slot* slots, const ScriptPlanStep* steps, u32 count, u8* type,
                                             u32* value) {
  // The values of the expressions enclosing the one in parentheses being computed.
  u8 outerTypes[SCRIPT_PLAN_GROUPS_MAX];
  u32 outerValues[SCRIPT_PLAN_GROUPS_MAX];
  u32 outerOps[SCRIPT_PLAN_GROUPS_MAX];
  u32 open = 0;
  for (u32 i = 0; i < count; ++i) {
    const ScriptPlanStep& step = steps[i];
    u8 rightType;
    u32 rightValue;
    u32 op = step.op;
    if (step.kind == SCRIPT_STEP_OPEN) {
      if (open == SCRIPT_PLAN_GROUPS_MAX) return false;
      outerTypes[open] = *type;
      outerValues[open] = *value;
      outerOps[open++] = op;
      *type = SCRIPT_UNKNOWN;
      continue;
    }
    if (step.kind == SCRIPT_STEP_CLOSE) {
      if (open == 0) return false;
      rightType = *type;
      rightValue = *value;
      *type = outerTypes[--open];
      *value = outerValues[open];
      op = outerOps[open];
    } else if (!PlanOperand(slots, step, &rightType, &rightValue)) {
      return false;
    }
    if (!PlanCombine(op, type, value, rightType, rightValue)) return false;
  }
  return open == 0;
}

// The value a fused statement computes (what its temporary would hold), or false when a step
// needs the handling of the statement's own instructions. Inlined into each handler: a call
// here costs as much as the statement's work.
template <class Slot>
[[gnu::always_inline]] inline bool PlanValue(const Slot* slots, const ScriptPlanStep* steps, u32 count, u8* type,
                                             u32* value) {
  if (steps[0].kind == SCRIPT_STEP_OPEN) {
    *type = SCRIPT_UNKNOWN;
    *value = 0;
    return PlanApply(slots, steps, count, type, value);
  }
  if (!PlanOperand(slots, steps[0], type, value)) return false;
  // Most statements have two operands, most operands are ULONGs: that step is done in line (two
  // steps hold no parentheses).
  if (count == 2 && *type == SCRIPT_ULONG &&
      (steps[1].kind == SCRIPT_STEP_LITERAL ? steps[1].type : slots[steps[1].value].type) == SCRIPT_ULONG) {
    return ScriptUlongOperation(steps[1].op, *value,
                                steps[1].kind == SCRIPT_STEP_LITERAL ? steps[1].value : slots[steps[1].value].value,
                                value);
  }
  return PlanApply(slots, steps + 1, count - 1, type, value);
}

// The value of a fused statement's steps decoded for operands of one type (ScriptBlockPlan.h),
// ULONG or FLOAT, one switch per step; false when a slot read holds anything else or a ULONG
// division is by zero (the steps then decide).
template <u8 kType>
[[gnu::always_inline]] inline bool DecodedOperation(u32 op, u32 lv, u32 rv, u32* value) {
  if constexpr (kType == SCRIPT_ULONG) {
    return ScriptUlongOperation(op, lv, rv, value);
  } else {
    return ScriptFloatOperation(op, lv, rv, value);
  }
}
// x - ((x / k) * k) as its steps compute it (a REMAINDER step); false when they fail.
template <u8 kType>
[[gnu::always_inline]] inline bool DecodedRemainder(u32 x, u32 k, u32* value) {
  if constexpr (kType == SCRIPT_ULONG) {
    if (k == 0) return false;
    *value = x % k;
    return true;
  } else {
    u32 product;
    return DecodedOperation<kType>(OP_DIV, x, k, &product) && DecodedOperation<kType>(OP_MUL, product, k, &product) &&
           DecodedOperation<kType>(OP_SUB, x, product, value);
  }
}
template <u8 kType, class Slot>
[[gnu::always_inline]] inline bool DecodedValue(const Slot* slots, const ScriptPlanFused& fused, u32 count,
                                                u32* out) {
  u32 aside[SCRIPT_PLAN_GROUPS_MAX];
  u32 open = 0;
  // The first step loads an operand (the decoder sets nothing aside for a group taken as it
  // is): done before the switch, whose one jump then serves the operators.
  const ScriptUlongStep& first = fused.ulongs[0];
  u32 v = first.arg;
  if (first.code == SCRIPT_ULONG_LOAD_SLOT) {
    if (slots[first.arg].type != kType) return false;
    v = slots[first.arg].value;
  }
  for (u32 i = 1; i < count; ++i) {
    const ScriptUlongStep& step = fused.ulongs[i];
    switch (step.code) {
      case SCRIPT_ULONG_LOAD_SLOT:
        if (slots[step.arg].type != kType) return false;
        v = slots[step.arg].value;
        break;
      case SCRIPT_ULONG_LOAD_LITERAL: v = step.arg; break;
      case SCRIPT_ULONG_OPEN: aside[open++] = v; break;
      case SCRIPT_ULONG_REMAINDER_SLOT:
        if (slots[step.arg].type != kType || !DecodedRemainder<kType>(v, slots[step.arg].value, &v)) return false;
        break;
      case SCRIPT_ULONG_REMAINDER_LITERAL:
        if (!DecodedRemainder<kType>(v, step.arg, &v)) return false;
        break;
#define KEST_DECODED_CASES(op)                                                                 \
  case SCRIPT_ULONG_APPLY_SLOT + op - OP_MUL:                                                  \
    if (slots[step.arg].type != kType || !DecodedOperation<kType>(op, v, slots[step.arg].value, &v)) return false; \
    break;                                                                                     \
  case SCRIPT_ULONG_APPLY_LITERAL + op - OP_MUL:                                               \
    if (!DecodedOperation<kType>(op, v, step.arg, &v)) return false;                                         \
    break;                                                                                     \
  case SCRIPT_ULONG_CLOSE + op - OP_MUL:                                                       \
    if (!DecodedOperation<kType>(op, aside[--open], v, &v)) return false;                                    \
    break;                                                                                     \
  case SCRIPT_ULONG_APPLY_TO_SLOT + op - OP_MUL:                                               \
    if (slots[step.arg].type != kType || !DecodedOperation<kType>(op, slots[step.arg].value, v, &v)) return false; \
    break;                                                                                     \
  case SCRIPT_ULONG_APPLY_TO_LITERAL + op - OP_MUL:                                            \
    if (!DecodedOperation<kType>(op, step.arg, v, &v)) return false;                                         \
    break;
      KEST_DECODED_CASES(OP_MUL)
      KEST_DECODED_CASES(OP_DIV)
      KEST_DECODED_CASES(OP_ADD)
      KEST_DECODED_CASES(OP_SUB)
      KEST_DECODED_CASES(OP_EQ)
      KEST_DECODED_CASES(OP_NE)
      KEST_DECODED_CASES(OP_LT)
      KEST_DECODED_CASES(OP_LE)
      KEST_DECODED_CASES(OP_GT)
      KEST_DECODED_CASES(OP_GE)
      KEST_DECODED_CASES(OP_AND)
      KEST_DECODED_CASES(OP_OR)
#undef KEST_DECODED_CASES
      default: return false;
    }
  }
  *out = v;
  return true;
}

// An operand of a condition's term (ScriptConditionTerm): the literal, or the slot's ULONG;
// false when the slot holds anything else.
[[gnu::always_inline]] inline bool TermOperand(const ScriptValue* slots, const ScriptConditionTerm& term, u32 i,
                                               u32* value) {
  const u32 arg = term.operands[i];
  if (term.literals & (1u << i)) {
    *value = arg;
    return true;
  }
  *value = slots[arg].value;
  return slots[arg].type == SCRIPT_ULONG;
}
// A side of a term: its first operand, or its two by the side's operator; false when an operand
// is not a ULONG or a divisor is zero.
[[gnu::always_inline]] inline bool TermSide(const ScriptValue* slots, const ScriptConditionTerm& term, u32 side,
                                            u32* value) {
  u32 x, y;
  if (!TermOperand(slots, term, 2 * side, &x)) return false;
  const u8 oper = term.opers[side];
  if (oper == SCRIPT_CONDITION_ALONE) {
    *value = x;
    return true;
  }
  if (!TermOperand(slots, term, 2 * side + 1, &y)) return false;
  switch (oper) {
    case OP_ADD: *value = x + y; return true;
    case OP_SUB: *value = x - y; return true;
    case OP_MUL: *value = x * y; return true;
    case OP_DIV: *value = y ? x / y : 0; return y != 0;
    default: *value = y ? x % y : 0; return y != 0;
  }
}
// The value (1 or 0) of a condition of comparisons on ULONGs (ScriptCondition), as the decoded
// steps it was made from give it: its terms taken in order as far as the value is known, then
// the slots of those it skipped checked as they would read them; false when an operand is not
// a ULONG or a divisor is zero (the steps then decide).
[[gnu::always_inline]] inline bool ConditionValue(const ScriptValue* slots, const ScriptCondition& condition,
                                                  u32* value) {
  const ScriptConditionTerm* term = condition.terms;
  u32 at;
  for (;;) {
    u32 l, r;
    if (term->shape == SCRIPT_CONDITION_SLOTS) {
      const ScriptValue& left = slots[term->operands[0]];
      const ScriptValue& right = slots[term->operands[2]];
      if (left.type != SCRIPT_ULONG || right.type != SCRIPT_ULONG) return false;
      l = left.value;
      r = right.value;
    } else if (term->shape == SCRIPT_CONDITION_SLOT_LITERAL) {
      const ScriptValue& left = slots[term->operands[0]];
      if (left.type != SCRIPT_ULONG) return false;
      l = left.value;
      r = term->operands[2];
    } else if (!TermSide(slots, *term, 0, &l) || !TermSide(slots, *term, 1, &r)) {
      return false;
    }
    static_assert(SCRIPT_CONDITION_LESS == 2 && SCRIPT_CONDITION_EQUAL == 1);
    at = term->next[(l < r) * 2 + (l == r)];
    if (at >= SCRIPT_CONDITION_FALSE) break;
    term = condition.terms + at;
  }
  for (u32 i = term->checkFrom; i < condition.checkCount; ++i) {
    const ScriptValue& slot = slots[condition.checks[i]];
    if (slot.type != SCRIPT_ULONG || (slot.value == 0 && ((condition.divisors >> i) & 1u))) return false;
  }
  *value = at - SCRIPT_CONDITION_FALSE;
  return true;
}
// The same out of line, where a condition is the rarer case.
[[gnu::noinline]] bool ConditionValueOutOfLine(const ScriptValue* slots, const ScriptCondition& condition,
                                               u32* value) {
  return ConditionValue(slots, condition, value);
}
// The value of a fused statement's steps decoded for ULONG operands: by its condition form when
// it has one.
[[gnu::always_inline]] inline bool UlongsValue(const ScriptValue* slots, const ScriptPlanFused& fused, u32* value) {
  if (fused.condition.count) return ConditionValueOutOfLine(slots, fused.condition, value);
  return DecodedValue<SCRIPT_ULONG>(slots, fused, fused.ulongCount, value);
}

// x - ((x / k) * k) on numbers of either type, as the steps compute it (PlanCombine); false
// when they fail.
[[gnu::always_inline]] inline bool MixedRemainder(u8* type, u32* value, u8 kType, u32 k) {
  if (*type == SCRIPT_ULONG && kType == SCRIPT_ULONG) return DecodedRemainder<SCRIPT_ULONG>(*value, k, value);
  u8 productType = *type;
  u32 product = *value;
  return PlanCombine(OP_DIV, &productType, &product, kType, k) &&
         PlanCombine(OP_MUL, &productType, &product, kType, k) &&
         PlanCombine(OP_SUB, type, value, productType, product);
}

// The value of a fused statement's decoded steps on operands of either type (mixedCount), each
// step applied by PlanCombine as PlanValue applies the statement's steps; false when a slot
// read holds anything but a ULONG or FLOAT or a step fails (the steps then decide). The lead
// steps without a FLOAT literal (mixedLead) are computed as ULONG steps first when they read
// ULONGs only, as they mostly do ("(i - k) + 0.0"). Out of line: statements that convert are
// the rarer ones.
template <class Slot>
[[gnu::noinline]] bool MixedValue(const Slot* slots, const ScriptPlanFused& fused, u8* type, u32* value) {
  u8 asideTypes[SCRIPT_PLAN_GROUPS_MAX];
  u32 asideValues[SCRIPT_PLAN_GROUPS_MAX];
  u32 open = 0;
  u8 t = SCRIPT_UNKNOWN;
  u32 v = 0;
  u32 from = 0;
  if (fused.mixedLead && DecodedValue<SCRIPT_ULONG>(slots, fused, fused.mixedLead, &v)) {
    t = SCRIPT_ULONG;
    from = fused.mixedLead;
    // One literal applied after them (the conversion "+ 0.0", a scale "* 0.5"): done at once.
    const ScriptUlongStep& last = fused.ulongs[from];
    if (from + 1 == fused.mixedCount && last.code >= SCRIPT_ULONG_APPLY_LITERAL && last.code < SCRIPT_ULONG_CLOSE) {
      *type = SCRIPT_ULONG;
      *value = v;
      return PlanCombine(last.code - SCRIPT_ULONG_APPLY_LITERAL + OP_MUL, type, value, last.type, last.arg);
    }
  }
  for (u32 i = from; i < fused.mixedCount; ++i) {
    const ScriptUlongStep& step = fused.ulongs[i];
    const u8 code = step.code;
    // The step's operand: a slot's number, or the literal.
    u8 rt = step.type;
    u32 rv = step.arg;
    const bool slot = code == SCRIPT_ULONG_LOAD_SLOT || code == SCRIPT_ULONG_REMAINDER_SLOT ||
                      (code >= SCRIPT_ULONG_APPLY_SLOT && code < SCRIPT_ULONG_APPLY_LITERAL);
    if (slot) {
      rt = slots[step.arg].type;
      rv = slots[step.arg].value;
      if (rt != SCRIPT_ULONG && rt != SCRIPT_FLOAT) return false;
    }
    if (code <= SCRIPT_ULONG_LOAD_LITERAL) {
      t = rt;
      v = rv;
    } else if (code == SCRIPT_ULONG_OPEN) {
      asideTypes[open] = t;
      asideValues[open++] = v;
    } else if (code < SCRIPT_ULONG_CLOSE) {
      const u32 op = code - (slot ? SCRIPT_ULONG_APPLY_SLOT : SCRIPT_ULONG_APPLY_LITERAL) + OP_MUL;
      if (!PlanCombine(op, &t, &v, rt, rv)) return false;
    } else if (code < SCRIPT_ULONG_APPLY_TO_SLOT) {
      u8 lt = asideTypes[--open];
      u32 lv = asideValues[open];
      if (!PlanCombine(code - SCRIPT_ULONG_CLOSE + OP_MUL, &lt, &lv, t, v)) return false;
      t = lt;
      v = lv;
    } else if (code == SCRIPT_ULONG_REMAINDER_SLOT || code == SCRIPT_ULONG_REMAINDER_LITERAL) {
      if (!MixedRemainder(&t, &v, rt, rv)) return false;
    } else {
      return false;
    }
  }
  *type = t;
  *value = v;
  return true;
}

// The value a fused statement computes: through its decoded steps when they apply (ULONG
// operands, then FLOAT ones, or either type), else by its steps (PlanValue).
template <class Slot>
[[gnu::always_inline]] inline bool FusedValue(const Slot* slots, const ScriptPlanFused& fused, u8* type,
                                              u32* value) {
  if (fused.ulongCount && DecodedValue<SCRIPT_ULONG>(slots, fused, fused.ulongCount, value)) {
    *type = SCRIPT_ULONG;
    return true;
  }
  if (fused.floatCount && DecodedValue<SCRIPT_FLOAT>(slots, fused, fused.floatCount, value)) {
    *type = SCRIPT_FLOAT;
    return true;
  }
  if (fused.mixedCount && MixedValue(slots, fused, type, value)) return true;
  return PlanValue(slots, fused.steps, fused.count, type, value);
}

// A fused SET done on the slots as its instructions would do it; false (nothing written) when
// they must do it themselves.
template <class Slot>
[[gnu::always_inline]] inline bool PlanAssign(Slot* slots, const ScriptPlanFused& fused, u8 type, u32 value);
template <class Slot>
[[gnu::always_inline]] inline bool PlanSet(Slot* slots, const ScriptPlanFused& fused) {
  u8 type;
  u32 value;
  return FusedValue(slots, fused, &type, &value) && PlanAssign(slots, fused, type, value);
}
// The same for a SHORT form whose decoded steps for one type failed: by its value on numbers of
// either type (ShortAnyValue), else by its steps for either type. Out of line (values of both
// types are the rarer ones).
u64 ShortAnyValue(const ScriptValue* slots, const ScriptFastOp& op);
[[gnu::noinline]] bool PlanSetMixed(ScriptValue* slots, const ScriptPlanFused& fused, const ScriptFastOp& op) {
  u8 type;
  u32 value;
  if (const u64 any = ShortAnyValue(slots, op)) {
    type = static_cast<u8>(any >> 32);
    value = static_cast<u32>(any);
  } else if (!(fused.mixedCount && MixedValue(slots, fused, &type, &value)) &&
             !PlanValue(slots, fused.steps, fused.count, &type, &value)) {
    return false;
  }
  return PlanAssign(slots, fused, type, value);
}
// A fused SET's value written to its target by the assignment rules (or combined with it by its
// operator); false (nothing written) when the instructions must do it.
template <class Slot>
[[gnu::always_inline]] inline bool PlanAssign(Slot* slots, const ScriptPlanFused& fused, u8 type, u32 value) {
  Slot& target = slots[fused.target];
  if (fused.assign != OP_ASSIGN) {
    // The operator's rules on two numbers; anything else is the instruction's.
    u8 targetType = target.type;
    u32 targetValue = target.value;
    if ((targetType != SCRIPT_ULONG && targetType != SCRIPT_FLOAT) ||
        !PlanCombine(fused.assign, &targetType, &targetValue, type, value)) {
      return false;
    }
    target.type = targetType;
    target.value = targetValue;
    return true;
  }
  if (target.type == SCRIPT_FLOAT && type == SCRIPT_ULONG) {
    target.value = ScriptFloatBits(static_cast<f32>(value));
    return true;
  }
  if (target.type > SCRIPT_FLOAT) return false;
  target.type = type;
  target.value = value;
  return true;
}

// Where a function's "return" puts its value: the caller's result slot that the result slot (0)
// refers to, or the result slot itself; null when either is anything else (the instructions
// then decide).
inline ScriptValue* ReturnTarget(ScriptFrame* frame, ScriptSlotTable* table) {
  if (table->slots.count == 0) return nullptr;
  ScriptValue* result = &table->slots.items[0];
  if (result->type < SCRIPT_POINTER) return result;
  return result->type == SCRIPT_EXTERN ? CallerPlainSlot(frame, result->value) : nullptr;
}

// A parameter bound to a copy of the caller's string, as OP_BIND's assignment copies it when the
// string is shorter than SCRIPT_STEP_BYTES (the copy then takes no step of the budget); false
// (nothing allocated) for a longer one or when memory runs out. (So is a string slot's copy
// pushed, FastPushString.) Out of line: binders of numbers stay short.
[[gnu::noinline]] bool BoundString(const ScriptValue& source, ScriptVariable* variable, ScriptValue* out) {
  if (source.value >= SCRIPT_STEP_BYTES) return false;
  char* copy = nullptr;
  if (source.string && !(copy = ScriptNewString(source.string, source.value))) return false;
  *out = ScriptValue{SCRIPT_STRING, copy ? source.value : 0, copy, variable};
  return true;
}

// A parameter bound to a copy of the caller's plain value (a number, or a string as
// BoundString copies it); false (nothing allocated) when OP_BIND must bind it.
[[gnu::always_inline]] inline bool BoundValue(const ScriptValue& source, ScriptVariable* variable, ScriptValue* out) {
  if (source.type == SCRIPT_ULONG || source.type == SCRIPT_FLOAT) {
    *out = ScriptValue{source.type, source.value, nullptr, variable};
    return true;
  }
  return source.type == SCRIPT_STRING && BoundString(source, variable, out);
}

// The first n values a binder wrote above a table's top, released (their strings freed) when a
// later one cannot be bound.
[[gnu::noinline]] void UnbindValues(ScriptValue* bound, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    if (bound[i].type == SCRIPT_STRING) ScriptFreeString(bound[i].string, bound[i].value);
    bound[i] = ScriptValue{};
  }
}

// A parameter bound to the caller's short string where it lies: what BoundString binds, without
// the copy, for a parameter its function never writes, refers to or pops
// (ScriptFastCallee::borrowable) in a fast run's level. The caller's call slot keeps the block
// (its pops free it); the level's borrowed slots are dropped before its table is emptied
// (DropBorrowed) and given copies of their own where the run hands back (OwnBorrowed), so that
// nothing but the fast run ever sees two slots on one block. false for anything else.
[[gnu::always_inline]] inline bool BorrowedString(const ScriptValue& source, ScriptVariable* variable,
                                                  ScriptValue* out) {
  if (source.type != SCRIPT_STRING || !source.string || source.value >= SCRIPT_STEP_BYTES) return false;
  *out = ScriptValue{SCRIPT_STRING, source.value, source.string, variable};
  return true;
}

// The borrowed slots (bit i: slot i) left unassigned, so that emptying the table frees nothing
// of the caller's.
[[gnu::always_inline]] inline void DropBorrowed(ScriptValue* slots, u32 borrowed) {
  for (; borrowed; borrowed &= borrowed - 1) ClearSlot(slots[std::countr_zero(borrowed)]);
}

// A slot's string given a copy of its own; false (the slot left a null string) when memory runs
// out.
inline bool OwnString(ScriptValue& slot) {
  char* copy = ScriptNewString(slot.string, slot.value);
  slot.string = copy;
  if (!copy) slot.value = 0;
  return copy != nullptr;
}

// The borrowed slots of a table given copies of their own, as the binding would have made them;
// false when memory runs out (a slot not copied is left a null string: the run then fails).
[[gnu::noinline]] bool OwnBorrowed(ScriptSlotTable* table, u32 borrowed) {
  bool copied = true;
  for (; borrowed; borrowed &= borrowed - 1) {
    const u32 position = static_cast<u32>(std::countr_zero(borrowed));
    if (position >= table->slots.count) continue;
    copied = OwnString(table->slots.items[position]) && copied;
  }
  return copied;
}

// The call slots lent to a call (bit i: slots[i]) given copies of their own, as their pushes
// would have made them (OwnBorrowed's rule when memory runs out).
[[gnu::noinline]] bool OwnLent(ScriptValue* slots, u32 lent) {
  bool copied = true;
  for (; lent; lent &= lent - 1) copied = OwnString(slots[std::countr_zero(lent)]) && copied;
  return copied;
}

// A function body's result and parameter slots pushed unassigned and bound as OP_BIND binds
// them: the result to the caller's result slot, a parameter to a copy of the caller's argument.
// Done only when the caller's arguments are plain numbers or short strings (BoundValue);
// everything is found before the first slot is pushed (false: nothing changed). Out of line,
// so that the handlers' registers stay the loop's.
[[gnu::noinline]] bool BindParameters(ScriptFrame* frame, const ScriptFunctionRecord* function,
                                      ScriptVariable* const* variables, const ScriptPlanFused& fused) {
  ScriptArray<ScriptValue>& slots = frame->table->slots;
  ScriptFrame* caller = frame->parent;
  const u32 count = fused.count < SCRIPT_PLAN_STEPS_MAX ? fused.count : SCRIPT_PLAN_STEPS_MAX;
  if (!caller || !caller->table || !slots.Reserve(slots.count + count)) return false;
  ScriptSlotTable* callerTable = caller->table;
  ScriptValue* callerSlots = callerTable->slots.items;
  // The compiler pushes a call's slots last, in value order: when the caller's top slots are
  // the function's call slots 0 to n-1, each is the first from the top with its number, the one
  // the search finds. The caller's plan may have found that already.
  const u32 callerCount = callerTable->slots.count;
  u32 ordered = frame->argsOnTop <= callerCount ? frame->argsOnTop : 0;
  if (ordered == 0 && function->paramCount <= callerCount) {
    const u32 values = function->paramCount;
    const ScriptValue* top = callerSlots + callerCount - values;
    bool onTop = true;
    for (u32 i = 0; onTop && i < values; ++i) {
      ScriptVariable* v = top[i].variable;
      onTop = v && (v->flags & SCRIPT_VAR_CALL) && ScriptIsCallSlotOf(v, function, i);
    }
    ordered = onTop ? values : 0;
  }
  const ScriptValue* top = callerSlots + callerCount - ordered;
  // Written above the table's top and counted only once every value is found.
  ScriptValue* bound = slots.items + slots.count;
  for (u32 i = 0; i < count; ++i) {
    const u32 number = fused.steps[i].op;
    const ScriptValue* source = number < ordered ? &top[number] : ScriptFindCallSlot(callerTable, function, number);
    ScriptValue& slot = bound[i];
    slot.string = nullptr;
    slot.variable = variables[fused.steps[i].value];
    if (number == 0) {
      slot.type = source ? SCRIPT_EXTERN : SCRIPT_UNKNOWN;
      slot.value = source ? static_cast<u32>(source - callerSlots) : 0;
    } else if (!source || !BoundValue(*source, slot.variable, &slot)) {
      UnbindValues(bound, i);
      slot = ScriptValue{};
      return false;
    }
  }
  slots.count += count;
  return true;
}

// BindParameters when the caller's plan found its call slots on top, in order (the common
// case), in line.
[[gnu::always_inline]] inline bool BindOrdered(ScriptFrame* frame, ScriptSlotTable* table,
                                               ScriptVariable* const* variables, const ScriptPlanFused& fused) {
  ScriptArray<ScriptValue>& slots = table->slots;
  const ScriptFrame* caller = frame->parent;
  const u32 count = fused.count;
  const u32 ordered = frame->argsOnTop;
  if (ordered == 0 || !caller || !caller->table || ordered > caller->table->slots.count ||
      !slots.Reserve(slots.count + count)) {
    return false;
  }
  const u32 base = caller->table->slots.count - ordered;
  const ScriptValue* top = caller->table->slots.items + base;
  // Written above the table's top and counted only once every value is found.
  ScriptValue* bound = slots.items + slots.count;
  for (u32 i = 0; i < count; ++i) {
    const u32 number = fused.steps[i].op;
    ScriptVariable* variable = variables[fused.steps[i].value];
    if (number == 0) {
      bound[i] = ScriptValue{SCRIPT_EXTERN, base, nullptr, variable};
    } else if (number >= ordered || !BoundValue(top[number], variable, &bound[i])) {
      UnbindValues(bound, i);
      return false;
    }
  }
  slots.count += count;
  return true;
}

// A fused "return" puts its value where the result goes (into) as the instructions would; false
// (into unchanged) when they would do otherwise.
template <class Slot>
[[gnu::always_inline]] inline bool ReturnValue(Slot* into, const Slot* slots,
                                               const ScriptPlanFused& fused) {
  u8 type;
  u32 value;
  if (!into || into->type > SCRIPT_FLOAT || !FusedValue(slots, fused, &type, &value)) return false;
  // A FLOAT result slot converts the first operand, and the others then apply to a FLOAT: done
  // here only when that is the value computed.
  u8 firstType = type;
  u32 firstValue = value;
  if (into->type == SCRIPT_FLOAT && fused.count > 1 &&
      (fused.steps[0].kind == SCRIPT_STEP_OPEN || !PlanOperand(slots, fused.steps[0], &firstType, &firstValue))) {
    return false;
  }
  if (into->type != SCRIPT_FLOAT || firstType == SCRIPT_FLOAT) {
    into->type = type;
    into->value = value;
    return true;
  }
  if (fused.count != 1) return false;
  into->value = ScriptFloatBits(static_cast<f32>(value));
  return true;
}

// A "return x;" puts slot x's number where the result goes, as ReturnValue does for that one
// step; false (into unchanged) when either is not a plain number.
template <class Slot>
[[gnu::always_inline]] inline bool ReturnSlot(Slot* into, const Slot& source) {
  if (!into || into->type > SCRIPT_FLOAT || (source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT)) return false;
  if (into->type == SCRIPT_FLOAT && source.type == SCRIPT_ULONG) {
    into->value = ScriptFloatBits(static_cast<f32>(source.value));
  } else {
    into->type = source.type;
    into->value = source.value;
  }
  return true;
}

// Whether every slot a fused statement reads lies below count (the slots a call ended at once
// sets aside).
bool ReadsBelow(const ScriptPlanFused& fused, u32 count) {
  for (u32 i = 0; i < fused.count && i < SCRIPT_PLAN_STEPS_MAX; ++i) {
    if (fused.steps[i].kind == SCRIPT_STEP_SLOT && fused.steps[i].value >= count) return false;
  }
  return fused.count >= 1 && fused.count <= SCRIPT_PLAN_STEPS_MAX;
}

// Whether every slot a fused statement reads lies in [first, end).
bool ReadsWithin(const ScriptPlanFused& fused, u32 first, u32 end) {
  for (u32 i = 0; i < fused.count && i < SCRIPT_PLAN_STEPS_MAX; ++i) {
    const ScriptPlanStep& step = fused.steps[i];
    if (step.kind == SCRIPT_STEP_SLOT && (step.value < first || step.value >= end)) return false;
  }
  return true;
}

// Whether a call ended at once may read its values in the caller's call slots
// (ScriptBlockPlan::atOnceInPlace): each value bound from the call slot of its number, and the
// condition and the return read the parameters only.
bool AtOnceInPlace(const ScriptPlanFused& params, const ScriptPlanFused* test, const ScriptPlanFused& returned) {
  if (params.count == 0 || !ReadsWithin(returned, 1, params.count) || (test && !ReadsWithin(*test, 1, params.count))) {
    return false;
  }
  for (u32 i = 0; i < params.count; ++i) {
    if (params.steps[i].op != i) return false;
  }
  return true;
}

// A fused value's ULONG steps in a short form (ScriptTwoOperands), when they are of one.
ScriptTwoOperands TwoOperands(const ScriptPlanFused& fused) {
  const ScriptUlongStep* steps = fused.ulongs;
  if (fused.ulongCount == 0 || fused.ulongCount > 2 || steps[0].code != SCRIPT_ULONG_LOAD_SLOT) return {};
  if (fused.ulongCount == 1) return ScriptTwoOperands{SCRIPT_TWO_SLOT, 0, steps[0].arg, 0};
  const u8 code = steps[1].code;
  if (code >= SCRIPT_ULONG_APPLY_SLOT && code < SCRIPT_ULONG_APPLY_LITERAL) {
    return ScriptTwoOperands{SCRIPT_TWO_SLOTS, static_cast<u8>(OP_MUL + code - SCRIPT_ULONG_APPLY_SLOT), steps[0].arg,
                             steps[1].arg};
  }
  if (code >= SCRIPT_ULONG_APPLY_LITERAL && code < SCRIPT_ULONG_CLOSE) {
    return ScriptTwoOperands{SCRIPT_TWO_LITERAL, static_cast<u8>(OP_MUL + code - SCRIPT_ULONG_APPLY_LITERAL),
                             steps[0].arg, steps[1].arg};
  }
  return {};
}

// The value of a short form on the slots, as the ULONG steps it stands for give it; false when
// it is none, an operand is not a ULONG or the operation fails (the steps then decide).
[[gnu::always_inline]] inline bool TwoValue(const ScriptValue* slots, const ScriptTwoOperands& two, u32* value) {
  if (two.form == SCRIPT_TWO_NONE || slots[two.a].type != SCRIPT_ULONG) return false;
  if (two.form == SCRIPT_TWO_SLOT) {
    *value = slots[two.a].value;
    return true;
  }
  if (two.form == SCRIPT_TWO_SLOTS && slots[two.b].type != SCRIPT_ULONG) return false;
  return ScriptUlongOperation(two.oper, slots[two.a].value, two.form == SCRIPT_TWO_SLOTS ? slots[two.b].value : two.b,
                              value);
}

// The condition an if block's plan starts with when it compares a parameter (a slot below
// values) with a string literal, as "push a copy of the slot as the temporary at values; declare
// the literal at values + 1; values (op)= values + 1; pop 1; leave on zero" do: the push's fused
// record, the literal and the operator set, and the position of the instruction after it; 0
// when it is not of that form.
u32 StringGuard(const ScriptFunctionRecord* callee, const ScriptBlockPlan* guard, u32 values,
                const ScriptPlanFused** push, ScriptVariable** literal, u8* op) {
  const ScriptInstruction* code = guard->code.items;
  if (guard->code.count < 6 || code[0].opcode != SCRIPT_PLAN_PUSH || code[0].a >= guard->fused.count) return 0;
  const ScriptPlanFused& copy = guard->fused.items[code[0].a];
  const ScriptInstruction& declare = code[1];
  const ScriptInstruction& compare = code[2];
  if (copy.count != 1 || copy.steps[0].kind != SCRIPT_STEP_SLOT || copy.steps[0].op != OP_ASSIGN ||
      copy.steps[0].value >= values || !copy.temp || declare.opcode != OP_DECLARE ||
      declare.a >= callee->variables.count || callee->variables.items[declare.a]->constType != SCRIPT_STRING ||
      declare.b != values + 1 || (compare.opcode != OP_EQ && compare.opcode != OP_NE) || compare.a != values ||
      compare.b != values + 1 || code[3].opcode != OP_POP || code[3].a != 1 || code[4].opcode != OP_LEAVEZERO ||
      code[4].a != values) {
    return 0;
  }
  *push = &copy;
  *literal = callee->variables.items[declare.a];
  *op = static_cast<u8>(compare.opcode);
  return 5;
}

// The terms of a body plan that returns a value of globals, parameters and number literals
// after binding its values (ScriptBlockPlan::atOnceGlobals), as its code does it past the
// reference to the result: each operand assigned or applied to the result by one instruction, a
// global or a literal declared just before it, popped whenever. false when the code is anything
// else, or reads no global (a value of the parameters alone is fused).
bool GlobalTerms(ScriptFunctionRecord* callee, const ScriptBlockPlan* plan, u32 values, ScriptAtOnceGlobals* out) {
  const ScriptInstruction* code = plan->code.items;
  const u32 at = values;  // the reference to the result
  if (plan->code.count < 4 || code[1].opcode != SCRIPT_PLAN_REFERENCE || code[1].b != 0) return false;
  u32 top = at + 1;
  u32 count = 0;
  bool globals = false;
  bool declared = false;  // the operand just declared, at top - 1, is not applied yet
  ScriptAtOnceTerm operand{};
  for (u32 k = 2; k < plan->code.count; ++k) {
    const ScriptInstruction& in = code[k];
    if (in.opcode == OP_RETURN) {
      out->count = count;
      return count != 0 && globals && !declared;
    }
    if (in.opcode == OP_POP) {
      if (declared || in.a > top - (at + 1)) return false;
      top -= in.a;
      continue;
    }
    if (in.opcode == OP_DECLARE) {
      if (declared || in.b != top || in.a >= callee->variables.count) return false;
      ScriptVariable* v = callee->variables.items[in.a];
      if (v->flags & SCRIPT_VAR_GLOBAL) {
        operand = ScriptAtOnceTerm{0, SCRIPT_TERM_GLOBAL, 0, 0, v};
        globals = true;
      } else if (v->constType == SCRIPT_ULONG || v->constType == SCRIPT_FLOAT) {
        operand = ScriptAtOnceTerm{0, SCRIPT_TERM_LITERAL, v->constType, v->constValue, nullptr};
      } else {
        return false;
      }
      declared = true;
      ++top;
      continue;
    }
    const bool applies = count == 0 ? in.opcode == OP_ASSIGN : in.opcode >= OP_MUL && in.opcode <= OP_OR;
    if (!applies || in.a != at || count == SCRIPT_AT_ONCE_TERMS_MAX) return false;
    ScriptAtOnceTerm term{0, SCRIPT_TERM_PARAMETER, 0, in.b, nullptr};
    if (declared && in.b == top - 1) {
      term = operand;
      declared = false;
    } else if (declared || in.b == 0 || in.b >= values) {
      return false;
    }
    term.oper = static_cast<u8>(in.opcode);
    out->terms[count++] = term;
  }
  return false;
}

// Finds how a call of the function may be done at once (ScriptBlockPlan::atOnce) from its body
// plan, which must start by binding every value on an empty table, and the plan of the if block
// it may enter next; left unknown while that block has no plan yet. Never when the body or the
// block is long enough for its entry to take steps of its own (Push takes them).
void CallShape(ScriptFunctionRecord* callee, ScriptBlockPlan* plan) {
  const ScriptBlock* body = &callee->body;
  plan->atOnce = SCRIPT_AT_ONCE_NEVER;
  plan->atOnceInPlace = false;
  plan->atOnceTestTwo = {};
  plan->atOnceReturnTwo = {};
  plan->atOnceTestSlots = false;
  plan->atOnceLiteral = nullptr;
  plan->atOnceLiteralOp = 0;
  if (body->code.count >= SCRIPT_STEP_INSTRUCTIONS || body->entryCount != 0 || plan->checkSlots.count != 0 ||
      plan->code.count < 2 || plan->code.items[0].opcode != SCRIPT_PLAN_PARAMETERS) {
    return;
  }
  const ScriptPlanFused& params = plan->fused.items[plan->code.items[0].a];
  const u32 values = params.count;
  const ScriptInstruction& second = plan->code.items[1];
  if (values != callee->paramCount || values > SCRIPT_PLAN_STEPS_MAX) return;
  for (u32 i = 0; i < values; ++i) {
    if (params.steps[i].value >= callee->variables.count) return;
  }
  plan->atOnceValues = &params;
  if (second.opcode == SCRIPT_PLAN_RETURN) {
    if (!ReadsBelow(plan->fused.items[second.a], values)) return;
    plan->atOnce = SCRIPT_AT_ONCE_RETURN;
    plan->atOnceTest = nullptr;
    plan->atOnceReturn = &plan->fused.items[second.a];
    plan->atOnceInPlace = AtOnceInPlace(params, nullptr, *plan->atOnceReturn);
    plan->atOnceReturnTwo = TwoOperands(*plan->atOnceReturn);
    return;
  }
  if (second.opcode == SCRIPT_PLAN_REFERENCE) {
    // A return of globals: read where the fast run finds them, else the call is entered.
    ScriptAtOnceGlobals found{};
    ScriptAtOnceGlobals* globals = nullptr;
    if (!GlobalTerms(callee, plan, values, &found) || !(globals = ScriptAtOnceGlobalsOf(plan))) return;
    *globals = found;
    globals->function = callee;
    plan->atOnce = SCRIPT_AT_ONCE_RETURN;
    plan->atOnceTest = nullptr;
    plan->atOnceReturn = nullptr;
    plan->atOnceInPlace = values != 0;
    for (u32 i = 0; i < values; ++i) plan->atOnceInPlace = plan->atOnceInPlace && params.steps[i].op == i;
    return;
  }
  if (second.opcode != OP_ENTER || second.b >= callee->blocks.count) return;
  ScriptBlock* block = callee->blocks.items[second.b];
  if (block->kind != SCRIPT_BLOCK_IF || block->entryCount != values || block->code.count >= SCRIPT_STEP_INSTRUCTIONS) {
    return;
  }
  if (block->planState == 0) {
    // The block's plan needs only its entry count of slots to be built (a body run in its
    // flat plan never enters the block on its own).
    ScriptSlotTable atEntry{};
    atEntry.slots.count = block->entryCount;
    if (!ScriptBuildPlan(callee, block, &atEntry) && block->planState == 0) {
      plan->atOnce = SCRIPT_AT_ONCE_UNKNOWN;
      return;
    }
  }
  const ScriptBlockPlan* guard = block->planState == 1 && block->plan->sourceCount == block->code.count ? block->plan
                                                                                                     : nullptr;
  if (!guard) return;
  // The condition: a fused test, or a parameter compared with a string literal (StringGuard).
  const ScriptPlanFused* push = nullptr;
  ScriptVariable* literal = nullptr;
  u8 literalOp = 0;
  const u32 back = guard->code.count >= 2 && guard->code.items[0].opcode == SCRIPT_PLAN_TEST
                       ? 1
                       : StringGuard(callee, guard, values, &push, &literal, &literalOp);
  if (back == 0 || guard->code.items[back].opcode != SCRIPT_PLAN_RETURN) return;
  // The block's plan fits the slots the binding leaves (plain values and the result's
  // reference, held by the bound variables) only when it expects those variables.
  for (u32 i = 0; i < guard->checkSlots.count; ++i) {
    const u32 position = guard->checkSlots.items[i];
    if (position >= values || callee->variables.items[params.steps[position].value] != guard->checkVars.items[i]) {
      return;
    }
  }
  const ScriptPlanFused& test = push ? *push : guard->fused.items[guard->code.items[0].a];
  if (guard->code.items[back].a >= guard->fused.count) return;
  const ScriptPlanFused& returned = guard->fused.items[guard->code.items[back].a];
  if (!ReadsBelow(test, values) || !ReadsBelow(returned, values + (test.temp ? 1 : 0))) return;
  if (literal) {
    // (Its strings are read in place alone: the values set aside are numbers.)
    if (!AtOnceInPlace(params, &test, returned)) return;
    plan->atOnce = SCRIPT_AT_ONCE_GUARD;
    plan->atOnceTest = &test;
    plan->atOnceReturn = &returned;
    plan->atOnceInPlace = true;
    plan->atOnceReturnTwo = TwoOperands(returned);
    plan->atOnceLiteral = literal;
    plan->atOnceLiteralOp = literalOp;
    return;
  }
  plan->atOnce = SCRIPT_AT_ONCE_GUARD;
  plan->atOnceTest = &test;
  plan->atOnceReturn = &returned;
  plan->atOnceInPlace = AtOnceInPlace(params, &test, returned);
  plan->atOnceTestTwo = TwoOperands(test);
  plan->atOnceReturnTwo = TwoOperands(returned);
  plan->atOnceTestSlots = test.count == 2 && test.steps[0].kind == SCRIPT_STEP_SLOT &&
                          test.steps[0].op == OP_ASSIGN && test.steps[1].kind == SCRIPT_STEP_SLOT &&
                          (test.steps[1].op == OP_EQ || test.steps[1].op == OP_NE);
}

// The body plan of a function whose call, its ordered call slots on top, may end at once
// (CallShape): the plan binds each of its values from one of those slots. Null when it cannot;
// *known false when that is not known yet (a plan it needs is not built).
const ScriptBlockPlan* AtOnceShape(ScriptFunctionRecord* callee, u32 ordered, bool* known) {
  *known = false;
  const ScriptBlock* body = &callee->body;
  if (body->planState != 1 || body->plan->sourceCount != body->code.count) return nullptr;
  ScriptBlockPlan* plan = body->plan;
  if (plan->atOnce == SCRIPT_AT_ONCE_UNKNOWN) CallShape(callee, plan);
  if (plan->atOnce == SCRIPT_AT_ONCE_UNKNOWN) return nullptr;
  *known = true;
  if (plan->atOnce == SCRIPT_AT_ONCE_NEVER || plan->atOnceValues->count > ordered) return nullptr;
  for (u32 i = 0; i < plan->atOnceValues->count; ++i) {
    if (plan->atOnceValues->steps[i].op >= ordered) return nullptr;
  }
  return plan;
}

bool FusedCompare(const ScriptValue* slots, const ScriptPlanFused& fused, u8* type, u32* value);
// The value of a return of globals (ScriptBlockPlan::atOnceGlobals) put where the result goes.
bool GlobalsReturned(ScriptValue* into, const ScriptValue* read, const ScriptAtOnceGlobals& globals);
// The value of an at-once plan's condition that compares a parameter with a string literal
// (ScriptBlockPlan::atOnceLiteral), read in place; false when it is not decided so.
bool LiteralGuard(const ScriptBlockPlan& plan, const ScriptValue* read, u32* value);
[[gnu::always_inline]] inline bool SlotLiteralCompared(u32 op, const ScriptValue& slot, ScriptVariable* literal,
                                                       u32* value);
[[gnu::always_inline]] inline bool FastCompare(u32 op, const ScriptValue& left, const ScriptValue& right, u32* value);

// The return a call's callee comes to past its if block when the condition is false
// (ScriptAtOnceElse), made into the call's result on the values read as EndAtOnce reads them,
// with the steps the callee's run up to it takes; false (nothing changed) when the budget lacks
// them or the return is not of plain numbers (the call is then entered past that block).
[[gnu::always_inline]] inline bool ElseReturned(const ScriptEngine* engine, ScriptValue* into, const ScriptValue* read,
                                                const ScriptAtOnceElse& orElse, u32* budget) {
  if ((engine->runBudget && *budget < orElse.steps) ||
      !(orElse.record ? ReturnValue(into, read, *orElse.record) : ReturnSlot(into, read[orElse.slot]))) {
    return false;
  }
  if (engine->runBudget) *budget -= orElse.steps;
  return true;
}

// A call (from the run at depth, in a plan, its ordered call slots on top) of a function whose
// body plan shows that it may end at once (AtOnceShape): a body that binds its values and
// returns an expression of them, or one whose first statement is "if (condition) return
// expression;" with the condition true. The body's values are set aside and the return's value
// put where the call's result goes, as the frames would (their steps taken: a move into the
// body and into the if block, and one back), without them. false (nothing changed) whenever the
// call could go otherwise; the call is then entered.
// guardFalse (when not null) is set when the call is not ended because the condition is false.
// The caller's slots are the count at callerSlots (its table's, or the fast run's); kPushed:
// its ordered call slots were just pushed with the call (PushAndEnter), each a number or a short
// string lent where it lies (LentString). orElse
// (when not null): the return the body comes to when the condition is false, made at once too
// when it can be (ElseReturned). kStrings: a call of string values (CALL_STRINGS), whose
// condition against a string literal is compared in line (LiteralGuard elsewhere).
template <bool kPushed = false, bool kStrings = false>
[[gnu::always_inline]] inline bool EndAtOnce(const ScriptEngine* engine, const ScriptInstance* instance,
                                             ScriptValue* callerSlots, u32 count, u32 depth, u32 lazyCount,
                                             const ScriptBlockPlan* plan, u32 ordered, u32* budget,
                                             bool* guardFalse = nullptr, const ScriptAtOnceElse* orElse = nullptr) {
  const ScriptPlanFused& params = *plan->atOnceValues;
  const u32 values = params.count;
  const ScriptPlanFused* guard = plan->atOnceTest;
  // The frames the call would make (the body's and the block's) must be released ones, as
  // for a lazy entry.
  const u32 frames = guard ? 2 : 1;
  if ((!kPushed && ordered > count) || depth + frames >= SCRIPT_FRAME_DEPTH_MAX ||
      instance->freeFrames.count < lazyCount + frames || (engine->runBudget && *budget < frames + 1) ||
      (engine->stopFlag && *engine->stopFlag)) {
    return false;
  }
  // The body's values (the steps read only their types and values): the result refers to the
  // caller's result slot, the parameters copy the caller's numbers.
  const u32 base = count - ordered;
  ScriptValue aside[SCRIPT_PLAN_STEPS_MAX + 1];
  // What the records read: the values set aside, or the call's slots themselves when they
  // hold the same (atOnceInPlace: the result, which they would refer to, is not read).
  const ScriptValue* read = aside;
  const bool inPlace = plan->atOnceInPlace;
  if (inPlace) {
    // (Read in place, a short string is what its copy would be: the copy takes no step.)
    for (u32 i = 1; !kPushed && i < values; ++i) {
      const ScriptValue& source = callerSlots[base + i];
      if (source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT &&
          (source.type != SCRIPT_STRING || source.value >= SCRIPT_STEP_BYTES)) {
        return false;
      }
    }
    read = callerSlots + base;
  } else {
    for (u32 i = 0; i < values; ++i) {
      const u32 number = params.steps[i].op;
      const ScriptValue& source = callerSlots[base + number];
      if (number == 0) {
        aside[i].type = SCRIPT_EXTERN;
        aside[i].value = base;
      } else if (source.type == SCRIPT_ULONG || source.type == SCRIPT_FLOAT) {
        aside[i].type = source.type;
        aside[i].value = source.value;
      } else {
        return false;
      }
    }
  }
  // The result refers to the caller's result slot (or is a slot of the body, which the return
  // frees).
  // (Made only when it is used: a slot whose address is taken is written out in full.)
  ScriptValue ownResult;
  ScriptValue* into = &callerSlots[base];
  if (!inPlace && aside[0].type != SCRIPT_EXTERN) {
    ownResult = ScriptValue{aside[0].type, aside[0].value, nullptr, nullptr};
    into = &ownResult;
  }
  if (guard) {
    // (The block's plan fits these slots: CallShape saw to it.)
    u8 type = SCRIPT_ULONG;
    u32 value;
    // (Two strings are compared where they lie: past the numbers' short form, before their steps.
    // A parameter compared with a string literal has no short form: compared in line, both
    // texts short, or the call is entered.)
    if (!TwoValue(read, plan->atOnceTestTwo, &value) &&
        !(plan->atOnceLiteral
              ? (kStrings ? SlotLiteralCompared(plan->atOnceLiteralOp, read[guard->steps[0].value],
                                                plan->atOnceLiteral, &value)
                          : LiteralGuard(*plan, read, &value))
              : (guard->condition.count && ConditionValue(read, guard->condition, &value)) ||
                    (plan->atOnceTestSlots && read[guard->steps[0].value].type == SCRIPT_STRING &&
                     FastCompare(guard->steps[1].op, read[guard->steps[0].value], read[guard->steps[1].value],
                                 &value)) ||
                    FusedValue(read, *guard, &type, &value) || FusedCompare(read, *guard, &type, &value))) {
      return false;
    }
    if (PlanZero(type, value)) {
      if (orElse && orElse->steps != 0 && ElseReturned(engine, into, read, *orElse, budget)) return true;
      if (guardFalse) *guardFalse = true;
      return false;
    }
    // (In place, the return reads the parameters only.)
    if (guard->temp && !inPlace) {
      aside[values].type = type;
      aside[values].value = value;
    }
  }
  // (A FLOAT result slot converts: ReturnValue's.)
  u32 result;
  if (into->type < SCRIPT_FLOAT && TwoValue(read, plan->atOnceReturnTwo, &result)) {
    into->type = SCRIPT_ULONG;
    into->value = result;
  } else if (into->type >= SCRIPT_POINTER || !(plan->atOnceReturn ? ReturnValue(into, read, *plan->atOnceReturn)
                                                                    : GlobalsReturned(into, read, *plan->atOnceGlobals))) {
    return false;
  }
  if (engine->runBudget) *budget -= frames + 1;
  return true;
}

// EndAtOnce for a call whose callee's body plan is found now.
bool EndedAtOnce(ScriptEngine* engine, ScriptInstance* instance, ScriptSlotTable* table, u32 depth, u32 lazyCount,
                 ScriptFunctionRecord* callee, u32 ordered, u32* budget) {
  bool known;
  const ScriptBlockPlan* plan = AtOnceShape(callee, ordered, &known);
  return plan && EndAtOnce(engine, instance, table->slots.items, table->slots.count, depth, lazyCount, plan, ordered,
                           budget);
}

// ---- A call's result ----------------------------------------------------------------------------

// The value a fused statement after a call gives the slot into (a plain slot its temporary
// refers to, not one of the call's slots among the count at slots) by the assignment rules, or
// combined with it; false when the instructions must do it.
// form: the fast run's RESULT, whose decoded form (ScriptFastOp::oper) applies ULONGs at once.
template <class Slot, class Form = ScriptFastOp>
[[gnu::always_inline]] inline bool ReferredResult(const Slot* into, const Slot* slots, u32 count,
                                                  const ScriptPlanFused& fused, u8* type, u32* value,
                                                  const Form* form = nullptr) {
  const u32 t = fused.slot;
  // (A reference to a slot the call's pops remove is refused by the instructions.)
  const std::less<const Slot*> before;
  if (!into || (!before(into, &slots[t + 1]) && before(into, slots + count)) || into->type > SCRIPT_FLOAT) {
    return false;
  }
  if (fused.steps[0].value == t) {
    *type = into->type;
    *value = into->value;
    if (form && form->oper > OP_ASSIGN && *type == SCRIPT_ULONG && slots[form->b].type == SCRIPT_ULONG) {
      return ScriptUlongOperation(form->oper, *value, slots[form->b].value, value);
    }
    return (*type == SCRIPT_ULONG || *type == SCRIPT_FLOAT) &&
           PlanApply(slots, fused.steps + 1, fused.count - 1, type, value);
  }
  if (!PlanOperand(slots, fused.steps[0], type, value)) return false;
  if (into->type == SCRIPT_FLOAT && *type == SCRIPT_ULONG) {
    *type = SCRIPT_FLOAT;
    *value = ScriptFloatBits(static_cast<f32>(*value));
  }
  return true;
}

// The value of a call's statement in the forms the fast run's RESULT has decoded (its oper): the
// call's number in slot b (OP_ASSIGN), or the ULONG temporary in slot a (oper) the call's ULONG
// in slot b; false for anything else (the record's steps then decide).
template <class Slot, class Form>
[[gnu::always_inline]] inline bool ResultForm(const Slot* slots, const Form& form, u8* type,
                                              u32* value) {
  const Slot& called = slots[form.b];
  if (form.oper == OP_ASSIGN) {
    *type = called.type;
    *value = called.value;
    return called.type == SCRIPT_ULONG || called.type == SCRIPT_FLOAT;
  }
  *type = SCRIPT_ULONG;
  return form.oper != 0 && slots[form.a].type == SCRIPT_ULONG && called.type == SCRIPT_ULONG &&
         ScriptUlongOperation(form.oper, slots[form.a].value, called.value, value);
}

// The value of a fused statement after a call (not through a reference), read and checked
// before the first slot is popped; false when the instructions must do it. form: the fast
// run's RESULT (ResultForm).
template <class Slot, class Form = ScriptFastOp>
[[gnu::always_inline]] inline bool ResultReady(const Slot* slots, u32 count, const ScriptPlanFused& fused,
                                               u8* type, u32* value, const Form* form = nullptr) {
  const u32 t = fused.slot;
  return count == t + 2 + fused.arguments && (fused.steps[0].value == t || slots[t].type == SCRIPT_UNKNOWN) &&
         ((form && ResultForm(slots, *form, type, value)) || FusedValue(slots, fused, type, value)) &&
         (fused.tail != 0 || slots[fused.target].type <= SCRIPT_FLOAT);
}

// The value (ResultReady) taken: the call's slots popped, the value assigned to the target,
// tested or kept in the temporary. true when it is a false condition (the block is left).
// kByCount: the slots popped own nothing (PopOwned).
template <bool kByCount = false, class Slot>
[[gnu::always_inline]] inline bool ResultTaken(Slot* slots, u32* count, const ScriptPlanFused& fused, u8 type,
                                               u32 value) {
  if (fused.tail == 0) {
    // The target first, then the call's slots and the statement's two temporaries in one pass
    // (a target among them would be popped all the same).
    Slot& target = slots[fused.target];
    if (target.type == SCRIPT_FLOAT && type == SCRIPT_ULONG) {
      target.value = ScriptFloatBits(static_cast<f32>(value));
    } else {
      target.type = type;
      target.value = value;
    }
    PopOwned<kByCount>(slots, count, fused.arguments + 3);
    return false;
  }
  PopOwned<kByCount>(slots, count, fused.arguments + 1);
  Slot& temp = slots[fused.slot];
  temp.type = type;
  temp.value = value;
  if (fused.tail == 3) return false;
  if (PlanZero(type, value)) return true;
  if (fused.tail == 1) PopOwned<kByCount>(slots, count, 1);
  return false;
}

// ---- The fast run of a flat plan ---------------------------------------------------------------

// A flat plan's instructions as the fast run reads them (ScriptFastOp, ScriptBlockPlan.h): the
// statements on numbers, declarations, pops and the moves between blocks, each one short
// handler over state held in registers. It answers at the first instruction it leaves to the
// handlers of ScriptRunFrame, before doing any of it, so that they do it as they always do.
//
// The moves' check is one comparison of steps and one of frames: a fast run takes none of the
// steps left when the stop flag is raised, and at most kShare of them (the rest held back) when
// the engine has one, so that a move that needs steps is refused then without reading the flag.
// The flag is read again after a host call, which may raise it, and by the handlers, which take
// a move the share could not pay for and start the next fast run: a stop a host function asks
// for ends the run at the step it would end it at anyway, one raised from outside (a signal)
// within a share (the game's run budget is smaller than one).
class FlatRun {
 public:
  // frameRoom: the released frames the blocks entered may stand for (-1: as many as the plan needs).
  // A run whose budget is not counted starts with as many steps as a u32 holds and takes them
  // all the same, so that no move asks whether they are counted; once they run out (after 2^32
  // steps) the moves go to the handlers, which count nothing, and the next fast run starts anew.
  FlatRun(const ScriptEngine* engine, ScriptSlotTable* table, u32* budget, u32 frameRoom)
      : m_slots(table->slots.items),
        m_count(table->slots.count),
        m_room(table->slots.capacity),
        m_counted(engine->runBudget != 0),
        m_stop(engine->stopFlag ? engine->stopFlag : &kNeverStopped),
        m_frameRoom(frameRoom) {
    Share(engine->runBudget != 0 ? *budget : kUncounted);
  }

  // Writes back what the run changed.
  void Store(ScriptSlotTable* table, u32* budget) const {
    table->slots.count = m_count;
    if (m_counted) *budget = m_left + m_held;
  }
  // Reads the table, the steps left and the stop flag again (after a host call, which may change
  // all three).
  [[gnu::always_inline]] void Reload(const ScriptSlotTable* table, const u32* budget) {
    m_slots = table->slots.items;
    m_count = table->slots.count;
    m_room = table->slots.capacity;
    Share(m_counted ? *budget : m_left + m_held);
  }
  // Reads the count and the stop flag again, as Reload does, after a host call that changed
  // nothing else.
  [[gnu::always_inline]] void ReloadAnswered(const ScriptSlotTable* table) {
    m_count = table->slots.count;
    if (*m_stop) Share(m_left + m_held);
  }
  // Whether the move may be taken now (as MoveFits, which also makes the frames it lacks). A move
  // of no steps fits a stopped run too; one refused for its frames alone is the handlers' (which
  // then make them).
  [[gnu::always_inline]] bool Fits(const ScriptFlatMove& move) const {
    return move.steps <= m_left && move.deepest <= m_frameRoom;
  }
  // Takes a move that fits: its steps, the slots cut back, its target (answered).
  [[gnu::always_inline]] u32 Take(const ScriptFlatMove& move) {
    m_left -= move.steps;
    while (m_count > move.cutTo) {
      ScriptValue& slot = m_slots[--m_count];
      if (slot.type == SCRIPT_STRING) ScriptFreeString(slot.string, slot.value);
      ClearSlot(slot);
    }
    return move.target;
  }
  // Whether one step may be taken now (a called function's return takes one); taking steps.
  [[gnu::always_inline]] bool CanStep() const { return m_left != 0; }
  [[gnu::always_inline]] void TakeSteps(u32 steps) { m_left -= steps; }
  // The steps left (the budget's, when it is counted), read and set around a call (whose entry
  // takes them only when they are counted).
  [[gnu::always_inline]] u32 Left() const { return m_left; }
  [[gnu::always_inline]] void SetLeft(u32 left) { m_left = left; }
  // The run goes on on another table (a called function's, or its caller's again) with room for
  // that many lazy entries; the table it leaves keeps its count.
  [[gnu::always_inline]] void Switch(ScriptSlotTable* from, ScriptSlotTable* to, u32 frameRoom) {
    from->slots.count = m_count;
    m_slots = to->slots.items;
    m_count = to->slots.count;
    m_room = to->slots.capacity;
    m_frameRoom = frameRoom;
  }
  // The room for lazy entries of the table the run is on (kept by a level left for a call).
  [[gnu::always_inline]] u32 FrameRoom() const { return m_frameRoom; }
  // Pushes a slot; false (nothing done) when the table would have to grow.
  [[gnu::always_inline]] bool Push(const ScriptValue& value) {
    if (m_count == m_room) return false;
    m_slots[m_count++] = value;
    return true;
  }

  ScriptValue* m_slots;
  u32 m_count;
  u32 m_room;

 private:
  // The steps of the budget (or of an uncounted run) handed out: none when the run is asked to
  // stop, at most a share when it may be (the engine has a stop flag).
  [[gnu::always_inline]] void Share(u32 steps) {
    m_left = *m_stop ? 0 : steps > kShare && m_stop != &kNeverStopped ? kShare : steps;
    m_held = steps - m_left;
  }

  bool m_counted;
  const volatile std::sig_atomic_t* m_stop;  // never null: kNeverStopped when the engine has no flag
  static constexpr std::sig_atomic_t kNeverStopped = 0;
  static constexpr u32 kUncounted = 0xFFFFFFFFu;
  static constexpr u32 kShare = 1u << 20;
  u32 m_left;  // the share's steps
  u32 m_held;  // the steps held back
  u32 m_frameRoom;
};

// The statement after a call (not through a reference) done at once, as the fast run's RESULT
// does it (ResultReady, ResultTaken), when its value is ready and, for a false condition, the move
// that leaves the block fits (leaves: that move is to be taken); false (nothing done) else.
template <bool kByCount>
[[gnu::always_inline]] inline bool ResultAtOnce(ScriptValue* slots, u32* count, const ScriptFastOp& form,
                                                const ScriptPlanFused& fused, const FlatRun& run, bool* leaves) {
  u8 type;
  u32 value;
  if (fused.reference || !ResultReady(slots, *count, fused, &type, &value, &form)) return false;
  if ((fused.tail == 1 || fused.tail == 2) && PlanZero(type, value) &&
      (form.leave.target == kNone || !run.Fits(form.leave))) {
    return false;
  }
  *leaves = ResultTaken<kByCount>(slots, count, fused, type, value);
  return true;
}

// The levels of a fast run's script calls (EnterCall): the outermost is the handlers' flat plan,
// each other a called function's, run on the table of the frame its call would take. The
// frames of the calls and of the blocks around them are not made, nor their lazy entries,
// unless the run hands an instruction back at a level past the outermost: then EnterCalled
// makes the entries the calls would hold there. As many as a chain of frames may hold: a
// recursion of any depth the language allows stays in the fast run.
constexpr u32 kFlatCallsMax = SCRIPT_FRAME_DEPTH_MAX;
// A level's borrowed word when its call's values were pushed with it as numbers (PushAndEnter):
// the caller's slots the call pushed own nothing, nor does its table unless its ops put a string
// there, which a plan that keeps numbers never does (ScriptBlockPlan::keepsNumbers). Its return
// then empties its table, and the caller's statement after it pops those slots
// (SCRIPT_CALL_POPS_PUSHED), by their count. Set where the entry knows it, for a call whose
// return gains by it (ScriptFastCallee::pushedMark), and read by the test the return makes of
// the borrowed word, so that no other call pays for it.
constexpr u32 kPushedNumbers = 1u;
constexpr std::sig_atomic_t kNotStopped = 0;
struct Run;
struct FlatLevel {
  ScriptFunctionRecord* function;  // whose flat plan the run reads
  ScriptBlockPlan* flat;
  ScriptSlotTable* table;
  ScriptSlotTable* callerTable;  // the table its result slot refers into (null: none known)
  u32 lazy;                      // the lazy entries held below its body
  u32 depth;                     // its body's frame depth
  u32 at;                        // its call into the next run, or where the innermost stopped
  u32 argsOnTop;                 // the call's ordered call slots
  // Its slots bound to the caller's strings (BorrowedString; bit i: slot i), or, in bit 0 (the
  // result slot, never borrowed), kPushedNumbers.
  u32 borrowed = 0;
  // Its caller's call slots pushed as the caller's strings where they lie (LentString; bit i:
  // call slot i, on top of the caller's table, argsOnTop of them).
  u32 lent = 0;
  u32 frameRoom = 0;  // its room for lazy entries, kept while a call it made runs
  // The scratch frame of its body while it stands filled for the host (FlatCalls::filled).
  ScriptFrame* frame = nullptr;
};

// The level a call enters, set up with what its return and a hand-back read: its frame room,
// the call slots of a call it makes and its scratch frame are written when they are known.
[[gnu::always_inline]] inline void EnterLevel(FlatLevel& level, ScriptFunctionRecord* function, ScriptBlockPlan* flat,
                                              ScriptSlotTable* table, ScriptSlotTable* callerTable, u32 lazy,
                                              u32 depth, u32 at, u32 borrowed, u32 lent) {
  level.function = function;
  level.flat = flat;
  level.table = table;
  level.callerTable = callerTable;
  level.lazy = lazy;
  level.depth = depth;
  level.at = at;
  level.borrowed = borrowed;
  level.lent = lent;
}

// Whether the level's table holds no string: its call's values were pushed as numbers
// (kPushedNumbers) and its plan keeps numbers, so that its statements pop by count.
[[gnu::always_inline]] inline bool HoldsNumbers(const FlatLevel& level) {
  return level.borrowed == kPushedNumbers && level.flat->keepsNumbers;
}

// The caller's call slots lent to the level of the call it made (bit i: call slot i), in its
// table (its count as the switch into the call left it).
[[gnu::always_inline]] inline ScriptValue* LentSlots(const FlatLevel& caller) {
  return caller.table->slots.items + caller.table->slots.count - caller.argsOnTop;
}

// The call slots lent to a called level (at its index) left unassigned at its return, which
// the caller's next ops pop.
[[gnu::noinline]] void DropLent(const FlatLevel* levels, u32 level) {
  DropBorrowed(LentSlots(levels[level - 1]), levels[level].lent);
}
struct FlatCalls {
  ScriptEngine* engine;
  ScriptInstance* instance;
  u32 rootRoom;  // the outermost level's room for lazy entries (-1: as many as its plan needs)
  // The most a direct call's need (ScriptFastCallee::need) may add to its caller's lazy entries:
  // below kLazyMax and, as every level's depth exceeds its lazy entries by the outermost's
  // difference, below the frame depth limit too; one comparison for both.
  u32 needMax;
  const volatile std::sig_atomic_t* stop;  // the engine's stop flag (never null: kNotStopped)
  u32 levels;    // levels that stood when the run handed back (1: none called)
  bool handedBack;
  // The handlers' run the outermost level is part of, for a host call made in the fast run
  // (FastHostCall); after one that went on with the handlers, where they go on (a Go; Dispatch:
  // none did).
  Run* run;
  Exec* exec;
  u8 hostGo;
  bool hostResumes;  // the fast run goes on after the host call as it was (unless kHostAnswered)
  // Whether the engine's run budget is set, and its stop flag, as the run started: a host call
  // that changes either hands the run back.
  bool counted;
  const volatile std::sig_atomic_t* stopFlag;
  // The called levels (1 to filled) whose scratch frames stand filled as a host call there
  // shows them (CalledFrames): filled once per entry of a level, left as released frames are
  // when it returns (DropFilled), so that host calls in its loops fill nothing.
  u32 filled;
  FlatLevel level[kFlatCallsMax];
};
// A host call met by the fast run at that level, at position pc of its flat plan: answers
// where the run goes on, with kHostAnswered set when a site of the common shape answered a
// number with nothing changed (after a HOST_VALUES, none of the slots it pushed owns anything).
u32 FastHostCall(FlatCalls* calls, u32 level, u32 pc);
constexpr u32 kHostAnswered = 0x80000000u;

// The innermost filled level returns: its scratch frame is left as a released frame is (as the
// host call that filled it would have left it).
[[gnu::noinline]] void DropFilled(FlatCalls& calls) {
  ScriptFrame* frame = calls.level[calls.filled].frame;
  frame->parent = nullptr;
  ScriptClearFrame(frame);
  --calls.filled;
}

// What a call in a fast run came to (EnterCall).
enum class Called : u8 { Refused, Ended, Entered };
Called EnterCall(FlatCalls& calls, u32 level, u32 at, const ScriptFastOp& op, u32* left);
// A call made in the numbers tier (ScriptNumbersRun.cpp) when its callee has code there: true
// when it ran to its return, its result put in its call slot and its steps taken; false, with
// nothing the run can see changed, when it is handed back.
bool NumbersCall(FlatCalls& calls, u32 level, const ScriptFastCallee& site, u32 nest, u32 ordered,
                 ScriptValue* callerSlots, u32 callerCount, u32* left);

// The fast run's state a call whose values are pushed with it reads and sets (PushAndEnter): its
// level's slot count, its steps left and its position.
struct FlatCallState {
  u32 count;
  u32 left;
  u32 pc;
};
const ScriptFastOp* PushAndEnter(ScriptValue* slots, FlatCalls& calls, u32 level, const ScriptFastOp& op,
                                 FlatCallState& state);
const ScriptFastOp* PushAndEnterStrings(ScriptValue* slots, FlatCalls& calls, u32 level, const ScriptFastOp& op,
                                        FlatCallState& state);
const ScriptFastOp* PushAndEnterOnly(ScriptValue* slots, FlatCalls& calls, u32 level, const ScriptFastOp& op,
                                     FlatCallState& state);

// The run reads the level's plan and its function's variables.
[[gnu::always_inline]] inline void ReadLevel(const FlatLevel& level, const ScriptFastOp** ops,
                                             const ScriptPlanFused** records, ScriptVariable* const** variables) {
  *ops = level.flat->fast.items;
  *records = level.flat->fused.items;
  *variables = level.function->variables.items;
}

// The run switched into the level just set up for a call: its plan and its function's
// variables read, its table the run's (the level left keeps its table's count and its room for
// lazy entries, which the return restores); answers where it starts.
[[gnu::always_inline]] inline u32 SwitchIn(FlatRun& run, FlatCalls& calls, u32 level, ScriptSlotTable** table,
                                           const ScriptFastOp** ops, const ScriptPlanFused** records,
                                           ScriptVariable* const** variables) {
  const FlatLevel& called = calls.level[level];
  ReadLevel(called, ops, records, variables);
  calls.level[level - 1].frameRoom = run.FrameRoom();
  run.Switch(*table, called.table, calls.instance->freeFrames.count - called.lazy);
  *table = called.table;
  return called.at;
}

// The run switched back into the level a call was made at, once the callee has returned: its
// plan, its function's variables, its table and its room for lazy entries (SwitchIn) read again;
// answers its call's position.
[[gnu::always_inline]] inline u32 SwitchBack(FlatRun& run, const FlatCalls& calls, u32 level, ScriptSlotTable** table,
                                             const ScriptFastOp** ops, const ScriptPlanFused** records,
                                             ScriptVariable* const** variables) {
  const FlatLevel& back = calls.level[level];
  ReadLevel(back, ops, records, variables);
  run.Switch(*table, back.table, back.frameRoom);
  *table = back.table;
  return back.at;
}

// Where a called function's result slot leads: the caller's plain slot it refers to, or itself;
// null when it is anything else (as ReturnTarget finds it).
[[gnu::always_inline]] inline ScriptValue* FastReturnTarget(ScriptValue* slots, u32 count,
                                                            const ScriptSlotTable* callerTable) {
  if (count == 0) return nullptr;
  ScriptValue* result = &slots[0];
  if (result->type < SCRIPT_POINTER) return result;
  if (result->type != SCRIPT_EXTERN || !callerTable || result->value >= callerTable->slots.count) return nullptr;
  ScriptValue* caller = &callerTable->slots.items[result->value];
  return caller->type < SCRIPT_POINTER ? caller : nullptr;
}

// The value of a called function's "return" with one (a RETURN of the fast run, at a called
// level) put where its result leads (FastReturnTarget), as ReturnSlot or ReturnValue puts it;
// false (nothing changed) when the handlers must return.
[[gnu::always_inline]] inline bool FastReturnValue(ScriptValue* slots, u32 count, const FlatLevel& level,
                                                   const ScriptFastOp& op, const ScriptPlanFused* records) {
  ScriptValue* into = FastReturnTarget(slots, count, level.callerTable);
  return op.keeps ? ReturnSlot(into, slots[op.b]) : ReturnValue(into, slots, records[op.fused]);
}

// The plain globals slot of the function's instance that a global reference (the top-level
// variable at index) leads to, where GlobalSlot looks first; null when it is not there (the
// handlers then search for it) or is not plain.
// (GlobalSlotOf: the same for the top-level variable found.)
[[gnu::always_inline]] inline ScriptValue* GlobalSlotOf(const ScriptFunctionRecord* function,
                                                        const ScriptVariable* variable) {
  ScriptArray<ScriptValue>& globals = function->instance->globals.slots;
  if (variable->cacheIndex >= globals.count) return nullptr;
  ScriptValue* slot = &globals.items[variable->cacheIndex];
  return slot->variable == variable && slot->type < SCRIPT_POINTER ? slot : nullptr;
}
[[gnu::always_inline]] inline ScriptValue* FastGlobal(const ScriptFunctionRecord* function, u32 index) {
  const ScriptInstance* instance = function->instance;
  if (index >= instance->root.variables.count) return nullptr;
  return GlobalSlotOf(function, instance->root.variables.items[index]);
}

// The plain slot the slot at position t refers to, as Left finds it in the common cases (a
// reference into the table, to the caller's result, to a global of the function's instance);
// null for any other (the handlers then find it, or fail).
[[gnu::always_inline]] inline ScriptValue* FastReferred(ScriptValue* slots, u32 count, u32 t,
                                                        const ScriptSlotTable* callerTable,
                                                        const ScriptFunctionRecord* function) {
  ScriptValue* slot = &slots[t];
  if (slot->type < SCRIPT_POINTER) return slot;
  if (slot->type == SCRIPT_POINTER) return FastGlobal(function, slot->value);
  if (slot->type != SCRIPT_COMMAND || slot->value >= count) return nullptr;
  ScriptValue* target = &slots[slot->value];
  if (target->type < SCRIPT_POINTER) return target;
  if (target->type != SCRIPT_EXTERN) return nullptr;
  return FastReturnTarget(target, 1, callerTable);
}

// The plain slot a call's RESULT through a reference (at position t of the level's slots) puts
// its value in, looked for first where a called level's "return f(x) ..." leads: its reference
// to the result slot, which refers to the caller's slot (FastReturnTarget); else as
// FastReferred finds it.
[[gnu::always_inline]] inline ScriptValue* ResultReferred(ScriptValue* slots, u32 count, u32 t,
                                                          const FlatLevel& level) {
  const ScriptValue& temp = slots[t];
  if (temp.type == SCRIPT_COMMAND && temp.value == 0 && slots[0].type == SCRIPT_EXTERN) {
    return FastReturnTarget(slots, 1, level.callerTable);
  }
  return FastReferred(slots, count, t, level.callerTable, level.function);
}

// A RESULT through its temporary's reference (op) done at the run's level: its value put where
// the reference leads (ResultReferred, ReferredResult), the call's slots popped; false (nothing
// done) when the handlers must do it. byCount: the slots popped own nothing (a count change).
[[gnu::always_inline]] inline bool ReferredTaken(FlatRun& run, const FlatLevel& level, const ScriptFastOp& op,
                                                 const ScriptPlanFused* records, bool byCount) {
  const ScriptPlanFused& fused = records[op.fused];
  u8 type;
  u32 value;
  ScriptValue* into = run.m_count == fused.slot + 2 + fused.arguments
                          ? ResultReferred(run.m_slots, run.m_count, fused.slot, level)
                          : nullptr;
  if (!ReferredResult(into, run.m_slots, run.m_count, fused, &type, &value, &op)) return false;
  if (byCount) {
    run.m_count -= fused.arguments + 1;
  } else {
    run.Take(ScriptFlatMove{0, run.m_count - fused.arguments - 1, 0});
  }
  into->type = type;
  into->value = value;
  return true;
}

// The number a plain slot holds as a right operand (a literal's slot: its constant); false
// when it holds anything else.
[[gnu::always_inline]] inline bool FastNumber(const ScriptValue& slot, u8* type, u32* value) {
  const ScriptVariable* v = slot.variable;
  *type = v && v->constType ? v->constType : slot.type;
  *value = v && v->constType ? v->constValue : slot.value;
  return *type == SCRIPT_ULONG || *type == SCRIPT_FLOAT;
}

// The plain slots of an instruction's operands a and b at the fast run's level (FastReferred);
// false when either is past the table's top or is not found so.
[[gnu::always_inline]] inline bool FastOperands(const FlatRun& run, const FlatLevel& level, const ScriptFastOp& op,
                                                ScriptValue** left, const ScriptValue** right) {
  if (op.a >= run.m_count || op.b >= run.m_count) return false;
  *left = FastReferred(run.m_slots, run.m_count, op.a, level.callerTable, level.function);
  *right = FastReferred(run.m_slots, run.m_count, op.b, level.callerTable, level.function);
  return *left && *right;
}

// An assignment (OP_ASSIGN), join (OP_ADD) or comparison (OP_EQ, OP_NE) of strings, or a join
// of a number to a string, as the handlers do it (Assign, Arithmetic, Compare) when the strings
// are shorter than SCRIPT_STEP_BYTES, so that it takes no step of the budget; false (nothing
// written) for anything else or when memory runs out, which the handlers then meet.
[[gnu::noinline]] bool FastString(u32 op, ScriptValue* left, const ScriptValue& right) {
  const ScriptVariable* v = right.variable;
  const bool literal = v && v->constType;
  const u8 type = literal ? v->constType : right.type;
  if ((type == SCRIPT_ULONG || type == SCRIPT_FLOAT) && op == OP_ADD && left->type == SCRIPT_STRING) {
    // A number joined to a string, by the text the join's handler appends (Arithmetic).
    char number[kNumberTextMax];
    const u32 length = NumberText(type, literal ? v->constValue : right.value, number);
    const u32 have = left->string ? left->value : 0;
    return static_cast<u64>(have) + length <= SCRIPT_STRING_MAX && AppendText(left, number, length);
  }
  if (type != SCRIPT_STRING) return false;
  const char* text = literal ? v->constString : right.string;
  // (The length word is what an assignment pays for, even of a null string.)
  const u32 word = literal ? v->constValue : right.value;
  if (word >= SCRIPT_STEP_BYTES) return false;
  const u32 length = text ? word : 0;
  if (op == OP_ASSIGN) {
    if (left->type != SCRIPT_UNKNOWN && left->type != SCRIPT_STRING) return false;
    if (text && CopyInPlace(left, text, length)) return true;
    char* copy = nullptr;
    if (text && !(copy = ScriptNewString(text, length))) return false;
    if (left->type == SCRIPT_STRING) ScriptFreeString(left->string, left->value);
    *left = ScriptValue{SCRIPT_STRING, copy ? length : 0, copy, left->variable};
    return true;
  }
  if (op == OP_ADD && left->type == SCRIPT_STRING) {
    // (Append's rule: a sum past SCRIPT_STRING_MAX is the handler's failure to report.)
    const u32 have = left->string ? left->value : 0;
    return static_cast<u64>(have) + length <= SCRIPT_STRING_MAX && AppendText(left, text ? text : "", length);
  }
  if ((op != OP_EQ && op != OP_NE) || left->type != SCRIPT_STRING) return false;
  const u32 have = left->string ? left->value : 0;
  if (have >= SCRIPT_STEP_BYTES) return false;
  const bool equal = have == length && TextsEqual(left->string, text, have);
  ScriptFreeString(left->string, left->value);
  *left = ScriptValue{SCRIPT_ULONG, (op == OP_EQ) == equal ? 1u : 0u, nullptr, left->variable};
  return true;
}

// The text and length word of a plain slot's string as a right operand (a literal's slot: its
// constant's); false when it holds no string.
[[gnu::always_inline]] inline bool FastText(const ScriptValue& slot, const char** text, u32* word) {
  const ScriptVariable* v = slot.variable;
  const bool literal = v && v->constType;
  if ((literal ? v->constType : slot.type) != SCRIPT_STRING) return false;
  *text = literal ? v->constString : slot.string;
  *word = literal ? v->constValue : slot.value;
  return true;
}

// left (OP_EQ or OP_NE) right on the strings of two plain slots, read where they are: the value
// the instructions that copy left into a temporary and compare it give the temporary, for
// strings shorter than SCRIPT_STEP_BYTES (which take no step of the budget, the copy
// included); false for anything else (the instructions then decide).
[[gnu::always_inline]] inline bool FastCompare(u32 op, const ScriptValue& left, const ScriptValue& right, u32* value) {
  const char* a;
  const char* b;
  u32 aw, bw;
  if (!FastText(left, &a, &aw) || !FastText(right, &b, &bw) || aw >= SCRIPT_STEP_BYTES || bw >= SCRIPT_STEP_BYTES ||
      (op != OP_EQ && op != OP_NE)) {
    return false;
  }
  const u32 length = a ? aw : 0;
  const bool equal = length == (b ? bw : 0) && TextsEqual(a, b, length);
  *value = (op == OP_EQ) == equal ? 1u : 0u;
  return true;
}

// A plain slot (OP_EQ or OP_NE) a string literal (the plan knows it is one), read where they are,
// as FastCompare gives it: the texts compared in line when both are shorter than
// SCRIPT_STEP_BYTES and the slot holds a string of its own; false for anything else.
[[gnu::always_inline]] inline bool SlotLiteralCompared(u32 op, const ScriptValue& slot, ScriptVariable* literal,
                                                       u32* value) {
  if (slot.type == SCRIPT_STRING && !(slot.variable && slot.variable->constType) && slot.value < SCRIPT_STEP_BYTES &&
      literal->constValue < SCRIPT_STEP_BYTES && (op == OP_EQ || op == OP_NE)) {
    const u32 length = slot.string ? slot.value : 0;
    const bool equal = length == (literal->constString ? literal->constValue : 0) &&
                       TextsEqual(slot.string, literal->constString, length);
    *value = (op == OP_EQ) == equal ? 1u : 0u;
    return true;
  }
  return FastCompare(op, slot, ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, literal}, value);
}

// SlotLiteralCompared for the literal of variable b of an op whose plan knows its length
// (known: 1 + it; 0: not known): a slot holding a short string of its own is decided by the
// lengths first, the literal's text read only when they are alike.
[[gnu::always_inline]] inline bool SlotLiteralKnown(u32 op, const ScriptValue& slot, ScriptVariable* const* variables,
                                                    u32 b, u32 known, u32* value) {
  if (known != 0 && slot.type == SCRIPT_STRING && slot.value < SCRIPT_STEP_BYTES &&
      !(slot.variable && slot.variable->constType)) {
    const u32 length = slot.string ? slot.value : 0;
    const bool equal = length + 1 == known && TextsEqual(slot.string, variables[b]->constString, length);
    *value = (op == OP_EQ) == equal ? 1u : 0u;
    return true;
  }
  return SlotLiteralCompared(op, slot, variables[b], value);
}

// (Out of line: the numbers' at-once calls keep their registers.)
[[gnu::noinline]] bool LiteralGuard(const ScriptBlockPlan& plan, const ScriptValue* read, u32* value) {
  return SlotLiteralCompared(plan.atOnceLiteralOp, read[plan.atOnceTest->steps[0].value], plan.atOnceLiteral, value);
}

// The value (1 or 0) of slot a (op.oper) slot b, a form's operands, on strings (FastCompare) in
// line; kNone for anything else.
[[gnu::always_inline]] inline u32 StringsCompared(const ScriptValue* slots, const ScriptFastOp& op) {
  u32 value;
  return FastCompare(op.oper, slots[op.a], slots[op.b], &value) ? value : kNone;
}

// A fused condition "slot == slot" or "slot != slot" on strings (FastCompare): its value, a
// ULONG; false for any other record or operands.
[[gnu::noinline]] bool FusedCompare(const ScriptValue* slots, const ScriptPlanFused& fused, u8* type, u32* value) {
  *type = SCRIPT_ULONG;
  return fused.count == 2 && fused.steps[0].kind == SCRIPT_STEP_SLOT && fused.steps[0].op == OP_ASSIGN &&
         fused.steps[1].kind == SCRIPT_STEP_SLOT &&
         FastCompare(fused.steps[1].op, slots[fused.steps[0].value], slots[fused.steps[1].value], value);
}

// l (op) r on two FLOATs as ScriptFloatOperation gives it, with one case per operator, so that
// each is computed in line; false for an operator FLOATs do not take.
[[gnu::always_inline]] inline bool FloatOperation(u32 op, u32 lv, u32 rv, u32* value) {
  switch (op) {
#define KEST_FLOAT_CASE(o) \
  case o: return ScriptFloatOperation(o, lv, rv, value);
    KEST_FLOAT_CASE(OP_MUL)
    KEST_FLOAT_CASE(OP_DIV)
    KEST_FLOAT_CASE(OP_ADD)
    KEST_FLOAT_CASE(OP_SUB)
    KEST_FLOAT_CASE(OP_EQ)
    KEST_FLOAT_CASE(OP_NE)
    KEST_FLOAT_CASE(OP_LT)
    KEST_FLOAT_CASE(OP_LE)
    KEST_FLOAT_CASE(OP_GT)
    KEST_FLOAT_CASE(OP_GE)
#undef KEST_FLOAT_CASE
    default: return false;
  }
}

// left (op)= a value of that type, for OP_MUL to OP_OR, as the operator's handler does it when
// both are numbers; false (nothing written) for anything else and for a ULONG division by zero,
// which the handler reports.
template <class Slot>
[[gnu::always_inline]] inline bool FastOperate(u32 op, Slot* left, u8 type, u32 value) {
  const u8 l = left->type;
  if (l == SCRIPT_ULONG && type == SCRIPT_ULONG) return ScriptUlongOperation(op, left->value, value, &left->value);
  if (l != SCRIPT_ULONG && l != SCRIPT_FLOAT) return false;
  if (op <= OP_SUB) {
    return (type == SCRIPT_ULONG || type == SCRIPT_FLOAT) &&
           ScriptNumberArithmetic(op, l, left->value, type, value, &left->type, &left->value);
  }
  bool result;
  if (l != type || !ScriptNumberCompare(op, l, left->value, value, &result)) return false;
  left->value = result ? 1 : 0;
  return true;
}

// An ASSIGN's string temporary (temp) that its next op pops (ScriptFastOp::keeps), assigned to a
// plain slot (left) holding a string or unassigned: the temporary's block moved into left and
// left's old block left in the temporary for the pop to release, where the handlers copy the
// text and release the temporary's (the texts left are the same); false (nothing done) for
// anything else. The text is shorter than SCRIPT_STEP_BYTES, as FastString copies it: the copy
// the handlers make takes no step of the budget.
[[gnu::noinline]] bool MovedString(ScriptValue* left, ScriptValue& temp) {
  if (left == &temp || temp.type != SCRIPT_STRING || (temp.variable && temp.variable->constType) ||
      temp.value >= SCRIPT_STEP_BYTES || (left->type != SCRIPT_STRING && left->type != SCRIPT_UNKNOWN)) {
    return false;
  }
  const ScriptValue old = *left;
  left->type = SCRIPT_STRING;
  left->value = temp.string ? temp.value : 0;
  left->string = temp.string;
  if (old.type == SCRIPT_STRING) {
    temp.value = old.value;
    temp.string = old.string;
  } else {
    ClearSlot(temp);
  }
  return true;
}

// OP_ASSIGN or an operator's instruction (opcode), as its handler does it on two numbers, or
// on strings (a number joined to one included) as FastString does; false (nothing written) for
// anything else.
[[gnu::always_inline]] inline bool FastInstruction(const FlatRun& run, const FlatLevel& level, const ScriptFastOp& op,
                                                   u32 opcode) {
  ScriptValue* left;
  const ScriptValue* right;
  u8 type;
  u32 value;
  if (!FastOperands(run, level, op, &left, &right)) return false;
  if (!FastNumber(*right, &type, &value)) {
    // (An ASSIGN's string temporary on top that its next op pops is moved: ScriptFastOp::keeps.)
    if (opcode == OP_ASSIGN && op.keeps && op.b + 1 == run.m_count && MovedString(left, run.m_slots[op.b])) return true;
    return FastString(opcode, left, *right);
  }
  if (opcode != OP_ASSIGN) {
    return FastOperate(opcode, left, type, value) || (left->type == SCRIPT_STRING && FastString(opcode, left, *right));
  }
  if (left->type != type && left->type != SCRIPT_UNKNOWN) return false;
  left->type = type;
  left->value = value;
  return true;
}

// The top-level index a global reference's declaration takes from the variable (its cached
// one); false when that index no longer names it (the handler then searches for it).
[[gnu::always_inline]] inline bool FastGlobalIndex(const ScriptFunctionRecord* function,
                                                   const ScriptVariable* variable, u32* index) {
  const ScriptArray<ScriptVariable*>& top = function->instance->root.variables;
  *index = variable->cacheIndex;
  return *index < top.count && top.items[*index]->nameHash == variable->nameHash;
}

// The top-level variable a global reference's declaration finds at its index (FastGlobalIndex),
// kept in the reference once found (cacheGlobal): the reference and the instance's top-level
// variables are made and freed with the same tree, and an index found never changes while it
// lives. Null when the index does not name it (the handler then searches for it).
[[gnu::noinline]] ScriptVariable* FindGlobalNamed(const ScriptFunctionRecord* function, ScriptVariable* variable) {
  u32 index;
  if (!FastGlobalIndex(function, variable, &index)) return nullptr;
  variable->cacheGlobal = function->instance->root.variables.items[index];
  return variable->cacheGlobal;
}

// The plain globals slot of the function's instance a global reference leads to, as
// FastGlobalIndex and FastGlobal find it, with the reference's top-level index; null when it is
// not found so.
[[gnu::always_inline]] inline ScriptValue* FastGlobalOf(const ScriptFunctionRecord* function,
                                                        ScriptVariable* variable, u32* index) {
  const ScriptVariable* top = variable->cacheGlobal;
  if (!top && !(top = FindGlobalNamed(function, variable))) return nullptr;
  *index = variable->cacheIndex;
  return GlobalSlotOf(function, top);
}

// The number of a term of a return of globals (ScriptAtOnceTerm) on the values read, a global's
// found as the fast run finds it (FastGlobalOf); false when it is not a plain number found so.
[[gnu::always_inline]] inline bool TermNumber(const ScriptValue* read, const ScriptFunctionRecord* function,
                                              const ScriptAtOnceTerm& term, u8* type, u32* value) {
  if (term.kind == SCRIPT_TERM_GLOBAL) {
    u32 index;
    const ScriptValue* source = FastGlobalOf(function, term.global, &index);
    return source && FastNumber(*source, type, value);
  }
  if (term.kind == SCRIPT_TERM_LITERAL) {
    *type = term.type;
    *value = term.value;
    return true;
  }
  *type = read[term.value].type;
  *value = read[term.value].value;
  return *type == SCRIPT_ULONG || *type == SCRIPT_FLOAT;
}
// The terms of a return of globals (ScriptAtOnceGlobals) on the values read (TermNumber), applied
// as RETURN_GLOBAL applies them (FastReturnGlobal), the result then written into; false (nothing
// written) when a term is not a plain number, an operator is refused or the result slot holds
// another type than the first term's (the body's instructions then decide).
[[gnu::noinline]] bool GlobalsReturned(ScriptValue* into, const ScriptValue* read, const ScriptAtOnceGlobals& globals) {
  ScriptValue result;  // (its type and value only)
  if (!TermNumber(read, globals.function, globals.terms[0], &result.type, &result.value) ||
      (into->type != result.type && into->type != SCRIPT_UNKNOWN)) {
    return false;
  }
  for (u32 i = 1; i < globals.count; ++i) {
    u8 type;
    u32 value;
    if (!TermNumber(read, globals.function, globals.terms[i], &type, &value) ||
        !FastOperate(globals.terms[i].oper, &result, type, value)) {
      return false;
    }
  }
  into->type = result.type;
  into->value = result.value;
  return true;
}

// The slot of a global reference pushed at position at, as its declaration pushes it from the
// top-level index the variable keeps; false (nothing pushed) when the index no longer names it
// (the handler then finds it) or the table would have to grow.
[[gnu::always_inline]] inline bool FastPushGlobal(FlatRun& run, const ScriptFunctionRecord* function,
                                                  ScriptVariable* variable, u32 at) {
  u32 index;
  return run.m_count == at && FastGlobalIndex(function, variable, &index) &&
         run.Push(ScriptValue{SCRIPT_POINTER, index, nullptr, variable});
}

// The number a GLOBAL_VALUE or GLOBAL_TEST op gives its temporary when the global (its index
// found) is a ULONG of the function's own instance (or, kFloats, a FLOAT), read alone or combined
// with a literal or a plain slot of its own type, read where they are: nothing written. The value
// keeps the global's type (a FLOAT's comparison gives 1 or 0 as its bits, as the handlers give
// it). false for anything else. (The fast loop asks for ULONGs first, then FLOATs where that
// costs the ULONG path nothing: a store and a condition take FLOATs out of line, where the
// forms try this first.)
// (GlobalNumberOf: the same on the global's slot, source, found.)
template <bool kFloats>
[[gnu::always_inline]] inline bool GlobalNumberOf(const ScriptValue* slots, const ScriptValue* source,
                                                  ScriptVariable* const* variables, const ScriptFastOp& op, u8* type,
                                                  u32* value) {
  if ((source->type != SCRIPT_ULONG && (!kFloats || source->type != SCRIPT_FLOAT)) || source->variable->constType) {
    return false;
  }
  *type = kFloats ? source->type : SCRIPT_ULONG;
  if (op.fused == kNone) {
    *value = source->value;
    return true;
  }
  u8 operandType;
  u32 operand;
  if (op.keeps) {
    // (A plain slot only: a reference is followed by the instruction's handler.)
    const ScriptValue& slot = slots[op.fused];
    if (slot.type >= SCRIPT_POINTER || !FastNumber(slot, &operandType, &operand)) return false;
  } else {
    const ScriptVariable* constant = variables[op.fused];
    operandType = constant->constType;
    operand = constant->constValue;
  }
  if (operandType != source->type) return false;
  return !kFloats || source->type == SCRIPT_ULONG ? ScriptUlongOperation(op.oper, source->value, operand, value)
                                                  : FloatOperation(op.oper, source->value, operand, value);
}

// The plain slot of the global a global op reads (variable b), of the function's own instance,
// with its top-level index; null when it is not found so.
[[gnu::always_inline]] inline ScriptValue* FastGlobalSource(const ScriptFunctionRecord* function,
                                                            ScriptVariable* const* variables, const ScriptFastOp& op,
                                                            u32* index) {
  return FastGlobalOf(function, variables[op.b], index);
}

// (found: the global's slot, when it is found, whatever it holds.)
template <bool kFloats>
[[gnu::always_inline]] inline bool FastGlobalNumber(const ScriptValue* slots, const ScriptFunctionRecord* function,
                                                    ScriptVariable* const* variables, const ScriptFastOp& op,
                                                    u32* index, u8* type, u32* value, ScriptValue** found = nullptr) {
  ScriptValue* source;
  if (!(source = FastGlobalOf(function, variables[op.b], index))) return false;
  if (found) *found = source;
  return GlobalNumberOf<kFloats>(slots, source, variables, op, type, value);
}

// The two slots a GLOBAL_VALUE leaves (FastGlobalNumber's value, the global's slot at index)
// written at its position; the literal's slot, pushed and popped, is left cleared as the pop
// leaves it.
[[gnu::always_inline]] inline void FastGlobalTemps(ScriptValue* slots, ScriptVariable* const* variables,
                                                   const ScriptFastOp& op, u32 index, u8 type, u32 value) {
  slots[op.a] = ScriptValue{type, value, nullptr, variables[op.target]};
  slots[op.a + 1] = ScriptValue{SCRIPT_POINTER, index, nullptr, variables[op.b]};
  if (op.fused != kNone && !op.keeps) ClearSlot(slots[op.a + 2]);
}

// GLOBAL_VALUE's instructions on a string global (the temporary at a, the global's slot at
// a + 1, above the table's top) when its strings are shorter than SCRIPT_STEP_BYTES (their
// copies take no step of the budget): the copy kept, or joined to the operand (OP_ADD). (A
// comparison is GlobalStringCompared's; a condition tests a compared value only.) false
// (nothing allocated) for anything else. (Out of line, so that the numbers' path keeps its
// registers.)
[[gnu::noinline]] bool GlobalStringValue(ScriptValue* slots, const ScriptValue& source, u32 index,
                                         ScriptVariable* const* variables, const ScriptFastOp& op) {
  // The operand: the literal's slot (read as its constant), or a plain slot below.
  const bool literal = op.fused != kNone && !op.keeps;
  const ScriptValue constant{SCRIPT_UNKNOWN, 0, nullptr, literal ? variables[op.fused] : nullptr};
  const ScriptValue* operand = literal ? &constant : op.keeps ? &slots[op.fused] : nullptr;
  if (operand && operand->type >= SCRIPT_POINTER) return false;
  ScriptValue& value = slots[op.a];
  value = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[op.target]};
  if ((operand && op.oper != OP_ADD) || op.code == SCRIPT_FAST_GLOBAL_TEST ||
      op.code == SCRIPT_FAST_GLOBAL_TEST_OTHER || !FastString(OP_ASSIGN, &value, source)) {
    return false;
  }
  if (operand && !FastString(OP_ADD, &value, *operand)) {
    ScriptFreeString(value.string, value.value);
    ClearSlot(value);
    return false;
  }
  slots[op.a + 1] = ScriptValue{SCRIPT_POINTER, index, nullptr, variables[op.b]};
  if (literal) ClearSlot(slots[op.a + 2]);
  return true;
}

// The value (1 or 0) a GLOBAL_VALUE or GLOBAL_TEST gives its temporary when it compares a string
// global (its slot, source) with a string literal or a plain slot's string (FastCompare, in
// place, without the temporary's copy); kNone for anything else. (Out of line, so that the
// numbers' path keeps its registers.)
[[gnu::noinline]] u32 GlobalStringCompared(const ScriptValue* slots, const ScriptValue& source,
                                           ScriptVariable* const* variables, const ScriptFastOp& op) {
  if (op.fused == kNone || (op.oper != OP_EQ && op.oper != OP_NE)) return kNone;
  ScriptVariable* literal = variables[op.fused];
  u32 value;
  if (!op.keeps) {
    return literal->constType == SCRIPT_STRING && SlotLiteralCompared(op.oper, source, literal, &value) ? value : kNone;
  }
  const ScriptValue& operand = slots[op.fused];
  return operand.type < SCRIPT_POINTER && FastCompare(op.oper, source, operand, &value) ? value : kNone;
}

// The number GLOBAL_VALUE's instructions (ScriptFastOp) give their temporary (value, whose
// variable is kept) from a number global (source), alone or combined with a number literal or
// a plain number slot; false for anything else (a string's, or a value they fail on).
[[gnu::always_inline]] inline bool GlobalNumberValue(const ScriptValue* slots, const ScriptValue& source,
                                                     ScriptVariable* const* variables, const ScriptFastOp& op,
                                                     ScriptValue* value) {
  if (!FastNumber(source, &value->type, &value->value)) return false;
  // The value combined with the operand: two ULONGs or two FLOATs (as a FLOAT global is mostly
  // combined) by their operation in line, else by FastOperate.
  auto apply = [&](u8 type, u32 number) {
    const u32 oper = op.oper;
    u32* bits = &value->value;
    if (value->type == SCRIPT_ULONG && type == SCRIPT_ULONG) return ScriptUlongOperation(oper, *bits, number, bits);
    if (value->type == SCRIPT_FLOAT && type == SCRIPT_FLOAT) return FloatOperation(oper, *bits, number, bits);
    return FastOperate(oper, value, type, number);
  };
  if (op.fused != kNone && !op.keeps) {
    // (FastOperate refuses a string literal, which the instruction fails on.)
    const ScriptVariable* constant = variables[op.fused];
    return apply(constant->constType, constant->constValue);
  }
  if (!op.keeps) return true;
  // (A plain slot only: a reference is followed by the instruction's handler.)
  const ScriptValue& operand = slots[op.fused];
  u8 type;
  u32 number;
  return operand.type < SCRIPT_POINTER && FastNumber(operand, &type, &number) && apply(type, number);
}

// The value a GLOBAL_TEST_OTHER gives its temporary from the global's slot (source): a FLOAT's
// (GlobalNumberOf), a string's compared with a string literal or a plain slot's string (in line
// when the plan knows the literal's length, the op's third, as SlotLiteralKnown reads it; else
// GlobalStringCompared), or a ULONG's; false for anything else.
[[gnu::always_inline]] inline bool GlobalTested(const ScriptValue* slots, const ScriptValue* source,
                                                ScriptVariable* const* variables, const ScriptFastOp& op, u8* type,
                                                u32* value) {
  if (source->type != SCRIPT_STRING) return GlobalNumberOf<true>(slots, source, variables, op, type, value);
  *type = SCRIPT_ULONG;
  if (op.third != 0) return SlotLiteralKnown(op.oper, *source, variables, op.fused, op.third, value);
  return (*value = GlobalStringCompared(slots, *source, variables, op)) != kNone;
}

// The value of a GLOBAL_PAIR_TEST (ScriptFastOp): two globals of the function's own instance
// (their top-level indices found) combined by its operator, as the instructions give it on two
// ULONGs, or on two FLOATs (a FLOAT, as GlobalNumberOf keeps it); false for anything else.
[[gnu::always_inline]] inline bool GlobalPairValue(const ScriptFunctionRecord* function,
                                                   ScriptVariable* const* variables, const ScriptFastOp& op,
                                                   u32* first, u32* second, u8* type, u32* value) {
  const ScriptValue* x = FastGlobalOf(function, variables[op.b], first);
  const ScriptValue* y;
  if (!x || !(y = FastGlobalOf(function, variables[op.fused], second)) || x->type != y->type ||
      x->variable->constType || y->variable->constType) {
    return false;
  }
  *type = x->type;
  if (x->type == SCRIPT_ULONG) return ScriptUlongOperation(op.oper, x->value, y->value, value);
  return x->type == SCRIPT_FLOAT && FloatOperation(op.oper, x->value, y->value, value);
}

// A global's value read into a new temporary and combined with a literal, as GLOBAL_VALUE's
// instructions do it on numbers (GlobalNumberValue) and on short strings (GlobalStringValue), on
// a table of count slots with room for more: the two slots they leave are written above the
// top, which the caller then raises by two; false (nothing done) for anything else, or when the
// table would have to grow for a slot the instructions push. (Out of line, as the next, so that
// the fast loop keeps its registers.)
[[gnu::noinline]] bool FastGlobalValue(ScriptValue* slots, u32 count, u32 room, const ScriptFunctionRecord* function,
                                       ScriptVariable* const* variables, const ScriptFastOp& op) {
  const u32 at = op.a;
  const bool literal = op.fused != kNone && !op.keeps;
  if (count != at || room - at < (literal ? 3u : 2u)) return false;
  ScriptVariable* global = variables[op.b];
  u32 index;
  u8 type;
  u32 number;
  const ScriptValue* source = FastGlobalSource(function, variables, op, &index);
  if (!source) return false;
  if (GlobalNumberOf<true>(slots, source, variables, op, &type, &number)) {
    FastGlobalTemps(slots, variables, op, index, type, number);
    return true;
  }
  if (source->type == SCRIPT_STRING && (number = GlobalStringCompared(slots, *source, variables, op)) != kNone) {
    FastGlobalTemps(slots, variables, op, index, SCRIPT_ULONG, number);
    return true;
  }
  ScriptValue value{SCRIPT_UNKNOWN, 0, nullptr, variables[op.target]};
  if (!GlobalNumberValue(slots, *source, variables, op, &value)) {
    return source->type == SCRIPT_STRING && GlobalStringValue(slots, *source, index, variables, op);
  }
  slots[at] = value;
  slots[at + 1] = ScriptValue{SCRIPT_POINTER, index, nullptr, global};
  // (The literal's slot, pushed and popped, is left cleared as the pop leaves it.)
  if (literal) ClearSlot(slots[at + 2]);
  return true;
}

// FastGlobalValue's common case in the fast loop itself (FastGlobalNumber: the call costs more
// than the work). Anything else goes to FastGlobalValue.
[[gnu::always_inline]] inline bool FastGlobalRead(ScriptValue* slots, u32 count, u32 room,
                                                  const ScriptFunctionRecord* function,
                                                  ScriptVariable* const* variables, const ScriptFastOp& op) {
  u32 index;
  u8 type;
  u32 value;
  if (count != op.a || room - op.a < 3 ||
      (!FastGlobalNumber<false>(slots, function, variables, op, &index, &type, &value) &&
       !FastGlobalNumber<true>(slots, function, variables, op, &index, &type, &value))) {
    return FastGlobalValue(slots, count, room, function, variables, op);
  }
  FastGlobalTemps(slots, variables, op, index, type, value);
  return true;
}

// The slots a GLOBAL_STORE's instructions push above its position: the temporary, the global's,
// and those its GLOBAL_VALUE (read) pushes (a literal's too).
[[gnu::always_inline]] inline u32 GlobalStoreSlots(const ScriptFastOp& read) {
  return read.fused != kNone && !read.keeps ? 5 : 4;
}

// The two slots a GLOBAL_STORE's statement leaves pushed at its position at (the temporary and
// the global's, at its index), the slots of its value (read) above them cleared as their pop
// leaves them.
[[gnu::always_inline]] inline void LeaveGlobalStoreSlots(ScriptValue* slots, u32* count, u32 at,
                                                         ScriptVariable* temporary, ScriptVariable* global, u32 index,
                                                         const ScriptFastOp& read) {
  slots[at] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, temporary};
  slots[at + 1] = ScriptValue{SCRIPT_POINTER, index, nullptr, global};
  ClearSlot(slots[at + 2]);
  ClearSlot(slots[at + 3]);
  if (read.fused != kNone && !read.keeps) ClearSlot(slots[at + 4]);
  *count = at + 2;
}

// A GLOBAL_STORE (ScriptFastOp) on numbers of either type: the number its GLOBAL_VALUE (read)
// gives (GlobalNumberValue) assigned to a global of the function's own instance by the
// assignment rules, with the two slots the statement leaves pushed; false (nothing done) for
// anything else, or when the table would have to grow for the slots the instructions push.
// (Out of line: FastGlobalStore's other case.)
[[gnu::noinline]] bool GlobalStoreNumber(ScriptValue* slots, u32* count, u32 room, const ScriptFunctionRecord* function,
                                         ScriptVariable* const* variables, const ScriptFastOp& op,
                                         const ScriptFastOp& read) {
  const u32 at = op.a;
  ScriptVariable* global = variables[op.b];
  u32 index, from;
  ScriptValue* target = nullptr;
  ScriptValue* source;
  ScriptValue value{};
  if (*count != at || room - at < GlobalStoreSlots(read)) return false;
  // (Numbers of one type first, without GlobalNumberValue's general case.)
  if (!FastGlobalNumber<true>(slots, function, variables, read, &from, &value.type, &value.value, &source) &&
      (!(source = FastGlobalOf(function, variables[read.b], &from)) ||
       !GlobalNumberValue(slots, *source, variables, read, &value))) {
    return false;
  }
  if (op.storeFlags == SCRIPT_STORE_SAME_GLOBAL) {
    index = from;
    target = source;
  } else if (!(target = FastGlobalOf(function, global, &index))) {
    return false;
  }
  if (target->type != value.type && target->type != SCRIPT_UNKNOWN) return false;
  target->type = value.type;
  target->value = value.value;
  LeaveGlobalStoreSlots(slots, count, at, variables[op.target], global, index, read);
  return true;
}

// The number of one type (a constant, kType) a GLOBAL_STORE's read gave (from the global at its
// slot source, top-level index from) assigned to a global of the function's own instance of that
// type or unassigned, with the two slots the statement leaves pushed; anything else goes to
// GlobalStoreNumber.
template <u8 kType>
[[gnu::always_inline]] inline bool StoreGlobalNumber(ScriptValue* slots, u32* count, u32 room,
                                                     const ScriptFunctionRecord* function,
                                                     ScriptVariable* const* variables, const ScriptFastOp& op,
                                                     const ScriptFastOp& read, ScriptValue* source, u32 from,
                                                     u32 value) {
  ScriptVariable* global = variables[op.b];
  u32 index = from;
  ScriptValue* target = source;
  if ((op.storeFlags != SCRIPT_STORE_SAME_GLOBAL && !(target = FastGlobalOf(function, global, &index))) ||
      (target->type != kType && target->type != SCRIPT_UNKNOWN)) {
    return GlobalStoreNumber(slots, count, room, function, variables, op, read);
  }
  LeaveGlobalStoreSlots(slots, count, op.a, variables[op.target], global, index, read);
  target->type = kType;
  target->value = value;
  return true;
}

// A GLOBAL_STORE (ScriptFastOp) on numbers of one type: the global its GLOBAL_VALUE (read)
// reads, as FastGlobalNumber finds it, assigned (StoreGlobalNumber). ULONGs first; FLOATs by a
// path of their own, so that the ULONGs' keeps its constant type. Anything else goes to
// GlobalStoreNumber.
[[gnu::always_inline]] inline bool FastGlobalStore(ScriptValue* slots, u32* count, u32 room,
                                                   const ScriptFunctionRecord* function,
                                                   ScriptVariable* const* variables, const ScriptFastOp& op,
                                                   const ScriptFastOp& read) {
  const u32 at = op.a;
  u32 from, value;
  u8 type;
  ScriptValue* source = nullptr;
  if (*count != at || room - at < GlobalStoreSlots(read) ||
      !FastGlobalNumber<false>(slots, function, variables, read, &from, &type, &value, &source)) {
    if (source && source->type == SCRIPT_FLOAT && GlobalNumberOf<true>(slots, source, variables, read, &type, &value)) {
      return StoreGlobalNumber<SCRIPT_FLOAT>(slots, count, room, function, variables, op, read, source, from, value);
    }
    return GlobalStoreNumber(slots, count, room, function, variables, op, read);
  }
  return StoreGlobalNumber<SCRIPT_ULONG>(slots, count, room, function, variables, op, read, source, from, value);
}

// A RETURN_GLOBAL (ScriptFastOp, at ops) at a called level: the global's number assigned where
// the result leads, by the assignment rules, combined with the plain number slots and literals
// its OPERATORs apply, as those ops do it; false (nothing written) for anything else, or when the table would
// have to grow for the slots they push. (The return itself is left to the caller.)
[[gnu::always_inline]] inline bool FastReturnGlobal(ScriptValue* slots, u32 count, u32 room, const FlatLevel& level,
                                                    ScriptVariable* const* variables, const ScriptFastOp* ops) {
  const ScriptFastOp& op = ops[0];
  u32 index;
  const ScriptValue* source;
  ScriptValue* into;
  ScriptValue result;  // (its type and value only: FastNumber sets them, FastOperate reads them)
  if (count != op.a || room - op.a < 3 || !(source = FastGlobalOf(level.function, variables[op.target], &index)) ||
      !FastNumber(*source, &result.type, &result.value) ||
      !(into = FastReturnTarget(slots, count, level.callerTable)) ||
      (into->type != result.type && into->type != SCRIPT_UNKNOWN)) {
    return false;
  }
  for (u32 i = 3; i < 3 + op.fused; ++i) {
    u8 type;
    u32 number;
    if (ops[i].code == SCRIPT_FAST_DECLARE) {
      // A number literal, declared, applied by the next op and popped.
      const ScriptVariable* literal = variables[ops[i].b];
      type = literal->constType;
      number = literal->constValue;
      i += 2;
      if (!FastOperate(ops[i - 1].target, &result, type, number)) return false;
      continue;
    }
    const ScriptValue& operand = slots[ops[i].b];
    if (operand.type >= SCRIPT_POINTER || !FastNumber(operand, &type, &number) ||
        !FastOperate(ops[i].target, &result, type, number)) {
      return false;
    }
  }
  into->type = result.type;
  into->value = result.value;
  return true;
}

// A DISCARD (ScriptFastOp) when the result is a number its temporary (unassigned or of that
// type) takes: the call's values, the result and the temporary popped; false (nothing done) for
// anything else. In code compiled before a call popped the slot a global read in a value left
// among its own, the pops leave the temporary, which then holds the result. kByCount: the slots
// popped above the temporary own nothing (PopOwned).
template <bool kByCount = false>
[[gnu::always_inline]] inline bool FastDiscard(ScriptValue* slots, u32* count, const ScriptFastOp& op) {
  const u32 temp = op.target;
  u8 type;
  u32 value;
  if (*count < temp + 2 + op.a || slots[temp + 1].type >= SCRIPT_POINTER ||
      !FastNumber(slots[temp + 1], &type, &value) || (slots[temp].type != SCRIPT_UNKNOWN && slots[temp].type != type)) {
    return false;
  }
  if (*count != temp + 2 + op.a) [[unlikely]] {
    // (By count only when the pops take the temporary itself, whose slot is checked above.)
    if (kByCount) return false;
    slots[temp].type = type;
    slots[temp].value = value;
  }
  PopOwned<kByCount>(slots, count, op.a + 2);
  return true;
}

// The statement after the call *op (its op keeps) done at once after its callee's return, a
// DISCARD (FastDiscard) or a RESULT (ResultAtOnce), when its move fits: *op is then that
// statement's. Answers whether its move that leaves the block is to be taken. kByCount: the
// slots it pops own nothing (PopOwned).
template <bool kByCount>
[[gnu::always_inline]] inline bool ResultAfterReturn(FlatRun& run, const ScriptFastOp* ops,
                                                     const ScriptPlanFused* records, const ScriptFastOp** op) {
  // (Through a copy of the count, which then stays in a register.)
  u32 count = run.m_count;
  const ScriptFastOp* result = &ops[(*op)->next.target];
  bool leaves = false;
  if (!run.Fits(result->next) ||
      !(result->code == SCRIPT_FAST_DISCARD
            ? FastDiscard<kByCount>(run.m_slots, &count, *result)
            : ResultAtOnce<kByCount>(run.m_slots, &count, *result, records[result->fused], run, &leaves))) {
    return false;
  }
  run.m_count = count;
  *op = result;
  return leaves;
}

// The assignment a DISCARD after a call of no values stands at (SCRIPT_DISCARD_NO_VALUES), done
// alone as FastInstruction does it, on the count slots of the level. Out of line, with no part
// of the fast run's state by address: only a result that is not a number takes it.
[[gnu::noinline]] bool DiscardAssign(ScriptValue* slots, u32 count, const FlatLevel& level,
                                     const ScriptFastOp& discard) {
  if (discard.target >= count || discard.b >= count) return false;
  ScriptValue* left = FastReferred(slots, count, discard.target, level.callerTable, level.function);
  const ScriptValue* right = FastReferred(slots, count, discard.b, level.callerTable, level.function);
  u8 type;
  u32 value;
  if (!left || !right) return false;
  if (!FastNumber(*right, &type, &value)) return FastString(OP_ASSIGN, left, *right);
  if (left->type != type && left->type != SCRIPT_UNKNOWN) return false;
  left->type = type;
  left->value = value;
  return true;
}

// A global assigned a copy of a string slot below at, or joined to it, as GLOBAL_SET's
// instructions do it when the fused record is that slot alone and FastString copies it; false
// (nothing done) for anything else. (Out of line, so that the numbers' path keeps its
// registers.)
[[gnu::noinline]] bool GlobalSetString(const ScriptValue* slots, u32 at, const ScriptPlanFused& fused, u32 oper,
                                       ScriptValue* target) {
  const ScriptPlanStep& step = fused.steps[0];
  return fused.count == 1 && step.kind == SCRIPT_STEP_SLOT && step.value < at &&
         slots[step.value].type == SCRIPT_STRING && (oper == OP_ASSIGN || oper == OP_ADD) &&
         FastString(oper, target, slots[step.value]);
}

// A global assigned the fused record's value or combined with it, as GLOBAL_SET's instructions
// do it on numbers (ScriptFastOp) and on a string slot's copy; false (nothing done) for anything
// else, or when the table would have to grow for the slots the instructions push. (The count
// of the level's table is left as it is.)
[[gnu::noinline]] bool FastGlobalSet(ScriptValue* slots, const u32* count, u32 room, const FlatLevel& level,
                                     const ScriptFastOp& op, const ScriptPlanFused& fused,
                                     ScriptVariable* const* variables) {
  const ScriptFunctionRecord* function = level.function;
  const u32 at = op.a;
  if (*count != at || room - at < 2) return false;
  ScriptVariable* global = variables[op.b];
  u32 index;
  ScriptValue* target = FastGlobalOf(function, global, &index);
  if (!target) return false;
  // The value is computed with the global's slot in place, as its steps would read it there
  // (above the table's top, where nothing else reads it).
  slots[at] = ScriptValue{SCRIPT_POINTER, index, nullptr, global};
  u8 type;
  u32 value;
  if (!FusedValue(slots, fused, &type, &value)) return GlobalSetString(slots, at, fused, op.oper, target);
  if (op.oper != OP_ASSIGN) return FastOperate(op.oper, target, type, value);
  if (target->type != type && target->type != SCRIPT_UNKNOWN) return false;
  target->type = type;
  target->value = value;
  return true;
}

// A FLOAT literal (the fused record's one step) assigned to a global of the function's own
// instance that holds a FLOAT or nothing, or combined with its FLOAT, as GLOBAL_SET's
// instructions do it: FastGlobalWrite's other case, in line too. Anything else goes to
// FastGlobalSet.
[[gnu::always_inline]] inline bool FloatGlobalWrite(ScriptValue* slots, const u32* count, u32 room,
                                                    const FlatLevel& level, const ScriptFastOp& op,
                                                    const ScriptPlanFused& fused, ScriptVariable* const* variables) {
  const u32 at = op.a;
  const ScriptPlanStep& step = fused.steps[0];
  ScriptVariable* global = variables[op.b];
  u32 index;
  ScriptValue* target;
  if (*count != at || room - at < 2 || fused.count != 1 || step.kind != SCRIPT_STEP_LITERAL ||
      !(target = FastGlobalOf(level.function, global, &index)) ||
      (op.oper == OP_ASSIGN ? target->type != SCRIPT_FLOAT && target->type != SCRIPT_UNKNOWN
                            : target->type != SCRIPT_FLOAT ||
                                  !FloatOperation(op.oper, target->value, step.value, &target->value))) {
    return FastGlobalSet(slots, count, room, level, op, fused, variables);
  }
  // (The global's slot, above the table's top, is not written: the literal reads nothing there.)
  if (op.oper == OP_ASSIGN) {
    target->type = SCRIPT_FLOAT;
    target->value = step.value;
  }
  return true;
}

// FastGlobalSet's common case in the fast loop itself: a ULONG literal assigned to a global of
// the function's own instance, or combined with its ULONG (a FLOAT literal: FloatGlobalWrite).
// Anything else goes to FastGlobalSet.
[[gnu::always_inline]] inline bool FastGlobalWrite(ScriptValue* slots, const u32* count, u32 room,
                                                   const FlatLevel& level, const ScriptFastOp& op,
                                                   const ScriptPlanFused& fused, ScriptVariable* const* variables) {
  const u32 at = op.a;
  const ScriptPlanStep& step = fused.steps[0];
  ScriptVariable* global = variables[op.b];
  u32 index;
  ScriptValue* target;
  if (*count != at || room - at < 2 || fused.count != 1 || step.kind != SCRIPT_STEP_LITERAL ||
      step.type != SCRIPT_ULONG || !(target = FastGlobalOf(level.function, global, &index)) ||
      (op.oper == OP_ASSIGN ? target->type != SCRIPT_ULONG && target->type != SCRIPT_UNKNOWN
                            : target->type != SCRIPT_ULONG || !ScriptUlongOperation(op.oper, target->value, step.value,
                                                                                    &target->value))) {
    if (step.type == SCRIPT_FLOAT) return FloatGlobalWrite(slots, count, room, level, op, fused, variables);
    return FastGlobalSet(slots, count, room, level, op, fused, variables);
  }
  // (The global's slot, above the table's top, is not written: the literal reads nothing there.)
  if (op.oper == OP_ASSIGN) {
    target->type = SCRIPT_ULONG;
    target->value = step.value;
  }
  return true;
}

// A string literal copied into a slot, as FastString assigns it; false (nothing written) when
// FastString does not.
[[gnu::always_inline]] inline bool FastSetLiteral(ScriptValue* target, const ScriptVariable* literal) {
  // A short text into a block of its size, in place (the common case, without FastString's).
  const u32 length = literal->constValue;
  if (literal->constString && length < SCRIPT_STEP_BYTES && CopyInPlace(target, literal->constString, length)) {
    return true;
  }
  return FastString(OP_ASSIGN, target, ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, const_cast<ScriptVariable*>(literal)});
}

// A string literal assigned to a slot through the statement's temporaries, as STRING_SET's
// instructions do it (ScriptFastOp) when FastString copies it: the temporaries, pushed
// unassigned and popped, are not pushed. False (nothing done) for anything else, or when the
// table would have to grow for the slots the instructions push.
[[gnu::noinline]] bool FastStringSet(ScriptValue* slots, u32* count, u32 room, const FlatLevel& level,
                                     const ScriptFastOp& op, const ScriptPlanFused& pushed,
                                     ScriptVariable* const* variables) {
  // The variables declared (those the SLOTS pushes below the temporaries) are pushed.
  const u32 declared = pushed.count - 2;
  const u32 base = op.a - 2 - declared;
  if (*count != base || room - base < pushed.count + 1) return false;
  for (u32 i = 0; i < declared; ++i) slots[base + i] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[pushed.steps[i].value]};
  ScriptValue* target = FastReferred(slots, base + declared, op.target, level.callerTable, level.function);
  // (On failure the slots written past the count hold no string: nothing to release.)
  if (!target || !FastSetLiteral(target, variables[op.b])) return false;
  *count = base + declared;
  return true;
}

// (A text under kShortText takes the least block, whatever its length.)
static_assert(kShortText <= SCRIPT_STRING_ROOM_MIN);

// A text (not null) shorter than kShortText written over a string of a plain slot shorter than
// that (their blocks are of one size), as CopyInPlace writes it; false (nothing written) for
// anything else. (ShortLiteralInPlace: a string literal's text.)
[[gnu::always_inline]] inline bool ShortTextInPlace(ScriptValue& target, const char* text, u32 length) {
  if (target.type != SCRIPT_STRING || !target.string || target.value >= kShortText || length >= kShortText || !text) {
    return false;
  }
  MoveText(target.string, text, length);
  target.string[length] = 0;
  target.value = length;
  return true;
}
[[gnu::always_inline]] inline bool ShortLiteralInPlace(ScriptValue& target, const ScriptVariable* literal) {
  return ShortTextInPlace(target, literal->constString, literal->constValue);
}

// FastStringSet's common case in the fast loop itself: no variable declared, and a literal
// shorter than kShortText written over such a string of a plain slot (their blocks are of one
// size), as CopyInPlace writes it. Anything else goes to FastStringSet. (The plan knows both
// when the op's third is 1 + the literal's length, which is then not read again.)
[[gnu::always_inline]] inline bool ShortStringSet(ScriptValue* slots, u32 count, u32 room, const ScriptFastOp& op,
                                                  ScriptVariable* const* variables) {
  return op.third != 0 && count == op.a - 2 && room - count >= 3 &&
         ShortTextInPlace(slots[op.target], variables[op.b]->constString, op.third - 1);
}

// A string literal assigned to a global through a temporary, as GLOBAL_STRING's instructions do
// it (ScriptFastOp) when FastString copies it: in the global's own block when the text fits.
// false (nothing done) for anything else, or when the table would have to grow for the slots
// the instructions push.
[[gnu::noinline]] bool FastGlobalString(u32 count, u32 room, const ScriptFunctionRecord* function,
                                        const ScriptFastOp& op, ScriptVariable* const* variables) {
  const u32 at = op.a;
  u32 index;
  ScriptValue* target;
  if (count != at || room - at < 3 || !(target = FastGlobalSource(function, variables, op, &index))) return false;
  return FastSetLiteral(target, variables[op.fused]);
}

// A slot assigned a global's value through the statement's temporary, as GLOBAL_GET's
// instructions do it (ScriptFastOp) on a number of the slot's type or on a string FastString
// copies (into the slot's own block when the text fits): the temporary and the global's slot,
// pushed and popped, are not pushed. false (nothing done) for anything else, or when the table
// would have to grow for the slots the instructions push.
[[gnu::noinline]] bool FastGlobalGet(ScriptValue* slots, u32* count, u32 room, const FlatLevel& level,
                                     const ScriptFastOp& op, const ScriptPlanFused& pushed,
                                     ScriptVariable* const* variables) {
  // The variables the SLOTS pushes below the temporary stay pushed.
  const u32 declared = pushed.count - 1;
  const u32 base = op.a - pushed.count;
  u32 index;
  const ScriptValue* source;
  if (*count != base || room - base < pushed.count + 1 ||
      !(source = FastGlobalOf(level.function, variables[op.b], &index))) {
    return false;
  }
  for (u32 i = 0; i < declared; ++i) {
    slots[base + i] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[pushed.steps[i].value]};
  }
  ScriptValue* target = FastReferred(slots, base + declared, op.target, level.callerTable, level.function);
  if (!target) return false;
  if (source->type == SCRIPT_ULONG || source->type == SCRIPT_FLOAT) {
    if (target->type != source->type && target->type != SCRIPT_UNKNOWN) return false;
    target->type = source->type;
    target->value = source->value;
  } else if (source->type != SCRIPT_STRING) {
    return false;
  } else if (!ShortTextInPlace(*target, source->string, source->value) &&
             !(source->string && source->value < SCRIPT_STEP_BYTES &&
               CopyInPlace(target, source->string, source->value)) &&
             !FastString(OP_ASSIGN, target, *source)) {
    // (A short text into a block of its size, in place, first: FastString's common case.)
    return false;
  }
  *count = base + declared;
  return true;
}

// The plain slot a global run's place below its slots stands for (FastReferred's, or where a
// called function's result slot leads, as the handlers follow it); null for any other.
[[gnu::always_inline]] inline ScriptValue* RunPlaceSlot(ScriptValue* slots, u32 count, u32 t, const FlatLevel& level) {
  if (slots[t].type == SCRIPT_EXTERN) return FastReturnTarget(&slots[t], 1, level.callerTable);
  return FastReferred(slots, count, t, level.callerTable, level.function);
}

// The indices of a global run's places of globals, as the declarations of its global references
// find them: those the run found last time (ScriptGlobalRun::cacheIndex), while the instance's
// top-level variables are the ones they were found among (no declaration then finds another),
// else found again; null when one is not found so.
[[gnu::always_inline]] inline const u32* RunGlobalIndices(const ScriptFunctionRecord* function, ScriptGlobalRun& r,
                                                          ScriptVariable* const* variables) {
  const ScriptArray<ScriptVariable*>& top = function->instance->root.variables;
  if (r.cacheVariables == top.items && r.cacheCount == top.count) return r.cacheIndex;
  u32* index = r.cacheIndex;
  r.cacheVariables = nullptr;
  r.slotsFound = nullptr;
  for (u32 g = 0; g < r.globalCount; ++g) {
    const u32 p = r.globalPlaces[g];
    u32 at;
    if (!FastGlobalIndex(function, variables[r.globals[g]], &at)) return nullptr;
    if (r.places[p].variable == r.globals[g]) {
      index[p] = at;
      r.cacheTop[p] = top.items[at];
    } else if (index[p] != at) {
      return nullptr;
    }
  }
  r.cacheVariables = top.items;
  r.cacheCount = top.count;
  return index;
}

// A global run's places read from their slots (ScriptGlobalRun::loads): each slot plain and
// another place's than the others', its value read (a literal's: its constant, when the run
// does not write it).
[[gnu::always_inline]] inline bool RunPlacesRead(ScriptValue* slots, u32 count, const FlatLevel& level,
                                                 ScriptGlobalRun& r, ScriptVariable* const* variables,
                                                 ScriptValue* values, ScriptValue** where, const u32** found) {
  const u32* index = r.globalCount ? RunGlobalIndices(level.function, r, variables) : r.cacheIndex;
  if (!index) return false;
  *found = index;
  for (u32 l = 0; l < r.loadCount; ++l) {
    const u32 p = r.loads[l];
    const ScriptRunPlace& place = r.places[p];
    ScriptValue* slot = place.kind == SCRIPT_PLACE_GLOBAL ? GlobalSlotOf(level.function, r.cacheTop[p])
                        : place.position < count          ? RunPlaceSlot(slots, count, place.position, level)
                                                          : nullptr;
    if (!slot) return false;
    // (Two globals' places are two top-level variables' slots: only a place below may be another's.)
    for (u32 q = 0; place.kind == SCRIPT_PLACE_BELOW && q < l; ++q) {
      if (where[r.loads[q]] == slot) return false;
    }
    where[p] = slot;
    const ScriptVariable* v = slot->variable;
    if (v && v->constType) {
      if (place.written) return false;
      values[p].type = v->constType;
      values[p].value = v->constValue;
    } else {
      values[p].type = slot->type;
      values[p].value = slot->value;
    }
  }
  return true;
}

// A global run's steps on the values of its places (in registers), as the ops do them on numbers
// (FastInstruction) or push a fused value; false for anything else.
[[gnu::always_inline]] inline bool RunSteps(const ScriptValue* slots, const ScriptGlobalRun& r,
                                            const ScriptPlanFused* records, ScriptValue* values, u8* types) {
  for (u32 s = 0; s < r.stepCount; ++s) {
    const ScriptRunStep& step = r.steps[s];
    ScriptValue& into = values[step.dst];
    if (step.fused != kNone) {
      u8 type;
      u32 value;
      if (!FusedValue(slots, records[step.fused], &type, &value)) return false;
      into.type = type;
      into.value = value;
    } else {
      const ScriptValue& from = values[step.src];
      if (from.type != SCRIPT_ULONG && from.type != SCRIPT_FLOAT) return false;
      if (step.op != OP_ASSIGN) {
        if (!FastOperate(step.op, &into, from.type, from.value)) return false;
      } else if (into.type == from.type || into.type == SCRIPT_UNKNOWN) {
        into.type = from.type;
        into.value = from.value;
      } else {
        return false;
      }
    }
    types[s] = into.type;
  }
  return true;
}

// A global run's trace (ScriptGlobalRun) made for the types its places read hold (values) and
// its steps gave (types), as its steps just computed them; none when a step reads a value no
// step gave or its condition tests a place read (whose slot it reads itself).
[[gnu::noinline]] void TraceGlobalRun(ScriptGlobalRun& r, const ScriptValue* values, const u8* types,
                                      ScriptVariable* const* variables) {
  constexpr u8 kUnset = 0xFF;
  u8 id[SCRIPT_RUN_PLACES_MAX];
  u8 type[SCRIPT_RUN_PLACES_MAX + SCRIPT_RUN_STEPS_MAX];
  r.typed = 2;
  u8 n = 0;
  for (u32 p = 0; p < r.placeCount; ++p) id[p] = kUnset;
  for (u32 l = 0; l < r.loadCount; ++l, ++n) {
    id[r.loads[l]] = n;
    type[n] = r.assumed[l] = values[r.loads[l]].type;
  }
  for (u32 p = 0; p < r.placeCount; ++p) {
    if (r.places[p].kind != SCRIPT_PLACE_LITERAL) continue;
    const ScriptVariable* literal = variables[r.places[p].variable];
    type[n] = literal->constType;
    r.constants[n] = literal->constValue;
    id[p] = n++;
  }
  r.constEnd = n;
  r.traceCount = 0;
  for (u32 s = 0; s < r.stepCount; ++s) {
    const ScriptRunStep& step = r.steps[s];
    if (step.fused == kNone && step.op == OP_ASSIGN) {
      if (id[step.src] == kUnset) return;
      id[step.dst] = id[step.src];
      continue;
    }
    const bool fused = step.fused != kNone;
    if (!fused && (id[step.dst] == kUnset || id[step.src] == kUnset)) return;
    const u8 a = fused ? 0 : id[step.dst], b = fused ? 0 : id[step.src];
    r.trace[r.traceCount++] = ScriptRunTraced{static_cast<u8>(step.op), n, a, b, fused ? u8{0} : type[a],
                                              fused ? u8{0} : type[b], types[s], step.fused};
    type[n] = types[s];
    id[step.dst] = n++;
  }
  for (u32 w = 0; w < r.writeCount; ++w) {
    r.writeIds[w] = id[r.writes[w]];
    r.writeTypes[w] = type[id[r.writes[w]]];
  }
  if (r.test != SCRIPT_RUN_NO_TEST) {
    if (r.places[r.test].kind == SCRIPT_PLACE_LITERAL || id[r.test] == kUnset) return;
    r.testId = id[r.test];
    r.testType = type[id[r.test]];
  }
  std::memcpy(r.traced, r.pushed, sizeof(ScriptValue) * r.leftCount);
  for (u32 i = 0; i < r.valueCount; ++i) {
    const u8 value = id[r.valuePlace[i]];
    r.valueIds[i] = value;
    if (value != kUnset) r.traced[r.valueLeft[i]].type = type[value];
  }
  r.typed = 1;
}

// The slots a global run leaves pushed at its base, from its template (pushed or traced), with
// the globals' indices.
[[gnu::always_inline]] inline ScriptValue* RunLeft(ScriptValue* slots, const ScriptGlobalRun& r,
                                                   const ScriptValue* from, const u32* index) {
  ScriptValue* pushed = slots + r.base;
  for (u32 i = 0; i < r.leftCount; ++i) pushed[i] = from[i];
  for (u32 i = 0; i < r.indexCount; ++i) pushed[r.indexLeft[i]].value = index[r.indexPlace[i]];
  return pushed;
}

// Which of a global run's moves release the slots its ops leave pushed as soon as they are taken
// (a cut to its base or below, or the return that follows the run): the slots are then not
// written, the count left at the run's base (nothing reads a slot above the count).
constexpr u8 kRunDropsNext = 1;   // the move when its condition holds, or it has none
constexpr u8 kRunDropsLeave = 2;  // the move when its condition is false
// Whether the move a run takes (zero: its condition was false) drops its slots.
[[gnu::always_inline]] inline bool RunDropsTaken(u8 drop, i32 zero) {
  return (drop & (zero ? kRunDropsLeave : kRunDropsNext)) != 0;
}

// The times a global run's trace is made again for other types.
constexpr u8 kRetraces = 4;

// The values of a global run's literals (ids loadCount to constEnd) into v. Eight are copied at
// once, as a few vector moves rather than a call: most runs have fewer, and the ids past theirs
// are the steps', each written before it is read.
constexpr u32 kRunConstantsAtOnce = 8;
// (loadCount is at most SCRIPT_RUN_PLACES_MAX: the copy stays within the values.)
static_assert(kRunConstantsAtOnce <= SCRIPT_RUN_STEPS_MAX, "the copy stays within the values");
[[gnu::always_inline]] inline void RunConstants(const ScriptGlobalRun& r, u32* v) {
  if (r.constEnd == r.loadCount) return;
  std::memcpy(v + r.loadCount, r.constants + r.loadCount, kRunConstantsAtOnce * sizeof(u32));
  for (u32 c = r.loadCount + kRunConstantsAtOnce; c < r.constEnd; ++c) v[c] = r.constants[c];
}

// A global run done by its trace, when the places read hold the types it was made for and every
// step gives the type it gave then (as FastGlobalRun answers; -1: nothing done, the steps are to
// be computed as they are).
[[gnu::always_inline]] inline i32 RunTrace(ScriptValue* slots, u32* count, const ScriptGlobalRun& r,
                                           const ScriptPlanFused* records, const ScriptValue* values,
                                           ScriptValue* const* where, const u32* index, bool nextFits,
                                           bool leaveFits, u8 drop) {
  u32 v[SCRIPT_RUN_PLACES_MAX + SCRIPT_RUN_STEPS_MAX];
  for (u32 l = 0; l < r.loadCount; ++l) {
    const ScriptValue& loaded = values[r.loads[l]];
    if (loaded.type != r.assumed[l]) return -1;
    v[l] = loaded.value;
  }
  RunConstants(r, v);
  for (u32 t = 0; t < r.traceCount; ++t) {
    const ScriptRunTraced& step = r.trace[t];
    if (step.fused != kNone) {
      u8 type;
      if (!FusedValue(slots, records[step.fused], &type, &v[step.dst]) || type != step.type) return -1;
    } else if (step.ta == SCRIPT_ULONG && step.tb == SCRIPT_ULONG) {
      if (!ScriptUlongOperation(step.op, v[step.a], v[step.b], &v[step.dst])) return -1;
    } else {
      ScriptValue left{step.ta, v[step.a], nullptr, nullptr};
      if (!FastOperate(step.op, &left, step.tb, v[step.b]) || left.type != step.type) return -1;
      v[step.dst] = left.value;
    }
  }
  // (The condition reads its slot itself: a constant's is not a number.)
  const ScriptValue* tested =
      r.test != SCRIPT_RUN_NO_TEST && r.places[r.test].kind != SCRIPT_PLACE_PUSHED ? where[r.test] : nullptr;
  if (tested && tested->variable && tested->variable->constType) return -1;
  const i32 zero = r.test != SCRIPT_RUN_NO_TEST && PlanZero(r.testType, v[r.testId]) ? 1 : 0;
  if (!(zero ? leaveFits : nextFits)) return -1;
  for (u32 w = 0; w < r.writeCount; ++w) {
    ScriptValue* slot = where[r.writes[w]];
    slot->type = r.writeTypes[w];
    slot->value = v[r.writeIds[w]];
  }
  if (RunDropsTaken(drop, zero)) {
    *count = r.base;
    return zero;
  }
  ScriptValue* pushed = RunLeft(slots, r, r.traced, index);
  for (u32 i = 0; i < r.valueCount; ++i) {
    if (r.valueIds[i] != 0xFF) pushed[r.valueLeft[i]].value = v[r.valueIds[i]];
  }
  *count = r.base + r.leftCount;
  return zero;
}

// What RunTraced answers when it cannot take the run (nothing done).
constexpr i32 kRunUntraced = -2;

// The slots of a global run's loads of globals (ScriptGlobalRun::loadSlots) found in the
// instance's globals list (items, count) where GlobalSlotOf looks; false when one is not there
// or its variable holds a constant (RunPlacesRead then reads it).
[[gnu::noinline]] bool FindRunSlots(ScriptGlobalRun& r, ScriptValue* items, u32 count) {
  r.slotsFound = nullptr;
  for (u32 l = 0; l < r.globalLoads; ++l) {
    const ScriptVariable* top = r.cacheTop[r.loads[l]];
    if (top->constType || top->cacheIndex >= count) return false;
    r.loadSlots[l] = &items[top->cacheIndex];
    r.loadTops[l] = top;
  }
  r.slotsFound = items;
  r.slotsCount = count;
  return true;
}

// A global run's slots read for its trace, kept by load (at) with their values (v): a global's
// from the instance's list read once, a place below checked against the slots before it.
// False when one is not the plain slot of the type the trace was made for, or holds a constant
// (RunPlacesRead then reads them as it does).
[[gnu::always_inline]] inline bool RunTracedLoads(ScriptValue* slots, u32 count, const FlatLevel& level,
                                                  ScriptGlobalRun& r, ScriptValue** at, u32* v) {
  const ScriptArray<ScriptValue>& globals = level.function->instance->globals.slots;
  ScriptValue* const items = globals.items;
  const u32 globalCount = globals.count;
  // (Found again too when not found yet: an empty list's storage is null.)
  if ((!r.slotsFound || r.slotsFound != items || r.slotsCount != globalCount) && !FindRunSlots(r, items, globalCount)) {
    return false;
  }
  u32 l = 0;
  for (; l < r.globalLoads; ++l) {
    // (As GlobalSlotOf finds it; a global's type read is plain when it is the trace's.)
    ScriptValue* slot = r.loadSlots[l];
    if (slot->type != r.assumed[l] || slot->variable != r.loadTops[l]) return false;
    at[l] = slot;
    v[l] = slot->value;
  }
  for (; l < r.loadCount; ++l) {
    const u32 position = r.places[r.loads[l]].position;
    ScriptValue* slot = position < count ? RunPlaceSlot(slots, count, position, level) : nullptr;
    // (Only a slot among the globals' may be a global's: the others are checked against the
    // places below before it.)
    if (!slot || (slot >= items && slot < items + globalCount)) return false;
    for (u32 q = r.globalLoads; q < l; ++q) {
      if (at[q] == slot) return false;
    }
    const ScriptVariable* variable = slot->variable;
    if ((variable && variable->constType) || slot->type != r.assumed[l]) return false;
    at[l] = slot;
    v[l] = slot->value;
  }
  return true;
}

// A global run done by its trace straight from its places' slots, as RunPlacesRead and RunTrace
// do it, without the values' copies between them; kRunUntraced when it is not done so.
[[gnu::always_inline]] inline i32 RunTraced(ScriptValue* slots, u32* count, const FlatLevel& level,
                                            ScriptGlobalRun& r, const ScriptPlanFused* records,
                                            ScriptVariable* const* variables, bool nextFits, bool leaveFits,
                                            u8 drop) {
  const u32* index = r.globalCount ? RunGlobalIndices(level.function, r, variables) : r.cacheIndex;
  ScriptValue* at[SCRIPT_RUN_PLACES_MAX];
  u32 v[SCRIPT_RUN_PLACES_MAX + SCRIPT_RUN_STEPS_MAX];
  if (!index || !RunTracedLoads(slots, *count, level, r, at, v)) return kRunUntraced;
  RunConstants(r, v);
  for (u32 t = 0; t < r.traceCount; ++t) {
    const ScriptRunTraced& step = r.trace[t];
    if (step.fused != kNone) {
      u8 type;
      if (!FusedValue(slots, records[step.fused], &type, &v[step.dst]) || type != step.type) return kRunUntraced;
    } else if (step.ta == SCRIPT_ULONG && step.tb == SCRIPT_ULONG) {
      if (!ScriptUlongOperation(step.op, v[step.a], v[step.b], &v[step.dst])) return kRunUntraced;
    } else {
      ScriptValue left{step.ta, v[step.a], nullptr, nullptr};
      if (!FastOperate(step.op, &left, step.tb, v[step.b]) || left.type != step.type) return kRunUntraced;
      v[step.dst] = left.value;
    }
  }
  // (A constant's slot is never taken here: the condition's is a number.)
  const i32 zero = r.test != SCRIPT_RUN_NO_TEST && PlanZero(r.testType, v[r.testId]) ? 1 : 0;
  if (!(zero ? leaveFits : nextFits)) return -1;
  for (u32 w = 0; w < r.writeCount; ++w) {
    ScriptValue* slot = at[r.writeLoads[w]];
    slot->type = r.writeTypes[w];
    slot->value = v[r.writeIds[w]];
  }
  if (RunDropsTaken(drop, zero)) {
    *count = r.base;
    return zero;
  }
  ScriptValue* pushed = RunLeft(slots, r, r.traced, index);
  for (u32 i = 0; i < r.valueCount; ++i) {
    if (r.valueIds[i] != 0xFF) pushed[r.valueLeft[i]].value = v[r.valueIds[i]];
  }
  *count = r.base + r.leftCount;
  return zero;
}

// A GLOBALS_RUN (ScriptGlobalRun) done: its places read, its steps computed (by its trace when
// it has one for the types read, else as they are, making the trace on the first run), then (its
// move fitting: nextFits, or leaveFits when its condition is false) the places it wrote written
// and the slots its ops leave pushed (not when the move taken drops them: kRunDrops*). 0: done,
// the run goes on by its next move; 1: done, its condition false; -1: nothing done (an operand
// is not a plain number, the table would have to grow, a move does not fit).
[[gnu::noinline]] i32 FastGlobalRun(ScriptValue* slots, u32* count, u32 room, const FlatLevel& level,
                                    ScriptGlobalRun& r, const ScriptPlanFused* records,
                                    ScriptVariable* const* variables, bool nextFits, bool leaveFits, u8 drop) {
  ScriptValue values[SCRIPT_RUN_PLACES_MAX];
  ScriptValue* where[SCRIPT_RUN_PLACES_MAX];
  const u32* index;
  if (*count != r.base || room < r.peak) return -1;
  if (r.typed == 1) {
    const i32 done = RunTraced(slots, count, level, r, records, variables, nextFits, leaveFits, drop);
    if (done != kRunUntraced) return done;
  }
  if (!RunPlacesRead(slots, *count, level, r, variables, values, where, &index)) return -1;
  if (r.typed == 1) {
    const i32 done = RunTrace(slots, count, r, records, values, where, index, nextFits, leaveFits, drop);
    if (done >= 0) return done;
    // (Made again for other types a few times, as when a global first assigned here is read.)
    if (r.retraces < kRetraces) {
      ++r.retraces;
      r.typed = 0;
    }
  }
  ScriptValue all[SCRIPT_RUN_PLACES_MAX];
  u8 types[SCRIPT_RUN_STEPS_MAX];
  for (u32 p = 0; p < r.placeCount; ++p) all[p] = r.initial[p];
  for (u32 l = 0; l < r.loadCount; ++l) all[r.loads[l]] = values[r.loads[l]];
  if (!RunSteps(slots, r, records, all, types)) return -1;
  i32 zero = 0;
  if (r.test != SCRIPT_RUN_NO_TEST) {
    // (The condition reads its slot itself: a constant's is not a number.)
    const ScriptValue& tested = all[r.test];
    const ScriptRunPlace& place = r.places[r.test];
    const bool loaded = place.kind == SCRIPT_PLACE_GLOBAL || place.kind == SCRIPT_PLACE_BELOW;
    if ((tested.type != SCRIPT_ULONG && tested.type != SCRIPT_FLOAT) || place.kind == SCRIPT_PLACE_LITERAL ||
        (loaded && where[r.test]->variable && where[r.test]->variable->constType)) {
      return -1;
    }
    zero = PlanZero(tested.type, tested.value) ? 1 : 0;
  }
  if (!(zero ? leaveFits : nextFits)) return -1;
  if (r.typed == 0) TraceGlobalRun(r, values, types, variables);
  for (u32 w = 0; w < r.writeCount; ++w) {
    const u32 p = r.writes[w];
    where[p]->type = all[p].type;
    where[p]->value = all[p].value;
  }
  if (RunDropsTaken(drop, zero)) {
    *count = r.base;
    return zero;
  }
  ScriptValue* pushed = RunLeft(slots, r, r.pushed, index);
  for (u32 i = 0; i < r.valueCount; ++i) {
    pushed[r.valueLeft[i]].type = all[r.valuePlace[i]].type;
    pushed[r.valueLeft[i]].value = all[r.valuePlace[i]].value;
  }
  *count = r.base + r.leftCount;
  return zero;
}

// A string literal joined to the string of a slot, as STRING_JOIN's instructions do it
// (ScriptFastOp) when the sum is shorter than SCRIPT_STEP_BYTES (no step of the budget for the
// copies they make); false (nothing done) for anything else, or when the table would have to
// grow for the slots the instructions push or memory runs out.
[[gnu::noinline]] bool FastStringJoin(ScriptValue* slots, u32 count, u32 room, const ScriptFastOp& op,
                                      const ScriptVariable* literal) {
  if (count != op.a || room - op.a < 3) return false;
  ScriptValue& slot = slots[op.target];
  if (slot.type != SCRIPT_STRING) return false;
  // (As the join reads the literal: a null text is empty.)
  const char* text = literal->constString ? literal->constString : "";
  const u32 length = literal->constString ? literal->constValue : 0;
  const u32 have = slot.string ? slot.value : 0;
  return literal->constValue < SCRIPT_STEP_BYTES && slot.value < SCRIPT_STEP_BYTES &&
         have + length < SCRIPT_STEP_BYTES && AppendText(&slot, text, length);
}

// A string literal pushed as a slot of a variable, as STRING_PUSH's instructions do it
// (ScriptFastOp) when FastString copies it: the slot written above the table's top, which the
// caller then raises by one; false (nothing done) for anything else, or when the table would
// have to grow for the slots the instructions push.
[[gnu::noinline]] bool FastStringPush(ScriptValue* slots, u32 count, u32 room, const ScriptFastOp& op,
                                      ScriptVariable* const* variables) {
  ScriptValue pushed{SCRIPT_UNKNOWN, 0, nullptr, variables[op.target]};
  if (count != op.a || room - count < 2 || !FastSetLiteral(&pushed, variables[op.b])) return false;
  slots[count] = pushed;
  // (The literal's slot, pushed and popped, is left cleared as the pop leaves it.)
  ClearSlot(slots[count + 1]);
  return true;
}

// A slot compared with a string literal, as STRING_TEST's instructions do it (ScriptFastOp), and
// tested: answers where the run goes on, or -1 (nothing done) for anything else, or when the
// table would have to grow for the slots they push. A false condition leaves the block by the
// move of the LEAVEZERO it stands for (the op before next) when that fits now, without pushing
// the temporary when the move cuts it back (else the run goes on at that op); otherwise the
// temporary is pushed with the value.
[[gnu::always_inline]] inline u32 FastStringTest(FlatRun& run, const ScriptFastOp& op, ScriptVariable* const* variables) {
  const u32 at = op.a;
  const ScriptValue& slot = run.m_slots[op.fused];
  u32 value;
  if (run.m_count != at || run.m_room - at < 2 || !SlotLiteralKnown(op.oper, slot, variables, op.b, op.third, &value)) {
    return kNone;
  }
  const bool leaves = value == 0 && op.leave.target != kNone && run.Fits(op.leave);
  if (leaves && op.leave.cutTo <= at) return run.Take(op.leave);
  run.Push(ScriptValue{SCRIPT_ULONG, value, nullptr, variables[op.target]});
  if (value != 0) return run.Take(op.next);
  return leaves ? run.Take(op.leave) : op.next.target - 1;
}

// A string slot compared with a string literal or another slot into the temporary that would
// hold its copy, as STRING_COMPARE's instructions do it (ScriptFastOp): the temporary pushed
// with the value, then the literal's slot as its declaration pushes it; false (nothing pushed)
// for anything else, or when the table would have to grow.
[[gnu::always_inline]] inline bool FastStringCompare(FlatRun& run, const ScriptFastOp& op,
                                                     ScriptVariable* const* variables) {
  const u32 at = op.a;
  const ScriptValue& slot = run.m_slots[op.fused];
  u32 value;
  if (run.m_count != at || run.m_room - at < 2 ||
      !(op.keeps ? FastCompare(op.oper, slot, run.m_slots[op.b], &value)
                 : SlotLiteralKnown(op.oper, slot, variables, op.b, op.third, &value))) {
    return false;
  }
  run.Push(ScriptValue{SCRIPT_ULONG, value, nullptr, variables[op.target]});
  if (!op.keeps) run.Push(ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[op.b]});
  return true;
}

// OP_LEAVEZERO's test of the slot at that position (references followed), as its handler tests
// a number (-0.0 is zero too): 1 zero, 0 not, -1 anything else.
[[gnu::always_inline]] inline i32 FastZero(const FlatRun& run, const FlatLevel& level, u32 position) {
  if (position >= run.m_count) return -1;
  const ScriptValue* slot = FastReferred(run.m_slots, run.m_count, position, level.callerTable, level.function);
  if (!slot || (slot->type != SCRIPT_ULONG && slot->type != SCRIPT_FLOAT)) return -1;
  return PlanZero(slot->type, slot->value) ? 1 : 0;
}

// A temporary pushed holding a copy of a string, as the assignment of its statement gives it
// one; false (nothing pushed) when FastString does not copy it or the table would have to grow.
// (A slot's own string is copied as a parameter's is bound, BoundString, without the checks a
// literal's constant needs.)
[[gnu::always_inline]] inline bool FastPushString(FlatRun& run, const ScriptValue& source, ScriptVariable* temp) {
  ScriptValue copy{SCRIPT_UNKNOWN, 0, nullptr, temp};
  const bool literal = source.variable && source.variable->constType;
  return run.m_count < run.m_room &&
         (literal ? FastString(OP_ASSIGN, &copy, source) : BoundString(source, temp, &copy)) && run.Push(copy);
}

// A fused PUSH of a string slot alone, as its instructions push the temporary holding a copy
// when FastString copies it (the handlers' form of FastPushString, on a table with room for
// it); false (nothing pushed) for anything else.
[[gnu::noinline]] bool PushedString(ScriptValue* slots, u32* count, const ScriptPlanFused& fused) {
  const ScriptPlanStep& step = fused.steps[0];
  if (fused.count != 1 || step.kind != SCRIPT_STEP_SLOT || step.op != OP_ASSIGN || step.value >= *count) return false;
  ScriptValue copy{SCRIPT_UNKNOWN, 0, nullptr, fused.temp};
  if (!FastString(OP_ASSIGN, &copy, slots[step.value])) return false;
  slots[(*count)++] = copy;
  return true;
}

// The fused record's variables pushed, unassigned (SLOTS); false (nothing pushed) when the table
// would have to grow.
[[gnu::always_inline]] inline bool FastSlots(FlatRun& run, const ScriptPlanFused& fused, ScriptVariable* const* variables) {
  if (run.m_count + fused.count > run.m_room) return false;
  for (u32 i = 0; i < fused.count; ++i) run.Push(ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[fused.steps[i].value]});
  return true;
}

// Slot a, a plain number or unassigned, made ULONG b (LONG); false when it is past the table's top
// or holds anything else.
[[gnu::always_inline]] inline bool FastLong(ScriptValue* slots, u32 count, const ScriptFastOp& op) {
  if (op.a >= count || slots[op.a].type > SCRIPT_FLOAT) return false;
  slots[op.a].type = SCRIPT_ULONG;
  slots[op.a].value = op.b;
  return true;
}

// A value of two slots or a slot and a literal (kLiteral) of one type (kType: ULONG or FLOAT),
// the operator folded in, as the decoded steps compute it; false when an operand is not of that
// type or the operation fails (a ULONG division by zero, OP_AND or OP_OR on FLOATs).
// (OP_REM: the remainder, as a REMAINDER step computes it.)
constexpr u32 OP_REM = OP_MUL + SCRIPT_FAST_REMAINDER;
template <u32 kOp, u8 kType>
[[gnu::always_inline]] inline bool FastOperation(u32 lv, u32 rv, u32* value) {
  if constexpr (kOp == OP_REM) {
    return DecodedRemainder<kType>(lv, rv, value);
  } else {
    return DecodedOperation<kType>(kOp, lv, rv, value);
  }
}
template <u32 kOp, bool kLiteral, u8 kType = SCRIPT_ULONG>
[[gnu::always_inline]] inline bool FastBinary(const ScriptValue* slots, const ScriptFastOp& op, u32* value) {
  const ScriptValue& left = slots[op.a];
  if (left.type != kType) return false;
  if constexpr (kLiteral) {
    return FastOperation<kOp, kType>(left.value, op.b, value);
  } else {
    const ScriptValue& right = slots[op.b];
    return right.type == kType && FastOperation<kOp, kType>(left.value, right.value, value);
  }
}

// A value of two FLOAT slots or a FLOAT slot and a FLOAT literal (kLiteral), the operator
// op.oper, as the decoded steps compute it; false when an operand is not a FLOAT or the operator
// not one FLOATs take.
template <bool kLiteral>
[[gnu::always_inline]] inline bool FastFloatBinary(const ScriptValue* slots, const ScriptFastOp& op, u32* value) {
  const ScriptValue& left = slots[op.a];
  if (left.type != SCRIPT_FLOAT) return false;
  u32 rv = op.b;
  if constexpr (!kLiteral) {
    const ScriptValue& right = slots[op.b];
    if (right.type != SCRIPT_FLOAT) return false;
    rv = right.value;
  }
  return FloatOperation(op.oper, left.value, rv, value);
}

// The value of a FROM_LITERAL form: its literal, then slot b applied by its operator, on numbers
// of either type as the steps apply it (PlanCombine); false when the slot holds anything else or
// the steps would fail.
[[gnu::always_inline]] inline bool FromLiteralValue(const ScriptValue* slots, const ScriptFastOp& op, u8* type,
                                                    u32* value) {
  const ScriptValue& right = slots[op.b];
  if (right.type == SCRIPT_FLOAT && (op.shape & SCRIPT_LITERAL_AS_FLOAT)) {
    // (A minus, "0 - x", the most written, without the operator's switch.)
    *type = SCRIPT_FLOAT;
    return op.oper == OP_SUB ? DecodedOperation<SCRIPT_FLOAT>(OP_SUB, op.third, right.value, value)
                             : FloatOperation(op.oper, op.third, right.value, value);
  }
  if (right.type != SCRIPT_ULONG && right.type != SCRIPT_FLOAT) return false;
  *type = op.oper2;
  *value = op.a;
  return PlanCombine(op.oper, type, value, right.type, right.value);
}
// The FLOAT of a SHORT form of the shape SCRIPT_SHORT_Z_FLOAT (its two ULONG operands' value, the
// FLOAT literal applied to it as the steps for either type apply it), in the low word, with
// bit 32 set; 0 when the steps would fail. Out of line, so that the forms on ULONGs stay lean.
[[gnu::noinline]] u64 ShortMixed(const ScriptValue* slots, const ScriptFastOp& op) {
  const u8 shape = op.shape;
  u32 x, y, v, value;
  u8 type;
  if (!ScriptShortOperand(slots, op.a, shape & SCRIPT_SHORT_X_LITERAL, &x) ||
      !ScriptShortOperand(slots, op.b, shape & SCRIPT_SHORT_Y_LITERAL, &y)) {
    return 0;
  }
  const bool yFirst = shape & SCRIPT_SHORT_Y_FIRST;
  if (!ScriptUlongOperation(op.oper, yFirst ? y : x, yFirst ? x : y, &v) ||
      !ScriptNumberArithmetic(op.oper2, SCRIPT_ULONG, v, SCRIPT_FLOAT, op.third, &type, &value)) {
    return 0;
  }
  return (u64{1} << 32) | value;
}

// A SET_DECLARED done on the slots (the temporary's slot left as its pop leaves it); false
// (nothing done) when the value is not a number, the variable's slot holds another type or a
// reference, or the temporary would not be pushed where the assignment reads it.
[[gnu::always_inline]] inline bool DeclaredSet(ScriptValue* slots, u32 count, u32 room, const ScriptFastOp& op,
                                               ScriptVariable* const* variables) {
  u8 type = op.oper;
  u32 value = op.a;
  if (!(op.shape & SCRIPT_SHORT_X_LITERAL)) {
    type = slots[op.a].type;
    value = slots[op.a].value;
    if (type != SCRIPT_ULONG && type != SCRIPT_FLOAT) return false;
  }
  ScriptValue& target = slots[op.b];
  if (count != op.third || count == room || op.b >= count || (target.type != type && target.type != SCRIPT_UNKNOWN)) {
    return false;
  }
  slots[count] = ScriptValue{SCRIPT_UNKNOWN, value, nullptr, variables[op.target]};
  target.type = type;
  target.value = value;
  return true;
}

// The value of a SHORT form's op on numbers of either type ("total + (k * scale)"), each
// operator applied by the rules of its operands' types, as the fused record's steps apply them
// (PlanCombine: an operator its decoded steps took the other way round gives the same value
// either way on numbers of any types), in the low word, its type in the next byte and bit 40
// set; 0 when an operand is not a number or a step fails. Out of line, as ShortMixed.
[[gnu::noinline]] u64 ShortAnyValue(const ScriptValue* slots, const ScriptFastOp& op) {
  static constexpr u8 kLiteral[3] = {SCRIPT_SHORT_X_LITERAL, SCRIPT_SHORT_Y_LITERAL, SCRIPT_SHORT_Z_LITERAL};
  const u32 args[3] = {op.a, op.b, op.third};
  u8 types[3];
  u32 values[3];
  for (u32 i = 0; i < 3; ++i) {
    // (A literal is a ULONG, but the FLOAT one of the shape SCRIPT_SHORT_Z_FLOAT.)
    const bool literal = op.shape & kLiteral[i];
    types[i] = literal ? (i == 2 && (op.shape & SCRIPT_SHORT_Z_FLOAT) ? SCRIPT_FLOAT : SCRIPT_ULONG) : slots[args[i]].type;
    values[i] = literal ? args[i] : slots[args[i]].value;
    if (types[i] != SCRIPT_ULONG && types[i] != SCRIPT_FLOAT) return 0;
  }
  const u32 x = op.shape & SCRIPT_SHORT_Y_FIRST ? 1 : 0;
  u8 type = types[x];
  u32 value = values[x];
  if (!PlanCombine(op.oper, &type, &value, types[1 - x], values[1 - x])) return 0;
  if (op.shape & SCRIPT_SHORT_Z_FIRST) {
    // (z on the left: it takes the value so far.)
    if (!PlanCombine(op.oper2, &types[2], &values[2], type, value)) return 0;
    type = types[2];
    value = values[2];
  } else if (!PlanCombine(op.oper2, &type, &value, types[2], values[2])) {
    return 0;
  }
  return (u64{1} << 40) | (u64{type} << 32) | value;
}

// Whether a SHORT form whose ULONG value failed is likely one on FLOATs, worth its FLOAT form
// (code, the form of its decoded steps for FLOATs): decoded for FLOATs (its operands all slots),
// its first one holding a FLOAT. The op at pc of the level's plan then becomes that form, which
// its later runs take first: its slots most likely hold FLOATs from then on, and the form goes
// to the fused record's steps when they do not. (A SET of operands of both types goes to those
// steps at once, PlanSetMixed.) Out of line, so that the forms on ULONGs stay lean.
[[gnu::noinline]] bool ShortFloats(const ScriptValue* slots, const ScriptFastOp& op, const ScriptPlanFused& fused,
                                   FlatLevel& level, u32 pc, u8 code) {
  if (fused.floatCount == 0 || slots[op.a].type != SCRIPT_FLOAT) return false;
  level.flat->fast.items[pc].code = code;
  return true;
}

// The handlers of RunFlat's codes with an operator folded in. The values of two operands,
// assigned, pushed or tested (the fused record's steps decide anything else); a loop's step,
// then its condition at once (the test's own handler when its operand is not a ULONG).
#define KEST_FAST_LABELS(name)                                                                           \
  &&Fast_##name##_MUL, &&Fast_##name##_DIV, &&Fast_##name##_ADD, &&Fast_##name##_SUB, &&Fast_##name##_EQ, \
      &&Fast_##name##_NE, &&Fast_##name##_LT, &&Fast_##name##_LE, &&Fast_##name##_GT, &&Fast_##name##_GE, \
      &&Fast_##name##_AND, &&Fast_##name##_OR, &&Fast_##name##_REM
#define KEST_FAST_STEP_LABELS(kind)                                                                    \
  &&Fast_STEP_##kind##_EQ, &&Fast_STEP_##kind##_NE, &&Fast_STEP_##kind##_LT, &&Fast_STEP_##kind##_LE, \
      &&Fast_STEP_##kind##_GT, &&Fast_STEP_##kind##_GE
// (Every move leads within the plan or to its end op, a NONE: no bound to check.)
#define KEST_FAST_DISPATCH() \
  do {                       \
    op = &ops[pc];           \
    goto* kCodes[op->code];  \
  } while (0)
// The instruction's move once it is done.
#define KEST_FAST_NEXT()     \
  do {                       \
    pc = run.Take(op->next); \
    KEST_FAST_DISPATCH();    \
  } while (0)
// An op done out of line on the slots of the level it runs at, its statement's fused record and
// a copy of the slot count, which it sets to what the instructions leave (so that the count
// stays in a register); its move checked first (it may be the marker's after it).
#define KEST_FAST_COUNTED(function)                                                                       \
  do {                                                                                                    \
    u32 count = run.m_count;                                                                              \
    if (!run.Fits(op->next) ||                                                                           \
        !function(run.m_slots, &count, run.m_room, calls->level[level], *op, records[op->fused], variables)) \
      goto out;                                                                                           \
    run.m_count = count;                                                                                  \
    KEST_FAST_NEXT();                                                                                     \
  } while (0)
// The ops on globals (GLOBAL_TEST, GLOBAL_TEST_OTHER, GLOBAL_PAIR_TEST, GLOBAL_STORE, GLOBAL_SET,
// GLOBAL_STRING, GLOBAL_GET), in RunFlat.
#define KEST_FAST_GLOBALS()                                                                                          \
Fast_GLOBAL_TEST: {                                                                                                  \
  /* The value, then its LEAVEZERO (the next op): on zero the block is left by its move, when it                     \
     fits now (else by that op), without the slots when the move cuts them; otherwise the run                        \
     goes on past it.                                                                                                \
     (Through copies, so that type and value stay in registers.) */                                                  \
  /* (A string global compared in place, out of line.) */                                                           \
  u32 index, number;                                                                                                 \
  u8 kind;                                                                                                           \
  const ScriptFunctionRecord* function = calls->level[level].function;                                               \
  const bool fits = run.m_count == op->a && run.m_room - op->a >= 3;                                                 \
  const ScriptValue* source = nullptr;                                                                               \
  if (!fits || (!FastGlobalNumber<false>(run.m_slots, function, variables, *op, &index, &kind, &number) &&           \
                (!(source = FastGlobalSource(function, variables, *op, &index)) || source->type != SCRIPT_STRING ||  \
                 (number = GlobalStringCompared(run.m_slots, *source, variables, *op)) == kNone))) {                 \
    /* A FLOAT global (source found) in line too; anything else out of line. */                                      \
    if (source && GlobalNumberOf<true>(run.m_slots, source, variables, *op, &kind, &number)) {                       \
      FastGlobalTemps(run.m_slots, variables, *op, index, kind, number);                                             \
    } else if (!FastGlobalValue(run.m_slots, run.m_count, run.m_room, function, variables, *op)) {                   \
      goto out;                                                                                                      \
    }                                                                                                                \
    type = run.m_slots[op->a].type;                                                                                  \
    value = run.m_slots[op->a].value;                                                                                \
  } else if (number == 0 && op->leave.cutTo <= op->a && run.Fits(op->leave)) {                                       \
    pc = run.Take(op->leave);                                                                                        \
    KEST_FAST_DISPATCH();                                                                                            \
  } else if (number != 0 && ops[op->next.target].next.cutTo <= op->a) {                                             \
    /* (Its LEAVEZERO's move would pop the slots at once: they are not written.) */                                  \
    pc = run.Take(ops[op->next.target].next);                                                                        \
    KEST_FAST_DISPATCH();                                                                                            \
  } else {                                                                                                           \
    FastGlobalTemps(run.m_slots, variables, *op, index, SCRIPT_ULONG, number);                                       \
    type = SCRIPT_ULONG;                                                                                             \
    value = number;                                                                                                  \
  }                                                                                                                  \
}                                                                                                                    \
globalTested:  /* (the value in type and value, its two slots written) */                                            \
  run.m_count += 2;                                                                                                  \
  if (!PlanZero(type, value)) {                                                                                      \
    pc = run.Take(ops[op->next.target].next);                                                                        \
    KEST_FAST_DISPATCH();                                                                                            \
  }                                                                                                                  \
  if (op->leave.target == kNone || !run.Fits(op->leave)) KEST_FAST_NEXT();                                           \
  pc = run.Take(op->leave);                                                                                          \
  KEST_FAST_DISPATCH();                                                                                              \
Fast_GLOBAL_TEST_OTHER: {                                                                                            \
  /* A GLOBAL_TEST whose global is looked up once and tried as a FLOAT or a string first                             \
     (GlobalTested), leaving at once on a zero of either type; else as GLOBAL_TEST does. */                          \
  u32 index, number;                                                                                                 \
  u8 kind;                                                                                                           \
  const ScriptFunctionRecord* function = calls->level[level].function;                                               \
  const ScriptValue* source = run.m_count == op->a && run.m_room - op->a >= 3                                        \
                                  ? FastGlobalSource(function, variables, *op, &index)                               \
                                  : nullptr;                                                                         \
  if (!source || !GlobalTested(run.m_slots, source, variables, *op, &kind, &number)) {                               \
    if (!FastGlobalValue(run.m_slots, run.m_count, run.m_room, function, variables, *op)) goto out;                  \
    type = run.m_slots[op->a].type;                                                                                  \
    value = run.m_slots[op->a].value;                                                                                \
  } else if (PlanZero(kind, number) && op->leave.cutTo <= op->a && run.Fits(op->leave)) {                            \
    pc = run.Take(op->leave);                                                                                        \
    KEST_FAST_DISPATCH();                                                                                            \
  } else {                                                                                                           \
    FastGlobalTemps(run.m_slots, variables, *op, index, kind, number);                                               \
    type = kind;                                                                                                     \
    value = number;                                                                                                  \
  }                                                                                                                  \
  goto globalTested;                                                                                                 \
}                                                                                                                    \
Fast_GLOBAL_PAIR_TEST: {                                                                                             \
  /* The value of the two globals, tested: on zero the block is left by its move, which must fit                     \
     now, without the slots when the move cuts them; otherwise the run goes on with the three                         \
     slots pushed. Anything else is the handlers'. */                                                                \
  u32 first, second, number;                                                                                         \
  u8 kind;                                                                                                           \
  if (run.m_count != op->a || run.m_room - op->a < 3 ||                                                              \
      !GlobalPairValue(calls->level[level].function, variables, *op, &first, &second, &kind, &number)) {             \
    goto out;                                                                                                        \
  }                                                                                                                  \
  const bool zero = PlanZero(kind, number);                                                                          \
  if (zero && (op->leave.target == kNone || !run.Fits(op->leave))) goto out;                                         \
  if (!zero || op->leave.cutTo > op->a) {                                                                            \
    run.m_slots[op->a] = ScriptValue{kind, number, nullptr, variables[op->target]};                                  \
    run.m_slots[op->a + 1] = ScriptValue{SCRIPT_POINTER, first, nullptr, variables[op->b]};                          \
    run.m_slots[op->a + 2] = ScriptValue{SCRIPT_POINTER, second, nullptr, variables[op->fused]};                     \
    run.m_count += 3;                                                                                                \
  }                                                                                                                  \
  if (!zero) KEST_FAST_NEXT();                                                                                       \
  pc = run.Take(op->leave);                                                                                          \
  KEST_FAST_DISPATCH();                                                                                              \
}                                                                                                                    \
Fast_GLOBAL_STORE: {                                                                                                 \
  /* (When it is not done so: the declaration alone, then the ops behind it.) */                                     \
  u32 count = run.m_count;                                                                                           \
  if (!run.Fits(op->next) || !FastGlobalStore(run.m_slots, &count, run.m_room, calls->level[level].function,         \
                                              variables, *op, ops[op->fused])) {                                     \
    if (run.m_count != op->a || !run.Push(ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[op->target]})) goto out; \
    ++pc;                                                                                                            \
    KEST_FAST_DISPATCH();                                                                                            \
  }                                                                                                                  \
  run.m_count = count;                                                                                               \
  KEST_FAST_NEXT();                                                                                                  \
}                                                                                                                    \
Fast_GLOBAL_SET:                                                                                                     \
  KEST_FAST_COUNTED(FastGlobalWrite);                                                                                \
Fast_GLOBAL_STRING: {                                                                                                \
  /* (A short literal over a short string in place, FastGlobalString's common case, here.) */                        \
  u32 index;                                                                                                         \
  ScriptValue* target;                                                                                               \
  if (!run.Fits(op->next)) goto out;                                                                                 \
  if (run.m_count == op->a && run.m_room - op->a >= 3 &&                                                             \
      (target = FastGlobalSource(calls->level[level].function, variables, *op, &index)) &&                           \
      ShortLiteralInPlace(*target, variables[op->fused])) {                                                          \
    KEST_FAST_NEXT();                                                                                                \
  }                                                                                                                  \
  if (!FastGlobalString(run.m_count, run.m_room, calls->level[level].function, *op, variables)) goto out;            \
  KEST_FAST_NEXT();                                                                                                  \
}                                                                                                                    \
Fast_GLOBAL_GET:                                                                                                     \
  KEST_FAST_COUNTED(FastGlobalGet);                                                                                  \
Fast_GLOBALS_RUN: {                                                                                                  \
  /* (When it is not done so: the op it took the place of, then the ops behind it.) */                               \
  u32 count = run.m_count;                                                                                           \
  ScriptGlobalRun& record = calls->level[level].flat->globalRuns.items[op->fused];                                   \
  /* (Its slots left are not written when the move taken cuts them, or a return that releases */                   \
  /* them follows at once.) */                                                                                       \
  const ScriptFastOp& after = ops[op->next.target];                                                                  \
  const bool returns = level > 0 && run.CanStep() && op->leave.target == kNone && op->next.steps == 0 &&             \
                       op->next.cutTo == kNone && after.code == SCRIPT_FAST_RETURN && after.fused == kNone;          \
  const u8 drop = (returns || op->next.cutTo <= record.base ? kRunDropsNext : 0) |                                   \
                  (op->leave.target != kNone && op->leave.cutTo <= record.base ? kRunDropsLeave : 0);               \
  const i32 done = FastGlobalRun(run.m_slots, &count, run.m_room, calls->level[level], record, records, variables,   \
                                 run.Fits(op->next), op->leave.target != kNone && run.Fits(op->leave), drop);        \
  if (done < 0) {                                                                                                    \
    op = &record.first;                                                                                              \
    goto* kCodes[op->code];                                                                                          \
  }                                                                                                                  \
  run.m_count = count;                                                                                               \
  if (done == 0) KEST_FAST_NEXT();                                                                                   \
  pc = run.Take(op->leave);                                                                                          \
  KEST_FAST_DISPATCH();                                                                                              \
}
// A call's result dropped (DISCARD) and "return" of a global (RETURN_GLOBAL), in RunFlat.
#define KEST_FAST_RESULTS()                                                                         \
Fast_DISCARD: {                                                                                     \
  /* (When it is not done so: the pop alone, or the assignment, then the ops behind it.) */         \
  u32 count = run.m_count;                                                                          \
  if (!run.Fits(op->next) || !FastDiscard(run.m_slots, &count, *op)) {                              \
    /* (After a call of no values, a is 0: the pop takes nothing.) */                               \
    if (op->oper == SCRIPT_DISCARD_NO_VALUES ? !DiscardAssign(run.m_slots, run.m_count, calls->level[level], *op) \
                                             : run.m_count < op->a) {                               \
      goto out;                                                                                     \
    }                                                                                               \
    run.Take(ScriptFlatMove{0, run.m_count - op->a, 0});                                            \
    ++pc;                                                                                           \
    KEST_FAST_DISPATCH();                                                                           \
  }                                                                                                 \
  run.m_count = count;                                                                              \
  KEST_FAST_NEXT();                                                                                 \
}                                                                                                   \
Fast_RETURN_GLOBAL:                                                                                 \
  /* (At the outermost level, or when it is not done so: the reference alone, then the ops          \
     behind it.) */                                                                                 \
  if (level != 0 && run.CanStep() &&                                                                \
      FastReturnGlobal(run.m_slots, run.m_count, run.m_room, calls->level[level], variables, op)) { \
    goto returned;                                                                                  \
  }                                                                                                 \
  if (!run.Push(ScriptValue{SCRIPT_COMMAND, op->b, nullptr, nullptr})) goto out;                    \
  ++pc;                                                                                             \
  KEST_FAST_DISPATCH();
// The forms on string literals (STRING_SET, STRING_JOIN, STRING_PUSH, STRING_TEST), in RunFlat.
#define KEST_FAST_STRINGS()                                                                                       \
Fast_STRING_SET:                                                                                                  \
  if (run.Fits(op->next) &&                                                                                       \
      ShortStringSet(run.m_slots, run.m_count, run.m_room, *op, variables)) {                 \
    KEST_FAST_NEXT();                                                                                             \
  }                                                                                                               \
  KEST_FAST_COUNTED(FastStringSet);                                                                               \
Fast_STRING_JOIN:                                                                                                 \
  if (!run.Fits(op->next) || !FastStringJoin(run.m_slots, run.m_count, run.m_room, *op, variables[op->b])) goto out; \
  KEST_FAST_NEXT();                                                                                               \
Fast_STRING_PUSH:                                                                                                 \
  if (!run.Fits(op->next) || !FastStringPush(run.m_slots, run.m_count, run.m_room, *op, variables)) goto out;      \
  ++run.m_count;                                                                                                  \
  KEST_FAST_NEXT();                                                                                               \
Fast_STRING_TEST:                                                                                                 \
  if ((value = FastStringTest(run, *op, variables)) == kNone) goto out;                                           \
  pc = value;                                                                                                     \
  KEST_FAST_DISPATCH();                                                                                           \
Fast_STRING_COMPARE: {                                                                                            \
  if (!run.Fits(op->next)) goto out;                                                                              \
  if (FastStringCompare(run, *op, variables)) KEST_FAST_NEXT();                                                   \
  /* (Numbers: the copy's push alone, as PUSH_COPY pushes it, then the ops behind it.) */                         \
  const ScriptValue& source = run.m_slots[op->fused];                                                             \
  if (run.m_count != op->a || (source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT) ||                     \
      !run.Push(ScriptValue{source.type, source.value, nullptr, variables[op->target]})) {                        \
    goto out;                                                                                                     \
  }                                                                                                               \
  ++pc;                                                                                                           \
  KEST_FAST_DISPATCH();                                                                                           \
}
#define KEST_FAST_IS_SLOT false
#define KEST_FAST_IS_LITERAL true
// Where a form on ULONGs goes when an operand is not one: the same form on FLOATs for operands
// in slots (a PUSH or TEST with its operator folded in too; a SET by the form with the operator
// in oper, which keeps the code of the SET forms on ULONGs as lean as it was), else its fused
// record's steps.
#define KEST_FAST_ELSE_SLOT(form, name) KEST_FAST_ELSE_##form##_SLOT(name)
#define KEST_FAST_ELSE_SET_SLOT(name) Fast_FLOAT_SET_SLOT
#define KEST_FAST_ELSE_PUSH_SLOT(name) Fast_FLOAT_PUSH_SLOT_##name
#define KEST_FAST_ELSE_TEST_SLOT(name) Fast_FLOAT_TEST_SLOT_##name
#define KEST_FAST_ELSE_LITERAL(form, name) Fast_##form
#define KEST_FAST_FORMS(name, kind)                                                                        \
  Fast_SET_##kind##_##name : {                                                                             \
    ScriptValue& target = run.m_slots[op->target];                                                         \
    if (target.type > SCRIPT_ULONG || !run.Fits(op->next) ||                                               \
        !FastBinary<OP_##name, KEST_FAST_IS_##kind>(run.m_slots, *op, &value)) {                           \
      goto KEST_FAST_ELSE_##kind(SET, name);                                                               \
    }                                                                                                      \
    target.type = SCRIPT_ULONG;                                                                            \
    target.value = value;                                                                                  \
    KEST_FAST_NEXT();                                                                                      \
  }                                                                                                        \
  Fast_PUSH_##kind##_##name:                                                                               \
    if (!FastBinary<OP_##name, KEST_FAST_IS_##kind>(run.m_slots, *op, &value) || !run.Fits(op->next) ||    \
        !run.Push(ScriptValue{SCRIPT_ULONG, value, nullptr, variables[op->target]})) {                     \
      goto KEST_FAST_ELSE_##kind(PUSH, name);                                                              \
    }                                                                                                      \
    KEST_FAST_NEXT();                                                                                      \
  Fast_TEST_##kind##_##name:                                                                               \
    if (!FastBinary<OP_##name, KEST_FAST_IS_##kind>(run.m_slots, *op, &value)) {                           \
      goto KEST_FAST_ELSE_##kind(TEST, name);                                                              \
    }                                                                                                      \
    goto testedUlong;
#define KEST_FAST_BINARY(name) KEST_FAST_FORMS(name, SLOT) KEST_FAST_FORMS(name, LITERAL)
// The forms of every operator the fast ops fold in (SCRIPT_FAST_OPERATORS of them).
#define KEST_FAST_BINARIES()                                                                                 \
  KEST_FAST_BINARY(MUL) KEST_FAST_BINARY(DIV) KEST_FAST_BINARY(ADD) KEST_FAST_BINARY(SUB) KEST_FAST_BINARY(EQ) \
      KEST_FAST_BINARY(NE) KEST_FAST_BINARY(LT) KEST_FAST_BINARY(LE) KEST_FAST_BINARY(GT) KEST_FAST_BINARY(GE) \
          KEST_FAST_BINARY(AND) KEST_FAST_BINARY(OR) KEST_FAST_BINARY(REM)
// A loop's step, then its condition's value computed at once by known (an expression giving
// false when the condition's own handler must decide). A condition that holds after the step
// takes both moves as one, when the step has them.
#define KEST_FAST_STEP_THEN(label, known_value)                                                            \
  label : {                                                                                                \
    ScriptValue& counter = run.m_slots[op->a];                                                             \
    const bool both = op->leave.target != kNone && run.Fits(op->leave);                                    \
    if (counter.type != SCRIPT_ULONG || (!both && !run.Fits(op->next))) goto Fast_SET;                     \
    counter.value += op->b;                                                                                \
    const bool known = known_value;                                                                        \
    if (both && known && value != 0) {                                                                     \
      pc = run.Take(op->leave);                                                                            \
      KEST_FAST_DISPATCH();                                                                                \
    }                                                                                                      \
    pc = run.Take(op->next);                                                                               \
    op = &ops[pc];                                                                                         \
    if (!known) KEST_FAST_DISPATCH();                                                                      \
    goto testedUlong;                                                                                      \
  }
// The step with an operator's condition on a slot or a literal.
#define KEST_FAST_STEP(name, kind)      \
  KEST_FAST_STEP_THEN(Fast_STEP_##kind##_##name, \
                      (FastBinary<OP_##name, KEST_FAST_IS_##kind>(run.m_slots, ops[op->next.target], &value)))
// The step with a condition of any value decoded for ULONGs (its TEST's own handler when an
// operand is not a ULONG or the value fails).
#define KEST_FAST_STEP_VALUE()                                                                   \
  KEST_FAST_STEP_THEN(Fast_STEP_VALUE, (UlongsValue(run.m_slots, records[ops[op->next.target].fused], &value)))
#define KEST_FAST_SHORT_LABELS                                                                            \
  &&Fast_SET_SHORT, &&Fast_TEST_SHORT, &&Fast_STEP_SHORT, &&Fast_SET_DECLARED, &&Fast_POP_MOVE, &&Fast_PUSH_SHORT, \
      &&Fast_SET_MIXED, &&Fast_PUSH_MIXED, &&Fast_TEST_MIXED, &&Fast_SET_CONSTANT, &&Fast_PUSH_CONSTANT
// The SHORT forms: a value of three operands on ULONGs assigned, pushed, tested, or tested at
// once after a loop's step (else, as ShortFloats tells, the FLOAT form, or, assigned or pushed,
// the value on numbers of either type, ShortAnyValue, or the fused record's steps);
// TEST_CONDITION, the MIXED forms (ShortMixed) and the CONSTANT forms (else the fused record's
// steps); then SET_DECLARED and POP_MOVE.
#define KEST_FAST_SHORT()                                                                                    \
  Fast_SET_SHORT : {                                                                                         \
    ScriptValue& target = run.m_slots[op->target];                                                           \
    if (target.type > SCRIPT_ULONG || !run.Fits(op->next) || !ScriptShortValue(run.m_slots, *op, &value)) {  \
      if (ShortFloats(run.m_slots, *op, records[op->fused], calls->level[level], pc,                         \
                      SCRIPT_FAST_SET_FLOAT)) {                                                              \
        goto Fast_SET_FLOAT;                                                                                 \
      }                                                                                                      \
      if (!run.Fits(op->next) || !PlanSetMixed(run.m_slots, records[op->fused], *op)) goto out;              \
      KEST_FAST_NEXT();                                                                                      \
    }                                                                                                        \
    target.type = SCRIPT_ULONG;                                                                              \
    target.value = value;                                                                                    \
    KEST_FAST_NEXT();                                                                                        \
  }                                                                                                          \
  Fast_PUSH_SHORT:                                                                                           \
    if (ScriptShortValue(run.m_slots, *op, &value)) {                                                        \
      type = SCRIPT_ULONG;                                                                                   \
      goto pushed;                                                                                           \
    }                                                                                                        \
    if (ShortFloats(run.m_slots, *op, records[op->fused], calls->level[level], pc,                           \
                    SCRIPT_FAST_PUSH_FLOAT)) {                                                               \
      goto Fast_PUSH_FLOAT;                                                                                  \
    }                                                                                                        \
    if (const u64 any = ShortAnyValue(run.m_slots, *op)) {                                                   \
      type = static_cast<u8>(any >> 32);                                                                     \
      value = static_cast<u32>(any);                                                                         \
      goto pushed;                                                                                           \
    }                                                                                                        \
    goto Fast_PUSH;                                                                                          \
  Fast_SET_MIXED : {                                                                                         \
    ScriptValue& target = run.m_slots[op->target];                                                           \
    const u64 mixed = target.type <= SCRIPT_FLOAT && run.Fits(op->next) ? ShortMixed(run.m_slots, *op) : 0;  \
    if (mixed == 0) goto Fast_SET;                                                                           \
    target.type = SCRIPT_FLOAT;                                                                              \
    target.value = static_cast<u32>(mixed);                                                                  \
    KEST_FAST_NEXT();                                                                                        \
  }                                                                                                          \
  Fast_PUSH_MIXED : {                                                                                        \
    const u64 mixed = ShortMixed(run.m_slots, *op);                                                          \
    if (mixed == 0) goto Fast_PUSH;                                                                          \
    type = SCRIPT_FLOAT;                                                                                     \
    value = static_cast<u32>(mixed);                                                                         \
    goto pushed;                                                                                             \
  }                                                                                                          \
  Fast_TEST_CONDITION:                                                                                       \
    if (!ConditionValue(run.m_slots, records[op->fused].condition, &value)) goto Fast_TEST;                  \
    goto testedUlong;                                                                                        \
  Fast_TEST_MIXED : {                                                                                        \
    const u64 mixed = ShortMixed(run.m_slots, *op);                                                          \
    if (mixed == 0) goto Fast_TEST;                                                                          \
    value = static_cast<u32>(mixed);                                                                         \
    goto testedFloat;                                                                                        \
  }                                                                                                          \
  Fast_SET_CONSTANT : {                                                                                      \
    ScriptValue& target = run.m_slots[op->target];                                                           \
    if ((target.type != op->oper && target.type != SCRIPT_UNKNOWN) || !run.Fits(op->next)) goto Fast_SET;     \
    target.type = op->oper;                                                                                  \
    target.value = op->a;                                                                                    \
    KEST_FAST_NEXT();                                                                                        \
  }                                                                                                          \
  Fast_PUSH_CONSTANT:                                                                                        \
    type = op->oper;                                                                                         \
    value = op->a;                                                                                           \
    goto pushed;                                                                                             \
  Fast_TEST_SHORT:                                                                                           \
    if (ScriptShortValue(run.m_slots, *op, &value)) goto testedUlong;                                        \
    if (ShortFloats(run.m_slots, *op, records[op->fused], calls->level[level], pc,                           \
                    SCRIPT_FAST_TEST_FLOAT)) {                                                               \
      goto Fast_TEST_FLOAT;                                                                                  \
    }                                                                                                        \
    goto Fast_TEST;                                                                                          \
    KEST_FAST_STEP_THEN(Fast_STEP_SHORT, (ScriptShortValue(run.m_slots, ops[op->next.target], &value)))      \
  Fast_SET_DECLARED:                                                                                         \
    if (!run.Fits(op->next) || !DeclaredSet(run.m_slots, run.m_count, run.m_room, *op, variables)) goto out; \
    KEST_FAST_NEXT();                                                                                        \
  Fast_POP_MOVE:                                                                                             \
    if (run.m_count < op->a || !run.Fits(op->next)) goto out;                                                \
    run.Take(ScriptFlatMove{0, run.m_count - op->a, 0});                                                     \
    KEST_FAST_NEXT();
// A host call (FastHostCall), with the run's state stored around it. When the handlers go on
// after it, the call has put the run where they go on, in the function called there too (the
// entries of the levels are made: none is handed back).
// (HOST_VALUES: the call's values pushed first, when the table has room for them.)
// (kHostAnswered: the host answered a number into the slots as they were, the steps as the run
// stored them: only the count, with the call's slots pushed, and the stop flag are read again.
// After a HOST_VALUES that keeps, the op after
// its HOST, a RESULT or DISCARD, is then done at once, its pops by count.)
#define KEST_FAST_HOST()                                                    \
  Fast_HOST_VALUES:                                                         \
  if (run.m_room - run.m_count < op->third) goto out;                       \
  Fast_HOST:                                                                \
  run.Store(table, budget);                                                 \
  pc = FastHostCall(calls, level, pc);                                      \
  if (pc & kHostAnswered) {                                                 \
    pc ^= kHostAnswered;                                                    \
    run.ReloadAnswered(table);                                              \
    if (op->keeps) {                                                        \
      op = &ops[pc - 1];                                                    \
      if (ResultAfterReturn<true>(run, ops, records, &op)) goto resultLeaves; \
      if (op->code != SCRIPT_FAST_HOST) KEST_FAST_NEXT();                   \
    }                                                                       \
    KEST_FAST_DISPATCH();                                                   \
  }                                                                         \
  run.Reload(table, budget);                                                \
  if (!calls->hostResumes) {                                                \
    level = 0;                                                              \
    goto out;                                                               \
  }                                                                         \
  KEST_FAST_DISPATCH();
// A fused statement's value on FLOATs, by its decoded steps or its operator (the fused record's
// steps when an operand is not a FLOAT), assigned (a FLOAT target or an unassigned one takes it),
// pushed or tested; and the FROM_LITERAL forms on numbers of either type.
#define KEST_FAST_FLOATS()                                                                                   \
  Fast_SET_FLOAT:                                                                                            \
    if (!DecodedValue<SCRIPT_FLOAT>(run.m_slots, records[op->fused], records[op->fused].floatCount, &value)) { \
      goto Fast_SET;                                                                                         \
    }                                                                                                        \
    goto setFloat;                                                                                           \
  Fast_FLOAT_SET_SLOT:                                                                                       \
    if (!FastFloatBinary<false>(run.m_slots, *op, &value)) goto Fast_SET;                                    \
    goto setFloat;                                                                                           \
  Fast_FLOAT_SET_LITERAL:                                                                                    \
    if (!FastFloatBinary<true>(run.m_slots, *op, &value)) goto Fast_SET;                                     \
  setFloat : {                                                                                               \
    ScriptValue& target = run.m_slots[op->target];                                                           \
    if (target.type > SCRIPT_FLOAT || !run.Fits(op->next)) goto Fast_SET;                                    \
    target.type = SCRIPT_FLOAT;                                                                              \
    target.value = value;                                                                                    \
    KEST_FAST_NEXT();                                                                                        \
  }                                                                                                          \
  Fast_SET_FROM_LITERAL : {                                                                                  \
    ScriptValue& target = run.m_slots[op->target];                                                           \
    if (!FromLiteralValue(run.m_slots, *op, &type, &value) ||                                                \
        (target.type != type && target.type != SCRIPT_UNKNOWN) || !run.Fits(op->next)) {                     \
      goto Fast_SET;                                                                                         \
    }                                                                                                        \
    target.type = type;                                                                                      \
    target.value = value;                                                                                    \
    KEST_FAST_NEXT();                                                                                        \
  }                                                                                                          \
  Fast_PUSH_FROM_LITERAL:                                                                                    \
    if (!FromLiteralValue(run.m_slots, *op, &type, &value)) goto Fast_PUSH;                                  \
    goto pushed;                                                                                             \
  Fast_PUSH_FLOAT:                                                                                           \
    if (!DecodedValue<SCRIPT_FLOAT>(run.m_slots, records[op->fused], records[op->fused].floatCount, &value)) { \
      goto Fast_PUSH;                                                                                        \
    }                                                                                                        \
    goto pushedFloat;                                                                                        \
  Fast_FLOAT_PUSH_SLOT:                                                                                      \
    if (!FastFloatBinary<false>(run.m_slots, *op, &value)) goto Fast_PUSH;                                   \
    goto pushedFloat;                                                                                        \
  Fast_FLOAT_PUSH_LITERAL:                                                                                   \
    if (!FastFloatBinary<true>(run.m_slots, *op, &value)) goto Fast_PUSH;                                    \
  pushedFloat:                                                                                               \
    if (!run.Fits(op->next) || !run.Push(ScriptValue{SCRIPT_FLOAT, value, nullptr, variables[op->target]})) { \
      goto out;                                                                                              \
    }                                                                                                        \
    KEST_FAST_NEXT();                                                                                        \
  Fast_TEST_FLOAT:                                                                                           \
    if (!DecodedValue<SCRIPT_FLOAT>(run.m_slots, records[op->fused], records[op->fused].floatCount, &value)) { \
      goto Fast_TEST;                                                                                        \
    }                                                                                                        \
    goto testedFloat;                                                                                        \
  Fast_FLOAT_TEST_SLOT:                                                                                      \
    if (!FastFloatBinary<false>(run.m_slots, *op, &value)) goto testStrings;                                 \
    goto testedFloat;                                                                                        \
  testStrings: /* (the operands may be two strings, compared where they lie) */                             \
    if ((value = StringsCompared(run.m_slots, *op)) == kNone) goto Fast_TEST;                                \
    goto testedUlong;                                                                                        \
  Fast_FLOAT_TEST_LITERAL:                                                                                   \
    if (!FastFloatBinary<true>(run.m_slots, *op, &value)) goto Fast_TEST;                                    \
  testedFloat:                                                                                               \
    if (PlanZero(SCRIPT_FLOAT, value)) goto testedZero;                                                      \
    if (!run.Fits(op->next) ||                                                                               \
        (op->keeps && !run.Push(ScriptValue{SCRIPT_FLOAT, value, nullptr, variables[op->target]}))) {        \
      goto out;                                                                                              \
    }                                                                                                        \
    KEST_FAST_NEXT();
// The FLOAT forms of a literal with an operator folded in (FLOAT_SET_OPERATOR ...), as the forms
// with the operator in oper do them.
#define KEST_FAST_FLOAT_LABELS(form)                                                                         \
  &&Fast_FLOAT_##form##_MUL, &&Fast_FLOAT_##form##_DIV, &&Fast_FLOAT_##form##_ADD, &&Fast_FLOAT_##form##_SUB, \
      &&Fast_FLOAT_##form##_EQ, &&Fast_FLOAT_##form##_NE, &&Fast_FLOAT_##form##_LT, &&Fast_FLOAT_##form##_LE,    \
      &&Fast_FLOAT_##form##_GT, &&Fast_FLOAT_##form##_GE
#define KEST_FAST_FLOAT_FORMS(name)                                                               \
  Fast_FLOAT_SET_##name:                                                                          \
    if (!FastBinary<OP_##name, true, SCRIPT_FLOAT>(run.m_slots, *op, &value)) goto Fast_SET;      \
    goto setFloat;                                                                                \
  Fast_FLOAT_PUSH_##name:                                                                         \
    if (!FastBinary<OP_##name, true, SCRIPT_FLOAT>(run.m_slots, *op, &value)) goto Fast_PUSH;     \
    goto pushedFloat;                                                                             \
  Fast_FLOAT_TEST_##name:                                                                         \
    if (!FastBinary<OP_##name, true, SCRIPT_FLOAT>(run.m_slots, *op, &value)) goto Fast_TEST;     \
    goto testedFloat;
// The FLOAT forms of two slots a PUSH or TEST on ULONGs of that operator goes to
// (KEST_FAST_ELSE_SLOT), as the forms with the operator in oper do them (AND, OR: never on
// FLOATs; the remainder: as its decoded step on FLOATs computes it).
#define KEST_FAST_FLOAT_SLOTS(name)                                                               \
  Fast_FLOAT_PUSH_SLOT_##name:                                                                    \
    if (!FastBinary<OP_##name, false, SCRIPT_FLOAT>(run.m_slots, *op, &value)) goto Fast_PUSH;    \
    goto pushedFloat;                                                                             \
  Fast_FLOAT_TEST_SLOT_##name:                                                                    \
    if (!FastBinary<OP_##name, false, SCRIPT_FLOAT>(run.m_slots, *op, &value)) goto testStrings;  \
    goto testedFloat;
#define KEST_FAST_FLOAT_BINARIES()                                                                          \
  KEST_FAST_FLOAT_FORMS(MUL) KEST_FAST_FLOAT_FORMS(DIV) KEST_FAST_FLOAT_FORMS(ADD) KEST_FAST_FLOAT_FORMS(SUB) \
      KEST_FAST_FLOAT_FORMS(EQ) KEST_FAST_FLOAT_FORMS(NE) KEST_FAST_FLOAT_FORMS(LT) KEST_FAST_FLOAT_FORMS(LE) \
          KEST_FAST_FLOAT_FORMS(GT) KEST_FAST_FLOAT_FORMS(GE) KEST_FAST_FLOAT_SLOTS(MUL) KEST_FAST_FLOAT_SLOTS(DIV) \
              KEST_FAST_FLOAT_SLOTS(ADD) KEST_FAST_FLOAT_SLOTS(SUB) KEST_FAST_FLOAT_SLOTS(EQ) KEST_FAST_FLOAT_SLOTS(NE) \
                  KEST_FAST_FLOAT_SLOTS(LT) KEST_FAST_FLOAT_SLOTS(LE) KEST_FAST_FLOAT_SLOTS(GT) KEST_FAST_FLOAT_SLOTS(GE) \
                      KEST_FAST_FLOAT_SLOTS(AND) KEST_FAST_FLOAT_SLOTS(OR) KEST_FAST_FLOAT_SLOTS(REM)
#define KEST_FAST_STEPS(kind)                                                                                    \
  KEST_FAST_STEP(EQ, kind) KEST_FAST_STEP(NE, kind) KEST_FAST_STEP(LT, kind) KEST_FAST_STEP(LE, kind) \
      KEST_FAST_STEP(GT, kind) KEST_FAST_STEP(GE, kind)

// A call whose values are pushed with it (CALL_VALUES, CALL_STRINGS: enter, PushAndEnter or
// PushAndEnterStrings): entered, ended at once, or the op the run goes on with.
#define KEST_FAST_CALL_PUSHED(enter)                          \
  {                                                           \
    FlatCallState state{run.m_count, run.Left(), pc};         \
    op = enter(run.m_slots, *calls, level, *op, state);       \
    run.SetLeft(state.left);                                  \
    run.m_count = state.count;                                \
    pc = state.pc;                                            \
    if (op) goto* kCodes[op->code];                           \
    goto entered;                                             \
  }

// Runs the flat plan from its instruction at (one of its ops), on the table its function runs on
// (the calls' outermost level), the script calls it makes included; answers where the handlers of
// ScriptRunFrame go on (in the function called there, when the run handed back at a level past
// the outermost: FlatCalls). Out of line, so that its state stays in registers.
[[gnu::noinline]] u32 RunFlat(const ScriptEngine* engine, const ScriptBlockPlan* flat, u32 at, ScriptSlotTable* table,
                              ScriptVariable* const* variables, u32* budget, FlatCalls* calls) {
  static const void* const kCodes[SCRIPT_FAST_CODES] = {
      &&Fast_NONE, &&Fast_MOVE, &&Fast_DECLARE, &&Fast_POP, &&Fast_SLOTS, &&Fast_SET, &&Fast_PUSH, &&Fast_TEST,
      &&Fast_ASSIGN, &&Fast_LONG, &&Fast_SET_COPY, &&Fast_PUSH_COPY,
      KEST_FAST_LABELS(SET_SLOT), KEST_FAST_LABELS(SET_LITERAL), KEST_FAST_LABELS(PUSH_SLOT),
      KEST_FAST_LABELS(PUSH_LITERAL), KEST_FAST_LABELS(TEST_SLOT), KEST_FAST_LABELS(TEST_LITERAL),
      KEST_FAST_STEP_LABELS(SLOT), KEST_FAST_STEP_LABELS(LITERAL), &&Fast_CALL, &&Fast_RESULT, &&Fast_REFERENCE,
      &&Fast_RETURN, &&Fast_OPERATOR, &&Fast_GLOBAL, &&Fast_LEAVEZERO, &&Fast_GLOBAL_VALUE,
      &&Fast_GLOBAL_SET, &&Fast_GLOBAL_TEST, &&Fast_STRING_SET, &&Fast_STRING_TEST,
      &&Fast_STRING_JOIN, &&Fast_HOST, &&Fast_GLOBAL_STRING, &&Fast_GLOBAL_GET, &&Fast_CALL_VALUES,
      &&Fast_STEP_VALUE, &&Fast_GLOBAL_STORE, &&Fast_RETURN_GLOBAL, &&Fast_DISCARD, &&Fast_SET_FLOAT,
      &&Fast_PUSH_FLOAT, &&Fast_TEST_FLOAT, &&Fast_FLOAT_SET_SLOT, &&Fast_FLOAT_SET_LITERAL, &&Fast_FLOAT_PUSH_SLOT,
      &&Fast_FLOAT_PUSH_LITERAL, &&Fast_FLOAT_TEST_SLOT, &&Fast_FLOAT_TEST_LITERAL, &&Fast_STRING_PUSH,
      KEST_FAST_SHORT_LABELS, &&Fast_GLOBALS_RUN, &&Fast_CALL_STRINGS, &&Fast_HOST_VALUES,
      &&Fast_STRING_COMPARE, &&Fast_TEST_CONDITION, &&Fast_CALL_ENTER, &&Fast_GLOBAL_PAIR_TEST,
      &&Fast_GLOBAL_TEST_OTHER, &&Fast_SET_FROM_LITERAL, &&Fast_PUSH_FROM_LITERAL, KEST_FAST_FLOAT_LABELS(SET),
      KEST_FAST_FLOAT_LABELS(PUSH), KEST_FAST_FLOAT_LABELS(TEST)};
  static_assert(SCRIPT_FAST_CODES ==
                64 + 6 * SCRIPT_FAST_OPERATORS + 2 * SCRIPT_FAST_COMPARISONS + 3 * SCRIPT_FAST_FLOAT_OPERATORS);
  FlatRun run(engine, table, budget, calls->rootRoom);
  const ScriptFastOp* ops = flat->fast.items;
  const ScriptPlanFused* records = flat->fused.items;
  u32 level = 0;
  u32 pc = at;
  const ScriptFastOp* op;
  u8 type;
  u32 value;
  bool byCount;  // a RESULT through a reference pops by count (ReferredTaken)
  if (pc >= flat->fast.count) goto out;
  KEST_FAST_DISPATCH();

Fast_NONE:
  goto out;
Fast_MOVE:
  if (!run.Fits(op->next)) goto out;
  KEST_FAST_NEXT();
Fast_DECLARE:
  if (run.m_count != op->a || !run.Push(ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[op->b]})) goto out;
  KEST_FAST_NEXT();
Fast_POP:
  if (run.m_count < op->a) goto out;
  run.Take(ScriptFlatMove{0, run.m_count - op->a, 0});
  KEST_FAST_NEXT();
Fast_SLOTS:
  if (!FastSlots(run, records[op->fused], variables)) goto out;
  KEST_FAST_NEXT();
Fast_ASSIGN:
  if (!FastInstruction(run, calls->level[level], *op, OP_ASSIGN)) goto out;
  KEST_FAST_NEXT();
Fast_LONG:
  if (!FastLong(run.m_slots, run.m_count, *op)) goto out;
  KEST_FAST_NEXT();
Fast_SET:
  if (!run.Fits(op->next) || !PlanSet(run.m_slots, records[op->fused])) goto out;
  KEST_FAST_NEXT();
Fast_SET_COPY: {
  // (A FLOAT target takes a ULONG converted: the fused record's steps do that.)
  ScriptValue& target = run.m_slots[op->target];
  const ScriptValue& source = run.m_slots[op->a];
  if (source.type == SCRIPT_STRING && run.Fits(op->next) && FastString(OP_ASSIGN, &target, source)) KEST_FAST_NEXT();
  if ((source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT) ||
      (target.type != source.type && target.type != SCRIPT_UNKNOWN) || !run.Fits(op->next)) {
    goto Fast_SET;
  }
  target.type = source.type;
  target.value = source.value;
  KEST_FAST_NEXT();
}
Fast_PUSH:
  if (!FusedValue(run.m_slots, records[op->fused], &type, &value)) goto out;
pushed:
  if (!run.Fits(op->next) || !run.Push(ScriptValue{type, value, nullptr, variables[op->target]})) goto out;
  KEST_FAST_NEXT();
Fast_PUSH_COPY: {
  const ScriptValue& source = run.m_slots[op->a];
  if (source.type == SCRIPT_STRING) {
    if (!run.Fits(op->next) || !FastPushString(run, source, variables[op->target])) goto out;
    KEST_FAST_NEXT();
  }
  if (source.type != SCRIPT_ULONG && source.type != SCRIPT_FLOAT) goto Fast_PUSH;
  type = source.type;
  value = source.value;
  goto pushed;
}
Fast_TEST:
  if (!FusedValue(run.m_slots, records[op->fused], &type, &value)) {
    // (Through copies, so that type and value stay in registers.)
    u8 compared;
    u32 result;
    if (!FusedCompare(run.m_slots, records[op->fused], &compared, &result)) goto out;
    type = compared;
    value = result;
  }
  // A condition's value, tested: zero leaves the block; else the temporary it keeps is pushed.
  if (PlanZero(type, value)) {
  testedZero:
    if (op->leave.target == kNone || !run.Fits(op->leave)) goto out;
    pc = run.Take(op->leave);
    KEST_FAST_DISPATCH();
  }
  if (!run.Fits(op->next)) goto out;
  if (op->keeps && !run.Push(ScriptValue{type, value, nullptr, variables[op->target]})) goto out;
  KEST_FAST_NEXT();
testedUlong:  // (a ULONG's test: its type is known, so that the run never holds it)
  if (value == 0) goto testedZero;
  if (!run.Fits(op->next) || (op->keeps && !run.Push(ScriptValue{SCRIPT_ULONG, value, nullptr, variables[op->target]}))) goto out;
  KEST_FAST_NEXT();

Fast_OPERATOR:
  if (!FastInstruction(run, calls->level[level], *op, op->target)) goto out;
  KEST_FAST_NEXT();
Fast_GLOBAL:
  if (!FastPushGlobal(run, calls->level[level].function, variables[op->b], op->a)) goto out;
  KEST_FAST_NEXT();
Fast_GLOBAL_VALUE:
  if (!FastGlobalRead(run.m_slots, run.m_count, run.m_room, calls->level[level].function, variables, *op)) goto out;
  run.m_count += 2;
  KEST_FAST_NEXT();
  KEST_FAST_GLOBALS()
  KEST_FAST_STRINGS()
Fast_LEAVEZERO: {
  // The block's end left when the value is zero.
  const i32 zero = FastZero(run, calls->level[level], op->a);
  if (zero == 0) KEST_FAST_NEXT();
  if (zero < 0 || !run.Fits(op->leave)) goto out;
  pc = run.Take(op->leave);
  KEST_FAST_DISPATCH();
}
Fast_REFERENCE:
  if (!run.Push(ScriptValue{SCRIPT_COMMAND, op->b, nullptr, nullptr})) goto out;
  KEST_FAST_NEXT();
Fast_CALL: {
  // Entered (SwitchIn) or ended at once; CALL_VALUES: pushed with its values (PushAndEnter).
  table->slots.count = run.m_count;
  u32 left = run.Left();
  const Called result = EnterCall(*calls, level, pc, *op, &left);
  run.SetLeft(left);
  if (result == Called::Refused) goto out;
  if (result == Called::Ended) KEST_FAST_NEXT();
  goto entered;
}
Fast_CALL_VALUES:
  KEST_FAST_CALL_PUSHED(PushAndEnter)
Fast_CALL_STRINGS:
  KEST_FAST_CALL_PUSHED(PushAndEnterStrings)
Fast_CALL_ENTER:
  KEST_FAST_CALL_PUSHED(PushAndEnterOnly)
entered:
  pc = SwitchIn(run, *calls, ++level, &table, &ops, &records, &variables);
  if (pc >= calls->level[level].flat->fast.count) goto out;
  KEST_FAST_DISPATCH();
Fast_RESULT: {
  // (Its move checked first: it may be the marker's after it.)
  if (!run.Fits(op->next)) goto out;
  const ScriptPlanFused& fused = records[op->fused];
  if (fused.reference) goto resultReferred;
  if (!ResultReady(run.m_slots, run.m_count, fused, &type, &value, op)) goto out;
  // A false condition leaves the block by its move, which must fit before anything is done.
  if ((fused.tail == 1 || fused.tail == 2) && PlanZero(type, value) &&
      (op->leave.target == kNone || !run.Fits(op->leave))) {
    goto out;
  }
  // (Through a copy of the count, which then stays in a register.)
  u32 count = run.m_count;
  const bool left = ResultTaken(run.m_slots, &count, fused, type, value);
  run.m_count = count;
  if (left) {
    pc = run.Take(op->leave);
    KEST_FAST_DISPATCH();
  }
  KEST_FAST_NEXT();
}
resultReferred:
  // (Its move checked: a called level's return goes on here at once when its call's RESULT is
  // that one, its pops by count when they take only numbers its call pushed.)
  byCount = false;
referred:
  if (!ReferredTaken(run, calls->level[level], *op, records, byCount)) goto out;
  KEST_FAST_NEXT();
  KEST_FAST_RESULTS()
Fast_RETURN: {
  // A called function's return (the outermost level returns by the handlers): its value where
  // its result leads, its table emptied as its frame's release empties it, the step the frame
  // switch back to its caller takes, and the caller's level goes on after its call (at once in
  // the call's RESULT, when that is its next op).
  if (level == 0 || !run.CanStep()) goto out;
  if (op->fused != kNone && !FastReturnValue(run.m_slots, run.m_count, calls->level[level], *op, records)) goto out;
returned:
  run.TakeSteps(1);
  if (calls->filled == level) DropFilled(*calls);
  if (calls->level[level].borrowed) {
    if (calls->level[level].borrowed == kPushedNumbers) {
      run.m_count = calls->level[level].flat->keepsNumbers ? 0 : PoppedCount(run.m_slots, run.m_count, run.m_count);
      pc = SwitchBack(run, *calls, --level, &table, &ops, &records, &variables);
      op = &ops[pc];
      if (!(op->oper & SCRIPT_CALL_POPS_PUSHED) && !HoldsNumbers(calls->level[level])) goto switchedBack;
    poppedByCount:
      if (op->keeps) {
        if (ResultAfterReturn<true>(run, ops, records, &op)) goto resultLeaves;
      } else if ((op->oper & SCRIPT_CALL_REFERRED) && run.Fits(ops[op->next.target].next)) {
        pc = op->next.target;
        op = &ops[pc];
        byCount = true;
        goto referred;
      }
      KEST_FAST_NEXT();
    }
    DropBorrowed(run.m_slots, calls->level[level].borrowed);
    if (calls->level[level].lent) DropLent(calls->level, level);
  }
  run.m_count = PoppedCount(run.m_slots, run.m_count, run.m_count);
  pc = SwitchBack(run, *calls, --level, &table, &ops, &records, &variables);
  op = &ops[pc];
  if (HoldsNumbers(calls->level[level])) goto poppedByCount;
switchedBack:
  if (op->keeps) {
    if (ResultAfterReturn<false>(run, ops, records, &op)) goto resultLeaves;
  } else if ((op->oper & SCRIPT_CALL_REFERRED) && run.Fits(ops[op->next.target].next)) {
    pc = op->next.target;
    op = &ops[pc];
    goto resultReferred;
  }
  KEST_FAST_NEXT();
resultLeaves:
  pc = run.Take(op->leave);
  KEST_FAST_DISPATCH();
}

  KEST_FAST_HOST()
  KEST_FAST_FLOATS()
  KEST_FAST_FLOAT_BINARIES()
  KEST_FAST_BINARIES()
  KEST_FAST_STEPS(SLOT)
  KEST_FAST_STEPS(LITERAL)
  KEST_FAST_STEP_VALUE() KEST_FAST_SHORT()

out:
  run.Store(table, budget);
  // A called level hands back where it stands (the levels around it stand at their calls).
  calls->handedBack = level > 0;
  calls->levels = level + 1;
  calls->level[level].at = pc;
  return pc;
}
#undef KEST_FAST_HOST
#undef KEST_FAST_FLOATS
#undef KEST_FAST_FLOAT_LABELS
#undef KEST_FAST_FLOAT_FORMS
#undef KEST_FAST_FLOAT_SLOTS
#undef KEST_FAST_FLOAT_BINARIES
#undef KEST_FAST_ELSE_SLOT
#undef KEST_FAST_ELSE_SET_SLOT
#undef KEST_FAST_ELSE_PUSH_SLOT
#undef KEST_FAST_ELSE_TEST_SLOT
#undef KEST_FAST_ELSE_LITERAL
#undef KEST_FAST_STEPS
#undef KEST_FAST_STEP
#undef KEST_FAST_STEP_THEN
#undef KEST_FAST_STEP_VALUE
#undef KEST_FAST_SHORT
#undef KEST_FAST_SHORT_LABELS
#undef KEST_FAST_BINARIES
#undef KEST_FAST_BINARY
#undef KEST_FAST_FORMS
#undef KEST_FAST_IS_LITERAL
#undef KEST_FAST_IS_SLOT
#undef KEST_FAST_COUNTED
#undef KEST_FAST_GLOBALS
#undef KEST_FAST_RESULTS
#undef KEST_FAST_STRINGS
#undef KEST_FAST_NEXT
#undef KEST_FAST_DISPATCH
#undef KEST_FAST_STEP_LABELS
#undef KEST_FAST_LABELS

// ---- Lazy frames ------------------------------------------------------------------------------

// Most entries into a block or a called body never become visible: nothing between them and
// their end suspends, fails or hands the frame to the host. The run keeps those entries as
// lazy frames, a record of where it came from, and makes the frames only when something could
// see them (MakeLazyFrames).
//
// A lazy frame keeps the id the frame would have had: entries take the released frames from
// the top of the instance's list, so the n-th lazy entry stands for the n-th id from the top,
// left in the list; an entry is made lazily only while the list holds one for it (else the
// list would grow, which a save shows). A called body needs a table of its own and a frame its
// handlers can read (its parent, its depth): it uses the record of the frame it stands for
// (its scratch frame), filled as the frame would be but neither taken from the list nor linked
// to its parent's child. A block shares its function's table and needs no frame record.
// Past kLazyMax entries held at once (a chain's whole depth), the entries make their frames.
constexpr u32 kLazyMax = SCRIPT_FRAME_DEPTH_MAX;

struct LazyFrame {
  // Where the run was when it made the entry: the frame record it ran in (a made frame or a
  // called body's scratch), its block, the plan it read (null: the block's own code), the
  // entry's position in that code and the table's slot count. The depth there is one less
  // than inside.
  ScriptFrame* frame;
  ScriptBlock* block;
  ScriptBlockPlan* plan;
  u32 pc;
  u32 slots;
  // A call's: the scratch frame of the called body (null for a block entered, which is the
  // block of the next entry, or the run's block for the innermost).
  ScriptFrame* called;
};

// The scratch frame of a call entered lazily: the released frame it would take (the n-th from
// the top of the list), filled as ScriptNewFrame fills a function body's frame, at the depth
// the frame would have.
// The slots a fast run bound in its table (EnterCall) are kept.
ScriptFrame* ScratchFrame(ScriptInstance* instance, u32 lazyCount, ScriptFrame* caller, ScriptFunctionRecord* callee,
                          u32 depth, u32 argsOnTop) {
  ScriptFrame* frame = instance->frames.items[instance->freeFrames.items[instance->freeFrames.count - 1 - lazyCount]];
  const u32 held = frame->ownTable.slots.count;
  frame->ownTable.slots.count = 0;
  ScriptFillFrame(frame, callee, &callee->body, caller, nullptr);
  frame->ownTable.slots.count = held;
  frame->depth = depth;
  frame->argsOnTop = argsOnTop;
  return frame;
}

// A scratch frame whose call returned, left as a released frame is.
void DropScratchFrame(ScriptFrame* frame) {
  if (frame->ownTable.slots.count) ScriptTableCut(&frame->ownTable, frame->ownTable.slots.count);
  frame->parent = nullptr;
  ScriptClearFrame(frame);
}

// Makes the frames of the n lazy entries, outermost first, as the entries would have made them:
// the same ids, links, tables, depths and pcs (each parent after its entry instruction, with
// what it needs to go on in its plan). innermost: the block the run is in. Answers the
// innermost frame.
[[gnu::noinline]] ScriptFrame* MakeLazyFrames(ScriptInstance* instance, const LazyFrame* lazy, u32 n,
                                              ScriptBlock* innermost) {
  ScriptFrame* made = lazy[0].frame;
  for (u32 i = 0; i < n; ++i) {
    const LazyFrame& entry = lazy[i];
    made->pc = (entry.plan ? entry.plan->pcs.items[entry.pc] : entry.pc) + 1;
    made->planned = entry.plan && made->function->enclosing;
    // (A flat plan's position means nothing to the block's own plan, found again by its pc.)
    made->resumeAt = entry.called && !(entry.plan && entry.plan->flat) ? entry.pc + 1 : kNone;
    made->resumeSlots = entry.slots;
    if (entry.called) {
      // Its id is the list's top now.
      --instance->freeFrames.count;
      entry.called->parent = made;
      made->child = entry.called;
      made = entry.called;
    } else {
      made = ScriptNewFrame(instance, made->function, i + 1 < n ? lazy[i + 1].block : innermost, made, made->table);
    }
  }
  return made;
}

// The limits a lazy entry that takes steps keeps: room for it among the lazy entries, the depth
// within the limit, the steps within the budget and the run not asked to stop.
[[gnu::always_inline]] inline bool LazyLimitsFit(const ScriptEngine* engine, u32 lazyCount, u32 depth, u32 steps,
                                                 const u32* budget) {
  return lazyCount < kLazyMax && depth + 1 < SCRIPT_FRAME_DEPTH_MAX && !(engine->runBudget && *budget < steps) &&
         !(engine->stopFlag && *engine->stopFlag);
}
// Whether an entry that takes steps may be made lazily: within those limits, with a released
// frame for it. Otherwise the entry is made as it is, which fails where it must.
[[gnu::always_inline]] inline bool LazyEntryFits(const ScriptEngine* engine, const ScriptInstance* instance,
                                                 u32 lazyCount, u32 depth, u32 steps, const u32* budget) {
  return instance->freeFrames.count > lazyCount && LazyLimitsFit(engine, lazyCount, depth, steps, budget);
}

// A script call's lazy entry, as LazyEntryFits; where the list lacks the frame the call would
// take (its function's first call), that frame is appended, as the call's own would be, so that
// the run stays in its plan (a first call made with frames would leave the caller's flat plan
// for the rest of its run). Appended only when the entry is then made.
[[gnu::always_inline]] inline bool LazyCallFits(const ScriptEngine* engine, ScriptInstance* instance, u32 lazyCount,
                                                u32 depth, u32 steps, const u32* budget) {
  return LazyLimitsFit(engine, lazyCount, depth, steps, budget) &&
         (instance->freeFrames.count > lazyCount || ScriptReserveFreeFrames(instance, lazyCount + 1));
}

// ---- Calls in the fast run -------------------------------------------------------------------------

// The values of a called body bound into its empty table from the caller's call slots, as
// BindOrdered binds them: the result refers to the caller's call slot 0 (at base), a parameter
// copies the caller's number or short string, call slot i's value at top[i] for i below
// ordered (each step's variable is one of the callee's: FindCallee saw to it). false (nothing
// changed) when the handlers must bind them. inOrder: value i is bound from call slot i
// (ScriptFastCallee::inOrder), the common case, checked before anything is written. A string is
// bound where it lies (BorrowedString) to a slot of borrowable (bit i: slot i), which then has
// its bit in *borrowed.
[[gnu::always_inline]] inline bool BindValues(ScriptSlotTable* table, const ScriptValue* top, u32 base, u32 ordered,
                                              ScriptVariable* const* variables, const ScriptPlanFused& values,
                                              bool inOrder, u32 borrowable, u32* borrowed) {
  ScriptArray<ScriptValue>& slots = table->slots;
  const u32 count = values.count;
  if (count > slots.capacity && !slots.Reserve(count)) return false;
  // Written above the table's top and counted only once every value is found.
  ScriptValue* bound = slots.items;
  // Numbers in order are bound in one pass, each checked as it is copied; a string value takes
  // the general binding below, which copies it (the numbers this pass left above the top own
  // nothing, and are written over).
  if (inOrder && count <= ordered) {
    u32 i = 1;
    for (; i < count && (top[i].type == SCRIPT_ULONG || top[i].type == SCRIPT_FLOAT); ++i) {
      bound[i] = ScriptValue{top[i].type, top[i].value, nullptr, variables[values.steps[i].value]};
    }
    if (i == count) {
      bound[0] = ScriptValue{SCRIPT_EXTERN, base, nullptr, variables[values.steps[0].value]};
      slots.count = count;
      return true;
    }
  }
  for (u32 i = 0; i < count; ++i) {
    const u32 number = values.steps[i].op;
    ScriptVariable* variable = variables[values.steps[i].value];
    if (number == 0) {
      bound[i] = ScriptValue{SCRIPT_EXTERN, base, nullptr, variable};
      continue;
    }
    if (number < ordered && i < 32 && ((borrowable >> i) & 1) && BorrowedString(top[number], variable, &bound[i])) {
      *borrowed |= 1u << i;
      continue;
    }
    if (number >= ordered || !BoundValue(top[number], variable, &bound[i])) {
      DropBorrowed(bound, *borrowed);
      *borrowed = 0;
      UnbindValues(bound, i);
      return false;
    }
  }
  slots.count = count;
  return true;
}

// BindValues from the caller's top slots, its call slots 0 to ordered - 1 in order.
[[gnu::always_inline]] inline bool BindFromTop(ScriptSlotTable* table, const ScriptSlotTable* caller, u32 ordered,
                                               ScriptVariable* const* variables, const ScriptPlanFused& values,
                                               bool inOrder, u32 borrowable, u32* borrowed) {
  const u32 callerCount = caller->slots.count;
  if (ordered == 0 || ordered > callerCount) return false;
  const u32 base = callerCount - ordered;
  return BindValues(table, caller->slots.items + base, base, ordered, variables, values, inOrder, borrowable,
                    borrowed);
}

// The slots of a called body's values (bit i: slot i, below 32; the result's never) that none
// of its instructions writes (as a target of an assignment or operator) or refers to, and that
// no pop removes before its return: slots a call may bind to the caller's strings where they
// lie (BorrowedString). Each block is followed from its entry count; every block must keep
// them below its own slots.
u32 BorrowableParameters(const ScriptFunctionRecord* callee, u32 values) {
  u32 borrowable = values >= 32 ? ~1u : ((1u << values) - 1) & ~1u;
  for (u32 b = 0; borrowable && b <= callee->blocks.count; ++b) {
    const bool body = b == callee->blocks.count;
    const ScriptBlock* block = body ? &callee->body : callee->blocks.items[b];
    if (!body && block->entryCount < values) return 0;
    u32 count = body ? 0 : block->entryCount;
    for (u32 i = 0; i < block->code.count; ++i) {
      const ScriptInstruction& in = block->code.items[i];
      switch (in.opcode) {
        case OP_DECLARE:
          // (A declaration of a slot below the top finds it there and pushes nothing, as the
          // flat plan the call runs in has checked.)
          if (in.b >= count) ++count;
          break;
        case OP_POP:
          if (in.a > count || count - in.a < values) return 0;
          count -= in.a;
          break;
        case OP_REF:
          if (in.b < 32) borrowable &= ~(1u << in.b);
          [[fallthrough]];
        case OP_ASSIGN: case OP_LONG: case OP_NOT: case OP_MUL: case OP_DIV: case OP_ADD: case OP_SUB:
        case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_AND: case OP_OR:
          if (in.a < 32) borrowable &= ~(1u << in.a);
          break;
        default:
          break;
      }
    }
  }
  return borrowable;
}

// Finds what a call of the record at position a of the caller's list knows of its callee
// (ScriptFastCallee), or finds it again for a parent's function; false when the handlers make
// the call (the callee missing, or its plans not built yet: its first calls build them).
[[gnu::noinline]] bool FindCallee(ScriptEngine* engine, ScriptFunctionRecord* caller, u32 a, ScriptFastCallee* site) {
  if (a >= caller->functions.count) return false;
  ScriptFunctionRecord* record = caller->functions.items[a];
  ScriptFunctionRecord* callee = CalleeOf(engine, caller, record);
  if (!callee) return false;
  if (callee == site->callee && callee->instance->generation == site->generation) return true;
  const bool script = callee->hostIndex == kNone && callee->enclosing;
  if (script && (callee->flatState == 0 || callee->body.planState == 0)) return false;
  ScriptBlockPlan* flat = script && callee->flatState == 1 ? callee->flat : nullptr;
  const ScriptPlanFused* values = nullptr;
  if (flat && flat->code.count != 0 && flat->code.items[0].opcode == SCRIPT_PLAN_PARAMETERS &&
      flat->code.items[0].a < flat->fused.count) {
    values = &flat->fused.items[flat->code.items[0].a];
    bool known = values->count <= SCRIPT_PLAN_STEPS_MAX;
    for (u32 i = 0; known && i < values->count; ++i) known = values->steps[i].value < callee->variables.count;
    if (!known) values = nullptr;
  }
  *site = ScriptFastCallee{callee, callee->instance->generation, (record->flags & SCRIPT_FN_PARENT) != 0,
                           values ? flat : nullptr, values, 1 + callee->body.code.count / SCRIPT_STEP_INSTRUCTIONS,
                           false, nullptr, ScriptFlatMove{0, kNone, kNone}};
  site->inOrder = values && values->count != 0;
  for (u32 i = 0; site->inOrder && i < values->count; ++i) site->inOrder = values->steps[i].op == i;
  site->borrowable = values ? BorrowableParameters(callee, values->count) : 0;
  for (u32 i = 0; values && i < values->count && i < SCRIPT_CALL_VALUES_MAX; ++i) {
    site->bound[i] = callee->variables.items[values->steps[i].value];
  }
  return true;
}

// The move past the if block a call's at-once plan tests first (ScriptFastCallee::pastGuard), in
// the callee's flat plan: when that plan starts with the binding, the entry into that block and
// its condition's test, the entry's move and the false condition's, as one.
ScriptFlatMove PastGuard(const ScriptBlockPlan* flat, const ScriptBlockPlan* atOnce) {
  constexpr ScriptFlatMove kNoMove{0, kNone, kNone};
  if (!atOnce || atOnce->atOnce != SCRIPT_AT_ONCE_GUARD || flat->fast.count < 3 || flat->code.count < 3) return kNoMove;
  const ScriptInstruction& enter = flat->code.items[1];
  const ScriptFastOp& into = flat->fast.items[1];
  const ScriptFastOp& test = flat->fast.items[2];
  // (A condition comparing a parameter with a string literal is a STRING_TEST: StringGuard.)
  const bool tested = atOnce->atOnceLiteral ? test.code == SCRIPT_FAST_STRING_TEST
                                            : flat->code.items[2].opcode == SCRIPT_PLAN_TEST;
  if (enter.opcode != SCRIPT_PLAN_ENTER || enter.a >= flat->blocks.count || !tested || into.code != SCRIPT_FAST_MOVE ||
      into.next.target != 2 || test.leave.target == kNone) {
    return kNoMove;
  }
  // The block entered is the one whose condition the at-once plan tested.
  const ScriptBlock* block = flat->blocks.items[enter.a].block;
  const ScriptBlockPlan* own = block->planState == 1 ? block->plan : nullptr;
  if (!own || atOnce->atOnceTest < own->fused.items || atOnce->atOnceTest >= own->fused.items + own->fused.count) {
    return kNoMove;
  }
  const ScriptFlatMove& in = into.next;
  const ScriptFlatMove& out = test.leave;
  if (in.steps > kNone - out.steps) return kNoMove;
  return ScriptFlatMove{in.steps + out.steps, in.cutTo < out.cutTo ? in.cutTo : out.cutTo, out.target,
                        in.deepest > out.deepest ? in.deepest : out.deepest};
}

// The return a call's callee comes to past its first if block when the condition is false
// (ScriptFastCallee::orElse), found along with the move there (site.pastGuard): the flat plan's
// RETURN at that move's target, of a value read from the parameters alone; the steps of the
// entry, that move and the return's. None when the move needs deeper room than the block's entry
// (EndAtOnce holds room for the body and the block) or the return is anything else.
ScriptAtOnceElse AtOnceElse(const ScriptBlockPlan* flat, const ScriptFastCallee& site) {
  const ScriptFlatMove& move = site.pastGuard;
  if (!site.atOnce || move.target == kNone || move.target >= flat->fast.count || move.deepest > 1 ||
      move.steps > kNone / 2 - site.steps) {
    return {};
  }
  const ScriptFastOp& op = flat->fast.items[move.target];
  const u32 values = site.atOnce->atOnceValues->count;
  if (op.code != SCRIPT_FAST_RETURN || op.fused == kNone) return {};
  const u32 steps = site.steps + move.steps + 1;
  if (op.keeps) return op.b >= 1 && op.b < values ? ScriptAtOnceElse{nullptr, op.b, steps} : ScriptAtOnceElse{};
  if (op.fused >= flat->fused.count) return {};
  const ScriptPlanFused& record = flat->fused.items[op.fused];
  if (!ReadsBelow(record, values) || !ReadsWithin(record, 1, values)) return {};
  return ScriptAtOnceElse{&record, 0, steps};
}

// Whether a call entered may take its callee's move past the if block (PastGuard) at once, as
// the fast run would take the two moves it stands for one after the other (FlatRun::Fits each):
// the steps of both within the budget and the frames the deeper needs released ones. The entry's
// limits were just found to hold (the run not asked to stop); the steps are compared whether
// they are counted or not (a share that runs short only leaves the condition to the callee's run).
[[gnu::always_inline]] inline bool PastGuardFits(const ScriptFastCallee& site, u32 left, u32 frameRoom) {
  const ScriptFlatMove& move = site.pastGuard;
  return move.target != kNone && (move.steps == 0 || (left >= move.steps && move.deepest <= frameRoom));
}

// The position in the plan of value i's push among a call's pushes made with it (the call's
// own at count): each is one op but a string literal's STRING_PUSH, which stands for four.
u32 ValueAt(const ScriptCallPushes& pushes, u32 i) {
  u32 at = pushes.call;
  for (u32 j = pushes.count; j-- > i;) at -= pushes.values[j].kind == SCRIPT_VALUE_STRING ? 4 : 1;
  return at;
}

// The pushes of the values of a call that is not direct (ScriptFastCallee::direct), made with
// it (ScriptCallPushes), given their own ops back: they push one by one, the call then ending at
// once or binding its values from the pushed slots.
[[gnu::noinline]] void UnfusePushes(ScriptBlockPlan* flat, u32 call) {
  ScriptCallPushes& pushes = flat->pushes.items[call];
  if (pushes.count != 0) flat->fast.items[ValueAt(pushes, 0)] = pushes.first;
  pushes.count = 0;
  pushes.before = 0;
}

// The pushes before a call's values (ScriptCallPushes::before), made by the CALL_VALUES at
// position at, given their own ops back once one of them is found not pushed so: the
// CALL_VALUES then stands at the call's first value, as the plan made it.
[[gnu::noinline]] void UnfuseBefore(ScriptBlockPlan* flat, u32 call, u32 at) {
  ScriptCallPushes& pushes = flat->pushes.items[call];
  ScriptFastOp* ops = flat->fast.items;
  const u32 n = pushes.before;
  ScriptFastOp fused = ops[at];
  fused.enter = ops[at + n].enter;
  ops[at] = pushes.first;
  pushes.first = ops[at + n];
  ops[at + n] = fused;
  for (u32 i = n; i < pushes.count; ++i) pushes.values[i - n] = pushes.values[i];
  pushes.count -= n;
  pushes.before = 0;
  ops[at + n].third = 0;
  // (The statement's temporaries are pushed one by one now: its pops may take what they push.)
  ops[pushes.call].oper &= ~SCRIPT_CALL_POPS_PUSHED;
}

// The borrowed word of a level its call (op) enters with its values pushed as numbers
// (ScriptFastCallee::pushedMark). Out of line: found once per call site.
[[gnu::noinline]] u32 PushedMark(const ScriptBlockPlan& callee, const ScriptFastOp& op) {
  return callee.keepsNumbers || (op.oper & SCRIPT_CALL_POPS_PUSHED) ? kPushedNumbers : 0;
}

// A script call met by the fast run at that level, at position at of its flat plan, with the
// steps left of the budget, what it knows of its callee found on its first use (FindCallee):
// ended at once when it can be (EndAtOnce), else the callee's level is set up (FlatCalls) when
// the call would be entered lazily and the callee's body run from its flat plan
// (CallScriptHere, UseFlat), on the table of the frame the call would take, its values bound
// at once; the call's steps taken. Refused (nothing done): the handlers make it.
// kMapped: a call whose slots are not the top slots in order (op.b 0), read where its map
// (ScriptCallMap) finds them, gathered in number order.
template <bool kMapped>
[[gnu::always_inline]] inline Called EnterCallAs(FlatCalls& calls, u32 level, u32 at, const ScriptFastOp& op,
                                                 u32* left) {
  FlatLevel& caller = calls.level[level];
  ScriptValue* callerSlots = caller.table->slots.items;
  const u32 callerCount = caller.table->slots.count;
  u32 ordered = op.b;
  ScriptValue gathered[kMapped ? SCRIPT_CALL_MAP_MAX : 1];
  u32 base = 0;
  if constexpr (kMapped) {
    const ScriptArray<ScriptCallMap>& maps = caller.flat->callMaps;
    const ScriptCallMap* map = op.fused < maps.count ? &maps.items[op.fused] : nullptr;
    if (!map || map->count == 0 || map->slots != callerCount) return Called::Refused;
    ordered = map->count;
    for (u32 i = 0; i < ordered; ++i) gathered[i] = callerSlots[callerCount - map->fromTop[i]];
    base = callerCount - map->fromTop[0];
  }
  ScriptFastCallee& site = caller.flat->callees.items[op.fused];
  ScriptEngine* engine = calls.engine;
  if ((!site.callee || site.parent) && !FindCallee(engine, caller.function, op.a, &site)) return Called::Refused;
  ScriptBlockPlan* flat = site.flat;
  if (!flat || level + 1 >= kFlatCallsMax) return Called::Refused;
  ScriptInstance* instance = calls.instance;
  ScriptFunctionRecord* callee = site.callee;
  const u32 nest = op.target;
  const u32 lazy = caller.lazy + nest;
  const u32 depth = caller.depth + nest;
  if (!site.atOnceKnown) {
    site.atOnce = AtOnceShape(callee, ordered, &site.atOnceKnown);
    site.pastGuard = PastGuard(flat, site.atOnce);
    site.orElse = AtOnceElse(flat, site);
    site.direct = site.atOnceKnown && !site.parent && site.inOrder && site.values->count <= op.b &&
                  site.values->count <= SCRIPT_CALL_VALUES_MAX && op.next.steps == 0 && op.next.cutTo == kNone;
    if (site.atOnceKnown && !site.direct) UnfusePushes(caller.flat, op.fused);
    site.pushedMark = PushedMark(*flat, op);
    // (Past kLazyMax, any need is refused.)
    const u64 need = u64{nest} + 1 + flat->maxNest;
    site.need = need > kLazyMax ? kLazyMax + 1 : static_cast<u32>(need);
  }
  bool guardFalse = false;
  // (Mapped: ended on the gathered slots, its result then put in the call's result slot.)
  if (site.atOnce && EndAtOnce(engine, instance, kMapped ? gathered : callerSlots, kMapped ? ordered : callerCount,
                               depth, lazy, site.atOnce, ordered, left, &guardFalse, &site.orElse)) {
    if constexpr (kMapped) {
      callerSlots[base].type = gathered[0].type;
      callerSlots[base].value = gathered[0].value;
    }
    return Called::Ended;
  }
  if (!kMapped && flat->numbersState != SCRIPT_NUMBERS_NONE &&
      (flat->numbersState == SCRIPT_NUMBERS_UNTRIED || flat->numbers->calls) &&
      NumbersCall(calls, level, site, nest, ordered, callerSlots, callerCount, left)) {
    return Called::Ended;
  }
  // A lazy entry's limits (LazyEntryFits), with room for the deepest nest of the callee's blocks
  // (which implies room for the entry itself): the lazy entries and depth as one, the steps as
  // DirectTable compares them.
  if (caller.lazy + site.need > calls.needMax || instance->freeFrames.count <= lazy || *left < site.steps ||
      *calls.stop) {
    return Called::Refused;
  }
  ScriptFrame* frame = instance->frames.items[instance->freeFrames.items[instance->freeFrames.count - 1 - lazy]];
  ScriptSlotTable* table = &frame->ownTable;
  u32 borrowed = 0;
  if (table->slots.count != 0 ||
      !(kMapped ? BindValues(table, gathered, base, ordered, callee->variables.items, *site.values, site.inOrder,
                             site.borrowable, &borrowed)
                : BindFromTop(table, caller.table, op.b, callee->variables.items, *site.values, site.inOrder,
                              site.borrowable, &borrowed))) {
    return Called::Refused;
  }
  if (engine->runBudget) *left -= site.steps;
  // Its run starts past its values' binding, or past the if block whose condition was found
  // false (nothing in the block's entry or the false test's leaving changes a slot).
  u32 start = 1;
  if (guardFalse && PastGuardFits(site, *left, instance->freeFrames.count - (lazy + 1))) {
    if (engine->runBudget) *left -= site.pastGuard.steps;
    const u32 cutTo = site.pastGuard.cutTo;
    if (table->slots.count > cutTo) {
      const u32 cut = cutTo < 32 ? borrowed & (~0u << cutTo) : 0;
      DropBorrowed(table->slots.items, cut);
      borrowed &= ~cut;
      ScriptTableCut(table, table->slots.count - cutTo);
    }
    start = site.pastGuard.target;
  }
  caller.at = at;
  caller.argsOnTop = op.b;
  EnterLevel(calls.level[level + 1], callee, flat, table, caller.table, lazy + 1, depth + 1, start, borrowed, 0);
  return Called::Entered;
}

// EnterCallAs of a call whose slots are not on top in order: apart, so that the common call's
// path stays as it is.
[[gnu::noinline]] Called EnterMappedCall(FlatCalls& calls, u32 level, u32 at, const ScriptFastOp& op, u32* left) {
  return EnterCallAs<true>(calls, level, at, op, left);
}

[[gnu::noinline]] Called EnterCall(FlatCalls& calls, u32 level, u32 at, const ScriptFastOp& op, u32* left) {
  if (op.b == 0) [[unlikely]] return EnterMappedCall(calls, level, at, op, left);
  return EnterCallAs<false>(calls, level, at, op, left);
}

// The value of a fused record as a push of it computes it, into the type and value of out;
// false when it is not a plain number (the push then decides). Out of line: the operands that
// need its steps are the rarer ones.
[[gnu::noinline]] bool FusedPush(const ScriptValue* slots, const ScriptPlanFused& fused, ScriptValue* out) {
  u8 type;
  u32 value;
  if (!FusedValue(slots, fused, &type, &value) || (type != SCRIPT_ULONG && type != SCRIPT_FLOAT)) return false;
  out->type = type;
  out->value = value;
  return true;
}

// A value pushed with its call (ScriptCallValue) pushed at out when it is a plain number that
// takes no fused record's steps, as its push computes it; false for anything else.
[[gnu::always_inline]] inline bool PlainCallValue(const ScriptValue* slots, const ScriptCallValue& v,
                                                  ScriptValue* out) {
  // (Tested in the order of how often they come.)
  u8 type;
  u32 value;
  if (v.kind == SCRIPT_VALUE_COPY) {
    type = slots[v.a].type;
    value = slots[v.a].value;
    if (type != SCRIPT_ULONG && type != SCRIPT_FLOAT) return false;
  } else if (v.kind == SCRIPT_VALUE_LITERAL) {
    type = v.type;
    value = v.b;
  } else if (v.kind == SCRIPT_VALUE_OFFSET) {
    if (slots[v.a].type != SCRIPT_ULONG) return false;
    type = SCRIPT_ULONG;
    value = slots[v.a].value + v.b;
  } else if (v.kind == SCRIPT_VALUE_SLOT_OP || v.kind == SCRIPT_VALUE_LITERAL_OP) {
    const ScriptValue& left = slots[v.a];
    const bool literal = v.kind == SCRIPT_VALUE_LITERAL_OP;
    if (left.type != SCRIPT_ULONG || (!literal && slots[v.b].type != SCRIPT_ULONG) ||
        !(v.oper == SCRIPT_FAST_REMAINDER
              ? DecodedRemainder<SCRIPT_ULONG>(left.value, literal ? v.b : slots[v.b].value, &value)
              : ScriptUlongOperation(OP_MUL + v.oper, left.value, literal ? v.b : slots[v.b].value, &value))) {
      return false;
    }
    type = SCRIPT_ULONG;
  } else {
    return false;
  }
  *out = ScriptValue{type, value, nullptr, v.variable};
  return true;
}

// The values of a call pushed with it from value i on, where PlainCallValue left them, as their
// pushes compute them: a value that is not a plain number without steps takes its fused
// record's (FusedPush; a copy of anything else is the push's to decide). Answers how many of
// the n were pushed.
[[gnu::noinline]] u32 PushCallValues(const ScriptValue* slots, ScriptValue* top, const ScriptCallValue* values, u32 i,
                                     u32 n, const ScriptPlanFused* records) {
  for (; i < n; ++i) {
    const ScriptCallValue& v = values[i];
    if (PlainCallValue(slots, v, &top[i])) continue;
    top[i].string = nullptr;
    top[i].variable = v.variable;
    if (v.kind == SCRIPT_VALUE_COPY || !FusedPush(slots, records[v.fused], &top[i])) break;
  }
  return i;
}

// The values of a host call pushed with it (HOST_VALUES: the plan's hostPushes at the op's
// fused), computed and pushed in one pass on the slots of the run's table (with room for them)
// as their pushes compute them: answers how many were pushed, all n of them unless a value is
// not a number its push makes without the handlers (the first, a literal, always is).
[[gnu::always_inline]] inline u32 PushHostValues(const ScriptBlockPlan& flat, const ScriptCallPushes& pushes, u32 n,
                                                 ScriptArray<ScriptValue>& slots) {
  ScriptValue* top = slots.items + slots.count;
  u32 i = 0;
  // (Each literal's fields read before its slot is written, the count held: the byte of a
  // slot's type written would otherwise have them read again.)
  for (const u32 literals = pushes.literals; i < literals; ++i) {
    const ScriptCallValue& v = pushes.values[i];
    const u8 type = v.type;
    const u32 value = v.b;
    ScriptVariable* variable = v.variable;
    top[i].value = value;
    top[i].string = nullptr;
    top[i].variable = variable;
    top[i].type = type;
  }
  while (i < n && PlainCallValue(slots.items, pushes.values[i], &top[i])) ++i;
  if (i < n) i = PushCallValues(slots.items, top, pushes.values, i, n, flat.fused.items);
  slots.count += i;
  return i;
}

// A string slot's copy pushed with its call, into out (its variable set), as its push makes it
// (FastPushString); false (nothing allocated) when that push does not make it. Out of line: the
// numbers' pushes keep their registers.
[[gnu::noinline]] bool PushedCopy(const ScriptValue& source, ScriptValue* out) {
  if (source.type != SCRIPT_STRING) return false;
  ScriptValue copy{SCRIPT_UNKNOWN, 0, nullptr, out->variable};
  const bool literal = source.variable && source.variable->constType;
  if (!(literal ? FastString(OP_ASSIGN, &copy, source) : BoundString(source, out->variable, &copy))) return false;
  *out = copy;
  return true;
}

// The strings among a direct call's values pushed with it (PushAndEnter) bound where they lie, as
// BindValues binds them: each to a borrowable slot (bit i: slot i), which then has its bit in
// *borrowed, an empty one as its copy would be; false when one is not (nothing allocated: the
// call then binds its values as EnterCall does).
[[gnu::noinline]] bool BorrowedStrings(const ScriptValue* top, ScriptValue* bound, u32 binds, u32 borrowable,
                                       u32* borrowed) {
  for (u32 i = 1; i < binds; ++i) {
    if (top[i].type != SCRIPT_STRING) continue;
    if (!top[i].string) {
      bound[i].string = nullptr;
      bound[i].value = 0;
    } else if (i >= 32 || !((borrowable >> i) & 1) || !BorrowedString(top[i], bound[i].variable, &bound[i])) {
      *borrowed = 0;
      return false;
    } else {
      *borrowed |= 1u << i;
    }
  }
  return true;
}

// A string slot pushed with a call of a direct site as the slot it lies in (lent), for value i
// bound to a parameter the callee only borrows (ScriptFastCallee::borrowable): a short string of
// a slot of the caller's table, which no run reaches while the callee runs. The callee's level
// records it (FlatLevel::lent); its return leaves the call slot unassigned before the caller
// pops it, and a hand-back gives it a copy of its own (EnterCalled), so that nothing but the
// fast run sees two slots on one block. false for anything else.
[[gnu::always_inline]] inline bool LentString(const ScriptValue& source, u32 borrowable, u32 i, u32 binds,
                                              ScriptValue* out) {
  if (i >= binds || i >= 32 || !((borrowable >> i) & 1) || (source.variable && source.variable->constType)) {
    return false;
  }
  return BorrowedString(source, out->variable, out);
}

// A string literal's constant as a slot holding it would (FastString's reading of a literal).
[[gnu::always_inline]] inline ScriptValue LiteralString(ScriptVariable* literal) {
  return ScriptValue{SCRIPT_STRING, literal->constString ? literal->constValue : 0, literal->constString, nullptr};
}

// Value i of a call, a string literal, pushed at top[i] (the slot at of the plan, base + i) as
// its STRING_PUSH pushes it (FastStringPush: a copy, the literal's slot above it left cleared),
// with room slots from top; false (nothing done) when that push does not make it.
[[gnu::noinline]] bool PushedLiteral(ScriptValue* top, u32 room, u32 i, const ScriptCallValue& v,
                                     const ScriptVariable* literal, u32 base) {
  ScriptValue pushed{SCRIPT_UNKNOWN, 0, nullptr, v.variable};
  if (v.a != base + i || room - i < 2 || !FastSetLiteral(&pushed, literal)) return false;
  top[i] = pushed;
  ClearSlot(top[i + 1]);
  return true;
}

// The first n values pushed with a call given copies of the strings lent among them (bit i:
// value i), as their pushes would have made them; answers how many stand: n, or the value
// whose copy memory ran out for (it and those above it released, its push left to make).
[[gnu::noinline]] u32 OwnPushed(ScriptValue* top, u32 n, u32 lent) {
  for (; lent; lent &= lent - 1) {
    const u32 i = static_cast<u32>(std::countr_zero(lent));
    char* copy = ScriptNewString(top[i].string, top[i].value);
    if (!copy) {
      for (u32 j = i; j < n; ++j) {
        if (top[j].type == SCRIPT_STRING && !((lent >> j) & 1)) ScriptFreeString(top[j].string, top[j].value);
        top[j] = ScriptValue{};
      }
      return i;
    }
    top[i].string = copy;
  }
  return n;
}

// OwnPushed when a call's values, strings lent among them, were all pushed but are not bound
// there: the op the run goes on with, the call's own or the push of a value not pushed after all.
[[gnu::noinline]] const ScriptFastOp* OwnedPushes(ScriptValue* top, u32 n, u32 lent, const ScriptCallPushes& pushes,
                                                  const FlatLevel& caller, u32* count, u32* pc) {
  const u32 stand = OwnPushed(top, n, lent);
  *count -= n - stand;
  *pc = ValueAt(pushes, stand);
  return stand == 0 ? &pushes.first : &caller.flat->fast.items[*pc];
}

// The cut of a table back to cutTo slots: its borrowed slots among those cut (answered), their
// bits cleared in *borrowed.
[[gnu::always_inline]] inline u32 CutBorrowed(u32* borrowed, u32 cutTo) {
  const u32 cut = cutTo < 32 ? *borrowed & (~0u << cutTo) : 0;
  *borrowed &= ~cut;
  return cut;
}

// The table of the frame a call entered at once would take (PushAndEnter), with room for its
// n values, as EnterCall finds it for a direct call (ScriptFastCallee::direct): null when the
// call is refused there (or the table would have to grow). Its limits are EnterCall's: the
// lazy entries and depth as one (FlatCalls::needMax); the steps compared whether they are
// counted or not (a share that ran short only sends the call to the handlers, and a stopped
// run has none).
[[gnu::always_inline]] inline ScriptSlotTable* DirectTable(const FlatCalls& calls, u32 level, const FlatLevel& caller,
                                                           const ScriptFastCallee& site, u32 nest, u32 left, u32 n) {
  const ScriptInstance* instance = calls.instance;
  const u32 lazy = caller.lazy + nest;
  if (level + 1 >= kFlatCallsMax || caller.lazy + site.need > calls.needMax || instance->freeFrames.count <= lazy ||
      left < site.steps || *calls.stop) {
    return nullptr;
  }
  ScriptFrame* frame = instance->frames.items[instance->freeFrames.items[instance->freeFrames.count - 1 - lazy]];
  ScriptSlotTable* table = &frame->ownTable;
  return table->slots.count == 0 && table->slots.capacity >= n ? table : nullptr;
}

// (PushAndEnterAs<true>) The values of a CALL_STRINGS call pushed in one pass onto top (the
// count base): numbers as PlainCallValue and FusedPush push them, a string lent where it lies when
// lends (bit i of *lent: value i; only the call's own values, past the pushes before them, are
// lent) or pushed as its push makes it (*copied). The count pushed: less than the pushes' when a
// value is none of these, its slot and those after it owning nothing.
[[gnu::always_inline]] inline u32 PushStringValues(const ScriptValue* slots, ScriptValue* top, const FlatLevel& caller,
                                                   const ScriptCallPushes& pushes, const ScriptFastCallee& site,
                                                   u32 room, u32 base, bool lends, u32* lent, bool* copied) {
  const ScriptPlanFused* records = caller.flat->fused.items;
  const u32 n = pushes.count;
  for (u32 i = 0; i < n; ++i) {
    const ScriptCallValue& v = pushes.values[i];
    // (A string literal's value is a CALL_STRINGS' only: ScriptBlockPlan's FuseCallPushes.)
    const bool literal = v.kind == SCRIPT_VALUE_STRING;
    if (!literal && PlainCallValue(slots, v, &top[i])) continue;
    top[i].string = nullptr;
    top[i].variable = v.variable;
    if (!literal && v.kind != SCRIPT_VALUE_COPY && FusedPush(slots, records[v.fused], &top[i])) continue;
    if (literal || v.kind == SCRIPT_VALUE_COPY) {
      ScriptVariable* constant = literal ? caller.function->variables.items[v.b] : nullptr;
      const ScriptValue source = literal ? LiteralString(constant) : slots[v.a];
      // (Value i binds the callee's slot i less the pushes before the call's values.)
      if (lends && i >= pushes.before && (!literal || v.a == base + i) &&
          LentString(source, site.borrowable, i - pushes.before, site.values->count, &top[i])) {
        *lent |= 1u << i;
        continue;
      }
      if (literal ? PushedLiteral(top, room - base, i, v, constant, base) : PushedCopy(source, &top[i])) {
        *copied = true;
        continue;
      }
    }
    return OwnPushed(top, i, *lent);
  }
  return n;
}

// The values of a direct call (ScriptFastCallee::direct) whose pushes are made with it
// (ScriptCallPushes), at position state.pc of the plan, computed and pushed in one pass on the
// state.count slots as those pushes push them, with one test of the room for all. Then, as
// EnterCall does it: the call ended at once when it can be (EndAtOnce, reading the values where
// they were pushed), the run going on after the call (at state.pc, the op answered); else, when the
// callee's level may be entered now (DirectTable), each value bound into the callee's table too, as
// BindFromTop binds it from the pushed slot, and the level set up as EnterCall sets it up (its
// steps taken, past the if block whose condition was found false): null. Else the op the run goes
// on with, at state.pc: the call's own op, which makes the call, or the push of the first value not
// pushed (a value that is not a plain number, a table that lacks room: nothing else done), or the
// first push of a call that is not direct. Out of line, with the values of the fast run's state it
// needs, so that RunFlat's stays in registers. kStrings (CALL_STRINGS, a call found to push a
// string slot's copy, or one with a string literal among its values): such a value is lent where it
// lies (LentString) or pushed as its push makes it (PushedCopy, PushedLiteral), and bound where it
// lies (BorrowedStrings), the numbers' path kept as it was. kAtOnce: the call may end at once
// (ScriptFastCallee::atOnce); a CALL_VALUES whose direct callee cannot becomes a CALL_ENTER, made
// apart (PushAndEnterOnly), so that its path keeps its registers. kTier: the call may be made in
// the numbers tier (its callee's plan says so: PushAndEnterTier, made apart too, so that a call
// the tier does not enter keeps the registers of a path without it).
template <bool kAtOnce>
[[gnu::noinline]] const ScriptFastOp* PushAndEnterTier(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                       const ScriptFastOp& op, FlatCallState& state);

template <bool kStrings, bool kAtOnce = true, bool kTier = false>
[[gnu::always_inline]] inline const ScriptFastOp* PushAndEnterAs(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                                 const ScriptFastOp& op, FlatCallState& state) {
  FlatLevel& caller = calls.level[level];
  // (The run's table is its level's: its room and its plan's records are read there.)
  const u32 room = caller.table->slots.capacity;
  const ScriptPlanFused* records = caller.flat->fused.items;
  const ScriptCallPushes& pushes = caller.flat->pushes.items[op.fused];
  const ScriptFastCallee& site = caller.flat->callees.items[op.fused];
  const u32 n = pushes.count;
  const u32 base = state.count;
  if (!site.direct || room - base < n) return &pushes.first;
  // (Pushes that declare are made at the count their declarations find: the op's third, less 1.)
  if (op.third != 0 && op.third != base + 1) [[unlikely]] return &pushes.first;
  // (A call the tier may enter goes on apart; what ran above runs again there, changing nothing.)
  if (!kStrings && !kTier && site.flat->numbersState <= SCRIPT_NUMBERS_REGS) [[unlikely]] {
    return PushAndEnterTier<kAtOnce>(slots, calls, level, op, state);
  }
  // (A site found direct keeps what it knows of its callee: atOnce with it.)
  if (!kStrings && kAtOnce && !site.atOnce) caller.flat->fast.items[state.pc].code = SCRIPT_FAST_CALL_ENTER;
  ScriptValue* top = slots + base;
  bool strings = false;
  // (kStrings) The values pushed as the caller's strings where they lie (bit i: value i), lent
  // only to a call entered now, whose table is found first; copied: a string value was pushed as
  // a copy instead.
  u32 lent = 0;
  bool copied = false;
  ScriptSlotTable* table = nullptr;
  u32 i = 0;
  if constexpr (kStrings) {
    if (!site.atOnce) table = DirectTable(calls, level, caller, site, op.target, state.left, site.values->count);
    // A call that may end at once reads its values where they lie: its strings are lent too, and
    // given copies of their own when it is neither ended so nor entered now.
    i = PushStringValues(slots, top, caller, pushes, site, room, base, table || site.atOnce, &lent, &copied);
    strings = lent || copied;
  } else {
    // (The loop calls nothing, so that the registers it leaves alone keep what the call needs.)
    while (i < n && PlainCallValue(slots, pushes.values[i], &top[i])) ++i;
    if (i < n) [[unlikely]] {
      i = PushCallValues(slots, top, pushes.values, i, n, records);
      if (i < n && pushes.values[i].kind == SCRIPT_VALUE_COPY && slots[pushes.values[i].a].type == SCRIPT_STRING) {
        // Its later runs push strings too (CALL_STRINGS), with the pushes before its values;
        // this one pushes them one by one.
        caller.flat->fast.items[state.pc].code = SCRIPT_FAST_CALL_STRINGS;
      } else if (i < n && pushes.before != 0) {
        // The pushes before the call's values go on one by one, from the one not pushed.
        UnfuseBefore(caller.flat, op.fused, state.pc);
        state.count = base + i;
        state.pc += i;
        return &caller.flat->fast.items[state.pc];
      }
    }
  }
  if (i < n) {
    state.count = base + i;
    // (A call of numbers' values has their pushes one after another.)
    if constexpr (kStrings) {
      state.pc = ValueAt(pushes, i);
    } else {
      state.pc += i;
    }
    return i == 0 ? &pushes.first : &caller.flat->fast.items[state.pc];
  }
  state.count = base + n;
  state.pc = pushes.call;
  const ScriptFastOp* call = &caller.flat->fast.items[state.pc];
  const ScriptEngine* engine = calls.engine;
  const u32 lazy = caller.lazy + op.target;
  bool guardFalse = false;
  // (Laid out apart: the calls entered without it keep their registers.)
  if (kAtOnce && site.atOnce) [[unlikely]] {
    // (EndAtOnce<true> reads numbers and short strings lent where they lie, both as just pushed;
    // a string copied for its push is read where it lies, as EnterCall does.)
    if (level + 1 < kFlatCallsMax &&
        (kStrings && copied
             ? EndAtOnce<false, kStrings>(engine, calls.instance, slots, base + n, caller.depth + op.target, lazy,
                                          site.atOnce, op.b, &state.left, &guardFalse, &site.orElse)
             : EndAtOnce<true, kStrings>(engine, calls.instance, slots, base + n, caller.depth + op.target, lazy,
                                         site.atOnce, op.b, &state.left, &guardFalse, &site.orElse))) {
      // The lent slots left unassigned, for the call's pops that follow (the call's move takes
      // nothing: ScriptFastCallee::direct).
      if (kStrings && lent) DropBorrowed(top, lent);
      state.pc = call->next.target;
      return &caller.flat->fast.items[state.pc];
    }
    if (!guardFalse) {
      if (kStrings && lent) [[unlikely]] return OwnedPushes(top, n, lent, pushes, caller, &state.count, &state.pc);
      return call;
    }
  }
  // (A callee that computes on numbers only runs in the numbers tier.)
  if (kTier && NumbersCall(calls, level, site, op.target, op.b, slots, base + n, &state.left)) {
    state.pc = call->next.target;
    return &caller.flat->fast.items[state.pc];
  }
  const u32 binds = site.values->count;
  if (!kStrings || (kAtOnce && site.atOnce)) {
    table = DirectTable(calls, level, caller, site, op.target, state.left, binds);
  }
  if (!table) {
    if (kStrings && lent) [[unlikely]] return OwnedPushes(top, n, lent, pushes, caller, &state.count, &state.pc);
    return call;
  }
  // The result refers to the caller's call slot 0; each parameter copies its number, or is bound
  // to its string where it lies (BorrowedStrings: else EnterCall binds the values).
  // (A number's pushed slot holds no string: it is copied whole.)
  // (The call's slots start past the pushes before its values: its op.b are the last.)
  const u32 callBase = base + n - op.b;
  const ScriptValue* values = slots + callBase;
  ScriptValue* bound = table->slots.items;
  bound[0] = ScriptValue{SCRIPT_EXTERN, callBase, nullptr, site.bound[0]};
  // (kStrings) When every string value was lent (each a short text of a borrowable parameter),
  // each is bound where it lies as BorrowedStrings binds it, in the same pass: its text is not
  // looked at again. (callLent: the lent values by their call slots, past the pushes before.)
  const bool lentOnly = kStrings && !copied;
  const u32 callLent = lent >> pushes.before;
  for (u32 i = 1; i < binds; ++i) {
    if constexpr (kStrings) {
      bound[i] = ScriptValue{values[i].type, values[i].value, lentOnly ? values[i].string : nullptr, site.bound[i]};
    } else {
      // (Its type, value and null string copied as one, then its variable.)
      std::memcpy(static_cast<void*>(&bound[i]), &values[i], offsetof(ScriptValue, variable));
      bound[i].variable = site.bound[i];
    }
  }
  u32 borrowed = lentOnly ? callLent & ~1u : 0;
  // (Its values are copies of the numbers pushed, its result a reference: kPushedNumbers.)
  if constexpr (!kStrings) borrowed = site.pushedMark;
  if (strings && !lentOnly && !BorrowedStrings(values, bound, binds, site.borrowable, &borrowed)) {
    if (lent) [[unlikely]] return OwnedPushes(top, n, lent, pushes, caller, &state.count, &state.pc);
    return call;
  }
  table->slots.count = binds;
  if (engine->runBudget) state.left -= site.steps;
  u32 start = 1;
  if (guardFalse && PastGuardFits(site, state.left, calls.instance->freeFrames.count - (lazy + 1))) {
    if (engine->runBudget) state.left -= site.pastGuard.steps;
    if (binds > site.pastGuard.cutTo) {
      // (A borrowed slot cut is left unassigned first: the block is the caller's.)
      if (kStrings && borrowed) DropBorrowed(table->slots.items, CutBorrowed(&borrowed, site.pastGuard.cutTo));
      ScriptTableCut(table, binds - site.pastGuard.cutTo);
    }
    start = site.pastGuard.target;
  }
  caller.at = pushes.call;
  caller.argsOnTop = op.b;
  EnterLevel(calls.level[level + 1], site.callee, site.flat, table, caller.table, lazy + 1,
             caller.depth + op.target + 1, start, borrowed, callLent);
  return nullptr;
}

template <bool kAtOnce>
[[gnu::noinline]] const ScriptFastOp* PushAndEnterTier(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                       const ScriptFastOp& op, FlatCallState& state) {
  // (Its tier code made first: a call that ends at once never comes to NumbersCall.)
  const ScriptFastCallee& site = calls.level[level].flat->callees.items[op.fused];
  if (site.flat->numbersState == SCRIPT_NUMBERS_UNTRIED) ScriptNumbersOf(site.callee, site.flat);
  return PushAndEnterAs<false, kAtOnce, true>(slots, calls, level, op, state);
}

[[gnu::noinline]] const ScriptFastOp* PushAndEnter(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                   const ScriptFastOp& op, FlatCallState& state) {
  return PushAndEnterAs<false>(slots, calls, level, op, state);
}

[[gnu::noinline]] const ScriptFastOp* PushAndEnterOnly(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                       const ScriptFastOp& op, FlatCallState& state) {
  return PushAndEnterAs<false, false>(slots, calls, level, op, state);
}

[[gnu::noinline]] const ScriptFastOp* PushAndEnterStrings(ScriptValue* slots, FlatCalls& calls, u32 level,
                                                          const ScriptFastOp& op, FlatCallState& state) {
  return PushAndEnterAs<true>(slots, calls, level, op, state);
}

// ---- The numbers tier (ScriptNumbersRun.cpp) ---------------------------------------------------

// The slots of the tier's stack (a call whose levels need more is handed back).
constexpr u32 kNumbersSlots = 2048;

// A level of the tier: a called function's window of the stack.
struct NumbersLevel {
  ScriptNumbersCode* code;
  u32 base;         // its window's first slot
  u32 count;        // its slot count while a call it made runs
  u32 callerBase;   // the window its result slot refers into ...
  u32 callerCount;  // ... and that window's count at the call
  u32 lazy;         // the lazy entries its fast run's level would hold (FlatLevel::lazy)
  u32 at;           // its call's position while the call runs
};

struct NumbersState {
  FlatCalls* calls;
  const volatile std::sig_atomic_t* stop;  // calls->stop
  u32 needMax;     // calls->needMax
  u32 first;       // the fast run's level the tier's first level stands for
  u32 left;        // the steps left (the fast run's share)
  u32 freeFrames;  // the instance's released frames
  bool counted;    // the budget is counted (a call's entry takes its steps)
  ScriptNumberSlot stack[kNumbersSlots];
  NumbersLevel levels[kFlatCallsMax];
};

// Where a level's result slot (result, 0 of its window) leads, as FastReturnTarget finds it:
// itself when plain, else the caller's slot it refers to; null for anything else.
[[gnu::always_inline]] inline ScriptNumberSlot* NumbersTarget(ScriptNumberSlot* stack, const NumbersLevel& level,
                                                             ScriptNumberSlot* result) {
  if (result->type < SCRIPT_POINTER) return result;
  if (result->type != SCRIPT_EXTERN || result->value >= level.callerCount) return nullptr;
  ScriptNumberSlot* caller = &stack[level.callerBase + result->value];
  return caller->type < SCRIPT_POINTER ? caller : nullptr;
}

// The plain slot the slot at position t refers to, as FastReferred finds it (a global's: none).
[[gnu::always_inline]] inline ScriptNumberSlot* NumbersReferred(ScriptNumberSlot* stack, const NumbersLevel& level,
                                                               ScriptNumberSlot* slots, u32 count, u32 t) {
  ScriptNumberSlot* slot = &slots[t];
  if (slot->type < SCRIPT_POINTER) return slot;
  if (slot->type != SCRIPT_COMMAND || slot->value >= count) return nullptr;
  return NumbersTarget(stack, level, &slots[slot->value]);
}

// Whether a call of the code, made from the fast run's level at (holding lazy entries, the call
// within nest blocks) with left steps, may be entered as the fast run enters it (DirectTable's
// limits), with room for every move of it (ScriptNumbersCode::deepest) and for its values.
[[gnu::always_inline]] inline bool NumbersCallFits(const NumbersState& s, u32 at, u32 lazy, u32 nest, u32 left,
                                                   const ScriptNumbersCode& code, u32 top) {
  // (Entries, nests and frames are far below 2^31: their sums do not wrap; deepest + entered
  // within the frames implies entered within them.)
  const u32 entered = lazy + nest + 1;
  return at + 1 < kFlatCallsMax && entered + code.maxNest <= s.needMax && entered + code.deepest <= s.freeFrames &&
         left >= code.steps && top + code.binds <= kNumbersSlots && !*s.stop;
}

// Sets up the callee's level (at index d) above the caller's count slots at callerBase, as the
// fast run's binding sets up its table: the result referring to the call's slot 0, each value
// copied from the call slot of its number; false when a value is not a number.
[[gnu::always_inline]] inline bool NumbersEnter(NumbersState& s, u32 d, ScriptNumbersCode* code, u32 callerBase,
                                                u32 count, u32 ordered, u32 lazy) {
  const u32 base = callerBase + count;
  const u32 binds = code->binds;
  const u32 callBase = count - ordered;
  const ScriptNumberSlot* values = s.stack + callerBase + callBase;
  ScriptNumberSlot* bound = s.stack + base;
  bound[0] = ScriptNumberSlot{SCRIPT_EXTERN, callBase};
  for (u32 i = 1; i < binds; ++i) {
    if (values[i].type != SCRIPT_ULONG && values[i].type != SCRIPT_FLOAT) return false;
    bound[i] = values[i];
  }
  // (Field by field: at is written only when the level makes a call.)
  NumbersLevel& level = s.levels[d];
  level.code = code;
  level.base = base;
  level.count = binds;
  level.callerBase = callerBase;
  level.callerCount = count;
  level.lazy = lazy;
  return true;
}

// The tier code of the callee of a call site, found as the fast run finds it (FindCallee) when
// it can be run there: its values bound in order from the call's ordered slots.
[[gnu::always_inline]] inline ScriptNumbersCode* NumbersCallee(const ScriptFastCallee& site, u32 ordered) {
  ScriptBlockPlan* flat = site.flat;
  if (!flat || flat->numbersState == SCRIPT_NUMBERS_NONE) return nullptr;
  ScriptNumbersCode* code =
      flat->numbersState != SCRIPT_NUMBERS_UNTRIED ? flat->numbers : ScriptNumbersOf(site.callee, flat);
  return code && code->binds <= ordered && site.values->count == code->binds ? code : nullptr;
}

// The callee of the tier's CALL op (at a level running code), kept in the op once found for a
// callee its call record names for good; null when the call is handed back.
[[gnu::noinline]] ScriptNumbersCode* NumbersFindCallee(const NumbersState& s, const ScriptNumbersCode& code,
                                                       ScriptNumbersOp& op) {
  ScriptFastCallee& site = code.flat->callees.items[op.record];
  if ((!site.callee || site.parent) && !FindCallee(s.calls->engine, code.function, op.a, &site)) return nullptr;
  ScriptNumbersCode* callee = NumbersCallee(site, op.b);
  if (callee && !site.parent) op.callee = callee;
  return callee;
}

// A RESULT (op) done on the level's slots as the fast run's does it; answers the move taken,
// or null when it is handed back.
[[gnu::always_inline]] inline const ScriptFlatMove* NumbersResult(ScriptNumberSlot* stack, const NumbersLevel& level,
                                                                  const ScriptNumbersOp& op, ScriptNumberSlot* slots,
                                                                  u32* count) {
  const ScriptPlanFused& fused = level.code->records[op.record];
  u8 type;
  u32 value;
  if (fused.reference) {
    ScriptNumberSlot* into = *count == fused.slot + 2 + fused.arguments
                                 ? NumbersReferred(stack, level, slots, *count, fused.slot)
                                 : nullptr;
    if (!ReferredResult(into, slots, *count, fused, &type, &value, &op)) return nullptr;
    *count -= fused.arguments + 1;
    into->type = type;
    into->value = value;
    return &op.next;
  }
  if (!ResultReady(slots, *count, fused, &type, &value, &op)) return nullptr;
  if ((fused.tail == 1 || fused.tail == 2) && PlanZero(type, value) && op.leave.target == kNone) return nullptr;
  return ResultTaken<true>(slots, count, fused, type, value) ? &op.leave : &op.next;
}

// A SET done as the fast run's forms and its record do it; false when it is handed back.
[[gnu::always_inline]] inline bool NumbersSet(ScriptNumberSlot* slots, const ScriptPlanFused* records,
                                              const ScriptNumbersOp& op) {
  return ScriptNumbersSetAs(slots, op, [&] { return PlanSet(slots, records[op.record]); });
}

// A value of a call pushed with it (ScriptCallValue) into out, as its push computes it
// (PlainCallValue, else its record's steps: FusedPush); false for anything else.
[[gnu::always_inline]] inline bool NumbersCallValue(const ScriptNumberSlot* slots, const ScriptCallValue& v,
                                                    const ScriptPlanFused* records, ScriptNumberSlot* out) {
  switch (v.kind) {
    case SCRIPT_VALUE_COPY:
      *out = slots[v.a];
      return out->type == SCRIPT_ULONG || out->type == SCRIPT_FLOAT;
    case SCRIPT_VALUE_LITERAL:
      *out = ScriptNumberSlot{v.type, v.b};
      return true;
    case SCRIPT_VALUE_OFFSET:
      if (slots[v.a].type == SCRIPT_ULONG) {
        *out = ScriptNumberSlot{SCRIPT_ULONG, slots[v.a].value + v.b};
        return true;
      }
      break;
    case SCRIPT_VALUE_SLOT_OP:
    case SCRIPT_VALUE_LITERAL_OP: {
      const bool literal = v.kind == SCRIPT_VALUE_LITERAL_OP;
      u32 value;
      if (slots[v.a].type == SCRIPT_ULONG && (literal || slots[v.b].type == SCRIPT_ULONG) &&
          ScriptUlongOperation(OP_MUL + v.oper, slots[v.a].value, literal ? v.b : slots[v.b].value, &value)) {
        *out = ScriptNumberSlot{SCRIPT_ULONG, value};
        return true;
      }
      break;
    }
    case SCRIPT_VALUE_FUSED: break;
    default: return false;
  }
  u8 type;
  u32 value;
  if (!FusedValue(slots, records[v.fused], &type, &value) || (type != SCRIPT_ULONG && type != SCRIPT_FLOAT)) {
    return false;
  }
  *out = ScriptNumberSlot{type, value};
  return true;
}

// "a (op)= b" (op.c) done as the fast run's OPERATOR and ASSIGN do it on numbers (FastInstruction):
// references followed, a literal's slot holding its constant; false when it is handed back.
[[gnu::always_inline]] inline bool NumbersOperator(ScriptNumberSlot* stack, const NumbersLevel& level,
                                                   ScriptNumberSlot* slots, u32 count, const ScriptNumbersOp& op) {
  if (op.a >= count || op.b >= count) return false;
  ScriptNumberSlot* left = NumbersReferred(stack, level, slots, count, op.a);
  const ScriptNumberSlot* right = NumbersReferred(stack, level, slots, count, op.b);
  if (!left || !right || (right->type != SCRIPT_ULONG && right->type != SCRIPT_FLOAT)) return false;
  if (op.c != OP_ASSIGN) return FastOperate(op.c, left, right->type, right->value);
  if (left->type != right->type && left->type != SCRIPT_UNKNOWN) return false;
  *left = *right;
  return true;
}

// A SET_DECLARED done as DeclaredSet does it (the temporary's slot, above the count, unread).
[[gnu::always_inline]] inline bool NumbersDeclaredSet(ScriptNumberSlot* slots, u32 count, u32 room,
                                                      const ScriptNumbersOp& op) {
  u8 type = op.oper;
  u32 value = op.a;
  if (!(op.shape & SCRIPT_SHORT_X_LITERAL)) {
    type = slots[op.a].type;
    value = slots[op.a].value;
    if (type != SCRIPT_ULONG && type != SCRIPT_FLOAT) return false;
  }
  ScriptNumberSlot& target = slots[op.b];
  if (count != op.c || count == room || op.b >= count || (target.type != type && target.type != SCRIPT_UNKNOWN)) {
    return false;
  }
  target.type = type;
  target.value = value;
  return true;
}

// Runs the tier's first level (set up) to its return: true when it returned, its result put
// where its result slot leads and the steps left in s.left; false at anything the fast run must
// do (the call is then handed back whole).
bool NumbersRun(NumbersState& s) {
  u32 d = 0;
  NumbersLevel* level = &s.levels[0];
  ScriptNumberSlot* slots = s.stack + level->base;
  ScriptNumbersOp* ops = level->code->ops.items;
  const ScriptPlanFused* records = level->code->records;
  u32 count = level->count;
  u32 room = kNumbersSlots - level->base;
  u32 left = s.left;
  u32 pc = 1;
  u8 type;
  u32 value;
  for (;;) {
    ScriptNumbersOp& op = ops[pc];
    const ScriptFlatMove* move = &op.next;
    switch (op.code) {
      case SCRIPT_NUMBERS_MOVE: break;
      case SCRIPT_NUMBERS_POP:
        if (count < op.a) return false;
        count -= op.a;
        break;
      case SCRIPT_NUMBERS_DECLARE:
        if (count != op.a || count == room) return false;
        slots[count++] = ScriptNumberSlot{op.oper, op.b};
        break;
      case SCRIPT_NUMBERS_PUSHES: {
        // (Pushes that declare are made at the count their declarations find: c, less 1.)
        const ScriptCallValue* values = level->code->pushes.items[op.record].values;
        if ((op.c != 0 && op.c != count + 1) || count + op.b > room) return false;
        for (u32 i = 0; i < op.b; ++i) {
          // (A literal, as the result slot and the temporaries before the values are, first.)
          if (values[i].kind == SCRIPT_VALUE_LITERAL) {
            slots[count + i] = ScriptNumberSlot{values[i].type, values[i].b};
          } else if (!NumbersCallValue(slots, values[i], records, &slots[count + i])) {
            return false;
          }
        }
        count += op.b;
        pc = op.a;
        continue;
      }
      case SCRIPT_NUMBERS_OPERATOR:
        if (!NumbersOperator(s.stack, *level, slots, count, op)) return false;
        break;
      case SCRIPT_NUMBERS_SLOTS:
        if (count + op.a > room) return false;
        for (u32 i = 0; i < op.a; ++i) slots[count++] = ScriptNumberSlot{SCRIPT_UNKNOWN, 0};
        break;
      case SCRIPT_NUMBERS_REFERENCE:
        if (count == room) return false;
        slots[count++] = ScriptNumberSlot{SCRIPT_COMMAND, op.b};
        break;
      case SCRIPT_NUMBERS_SET:
        if (!NumbersSet(slots, records, op)) return false;
        break;
      case SCRIPT_NUMBERS_SET_DECLARED:
        if (!NumbersDeclaredSet(slots, count, room, op)) return false;
        break;
      case SCRIPT_NUMBERS_PUSH:
        if (count == room ||
            !(ScriptNumbersFormValue(slots, op, &type, &value) || FusedValue(slots, records[op.record], &type, &value))) {
          return false;
        }
        slots[count++] = ScriptNumberSlot{type, value};
        break;
      case SCRIPT_NUMBERS_TEST:
        if (!ScriptNumbersFormValue(slots, op, &type, &value) && !FusedValue(slots, records[op.record], &type, &value)) {
          return false;
        }
        if (PlanZero(type, value)) {
          if (op.leave.target == kNone) return false;
          move = &op.leave;
        } else if (op.keeps) {
          if (count == room) return false;
          slots[count++] = ScriptNumberSlot{type, value};
        }
        break;
      case SCRIPT_NUMBERS_RESULT:
        move = NumbersResult(s.stack, *level, op, slots, &count);
        if (!move) return false;
        break;
      case SCRIPT_NUMBERS_CALL: {
        ScriptNumbersCode* callee = op.callee ? op.callee : NumbersFindCallee(s, *level->code, op);
        const u32 top = level->base + count;
        if (!callee || count < op.b || !NumbersCallFits(s, s.first + d, level->lazy, op.c, left, *callee, top) ||
            !NumbersEnter(s, d + 1, callee, level->base, count, op.b, level->lazy + op.c + 1)) {
          return false;
        }
        if (s.counted) left -= callee->steps;
        level->count = count;
        level->at = pc;
        level = &s.levels[++d];
        slots = s.stack + level->base;
        ops = callee->ops.items;
        records = callee->records;
        count = level->count;
        room = kNumbersSlots - level->base;
        // (A MOVE first is taken at once; its steps and cut are the code's entry.)
        if (callee->entry.target != 1) {
          move = &callee->entry;
          break;
        }
        pc = 1;
        continue;
      }
      case SCRIPT_NUMBERS_RETURN:
        if (left == 0) return false;
        if (op.keeps || op.record != kNone) {
          ScriptNumberSlot* into = count != 0 ? NumbersTarget(s.stack, *level, slots) : nullptr;
          if (!(op.keeps ? ReturnSlot(into, slots[op.b]) : ReturnValue(into, slots, records[op.record]))) return false;
        }
        left -= 1;
        if (d == 0) {
          s.left = left;
          return true;
        }
        level = &s.levels[--d];
        slots = s.stack + level->base;
        ops = level->code->ops.items;
        records = level->code->records;
        count = level->count;
        room = kNumbersSlots - level->base;
        pc = level->at;
        move = &ops[pc].next;
        break;
      default:
        return false;
    }
    // The op's move (its frames' room was checked at the level's entry: ScriptNumbersCode::deepest).
    if (move->steps > left) return false;
    left -= move->steps;
    if (count > move->cutTo) count = move->cutTo;
    pc = move->target;
  }
}

// A call of the fast run (at its level, its op.b call slots the top of the count slots at
// callerSlots, the callee's site, the call's nest) made in the tier when the callee has tier
// code: true when it ran to its return, its result put in its call slot and its steps taken
// from *left; false, with nothing the run can see changed, when it is handed back (the fast run
// then makes the call).
[[gnu::noinline]] ScriptRegsOutcome NumbersRegsCall(FlatCalls& calls, u32 level, const ScriptFastCallee& site,
                                                    ScriptNumbersCode& code, u32 nest, ScriptValue* call, u32* left);

[[gnu::noinline]] bool NumbersCall(FlatCalls& calls, u32 level, const ScriptFastCallee& site, u32 nest, u32 ordered,
                                   ScriptValue* callerSlots, u32 callerCount, u32* left) {
  ScriptNumbersCode* code = ordered <= callerCount ? NumbersCallee(site, ordered) : nullptr;
  if (!code) return false;
  ScriptValue* call = callerSlots + callerCount - ordered;
  // (A call the register run cannot finish for want of a callee's register code is made here.)
  if (site.flat->numbersState == SCRIPT_NUMBERS_REGS && code->regs) {
    const ScriptRegsOutcome outcome = NumbersRegsCall(calls, level, site, *code, nest, call, left);
    if (outcome != ScriptRegsOutcome::Uncovered) return outcome == ScriptRegsOutcome::Returned;
  } else if (site.flat->numbersState != SCRIPT_NUMBERS_ENTERED) {
    return false;
  }
  NumbersState s;
  s.calls = &calls;
  s.stop = calls.stop;
  s.needMax = calls.needMax;
  s.first = level + 1;
  s.left = *left;
  s.freeFrames = calls.instance->freeFrames.count;
  s.counted = calls.engine->runBudget != 0;
  const u32 lazy = calls.level[level].lazy;
  if (call[0].type > SCRIPT_FLOAT || !NumbersCallFits(s, level, lazy, nest, s.left, *code, ordered)) return false;
  // (The caller's window is its result slot alone, whose type the return's assignment reads;
  // the values are bound from the call slots as NumbersEnter binds them.)
  s.stack[0] = ScriptNumberSlot{call[0].type, call[0].value};
  ScriptNumberSlot* bound = s.stack + 1;
  bound[0] = ScriptNumberSlot{SCRIPT_EXTERN, 0};
  bool bind = true;
  for (u32 i = 1; i < code->binds; ++i) {
    bound[i] = ScriptNumberSlot{call[i].type, call[i].value};
    bind = bind && (call[i].type == SCRIPT_ULONG || call[i].type == SCRIPT_FLOAT);
  }
  s.levels[0] = NumbersLevel{code, 1, code->binds, 0, 1, lazy + nest + 1, 0};
  if (s.counted) s.left -= code->steps;
  if (!bind || !NumbersRun(s)) {
    ++code->handedBack;
    if (!ScriptNumbersEnters(code)) site.flat->numbersState = SCRIPT_NUMBERS_INSIDE;
    return false;
  }
  ++code->finished;
  call[0].type = s.stack[0].type;
  call[0].value = s.stack[0].value;
  *left = s.left;
  return true;
}

// A call of a function whose tier code runs in registers (ScriptNumbersRegs.cpp), entered and
// handed back as NumbersCall does for the tier's run: its window the caller's call slots
// (copied), the result slot first. A callee met without register code takes the register code
// of the function that called it away (and that function's entry in registers).
[[gnu::noinline]] ScriptRegsOutcome NumbersRegsCall(FlatCalls& calls, u32 level, const ScriptFastCallee& site,
                                                    ScriptNumbersCode& code, u32 nest, ScriptValue* call, u32* left) {
  static_assert(kFlatCallsMax <= SCRIPT_REGS_FRAMES_MAX);
  ScriptRegsState s;
  s.engine = calls.engine;
  s.instance = calls.instance;
  s.stop = calls.stop;
  s.needMax = calls.needMax;
  s.levelsMax = kFlatCallsMax;
  s.first = level + 1;
  s.left = *left;
  s.freeFrames = calls.instance->freeFrames.count;
  s.counted = calls.engine->runBudget != 0;
  s.uncovered = nullptr;
  const u32 entered = calls.level[level].lazy + nest + 1;
  // (The released frames its moves need are the register run's to check: ScriptRegsRun.)
  if (call[0].type > SCRIPT_FLOAT || level + 1 >= kFlatCallsMax || entered + code.maxNest > s.needMax ||
      s.left < code.steps || *s.stop) {
    return ScriptRegsOutcome::HandedBack;
  }
  bool bind = true;
  s.stack[0] = ScriptNumberSlot{call[0].type, call[0].value};
  for (u32 i = 1; i < code.binds; ++i) {
    s.stack[i] = ScriptNumberSlot{call[i].type, call[i].value};
    bind = bind && (call[i].type == SCRIPT_ULONG || call[i].type == SCRIPT_FLOAT);
  }
  s.frames[0] = ScriptRegsFrame{&code, s.stack, entered, 0};
  if (s.counted) s.left -= code.steps;
  const u32 frames = calls.instance->frames.count;
  const ScriptRegsOutcome outcome = bind ? ScriptRegsRun(s) : ScriptRegsOutcome::HandedBack;
  // (A call handed back leaves nothing changed: the frames the run appended go with it.)
  if (outcome != ScriptRegsOutcome::Returned) ScriptDropReservedFrames(calls.instance, frames);
  if (outcome == ScriptRegsOutcome::Returned) {
    ++code.finished;
    call[0].type = s.stack[0].type;
    call[0].value = s.stack[0].value;
    *left = s.left;
  } else if (outcome == ScriptRegsOutcome::HandedBack) {
    ++code.handedBack;
    if (!ScriptNumbersEnters(&code)) site.flat->numbersState = SCRIPT_NUMBERS_INSIDE;
  } else {
    s.uncovered->regs = nullptr;
    if (s.uncovered->flat->numbersState == SCRIPT_NUMBERS_REGS) s.uncovered->flat->numbersState = SCRIPT_NUMBERS_ENTERED;
  }
  return outcome;
}

}  // namespace

// ---- The tier's rules shared with the register run (ScriptNumbersRegs.h) ------------------------

bool ScriptNumbersFusedValue(const ScriptNumberSlot* slots, const ScriptPlanFused& fused, u8* type, u32* value) {
  return FusedValue(slots, fused, type, value);
}

bool ScriptNumbersPlanSet(ScriptNumberSlot* slots, const ScriptPlanFused& fused) { return PlanSet(slots, fused); }

bool ScriptNumbersReturnValue(ScriptNumberSlot* into, const ScriptNumberSlot* slots, const ScriptPlanFused& fused) {
  return ReturnValue(into, slots, fused);
}

bool ScriptNumbersOperate(u32 op, ScriptNumberSlot* left, u8 type, u32 value) {
  return FastOperate(op, left, type, value);
}

int ScriptNumbersResultAt(ScriptNumberSlot* into, ScriptNumberSlot* slots, u32 count, const ScriptNumbersOp& op,
                          const ScriptPlanFused& fused) {
  u8 type;
  u32 value;
  if (fused.reference) {
    if (!ReferredResult(into, slots, count, fused, &type, &value, &op)) return -1;
    into->type = type;
    into->value = value;
    return 0;
  }
  if (!ResultReady(slots, count, fused, &type, &value, &op)) return -1;
  if ((fused.tail == 1 || fused.tail == 2) && PlanZero(type, value) && op.leave.target == kNone) return -1;
  return ResultTaken<true>(slots, &count, fused, type, value) ? 1 : 0;
}

ScriptNumbersCode* ScriptNumbersCalleeOf(ScriptEngine* engine, const ScriptNumbersCode& code, ScriptNumbersOp& op) {
  ScriptFastCallee& site = code.flat->callees.items[op.record];
  if ((!site.callee || site.parent) && !FindCallee(engine, code.function, op.a, &site)) return nullptr;
  ScriptNumbersCode* callee = NumbersCallee(site, op.b);
  if (callee && !site.parent) op.callee = callee;
  return callee;
}

namespace {

// ---- The run of a chain of frames ----------------------------------------------------------------

// The state of a run (ScriptRunFrame): the frame it is in, the code it reads and where, and its
// lazy entries. The handlers' helpers below take it by reference and are inlined into the run,
// so that it stays in registers.
struct Run {
  ScriptEngine* engine;
  ScriptInstance* instance;
  u32* budget;  // the steps left to the call (counted only when the engine's run budget is set)
  ScriptFrame* frame;  // the frame record the run is in (a made frame or a called body's scratch)
  // What the running function's code reads.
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
  // The function's flat plan while the run reads it (then the plan too): the run is in the
  // block that encloses its position, and depth is its body's.
  ScriptBlockPlan* flat;
  bool checked;  // in a flat plan: the budget or the stop flag is to be checked at its moves
  ScriptSlotTable* table;
  u32 pc;
  u32 depth;  // the frame depth of the block or body the run is in
  // The entries the run holds without their frames, outermost first.
  LazyFrame* lazy;
  u32 lazyCount;
  bool skipElse;       // on leaving a block: it was an if block that ran to its end
  u32 stopPc;          // the pc a refused step reports its line at
  ScriptFrame* next;   // the frame a control status moves the run to
  i32 result;          // the status the run stops with
};

// Where a handler's helper sends the run.
// (Moved: the run is at a position of its flat plan where the fast run may take it up.)
enum class Go : u8 { Next, Dispatch, Moved, Leave, Returned, Follow, StepFailed, Stop };

[[gnu::always_inline]] inline Go StopWith(Run& r, i32 result) {
  r.result = result;
  return Go::Stop;
}
[[gnu::always_inline]] inline Go FollowTo(Run& r, ScriptFrame* next, bool skipElse) {
  r.next = next;
  r.skipElse = skipElse;
  return Go::Follow;
}
// A handler's status: negative stops the run, anything else goes on.
[[gnu::always_inline]] inline Go Checked(Run& r, i32 status) { return status < 0 ? StopWith(r, status) : Go::Next; }

// The locals of the function the run is in.
[[gnu::always_inline]] inline void LoadFunction(Run& r, Exec& x, ScriptFunctionRecord* function) {
  x.function = function;
  r.variables = function->variables.items;
  r.variableCount = function->variables.count;
  r.nested = function->enclosing != nullptr;
}

// The run reads the block's own code from pc.
[[gnu::always_inline]] inline void InBlock(Run& r, u32 pc) {
  r.code = r.block->code.items;
  r.count = r.block->code.count;
  r.map = nullptr;
  r.pc = pc;
}

// The run reads the plan p (of its block) from its instruction at.
[[gnu::always_inline]] inline void InPlan(Run& r, ScriptBlockPlan* p, u32 at) {
  r.plan = p;
  r.code = p->code.items;
  r.count = p->code.count;
  r.map = p->pcs.items;
  r.pc = at;
}

// ---- Flat plans ---------------------------------------------------------------------------------

// A flat plan (ScriptBlockPlan.h) holds the entries of the blocks around the run by its position
// alone: the run makes their lazy entries (PushFlatEntries) only when it leaves the plan.

// The flat block enclosing the run's position in its flat plan.
[[gnu::always_inline]] inline const ScriptFlatBlock& FlatOwner(const Run& r) {
  return r.flat->blocks.items[r.flat->owners.items[r.pc]];
}

// The lazy entries of the blocks around the run's position, outermost first, as the entries
// would have made them; the run is then in the innermost block, still at its position in the
// flat plan's code, which it reads without the plan's moves from then on.
[[gnu::noinline]] void PushFlatEntries(Run& r) {
  ScriptBlockPlan* flat = r.flat;
  const u32 owner = flat->owners.items[r.pc];
  u32 chain[SCRIPT_FLAT_NEST_MAX];
  u32 n = 0;
  for (u32 b = owner; b != 0 && n < SCRIPT_FLAT_NEST_MAX; b = flat->blocks.items[b].parent) chain[n++] = b;
  for (u32 i = n; i-- > 0;) {
    const ScriptFlatBlock& block = flat->blocks.items[chain[i]];
    r.lazy[r.lazyCount++] = LazyFrame{r.frame, flat->blocks.items[block.parent].block, flat, block.enterAt,
                                      block.block->entryCount, nullptr};
  }
  const ScriptFlatBlock& own = flat->blocks.items[owner];
  r.block = own.block;
  r.loop = own.block->kind == SCRIPT_BLOCK_FOR || own.block->kind == SCRIPT_BLOCK_WHILE;
  r.depth += own.nest;
  r.flat = nullptr;
}

// Leaves the flat plan for the own code of the block around the run, at the same instruction.
[[gnu::always_inline]] inline void LeaveFlat(Run& r) {
  PushFlatEntries(r);
  InBlock(r, r.map[r.pc]);
}

// The released frames beyond the run's lazy entries: the entries of the flat plan's blocks
// stand for them.
[[gnu::always_inline]] inline u32 FlatFrameRoom(const Run& r) { return r.instance->freeFrames.count - r.lazyCount; }

// Whether the run may take a move of the flat plan now: the budget pays its steps, the run is
// not asked to stop, and the frames of the blocks it enters are in the list (appended now, as
// their entries would have appended them). Otherwise the run leaves the plan, and the block
// code takes the steps one by one, refusing the one it must.
[[gnu::always_inline]] inline bool MoveFits(const Run& r, const ScriptFlatMove& move) {
  const ScriptEngine* engine = r.engine;
  return !r.checked ||
         (!(engine->runBudget && *r.budget < move.steps) && !(engine->stopFlag && *engine->stopFlag) &&
          (move.deepest <= FlatFrameRoom(r) || ScriptReserveFreeFrames(r.instance, r.lazyCount + move.deepest)));
}

// Whether the moves of a flat plan must look at the budget, the stop flag and the frame list
// (read again each time the run comes into the plan: a host function may set them).
[[gnu::always_inline]] inline bool FlatChecked(const Run& r, const ScriptBlockPlan* flat) {
  return r.engine->runBudget || r.engine->stopFlag || FlatFrameRoom(r) < flat->maxNest;
}
[[gnu::always_inline]] inline void EnterFlat(Run& r, ScriptBlockPlan* flat, u32 at) {
  r.checked = FlatChecked(r, flat);
  r.flat = flat;
  InPlan(r, flat, at);
}
// EnterFlat at position at of the flat plan the run reads already.
[[gnu::always_inline]] inline void StayFlat(Run& r, u32 at) {
  r.checked = FlatChecked(r, r.flat);
  r.pc = at;
}

// A move of the flat plan: its steps taken, the table cut back to its blocks' entry, the run
// at its target.
[[gnu::always_inline]] inline void TakeMove(Run& r, const ScriptFlatMove& move) {
  if (r.checked && r.engine->runBudget) *r.budget -= move.steps;
  ScriptArray<ScriptValue>& slots = r.table->slots;
  if (move.cutTo < slots.count) PopSlots(slots, slots.count - move.cutTo);
  r.pc = move.target;
}

// Whether the run may read the function's flat plan from its start: there is room for the
// lazy entries of its deepest blocks (their frames are put in the list by the moves that enter
// them, where the list lacks them: MoveFits).
[[gnu::always_inline]] inline bool FlatFits(const Run& r, const ScriptBlockPlan* flat) {
  const u32 nest = flat->maxNest;
  return r.lazyCount + nest <= kLazyMax && r.depth + nest < SCRIPT_FRAME_DEPTH_MAX;
}

// Where the flat plan starts on a table that already holds the function's values (a call from
// the host binds them before the run): past the binding, when the binding is the plan's first
// instruction and would find every value bound (it binds nothing without a caller). -1 when
// the plan cannot start.
u32 FlatStartBound(const ScriptBlockPlan* flat, const ScriptFrame* frame, ScriptVariable* const* variables) {
  const ScriptArray<ScriptValue>& slots = frame->table->slots;
  if (frame->parent || flat->code.count == 0 || flat->code.items[0].opcode != SCRIPT_PLAN_PARAMETERS) return kNone;
  const ScriptPlanFused& values = flat->fused.items[flat->code.items[0].a];
  if (values.count != slots.count) return kNone;
  for (u32 i = 0; i < values.count; ++i) {
    if (slots.items[i].variable != variables[values.steps[i].value] || slots.items[i].type >= SCRIPT_COMMAND) {
      return kNone;
    }
  }
  return 1;
}

// At a function body's start: its flat plan when it has one and it fits the run.
[[gnu::always_inline]] inline bool UseFlat(Run& r, const Exec& x) {
  ScriptFunctionRecord* function = x.function;
  ScriptBlockPlan* flat = ScriptFlatPlanOf(function);
  if (!flat || !FlatFits(r, flat)) return false;
  const u32 at = r.table->slots.count == 0 ? 0 : FlatStartBound(flat, r.frame, r.variables);
  if (at == kNone) return false;
  // The body's own plan tells how a call may end at once (CallShape).
  if (function->body.planState == 0) ScriptBuildPlan(function, &function->body, r.table);
  EnterFlat(r, flat, at);
  return true;
}

// Back from a lazy entry into the flat plan it was made in: after the call, or past the block
// left (and past the else blocks after an if block that ran to its end). The entries of the
// blocks around that position, on top, are dropped: the position holds them again.
[[gnu::always_inline]] inline bool ResumeFlat(Run& r, const LazyFrame& entry) {
  ScriptBlockPlan* flat = entry.plan;
  const u32 nest = flat->blocks.items[flat->owners.items[entry.pc]].nest;
  if (r.lazyCount < nest) return false;
  u32 at = entry.pc + 1;
  if (!entry.called) {
    const ScriptFlatBlock& left = flat->blocks.items[flat->code.items[entry.pc].a];
    at = r.skipElse ? left.done : left.after;
  }
  r.lazyCount -= nest;
  r.depth -= nest;
  EnterFlat(r, flat, at);
  return true;
}

// At the block's start: a function body's flat plan, else the block's plan when the table fits
// it, else its own code.
[[gnu::always_inline]] inline void UsePlan(Run& r, const Exec& x) {
  InBlock(r, 0);
  if (r.nested && r.block == &x.function->body && UseFlat(r, x)) return;
  r.plan = ScriptPlanOf(x.function, r.block, r.table);
  if (r.plan && ScriptPlanFits(r.plan, r.block, r.table)) InPlan(r, r.plan, 0);
}

// Goes on with the block's own code from the same instruction (before anything that leaves the
// run or lets other code see the frame).
[[gnu::always_inline]] inline void LeavePlan(Run& r, Exec& x) {
  if (!r.map) return;
  if (r.flat) PushFlatEntries(r);
  InBlock(r, r.map[r.pc]);
  x.in = &r.code[r.pc];
}

// The run is in the frame, at its pc.
[[gnu::always_inline]] inline void LoadFrame(Run& r, Exec& x, ScriptFrame* frame) {
  r.frame = frame;
  x.frame = frame;
  LoadFunction(r, x, frame->function);
  r.block = frame->block;
  r.loop = IsLoopFrame(frame);
  r.plan = nullptr;
  r.flat = nullptr;
  r.table = frame->table;
  r.depth = frame->depth;
  InBlock(r, frame->pc);
}

// Makes the frames of the lazy entries (before anything that may see them).
[[gnu::always_inline]] inline void MakeFrames(Run& r, Exec& x) {
  if (r.flat) LeaveFlat(r);
  if (!r.lazyCount) return;
  r.frame = MakeLazyFrames(r.instance, r.lazy, r.lazyCount, r.block);
  r.lazyCount = 0;
  x.frame = r.frame;
}

// The run has moved to another frame of the chain (r.frame): after an if block ended, the else
// blocks that follow are skipped; at the block's start it takes its plan; back from a block or a
// call that the plan entered, it goes on in the plan (after a call, at the plan's next
// instruction when the table is as the call left it).
[[gnu::always_inline]] inline void Started(Run& r, Exec& x) {
  if (r.skipElse) {
    while (r.pc < r.count && IsElseBlock(x.function, r.code[r.pc])) ++r.pc;
  }
  if (r.pc == 0) {
    UsePlan(r, x);
  } else if (r.frame->planned) {
    ScriptFrame* frame = r.frame;
    frame->planned = 0;
    ScriptBlockPlan* plan = ScriptPlanOf(x.function, r.block, r.table);
    const u32 at = !plan                                        ? kNone
                   : frame->resumeAt == kNone                   ? ScriptPlanResumeAt(plan, r.pc, r.table)
                   : r.table->slots.count == frame->resumeSlots ? frame->resumeAt
                                                                : kNone;
    if (at != kNone) InPlan(r, plan, at);
  }
}

// A lazy entry of a block or a called body (with its scratch frame): what the run leaves is
// recorded.
[[gnu::always_inline]] inline void PushLazy(Run& r, ScriptFrame* called) {
  r.lazy[r.lazyCount++] = LazyFrame{r.frame, r.block, r.map ? r.plan : nullptr, r.pc, r.table->slots.count, called};
}

// The nested fast runs that stood when the innermost handed back (FlatCalls) become what the
// calls would have left: from the outermost, the lazy entries of the blocks around each call,
// the call's lazy entry and the frame record of the called body (its table as the run left
// it, its borrowed strings copied); the run goes on in the innermost's flat plan where it handed
// back. false when memory runs out for a copy.
[[gnu::noinline]] bool EnterCalled(Run& r, Exec& x, const FlatCalls& calls) {
  bool owned = true;
  for (u32 i = 0; i + 1 < calls.levels; ++i) {
    const FlatLevel& inner = calls.level[i + 1];
    const u32 borrowed = inner.borrowed & ~kPushedNumbers;
    if (borrowed) owned = OwnBorrowed(inner.table, borrowed) && owned;
    if (inner.lent) owned = OwnLent(LentSlots(calls.level[i]), inner.lent) && owned;
    r.pc = calls.level[i].at;
    PushFlatEntries(r);
    ScriptFrame* called =
        ScratchFrame(r.instance, r.lazyCount, r.frame, inner.function, r.depth + 1, calls.level[i].argsOnTop);
    PushLazy(r, called);
    r.frame = called;
    x.frame = called;
    LoadFunction(r, x, inner.function);
    r.block = &inner.function->body;
    r.loop = false;
    r.table = called->table;
    r.depth = called->depth;
    EnterFlat(r, inner.flat, inner.at);
  }
  return owned;
}

// The fast run of the flat plan from the run's position, its calls nested in it; the run goes
// on where it hands back (in the function called there when a nested run handed back).
[[gnu::always_inline]] inline void RunFast(Run& r, Exec& x, FlatCalls& calls) {
  const ScriptFrame* body = BodyFrame(r.frame);
  calls.level[0] = FlatLevel{x.function, r.flat, r.table, body && body->parent ? body->parent->table : nullptr,
                             r.lazyCount, r.depth, 0, 0};
  calls.rootRoom = r.checked ? FlatFrameRoom(r) : kNone;
  const u32 gap = r.depth > r.lazyCount ? r.depth - r.lazyCount : 0;
  const u32 depthRoom = gap < SCRIPT_FRAME_DEPTH_MAX - 1 ? SCRIPT_FRAME_DEPTH_MAX - 1 - gap : 0;
  calls.needMax = depthRoom < kLazyMax ? depthRoom : kLazyMax;
  calls.stop = r.engine->stopFlag ? r.engine->stopFlag : &kNotStopped;
  calls.counted = r.engine->runBudget != 0;
  calls.stopFlag = r.engine->stopFlag;
  calls.hostGo = static_cast<u8>(Go::Dispatch);
  calls.filled = 0;
  r.pc = RunFlat(r.engine, r.flat, r.pc, r.table, r.variables, r.budget, &calls);
  if (calls.handedBack && !EnterCalled(r, x, calls)) {
    r.result = OutOfMemory(x);
    calls.hostGo = static_cast<u8>(Go::Stop);
  }
}

// The frames of the lazy entries and of the blocks around the run's position in its flat plan,
// made while a host function called from the fast run runs (FastHostCall), as the handler makes
// them before its call (CallHostHere): the run is then in the innermost block's own code, at
// the call.
void SettleRun(Run& r, Exec& x) {
  MakeFrames(r, x);
  r.frame->pc = r.pc;
  r.table = r.frame->table;
}

// What a host call of the fast run holds of the run's state before it, to tell what the host
// changed once it answers (with the budget and the stop flag as the fast run started, which
// FlatCalls holds): the released frames, the slots of the table the call is made on, and the
// frame and function of the run's Exec.
struct HostHeld {
  u32 freeFrames;
  u32 slotCount;
  ScriptFrame* frame;
  ScriptFunctionRecord* function;
};

// OP_CALLHOST where the run reads a flat plan, made without the frames the handler makes
// first elsewhere: the host sees the run's frame (its table holds the call's slots), and
// whatever may see or change the frames makes them first while it runs (ScriptSettleFrames), as
// do a suspension and a failure once it answers. When nothing made them (settled), the call did
// not fail and the slots are as many as before (slotCount), the run goes on in the flat plan
// after the call (Moved; kSites: the fast run's, which reads the flat plan already); otherwise
// as CallHostHere's would, in the innermost block's own code.
template <bool kSites>
[[gnu::always_inline]] inline Go FlatHostAnswered(Run& r, Exec& x, bool settled, i32 status, u32 slotCount) {
  if (!settled && status >= 0 && r.table->slots.count == slotCount) {
    if constexpr (kSites) {
      StayFlat(r, r.pc + 1);
    } else {
      EnterFlat(r, r.flat, r.pc + 1);
    }
    return Go::Moved;
  }
  if (!settled) SettleRun(r, x);
  InBlock(r, r.frame->pc);
  return Checked(r, status);
}

// The call itself (in line in the fast run's host call, FastHostCall, which gives the flat plan
// of the call's site, sites, at pc; FlatHostCall for the handlers).
template <bool kSites>
[[gnu::always_inline]] inline Go FlatHostCallHere(Run& r, Exec& x, ScriptBlockPlan* sites = nullptr, u32 pc = 0) {
  ScriptEngine* engine = r.engine;
  const u32 slotCount = r.table->slots.count;
  ScriptPendingFrames pending{&r, &x, engine->pendingFrames, false, nullptr, false};
  engine->pendingFrames = &pending;
  const i32 status = kSites ? CallHostAt(x, sites, pc) : CallHost(x);
  if (!pending.settled) engine->pendingFrames = pending.previous;
  return FlatHostAnswered<kSites>(r, x, pending.settled, status, slotCount);
}
[[gnu::noinline]] Go FlatHostCall(Run& r, Exec& x) { return FlatHostCallHere<false>(r, x); }

// The scratch frames of a fast run's calls up to that level (FlatCalls), filled as EnterCalled
// fills them, without their lazy entries: answers the innermost, the frame a host function
// called there sees. Those of the levels already filled (FlatCalls::filled) stand as they were
// filled: nothing in them changes while their levels run.
ScriptFrame* CalledFrames(const Run& r, FlatCalls& calls, u32 level) {
  ScriptFrame* frame = calls.filled ? calls.level[calls.filled].frame : r.frame;
  ScriptInstance* instance = r.instance;
  for (u32 i = calls.filled + 1; i <= level; ++i) {
    FlatLevel& called = calls.level[i];
    ScriptFunctionRecord* callee = called.function;
    if (!callee->enclosing) {
      frame = ScratchFrame(instance, called.lazy - 1, frame, callee, called.depth, calls.level[i - 1].argsOnTop);
      called.frame = frame;
      continue;
    }
    // (ScratchFrame's fill, ScriptFillFrame's, of a nested function's body, whose table is the
    // frame's own: in line here, where every host call of a called level takes it.)
    ScriptFrame* scratch = instance->frames.items[instance->freeFrames.items[instance->freeFrames.count - called.lazy]];
    scratch->callRecord = frame->callRecord;
    scratch->pc = 0;
    scratch->block = &callee->body;
    scratch->function = callee;
    scratch->parent = frame;
    scratch->child = nullptr;
    scratch->depth = called.depth;
    scratch->busy = 0;
    scratch->planned = 0;
    scratch->argsOnTop = calls.level[i - 1].argsOnTop;
    scratch->ownTable.ownerFrame = scratch->id;
    scratch->ownTable.ownerInstance = 0xFFFFFFFFu;
    scratch->table = &scratch->ownTable;
    scratch->sharesSlots = 0;
    frame = scratch;
    called.frame = frame;
  }
  calls.filled = level;
  return frame;
}

// The run's state held before a host call of the fast run at that level (table: the level's).
[[gnu::always_inline]] inline HostHeld HoldForHost(const FlatCalls& calls, const ScriptSlotTable* table) {
  const Exec& x = *calls.exec;
  return HostHeld{calls.instance->freeFrames.count, table->slots.count, x.frame, x.function};
}

// Whether the fast run may go on after a host call that finished with nothing having made the
// frames: the budget and the stop flag are as it holds them, and the released frames as many as
// before the call (freeFrames).
[[gnu::always_inline]] inline bool HostKeptRun(const FlatCalls& calls, u32 freeFrames) {
  const ScriptEngine* engine = calls.engine;
  return (engine->runBudget != 0) == calls.counted && engine->stopFlag == calls.stopFlag &&
         calls.instance->freeFrames.count == freeFrames;
}

// The run put at the host call at position pc of a called level's plan, as a hand-back there
// would put it but without the lazy entries of the calls: the host sees the called body's
// scratch frame (CalledFrames).
[[gnu::always_inline]] inline void AtCalledHost(FlatCalls* calls, u32 level, u32 pc) {
  Exec& x = *calls->exec;
  const FlatLevel& called = calls->level[level];
  calls->levels = level + 1;
  calls->level[level].at = pc;
  x.frame = calls->filled == level ? called.frame : CalledFrames(*calls->run, *calls, level);
  x.function = called.function;
  x.in = &called.flat->code.items[pc];
}

// The run put at the host call its pending record stands for, where the call did not put it
// (ScriptPendingFrames::placed): at a called level as AtCalledHost puts it, else at the call's
// position in the outermost level's plan.
void PlaceAtHost(ScriptPendingFrames& pending) {
  if (pending.placed) return;
  pending.placed = true;
  if (pending.calls) {
    AtCalledHost(static_cast<FlatCalls*>(pending.calls), pending.level, pending.pc);
    return;
  }
  Run& r = *static_cast<Run*>(pending.run);
  r.pc = pending.pc;
  static_cast<Exec*>(pending.exec)->in = &r.code[pending.pc];
}

// What a host call met by the fast run at a called level comes to once the host answered
// (status; pending: its record, held: the run's state before it): whatever made the frames
// while it ran (ScriptSettleFrames) first put the run where a hand-back would have put it
// (EnterCalled), as does a call that failed, suspended or changed the slots. When nothing made
// them, the fast run goes on after the call (hostResumes) if HostKeptRun, the scratch frames
// left filled until their levels return; else the handlers go on in the plan after it, as
// after a hand-back there.
[[gnu::noinline]] u32 CalledHostAnswered(FlatCalls* calls, u32 level, u32 pc, const ScriptPendingFrames& pending,
                                         i32 status, const HostHeld& held) {
  Run& r = *calls->run;
  Exec& x = *calls->exec;
  if (pending.copyFailed && status >= 0) status = OutOfMemory(x);
  const bool finished = !pending.settled && status >= 0 && calls->level[level].table->slots.count == held.slotCount;
  calls->hostResumes = finished && HostKeptRun(*calls, held.freeFrames);
  if (calls->hostResumes) {
    x.frame = held.frame;
    x.function = held.function;
    return pc + 1;
  }
  if (!pending.settled && !EnterCalled(r, x, *calls) && status >= 0) status = OutOfMemory(x);
  if (finished && status >= 0) {
    EnterFlat(r, r.flat, pc + 1);
    return r.pc;
  }
  if (!pending.settled) SettleRun(r, x);
  InBlock(r, r.frame->pc);
  calls->hostGo = static_cast<u8>(Checked(r, status));
  return r.pc;
}

// A host call met by the fast run at a called level, at position pc of that level's plan, made
// as the handlers make it once the run handed back there (FlatHostCallHere) at that position
// (AtCalledHost), and taken up by CalledHostAnswered.
[[gnu::noinline]] u32 CalledHostCall(FlatCalls* calls, u32 level, u32 pc) {
  Run& r = *calls->run;
  Exec& x = *calls->exec;
  ScriptEngine* engine = r.engine;
  const FlatLevel& called = calls->level[level];
  const HostHeld held = HoldForHost(*calls, called.table);
  AtCalledHost(calls, level, pc);
  ScriptPendingFrames pending{&r, &x, engine->pendingFrames, false, calls, false};
  engine->pendingFrames = &pending;
  const i32 status = CallHostAt(x, called.flat, pc);
  if (!pending.settled) engine->pendingFrames = pending.previous;
  return CalledHostAnswered(calls, level, pc, pending, status, held);
}

// What a host call at the outermost level of the fast run came to (go, FlatHostCallHere's or
// FlatHostAnswered's): the fast run goes on after it
// (hostResumes) when the run is back in the plan with the budget, the stop flag and the frame
// room as the fast run holds them; otherwise the handlers go on where the run is (hostGo: go,
// when it did not go on in the plan).
[[gnu::always_inline]] inline u32 OutermostHostDone(FlatCalls* calls, Go go) {
  const Run& r = *calls->run;
  const ScriptEngine* engine = r.engine;
  calls->hostResumes = go == Go::Moved && (engine->runBudget != 0) == calls->counted &&
                       engine->stopFlag == calls->stopFlag && (r.checked ? FlatFrameRoom(r) : kNone) == calls->rootRoom;
  if (go != Go::Moved) calls->hostGo = static_cast<u8>(go);
  return r.pc;
}

// The host call at position pc of the outermost level's plan, made by the handlers' way
// (FlatHostCallHere) with the run put there.
[[gnu::noinline]] u32 OutermostHostCall(FlatCalls* calls, u32 pc) {
  Run& r = *calls->run;
  Exec& x = *calls->exec;
  r.pc = pc;
  x.in = &r.code[pc];
  return OutermostHostDone(calls, FlatHostCallHere<true>(r, x, r.flat, pc));
}

// What a host call of a site of the common shape (SiteHostCall) comes to when it did not simply
// answer a number with nothing changed: as MemberWithArgs takes the answer (status, result; the
// call slots at onTop in the table, whose items were those), then as FlatHostCallHere and
// CalledHostCall take up the status.
[[gnu::noinline]] u32 SiteHostAnswered(FlatCalls* calls, u32 level, u32 pc, const ScriptHostSite& site,
                                       ScriptPendingFrames& pending, i32 status, ScriptValue result,
                                       ScriptValue* onTop, const ScriptValue* items, const HostHeld& held) {
  Run& r = *calls->run;
  Exec& x = *calls->exec;
  PlaceAtHost(pending);
  ScriptSlotTable* table = calls->level[level].table;
  if (status == SCRIPT_DONE && result.type < SCRIPT_STRING && x.frame->table == table && table->slots.items == items &&
      table->slots.count == held.slotCount) {
    TakeHostNumber(onTop, result);
    status = 0;
  } else {
    status = HostAnswered(x, site.record, site.host, status, result, onTop, table, items, held.slotCount);
  }
  if (!pending.settled) calls->engine->pendingFrames = pending.previous;
  if (level != 0) return CalledHostAnswered(calls, level, pc, pending, status, held);
  return OutermostHostDone(calls, FlatHostAnswered<true>(r, x, pending.settled, status, held.slotCount));
}

// A host call of the fast run by a site of the common shape (ScriptHostSite::numbers, found for
// the hosts as they are), its call slots the top ones of the level's table: made as CallHostAt
// makes it, the host seeing the frame FlatHostCallHere (kCalled: CalledHostCall) shows it, the
// run put there only when something makes the frames or the call does not simply finish
// (PlaceAtHost). When the member answered a number into the table as it was, nothing made the
// frames and HostKeptRun, the fast run goes on after it at once (kHostAnswered); anything else
// is taken up as they take it up (SiteHostAnswered).
template <bool kCalled>
[[gnu::always_inline]] inline u32 SiteHostCall(FlatCalls* calls, u32 level, u32 pc, const ScriptHostSite& site) {
  Exec& x = *calls->exec;
  ScriptEngine* engine = calls->engine;
  FlatLevel& at = calls->level[level];
  ScriptSlotTable* table = at.table;
  // (What HoldForHost holds, in registers.)
  const u32 freeFrames = calls->instance->freeFrames.count;
  const u32 slotCount = table->slots.count;
  ScriptFrame* frame;
  ScriptFunctionRecord* function;
  if constexpr (kCalled) {
    frame = calls->filled == level ? at.frame : CalledFrames(*calls->run, *calls, level);
    function = at.function;
  } else {
    frame = x.frame;
    function = x.function;
  }
  if (frame->table != table) [[unlikely]] {
    return kCalled ? CalledHostCall(calls, level, pc) : OutermostHostCall(calls, pc);
  }
  ScriptValue* const items = table->slots.items;
  ScriptValue* onTop = items + (slotCount - site.argc - 1);
  ScriptWord args[SCRIPT_HOST_ARGS_MAX] = {};
  for (u32 i = 0; i < site.argc; ++i) {
    const ScriptValue& slot = onTop[i + 1];
    args[i] = slot.type == site.kinds[i] ? slot.value : 0;
  }
  ScriptPendingFrames pending{calls->run, &x, engine->pendingFrames, false, kCalled ? calls : nullptr, false, false,
                              level, pc};
  engine->pendingFrames = &pending;
  // (Field by field: the padding is left as it is.)
  ScriptHostCall call;
  call.callRecord = frame->callRecord;
  call.args = args;
  call.argCount = site.argc;
  call.instance = function->instance;
  call.engine = engine;
  call.function = site.record;
  call.frame = frame;
  call.result = ScriptValue{};
  const i32 status = site.member ? site.member(site.context, &call) : ERR_FAILED;
  // (As MemberWithArgs takes the answer.)
  if (status != SCRIPT_DONE || pending.settled || call.result.type >= SCRIPT_STRING || frame->table != table ||
      table->slots.items != items || table->slots.count != slotCount || !HostKeptRun(*calls, freeFrames)) {
    // (The Exec is as it was before the call unless something made the frames.)
    const HostHeld held{freeFrames, slotCount, x.frame, x.function};
    return SiteHostAnswered(calls, level, pc, site, pending, status, call.result, onTop, items, held);
  }
  engine->pendingFrames = pending.previous;
  TakeHostNumber(onTop, call.result);
  return (pc + 1) | kHostAnswered;
}

// A host call met by the fast run at that level, at position pc of its flat plan (at the
// outermost, FlatHostCall's; else CalledHostCall; a site of the common shape, SiteHostCall),
// its values first pushed by a HOST_VALUES there (PushHostValues: when one of them is not
// pushed so, the fast run goes on with its own push instead of the call).
[[gnu::noinline]] u32 FastHostCall(FlatCalls* calls, u32 level, u32 pc) {
  const FlatLevel& at = calls->level[level];
  const ScriptBlockPlan& flat = *at.flat;
  // (A HOST_VALUES has its HOST op's fields.)
  const ScriptFastOp& op = flat.fast.items[pc];
  if (op.code == SCRIPT_FAST_HOST_VALUES) {
    // (The record's words read before the slots are written.)
    const ScriptCallPushes& pushes = flat.hostPushes.items[op.fused];
    const u32 n = pushes.count;
    const u32 call = pushes.call;
    const u32 pushed = PushHostValues(flat, pushes, n, at.table->slots);
    if (pushed != n) {
      // (The run goes on one push after the other from the first value not pushed.)
      calls->hostResumes = true;
      return ValueAt(pushes, pushed);
    }
    pc = call;
  }
  if (op.fused < flat.hostSites.count) {
    const ScriptHostSite& site = flat.hostSites.items[op.fused];
    // (The values pushed with the call are at least its call slots.)
    if (site.numbers && site.generation == calls->engine->hostGeneration &&
        (op.code == SCRIPT_FAST_HOST_VALUES || at.table->slots.count > site.argc)) {
      return level == 0 ? SiteHostCall<false>(calls, 0, pc, site) : SiteHostCall<true>(calls, level, pc, site);
    }
  }
  return level == 0 ? OutermostHostCall(calls, pc) : CalledHostCall(calls, level, pc);
}

// OP_CALLHOST: the host sees the frame and may suspend the run, so the frames are made first.
[[gnu::always_inline]] inline Go CallHostHere(Run& r, Exec& x) {
  if (r.flat) return FlatHostCall(r, x);
  MakeFrames(r, x);
  const u32 at = r.map ? r.map[r.pc] : r.pc;
  const u32 slotCount = r.table->slots.count;
  ScriptFrame* frame = r.frame;
  frame->pc = at;
  const i32 status = CallHost(x);
  r.table = frame->table;
  // A host call that finished leaves the slots as they were: the plan goes on (in a function,
  // whose table no other run reaches).
  if (r.map && status >= 0 && r.nested && frame->pc == at && r.table->slots.count == slotCount) return Go::Next;
  InBlock(r, frame->pc);
  return Checked(r, status);
}

// OP_CALLSCRIPT: the called body runs lazily on its scratch frame when it can; otherwise its
// frame is pushed, and a body whose plan is built starts in it at once (its table is empty, as
// the plan expects): what the frame switch would do, without finding it out.
[[gnu::always_inline]] inline Go CallScriptHere(Run& r, Exec& x, const ScriptInstruction* in) {
  ScriptFunctionRecord* callee = CalleeAt(x, in->a);
  ScriptEngine* engine = r.engine;
  // In a flat plan, the blocks around the run count as lazy entries.
  const u32 nest = r.flat ? FlatOwner(r).nest : 0;
  if (r.map && r.nested && in->b > 0 && callee && callee->hostIndex == kNone &&
      EndedAtOnce(engine, r.instance, r.table, r.depth + nest, r.lazyCount + nest, callee, in->b, r.budget)) {
    return Go::Next;
  }
  if (callee && callee->hostIndex == kNone && callee->enclosing) {
    const u32 steps = 1 + callee->body.code.count / SCRIPT_STEP_INSTRUCTIONS;
    if (LazyCallFits(engine, r.instance, r.lazyCount + nest, r.depth + nest, steps, r.budget)) {
      const bool planned = r.map && r.nested;
      if (r.flat) PushFlatEntries(r);
      if (engine->runBudget) *r.budget -= steps;
      ScriptFrame* called = ScratchFrame(r.instance, r.lazyCount, r.frame, callee, r.depth + 1, planned ? in->b : 0);
      PushLazy(r, called);
      r.frame = called;
      x.frame = called;
      LoadFunction(r, x, callee);
      r.block = &callee->body;
      r.loop = false;
      r.table = called->table;
      r.depth = called->depth;
      UsePlan(r, x);
      return Go::Dispatch;
    }
  }
  MakeFrames(r, x);
  const bool planned = r.map && r.nested;
  const u32 argsOnTop = planned ? in->b : 0;
  const u32 resumeAt = r.pc + 1;
  const u32 resumeSlots = r.table->slots.count;
  LeavePlan(r, x);
  ScriptFrame* frame = r.frame;
  frame->pc = r.pc;
  const i32 status = CallScript(x, callee);
  r.pc = frame->pc;
  if (status != SCRIPT_CALL) return Checked(r, status);
  frame->planned = planned;
  frame->resumeAt = resumeAt;
  frame->resumeSlots = resumeSlots;
  ScriptFrame* next = frame->child;
  next->argsOnTop = argsOnTop;
  ScriptBlock* body = next->block;
  ScriptBlockPlan* bodyPlan = body->planState == 1 && body->plan->sourceCount == body->code.count ? body->plan : nullptr;
  if (!planned || !bodyPlan || body->entryCount != 0 || bodyPlan->checkSlots.count != 0 || !next->function->enclosing) {
    return FollowTo(r, next, false);
  }
  LoadFrame(r, x, next);
  if (StepDenied(engine, r.budget)) return StopWith(r, StepFailure(engine, StopLine(next, 0)));
  InPlan(r, bodyPlan, 0);
  return Go::Dispatch;
}

// OP_ENTER: the block runs lazily when it can (it shares the table), else its frame is pushed.
[[gnu::always_inline]] inline Go EnterHere(Run& r, Exec& x, const ScriptInstruction* in) {
  const bool planned = r.map && r.nested;
  ScriptFunctionRecord* function = x.function;
  if (in->b < function->blocks.count) {
    ScriptBlock* entered = function->blocks.items[in->b];
    const u32 steps = 1 + entered->code.count / SCRIPT_STEP_INSTRUCTIONS;
    if (LazyEntryFits(r.engine, r.instance, r.lazyCount, r.depth, steps, r.budget)) {
      if (r.engine->runBudget) *r.budget -= steps;
      PushLazy(r, nullptr);
      r.block = entered;
      r.loop = entered->kind == SCRIPT_BLOCK_FOR || entered->kind == SCRIPT_BLOCK_WHILE;
      ++r.depth;
      UsePlan(r, x);
      return Go::Dispatch;
    }
  }
  MakeFrames(r, x);
  LeavePlan(r, x);
  if (in->b >= function->blocks.count) return StopWith(r, InvalidOperand(x));
  ScriptFrame* frame = r.frame;
  frame->pc = r.pc;
  const i32 status = Push(x, function, function->blocks[in->b], r.table);
  r.pc = frame->pc;
  if (status != SCRIPT_CALL) return Checked(r, status);
  frame->planned = planned;
  frame->resumeAt = kNone;
  return FollowTo(r, ScriptInnermost(frame), false);
}

// OP_RETURN: a function entered lazily returns without its frames (its lazy block entries are
// dropped with it). Otherwise the frames are made, and the run goes back to the caller when it
// is a frame of the chain, the returning function's frames released up to its body.
[[gnu::always_inline]] inline Go ReturnHere(Run& r, Exec& x) {
  if (r.flat) {
    // The innermost lazy entry is the call of the function the flat plan runs, when there is one.
    if (r.lazyCount && r.lazy[r.lazyCount - 1].called) {
      r.flat = nullptr;
      r.block = &x.function->body;
      r.loop = false;
      r.skipElse = false;
      return Go::Leave;
    }
    LeaveFlat(r);
  }
  for (u32 i = r.lazyCount; i-- > 0;) {
    if (r.lazy[i].called) {
      r.lazyCount = i + 1;
      r.skipElse = false;
      return Go::Leave;
    }
  }
  MakeFrames(r, x);
  ScriptFrame* body = r.frame;
  while (!IsBodyFrame(body) && body->parent) body = body->parent;
  ScriptFrame* caller = body->parent;
  if (!IsBodyFrame(body) || !caller) return StopWith(r, SCRIPT_RETURN);
  for (ScriptFrame* inner = r.frame; inner != caller;) {
    ScriptFrame* up = inner->parent;
    ScriptReleaseFrame(r.instance, inner);
    inner = up;
  }
  return FollowTo(r, caller, false);
}

// OP_JUMPZERO (never emitted): when the slot is zero the frame goes on at b through the call
// loop.
[[gnu::always_inline]] inline Go JumpZeroHere(Run& r, Exec& x, const ScriptInstruction* in) {
  ScriptValue* left = Left(x, r.table, in->a);
  if (!left) return StopWith(r, static_cast<i32>(r.engine->lastStatus));
  const i32 zero = IsZero(x, left);
  if (zero != 1) return Checked(r, zero);
  if (in->b > r.count) return StopWith(r, InvalidOperand(x));
  // A jump back runs the block's instructions again, as a loop turn does.
  if (in->b <= r.pc && TurnDenied(r.engine, r.budget, r.block)) return StopWith(r, StepFailure(r.engine, in->line));
  r.pc = in->b;
  return StopWith(r, SCRIPT_CALL);
}

// A fused statement after a call whose temporary refers to the slot that takes the value: that
// slot takes the result by the assignment rules (first step reads the result) or is combined
// with it (first step reads the temporary).
[[gnu::always_inline]] inline bool ResultThroughReference(Run& r, Exec& x, const ScriptPlanFused& fused) {
  ScriptArray<ScriptValue>& slots = r.table->slots;
  ScriptValue* into = slots.count == fused.slot + 2 + fused.arguments ? Left(x, r.table, fused.slot) : nullptr;
  u8 type;
  u32 value;
  if (!ReferredResult(into, slots.items, slots.count, fused, &type, &value)) return false;
  PopSlots(slots, fused.arguments + 1);
  into->type = type;
  into->value = value;
  return true;
}

// SCRIPT_PLAN_RESULT: everything is read and checked before the first slot is popped; what
// the statement's own instructions would do otherwise, they do.
[[gnu::always_inline]] inline Go PlanResultHere(Run& r, Exec& x, const ScriptPlanFused& fused) {
  if (fused.reference) {
    if (ResultThroughReference(r, x, fused)) return Go::Next;
    LeavePlan(r, x);
    return Go::Dispatch;
  }
  ScriptArray<ScriptValue>& slots = r.table->slots;
  u8 type;
  u32 value;
  if (!ResultReady(slots.items, slots.count, fused, &type, &value)) {
    LeavePlan(r, x);
    return Go::Dispatch;
  }
  return ResultTaken(slots.items, &slots.count, fused, type, value) ? Go::Leave : Go::Next;
}

// The end of the code: a loop turn starts over in place, as the call loop would (slots cut to
// the loop's entry, pc 0, one step of the budget and those of its instructions).
[[gnu::always_inline]] inline Go TurnHere(Run& r, Exec& x) {
  r.pc = 0;
  r.stopPc = 0;
  ScriptSlotTable* table = r.table;
  if (r.map && r.plan->closed && table->slots.count == r.block->entryCount) {
    if (StepDenied(r.engine, r.budget) || TurnDenied(r.engine, r.budget, r.block)) return Go::StepFailed;
    return Go::Dispatch;
  }
  if (table->slots.count > r.block->entryCount) ScriptTableCut(table, table->slots.count - r.block->entryCount);
  r.map = nullptr;
  if (StepDenied(r.engine, r.budget) || TurnDenied(r.engine, r.budget, r.block)) return Go::StepFailed;
  UsePlan(r, x);
  return Go::Dispatch;
}

// The innermost lazy entry ends (its block or its function): the run goes back to where the
// entry was made, as the frame switch would after releasing its frame (one step of the budget,
// the else blocks that follow an if block that ended skipped), in the plan when the frame
// switch would go on in it. The plan goes on after the entry (past the else entries that follow
// it in the plan, as in the block) where the frame switch would find its resume point.
[[gnu::always_inline]] inline Go LeaveLazy(Run& r, Exec& x) {
  const LazyFrame& entry = r.lazy[--r.lazyCount];
  if (entry.called) {
    DropScratchFrame(r.frame);
    r.frame = entry.frame;
    x.frame = r.frame;
    LoadFunction(r, x, r.frame->function);
    r.table = r.frame->table;
  } else if (r.table->slots.count > r.block->entryCount) {
    ScriptTableCut(r.table, r.table->slots.count - r.block->entryCount);
  }
  // (A return drops the lazy blocks of the called body: the depth is the body's, less one.)
  r.depth = entry.called ? entry.called->depth - 1 : r.depth - 1;
  r.block = entry.block;
  r.loop = r.block->kind == SCRIPT_BLOCK_FOR || r.block->kind == SCRIPT_BLOCK_WHILE;
  InBlock(r, (entry.plan ? entry.plan->pcs.items[entry.pc] : entry.pc) + 1);
  r.stopPc = r.pc;
  if (StepDenied(r.engine, r.budget)) return Go::StepFailed;
  if (entry.plan && entry.plan->flat) {
    if (r.nested && r.table->slots.count == entry.slots && ResumeFlat(r, entry)) return Go::Moved;
  } else if (entry.plan && r.nested && r.table->slots.count == entry.slots &&
             (entry.called || entry.plan->entriesResume)) {
    InPlan(r, entry.plan, entry.pc + 1);
  }
  if (r.skipElse) {
    while (r.pc < r.count && IsElseBlock(x.function, r.code[r.pc])) ++r.pc;
  }
  return Go::Dispatch;
}

// The end of a block or of a function called in the chain, or a block left: a lazy entry ends,
// or the frame is released and its parent runs on (past its else blocks after an if block that
// ended). The end of the chain's outermost frame ends the run.
[[gnu::always_inline]] inline Go EndHere(Run& r, Exec& x, bool left) {
  if (r.flat) {
    // A block of the flat plan is left by its move (its end is a marker); the body's end or a
    // block the plan cannot leave now goes on as the block code would.
    const u32 owner = r.flat->owners.items[r.pc];
    if (owner == 0) {
      r.flat = nullptr;
      r.block = &x.function->body;
      r.loop = false;
    } else {
      const ScriptFlatMove& move = r.flat->moves.items[r.flat->blocks.items[owner].leave];
      if (MoveFits(r, move)) {
        TakeMove(r, move);
        return Go::Moved;
      }
      LeaveFlat(r);
    }
  }
  if (!left && r.loop) return TurnHere(r, x);
  r.skipElse = !left && r.block != &x.function->body &&
               (r.block->kind == SCRIPT_BLOCK_IF || r.block->kind == SCRIPT_BLOCK_ELSE_IF);
  if (r.lazyCount) return LeaveLazy(r, x);
  if (ScriptFrame* parent = r.frame->parent) {
    ScriptReleaseFrame(r.instance, r.frame);
    return FollowTo(r, parent, r.skipElse);
  }
  return StopWith(r, left ? SCRIPT_LEAVE : 0);
}

}  // namespace

// Handlers end by jumping straight to the next instruction's handler (one indirect jump per
// handler, which the processor predicts far better than one shared jump), or leave through
// stop with the result.
#define KEST_DISPATCH()                                                       \
  do {                                                                        \
    if (r.pc >= r.count) goto end;                                            \
    in = &r.code[r.pc];                                                       \
    x.in = in;                                                                \
    goto* kHandlers[in->opcode < SCRIPT_PLAN_OPCODES ? in->opcode : OP_COUNT]; \
  } while (0)
#define KEST_NEXT()  \
  do {               \
    ++r.pc;          \
    KEST_DISPATCH(); \
  } while (0)
#define KEST_STOP(value)   \
  do {                     \
    r.result = (value);    \
    goto stop;             \
  } while (0)
// Where a helper sends the run.
#define KEST_GO(expression)             \
  do {                                  \
    switch (expression) {               \
      case Go::Next:                    \
        KEST_NEXT();                    \
      case Go::Dispatch:                \
        KEST_DISPATCH();                \
      case Go::Moved:                   \
        KEST_MOVED();                   \
      case Go::Leave:                   \
        goto leave;                     \
      case Go::Returned:                \
        goto returned;                  \
      case Go::Follow:                  \
        goto switched;                  \
      case Go::StepFailed:              \
        goto stepFailed;                \
      default:                          \
        goto stop;                      \
    }                                   \
  } while (0)
// A fused statement's handler: it runs only in a plan; when its operands are not plain numbers,
// its own instructions run from its first.
#define KEST_FUSED()                                     \
  if (!r.map) KEST_STOP(InvalidOperand(x));              \
  const ScriptPlanFused& fused = r.plan->fused.items[in->a]
// After a move of a flat plan (the entry of a loop, its next turn) or back in it from a lazy
// entry, the fast run goes on where it is worth entering (RunFlat): straight code between calls
// stays with the handlers.
#define KEST_MOVED()                                                                   \
  do {                                                                                 \
    if (r.pc < r.count && r.flat->fast.items[r.pc].enter) {                           \
      RunFast(r, x, calls);                                                            \
      if (calls.hostGo != static_cast<u8>(Go::Dispatch)) goto hostAnswered;            \
    }                                                                                  \
    KEST_DISPATCH();                                                                   \
  } while (0)
// A move a fused statement takes itself in a flat plan, when it has one and the move fits.
#define KEST_FUSED_MOVE(move)                                          \
  if ((move).target != kNone && r.flat && MoveFits(r, (move))) {      \
    TakeMove(r, (move));                                               \
    KEST_MOVED();                                                      \
  }
// The end of a fused statement: the move of a flat plan's marker after it, else the next
// instruction.
#define KEST_FUSED_NEXT()         \
  do {                            \
    KEST_FUSED_MOVE(fused.then);  \
    KEST_NEXT();                  \
  } while (0)
// A false condition leaves its block: in a flat plan by the move EndHere would find.
#define KEST_FUSED_LEAVE()         \
  do {                             \
    KEST_FUSED_MOVE(fused.leave);  \
    goto leave;                    \
  } while (0)
#define KEST_UNFUSED() \
  do {                 \
    LeavePlan(r, x);   \
    KEST_DISPATCH();   \
  } while (0)
// The left slot of an instruction (and the right one when it has one), or a stop.
#define KEST_LEFT()                                                                                 \
  if (!(left = Left(x, r.table, in->a))) KEST_STOP(static_cast<i32>(engine->lastStatus))
#define KEST_OPERANDS()                                                                             \
  if (!Right(x, r.table, in->b, &right) || !(left = Left(x, r.table, in->a)))                      \
  KEST_STOP(static_cast<i32>(engine->lastStatus))

i32 ScriptRunFrame(ScriptEngine* engine, ScriptInstance* instance, ScriptFrame** running, bool skipElse, u32* budget) {
#define KEST_HANDLER_LABEL(name, a, b, effect) &&L_##name,
  static const void* const kHandlers[SCRIPT_PLAN_OPCODES] = {KEST_OPCODES(KEST_HANDLER_LABEL) && L_INVALID,
                                                                 &&L_PLAN_SET, &&L_PLAN_TEST, &&L_PLAN_PUSH,
                                                                 &&L_PLAN_RESULT, &&L_PLAN_SLOTS, &&L_PLAN_PARAMETERS,
                                                                 &&L_PLAN_RETURN, &&L_PLAN_REFERENCE,
                                                                 &&L_PLAN_MOVE, &&L_PLAN_MOVE};
#undef KEST_HANDLER_LABEL
  ScriptFrame* frame = *running;
  // x's address is taken (the out-of-line handlers get it), so its fields are read again from
  // memory after every call: what the hot handlers read lives in r.
  Exec x{engine, instance, frame, frame->function, nullptr, budget};
  LazyFrame lazy[kLazyMax];
  FlatCalls calls;
  calls.engine = engine;
  calls.instance = instance;
  Run r{engine, instance, budget, frame, nullptr, 0, false, nullptr, false, nullptr, 0, nullptr, nullptr, nullptr,
        false, nullptr, 0, 0, lazy, 0, skipElse, 0, nullptr, 0};
  const ScriptInstruction* in = nullptr;
  RValue right;
  ScriptValue* left;
  calls.run = &r;
  calls.exec = &x;
  LoadFrame(r, x, frame);
  goto started;

  // A host call of the fast run left its frames: the handlers go on as its handler answered.
hostAnswered:
  KEST_GO(static_cast<Go>(calls.hostGo));

  // The run moves to another frame of the chain (r.next), as the call loop would: one step of
  // the budget first.
switched:
  LoadFrame(r, x, r.next);
  if (StepDenied(engine, budget)) KEST_STOP(StepFailure(engine, StopLine(r.frame, r.pc)));
started:
  Started(r, x);
  KEST_DISPATCH();

L_OP_REF:
  if (!(left = SlotAt(r.table, in->a))) KEST_STOP(InvalidOperand(x));
  if (left->type == SCRIPT_STRING) ScriptFreeString(left->string, left->value);
  *left = ScriptValue{SCRIPT_COMMAND, in->b, nullptr, nullptr};
  KEST_NEXT();
L_OP_BIND:
  KEST_GO(Checked(r, Bind(x)));
L_OP_DECLARE: {
  // Most declarations find the variable's slot where the compiler put it, or add a plain local
  // on top; everything else takes the full rule.
  if (in->a < r.variableCount) {
    ScriptVariable* variable = r.variables[in->a];
    ScriptArray<ScriptValue>& slots = r.table->slots;
    if (in->b < slots.count) {
      const ScriptValue& hinted = slots.items[in->b];
      if (hinted.variable == variable && hinted.type < SCRIPT_COMMAND) KEST_NEXT();
    } else if (in->b == slots.count && slots.count < slots.capacity && r.nested &&
               !(variable->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL))) {
      slots.items[slots.count++] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variable};
      KEST_NEXT();
    }
  }
  KEST_GO(Checked(r, Declare(x)));
}
L_OP_POP:
  if (r.table->slots.count < in->a) KEST_STOP(ScriptStatus(engine, SCRIPT_ERR_POP));
  PopSlots(r.table->slots, in->a);
  KEST_NEXT();
L_OP_ASSIGN:
  KEST_OPERANDS();
  if ((right.type == SCRIPT_ULONG || right.type == SCRIPT_FLOAT) &&
      (left->type == right.type || left->type == SCRIPT_UNKNOWN)) {
    left->type = right.type;
    left->value = right.value;
    KEST_NEXT();
  }
  KEST_GO(Checked(r, Assign(x, left, right)));
L_OP_LONG:
  KEST_LEFT();
  if (left->type == SCRIPT_STRING) ScriptFreeString(left->string, left->value);
  *left = ScriptValue{SCRIPT_ULONG, in->b, nullptr, left->variable};
  KEST_NEXT();
L_OP_NOT:
  KEST_LEFT();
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
  KEST_OPERANDS();
  if (left->type == SCRIPT_ULONG && right.type == SCRIPT_ULONG && in->opcode != OP_DIV) {
    left->value = in->opcode == OP_ADD   ? left->value + right.value
                  : in->opcode == OP_SUB ? left->value - right.value
                                         : left->value * right.value;
    KEST_NEXT();
  }
  KEST_GO(Checked(r, Arithmetic(x, in->opcode, left, right)));
L_OP_EQ:
L_OP_NE:
L_OP_LT:
L_OP_LE:
L_OP_GT:
L_OP_GE:
L_OP_AND:
L_OP_OR:
  KEST_OPERANDS();
  if (left->type == SCRIPT_ULONG && right.type == SCRIPT_ULONG) {
    bool compared;
    ScriptNumberCompare(in->opcode, SCRIPT_ULONG, left->value, right.value, &compared);
    left->value = compared ? 1 : 0;
    KEST_NEXT();
  }
  KEST_GO(Checked(r, Compare(x, in->opcode, left, right)));
L_OP_JUMPZERO:
  KEST_GO(JumpZeroHere(r, x, in));
L_OP_LEAVEZERO: {
  KEST_LEFT();
  const i32 zero = IsZero(x, left);
  if (zero == 1) goto leave;
  KEST_GO(Checked(r, zero));
}
L_OP_CALLHOST:
  KEST_GO(CallHostHere(r, x));
L_OP_CALLSCRIPT:
  KEST_GO(CallScriptHere(r, x, in));
L_OP_ENTER:
  KEST_GO(EnterHere(r, x, in));
L_OP_RETURN:
returned:
  KEST_GO(ReturnHere(r, x));
L_OP_BREAK:
  KEST_STOP(SCRIPT_BREAK);
L_OP_CONTINUE:
  KEST_STOP(SCRIPT_CONTINUE);
L_INVALID:
  KEST_STOP(InvalidOperand(x));

L_PLAN_SET: {
  KEST_FUSED();
  if (PlanSet(r.table->slots.items, fused)) KEST_FUSED_NEXT();
  KEST_UNFUSED();
}
L_PLAN_PUSH: {
  KEST_FUSED();
  ScriptArray<ScriptValue>& slots = r.table->slots;
  u8 type;
  u32 value;
  if (slots.Reserve(slots.count + 1) && FusedValue(slots.items, fused, &type, &value)) {
    slots.items[slots.count++] = ScriptValue{type, value, nullptr, fused.temp};
    KEST_NEXT();
  }
  if (slots.Reserve(slots.count + 1) && PushedString(slots.items, &slots.count, fused)) KEST_NEXT();
  KEST_UNFUSED();
}
L_PLAN_RESULT: {
  KEST_FUSED();
  KEST_GO(PlanResultHere(r, x, fused));
}
L_PLAN_SLOTS: {
  KEST_FUSED();
  ScriptArray<ScriptValue>& slots = r.table->slots;
  if (!slots.Reserve(slots.count + fused.count)) KEST_UNFUSED();
  for (u32 i = 0; i < fused.count; ++i) {
    slots.items[slots.count++] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, r.variables[fused.steps[i].value]};
  }
  KEST_NEXT();
}
L_PLAN_RETURN: {
  KEST_FUSED();
  if (ReturnValue(ReturnTarget(r.frame, r.table), r.table->slots.items, fused)) goto returned;
  KEST_UNFUSED();
}
L_PLAN_REFERENCE: {
  if (!r.map) KEST_STOP(InvalidOperand(x));
  ScriptArray<ScriptValue>& slots = r.table->slots;
  if (!slots.Reserve(slots.count + 1)) KEST_UNFUSED();
  slots.items[slots.count++] = ScriptValue{SCRIPT_COMMAND, in->b, nullptr, nullptr};
  KEST_NEXT();
}
L_PLAN_MOVE: {
  // A flat plan's entry into a block or end of one.
  if (!r.flat) KEST_STOP(InvalidOperand(x));
  const ScriptFlatMove& move = r.flat->moves.items[in->b];
  if (!MoveFits(r, move)) {
    LeaveFlat(r);
    KEST_DISPATCH();
  }
  TakeMove(r, move);
  KEST_MOVED();
}
L_PLAN_PARAMETERS: {
  KEST_FUSED();
  if (BindOrdered(r.frame, r.table, r.variables, fused) || BindParameters(r.frame, x.function, r.variables, fused)) {
    KEST_NEXT();
  }
  KEST_UNFUSED();
}
L_PLAN_TEST: {
  KEST_FUSED();
  u8 type = SCRIPT_ULONG;
  u32 value;
  if ((fused.condition.count && ConditionValueOutOfLine(r.table->slots.items, fused.condition, &value)) ||
      FusedValue(r.table->slots.items, fused, &type, &value)) {
    if (PlanZero(type, value)) KEST_FUSED_LEAVE();
    if (!fused.temp) KEST_FUSED_NEXT();
    ScriptArray<ScriptValue>& slots = r.table->slots;
    if (slots.Reserve(slots.count + 1)) {
      slots.items[slots.count++] = ScriptValue{type, value, nullptr, fused.temp};
      KEST_FUSED_NEXT();
    }
  }
  KEST_UNFUSED();
}

end:
  KEST_GO(EndHere(r, x, false));
leave:
  KEST_GO(EndHere(r, x, true));
  // A step refused at a frame switch or a loop turn: the frames are made, and the failure
  // names the line at stopPc.
stepFailed:
  MakeFrames(r, x);
  KEST_STOP(StepFailure(engine, StopLine(r.frame, r.stopPc)));
stop:
  MakeFrames(r, x);
  r.frame->pc = r.map ? r.map[r.pc] : r.pc;
  *running = r.frame;
  return r.result;
}

#undef KEST_OPERANDS
#undef KEST_LEFT
#undef KEST_UNFUSED
#undef KEST_FUSED_NEXT
#undef KEST_FUSED_MOVE
#undef KEST_MOVED
#undef KEST_FUSED_LEAVE
#undef KEST_FUSED
#undef KEST_GO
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

// A call refused before it runs (no such function, or its run is executing now) fails with no
// message: the text of an earlier, unrelated failure must not stand as its reason.
i32 Refused(ScriptEngine* engine) {
  ScriptKeepError(engine, nullptr);
  return ScriptStatus(engine, ERR_FAILED);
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

void ScriptSettleFrames(ScriptEngine* engine) {
  while (ScriptPendingFrames* pending = engine->pendingFrames) {
    engine->pendingFrames = pending->previous;
    pending->settled = true;
    PlaceAtHost(*pending);
    Run& r = *static_cast<Run*>(pending->run);
    Exec& x = *static_cast<Exec*>(pending->exec);
    if (pending->calls && !EnterCalled(r, x, *static_cast<const FlatCalls*>(pending->calls))) {
      pending->copyFailed = true;
    }
    SettleRun(r, x);
  }
}

i32 ScriptCallFunction(ScriptEngine* engine, ScriptInstance* instance, const char* name, bool resume, u32 callRecord,
                       ScriptWord* args, u32 typeWord) {
  ScriptSettleFrames(engine);
  // An instance whose compile failed keeps the functions compiled so far, but their code may stop
  // in the middle of a block (a loop without its step): none of it runs.
  if (instance->state != 1) return Refused(engine);
  ScriptFunctionRecord* function = name ? FindNamed(instance, name) : &instance->root;
  if (!function) return Refused(engine);
  const bool withValues = args && typeWord;
  if (withValues && (typeWord >> 28) != function->paramCount) {
    return ScriptFail(engine, SCRIPT_ERR_PARAM_COUNT, u"ERROR: Invalid parameters count in \"%S\"", name ? name : "");
  }
  ScriptFrame* top = FindRun(instance, function);
  // A run that is executing now (a host function calling back into it) cannot be restarted or
  // entered a second time; nor can calls nest past the limit the thread's stack holds.
  if ((top && top->busy) || engine->nestedCalls >= SCRIPT_CALLS_NESTED_MAX) return Refused(engine);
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
    ScriptEngine* engine;
    ~BusyMark() {
      frame->busy = 0;
      --engine->nestedCalls;
    }
  } busy{top, engine};
  top->busy = 1;
  ++engine->nestedCalls;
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
  ScriptSettleFrames(engine);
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

bool ScriptIsFunctionRunning(ScriptEngine* engine, ScriptInstance* instance, const char* name) {
  ScriptSettleFrames(engine);
  const ScriptFunctionRecord* function = name ? FindNamed(instance, name) : &instance->root;
  return function && FindRun(instance, function);
}
