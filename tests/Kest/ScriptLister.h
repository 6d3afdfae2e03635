// Test double: lists the instructions of a function's blocks as text, one instruction per
// line ("DECLARE 0 1"), so tests can compare emitted code.
#pragma once

#include <string>

#include "Kest/ScriptOpcodes.h"
#include "Kest/ScriptRecords.h"

inline std::string ListBlock(const ScriptBlock& block) {
  std::string text;
  for (u32 i = 0; i < block.code.count; ++i) {
    const ScriptInstruction& in = block.code[i];
    std::string name = g_aScriptOpcodes[in.opcode].name + 3;  // without "OP_"
    text += name;
    if (g_aScriptOpcodes[in.opcode].a != ScriptOperand::None) text += " " + std::to_string(static_cast<i32>(in.a));
    if (g_aScriptOpcodes[in.opcode].b != ScriptOperand::None) text += " " + std::to_string(static_cast<i32>(in.b));
    text += "\n";
  }
  return text;
}

// The body, then "[block n kind k]" and each block's code.
inline std::string ListFunction(const ScriptFunctionRecord& function) {
  std::string text = ListBlock(function.body);
  for (u32 i = 0; i < function.blocks.count; ++i) {
    text += "[block " + std::to_string(i) + " kind " + std::to_string(function.blocks[i]->kind) + "]\n";
    text += ListBlock(*function.blocks[i]);
  }
  return text;
}
