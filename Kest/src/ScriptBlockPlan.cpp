#include "ScriptBlockPlan.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "Kest/ScriptEngine.h"
#include "Kest/ScriptInterpreter.h"
#include "ScriptNumbers.h"
#include "ScriptNumbersRun.h"

static void FreePlan(ScriptBlockPlan* plan) {
  if (!plan) return;
  plan->code.Free();
  plan->pcs.Free();
  plan->checkSlots.Free();
  plan->checkVars.Free();
  plan->fused.Free();
  plan->resumes.Free();
  plan->owners.Free();
  plan->blocks.Free();
  plan->moves.Free();
  plan->fast.Free();
  plan->callees.Free();
  plan->pushes.Free();
  plan->callMaps.Free();
  plan->globalRuns.Free();
  plan->hostSlots.Free();
  plan->hostSites.Free();
  plan->hostPushes.Free();
  if (plan->atOnceGlobals) UTILS_FREE(plan->atOnceGlobals);
  ScriptFreeNumbers(plan->numbers);
  UTILS_FREE(plan);
}

ScriptAtOnceGlobals* ScriptAtOnceGlobalsOf(ScriptBlockPlan* plan) {
  if (!plan->atOnceGlobals) {
    plan->atOnceGlobals = static_cast<ScriptAtOnceGlobals*>(UTILS_CALLOC(1, sizeof(ScriptAtOnceGlobals)));
  }
  return plan->atOnceGlobals;
}

void ScriptFreeBlockPlan(ScriptBlock* block) {
  FreePlan(block->plan);
  block->plan = nullptr;
  block->planState = 0;
}

void ScriptFreeFlatPlan(ScriptFunctionRecord* function) {
  FreePlan(function->flat);
  function->flat = nullptr;
  function->flatState = 0;
}

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

// What a slot of the table is known to hold while the plan is built.
struct PlanSlot {
  bool known;  // set by the block's own code (else: as it was when the run started)
  bool plain;  // known and of a type below COMMAND
  ScriptVariable* variable;
};

// What a kept instruction does to the slots (the plan keeps only declarations that push).
bool Follow(const ScriptFunctionRecord* function, ScriptArray<PlanSlot>& slots, const ScriptInstruction& in) {
  switch (in.opcode) {
    case OP_DECLARE: {
      if (in.a >= function->variables.count || in.b != slots.count) return false;
      ScriptVariable* variable = function->variables.items[in.a];
      // A parent's exported variable's slot has no variable and a reference type.
      const bool external = (variable->flags & SCRIPT_VAR_EXTERNAL) && !(variable->flags & SCRIPT_VAR_GLOBAL);
      return slots.Push(PlanSlot{true, !external, external ? nullptr : variable});
    }
    case OP_POP:
      if (in.a > slots.count) return false;
      slots.count -= in.a;
      return true;
    case OP_REF:
      if (in.a >= slots.count) return false;
      slots.items[in.a] = PlanSlot{true, false, nullptr};
      return true;
    case SCRIPT_PLAN_END:
      // (While a flat plan is built, b is the block's entry count.)
      if (in.b > slots.count) return false;
      slots.count = in.b;
      return true;
    default:
      return true;
  }
}

// An entry of an else-if or else block.
bool IsElseEntry(const ScriptFunctionRecord* function, const ScriptInstruction& in) {
  return in.opcode == OP_ENTER && in.b < function->blocks.count &&
         (function->blocks.items[in.b]->kind == SCRIPT_BLOCK_ELSE_IF ||
          function->blocks.items[in.b]->kind == SCRIPT_BLOCK_ELSE);
}

// What the plans of the function's blocks need to know of all its code (codeScan), read on the
// first plan built, so that building every block's plan stays linear in the function's size.
// The function's code never changes once compiled.
u8 ScanCode(ScriptFunctionRecord* function) {
  if (function->codeScan) return function->codeScan;
  u8 scan = 1;
  for (u32 b = 0; b <= function->blocks.count; ++b) {
    const ScriptBlock* other = b < function->blocks.count ? function->blocks.items[b] : &function->body;
    for (u32 i = 0; i < other->code.count; ++i) {
      const ScriptInstruction& in = other->code.items[i];
      if (in.opcode == OP_REF && in.a < other->entryCount) scan |= SCRIPT_SCAN_UNBINDS;
      if (in.opcode == OP_CALLHOST) scan |= SCRIPT_SCAN_HOSTS;
    }
  }
  function->codeScan = scan;
  return scan;
}

// Builds the plan's code without the declarations that do nothing; false when the block gains
// nothing or the code does something the plan does not follow (the block then always runs as
// it is).
bool DropDeclarations(ScriptFunctionRecord* function, const ScriptBlock* block, ScriptBlockPlan* plan,
                      u32* dropped) {
  const bool nested = function->enclosing != nullptr;
  // A block entered comes back with the slots under its own as they were, unless some block of
  // the function makes one of those a reference (the compiler never writes that; the plan then
  // does not come back after block entries) or calls the host (which may change them at the
  // top level: the plan then comes back, but a loop turn checks the table again).
  const u8 scan = ScanCode(function);
  const bool unbinds = scan & SCRIPT_SCAN_UNBINDS;
  plan->entriesResume = nested && !unbinds;
  plan->entriesKeepTable = nested && !unbinds && !(scan & SCRIPT_SCAN_HOSTS);
  ScriptArray<PlanSlot> slots;
  bool ok = slots.Reserve(block->entryCount + 1);
  for (u32 i = 0; ok && i < block->entryCount; ++i) ok = slots.Push(PlanSlot{false, false, nullptr});
  bool done = false;
  for (u32 pc = 0; ok && !done && pc < block->code.count; ++pc) {
    const ScriptInstruction& in = block->code.items[pc];
    bool keep = true;
    switch (in.opcode) {
      case OP_DECLARE: {
        if (in.a >= function->variables.count) {
          ok = false;
          break;
        }
        ScriptVariable* variable = function->variables.items[in.a];
        if (in.b < slots.count) {
          PlanSlot& slot = slots.items[in.b];
          if (!slot.known) {
            ok = plan->checkSlots.Push(in.b) && plan->checkVars.Push(variable);
            slot = PlanSlot{true, true, variable};
            keep = false;
          } else if (slot.plain && slot.variable == variable) {
            keep = false;
          } else {
            ok = false;
          }
        } else {
          ok = Follow(function, slots, in);
        }
        break;
      }
      case OP_POP: case OP_REF: case SCRIPT_PLAN_END:
        ok = Follow(function, slots, in);
        break;
      case SCRIPT_PLAN_ENTER:
        ok = slots.count == in.b;
        break;
      case OP_ASSIGN: case OP_LONG: case OP_NOT: case OP_MUL: case OP_DIV: case OP_ADD: case OP_SUB:
      case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_AND: case OP_OR:
      case OP_LEAVEZERO: case OP_RETURN: case OP_BREAK: case OP_CONTINUE: case OP_BIND:
        break;
      case OP_CALLHOST:
        done = !nested;
        break;
      case OP_CALLSCRIPT: case OP_ENTER: {
        done = !nested;
        if (done || (in.opcode == OP_ENTER && unbinds)) break;
        // The run comes back after the instruction, or past the else blocks that follow an if
        // block that ran to its end.
        u32 after = pc + 1;
        ok = plan->resumes.Push(ScriptPlanResume{after, 0, slots.count});
        while (after < block->code.count && IsElseEntry(function, block->code.items[after])) ++after;
        if (ok && after != pc + 1) ok = plan->resumes.Push(ScriptPlanResume{after, 0, slots.count});
        break;
      }
      default:
        ok = false;
        break;
    }
    if (!ok) break;
    if (keep) {
      ok = plan->code.Push(in) && plan->pcs.Push(pc);
    } else {
      ++*dropped;
    }
    // After the last instruction of a block that runs to its end, the end.
    if (ok && !done && pc + 1 == block->code.count) ok = plan->pcs.Push(block->code.count);
  }
  if (ok && block->code.count == 0) ok = false;
  slots.Free();
  return ok;
}

// Recognising fused statements in the plan's code. The compiler gives every statement on
// numbers one shape: a temporary (after the statement's accumulator for an assignment) takes
// the first operand; each further operand is applied to it (a literal is pushed, applied and
// popped); then the temporary is assigned to the target and both are popped, or a condition
// leaves the block on zero.
struct Matcher {
  const ScriptFunctionRecord* function;
  bool nested;
  const ScriptArray<PlanSlot>& slots;
  const ScriptInstruction* code;
  u32 count;

  const ScriptInstruction* At(u32 k) const { return k < count ? &code[k] : nullptr; }
  ScriptVariable* Pushed(u32 k, u32 position) const {
    const ScriptInstruction* in = At(k);
    if (!in || in->opcode != OP_DECLARE || in->b != position || in->a >= function->variables.count) return nullptr;
    return function->variables.items[in->a];
  }
  // A variable whose declaration pushes a plain slot bound to it.
  static bool Plain(const ScriptVariable* v) {
    return v && !v->constType && !(v->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL));
  }
  // A temporary of the statement pushed at that position.
  ScriptVariable* Temporary(u32 k, u32 position) const {
    ScriptVariable* v = Pushed(k, position);
    return v && !v->name && !v->constType && v->flags == SCRIPT_VAR_DECLARED ? v : nullptr;
  }
  // A ULONG or FLOAT literal pushed at that position.
  ScriptVariable* Literal(u32 k, u32 position) const {
    ScriptVariable* v = Pushed(k, position);
    return v && !v->name && (v->constType == SCRIPT_ULONG || v->constType == SCRIPT_FLOAT) &&
                   !(v->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL))
               ? v
               : nullptr;
  }
  // A slot below limit that holds a local variable of the function (not a literal, a global or
  // an external name, whose slots are references).
  bool Local(u32 position, u32 limit) const {
    if (position >= limit || position >= slots.count) return false;
    const PlanSlot& slot = slots.items[position];
    const ScriptVariable* v = slot.variable;
    return slot.known && slot.plain && v && !v->constType && !(v->flags & (SCRIPT_VAR_GLOBAL | SCRIPT_VAR_EXTERNAL));
  }
  bool Is(u32 k, u32 opcode, u32 a) const {
    const ScriptInstruction* in = At(k);
    return in && in->opcode == opcode && in->a == a;
  }
  static bool Operator(u32 opcode) { return opcode >= OP_MUL && opcode <= OP_OR; }

  // The first operand (first: taken by OP_ASSIGN) or a further one (applied by an operator) of
  // the temporary at t, at k, appended to fused: a local slot below the statement's first
  // temporary (limit), a literal pushed, applied and popped, or an expression in parentheses (a
  // temporary pushed above t, given its own operands, applied to t and popped). *next: the
  // instruction after it. false (fused unchanged) for anything else or when the steps are full.
  bool Operand(u32 k, u32 t, bool first, u32 limit, ScriptPlanFused* fused, u32* next, u32 depth = 0) const {
    auto applies = [first](u32 opcode) { return first ? opcode == OP_ASSIGN : Operator(opcode); };
    const ScriptInstruction* in = At(k);
    const u32 at = fused->count;
    if (!in || at >= SCRIPT_PLAN_STEPS_MAX) return false;
    if (in->a == t && applies(in->opcode) && Local(in->b, limit)) {
      fused->steps[fused->count++] = ScriptPlanStep{in->opcode, SCRIPT_STEP_SLOT, 0, in->b};
      *next = k + 1;
      return true;
    }
    const ScriptVariable* literal = Literal(k, t + 1);
    const ScriptInstruction* apply = At(k + 1);
    if (literal && apply && applies(apply->opcode) && apply->a == t && apply->b == t + 1 && Is(k + 2, OP_POP, 1)) {
      fused->steps[fused->count++] = ScriptPlanStep{apply->opcode, SCRIPT_STEP_LITERAL, literal->constType,
                                                    literal->constValue};
      *next = k + 3;
      return true;
    }
    if (depth >= SCRIPT_PLAN_GROUPS_MAX || !Temporary(k, t + 1)) return false;
    fused->steps[fused->count++] = ScriptPlanStep{0, SCRIPT_STEP_OPEN, 0, 0};
    u32 j = k + 1;
    bool ok;
    if (Is(j, OP_LONG, t + 1) && fused->count < SCRIPT_PLAN_STEPS_MAX) {
      // An expression that starts with a minus starts from 0, as the first operand does.
      fused->steps[fused->count++] = ScriptPlanStep{OP_ASSIGN, SCRIPT_STEP_LITERAL, SCRIPT_ULONG, code[j].b};
      ok = true;
      ++j;
    } else {
      ok = Operand(j, t + 1, true, limit, fused, &j, depth + 1);
    }
    while (ok && Operand(j, t + 1, false, limit, fused, &j, depth + 1)) {
    }
    apply = At(j);
    ok = ok && apply && applies(apply->opcode) && apply->a == t && apply->b == t + 1 && Is(j + 1, OP_POP, 1) &&
         fused->count < SCRIPT_PLAN_STEPS_MAX;
    if (!ok) {
      fused->count = at;
      return false;
    }
    fused->steps[at].op = apply->opcode;
    fused->steps[fused->count++] = ScriptPlanStep{0, SCRIPT_STEP_CLOSE, 0, 0};
    *next = j + 2;
    return true;
  }

  // "return" of a statement on numbers, at k: a temporary pushed, made a reference to the
  // result (slot 0, below it), given the first operand and the others, then the return.
  bool MatchReturn(u32 k, ScriptBlockPlan* plan, u32* end) const {
    const u32 t = slots.count;
    if (!nested || t == 0 || !Temporary(k, t)) return false;
    const ScriptInstruction* ref = At(k + 1);
    if (!ref || ref->opcode != OP_REF || ref->a != t || ref->b != 0) return false;
    ScriptPlanFused fused{0, kNone, nullptr, {}, 0, 0, 0, false};
    k += 2;
    if (!Operand(k, t, true, t, &fused, &k)) return false;
    while (Operand(k, t, false, t, &fused, &k)) {
    }
    if (!Is(k, OP_RETURN, 0)) return false;
    *end = k + 1;
    return plan->fused.Push(fused);
  }

  // A fused statement starting at k: its record appended to the plan, *end the
  // instruction after it. false (plan unchanged) when the code there has another shape.
  bool Match(u32 k, ScriptBlockPlan* plan, u32* opcode, u32* end) const {
    const u32 h = slots.count;
    ScriptVariable* pushed = Pushed(k, h);
    if (!Plain(pushed)) return false;
    // Two temporaries pushed: an assignment's accumulator and temporary, or the temporary of a
    // value whose first operand is in parentheses and that expression's.
    if (Temporary(k, h) && Temporary(k + 1, h + 1) && MatchFrom(k + 2, h, h + 1, pushed, plan, opcode, end)) {
      return true;
    }
    return MatchFrom(k + 1, kNone, h, pushed, plan, opcode, end);
  }

  // Match from k, past the temporary t (pushed as the variable pushed) and the accumulator acc
  // below it (-1: none).
  bool MatchFrom(u32 k, u32 acc, u32 t, ScriptVariable* pushed, ScriptBlockPlan* plan, u32* opcode,
                 u32* end) const {
    ScriptPlanFused fused{0, kNone, nullptr, {}, 0, 0, 0, false};
    bool ok;
    if (Is(k, OP_LONG, t)) {
      fused.steps[fused.count++] = ScriptPlanStep{OP_ASSIGN, SCRIPT_STEP_LITERAL, SCRIPT_ULONG, code[k].b};
      ok = true;
      ++k;
    } else {
      ok = Operand(k, t, true, t, &fused, &k);
    }
    while (ok && Operand(k, t, false, t, &fused, &k)) {
    }
    if (ok && acc != kNone) {
      // An assignment: the temporary to a local below the accumulator (or applied to it by an
      // operator), then both popped.
      const ScriptInstruction* in = At(k);
      ok = in && (in->opcode == OP_ASSIGN || (in->opcode >= OP_MUL && in->opcode <= OP_SUB)) && in->b == t &&
           Local(in->a, acc) && Is(k + 1, OP_POP, 2);
      if (ok) {
        fused.target = in->a;
        fused.assign = in->opcode;
      }
      *opcode = SCRIPT_PLAN_SET;
      *end = k + 2;
    } else if (ok && Is(k, OP_LEAVEZERO, t)) {
      // A condition: the block is left on zero; a while loop pops the temporary, an if block
      // keeps it to its end.
      if (Is(k + 1, OP_POP, 1)) {
        *end = k + 2;
      } else {
        fused.temp = pushed;
        *end = k + 1;
      }
      *opcode = SCRIPT_PLAN_TEST;
    } else if (ok) {
      // A slot pushed with a value (at the top level a declaration also notes where the
      // global's slot is, which the plan leaves to the instructions).
      ok = nested;
      fused.temp = pushed;
      *opcode = SCRIPT_PLAN_PUSH;
      *end = k;
    }
    return ok && plan->fused.Push(fused);
  }

  // A known slot holding a variable whose declaration pushes a plain slot.
  bool Held(u32 position) const {
    return position < slots.count && slots.items[position].known && slots.items[position].plain &&
           Plain(slots.items[position].variable);
  }

  // What follows a call, at k: its arguments popped (a call of none pops nothing: k is then
  // just past the call), its result slot (then the top) applied to the statement's temporary
  // under it (or taken by it) and popped, further operands, and the temporary assigned to a
  // local under the statement's accumulator, tested, or kept.
  bool MatchResult(u32 k, ScriptBlockPlan* plan, u32* end) const {
    const ScriptInstruction* pop = At(k);
    const ScriptInstruction* call = k > 0 ? At(k - 1) : nullptr;
    const bool popped = pop && pop->opcode == OP_POP && pop->a != 0;
    if (!popped && !(call && (call->opcode == OP_CALLSCRIPT || call->opcode == OP_CALLHOST))) return false;
    const u32 arguments = popped ? pop->a : 0;
    if (arguments + 2 > slots.count) return false;
    if (popped) ++k;
    const u32 r = slots.count - arguments - 1;
    const u32 t = r - 1;
    const ScriptInstruction* apply = At(k);
    // The temporary may be a reference (the accumulator of a "return" refers to the result):
    // the value then goes where it leads, as the instructions would take it, and nothing else
    // may follow in the statement (another operand could be the slot it leads to).
    const bool reference = t < slots.count && slots.items[t].known && !slots.items[t].plain;
    if (!Held(r) || !(reference || Held(t)) || !apply || apply->a != t || apply->b != r || !Is(k + 1, OP_POP, 1)) {
      return false;
    }
    ScriptPlanFused fused{0, kNone, nullptr, {}, t, arguments, 3, reference};
    if (apply->opcode == OP_ASSIGN) {
      fused.steps[fused.count++] = ScriptPlanStep{OP_ASSIGN, SCRIPT_STEP_SLOT, 0, r};
    } else if (Operator(apply->opcode)) {
      fused.steps[fused.count++] = ScriptPlanStep{OP_ASSIGN, SCRIPT_STEP_SLOT, 0, t};
      fused.steps[fused.count++] = ScriptPlanStep{apply->opcode, SCRIPT_STEP_SLOT, 0, r};
    } else {
      return false;
    }
    k += 2;
    const bool ok = true;
    if (reference) {
      *end = k;
      return plan->fused.Push(fused);
    }
    while (Operand(k, t, false, t, &fused, &k)) {
    }
    const ScriptInstruction* in = At(k);
    if (ok && t > 0 && Temporary(t) && Temporary(t - 1) && in && in->opcode == OP_ASSIGN && in->b == t &&
        Local(in->a, t - 1) && Is(k + 1, OP_POP, 2)) {
      fused.tail = 0;
      fused.target = in->a;
      *end = k + 2;
    } else if (ok && Is(k, OP_LEAVEZERO, t)) {
      fused.tail = Is(k + 1, OP_POP, 1) ? 1 : 2;
      *end = k + (fused.tail == 1 ? 2 : 1);
    } else {
      *end = k;
    }
    return ok && plan->fused.Push(fused);
  }

  // A temporary's slot (known, holding an anonymous variable).
  bool Temporary(u32 position) const {
    const ScriptVariable* v = position < slots.count && slots.items[position].known ? slots.items[position].variable
                                                                                      : nullptr;
    return v && !v->name && !v->constType && v->flags == SCRIPT_VAR_DECLARED;
  }

  // A declaration that pushes an unassigned plain slot, at k.
  bool PlainPush(u32 k) const { return nested && Plain(Pushed(k, slots.count)); }
};

}  // namespace

namespace {

// Decoded steps "x (op) (group) ..." become "group", then x applied to it: "group (op) x" when
// the operator gives the same value either way round, else APPLY_TO, which keeps x on the left;
// the steps after the group follow as they were ("(r + (x / r)) * 0.5": x / r, + r, * 0.5). Then
// nothing is set aside; the decoded steps run only when every operand is of one type, so no
// operand's check can tell the order. Answers the new step count.
u32 SwapGroupFirst(ScriptUlongStep* steps, u32 n) {
  if (n < 4 || steps[1].code != SCRIPT_ULONG_OPEN) return n;
  // The CLOSE that ends the OPEN at 1.
  u32 depth = 0, close = 0;
  for (u32 i = 1; i < n && close == 0; ++i) {
    if (steps[i].code == SCRIPT_ULONG_OPEN) ++depth;
    if (steps[i].code >= SCRIPT_ULONG_CLOSE && steps[i].code < SCRIPT_ULONG_APPLY_TO_SLOT && --depth == 0) close = i;
  }
  if (close == 0) return n;
  const u32 op = steps[close].code - SCRIPT_ULONG_CLOSE + OP_MUL;
  const bool either = op == OP_MUL || op == OP_ADD || op == OP_EQ || op == OP_NE || op == OP_AND || op == OP_OR;
  const ScriptUlongStep first = steps[0];
  const bool slot = first.code == SCRIPT_ULONG_LOAD_SLOT;
  const u8 apply = either ? (slot ? SCRIPT_ULONG_APPLY_SLOT : SCRIPT_ULONG_APPLY_LITERAL)
                          : (slot ? SCRIPT_ULONG_APPLY_TO_SLOT : SCRIPT_ULONG_APPLY_TO_LITERAL);
  for (u32 i = 2; i < close; ++i) steps[i - 2] = steps[i];
  steps[close - 2] = ScriptUlongStep{static_cast<u8>(apply + op - OP_MUL), first.type, first.arg};
  for (u32 i = close + 1; i < n; ++i) steps[i - 2] = steps[i];
  return n - 2;
}

// Whether the decoded steps [from, to) close every group they open and no other: run anywhere,
// they leave what is set aside as they found it.
bool Balanced(const ScriptUlongStep* steps, u32 from, u32 to) {
  u32 depth = 0;
  for (u32 i = from; i < to; ++i) {
    const u8 code = steps[i].code;
    if (code == SCRIPT_ULONG_OPEN) ++depth;
    if (code >= SCRIPT_ULONG_CLOSE && code < SCRIPT_ULONG_APPLY_TO_SLOT && depth-- == 0) return false;
  }
  return depth == 0;
}

// Decoded steps "x; (x / k) * k applied by SUB", x a value computed by the same steps twice (an
// operand, or a group's steps from its first LOAD: the steps read slots and write none, so both
// give the same value or both fail), divided and multiplied by the same operand, become
// "x; REMAINDER k", wherever they stand and however deep (folded until nothing changes). Answers
// the new step count.
u32 FoldRemaindersOnce(ScriptUlongStep* steps, u32 n) {
  auto same = [](const ScriptUlongStep& a, const ScriptUlongStep& b) {
    return a.code == b.code && a.type == b.type && a.arg == b.arg;
  };
  // The length of x when the steps at i begin "x; OPEN; x; DIV k; MUL k; CLOSE SUB", else 0.
  auto repeated = [&](u32 i) -> u32 {
    if (steps[i].code > SCRIPT_ULONG_LOAD_LITERAL) return 0;
    for (u32 length = 1; i + 2 * length + 3 < n; ++length) {
      const ScriptUlongStep* s = steps + i + length;
      if (s[0].code != SCRIPT_ULONG_OPEN) continue;
      bool equal = true;
      for (u32 j = 0; equal && j < length; ++j) equal = same(steps[i + j], s[1 + j]);
      const ScriptUlongStep* k = s + 1 + length;
      const bool slot = k[0].code == SCRIPT_ULONG_APPLY_SLOT + OP_DIV - OP_MUL;
      const u8 multiply = slot ? SCRIPT_ULONG_APPLY_SLOT : SCRIPT_ULONG_APPLY_LITERAL;  // (+ OP_MUL - OP_MUL)
      if (equal && (slot || k[0].code == SCRIPT_ULONG_APPLY_LITERAL + OP_DIV - OP_MUL) && k[1].code == multiply &&
          k[1].type == k[0].type && k[1].arg == k[0].arg && k[2].code == SCRIPT_ULONG_CLOSE + OP_SUB - OP_MUL &&
          Balanced(steps, i, i + length)) {
        return length;
      }
    }
    return 0;
  };
  u32 out = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 length = repeated(i);
    if (length == 0) {
      steps[out++] = steps[i];
      continue;
    }
    const ScriptUlongStep divisor = steps[i + 2 * length + 1];
    for (u32 j = 0; j < length; ++j) steps[out++] = steps[i + j];
    const bool slot = divisor.code == SCRIPT_ULONG_APPLY_SLOT + OP_DIV - OP_MUL;
    const u8 remainder = slot ? SCRIPT_ULONG_REMAINDER_SLOT : SCRIPT_ULONG_REMAINDER_LITERAL;
    steps[out++] = ScriptUlongStep{remainder, divisor.type, divisor.arg};
    i += 2 * length + 3;
  }
  return out;
}
u32 FoldRemainders(ScriptUlongStep* steps, u32 n) {
  for (u32 folded = FoldRemaindersOnce(steps, n); folded < n; folded = FoldRemaindersOnce(steps, n)) n = folded;
  return n;
}

// The length of the longest run of decoded steps from the first that takes no FLOAT literal
// and closes every group it opens (ScriptPlanFused::mixedLead); 0 when shorter than two.
static_assert(SCRIPT_PLAN_STEPS_MAX <= 0xFF);  // (mixedLead is a byte)
u32 MixedLead(const ScriptUlongStep* steps, u32 n) {
  u32 lead = 0, depth = 0;
  for (u32 i = 0; i < n && steps[i].type != SCRIPT_FLOAT; ++i) {
    const u8 code = steps[i].code;
    if (code == SCRIPT_ULONG_OPEN) ++depth;
    if (code >= SCRIPT_ULONG_CLOSE && code < SCRIPT_ULONG_APPLY_TO_SLOT) --depth;
    if (depth == 0) lead = i + 1;
  }
  return lead >= 2 ? lead : 0;
}

// The steps of a fused value decoded for ULONG operands (ScriptPlanFused::ulongs), as the
// interpreter applies them (ScriptInterpreter.cpp, PlanValue): the first operand taken, each
// expression in parentheses computed apart and applied by its OPEN step's operator. Left
// undecoded when an operator is not one of OP_MUL to OP_OR, or the parentheses nest deeper than
// SCRIPT_PLAN_GROUPS_MAX (the steps then fail as they are). The decoded steps serve ULONG
// operands when every literal is a ULONG (ulongCount), FLOAT operands when every literal is
// a FLOAT and no operator is OP_AND or OP_OR, which FLOATs do not take (floatCount), and operands
// of either type when the literals are of both (mixedCount).
void DecodeCondition(ScriptPlanFused* fused);
void DecodeUlongs(ScriptPlanFused* fused) {
  fused->ulongCount = 0;
  fused->floatCount = 0;
  fused->mixedCount = 0;
  fused->mixedLead = 0;
  fused->condition = ScriptCondition{};
  const u32 count = fused->count;
  if (count == 0 || count > SCRIPT_PLAN_STEPS_MAX) return;
  u32 opens[SCRIPT_PLAN_GROUPS_MAX];
  u32 open = 0, n = 0;
  bool ulongs = true, floats = true;
  ScriptUlongStep* out = fused->ulongs;
  auto applies = [](u32 op) { return op >= OP_MUL && op <= OP_OR; };
  auto logical = [](u32 op) { return op == OP_AND || op == OP_OR; };
  // The first step of the value or of a group must take its operand (OP_ASSIGN), as the
  // compiler writes it; the first step of the value takes it whatever its operator says when it
  // is not a group.
  bool first = true;
  for (u32 i = 0; i < count; ++i) {
    const ScriptPlanStep& step = fused->steps[i];
    const bool starts = first;
    first = step.kind == SCRIPT_STEP_OPEN;
    const u32 op = i == 0 && step.kind != SCRIPT_STEP_OPEN ? OP_ASSIGN : step.op;
    if (starts && (op != OP_ASSIGN || step.kind == SCRIPT_STEP_CLOSE)) return;
    if (step.kind == SCRIPT_STEP_OPEN) {
      if (open == SCRIPT_PLAN_GROUPS_MAX || (step.op != OP_ASSIGN && !applies(step.op))) return;
      opens[open++] = step.op;
      // A group that is taken as it is needs nothing set aside.
      if (step.op != OP_ASSIGN) out[n++] = ScriptUlongStep{SCRIPT_ULONG_OPEN, 0, 0};
    } else if (step.kind == SCRIPT_STEP_CLOSE) {
      if (open == 0) return;
      const u32 applied = opens[--open];
      if (applied != OP_ASSIGN) {
        out[n++] = ScriptUlongStep{static_cast<u8>(SCRIPT_ULONG_CLOSE + applied - OP_MUL), 0, 0};
      }
      if (logical(applied)) floats = false;
    } else {
      const bool literal = step.kind == SCRIPT_STEP_LITERAL;
      if (literal && step.type != SCRIPT_ULONG && step.type != SCRIPT_FLOAT) return;
      if (!literal && step.kind != SCRIPT_STEP_SLOT) return;
      const u8 type = literal ? step.type : 0;
      if (literal) {
        ulongs = ulongs && step.type == SCRIPT_ULONG;
        floats = floats && step.type == SCRIPT_FLOAT;
      }
      if (op == OP_ASSIGN) {
        out[n++] = ScriptUlongStep{literal ? SCRIPT_ULONG_LOAD_LITERAL : SCRIPT_ULONG_LOAD_SLOT, type, step.value};
      } else if (applies(op)) {
        const u8 base = literal ? SCRIPT_ULONG_APPLY_LITERAL : SCRIPT_ULONG_APPLY_SLOT;
        out[n++] = ScriptUlongStep{static_cast<u8>(base + op - OP_MUL), type, step.value};
        if (logical(op)) floats = false;
      } else {
        return;
      }
    }
  }
  // (The first step decoded is a LOAD: a group taken as it is sets nothing aside.)
  if (open != 0 || n == 0 || out[0].code > SCRIPT_ULONG_LOAD_LITERAL) return;
  n = FoldRemainders(out, n);
  // (Operands of both types keep the statement's order: their conversions tell it.)
  if (!ulongs && !floats) {
    fused->mixedCount = n;
    fused->mixedLead = static_cast<u8>(MixedLead(out, n));
    return;
  }
  n = SwapGroupFirst(out, n);
  if (ulongs) fused->ulongCount = n;
  if (floats) fused->floatCount = n;
  DecodeCondition(fused);
}

// A value's decoded ULONG steps taken as a tree, as DecodedValue applies them: an operand (oper
// SCRIPT_CONDITION_ALONE), or oper applied to two nodes.
struct StepNode {
  u8 oper;
  bool literal;
  u32 arg;
  u32 left;
  u32 right;
};
constexpr u32 kStepNodesMax = 2 * SCRIPT_PLAN_STEPS_MAX;

// The tree of the steps (each makes at most two nodes); answers its root, or -1 when a step is
// none DecodedValue applies.
u32 StepTree(const ScriptUlongStep* steps, u32 n, StepNode* nodes) {
  u32 aside[SCRIPT_PLAN_GROUPS_MAX];
  u32 open = 0, count = 0, value = kNone;
  auto node = [&](u8 oper, bool literal, u32 arg, u32 left, u32 right) {
    nodes[count] = StepNode{oper, literal, arg, left, right};
    return count++;
  };
  for (u32 i = 0; i < n; ++i) {
    const u8 code = steps[i].code;
    const u32 arg = steps[i].arg;
    const u8 oper = static_cast<u8>(OP_MUL + (code - SCRIPT_ULONG_APPLY_SLOT) % SCRIPT_ULONG_OPERATORS);
    const bool literal = code == SCRIPT_ULONG_LOAD_LITERAL || code == SCRIPT_ULONG_REMAINDER_LITERAL ||
                         (code >= SCRIPT_ULONG_APPLY_LITERAL && code < SCRIPT_ULONG_CLOSE) ||
                         (code >= SCRIPT_ULONG_APPLY_TO_LITERAL && code < SCRIPT_ULONG_REMAINDER_SLOT);
    if (code <= SCRIPT_ULONG_LOAD_LITERAL) {
      value = node(SCRIPT_CONDITION_ALONE, literal, arg, 0, 0);
    } else if (code == SCRIPT_ULONG_OPEN) {
      if (open == SCRIPT_PLAN_GROUPS_MAX || value == kNone) return kNone;
      aside[open++] = value;
    } else if (value == kNone || code < SCRIPT_ULONG_APPLY_SLOT) {
      return kNone;
    } else if (code < SCRIPT_ULONG_CLOSE) {
      value = node(oper, false, 0, value, node(SCRIPT_CONDITION_ALONE, literal, arg, 0, 0));
    } else if (code < SCRIPT_ULONG_APPLY_TO_SLOT) {
      if (open == 0) return kNone;
      const u32 left = aside[--open];
      value = node(oper, false, 0, left, value);
    } else if (code < SCRIPT_ULONG_REMAINDER_SLOT) {
      value = node(oper, false, 0, node(SCRIPT_CONDITION_ALONE, literal, arg, 0, 0), value);
    } else if (code <= SCRIPT_ULONG_REMAINDER_LITERAL) {
      value = node(OP_MUL + SCRIPT_FAST_REMAINDER, false, 0, value, node(SCRIPT_CONDITION_ALONE, literal, arg, 0, 0));
    } else {
      return kNone;
    }
  }
  return open == 0 ? value : kNone;
}

// Whether a value's operator divides (its right operand must not be zero).
bool Divides(u8 oper) { return oper == OP_DIV || oper == OP_MUL + SCRIPT_FAST_REMAINDER; }

// One side of a term (ScriptConditionTerm) from the node: an operand, or two by an arithmetic
// operator; false for anything else, or a division by a literal zero.
bool TermSide(const StepNode* nodes, u32 k, u32 side, ScriptConditionTerm* term) {
  auto operand = [&](const StepNode& leaf, u32 i) {
    if (leaf.oper != SCRIPT_CONDITION_ALONE) return false;
    term->operands[i] = leaf.arg;
    if (leaf.literal) term->literals = static_cast<u8>(term->literals | (1u << i));
    return true;
  };
  const StepNode& node = nodes[k];
  term->opers[side] = node.oper;
  if (node.oper == SCRIPT_CONDITION_ALONE) return operand(node, 2 * side);
  const StepNode& right = nodes[node.right];
  if ((node.oper < OP_MUL || node.oper > OP_SUB) && !Divides(node.oper)) return false;
  if (Divides(node.oper) && right.literal && right.arg == 0) return false;
  return operand(nodes[node.left], 2 * side) && operand(right, 2 * side + 1);
}

// A term of a comparison or of a value taken as true when not zero ("value != 0"); false when
// it is neither. *holds: the orders of its values it holds for (bit SCRIPT_CONDITION_*).
bool ConditionTerm(const StepNode* nodes, u32 k, ScriptConditionTerm* term, u8* holds) {
  constexpr u8 kGreater = 1u << SCRIPT_CONDITION_GREATER, kEqual = 1u << SCRIPT_CONDITION_EQUAL,
               kLess = 1u << SCRIPT_CONDITION_LESS;
  static constexpr u8 kHolds[] = {kEqual,         kGreater | kLess, kLess,
                                  kLess | kEqual, kGreater,         kGreater | kEqual};  // OP_EQ to OP_GE
  *term = ScriptConditionTerm{};
  const StepNode& node = nodes[k];
  bool found;
  if (node.oper < OP_EQ || node.oper > OP_GE) {
    *holds = kHolds[OP_NE - OP_EQ];
    term->opers[1] = SCRIPT_CONDITION_ALONE;
    term->literals = 4;
    found = TermSide(nodes, k, 0, term);
  } else {
    *holds = kHolds[node.oper - OP_EQ];
    found = TermSide(nodes, node.left, 0, term) && TermSide(nodes, node.right, 1, term);
  }
  const bool alone = term->opers[0] == SCRIPT_CONDITION_ALONE && term->opers[1] == SCRIPT_CONDITION_ALONE;
  const u8 literals = term->literals & 5u;
  term->shape = !alone            ? SCRIPT_CONDITION_ANY
                : literals == 0u ? SCRIPT_CONDITION_SLOTS
                : literals == 4u ? SCRIPT_CONDITION_SLOT_LITERAL
                                 : SCRIPT_CONDITION_ANY;
  return found;
}

// The terms of the value at node k added to the condition in order (firstTerm: each node's
// first term, holds: each term's orders it holds for); false when it is not terms joined by "&&"
// and "||".
bool ConditionTerms(const StepNode* nodes, u32 k, ScriptCondition* condition, u32* firstTerm, u8* holds) {
  const StepNode& node = nodes[k];
  if (node.oper == OP_AND || node.oper == OP_OR) {
    if (!ConditionTerms(nodes, node.left, condition, firstTerm, holds) ||
        !ConditionTerms(nodes, node.right, condition, firstTerm, holds)) {
      return false;
    }
    firstTerm[k] = firstTerm[node.left];
    return true;
  }
  if (condition->count == SCRIPT_CONDITION_TERMS_MAX) return false;
  firstTerm[k] = condition->count;
  const u32 t = condition->count++;
  return ConditionTerm(nodes, k, &condition->terms[t], &holds[t]);
}

// Where each term of the value at node k leads, the value being known true at whenTrue and
// false at whenFalse (a term, or the value itself).
void LinkTerms(const StepNode* nodes, u32 k, u8 whenTrue, u8 whenFalse, const u32* firstTerm, const u8* holds,
               ScriptCondition* condition) {
  const StepNode& node = nodes[k];
  if (node.oper == OP_AND || node.oper == OP_OR) {
    const u8 right = static_cast<u8>(firstTerm[node.right]);
    const bool both = node.oper == OP_AND;
    LinkTerms(nodes, node.left, both ? right : whenTrue, both ? whenFalse : right, firstTerm, holds, condition);
    LinkTerms(nodes, node.right, whenTrue, whenFalse, firstTerm, holds, condition);
    return;
  }
  const u32 t = firstTerm[k];
  for (u32 order = 0; order < 3; ++order) {
    condition->terms[t].next[order] = (holds[t] >> order) & 1u ? whenTrue : whenFalse;
  }
}

// The condition's checks: each slot its terms read (a divisor apart), in the order they are
// first read, and where each term's checks left start (from the first when a term may be
// reached past another); false when they are more than it holds.
bool ConditionChecks(ScriptCondition* condition) {
  bool inOrder = true;
  for (u32 t = 0; t < condition->count; ++t) {
    ScriptConditionTerm& term = condition->terms[t];
    for (u32 i = 0; i < 4; ++i) {
      const u8 oper = term.opers[i / 2];
      const bool divisor = i % 2 == 1 && Divides(oper);
      if ((i % 2 == 1 && oper == SCRIPT_CONDITION_ALONE) || (term.literals & (1u << i))) continue;
      u32 c = 0;
      while (c < condition->checkCount &&
             (condition->checks[c] != term.operands[i] || ((condition->divisors >> c) & 1u) != divisor)) {
        ++c;
      }
      if (c < condition->checkCount) continue;
      if (c == SCRIPT_CONDITION_CHECKS_MAX) return false;
      condition->checks[condition->checkCount++] = term.operands[i];
      if (divisor) condition->divisors |= 1u << c;
    }
    term.checkFrom = static_cast<u8>(condition->checkCount);
    for (const u8 next : term.next) inOrder = inOrder && (next == t + 1 || next >= SCRIPT_CONDITION_FALSE);
  }
  if (!inOrder) {
    for (u32 t = 0; t < condition->count; ++t) condition->terms[t].checkFrom = 0;
  }
  return true;
}

// The condition form of a fused value's decoded ULONG steps (ScriptPlanFused::condition), when
// the value is "&&" or "||" (its value 1 or 0) of terms. (A single comparison's steps, or three
// steps, are as short as its terms.)
void DecodeCondition(ScriptPlanFused* fused) {
  ScriptCondition& condition = fused->condition;
  condition = ScriptCondition{};
  StepNode nodes[kStepNodesMax];
  if (fused->ulongCount <= 3) return;
  const u32 root = StepTree(fused->ulongs, fused->ulongCount, nodes);
  if (root == kNone || (nodes[root].oper != OP_AND && nodes[root].oper != OP_OR)) return;
  u32 firstTerm[kStepNodesMax];
  u8 holds[SCRIPT_CONDITION_TERMS_MAX];
  if (!ConditionTerms(nodes, root, &condition, firstTerm, holds)) {
    condition = ScriptCondition{};
    return;
  }
  LinkTerms(nodes, root, SCRIPT_CONDITION_TRUE, SCRIPT_CONDITION_FALSE, firstTerm, holds, &condition);
  if (!ConditionChecks(&condition)) condition = ScriptCondition{};
}

// Decodes the values of the plan's fused statements that compute one.
void DecodePlanValues(ScriptBlockPlan* plan) {
  for (u32 i = 0; i < plan->code.count; ++i) {
    const ScriptInstruction& in = plan->code.items[i];
    const bool computes = in.opcode == SCRIPT_PLAN_SET || in.opcode == SCRIPT_PLAN_TEST ||
                          in.opcode == SCRIPT_PLAN_PUSH || in.opcode == SCRIPT_PLAN_RESULT ||
                          in.opcode == SCRIPT_PLAN_RETURN;
    if (computes && in.a < plan->fused.count) DecodeUlongs(&plan->fused.items[in.a]);
  }
}

// How many call slots of the function of that name, from its result on, are the top slots of
// the table in value order (0: not known so).
u32 SlotsOnTopOf(const char* name, const ScriptArray<PlanSlot>& slots) {
  if (slots.count == 0) return 0;
  // The top slot is the last value's: its number + 1 values, numbered from 0 upward.
  ScriptVariable* last = slots.items[slots.count - 1].variable;
  if (!last || !(last->flags & SCRIPT_VAR_CALL)) return 0;
  if (last->callParsed == 0) ScriptParseCallSlot(last);
  if (last->callParsed != 1 || last->callNumber >= slots.count) return 0;
  const u32 count = last->callNumber + 1;
  for (u32 i = 0; i < count; ++i) {
    const PlanSlot& slot = slots.items[slots.count - count + i];
    if (!slot.known || !slot.plain || !slot.variable || !(slot.variable->flags & SCRIPT_VAR_CALL) ||
        !ScriptIsCallSlot(slot.variable, name, i)) {
      return 0;
    }
  }
  return count;
}

// How many of a script call's slots, from its result on, are the top slots of the table in
// value order (the plan's copy of the call carries it in b; 0 when unknown): the called body
// binds them by position. The function the call reaches by name has the record's name.
u32 CallSlotsOnTop(const ScriptFunctionRecord* function, const ScriptArray<PlanSlot>& slots, u32 position) {
  if (position >= function->functions.count) return 0;
  return SlotsOnTopOf(function->functions.items[position]->name, slots);
}

// The same for a host call, of the function at position a of the instance's top-level list.
u32 HostSlotsOnTop(const ScriptFunctionRecord* function, const ScriptArray<PlanSlot>& slots, u32 position) {
  const ScriptFunctionRecord* root = function->instance ? &function->instance->root : nullptr;
  if (!root || position >= root->functions.count) return 0;
  return SlotsOnTopOf(root->functions.items[position]->name, slots);
}

// Where a script call's slots lie when CallSlotsOnTop cannot tell (ScriptCallMap): searched from
// the top as the handlers search, down to the first result slot of the call's function, every
// slot on the way known and plain. No map when the result slot is not reached so.
ScriptCallMap CallSlotMap(const ScriptFunctionRecord* function, const ScriptArray<PlanSlot>& slots, u32 position) {
  ScriptCallMap map{};
  if (position >= function->functions.count) return map;
  const char* name = function->functions.items[position]->name;
  u32 found = 0;  // a bit for each number found
  for (u32 up = 1; up <= slots.count && up <= 0xFF; ++up) {
    const PlanSlot& slot = slots.items[slots.count - up];
    if (!slot.known || !slot.plain) return ScriptCallMap{};
    ScriptVariable* v = slot.variable;
    if (!v || !(v->flags & SCRIPT_VAR_CALL)) continue;
    if (v->callParsed == 0) ScriptParseCallSlot(v);
    const u32 number = v->callNumber;
    if (v->callParsed != 1 || number >= SCRIPT_CALL_MAP_MAX || (found & (1u << number)) ||
        !ScriptIsCallSlot(v, name, number)) {
      continue;
    }
    found |= 1u << number;
    map.fromTop[number] = static_cast<u8>(up);
    if (number != 0) continue;
    // (A number first found deeper than the result is left to the search.)
    while (map.count < SCRIPT_CALL_MAP_MAX && (found & (1u << map.count))) ++map.count;
    map.slots = slots.count;
    return map;
  }
  return ScriptCallMap{};
}

// A declaration at k that pushes a plain local, followed by the assignment of a value on numbers
// to it ("var x = e;"): the value's record appended to the plan as a PUSH of the local's slot
// holding it, *end the instruction after the assignment. The value must not read the local's
// own slot, which the PUSH has not pushed yet. false (plan and slots unchanged) otherwise.
bool MatchDeclared(const ScriptFunctionRecord* function, ScriptArray<PlanSlot>& slots, ScriptBlockPlan* plan,
                   const ScriptInstruction* code, u32 n, u32 k, u32* end) {
  const Matcher before{function, function->enclosing != nullptr, slots, code, n};
  const u32 position = slots.count;
  ScriptVariable* variable = before.PlainPush(k) ? before.Pushed(k, position) : nullptr;
  if (!variable || !Follow(function, slots, code[k])) return false;
  const Matcher after{function, true, slots, code, n};
  u32 opcode = 0;
  bool ok = after.Match(k + 1, plan, &opcode, end);
  if (ok) {
    ScriptPlanFused& fused = plan->fused.items[plan->fused.count - 1];
    ok = opcode == SCRIPT_PLAN_SET && fused.target == position && fused.assign == OP_ASSIGN;
    for (u32 i = 0; ok && i < fused.count; ++i) {
      ok = fused.steps[i].kind != SCRIPT_STEP_SLOT || fused.steps[i].value != position;
    }
    if (ok) {
      fused.target = kNone;
      fused.temp = variable;
    } else {
      --plan->fused.count;
    }
  }
  // (The caller follows the instructions again.)
  --slots.count;
  return ok;
}

// Replaces the statements of the plan's code that have the fused shape by one instruction each
// (mapped to the statement's first instruction); false when memory runs out.
bool Fuse(const ScriptFunctionRecord* function, const ScriptBlock* block, ScriptBlockPlan* plan, u32* fusedCount) {
  ScriptArray<PlanSlot> slots;
  ScriptArray<ScriptInstruction> code;
  ScriptArray<u32> pcs;
  bool ok = slots.Reserve(block->entryCount + 1);
  for (u32 i = 0; ok && i < block->entryCount; ++i) ok = slots.Push(PlanSlot{false, false, nullptr});
  for (u32 i = 0; ok && i < plan->checkSlots.count; ++i) {
    slots.items[plan->checkSlots.items[i]] = PlanSlot{true, true, plan->checkVars.items[i]};
  }
  const u32 n = plan->code.count;
  u32 k = 0;
  while (ok && k < n) {
    const Matcher matcher{function, function->enclosing != nullptr, slots, plan->code.items, n};
    u32 opcode = 0, end = 0;
    if ((opcode = SCRIPT_PLAN_RETURN, matcher.MatchReturn(k, plan, &end)) || matcher.Match(k, plan, &opcode, &end) ||
        (opcode = SCRIPT_PLAN_RESULT, matcher.MatchResult(k, plan, &end))) {
      ok = code.Push(ScriptInstruction{opcode, plan->fused.count - 1, 0, plan->code.items[k].line}) &&
           pcs.Push(plan->pcs.items[k]);
      ++*fusedCount;
    } else if (matcher.nested && matcher.Temporary(k, slots.count) && matcher.Is(k + 1, OP_REF, slots.count)) {
      // A temporary that refers to another slot.
      end = k + 2;
      ok = code.Push(ScriptInstruction{SCRIPT_PLAN_REFERENCE, 0, plan->code.items[k + 1].b, plan->code.items[k].line}) &&
           pcs.Push(plan->pcs.items[k]);
      ++*fusedCount;
    } else if (MatchDeclared(function, slots, plan, plan->code.items, n, k, &end)) {
      ok = code.Push(ScriptInstruction{SCRIPT_PLAN_PUSH, plan->fused.count - 1, 0, plan->code.items[k].line}) &&
           pcs.Push(plan->pcs.items[k]);
      ++*fusedCount;
    } else if (matcher.PlainPush(k) && k + 1 < n && plan->code.items[k + 1].opcode == OP_BIND &&
               plan->code.items[k + 1].a == slots.count) {
      // Declarations of the result and parameters, each followed by its binding.
      ScriptPlanFused fused{0, kNone, nullptr, {}, 0, 0, 0, false};
      const u32 first = k;
      while (ok && k + 1 < n && fused.count < SCRIPT_PLAN_STEPS_MAX) {
        const Matcher next{function, true, slots, plan->code.items, n};
        const ScriptInstruction& bind = plan->code.items[k + 1];
        if (!next.PlainPush(k) || bind.opcode != OP_BIND || bind.a != slots.count) break;
        fused.steps[fused.count++] = ScriptPlanStep{bind.b, 0, 0, plan->code.items[k].a};
        ok = Follow(function, slots, plan->code.items[k]);
        k += 2;
      }
      ok = ok && plan->fused.Push(fused) &&
           code.Push(ScriptInstruction{SCRIPT_PLAN_PARAMETERS, plan->fused.count - 1, 0, plan->code.items[first].line}) &&
           pcs.Push(plan->pcs.items[first]);
      ++*fusedCount;
      continue;
    } else if (matcher.PlainPush(k)) {
      // A run of declarations that push (up to the first that begins a fused statement).
      ScriptPlanFused fused{0, kNone, nullptr, {}, 0, 0, 0, false};
      const u32 first = k;
      while (ok && k < n && fused.count < SCRIPT_PLAN_STEPS_MAX) {
        const Matcher next{function, true, slots, plan->code.items, n};
        u32 ignored = 0;
        if (!next.PlainPush(k)) break;
        if (k > first && (next.Match(k, plan, &ignored, &ignored) || next.MatchResult(k, plan, &ignored))) {
          --plan->fused.count;
          break;
        }
        fused.steps[fused.count++] = ScriptPlanStep{OP_DECLARE, 0, 0, plan->code.items[k].a};
        ok = Follow(function, slots, plan->code.items[k]);
        ++k;
      }
      if (ok && fused.count > 1) {
        ok = plan->fused.Push(fused) &&
             code.Push(ScriptInstruction{SCRIPT_PLAN_SLOTS, plan->fused.count - 1, 0, plan->code.items[first].line}) &&
             pcs.Push(plan->pcs.items[first]);
        ++*fusedCount;
      } else if (ok) {
        ok = code.Push(plan->code.items[first]) && pcs.Push(plan->pcs.items[first]);
      }
      continue;
    } else {
      end = k + 1;
      ScriptInstruction in = plan->code.items[k];
      if (in.opcode == OP_CALLSCRIPT) {
        in.b = CallSlotsOnTop(function, slots, in.a);
        ok = plan->callMaps.Push(in.b == 0 ? CallSlotMap(function, slots, in.a) : ScriptCallMap{});
      } else if (in.opcode == OP_CALLHOST) {
        ok = plan->hostSlots.Push(HostSlotsOnTop(function, slots, in.a));
      }
      ok = ok && code.Push(in) && pcs.Push(plan->pcs.items[k]);
    }
    for (; ok && k < end; ++k) ok = Follow(function, slots, plan->code.items[k]);
  }
  if (ok && plan->pcs.count > n) ok = pcs.Push(plan->pcs.items[n]);
  slots.Free();
  if (!ok) {
    code.Free();
    pcs.Free();
    return false;
  }
  plan->code.Free();
  plan->pcs.Free();
  plan->code = code;
  plan->pcs = pcs;
  DecodePlanValues(plan);
  // A resume point goes on at the first instruction of the plan at or after its block pc (the
  // ones between do nothing).
  for (u32 i = 0; i < plan->resumes.count; ++i) {
    ScriptPlanResume& resume = plan->resumes.items[i];
    const ScriptArray<u32>& positions = plan->pcs;
    u32 at = 0;
    while (at < positions.count && positions.items[at] < resume.pc) ++at;
    resume.at = at < positions.count ? at : kNone;
  }
  return true;
}

}  // namespace

ScriptBlockPlan* ScriptBuildPlan(ScriptFunctionRecord* function, ScriptBlock* block, const ScriptSlotTable* table) {
  if (block->planState == 1 && block->plan->sourceCount == block->code.count) return block->plan;
  if (block->planState == 2 || table->slots.count != block->entryCount) return nullptr;
  ScriptFreeBlockPlan(block);
  auto* plan = static_cast<ScriptBlockPlan*>(UTILS_CALLOC(1, sizeof(ScriptBlockPlan)));
  if (!plan) return nullptr;  // tried again on the next run
  block->plan = plan;
  plan->sourceCount = block->code.count;
  u32 dropped = 0, fused = 0;
  if (!DropDeclarations(function, block, plan, &dropped) || !Fuse(function, block, plan, &fused) ||
      dropped + fused == 0) {
    ScriptFreeBlockPlan(block);
    block->planState = 2;
    return nullptr;
  }
  plan->closed = plan->pcs.count > plan->code.count;
  for (u32 i = 0; i < plan->code.count; ++i) {
    const ScriptInstruction& in = plan->code.items[i];
    // A script call's body has a table of its own and writes only the call's result slot, and a
    // block entered keeps the slots below its own when entriesKeepTable: a turn that comes back
    // into the plan after them finds the slots below as it left them.
    if (in.opcode == OP_CALLHOST || (in.opcode == OP_ENTER && !plan->entriesKeepTable) ||
        (in.opcode == OP_REF && in.a < block->entryCount)) {
      plan->closed = false;
    }
  }
  block->planState = 1;
  return plan;
}

// ---- Flat plans ----------------------------------------------------------------------------------

namespace {

// The steps of the run budget an entry into the block, or a turn of a loop, takes.
u32 EntrySteps(const ScriptBlock* block) { return 1 + block->code.count / SCRIPT_STEP_INSTRUCTIONS; }
u32 AddSteps(u32 a, u32 b) { return a + b < a ? kNone : a + b; }
bool IsLoopBlock(const ScriptBlock* block) {
  return block->kind == SCRIPT_BLOCK_FOR || block->kind == SCRIPT_BLOCK_WHILE;
}
bool EndsIfChain(const ScriptBlock* block) {
  return block->kind == SCRIPT_BLOCK_IF || block->kind == SCRIPT_BLOCK_ELSE_IF;
}
bool IsElseBlock(const ScriptBlock* block) {
  return block->kind == SCRIPT_BLOCK_ELSE_IF || block->kind == SCRIPT_BLOCK_ELSE;
}

// The function's code laid out flat, with each instruction's block pc and flat block.
struct FlatSource {
  ScriptArray<ScriptInstruction> code;
  ScriptArray<u32> pcs;
  ScriptArray<u32> owners;

  bool Emit(const ScriptInstruction& in, u32 pc, u32 owner) {
    return code.Push(in) && pcs.Push(pc) && owners.Push(owner);
  }
  void Free() {
    code.Free();
    pcs.Free();
    owners.Free();
  }
};

// Lays the body out with every block it enters in place of the entry, between its markers (b:
// the block's entry count while the plan is built), and lists the blocks in plan->blocks.
// false when a block is entered twice, blocks nest deeper than SCRIPT_FLAT_NEST_MAX, the code
// jumps, or memory runs out.
bool LayOut(ScriptFunctionRecord* function, ScriptBlockPlan* plan, FlatSource* out) {
  struct Open {
    u32 flat;
    u32 pc;
    u32 line;  // of the entry
  };
  Open open[SCRIPT_FLAT_NEST_MAX + 1];
  u32 depth = 0;
  ScriptArray<u8> entered;
  bool ok = entered.Reserve(function->blocks.count + 1);
  for (u32 i = 0; ok && i < function->blocks.count; ++i) entered.items[i] = 0;
  ok = ok && plan->blocks.Push(ScriptFlatBlock{&function->body, kNone, 0, kNone, kNone, kNone, kNone, kNone});
  open[0] = Open{0, 0, 0};
  while (ok) {
    Open& top = open[depth];
    const ScriptBlock* block = plan->blocks.items[top.flat].block;
    if (top.pc == block->code.count) {
      if (depth == 0) break;
      ok = out->Emit(ScriptInstruction{SCRIPT_PLAN_END, top.flat, block->entryCount, top.line}, block->code.count,
                     top.flat);
      --depth;
      continue;
    }
    const u32 pc = top.pc++;
    const ScriptInstruction& in = block->code.items[pc];
    if (in.opcode == OP_JUMPZERO) {
      ok = false;
    } else if (in.opcode != OP_ENTER) {
      ok = out->Emit(in, pc, top.flat);
    } else if (in.b >= function->blocks.count || entered.items[in.b] || depth == SCRIPT_FLAT_NEST_MAX) {
      ok = false;
    } else {
      entered.items[in.b] = 1;
      ScriptBlock* child = function->blocks.items[in.b];
      const u32 index = plan->blocks.count;
      ok = plan->blocks.Push(ScriptFlatBlock{child, top.flat, depth + 1, kNone, kNone, kNone, kNone, kNone}) &&
           out->Emit(ScriptInstruction{SCRIPT_PLAN_ENTER, index, child->entryCount, in.line}, pc, top.flat);
      if (depth + 1 > plan->maxNest) plan->maxNest = depth + 1;
      open[++depth] = Open{index, 0, in.line};
    }
  }
  entered.Free();
  return ok;
}

// The moves of the flat plan: where each marker leads and what it costs, and how each block is
// left (ScriptFlatBlock, ScriptFlatMove). Worked out from the end of the code back, so that a
// move through many blocks' ends and else blocks costs no more to find than one.
bool PlanMoves(ScriptBlockPlan* plan) {
  const u32 n = plan->code.count;
  ScriptInstruction* code = plan->code.items;
  ScriptFlatBlock* blocks = plan->blocks.items;
  for (u32 k = 0; k < n; ++k) {
    if (code[k].opcode == SCRIPT_PLAN_ENTER) blocks[code[k].a].enterAt = k;
    if (code[k].opcode == SCRIPT_PLAN_END) blocks[code[k].a].endAt = k;
  }
  // from[k]: the move from position k on through the markers there; skip[k]: k past the else
  // blocks entered there.
  ScriptArray<ScriptFlatMove> from;
  ScriptArray<u32> skip;
  bool ok = from.Reserve(n + 1) && skip.Reserve(n + 1);
  for (u32 k = n + 1; ok && k-- > 0;) {
    skip.items[k] = k;
    from.items[k] = ScriptFlatMove{0, kNone, k, blocks[plan->owners.items[k]].nest};
    if (k == n) continue;
    const ScriptInstruction& in = code[k];
    if (in.opcode == SCRIPT_PLAN_ENTER) {
      const ScriptFlatBlock& entered = blocks[in.a];
      if (IsElseBlock(entered.block)) skip.items[k] = skip.items[entered.endAt + 1];
      const ScriptFlatMove& next = from.items[k + 1];
      from.items[k] = ScriptFlatMove{AddSteps(EntrySteps(entered.block), next.steps), next.cutTo, next.target,
                                     entered.nest > next.deepest ? entered.nest : next.deepest};
    } else if (in.opcode == SCRIPT_PLAN_END) {
      const ScriptFlatBlock& ended = blocks[in.a];
      const u32 entry = ended.block->entryCount;
      if (IsLoopBlock(ended.block)) {
        from.items[k] = ScriptFlatMove{EntrySteps(ended.block), entry, ended.enterAt + 1, ended.nest};
      } else {
        const ScriptFlatMove& next = from.items[EndsIfChain(ended.block) ? skip.items[k + 1] : k + 1];
        from.items[k] =
            ScriptFlatMove{AddSteps(1, next.steps), entry < next.cutTo ? entry : next.cutTo, next.target, next.deepest};
      }
    }
  }
  for (u32 b = 1; ok && b < plan->blocks.count; ++b) {
    ScriptFlatBlock& block = blocks[b];
    block.after = block.endAt + 1;
    block.done = skip.items[block.after];
    const ScriptFlatMove& next = from.items[block.after];
    const u32 entry = block.block->entryCount;
    block.leave = plan->moves.count;
    ok = plan->moves.Push(
        ScriptFlatMove{AddSteps(1, next.steps), entry < next.cutTo ? entry : next.cutTo, next.target, next.deepest});
  }
  // A condition that is false leaves its block by the block's move, without a dispatch of its own.
  for (u32 k = 0; ok && k < n; ++k) {
    const u32 owner = plan->owners.items[k];
    if (code[k].opcode == SCRIPT_PLAN_TEST && owner != 0 && owner < plan->blocks.count) {
      plan->fused.items[code[k].a].leave = plan->moves.items[blocks[owner].leave];
    }
  }
  for (u32 k = 0; ok && k < n; ++k) {
    if (code[k].opcode != SCRIPT_PLAN_ENTER && code[k].opcode != SCRIPT_PLAN_END) continue;
    code[k].b = plan->moves.count;
    ok = plan->moves.Push(from.items[k]);
    // The statement before the marker takes its move itself, without a dispatch of its own.
    if (ok && k > 0 && (code[k - 1].opcode == SCRIPT_PLAN_SET || code[k - 1].opcode == SCRIPT_PLAN_TEST)) {
      plan->fused.items[code[k - 1].a].then = from.items[k];
    }
  }
  from.Free();
  skip.Free();
  return ok;
}

// A fused statement's fast form: a value of one operand (a slot read as it is), or of two ULONG
// operands (the first a slot) with the operator folded in, a compound assignment of one operand
// as the same value of the target and the operand; else the statement's own steps. The
// temporary a PUSH or a TEST pushes is named by its index among the function's variables.
ScriptFastOp FastValue(const ScriptFunctionRecord* function, const ScriptInstruction& in, const ScriptPlanFused& fused,
                       ScriptFastOp op) {
  const bool set = in.opcode == SCRIPT_PLAN_SET, push = in.opcode == SCRIPT_PLAN_PUSH;
  op.fused = in.a;
  op.target = fused.target;
  if (!set) {
    const ScriptVariable* temp = fused.temp;
    if ((push && !temp) ||
        (temp && (temp->index >= function->variables.count || function->variables.items[temp->index] != temp))) {
      return op;
    }
    op.keeps = temp != nullptr;
    op.target = temp ? temp->index : kNone;
  }
  op.code = set ? SCRIPT_FAST_SET : push ? SCRIPT_FAST_PUSH : SCRIPT_FAST_TEST;
  if (fused.then.target != kNone) op.next = fused.then;
  if (!set && !push) op.leave = fused.leave;
  const ScriptUlongStep* steps = fused.ulongs;
  const u32 count = fused.ulongCount ? fused.ulongCount : fused.floatCount;
  u8 operand;
  if (fused.assign == OP_ASSIGN && count == 1 && steps[0].code == SCRIPT_ULONG_LOAD_SLOT && fused.steps[0].kind == SCRIPT_STEP_SLOT) {
    if (set || push) op.code = set ? SCRIPT_FAST_SET_COPY : SCRIPT_FAST_PUSH_COPY;
    op.a = steps[0].arg;
    return op;
  }
  // (Decoded for FLOATs alone: a literal is a FLOAT.)
  const bool floats = fused.ulongCount == 0 && fused.floatCount != 0;
  if (floats && (!set || fused.assign == OP_ASSIGN)) {
    op.code = set ? SCRIPT_FAST_SET_FLOAT : push ? SCRIPT_FAST_PUSH_FLOAT : SCRIPT_FAST_TEST_FLOAT;
  }
  if (set && fused.assign != OP_ASSIGN && count == 1) {
    // target (op)= operand
    op.a = fused.target;
    op.b = steps[0].arg;
    operand = steps[0].code == SCRIPT_ULONG_LOAD_SLOT ? SCRIPT_ULONG_APPLY_SLOT : SCRIPT_ULONG_APPLY_LITERAL;
    operand = static_cast<u8>(operand + fused.assign - OP_MUL);
  } else if (fused.assign == OP_ASSIGN && count == 2 && steps[0].code == SCRIPT_ULONG_LOAD_SLOT &&
             ((steps[1].code >= SCRIPT_ULONG_APPLY_SLOT && steps[1].code < SCRIPT_ULONG_CLOSE) ||
              steps[1].code == SCRIPT_ULONG_REMAINDER_SLOT || steps[1].code == SCRIPT_ULONG_REMAINDER_LITERAL)) {
    op.a = steps[0].arg;
    op.b = steps[1].arg;
    operand = steps[1].code;
  } else {
    return op;
  }
  const bool slot = operand < SCRIPT_ULONG_APPLY_LITERAL || operand == SCRIPT_ULONG_REMAINDER_SLOT;
  const bool remainder = operand == SCRIPT_ULONG_REMAINDER_SLOT || operand == SCRIPT_ULONG_REMAINDER_LITERAL;
  const u8 folded = remainder ? SCRIPT_FAST_REMAINDER
                              : static_cast<u8>(operand - (slot ? SCRIPT_ULONG_APPLY_SLOT : SCRIPT_ULONG_APPLY_LITERAL));
  op.oper = static_cast<u8>(OP_MUL + folded);
  if (floats) {
    // (A remainder on FLOATs is the decoded steps'.)
    if (remainder) return op;
    op.code = set    ? (slot ? SCRIPT_FAST_FLOAT_SET_SLOT : SCRIPT_FAST_FLOAT_SET_LITERAL)
              : push ? (slot ? SCRIPT_FAST_FLOAT_PUSH_SLOT : SCRIPT_FAST_FLOAT_PUSH_LITERAL)
                     : (slot ? SCRIPT_FAST_FLOAT_TEST_SLOT : SCRIPT_FAST_FLOAT_TEST_LITERAL);
    return op;
  }
  const u8 base = set    ? (slot ? SCRIPT_FAST_SET_SLOT : SCRIPT_FAST_SET_LITERAL)
                  : push ? (slot ? SCRIPT_FAST_PUSH_SLOT : SCRIPT_FAST_PUSH_LITERAL)
                         : (slot ? SCRIPT_FAST_TEST_SLOT : SCRIPT_FAST_TEST_LITERAL);
  op.code = static_cast<u8>(base + folded);
  return op;
}

// A ULONG slot stepped by a literal whose move leads to the test of that slot against another
// operand (a loop's step, then its condition) becomes one STEP (ScriptFastOp); one whose move
// leads to the test of any value decoded for ULONGs, a STEP_VALUE.
void FuseStep(const ScriptFastOp* ops, u32 n, const ScriptArray<ScriptPlanFused>& records, ScriptFastOp* op) {
  const u8 add = SCRIPT_FAST_SET_LITERAL + OP_ADD - OP_MUL, sub = SCRIPT_FAST_SET_LITERAL + OP_SUB - OP_MUL;
  if ((op->code != add && op->code != sub) || op->a != op->target || op->next.target >= n) return;
  const ScriptFastOp& test = ops[op->next.target];
  const bool slot = test.code >= SCRIPT_FAST_TEST_SLOT + OP_EQ - OP_MUL && test.code <= SCRIPT_FAST_TEST_SLOT + OP_GE - OP_MUL;
  const bool literal =
      test.code >= SCRIPT_FAST_TEST_LITERAL + OP_EQ - OP_MUL && test.code <= SCRIPT_FAST_TEST_LITERAL + OP_GE - OP_MUL;
  const bool decoded = test.code == SCRIPT_FAST_TEST && test.fused < records.count && records.items[test.fused].ulongCount;
  if (!decoded && ((!slot && !literal) || test.a != op->a)) return;
  // Stepping down by b is stepping up by its two's complement (the ULONG sum wraps alike).
  if (op->code == sub) op->b = 0u - op->b;
  if (decoded) {
    op->code = SCRIPT_FAST_STEP_VALUE;
    return;
  }
  const u8 comparison = static_cast<u8>(test.code - (slot ? SCRIPT_FAST_TEST_SLOT : SCRIPT_FAST_TEST_LITERAL) -
                                        (OP_EQ - OP_MUL));
  op->code = static_cast<u8>((slot ? SCRIPT_FAST_STEP_SLOT : SCRIPT_FAST_STEP_LITERAL) + comparison);
}

// A decoded operator step of a short value (ScriptFastOp's SHORT forms): its operator (the
// remainder's OP_MUL + SCRIPT_FAST_REMAINDER), whether its operand is a literal and whether it
// goes before the value; false for a step that loads or opens or closes a group.
bool ShortStep(const ScriptUlongStep& step, u8* oper, bool* literal, bool* first) {
  const u8 code = step.code;
  *first = code >= SCRIPT_ULONG_APPLY_TO_SLOT && code < SCRIPT_ULONG_REMAINDER_SLOT;
  if (code == SCRIPT_ULONG_REMAINDER_SLOT || code == SCRIPT_ULONG_REMAINDER_LITERAL) {
    *oper = OP_MUL + SCRIPT_FAST_REMAINDER;
    *literal = code == SCRIPT_ULONG_REMAINDER_LITERAL;
    return true;
  }
  const bool apply = code >= SCRIPT_ULONG_APPLY_SLOT && code < SCRIPT_ULONG_CLOSE;
  if (!apply && !*first) return false;
  const u8 base = *first ? SCRIPT_ULONG_APPLY_TO_SLOT : SCRIPT_ULONG_APPLY_SLOT;
  const u8 k = static_cast<u8>(code - base);
  *literal = k >= SCRIPT_ULONG_OPERATORS;
  *oper = static_cast<u8>(OP_MUL + (*literal ? k - SCRIPT_ULONG_OPERATORS : k));
  return true;
}

// The FLOAT that, as the left operand of oper against a FLOAT, gives what the number literal of
// that type and value gives (ScriptNumberArithmetic converts a ULONG on the left as signed for
// MUL and ADD, unsigned for DIV and SUB); false when there is none exactly (a ULONG compared with
// a FLOAT fails, and a ULONG past 2^24 may not convert exactly).
bool LiteralAsFloat(u8 oper, u8 type, u32 value, u32* bits) {
  if (type == SCRIPT_FLOAT) {
    *bits = value;
    return true;
  }
  if (type != SCRIPT_ULONG || oper < OP_MUL || oper > OP_SUB) return false;
  const f64 exact = oper == OP_MUL || oper == OP_ADD ? static_cast<f64>(static_cast<i32>(value)) : static_cast<f64>(value);
  const f32 single = static_cast<f32>(exact);
  if (static_cast<f64>(single) != exact) return false;
  *bits = ScriptFloatBits(single);
  return true;
}

// A SET (by OP_ASSIGN), PUSH or TEST whose value is three ULONG steps without parentheses, or
// two ULONG steps and a FLOAT literal applied to them, becomes its SHORT form,
// the steps held in the op (then a STEP_VALUE whose condition became one becomes a STEP_SHORT);
// a SET or PUSH of a number literal, its CONSTANT form; of a literal and a slot, the literal
// first, its FROM_LITERAL form; a TEST of a condition of comparisons, TEST_CONDITION. Made
// last: the other fusions and the moves see the SET, PUSH and TEST they know.
void FuseShort(const ScriptArray<ScriptPlanFused>& records, ScriptFastOp* ops, u32 k) {
  ScriptFastOp& op = ops[k];
  const u8 code = op.code;
  // (The FLOAT forms: decoded for FLOATs alone, every literal a FLOAT.)
  const bool set = code == SCRIPT_FAST_SET || code == SCRIPT_FAST_SET_FLOAT;
  const bool push = code == SCRIPT_FAST_PUSH || code == SCRIPT_FAST_PUSH_FLOAT;
  const bool test = code == SCRIPT_FAST_TEST || code == SCRIPT_FAST_TEST_FLOAT;
  if ((!set && !push && !test) || op.fused >= records.count) return;
  const ScriptPlanFused& fused = records.items[op.fused];
  const ScriptUlongStep* steps = fused.ulongs;
  const ScriptPlanStep& literal = fused.steps[0];
  if (!test && fused.count == 1 && literal.kind == SCRIPT_STEP_LITERAL &&
      (literal.type == SCRIPT_ULONG || literal.type == SCRIPT_FLOAT) && (push || fused.assign == OP_ASSIGN)) {
    op.code = set ? SCRIPT_FAST_SET_CONSTANT : SCRIPT_FAST_PUSH_CONSTANT;
    op.a = literal.value;
    op.oper = literal.type;
    return;
  }
  // (The lead steps of a value of both types take ULONG literals only.)
  const bool mixed = fused.mixedCount == 3 && fused.mixedLead == 2 && steps[2].type == SCRIPT_FLOAT &&
                     steps[2].code >= SCRIPT_ULONG_APPLY_LITERAL + OP_MUL - OP_MUL &&
                     steps[2].code <= SCRIPT_ULONG_APPLY_LITERAL + OP_SUB - OP_MUL;
  if (code == SCRIPT_FAST_TEST && fused.condition.count) {
    op.code = SCRIPT_FAST_TEST_CONDITION;
    return;
  }
  const bool floats = fused.ulongCount == 0 && fused.floatCount != 0;
  const u32 count = floats ? fused.floatCount : fused.ulongCount;
  if (set && fused.assign != OP_ASSIGN) return;
  if (!test && count == 2 && steps[0].code == SCRIPT_ULONG_LOAD_LITERAL && steps[1].code >= SCRIPT_ULONG_APPLY_SLOT &&
      steps[1].code < SCRIPT_ULONG_APPLY_LITERAL) {
    op.code = set ? SCRIPT_FAST_SET_FROM_LITERAL : SCRIPT_FAST_PUSH_FROM_LITERAL;
    op.a = steps[0].arg;
    op.oper2 = steps[0].type;
    op.b = steps[1].arg;
    op.oper = static_cast<u8>(OP_MUL + steps[1].code - SCRIPT_ULONG_APPLY_SLOT);
    op.shape = LiteralAsFloat(op.oper, op.oper2, op.a, &op.third) ? SCRIPT_LITERAL_AS_FLOAT : 0;
    return;
  }
  // (On FLOATs, the decoded steps are as short: FLOAT forms keep them.)
  if (floats || (count != 3 && !mixed) || steps[0].code > SCRIPT_ULONG_LOAD_LITERAL) return;
  u8 oper, oper2;
  bool yLiteral, yFirst, zLiteral, zFirst;
  if (!ShortStep(steps[1], &oper, &yLiteral, &yFirst) || !ShortStep(steps[2], &oper2, &zLiteral, &zFirst)) return;
  if (mixed) {
    op.code = set ? SCRIPT_FAST_SET_MIXED : push ? SCRIPT_FAST_PUSH_MIXED : SCRIPT_FAST_TEST_MIXED;
  } else {
    op.code = set ? SCRIPT_FAST_SET_SHORT : push ? SCRIPT_FAST_PUSH_SHORT : SCRIPT_FAST_TEST_SHORT;
  }
  op.a = steps[0].arg;
  op.b = steps[1].arg;
  op.third = steps[2].arg;
  op.oper = oper;
  op.oper2 = oper2;
  op.shape = static_cast<u8>((steps[0].code == SCRIPT_ULONG_LOAD_LITERAL ? SCRIPT_SHORT_X_LITERAL : 0) |
                             (yLiteral ? SCRIPT_SHORT_Y_LITERAL : 0) | (zLiteral ? SCRIPT_SHORT_Z_LITERAL : 0) |
                             (yFirst ? SCRIPT_SHORT_Y_FIRST : 0) | (zFirst ? SCRIPT_SHORT_Z_FIRST : 0) |
                             (mixed ? SCRIPT_SHORT_Z_FLOAT : 0));
}

// A FLOAT form of a literal by an operator FLOATs take (FLOAT_SET_LITERAL, FLOAT_PUSH_LITERAL,
// FLOAT_TEST_LITERAL) becomes the form of that operator. Made last, as FuseShort.
void FoldFloatOperator(ScriptFastOp& op) {
  const u8 code = op.code;
  const u8 base = code == SCRIPT_FAST_FLOAT_SET_LITERAL    ? SCRIPT_FAST_FLOAT_SET_OPERATOR
                  : code == SCRIPT_FAST_FLOAT_PUSH_LITERAL ? SCRIPT_FAST_FLOAT_PUSH_OPERATOR
                  : code == SCRIPT_FAST_FLOAT_TEST_LITERAL ? SCRIPT_FAST_FLOAT_TEST_OPERATOR
                                                           : 0;
  if (base != 0 && op.oper >= OP_MUL && op.oper <= OP_GE) op.code = static_cast<u8>(base + op.oper - OP_MUL);
}

// Whether the op at k is one of a statement's steps that the fast run takes as it comes: no
// move but to the next op.
bool PlainStep(const ScriptFastOp* ops, u32 k, u8 code) {
  const ScriptFlatMove& next = ops[k].next;
  return ops[k].code == code && next.steps == 0 && next.cutTo == kNone && next.target == k + 1 && next.deepest == 0;
}

// Whether the ops from k on are plain steps (PlainStep) of these codes, in this order.
bool PlainSteps(const ScriptFastOp* ops, u32 n, u32 k, std::initializer_list<u8> codes) {
  if (k + codes.size() > n) return false;
  for (const u8 code : codes) {
    if (!PlainStep(ops, k++, code)) return false;
  }
  return true;
}

u32 KnownLength(const ScriptFunctionRecord* function, u32 index);

// A global read into a new temporary (its declaration, the global's and the assignment), then
// combined with a literal by an operator when the next three ops do that, becomes one
// GLOBAL_VALUE at k (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseGlobalValue(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  const u32 at = ops[k].a;
  if (!PlainSteps(ops, n, k, {SCRIPT_FAST_DECLARE, SCRIPT_FAST_GLOBAL, SCRIPT_FAST_ASSIGN}) ||
      ops[k + 1].a != at + 1 || ops[k + 2].a != at || ops[k + 2].b != at + 1) {
    return;
  }
  ScriptFastOp value = ops[k];
  value.code = SCRIPT_FAST_GLOBAL_VALUE;
  value.target = ops[k].b;
  value.b = ops[k + 1].b;
  value.fused = kNone;
  value.third = 0;
  value.next = ops[k + 2].next;
  const ScriptVariable* literal =
      k + 6 <= n && PlainStep(ops, k + 3, SCRIPT_FAST_DECLARE) && ops[k + 3].a == at + 2 &&
              ops[k + 3].b < function->variables.count
          ? function->variables.items[ops[k + 3].b]
          : nullptr;
  if (literal && literal->constType != SCRIPT_UNKNOWN && PlainStep(ops, k + 4, SCRIPT_FAST_OPERATOR) &&
      ops[k + 4].a == at && ops[k + 4].b == at + 2 && PlainStep(ops, k + 5, SCRIPT_FAST_POP) && ops[k + 5].a == 1) {
    value.fused = ops[k + 3].b;
    value.oper = static_cast<u8>(ops[k + 4].target);
    value.next = ops[k + 5].next;
    // (A string literal compared: its length, so that the run compares it in line.)
    if (literal->constType == SCRIPT_STRING && (value.oper == OP_EQ || value.oper == OP_NE)) {
      value.third = KnownLength(function, value.fused);
    }
  } else if (PlainSteps(ops, n, k + 3, {SCRIPT_FAST_GLOBAL, SCRIPT_FAST_OPERATOR, SCRIPT_FAST_LEAVEZERO}) &&
             ops[k + 3].a == at + 2 && ops[k + 3].b < function->variables.count && ops[k + 4].a == at &&
             ops[k + 4].b == at + 2 && ops[k + 5].a == at) {
    // Compared with (or combined with) another global, then tested: one op, the test's move its
    // own (GLOBAL_PAIR_TEST).
    value.code = SCRIPT_FAST_GLOBAL_PAIR_TEST;
    value.fused = ops[k + 3].b;
    value.oper = static_cast<u8>(ops[k + 4].target);
    value.next = ops[k + 5].next;
    value.leave = ops[k + 5].leave;
    ops[k] = value;
    return;
  } else if (k + 4 <= n && PlainStep(ops, k + 3, SCRIPT_FAST_OPERATOR) && ops[k + 3].a == at && ops[k + 3].b < at) {
    // Combined with a slot below the temporary's: a variable's.
    value.keeps = true;
    value.fused = ops[k + 3].b;
    value.oper = static_cast<u8>(ops[k + 3].target);
    value.next = ops[k + 3].next;
  }
  // (A LEAVEZERO goes on to its next op without a move of its own: see DecodeFast.)
  const u32 test = value.next.target;
  if (test < n && ops[test].code == SCRIPT_FAST_LEAVEZERO && ops[test].a == at && ops[test].next.target == test + 1) {
    const bool other = value.fused != kNone && !value.keeps &&
                       function->variables.items[value.fused]->constType != SCRIPT_ULONG;
    value.code = other ? SCRIPT_FAST_GLOBAL_TEST_OTHER : SCRIPT_FAST_GLOBAL_TEST;
    value.leave = ops[test].leave;
  }
  ops[k] = value;
}

// Whether the variable at that index of the function is a string literal.
bool StringLiteral(const ScriptFunctionRecord* function, u32 index) {
  return index < function->variables.count && function->variables.items[index]->constType == SCRIPT_STRING;
}

// 1 + the length of a string literal (StringLiteral) that a comparison reads in line, so that the
// lengths decide first (ScriptFastOp::third); 0 for one that is not.
u32 KnownLength(const ScriptFunctionRecord* function, u32 index) {
  const ScriptVariable* literal = function->variables.items[index];
  if (literal->constValue >= SCRIPT_STEP_BYTES) return 0;
  return 1 + (literal->constString ? literal->constValue : 0);
}

// A string literal assigned to a slot below the statement's two temporaries (the push of the
// variables declared and the temporaries, the literal's declaration, its assignment to the
// temporary, the pops and the temporary's assignment to the slot) becomes one STRING_SET at k,
// the push (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseStringSet(const ScriptFunctionRecord* function, const ScriptBlockPlan* plan, ScriptFastOp* ops, u32 n,
                   u32 k) {
  if (!PlainSteps(ops, n, k,
                  {SCRIPT_FAST_SLOTS, SCRIPT_FAST_DECLARE, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP, SCRIPT_FAST_ASSIGN,
                   SCRIPT_FAST_POP}) ||
      ops[k].fused >= plan->fused.count || plan->fused.items[ops[k].fused].count < 2) {
    return;
  }
  const u32 at = ops[k + 1].a;
  if (at < 2 || !StringLiteral(function, ops[k + 1].b) || ops[k + 2].a != at - 1 || ops[k + 2].b != at ||
      ops[k + 3].a != 1 || ops[k + 4].b != at - 1 || ops[k + 4].a >= at - 2 || ops[k + 5].a != 2) {
    return;
  }
  ScriptFastOp set = ops[k];
  set.code = SCRIPT_FAST_STRING_SET;
  set.a = at;
  set.b = ops[k + 1].b;
  set.target = ops[k + 4].a;
  set.next = ops[k + 5].next;
  // (Its temporaries alone pushed: the literal's length known, it may be written in place.)
  set.third = plan->fused.items[ops[k].fused].count == 2 ? KnownLength(function, set.b) : 0;
  ops[k] = set;
}

// A string literal joined to a slot's string by "x = x + literal" (the statement's temporaries
// declared, one given a copy of the slot, the literal pushed, joined to it and popped, then the
// temporary assigned to the slot and both popped) becomes one STRING_JOIN at k (ScriptFastOp).
// The ops it stands for stay as they are behind it.
void FuseStringJoin(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k,
                  {SCRIPT_FAST_DECLARE, SCRIPT_FAST_PUSH_COPY, SCRIPT_FAST_DECLARE, SCRIPT_FAST_OPERATOR,
                   SCRIPT_FAST_POP, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP})) {
    return;
  }
  const u32 at = ops[k].a;
  const u32 source = ops[k + 1].a;
  if (source >= at || ops[k + 2].a != at + 2 || !StringLiteral(function, ops[k + 2].b) ||
      ops[k + 3].target != OP_ADD || ops[k + 3].a != at + 1 || ops[k + 3].b != at + 2 || ops[k + 4].a != 1 ||
      ops[k + 5].a != source || ops[k + 5].b != at + 1 || ops[k + 6].a != 2) {
    return;
  }
  ScriptFastOp join = ops[k];
  join.code = SCRIPT_FAST_STRING_JOIN;
  join.b = ops[k + 2].b;
  join.target = source;
  join.next = ops[k + 6].next;
  ops[k] = join;
}

// A condition comparing a slot with a string literal (a temporary pushed with the slot's value,
// the literal pushed, compared with it by OP_EQ or OP_NE and popped, then the block left on
// zero) becomes one STRING_TEST at k (ScriptFastOp). The ops it stands for stay as they are
// behind it.
void FuseStringTest(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k,
                  {SCRIPT_FAST_PUSH_COPY, SCRIPT_FAST_DECLARE, SCRIPT_FAST_OPERATOR, SCRIPT_FAST_POP,
                   SCRIPT_FAST_LEAVEZERO})) {
    return;
  }
  const u32 at = ops[k + 1].a - 1;
  const ScriptFastOp& compare = ops[k + 2];
  if (ops[k + 1].a == 0 || !StringLiteral(function, ops[k + 1].b) || ops[k].a >= at || compare.a != at ||
      compare.b != at + 1 || (compare.target != OP_EQ && compare.target != OP_NE) || ops[k + 3].a != 1 ||
      ops[k + 4].a != at) {
    return;
  }
  ScriptFastOp test = ops[k];
  test.code = SCRIPT_FAST_STRING_TEST;
  test.a = at;
  test.b = ops[k + 1].b;
  test.fused = ops[k].a;
  test.oper = static_cast<u8>(compare.target);
  test.next = ops[k + 4].next;
  test.leave = ops[k + 4].leave;
  test.third = KnownLength(function, test.b);
  ops[k] = test;
}

// A slot's copy pushed and compared by OP_EQ or OP_NE with a string literal declared above it, or
// with a slot below it, its value left for the op after it (not a condition's LEAVEZERO, which
// STRING_TEST takes), becomes one STRING_COMPARE at k (ScriptFastOp). The ops it stands for stay
// as they are behind it.
void FuseStringCompare(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  const bool literal = PlainSteps(ops, n, k, {SCRIPT_FAST_PUSH_COPY, SCRIPT_FAST_DECLARE, SCRIPT_FAST_OPERATOR});
  if (!literal && !PlainSteps(ops, n, k, {SCRIPT_FAST_PUSH_COPY, SCRIPT_FAST_OPERATOR})) return;
  const ScriptFastOp& compare = ops[literal ? k + 2 : k + 1];
  const u32 at = compare.a;
  if ((compare.target != OP_EQ && compare.target != OP_NE) || ops[k].a >= at ||
      (literal ? ops[k + 1].a != at + 1 || !StringLiteral(function, ops[k + 1].b) || compare.b != at + 1
               : compare.b >= at)) {
    return;
  }
  ScriptFastOp op = ops[k];
  op.code = SCRIPT_FAST_STRING_COMPARE;
  op.keeps = !literal;
  op.a = at;
  op.b = literal ? ops[k + 1].b : compare.b;
  op.fused = ops[k].a;
  op.oper = static_cast<u8>(compare.target);
  op.next = compare.next;
  op.third = literal ? KnownLength(function, op.b) : 0;
  ops[k] = op;
}

// An assignment of a slot whose next op is a pop gets keeps (ScriptFastOp): when the slot it
// reads is then the table's top, a temporary the pop removes, its string is moved, not copied.
void MarkMovedAssign(ScriptFastOp* ops, u32 n, u32 k) {
  ScriptFastOp& assign = ops[k];
  if (k + 1 < n && PlainStep(ops, k, SCRIPT_FAST_ASSIGN) && ops[k + 1].code == SCRIPT_FAST_POP && ops[k + 1].a > 0 &&
      assign.b != kNone && assign.a != assign.b) {
    assign.keeps = true;
  }
}

// A slot declared and given a string literal at once (its declaration, the literal's, the
// literal assigned to it and popped), as a call's argument is, becomes one STRING_PUSH at k
// (ScriptFastOp). Made after the other forms, which may stand for these ops among others; the
// ops it stands for stay as they are behind it.
void FuseStringPush(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k, {SCRIPT_FAST_DECLARE, SCRIPT_FAST_DECLARE, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP})) return;
  const u32 at = ops[k].a;
  if (ops[k + 1].a != at + 1 || !StringLiteral(function, ops[k + 1].b) || ops[k + 2].a != at ||
      ops[k + 2].b != at + 1 || ops[k + 3].a != 1) {
    return;
  }
  ScriptFastOp push = ops[k];
  push.code = SCRIPT_FAST_STRING_PUSH;
  push.target = ops[k].b;
  push.b = ops[k + 1].b;
  push.next = ops[k + 3].next;
  ops[k] = push;
}

// A string literal assigned to a global through a temporary (the global's declaration, the
// temporary's and the literal's, the literal assigned to the temporary and popped, the temporary
// assigned to the global and both popped) becomes one GLOBAL_STRING at k (ScriptFastOp). The
// ops it stands for stay as they are behind it.
void FuseGlobalString(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k,
                  {SCRIPT_FAST_GLOBAL, SCRIPT_FAST_DECLARE, SCRIPT_FAST_DECLARE, SCRIPT_FAST_ASSIGN,
                   SCRIPT_FAST_POP, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP})) {
    return;
  }
  const u32 at = ops[k].a;
  if (ops[k + 1].a != at + 1 || ops[k + 2].a != at + 2 || !StringLiteral(function, ops[k + 2].b) ||
      ops[k + 3].a != at + 1 || ops[k + 3].b != at + 2 || ops[k + 4].a != 1 || ops[k + 5].a != at ||
      ops[k + 5].b != at + 1 || ops[k + 6].a != 2) {
    return;
  }
  ScriptFastOp set = ops[k];
  set.code = SCRIPT_FAST_GLOBAL_STRING;
  set.fused = ops[k + 2].b;
  set.next = ops[k + 6].next;
  ops[k] = set;
}

// A slot below a statement's temporaries assigned a global's value (the push of the variables
// declared and the temporaries, the global's declaration, its value assigned to the last
// temporary, that one assigned to the slot, and the pop of it and the global's slot) becomes one
// GLOBAL_GET at k (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseGlobalGet(const ScriptBlockPlan* plan, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k,
                  {SCRIPT_FAST_SLOTS, SCRIPT_FAST_GLOBAL, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP}) ||
      ops[k].fused >= plan->fused.count) {
    return;
  }
  const u32 pushed = plan->fused.items[ops[k].fused].count;
  const u32 at = ops[k + 1].a;
  if (pushed == 0 || pushed > SCRIPT_PLAN_STEPS_MAX || at < pushed || ops[k + 2].a != at - 1 ||
      ops[k + 2].b != at || ops[k + 3].b != at - 1 || ops[k + 3].a >= at - 1 || ops[k + 4].a != 2) {
    return;
  }
  ScriptFastOp get = ops[k];
  get.code = SCRIPT_FAST_GLOBAL_GET;
  get.a = at;
  get.b = ops[k + 1].b;
  get.target = ops[k + 3].a;
  get.next = ops[k + 4].next;
  ops[k] = get;
}

// A copy of a slot's number or a number literal pushed as a temporary, assigned to a variable
// and popped (the start of "for (var i = x; ...)") becomes one SET_DECLARED at k (ScriptFastOp),
// which takes the move of the marker after the pop too. The ops it stands for stay as they are
// behind it.
void FuseDeclaredSet(const ScriptFunctionRecord* function, const ScriptBlockPlan* plan, ScriptFastOp* ops, u32 n,
                     u32 k) {
  ScriptFastOp& push = ops[k];
  if (k + 3 > n || push.target >= function->variables.count || function->variables.items[push.target]->constType ||
      !PlainStep(ops, k + 1, SCRIPT_FAST_ASSIGN) || ops[k + 2].code != SCRIPT_FAST_POP || ops[k + 2].a != 1 ||
      ops[k + 1].a == ops[k + 1].b) {
    return;
  }
  u8 shape = 0, type = 0;
  if (PlainStep(ops, k, SCRIPT_FAST_PUSH) && push.fused < plan->fused.count) {
    const ScriptPlanFused& fused = plan->fused.items[push.fused];
    const ScriptPlanStep& step = fused.steps[0];
    if (fused.count != 1 || step.kind != SCRIPT_STEP_LITERAL || (step.type != SCRIPT_ULONG && step.type != SCRIPT_FLOAT)) {
      return;
    }
    shape = SCRIPT_SHORT_X_LITERAL;
    type = step.type;
    push.a = step.value;
  } else if (!PlainStep(ops, k, SCRIPT_FAST_PUSH_COPY)) {
    return;
  }
  push.code = SCRIPT_FAST_SET_DECLARED;
  push.shape = shape;
  push.oper = type;
  push.b = ops[k + 1].a;
  push.third = ops[k + 1].b;
  push.next = ops[k + 2].next;
  if (PlainStep(ops, k + 2, SCRIPT_FAST_POP) && k + 3 < n && ops[k + 3].code == SCRIPT_FAST_MOVE) push.next = ops[k + 3].next;
}

// Whether the op at k pushes its fused record's value (a PUSH form) and goes on to the next op.
bool PlainPush(const ScriptFastOp* ops, u32 k) {
  const u8 code = ops[k].code;
  const bool push = code == SCRIPT_FAST_PUSH || code == SCRIPT_FAST_PUSH_COPY || code == SCRIPT_FAST_PUSH_FLOAT ||
                    code == SCRIPT_FAST_FLOAT_PUSH_SLOT || code == SCRIPT_FAST_FLOAT_PUSH_LITERAL ||
                    (code >= SCRIPT_FAST_PUSH_SLOT && code < SCRIPT_FAST_PUSH_LITERAL + SCRIPT_FAST_OPERATORS);
  return push && PlainStep(ops, k, code) && ops[k].fused != kNone;
}

// A global assigned a statement's value, or combined with it by an operator (the global's
// declaration, the value pushed, the assignment or operator and the pop of both), becomes one
// GLOBAL_SET at k (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseGlobalSet(ScriptFastOp* ops, u32 n, u32 k) {
  if (k + 4 > n || !PlainStep(ops, k, SCRIPT_FAST_GLOBAL) || !PlainPush(ops, k + 1) ||
      !PlainStep(ops, k + 3, SCRIPT_FAST_POP) || ops[k + 3].a != 2) {
    return;
  }
  const u32 at = ops[k].a;
  const ScriptFastOp& apply = ops[k + 2];
  const bool assign = PlainStep(ops, k + 2, SCRIPT_FAST_ASSIGN);
  if ((!assign && !PlainStep(ops, k + 2, SCRIPT_FAST_OPERATOR)) || apply.a != at || apply.b != at + 1) return;
  ScriptFastOp set = ops[k];
  set.code = SCRIPT_FAST_GLOBAL_SET;
  set.fused = ops[k + 1].fused;
  set.oper = static_cast<u8>(assign ? OP_ASSIGN : apply.target);
  set.next = ops[k + 3].next;
  ops[k] = set;
}

// Whether the op at k goes on to the op at target without a move of its own.
bool PlainTo(const ScriptFastOp* ops, u32 k, u32 target) {
  const ScriptFlatMove& next = ops[k].next;
  return next.steps == 0 && next.cutTo == kNone && next.target == target && next.deepest == 0;
}

// Whether the variables at two indices of the function have one name (two references to one
// global).
bool SameName(const ScriptFunctionRecord* function, u32 a, u32 b) {
  if (a >= function->variables.count || b >= function->variables.count) return false;
  return ScriptSameName(function->variables.items[a], function->variables.items[b]);
}

// A global assigned a value that a GLOBAL_VALUE reads from a global (the statement's temporary
// declared, the global's slot, the value, the assignment and the pop of the value's two slots)
// becomes one GLOBAL_STORE at k (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseGlobalStore(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k, {SCRIPT_FAST_DECLARE, SCRIPT_FAST_GLOBAL}) || k + 2 >= n ||
      ops[k + 2].code != SCRIPT_FAST_GLOBAL_VALUE) {
    return;
  }
  const u32 at = ops[k].a;
  const ScriptFastOp& value = ops[k + 2];
  const u32 assign = value.next.target;
  // (A slot operand must lie below the temporary and the global's slot, which the op writes only
  // once the value is found.)
  if (ops[k + 1].a != at + 1 || value.a != at + 2 || (value.keeps && value.fused >= at) || assign <= k + 2 ||
      assign + 2 > n || !PlainTo(ops, k + 2, assign) || !PlainStep(ops, assign, SCRIPT_FAST_ASSIGN) ||
      ops[assign].a != at + 1 || ops[assign].b != at + 2 || !PlainStep(ops, assign + 1, SCRIPT_FAST_POP) ||
      ops[assign + 1].a != 2) {
    return;
  }
  ScriptFastOp store = ops[k];
  store.code = SCRIPT_FAST_GLOBAL_STORE;
  store.target = ops[k].b;
  store.b = ops[k + 1].b;
  store.fused = k + 2;
  store.next = ops[assign + 1].next;
  if (SameName(function, store.b, value.b)) store.storeFlags = SCRIPT_STORE_SAME_GLOBAL;
  ops[k] = store;
}

// Whether the ops from r are a number literal's declaration at position at, its operator applied
// to slot a and its pop (an operand of "return g (op) literal").
bool LiteralOperand(const ScriptFunctionRecord* function, const ScriptFastOp* ops, u32 n, u32 r, u32 a, u32 at) {
  if (!PlainSteps(ops, n, r, {SCRIPT_FAST_DECLARE, SCRIPT_FAST_OPERATOR, SCRIPT_FAST_POP}) || ops[r].a != at ||
      ops[r].b >= function->variables.count || ops[r + 1].a != a || ops[r + 1].b != at || ops[r + 2].a != 1) {
    return false;
  }
  const u8 type = function->variables.items[ops[r].b]->constType;
  return type == SCRIPT_ULONG || type == SCRIPT_FLOAT;
}

// "return" of a global's number, then combined by operators with slots below or number literals
// (the reference to the result pushed, the global's slot, the assignment through the reference,
// the operators, each literal's declaration and pop, and the return) becomes one RETURN_GLOBAL at
// k (ScriptFastOp). The ops it stands for stay as they are behind it.
void FuseReturnGlobal(const ScriptFunctionRecord* function, ScriptFastOp* ops, u32 n, u32 k) {
  if (!PlainSteps(ops, n, k, {SCRIPT_FAST_REFERENCE, SCRIPT_FAST_GLOBAL, SCRIPT_FAST_ASSIGN}) || ops[k].b != 0 ||
      ops[k + 1].a == 0) {
    return;
  }
  const u32 at = ops[k + 1].a - 1;
  if (ops[k + 2].a != at || ops[k + 2].b != at + 1) return;
  u32 r = k + 3;
  for (;;) {
    if (r < n && PlainStep(ops, r, SCRIPT_FAST_OPERATOR) && ops[r].a == at && ops[r].b < at) {
      ++r;
    } else if (LiteralOperand(function, ops, n, r, at, at + 2)) {
      r += 3;
    } else {
      break;
    }
  }
  if (r >= n || ops[r].code != SCRIPT_FAST_RETURN || ops[r].fused != kNone) return;
  ScriptFastOp fused = ops[k];
  fused.code = SCRIPT_FAST_RETURN_GLOBAL;
  fused.a = at;
  fused.target = ops[k + 1].b;
  fused.fused = r - k - 3;
  ops[k] = fused;
}

// The pop of a call's values, then its result assigned to the statement's temporary and both
// popped (a call made as a statement) becomes one DISCARD at k (ScriptFastOp); after a call of
// no values, the assignment and the pop do. The ops it stands for stay as they are behind it.
void FuseDiscard(ScriptFastOp* ops, u32 n, u32 k) {
  // A call of no values has no pop of them: the DISCARD stands for the assignment.
  if (k > 0 && ops[k - 1].code == SCRIPT_FAST_CALL && PlainTo(ops, k - 1, k) &&
      PlainSteps(ops, n, k, {SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP}) && ops[k].b == ops[k].a + 1 && ops[k + 1].a == 2) {
    ScriptFastOp discard = ops[k];
    discard.code = SCRIPT_FAST_DISCARD;
    discard.oper = SCRIPT_DISCARD_NO_VALUES;
    discard.target = ops[k].a;
    discard.a = 0;
    discard.next = ops[k + 1].next;
    ops[k] = discard;
    return;
  }
  if (!PlainSteps(ops, n, k, {SCRIPT_FAST_POP, SCRIPT_FAST_ASSIGN, SCRIPT_FAST_POP}) ||
      ops[k + 1].b != ops[k + 1].a + 1 || ops[k + 2].a != 2) {
    return;
  }
  ScriptFastOp discard = ops[k];
  discard.code = SCRIPT_FAST_DISCARD;
  discard.target = ops[k + 1].a;
  discard.next = ops[k + 2].next;
  ops[k] = discard;
}

// A CALL whose next op, reached without a move of its own, is a DISCARD or a RESULT not through
// a reference (an assignment or a condition) is marked (keeps), one whose next op is a RESULT
// through a reference is marked too (oper SCRIPT_CALL_REFERRED), so that the callee's return
// does that op at once.
void MarkCallResult(const ScriptBlockPlan* plan, ScriptFastOp* ops, u32 n, u32 k) {
  if (ops[k].code != SCRIPT_FAST_CALL || k + 1 >= n || !PlainTo(ops, k, k + 1)) return;
  const ScriptFastOp& after = ops[k + 1];
  const ScriptPlanFused* result =
      after.code == SCRIPT_FAST_RESULT && after.fused < plan->fused.count ? &plan->fused.items[after.fused] : nullptr;
  ops[k].keeps = after.code == SCRIPT_FAST_DISCARD || (result && !result->reference);
  if (result && result->reference) ops[k].oper = SCRIPT_CALL_REFERRED;
}

// A statement at k just before a MOVE (a block's entry or end, a "break" or a "continue": the
// entry of the if block that tests a variable just declared, the break of "if (x) { break; }")
// takes that move itself once it is done, without a dispatch of its own, as ScriptPlanFused::then
// does for the markers after a statement. The SET, PUSH and TEST forms check that their move fits
// before they do anything.
void TakeMarkerMove(ScriptFastOp* ops, u32 n, u32 k) {
  const u8 code = ops[k].code;
  const bool takes = code == SCRIPT_FAST_SET || code == SCRIPT_FAST_PUSH || code == SCRIPT_FAST_TEST ||
                     code == SCRIPT_FAST_SET_COPY || code == SCRIPT_FAST_PUSH_COPY ||
                     (code >= SCRIPT_FAST_SET_SLOT && code < SCRIPT_FAST_TEST_LITERAL + SCRIPT_FAST_OPERATORS) ||
                     (code >= SCRIPT_FAST_SET_FLOAT && code <= SCRIPT_FAST_FLOAT_TEST_LITERAL);
  if (takes && k + 1 < n && PlainStep(ops, k, code) && ops[k + 1].code == SCRIPT_FAST_MOVE) ops[k].next = ops[k + 1].next;
}

// TakeMarkerMove for the ops that stand for several (their move leads past the ops behind them)
// and the statement after a call: each checks that its move fits before it does anything.
void TakeMarkerMoveAfter(ScriptFastOp* ops, u32 n, u32 k) {
  const u8 code = ops[k].code;
  const u32 then = ops[k].next.target;
  const bool takes = code == SCRIPT_FAST_RESULT || code == SCRIPT_FAST_DISCARD || code == SCRIPT_FAST_GLOBAL_STORE ||
                     code == SCRIPT_FAST_GLOBAL_SET || code == SCRIPT_FAST_GLOBAL_GET ||
                     code == SCRIPT_FAST_GLOBAL_STRING || code == SCRIPT_FAST_STRING_SET ||
                     code == SCRIPT_FAST_STRING_JOIN || code == SCRIPT_FAST_STRING_PUSH;
  if (takes && then < n && PlainTo(ops, k, then) && ops[then].code == SCRIPT_FAST_MOVE) {
    ops[k].next = ops[then].next;
  }
}

// A loop's step at k (a STEP) whose condition keeps no temporary gets the step's move and the
// move of the condition when it holds as one, in its leave (ScriptFastOp), so that a turn that
// goes on takes one move. The condition's operands must be slots the step's move keeps: the run
// reads them before it cuts the table back.
void StepThenTest(const ScriptArray<ScriptPlanFused>& records, ScriptFastOp* ops, u32 n, u32 k) {
  ScriptFastOp& step = ops[k];
  const bool value = step.code == SCRIPT_FAST_STEP_VALUE;
  if ((!value && (step.code < SCRIPT_FAST_STEP_SLOT || step.code >= SCRIPT_FAST_CALL)) || step.next.target >= n) return;
  const ScriptFastOp& test = ops[step.next.target];
  const ScriptFlatMove& first = step.next;
  const ScriptFlatMove& then = test.next;
  const bool slot = step.code < SCRIPT_FAST_STEP_LITERAL;
  if (value) {
    const ScriptPlanFused& fused = records.items[test.fused];
    for (u32 i = 0; i < fused.count; ++i) {
      if (fused.steps[i].kind == SCRIPT_STEP_SLOT && fused.steps[i].value >= first.cutTo) return;
    }
    if (test.keeps || then.target > n) return;
  } else if (test.keeps || test.a >= first.cutTo || (slot && test.b >= first.cutTo) || then.target > n) {
    return;
  }
  step.leave = ScriptFlatMove{AddSteps(first.steps, then.steps), first.cutTo < then.cutTo ? first.cutTo : then.cutTo,
                              then.target, first.deepest > then.deepest ? first.deepest : then.deepest};
}

// The value the plain PUSH form at `at` pushes, as a value pushed with its call
// (ScriptCallValue); false when the op is not one.
bool PushedValue(const ScriptFunctionRecord* function, const ScriptBlockPlan* plan, u32 at, ScriptCallValue* value) {
  const ScriptFastOp& push = plan->fast.items[at];
  if (!PlainPush(plan->fast.items, at) || push.fused >= plan->fused.count ||
      push.target >= function->variables.count) {
    return false;
  }
  const ScriptPlanFused& fused = plan->fused.items[push.fused];
  const ScriptPlanStep& first = fused.steps[0];
  *value = ScriptCallValue{SCRIPT_VALUE_FUSED, 0, 0, push.a, push.b, push.fused, function->variables.items[push.target]};
  if (push.code == SCRIPT_FAST_PUSH_COPY) {
    value->kind = SCRIPT_VALUE_COPY;
  } else if (push.code >= SCRIPT_FAST_PUSH_SLOT && push.code < SCRIPT_FAST_PUSH_LITERAL + SCRIPT_FAST_OPERATORS) {
    const bool slot = push.code < SCRIPT_FAST_PUSH_LITERAL;
    value->kind = slot ? SCRIPT_VALUE_SLOT_OP : SCRIPT_VALUE_LITERAL_OP;
    value->oper = static_cast<u8>(push.code - (slot ? SCRIPT_FAST_PUSH_SLOT : SCRIPT_FAST_PUSH_LITERAL));
    if (!slot && (OP_MUL + value->oper == OP_ADD || OP_MUL + value->oper == OP_SUB)) {
      value->kind = SCRIPT_VALUE_OFFSET;
      if (OP_MUL + value->oper == OP_SUB) value->b = 0u - value->b;
    }
  } else if (fused.count == 1 && first.kind == SCRIPT_STEP_LITERAL &&
             (first.type == SCRIPT_ULONG || first.type == SCRIPT_FLOAT)) {
    value->kind = SCRIPT_VALUE_LITERAL;
    value->type = first.type;
    value->b = first.value;
  }
  return true;
}

// The pushes of a call's values just before the call at k, each a plain PUSH form (a slot's
// number copied, a literal or a fused record's value) or a STRING_PUSH (which stands for the
// four ops before the next), become one CALL_VALUES at the first (ScriptFastOp), which makes
// them and the call: the call's ordered call slots are then exactly the values those pushes
// leave on top. The ops it stands for stay as they are behind it.
void FuseCallPushes(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, u32 k) {
  ScriptFastOp* ops = plan->fast.items;
  const ScriptFastOp& call = ops[k];
  const u32 count = call.b;
  if (call.code != SCRIPT_FAST_CALL || count == 0 || count > SCRIPT_CALL_VALUES_MAX || count > k ||
      call.fused >= plan->pushes.count) {
    return;
  }
  ScriptCallPushes record{};
  // (Found from the last: a STRING_PUSH's move leads past the ops it stands for.)
  u32 end = k;
  bool strings = false;
  for (u32 i = count; i-- > 0;) {
    if (end == 0) return;
    if (!PlainPush(ops, end - 1) && end >= 4 && ops[end - 4].code == SCRIPT_FAST_STRING_PUSH &&
        ops[end - 4].next.target == end && ops[end - 4].next.steps == 0 && ops[end - 4].next.cutTo == kNone &&
        ops[end - 4].next.deepest == 0 && ops[end - 4].b < function->variables.count &&
        ops[end - 4].target < function->variables.count) {
      end -= 4;
      record.values[i] = ScriptCallValue{SCRIPT_VALUE_STRING, 0, 0, ops[end].a, ops[end].b, 0,
                                         function->variables.items[ops[end].target]};
      strings = true;
      continue;
    }
    if (!PushedValue(function, plan, --end, &record.values[i])) return;
  }
  record.count = count;
  record.call = k;
  record.first = ops[end];
  plan->pushes.items[call.fused] = record;
  ScriptFastOp both = call;
  both.code = strings ? SCRIPT_FAST_CALL_STRINGS : SCRIPT_FAST_CALL_VALUES;
  ops[end] = both;
}

// The pushes of a host call's values just before the HOST op at k (its call slots known on top,
// at least two of them), each a plain PUSH form, and the statement's temporaries pushed before
// them, become one HOST_VALUES at the first (ScriptFastOp), which makes them in one pass and then
// the call. The ops it stands for stay as they are behind it.
void FuseHostPushes(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, u32 k) {
  ScriptFastOp* ops = plan->fast.items;
  const ScriptFastOp& call = ops[k];
  const u32 count = call.b;
  if (call.code != SCRIPT_FAST_HOST || count < 2 || count > SCRIPT_CALL_VALUES_MAX || count > k ||
      call.fused >= plan->hostPushes.count) {
    return;
  }
  // The statement's temporaries pushed just before (a SLOTS) come first, as unassigned literals.
  u32 first = k - count;
  const ScriptPlanFused* slots = first > 0 && PlainStep(ops, first - 1, SCRIPT_FAST_SLOTS) &&
                                         ops[first - 1].fused < plan->fused.count
                                     ? &plan->fused.items[ops[first - 1].fused]
                                     : nullptr;
  if (slots && (slots->count + count > SCRIPT_CALL_VALUES_MAX || slots->count > SCRIPT_PLAN_STEPS_MAX)) slots = nullptr;
  const u32 unassigned = slots ? slots->count : 0;
  ScriptCallPushes record{};
  for (u32 i = 0; i < unassigned; ++i) {
    const u32 variable = slots->steps[i].value;
    if (variable >= function->variables.count) return;
    record.values[i] = ScriptCallValue{SCRIPT_VALUE_LITERAL, SCRIPT_UNKNOWN, 0, 0, 0, 0, function->variables.items[variable]};
  }
  for (u32 i = 0; i < count; ++i) {
    if (!PushedValue(function, plan, first + i, &record.values[unassigned + i])) return;
  }
  // (The first, the result's, is a literal: a run that takes the op pushes at least one value.)
  if (record.values[unassigned].kind != SCRIPT_VALUE_LITERAL) return;
  if (slots) --first;
  record.count = unassigned + count;
  while (record.literals < record.count && record.values[record.literals].kind == SCRIPT_VALUE_LITERAL) {
    ++record.literals;
  }
  record.call = k;
  record.first = ops[first];
  plan->hostPushes.items[call.fused] = record;
  ScriptFastOp both = call;
  both.code = SCRIPT_FAST_HOST_VALUES;
  both.third = record.count;
  ops[first] = both;
}

// Whether the fast run is worth entering at k: it does kFastStretch ops from there (each op's
// move taken once it is done), or goes back to a loop's next turn, before one it leaves to the
// handlers. Entering it costs a call, which a shorter stretch between calls of functions does
// not repay.
constexpr u32 kFastStretch = 8;
bool WorthEntering(const ScriptFastOp* ops, u32 n, u32 k) {
  for (u32 i = 0, at = k; i < kFastStretch; ++i) {
    if (at >= n || ops[at].code == SCRIPT_FAST_NONE) return false;
    const u32 next = ops[at].next.target;
    if (next <= at) return true;
    at = next;
  }
  return true;
}

// The move of a "break" (next false) or "continue" at k of a flat plan, as the call loop makes
// it once it released the frames inside the innermost loop around k: one step, then out of the
// loop as a false condition leaves it, or on to its next turn (a for loop's at the entry of its
// step block, the last of its code, the slots cut back to its body's entry). stepEntries: the
// plan position of each for loop's step entry (-1: none). false when there is no loop around
// k or the plan cannot tell where the next turn starts with the slots it expects there.
bool LoopExit(const ScriptBlockPlan* plan, const u32* stepEntries, u32 k, bool next, ScriptFlatMove* move) {
  const ScriptFlatBlock* blocks = plan->blocks.items;
  u32 inner = kNone;  // the outermost block inside the loop
  u32 b = plan->owners.items[k];
  for (; b != 0 && !IsLoopBlock(blocks[b].block); b = blocks[b].parent) inner = b;
  if (b == 0) return false;
  const ScriptBlock* loop = blocks[b].block;
  if (!next) {
    *move = plan->moves.items[blocks[b].leave];
  } else if (loop->kind == SCRIPT_BLOCK_WHILE || loop->code.count == 0) {
    *move = plan->moves.items[plan->code.items[blocks[b].endAt].b];
  } else {
    const u32 at = stepEntries[b];
    if (at == kNone || inner == kNone) return false;
    const u32 cut = blocks[inner].block->entryCount;
    if (cut != blocks[plan->code.items[at].a].block->entryCount) return false;
    const ScriptFlatMove& from = plan->moves.items[plan->code.items[at].b];
    *move = ScriptFlatMove{AddSteps(1, from.steps), cut < from.cutTo ? cut : from.cutTo, from.target, from.deepest};
  }
  return true;
}

// Whether every move of the n ops leads within them or to their end (a move to the end op, or
// the leaving move of none): the fast run goes to a move's target without asking.
bool MovesWithin(const ScriptFastOp* ops, u32 n) {
  for (u32 k = 0; k < n; ++k) {
    if (ops[k].next.target > n || (ops[k].leave.target > n && ops[k].leave.target != kNone)) return false;
  }
  return true;
}

// The common forms of a call's statement (a RESULT's oper, ScriptFastOp), read by the fast run
// without the record's steps: the call's value itself (OP_ASSIGN; b: its slot), or the
// statement's temporary (or the slot it refers to) combined with it by an operator (a: the
// temporary, b: the value's slot).
void DecodeResult(const ScriptPlanFused& fused, ScriptFastOp* op) {
  const ScriptPlanStep* steps = fused.steps;
  if (fused.count == 1 && steps[0].kind == SCRIPT_STEP_SLOT) {
    op->oper = OP_ASSIGN;
    op->b = steps[0].value;
  } else if (fused.count == 2 && steps[0].kind == SCRIPT_STEP_SLOT && steps[0].value == fused.slot &&
             steps[1].kind == SCRIPT_STEP_SLOT && steps[1].op >= OP_MUL && steps[1].op <= OP_OR) {
    op->oper = static_cast<u8>(steps[1].op);
    op->a = fused.slot;
    op->b = steps[1].value;
  }
}

// Building a GLOBALS_RUN (ScriptGlobalRun) from the ops as decoded (raw: before the other
// fusions), from k on: each op that pushes gives its position a place; the run stops before the
// first op it does not take (or after a LEAVEZERO, which ends it).
struct GlobalRunBuilder {
  static constexpr u32 kStackMax = 32;
  static constexpr u8 kNoPlace = 0xFF;
  const ScriptFunctionRecord* function;
  const ScriptArray<ScriptPlanFused>& records;
  ScriptGlobalRun run{};
  u8 stack[kStackMax] = {};  // the place of each position pushed, from base
  ScriptRunLeft left[kStackMax] = {};
  u32 top = 0;

  u8 AddPlace(u8 kind, u32 variable, u32 position) {
    if (run.placeCount >= SCRIPT_RUN_PLACES_MAX) return kNoPlace;
    run.places[run.placeCount] = ScriptRunPlace{kind, false, variable, position};
    return run.placeCount++;
  }
  // The place of the slot at position (one of the run's or below them).
  u8 PlaceAt(u32 position) {
    if (position >= top) return kNoPlace;
    if (position >= run.base) return stack[position - run.base];
    for (u8 p = 0; p < run.placeCount; ++p) {
      if (run.places[p].kind == SCRIPT_PLACE_BELOW && run.places[p].position == position) return p;
    }
    return AddPlace(SCRIPT_PLACE_BELOW, kNone, position);
  }
  // The place of a global reference: the one of its name's first reference.
  u8 GlobalPlace(u32 index) {
    const ScriptVariable* v = function->variables.items[index];
    for (u8 p = 0; p < run.placeCount; ++p) {
      const ScriptRunPlace& place = run.places[p];
      if (place.kind != SCRIPT_PLACE_GLOBAL) continue;
      const ScriptVariable* w = function->variables.items[place.variable];
      if (ScriptSameName(v, w)) return p;
    }
    return AddPlace(SCRIPT_PLACE_GLOBAL, index, kNone);
  }
  bool Push(u8 place, ScriptRunLeft slot) {
    if (place == kNoPlace || top - run.base >= kStackMax) return false;
    stack[top - run.base] = place;
    left[top - run.base] = slot;
    ++top;
    if (top > run.peak) run.peak = top;
    return true;
  }
  bool AddStep(u8 op, u8 dst, u8 src, u32 fused) {
    if (dst == kNoPlace || (src == kNoPlace && fused == kNone) || run.stepCount >= SCRIPT_RUN_STEPS_MAX ||
        run.places[dst].kind == SCRIPT_PLACE_LITERAL) {
      return false;
    }
    run.places[dst].written = true;
    run.steps[run.stepCount++] = ScriptRunStep{op, dst, src, fused};
    return true;
  }
  // A PUSH form's value may be computed among the run's steps when it reads only slots below the
  // run that no earlier step wrote (it reads the table itself).
  bool PushReadable(const ScriptPlanFused& fused) const {
    for (u32 i = 0; i < fused.count; ++i) {
      const ScriptPlanStep& step = fused.steps[i];
      if (step.kind != SCRIPT_STEP_SLOT) continue;
      if (step.value >= run.base) return false;
      for (u8 p = 0; p < run.placeCount; ++p) {
        const ScriptRunPlace& place = run.places[p];
        if (place.kind == SCRIPT_PLACE_BELOW && place.position == step.value && place.written) return false;
      }
    }
    return true;
  }
  // Takes the op at k; false when it is not one the run takes (nothing changed then but places
  // it may have added, which do no harm).
  bool Take(const ScriptFastOp* ops, u32 n, u32 k) {
    const ScriptFastOp& op = ops[k];
    if (op.next.steps != 0 || op.next.cutTo != kNone || op.next.target != k + 1 || op.next.deepest != 0) return false;
    switch (op.code) {
      case SCRIPT_FAST_DECLARE: {
        if (op.a != top || op.b >= function->variables.count) return false;
        const ScriptVariable* v = function->variables.items[op.b];
        if (v->constType) {
          if (v->constType != SCRIPT_ULONG && v->constType != SCRIPT_FLOAT) return false;
          return Push(AddPlace(SCRIPT_PLACE_LITERAL, op.b, kNone), ScriptRunLeft{SCRIPT_LEFT_LITERAL, 0, op.b});
        }
        const u8 place = AddPlace(SCRIPT_PLACE_PUSHED, op.b, kNone);
        return Push(place, ScriptRunLeft{SCRIPT_LEFT_VALUE, place, op.b});
      }
      case SCRIPT_FAST_GLOBAL: {
        if (op.a != top || op.b >= function->variables.count || run.globalCount >= SCRIPT_RUN_GLOBALS_MAX) return false;
        const u8 place = GlobalPlace(op.b);
        if (place == kNoPlace) return false;
        run.globals[run.globalCount] = op.b;
        run.globalPlaces[run.globalCount++] = place;
        return Push(place, ScriptRunLeft{SCRIPT_LEFT_GLOBAL, place, op.b});
      }
      case SCRIPT_FAST_REFERENCE:
        // (Only to a slot below the run's, which its ops never pop.)
        return op.b < run.base && Push(PlaceAt(op.b), ScriptRunLeft{SCRIPT_LEFT_REFERENCE, 0, op.b});
      case SCRIPT_FAST_ASSIGN:
      case SCRIPT_FAST_OPERATOR:
        return AddStep(static_cast<u8>(op.code == SCRIPT_FAST_ASSIGN ? OP_ASSIGN : op.target), PlaceAt(op.a),
                       PlaceAt(op.b), kNone);
      case SCRIPT_FAST_POP:
        if (op.a > top - run.base) return false;
        top -= op.a;
        return true;
      case SCRIPT_FAST_LEAVEZERO:
        run.test = PlaceAt(op.a);
        return run.test != kNoPlace;
      case SCRIPT_FAST_SLOTS: {
        if (op.fused >= records.count) return false;
        const ScriptPlanFused& declared = records.items[op.fused];
        for (u32 i = 0; i < declared.count; ++i) {
          const u32 variable = declared.steps[i].value;
          const u8 place = variable < function->variables.count ? AddPlace(SCRIPT_PLACE_PUSHED, variable, kNone)
                                                                : kNoPlace;
          if (!Push(place, ScriptRunLeft{SCRIPT_LEFT_VALUE, place, variable})) return false;
        }
        return true;
      }
      default: {
        if (!PlainPush(ops, k) || op.fused >= records.count || op.target >= function->variables.count ||
            !PushReadable(records.items[op.fused])) {
          return false;
        }
        // (The pushes of a call's values stay the call's: CALL_VALUES makes them.)
        u32 after = k + 1;
        while (after < n && PlainPush(ops, after)) ++after;
        if (after < n && ops[after].code == SCRIPT_FAST_CALL) return false;
        const u8 place = AddPlace(SCRIPT_PLACE_PUSHED, op.target, kNone);
        return place != kNoPlace && AddStep(OP_ASSIGN, place, kNoPlace, op.fused) &&
               Push(place, ScriptRunLeft{SCRIPT_LEFT_VALUE, place, op.target});
      }
    }
  }
};

// A global run's decoded parts (ScriptGlobalRun: loads, writes, initial, pushed and what is put
// into them).
void DecodeGlobalRun(const ScriptFunctionRecord* function, ScriptGlobalRun* r) {
  ScriptVariable* const* variables = function->variables.items;
  for (u8 p = 0; p < r->placeCount; ++p) {
    const ScriptRunPlace& place = r->places[p];
    r->initial[p] = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, nullptr};
    if (place.kind == SCRIPT_PLACE_LITERAL) {
      r->initial[p] = ScriptValue{variables[place.variable]->constType, variables[place.variable]->constValue, nullptr,
                                  nullptr};
    } else if (place.kind == SCRIPT_PLACE_GLOBAL || place.kind == SCRIPT_PLACE_BELOW) {
      if (place.written) r->writes[r->writeCount++] = p;
    }
  }
  // The globals' places are read first: each is another global's slot, so that only the places
  // below, which may refer to any slot, are checked against the others.
  for (u8 kind : {SCRIPT_PLACE_GLOBAL, SCRIPT_PLACE_BELOW}) {
    for (u8 p = 0; p < r->placeCount; ++p) {
      if (r->places[p].kind == kind) r->loads[r->loadCount++] = p;
    }
    if (kind == SCRIPT_PLACE_GLOBAL) r->globalLoads = r->loadCount;
  }
  for (u8 l = 0; l < r->loadCount; ++l) {
    for (u8 w = 0; w < r->writeCount; ++w) {
      if (r->writes[w] == r->loads[l]) r->writeLoads[w] = l;
    }
  }
  for (u8 i = 0; i < r->leftCount; ++i) {
    const ScriptRunLeft& left = r->left[i];
    ScriptValue& slot = r->pushed[i];
    switch (left.kind) {
      case SCRIPT_LEFT_VALUE:
        slot = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[left.variable]};
        r->valueLeft[r->valueCount] = i;
        r->valuePlace[r->valueCount++] = left.place;
        break;
      case SCRIPT_LEFT_LITERAL:
        slot = ScriptValue{SCRIPT_UNKNOWN, 0, nullptr, variables[left.variable]};
        break;
      case SCRIPT_LEFT_GLOBAL:
        slot = ScriptValue{SCRIPT_POINTER, 0, nullptr, variables[left.variable]};
        r->indexLeft[r->indexCount] = i;
        r->indexPlace[r->indexCount++] = left.place;
        break;
      default:
        slot = ScriptValue{SCRIPT_COMMAND, left.variable, nullptr, nullptr};
        break;
    }
  }
}

// The fewest dispatches of the fast run (its ops as fused) a GLOBALS_RUN stands for.
constexpr u32 kRunDispatches = 8;

// The ops from k on that a GLOBALS_RUN does (GlobalRunBuilder), from the raw ops, when they read
// or write a global and stand for kRunDispatches of the fast run's ops or more: the record
// appended to the plan's list and the op at k replaced, keeping it as the run's first; *ends: the
// position after them. The ops it stands for stay as they are behind it. Only a position no other
// op reads as a part of its own is replaced.
bool FuseGlobalRun(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, const ScriptFastOp* raw,
                   const bool* read, u32 n, u32 k, u32* ends) {
  ScriptFastOp* ops = plan->fast.items;
  // The run starts with a declaration (whose position tells the slot count), after at most two
  // references or pushes of declared variables.
  u32 base = kNone, pushes = 0;
  for (u32 i = k; i < n && base == kNone; ++i) {
    const u8 code = raw[i].code;
    if (code == SCRIPT_FAST_DECLARE || code == SCRIPT_FAST_GLOBAL) {
      base = raw[i].a >= pushes ? raw[i].a - pushes : kNone;
      break;
    }
    if (i > k + 1) return true;
    if (code == SCRIPT_FAST_REFERENCE) {
      ++pushes;
    } else if (code == SCRIPT_FAST_SLOTS && raw[i].fused < plan->fused.count) {
      pushes += plan->fused.items[raw[i].fused].count;
    } else {
      return true;
    }
  }
  if (base == kNone) return true;
  GlobalRunBuilder builder{function, plan->fused};
  builder.run.base = builder.run.peak = builder.top = base;
  builder.run.test = SCRIPT_RUN_NO_TEST;
  u32 end = k;
  for (; end < n; ++end) {
    if (!builder.Take(raw, n, end)) break;
    if (builder.run.test != SCRIPT_RUN_NO_TEST) {
      ++end;
      break;
    }
  }
  // (A run ends where its steps are done: not among a statement's pushes.)
  while (end > k && builder.run.test == SCRIPT_RUN_NO_TEST && raw[end - 1].code != SCRIPT_FAST_POP &&
         raw[end - 1].code != SCRIPT_FAST_ASSIGN && raw[end - 1].code != SCRIPT_FAST_OPERATOR) {
    --end;
  }
  if (builder.run.globalCount == 0 || end <= k) return true;
  // Rebuilt over exactly [k, end) (the ops dropped at the end may have added places).
  GlobalRunBuilder exact{function, plan->fused};
  exact.run.base = exact.run.peak = exact.top = base;
  exact.run.test = SCRIPT_RUN_NO_TEST;
  for (u32 i = k; i < end; ++i) {
    if (!exact.Take(raw, n, i)) return true;
  }
  const ScriptFastOp& at = ops[k];
  // (Worth it where it stands for many of the fast run's dispatches.)
  u32 dispatches = 0;
  for (u32 i = k; i < end && ops[i].next.target > i; i = ops[i].next.target) ++dispatches;
  if (exact.run.globalCount == 0 || exact.top - base > SCRIPT_RUN_LEFT_MAX || dispatches < kRunDispatches) return true;
  if (read[k]) return true;
  for (u32 i = 0; i < exact.top - base; ++i) exact.run.left[exact.run.leftCount++] = exact.left[i];
  DecodeGlobalRun(function, &exact.run);
  exact.run.first = at;
  ScriptFastOp op = at;
  op.code = SCRIPT_FAST_GLOBALS_RUN;
  op.fused = plan->globalRuns.count;
  op.next = raw[end - 1].next;
  op.leave = exact.run.test != SCRIPT_RUN_NO_TEST ? raw[end - 1].leave : ScriptFlatMove{0, kNone, kNone};
  if (end < n && raw[end].code == SCRIPT_FAST_MOVE && exact.run.test == SCRIPT_RUN_NO_TEST) op.next = raw[end].next;
  if (!plan->globalRuns.Push(exact.run)) return false;
  ops[k] = op;
  *ends = end;
  return true;
}

// Marks the positions whose ops other ops read as a part of their own (read[k]): a GLOBAL_STORE's
// value, a RETURN_GLOBAL's operators, a GLOBAL_TEST's LEAVEZERO, the op a call's return goes on
// to at once.
void MarkReadOps(const ScriptFastOp* ops, u32 n, bool* read) {
  for (u32 i = 0; i < n; ++i) {
    const ScriptFastOp& op = ops[i];
    if (op.code == SCRIPT_FAST_GLOBAL_STORE && op.fused < n) read[op.fused] = true;
    if (op.code == SCRIPT_FAST_RETURN_GLOBAL) {
      for (u32 r = i + 1; r < n && r < i + 3 + op.fused; ++r) read[r] = true;
    }
    if ((op.code == SCRIPT_FAST_GLOBAL_TEST || op.code == SCRIPT_FAST_GLOBAL_TEST_OTHER) && op.next.target < n) {
      read[op.next.target] = true;
    }
    if ((op.code == SCRIPT_FAST_CALL || op.code == SCRIPT_FAST_CALL_VALUES) && op.keeps && op.next.target < n) {
      read[op.next.target] = true;
    }
  }
}

// The GLOBALS_RUN ops of a flat plan (FuseGlobalRun), made last from the ops as first decoded
// (raw); false when memory runs out.
bool FuseGlobalRuns(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, const ScriptFastOp* raw, u32 n) {
  ScriptArray<bool> read;
  if (!read.Reserve(n)) return false;
  for (u32 k = 0; k < n; ++k) read.items[k] = false;
  MarkReadOps(plan->fast.items, n, read.items);
  bool ok = true;
  // (None inside another: the ops a run stands for are reached only when it is not done.)
  u32 end = 0;
  for (u32 k = 0; ok && k < n; ++k) {
    if (k >= end) ok = FuseGlobalRun(function, plan, raw, read.items, n, k, &end);
  }
  read.Free();
  return ok;
}

// A CALL whose RESULT or DISCARD after it (keeps), or RESULT through a reference, pops only
// slots its CALL_VALUES pushes (as the interpreter's ResultTaken, FastDiscard and ReferredTaken
// pop them, the count they check) is marked (oper flag SCRIPT_CALL_POPS_PUSHED), so that a
// return from a call whose values were pushed as numbers pops them by their count.
void MarkPopsPushed(ScriptBlockPlan* plan, u32 n) {
  ScriptFastOp* ops = plan->fast.items;
  for (u32 i = 0; i < plan->pushes.count; ++i) {
    const ScriptCallPushes& pushes = plan->pushes.items[i];
    if (pushes.count == 0 || pushes.call >= n) continue;
    ScriptFastOp& call = ops[pushes.call];
    if (call.code != SCRIPT_FAST_CALL || (!call.keeps && call.oper != SCRIPT_CALL_REFERRED) || call.fused != i ||
        call.next.target >= n) {
      continue;
    }
    const ScriptFastOp& after = ops[call.next.target];
    u32 popped = kNone;
    if (after.code == SCRIPT_FAST_DISCARD) {
      popped = after.a + 2;
    } else if (after.code == SCRIPT_FAST_RESULT && after.fused < plan->fused.count) {
      const ScriptPlanFused& result = plan->fused.items[after.fused];
      if (result.reference == !call.keeps) popped = result.arguments + (result.tail == 0 && call.keeps ? 3 : 1);
    }
    if (popped <= pushes.count) call.oper |= SCRIPT_CALL_POPS_PUSHED;
  }
}

// A HOST_VALUES whose HOST's next op, reached without a move of its own, is a RESULT not through
// a reference or a DISCARD that pops only slots the HOST_VALUES pushes (as MarkPopsPushed finds
// it for a CALL; a DISCARD's temporary too, which it finds unassigned or a number) is marked
// (keeps): once the host answered a number, none of those slots owns anything, and the run takes
// that op at once, popping by count.
void MarkHostResults(ScriptBlockPlan* plan, u32 n) {
  ScriptFastOp* ops = plan->fast.items;
  for (u32 i = 0; i < n; ++i) {
    if (ops[i].code != SCRIPT_FAST_HOST_VALUES || ops[i].fused >= plan->hostPushes.count) continue;
    const ScriptCallPushes& pushes = plan->hostPushes.items[ops[i].fused];
    const u32 k = pushes.call;
    if (k + 1 >= n || ops[k].code != SCRIPT_FAST_HOST || ops[k].fused != ops[i].fused || !PlainTo(ops, k, k + 1)) {
      continue;
    }
    const ScriptFastOp& after = ops[k + 1];
    u32 popped = kNone;
    if (after.code == SCRIPT_FAST_DISCARD && after.oper != SCRIPT_DISCARD_NO_VALUES) {
      popped = after.a + 1;
    } else if (after.code == SCRIPT_FAST_RESULT && after.fused < plan->fused.count &&
               !plan->fused.items[after.fused].reference) {
      const ScriptPlanFused& result = plan->fused.items[after.fused];
      popped = result.arguments + (result.tail == 0 ? 3 : 1);
    }
    ops[i].keeps = popped <= pushes.count;
  }
}

// The declarations, references and plain pushes just before the values a CALL_VALUES or a
// CALL_STRINGS at k pushes (the statement's temporaries) made by it too
// (ScriptCallPushes::before), the op it took the place of given back: as many as the call's
// record has room for, up to the first that a move leads past (targeted: a move leads to that
// position) or another op reads. Made once the plan's ops are final.
void PushBeforeCall(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, const bool* targeted,
                    const bool* read, u32 k) {
  ScriptFastOp* ops = plan->fast.items;
  if ((ops[k].code != SCRIPT_FAST_CALL_VALUES && ops[k].code != SCRIPT_FAST_CALL_STRINGS) ||
      ops[k].fused >= plan->pushes.count) {
    return;
  }
  ScriptCallPushes& pushes = plan->pushes.items[ops[k].fused];
  // (A string literal's STRING_PUSH stands for four ops.)
  u32 span = 0;
  for (u32 i = 0; i < pushes.count; ++i) span += pushes.values[i].kind == SCRIPT_VALUE_STRING ? 4 : 1;
  if (pushes.count == 0 || pushes.before != 0 || pushes.call != k + span) return;
  ScriptCallValue before[SCRIPT_CALL_VALUES_MAX];
  i64 shift = 0;
  bool declares = false;
  u32 start = k;
  while (start > 0 && pushes.count + (k - start) < SCRIPT_CALL_VALUES_MAX && !targeted[start] && !read[start - 1]) {
    const ScriptFastOp& op = ops[start - 1];
    ScriptCallValue& value = before[SCRIPT_CALL_VALUES_MAX - 1 - (k - start)];
    if (PlainStep(ops, start - 1, SCRIPT_FAST_DECLARE) && op.b < function->variables.count) {
      // (Declared at slot a: the pushes start at the count a less its distance from the first.)
      const i64 declared = i64{op.a} - (start - 1);
      if (declares && declared != shift) break;
      shift = declared;
      declares = true;
      value = ScriptCallValue{SCRIPT_VALUE_LITERAL, SCRIPT_UNKNOWN, 0, op.a, 0, 0, function->variables.items[op.b]};
    } else if (PlainStep(ops, start - 1, SCRIPT_FAST_REFERENCE)) {
      // (A temporary referring to slot b, as "return f(x) + ..." pushes it.)
      value = ScriptCallValue{SCRIPT_VALUE_LITERAL, SCRIPT_COMMAND, 0, 0, op.b, 0, nullptr};
    } else if (!PushedValue(function, plan, start - 1, &value)) {
      break;
    }
    --start;
  }
  const u32 n = k - start;
  if (n == 0 || (declares && (shift + start < 0 || shift + start >= kNone))) return;
  for (u32 i = pushes.count; i-- > 0;) pushes.values[n + i] = pushes.values[i];
  for (u32 i = 0; i < n; ++i) pushes.values[i] = before[SCRIPT_CALL_VALUES_MAX - n + i];
  pushes.count += n;
  pushes.before = n;
  ScriptFastOp call = ops[k];
  call.third = declares ? static_cast<u32>(shift + start) + 1 : 0;
  ScriptFastOp own = pushes.first;
  call.enter = ops[start].enter;
  own.enter = ops[k].enter;
  pushes.first = ops[start];
  ops[start] = call;
  ops[k] = own;
}

// PushBeforeCall at every CALL_VALUES of the plan; false when memory runs out.
bool PushBeforeCalls(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, u32 n) {
  ScriptArray<bool> marks;
  if (!marks.Reserve(2 * n)) return false;
  bool* targeted = marks.items;
  bool* read = marks.items + n;
  for (u32 k = 0; k < 2 * n; ++k) marks.items[k] = false;
  const ScriptFastOp* ops = plan->fast.items;
  for (u32 k = 0; k < n; ++k) {
    // (An op's move to the next is the run through them.)
    if (ops[k].next.target < n && ops[k].next.target != k + 1) targeted[ops[k].next.target] = true;
    if (ops[k].leave.target < n) targeted[ops[k].leave.target] = true;
  }
  MarkReadOps(ops, n, read);
  for (u32 k = 0; k < n; ++k) PushBeforeCall(function, plan, targeted, read, k);
  marks.Free();
  return true;
}

// Each instruction of the plan decoded to its op, appended to the plan's fast ops (stepEntries:
// the ENTER of each `for` loop's step, by the loop's block); false when memory runs out.
bool DecodeInstructions(const ScriptFunctionRecord* function, ScriptBlockPlan* plan, const u32* stepEntries) {
  u32 hosts = 0;  // host calls decoded
  for (u32 k = 0; k < plan->code.count; ++k) {
    const ScriptInstruction& in = plan->code.items[k];
    ScriptFastOp op{SCRIPT_FAST_NONE, false, false, in.a, in.b, kNone, kNone, {0, kNone, k + 1}, {0, kNone, kNone}};
    switch (in.opcode) {
      case SCRIPT_PLAN_ENTER:
      case SCRIPT_PLAN_END:
        op.code = SCRIPT_FAST_MOVE;
        op.next = plan->moves.items[in.b];
        break;
      case OP_DECLARE:
        // (The declarations a flat plan keeps push a slot.)
        if (in.a < function->variables.count) {
          const u8 flags = function->variables.items[in.a]->flags;
          op.code = (flags & SCRIPT_VAR_GLOBAL)     ? SCRIPT_FAST_GLOBAL
                    : (flags & SCRIPT_VAR_EXTERNAL) ? SCRIPT_FAST_NONE
                                                    : SCRIPT_FAST_DECLARE;
          op.a = in.b;
          op.b = in.a;
        }
        break;
      case OP_POP:
        op.code = SCRIPT_FAST_POP;
        break;
      case OP_BREAK:
      case OP_CONTINUE:
        if (LoopExit(plan, stepEntries, k, in.opcode == OP_CONTINUE, &op.next)) op.code = SCRIPT_FAST_MOVE;
        break;
      case OP_ASSIGN:
        op.code = SCRIPT_FAST_ASSIGN;
        break;
      case OP_LONG:
        op.code = SCRIPT_FAST_LONG;
        break;
      case SCRIPT_PLAN_SLOTS:
        op.code = SCRIPT_FAST_SLOTS;
        op.fused = in.a;
        break;
      case SCRIPT_PLAN_SET:
      case SCRIPT_PLAN_TEST:
      case SCRIPT_PLAN_PUSH:
        if (in.a < plan->fused.count) op = FastValue(function, in, plan->fused.items[in.a], op);
        break;
      case OP_CALLSCRIPT:
        if (!plan->callees.Push(ScriptFastCallee{}) || !plan->pushes.Push(ScriptCallPushes{})) return false;
        op.code = SCRIPT_FAST_CALL;
        op.target = plan->blocks.items[plan->owners.items[k]].nest;
        op.fused = plan->callees.count - 1;
        break;
      case SCRIPT_PLAN_RESULT:
        if (in.a < plan->fused.count) {
          const u32 owner = plan->owners.items[k];
          op.code = SCRIPT_FAST_RESULT;
          op.fused = in.a;
          DecodeResult(plan->fused.items[in.a], &op);
          if (owner != 0 && owner < plan->blocks.count) op.leave = plan->moves.items[plan->blocks.items[owner].leave];
        }
        break;
      case SCRIPT_PLAN_REFERENCE:
        op.code = SCRIPT_FAST_REFERENCE;
        break;
      case OP_CALLHOST:
        if (!plan->hostSites.Push(ScriptHostSite{}) || !plan->hostPushes.Push(ScriptCallPushes{})) return false;
        op.code = SCRIPT_FAST_HOST;
        op.b = hosts < plan->hostSlots.count ? plan->hostSlots.items[hosts] : 0;
        op.fused = plan->hostSites.count - 1;
        ++hosts;
        break;
      case OP_MUL: case OP_DIV: case OP_ADD: case OP_SUB: case OP_EQ: case OP_NE:
      case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_AND: case OP_OR:
        op.code = SCRIPT_FAST_OPERATOR;
        op.target = in.opcode;
        break;
      case OP_LEAVEZERO: {
        // (Only blocks are left on zero; the body's end is the handlers'.)
        const u32 owner = plan->owners.items[k];
        if (owner != 0 && owner < plan->blocks.count) {
          op.code = SCRIPT_FAST_LEAVEZERO;
          op.leave = plan->moves.items[plan->blocks.items[owner].leave];
        }
        break;
      }
      case SCRIPT_PLAN_RETURN:
      case OP_RETURN:
        if (in.opcode == OP_RETURN || in.a < plan->fused.count) {
          op.code = SCRIPT_FAST_RETURN;
          op.fused = in.opcode == OP_RETURN ? kNone : in.a;
          // "return x;" (x a slot) reads the slot without the record's steps.
          const ScriptPlanFused* value = in.opcode == OP_RETURN ? nullptr : &plan->fused.items[in.a];
          op.keeps = value && value->count == 1 && value->steps[0].kind == SCRIPT_STEP_SLOT;
          if (op.keeps) op.b = value->steps[0].value;
        }
        break;
      default:
        break;
    }
    plan->fast.items[plan->fast.count++] = op;
  }
  return true;
}

// Decodes each instruction of a flat plan for the fast run (ScriptFastOp), with an end op after
// them (SCRIPT_FAST_NONE, at fast.count); false when memory runs out or a move leads outside.
bool DecodeFast(const ScriptFunctionRecord* function, ScriptBlockPlan* plan) {
  const u32 n = plan->code.count;
  ScriptArray<u32> stepEntries;
  // (One op more than the plan's: the end, which the fast run reads as any other.)
  if (!plan->fast.Reserve(n + 1) || !stepEntries.Reserve(plan->blocks.count)) return false;
  for (u32 b = 0; b < plan->blocks.count; ++b) stepEntries.items[b] = kNone;
  for (u32 k = 0; k < n; ++k) {
    const ScriptInstruction& in = plan->code.items[k];
    if (in.opcode != SCRIPT_PLAN_ENTER) continue;
    const u32 loop = plan->blocks.items[in.a].parent;
    const ScriptBlock* block = loop < plan->blocks.count ? plan->blocks.items[loop].block : nullptr;
    if (block && block->kind == SCRIPT_BLOCK_FOR && plan->pcs.items[k] + 1 == block->code.count) {
      stepEntries.items[loop] = k;
    }
  }
  const bool decoded = DecodeInstructions(function, plan, stepEntries.items);
  stepEntries.Free();
  ScriptArray<ScriptFastOp> raw;
  if (!decoded || !raw.Reserve(n)) return false;
  for (u32 k = 0; k < n; ++k) raw.items[k] = plan->fast.items[k];
  for (u32 k = 0; k < n; ++k) FuseStep(plan->fast.items, n, plan->fused, &plan->fast.items[k]);
  for (u32 k = 0; k < n; ++k) {
    FuseGlobalValue(function, plan->fast.items, n, k);
    FuseGlobalSet(plan->fast.items, n, k);
    FuseStringSet(function, plan, plan->fast.items, n, k);
    FuseStringTest(function, plan->fast.items, n, k);
    FuseStringCompare(function, plan->fast.items, n, k);
    FuseStringJoin(function, plan->fast.items, n, k);
    FuseGlobalString(function, plan->fast.items, n, k);
    FuseGlobalGet(plan, plan->fast.items, n, k);
  }
  for (u32 k = 0; k < n; ++k) {
    FuseGlobalStore(function, plan->fast.items, n, k);
    FuseReturnGlobal(function, plan->fast.items, n, k);
    FuseDiscard(plan->fast.items, n, k);
  }
  for (u32 k = 0; k < n; ++k) {
    FuseStringPush(function, plan->fast.items, n, k);
    MarkMovedAssign(plan->fast.items, n, k);
  }
  for (u32 k = 0; k < n; ++k) MarkCallResult(plan, plan->fast.items, n, k);
  for (u32 k = 0; k < n; ++k) {
    TakeMarkerMove(plan->fast.items, n, k);
    TakeMarkerMoveAfter(plan->fast.items, n, k);
  }
  for (u32 k = 0; k < n; ++k) StepThenTest(plan->fused, plan->fast.items, n, k);
  for (u32 k = 0; k < n; ++k) FuseCallPushes(function, plan, k);
  for (u32 k = 0; k < n; ++k) FuseHostPushes(function, plan, k);
  for (u32 k = 0; k < n; ++k) plan->fast.items[k].enter = WorthEntering(plan->fast.items, n, k);
  for (u32 k = 0; k < n; ++k) {
    FuseDeclaredSet(function, plan, plan->fast.items, n, k);
    FuseShort(plan->fused, plan->fast.items, k);
    FoldFloatOperator(plan->fast.items[k]);
    ScriptFastOp& pop = plan->fast.items[k];
    if (k + 1 < n && PlainStep(plan->fast.items, k, SCRIPT_FAST_POP) && plan->fast.items[k + 1].code == SCRIPT_FAST_MOVE) {
      pop.code = SCRIPT_FAST_POP_MOVE;
      pop.next = plan->fast.items[k + 1].next;
    }
  }
  for (u32 k = 0; k < n; ++k) {
    // (A STEP_VALUE's move leads within the plan.)
    ScriptFastOp& step = plan->fast.items[k];
    if (step.code != SCRIPT_FAST_STEP_VALUE) continue;
    const ScriptFastOp& test = plan->fast.items[step.next.target];
    if (test.code == SCRIPT_FAST_TEST_SHORT) step.code = SCRIPT_FAST_STEP_SHORT;
  }
  const bool fused = FuseGlobalRuns(function, plan, raw.items, n);
  raw.Free();
  if (!fused || !PushBeforeCalls(function, plan, n)) return false;
  MarkPopsPushed(plan, n);
  MarkHostResults(plan, n);
  plan->fast.items[n] = ScriptFastOp{SCRIPT_FAST_NONE, false, false, 0, 0, kNone, kNone, {0, kNone, n}, {0, kNone, kNone}};
  return MovesWithin(plan->fast.items, n);
}

// Whether every fast op of n is one on numbers, a move, a declaration, a pop, a return, a script
// call of values that are numbers or copies of slots (not CALL_STRINGS, which may push a string
// literal's copy), its result taken by RESULT (through a reference too), or one the fast run
// hands back before doing anything (NONE); none a host call, a global's, a string literal's, a
// DISCARD (which may assign what a reference leads to) or an instruction the handlers' code does
// in the fast run: a slot it writes then takes a number, or a copy of what another slot holds.
// (A script call the fast run makes puts only numbers in its slots: its callee's return, ended
// at once or not, writes a plain number, and any other hands the run back.)
bool KeepsNumbers(const ScriptFastOp* ops, u32 n) {
  for (u32 k = 0; k < n; ++k) {
    const u8 code = ops[k].code;
    const bool numbers = (code >= SCRIPT_FAST_SET_SLOT && code < SCRIPT_FAST_CALL) ||
                         (code >= SCRIPT_FAST_SET_FLOAT && code <= SCRIPT_FAST_FLOAT_TEST_LITERAL) ||
                         (code >= SCRIPT_FAST_SET_SHORT && code <= SCRIPT_FAST_PUSH_CONSTANT) ||
                         (code >= SCRIPT_FAST_SET_FROM_LITERAL && code < SCRIPT_FAST_CODES);
    switch (code) {
      case SCRIPT_FAST_NONE: case SCRIPT_FAST_MOVE: case SCRIPT_FAST_DECLARE: case SCRIPT_FAST_POP:
      case SCRIPT_FAST_SET: case SCRIPT_FAST_PUSH: case SCRIPT_FAST_TEST: case SCRIPT_FAST_SET_COPY:
      case SCRIPT_FAST_PUSH_COPY: case SCRIPT_FAST_RETURN: case SCRIPT_FAST_LEAVEZERO:
      case SCRIPT_FAST_STEP_VALUE: case SCRIPT_FAST_TEST_CONDITION: case SCRIPT_FAST_SLOTS:
      case SCRIPT_FAST_CALL: case SCRIPT_FAST_CALL_VALUES: case SCRIPT_FAST_CALL_ENTER: case SCRIPT_FAST_RESULT:
      case SCRIPT_FAST_REFERENCE:
        break;
      default:
        if (!numbers) return false;
    }
  }
  return true;
}

}  // namespace

ScriptBlockPlan* ScriptBuildFlatPlan(ScriptFunctionRecord* function) {
  if (function->flatState == 1) return function->flat;
  if (function->flatState == 2) return nullptr;
  // Only a function's own table starts empty and is reached by no other run; a block of it that
  // makes a slot below its own a reference would change what the plan knows of the slots.
  if (!function->enclosing || function->body.entryCount != 0 || (ScanCode(function) & SCRIPT_SCAN_UNBINDS)) {
    function->flatState = 2;
    return nullptr;
  }
  auto* plan = static_cast<ScriptBlockPlan*>(UTILS_CALLOC(1, sizeof(ScriptBlockPlan)));
  if (!plan) return nullptr;  // tried again on the next run
  FlatSource source;
  ScriptBlock laid{};
  u32 dropped = 0, fused = 0;
  bool ok = LayOut(function, plan, &source);
  if (ok) {
    laid.index = kNone;
    laid.stepBlock = kNone;
    laid.code = source.code;
    ok = DropDeclarations(function, &laid, plan, &dropped) && Fuse(function, &laid, plan, &fused) &&
         plan->pcs.count == plan->code.count + 1 && plan->owners.Reserve(plan->pcs.count);
  }
  // The positions the plan's instructions came from become the block pcs they came from.
  for (u32 k = 0; ok && k < plan->pcs.count; ++k) {
    const u32 at = plan->pcs.items[k];
    const bool inside = at < source.code.count;
    plan->owners.items[plan->owners.count++] = inside ? source.owners.items[at] : 0;
    plan->pcs.items[k] = inside ? source.pcs.items[at] : function->body.code.count;
  }
  ok = ok && PlanMoves(plan) && DecodeFast(function, plan);
  if (ok) plan->keepsNumbers = KeepsNumbers(plan->fast.items, plan->fast.count);
  source.Free();
  if (!ok) {
    FreePlan(plan);
    function->flatState = 2;
    return nullptr;
  }
  plan->flat = true;
  plan->sourceCount = function->body.code.count;
  function->flat = plan;
  function->flatState = 1;
  return plan;
}
