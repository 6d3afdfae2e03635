/*
 * Turns script source into statements and statements into tokens. The cutter copies text into a
 * buffer, replaces comments with a space and hands each finished statement to a callback, stopping
 * at its first negative status. The other two passes take a single text range: one finds where an
 * unbraced control body starts, the other splits the range into zero-terminated tokens. In all
 * three, each double quote toggles string state, and text inside strings is not treated as syntax.
 */
#include "ScriptLexer.h"

#include <cstring>

#include "Kest/ScriptStatus.h"

namespace {

// A zero byte counts as blank, so outside strings it separates tokens instead of ending up inside
// one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Each delimiter becomes its own token, so "==" arrives as two "=" tokens.
bool IsDelimiter(char c) {
  switch (c) {
    case ',': case ';': case '!': case '(': case ')': case '[': case ']': case '<': case '>': case '{': case '}':
    case '^': case '=': case '+': case '-': case '*': case '/': case '|': case '&':
      return true;
    default:
      return false;
  }
}

// A growable byte buffer for the statement being collected.
struct TextBuffer {
  ScriptArray<char> bytes;
  bool Add(char c) { return bytes.Push(c); }
  void Clear() { bytes.count = 0; }
};

// Whether the text at p (within end) begins with the keyword as a whole word.
bool StartsWithWord(const char* p, const char* end, const char* keyword) {
  const u32 n = static_cast<u32>(std::strlen(keyword));
  if (static_cast<u32>(end - p) < n || std::memcmp(p, keyword, n) != 0) return false;
  // The next character decides: "if(" matches "if", but "iffy" does not.
  return p + n == end || !IsIdentifierChar(p[n]);
}

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

}  // namespace

// Accepts null, so the end marker of a token list compares as no match.
bool ScriptIsKeyword(const char* token, const char* keyword) { return token && std::strcmp(token, keyword) == 0; }

// The sink gets a pointer and a length, without a terminator. The buffer is reused for the next
// statement, so the pointer holds only during the call. The line passed is that of the terminator,
// not of the statement's first character.
i32 ScriptCutStatements(const char* text, u32 size, ScriptStatementSink sink, void* context, u32* lastLine,
                        bool* trailingText) {
  TextBuffer statement;
  u32 line = 1;
  u32 depth = 0;
  bool inString = false;
  i32 status = 0;
  u32 i = 0;
  while (i < size) {
    const char c = text[i];
    if (!inString && c == '/' && i + 1 < size && text[i + 1] == '/') {
      while (i < size && text[i] != '\n') ++i;
      // The space keeps neighbours apart, and the newline is left for the next pass to count.
      if (!statement.Add(' ')) status = ERR_OUT_OF_MEMORY;
      if (status < 0) break;
      continue;
    }
    if (!inString && c == '/' && i + 1 < size && text[i + 1] == '*') {
      i += 2;
      while (i < size && !(text[i] == '*' && i + 1 < size && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      // An unclosed block comment runs to the end of the text.
      i = i < size ? i + 2 : size;
      if (!statement.Add(' ')) {
        status = ERR_OUT_OF_MEMORY;
        break;
      }
      continue;
    }
    if (c == '\n') ++line;
    if (!statement.Add(c)) {
      status = ERR_OUT_OF_MEMORY;
      break;
    }
    ++i;
    if (c == '"') {
      inString = !inString;
      continue;
    }
    if (inString) continue;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    // Semicolons inside parentheses don't cut, so "for (i = 0; i < 4; ++i) {" stays whole up to
    // its brace. Braces cut at any depth.
    if ((c == ';' && depth == 0) || c == '{' || c == '}') {
      status = sink(context, statement.bytes.items, statement.bytes.count, line);
      if (status < 0) break;
      statement.Clear();
      depth = 0;
    }
  }
  bool trailing = false;
  if (status >= 0) {
    for (u32 k = 0; k < statement.bytes.count; ++k) {
      if (!IsBlank(statement.bytes[k])) trailing = true;
    }
  }
  statement.bytes.Free();
  *lastLine = line;
  *trailingText = trailing;
  return status < 0 ? status : 0;
}

// On true, headEnd is the offset from text just past the header: "if (a) b = 1;" gives 6, "else
// x;" gives 4.
bool ScriptBraceBody(const char* text, u32 length, u32* headEnd) {
  const char* end = text + length;
  const char* p = SkipBlanks(text, end);
  bool header = StartsWithWord(p, end, "if") || StartsWithWord(p, end, "while") || StartsWithWord(p, end, "for");
  bool plainElse = false;
  if (!header && StartsWithWord(p, end, "else")) {
    const char* next = SkipBlanks(p + 4, end);
    header = StartsWithWord(next, end, "if");
    plainElse = !header;
  }
  if (!header && !plainElse) return false;
  // Any '{' outside strings means the body already has its braces.
  bool inString = false;
  for (const char* q = p; q < end; ++q) {
    if (*q == '"') inString = !inString;
    if (!inString && *q == '{') return false;
  }
  if (plainElse) {
    *headEnd = static_cast<u32>(p + 4 - text);
    return true;
  }
  // The ')' that closes the first '(' (strings skipped).
  u32 depth = 0;
  bool opened = false;
  inString = false;
  for (const char* q = p; q < end; ++q) {
    if (*q == '"') inString = !inString;
    if (inString) continue;
    if (*q == '(') {
      ++depth;
      opened = true;
    } else if (*q == ')' && opened && depth > 0 && --depth == 0) {
      *headEnd = static_cast<u32>(q + 1 - text);
      return true;
    }
  }
  return false;
}

bool ScriptTokenize(const char* text, u32 length, ScriptTokens* tokens) {
  tokens->list.count = 0;
  // Each token takes at most its bytes plus a terminator; a delimiter at most 2 bytes.
  const u64 needed = static_cast<u64>(length) * 2 + 1;
  // Worst case is alternating characters: "a=b;" has 4 bytes and writes 8, within the 9 reserved.
  if (needed > tokens->storageSize) {
    if (needed > 0xFFFFFFFFu) return false;
    UTILS_FREE(tokens->storage);
    // Zeroed before allocating, so after a failure the next call allocates again.
    tokens->storageSize = 0;
    tokens->storage = static_cast<char*>(UTILS_ALLOC(static_cast<u32>(needed)));
    if (!tokens->storage) return false;
    tokens->storageSize = static_cast<u32>(needed);
  }
  char* out = tokens->storage;
  const char* pending = nullptr;  // start of the pending token
  bool inString = false;
  auto flush = [&](const char* upTo) -> bool {
    if (!pending) return true;
    const u32 n = static_cast<u32>(upTo - pending);
    std::memcpy(out, pending, n);
    out[n] = 0;
    // The list points into storage, which is why storage is sized up front and never moved while
    // tokens are written.
    if (!tokens->list.Push(out)) return false;
    out += n + 1;
    pending = nullptr;
    return true;
  };
  for (u32 i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '"') {
      // Quotes stay in the token, and a quote inside a word continues it.
      if (!pending) pending = text + i;
      inString = !inString;
      continue;
    }
    if (inString) continue;
    if (IsBlank(c) || IsDelimiter(c)) {
      if (!flush(text + i)) return false;
      if (!IsBlank(c)) {
        out[0] = c;
        out[1] = 0;
        if (!tokens->list.Push(out)) return false;
        out += 2;
      }
      continue;
    }
    if (!pending) pending = text + i;
  }
  if (!flush(text + length)) return false;
  // The null end marker is included in the list's count.
  return tokens->list.Push(nullptr);
}
