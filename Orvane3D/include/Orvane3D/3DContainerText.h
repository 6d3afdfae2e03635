// C3DContainerText: a container that draws a text through a draw function set by its owner,
// at the container's world position, with its colour and a scale made of the world matrix's
// scale times the text scale. The text is either borrowed (SetTextPointer) or an owned copy
// (SetText).
#pragma once

#include "Orvane3D/3DContainer.h"

// position: three floats; scale: two floats; flags: the container's draw flags; context: the
// owner's pointer given to SetDrawContext.
using ContainerTextDrawFunction = void (*)(const f32* position, u32 color, const f32* scale, u16 flags,
                                           const wchar* text, void* context);

class C3DContainerText : public C3DContainer {
 public:
  using C3DContainer::C3DContainer;
  // Frees an owned text.
  ~C3DContainerText() override;

  // 12: calls the draw function (when set) with the world position, the colour, the scale of
  // the world matrix times the text scale, the draw flags, the text and the context; then the
  // visible children draw.
  void Draw(u32 argument) override;
  // 13: the same at the translation of the given matrix (the scale still from the world
  // matrix); the children get the matrix.
  void DrawWithMatrix(f32* matrix) override;
  // 44 to 48: store the draw function, its context, the text scale, the draw flags, the user
  // word (stored and read back only).
  virtual void SetDrawFunction(ContainerTextDrawFunction function) { m_pfnDraw = function; }
  virtual void SetDrawContext(void* context) { m_pDrawContext = context; }
  virtual void SetTextScale(f32 x, f32 y);
  virtual void SetDrawFlags(u16 flags) { m_nDrawFlags = flags; }
  virtual void SetUserWord(u16 word) { m_nUserWord = word; }
  // 49: frees an owned text and keeps the pointer, not copied, not owned.
  virtual void SetTextPointer(const wchar* text);
  // 50: frees an owned text and keeps an owned copy (null: no text). The copy's length in bytes
  // without the terminator; 0 when the copy cannot be made.
  virtual u32 SetText(const wchar* text);
  // 51 / 52: the user word / the text.
  virtual u16 GetUserWord() { return m_nUserWord; }
  virtual const wchar* GetText() { return m_szText; }

  ContainerTextDrawFunction m_pfnDraw = nullptr;
  void* m_pDrawContext = nullptr;
  f32 m_fTextScaleX = 1.0f;
  f32 m_fTextScaleY = 1.0f;
  u16 m_nDrawFlags = 0;
  u16 m_nUserWord = 0;
  u8 m_bTextOwned = 0;
  const wchar* m_szText = nullptr;

 private:
  void DrawText(const f32* position);
  void FreeOwnedText();
};
