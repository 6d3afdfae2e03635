// What the tests of the texts drawn on items share: a monospace font whose arithmetic is exact
// (every character `size` wide, every row `lineHeight` high, words broken at the break
// character) and that records what it draws, and an extra text manager that records the
// buttons drawn instead of drawing them.
#pragma once

#include <string>
#include <vector>

#include "Managers/ExtraTextManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"

class MonoFont : public CLumenFont {
 public:
  explicit MonoFont(CSharedInfos* s) : CLumenFont(s) {}

  vec3* MeasureText(vec3* out, const wchar* text, f32 size, f32 lineHeight) override {
    u32 widest = 0, row = 0, rows = 1;
    for (const wchar* c = text; c && *c; ++c) {
      if (*c == u'\n') {
        ++rows;
        row = 0;
      } else if (++row > widest) {
        widest = row;
      }
    }
    *out = vec3{static_cast<f32>(widest) * size, static_cast<f32>(rows) * lineHeight, 0.0f};
    return out;
  }

  // Greedy: as many words as fit a row; a word longer than a row is cut.
  u32 WrapText(f32 size, f32, const wchar* source, wchar* destination, u32 capacity, u16 maxWidth, wchar breakChar,
               const wchar*, const wchar*, u8) override {
    const size_t perRow = size > 0.0f && maxWidth / size >= 1.0f ? static_cast<size_t>(maxWidth / size) : 1;
    std::u16string out, row, word;
    auto flushWord = [&]() {
      while (!word.empty()) {
        const size_t need = row.empty() ? word.size() : row.size() + 1 + word.size();
        if (need <= perRow) {
          if (!row.empty()) row += breakChar;
          row += word;
          word.clear();
        } else if (row.empty()) {
          out += word.substr(0, perRow) + u'\n';
          word.erase(0, perRow);
        } else {
          out += row + u'\n';
          row.clear();
        }
      }
    };
    for (const wchar* c = source; c && *c; ++c) {
      if (*c == u'\n') {
        flushWord();
        out += row + u'\n';
        row.clear();
      } else if (breakChar && *c == breakChar) {
        flushWord();
      } else {
        word += *c;
      }
    }
    flushWord();
    out += row;
    if (capacity == 0) return 0;
    const size_t n = out.size() < capacity - 1 ? out.size() : capacity - 1;
    for (size_t i = 0; i < n; ++i) destination[i] = out[i];
    destination[n] = 0;
    return static_cast<u32>(n);
  }

  // Pads each row with half the fill characters it lacks against the widest row.
  i32 CenterLines(wchar* text, u32 capacity, f32, f32, wchar fill, wchar separator) override {
    std::vector<std::u16string> rows(1);
    for (const wchar* c = text; *c; ++c) {
      if (*c == separator) {
        rows.emplace_back();
      } else {
        rows.back() += *c;
      }
    }
    size_t widest = 0;
    for (const auto& r : rows) widest = r.size() > widest ? r.size() : widest;
    std::u16string out;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::u16string padded = std::u16string((widest - rows[i].size()) / 2, fill) + rows[i];
      if (out.size() + padded.size() + 2 > capacity) break;
      out += padded;
      if (i + 1 < rows.size()) out += separator;
    }
    for (size_t i = 0; i < out.size(); ++i) text[i] = out[i];
    text[out.size()] = 0;
    return static_cast<i32>(rows.size());
  }

  struct Drawn {
    std::u16string text;
    f32 x, y;
    u32 flags, colour;
    f32 size, lineHeight;
  };
  vec3* DrawText(vec3* out, const wchar* text, f32 x, f32 y, f32, u32 flags, u32 colour, f32 size, f32 lineHeight,
                 const f32*, const void*, u32) override {
    drawn.push_back({text, x, y, flags, colour, size, lineHeight});
    *out = vec3{x, y, 0.0f};
    return out;
  }
  std::vector<Drawn> drawn;
};

class RecordingButtons : public CExtraTextManager {
 public:
  using CExtraTextManager::CExtraTextManager;
  void DrawButton(u32 entry, const f32* position, u32 alpha, bool flag) override {
    drawn.push_back({entry, position[0], position[1], alpha, flag});
  }
  struct Button {
    u32 entry;
    f32 x, y;
    u32 alpha;
    bool flag;
  };
  std::vector<Button> drawn;
};
