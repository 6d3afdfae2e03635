// C3DShader_GL: one GLSL fragment shader linked into a program through the ARB shader objects;
// vertex processing stays fixed-function. While applied, the program is current, up to three
// textures sit on units 0 to 2 and the samplers "Texture0", "Texture1" and "Texture2" name
// those units. The shader text is one fragment shader (the game's data files); it receives the
// fixed-function colour and texture coordinates of the OpenGL objects.
//
// A text that does not compile or link is refused: the driver's log is written to the log
// file, the objects are deleted and the loader fails, so a shader either works or has no
// program (and then applies nothing).
#pragma once

#include "Orvane3D/3DShader.h"

class C3DShader_GL : public C3DShader {
 public:
  using C3DShader::C3DShader;
  // Deletes the program and the shader object.
  ~C3DShader_GL() override;

  // The base (the name), then the program and the shader object deleted. 0.
  i32 Release() override;
  // With a program: the texture's CopyFromScreen(0, 1, 0, level); else nothing.
  void CaptureScreen(C3DTexture* texture, u32 level) override;
  // With a program: the program made current, textures 2, 1 and 0 (each may be null) applied
  // on their units, and the three samplers set to units 0, 1 and 2.
  void Apply(C3DTexture* texture0, C3DTexture* texture1, C3DTexture* texture2) override;
  // No program current; unit 2's texture taken off when Apply put one there; unit 0 active.
  void Unapply() override;
  // Loaders: the old program released, the name recorded (even when the load then fails), a
  // fragment shader compiled from the text and linked. ERR_DEVICE (also in m_nLastError) when
  // the driver has no shader objects or makes none; ERR_FAILED when the text does not compile
  // or link. From memory: `size` bytes of `text`, which stays the caller's.
  i32 MakeShaderFromAddress(const char* text, u32 size, const wchar* name) override;
  // From the packer's current entry: its m_nEntrySize bytes at the file position; ERR_FAILED
  // when fewer can be read.
  i32 LoadShaderFromPacker(ResPacker* packer) override;
  // From a file: ERR_FILE_NOT_FOUND (also in m_nLastError) when it cannot be opened;
  // ERR_FAILED when it is empty or cannot be read whole; ERR_OUT_OF_MEMORY (also in
  // m_nLastError) when its text cannot be held.
  i32 LoadShaderFromFile(const wchar* path) override;
  // A uniform of the program in use, by name: ERR_FAILED without a program or when the program
  // has no such uniform (also one the linker dropped); else 0. They act on the current program,
  // so they belong between Apply and Unapply.
  i32 SetInt(const char* name, i32 value) override;
  i32 SetFloat(const char* name, f32 value) override;
  i32 SetFloat2(const char* name, f32 x, f32 y) override;
  i32 SetFloat3(const char* name, f32 x, f32 y, f32 z) override;
  i32 SetFloat4(const char* name, f32 x, f32 y, f32 z, f32 w) override;

  u32 m_hShader = 0;   // fragment shader object, 0 when none
  u32 m_hProgram = 0;  // program object, 0 when none
  u8 m_bUnit2 = 0;     // the last Apply put a texture on unit 2

 private:
  void DeleteObjects();
  // The shader object of a loader: ERR_DEVICE when none can be made.
  i32 CreateShaderObject();
  // Compiles the text into the shader object and links the program.
  i32 BuildProgram(const char* text, u32 size);
  // The uniform's location in the program, or -1.
  i32 Location(const char* name) const;
};
