// Internal: the lexical part of the compiler. Source text is cut into statements (comments
// removed, strings and parentheses respected), one-statement bodies are given braces, and each
// statement is split into tokens.
#pragma once

#include "Kest/ScriptRecords.h"

// The tokens of one statement: NUL-terminated strings in order, then a null end mark. One
// holder serves every statement of a compile, its blocks kept from one to the next.
struct ScriptTokens {
  ScriptArray<char*> list;
  char* storage = nullptr;
  u32 storageSize = 0;
  void Free() {
    list.Free();
    UTILS_FREE(storage);
    storage = nullptr;
    storageSize = 0;
  }
};

// Called for each statement: its text (terminator included, comments replaced by a space)
// and the line reached at its terminator. A negative answer ends the cutting with it.
using ScriptStatementSink = i32 (*)(void* context, const char* text, u32 length, u32 line);

// Cuts source text into statements: ';' ends one outside parentheses (counted by depth) and
// strings, '{' and '}' outside strings always do. Comments ("//" to the line end, "/* */") are
// removed without touching the text around them. *pending receives the line and whether text
// that is not blank follows the last terminator. Answers 0, the sink's failure, or
// ERR_OUT_OF_MEMORY.
i32 ScriptCutStatements(const char* text, u32 size, ScriptStatementSink sink, void* context, u32* lastLine,
                        bool* trailingText);

// For a header with a one-statement body ("if (...) s;", "else if (...) s;", "while (...) s;",
// "for (...) s;", "else s;") without any '{': true, with *headEnd the length of the header
// (the body begins there). false for any other statement.
bool ScriptBraceBody(const char* text, u32 length, u32* headEnd);

// Splits a statement into tokens. Delimiters: space, tab, CR, LF, NUL (no token), and
// , ; ! ( ) [ ] < > { } ^ = + - * / | & (each a token of its own). A double quote toggles a
// string, whose text (quotes included) stays one token. The tokens of the statement before are
// replaced. false when out of memory.
bool ScriptTokenize(const char* text, u32 length, ScriptTokens* tokens);

// Whether a token is exactly the keyword.
bool ScriptIsKeyword(const char* token, const char* keyword);
