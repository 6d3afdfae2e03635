// C3DEngine: the renderer-independent base of the renderers. It owns the registries of
// everything a renderer makes (3D objects, index lists, textures, videos, shaders, stencil
// shadows, scene containers), the protocol by which a new element is initialised and
// registered, the sharing of textures by name with use counts, the release cascade at shutdown
// and the notification of objects and index lists around a display-mode change. Back ends
// implement the device operations and the factories of their classes; a factory ends in the
// Add operation of its kind, and a back end's release operation calls the base first and then
// releases and deletes the element when the base answered 0 or more.
//
// Ownership: the engine owns every element in its lists. Nothing outside the engine deletes an
// element; the Release operations below (or Release at shutdown) do. Each list has one cursor:
// an operation that searches a list ends any walk of that list in progress.
#pragma once

#include "Orvane3D/FIFOListRef.h"
#include "OrvaneUtils/RegisterModules.h"
#include "OrvaneUtils/ResultCodes.h"

class C3DView;
class C3DObject;
class C3DObjectIndex;
class C3DTexture;
class C3DVideo;
class C3DShader;
class C3DStencilShadow;
class C3DContainer;
class C3DContainerObject;
class C3DContainerText;
struct ResPacker;

// Kinds of scene container, kept in the top byte of a container's id word.
constexpr u32 CONTAINER_KIND_PLAIN = 0x00000000;
constexpr u32 CONTAINER_KIND_OBJECT = 0x01000000;
constexpr u32 CONTAINER_KIND_TEXT = 0x02000000;
constexpr u32 CONTAINER_KIND_MASK = 0xFF000000;

class C3DEngine : public CModuleObject {
 public:
  // Empty lists, no view.
  explicit C3DEngine(CSharedInfos* sharedInfos);
  // Releases and deletes the videos still listed (Release leaves them to their owners) and the
  // view; the other lists only lose their nodes: back ends run Release before.
  ~C3DEngine() override;

  // ---- Device ----------------------------------------------------------------------------
  // Back ends open their device on the window and create m_pView. The base: 0.
  i32 Load(HWND__* window) override;
  // Empties the lists in the order objects, index lists, textures, shaders, stencil shadows,
  // containers: each element still listed is unlinked, released and deleted (with the leak line
  // of its list, issued with the log switch off). Objects go first so that they hand their index
  // lists and textures back while those lists are intact. Videos stay. Then the view is deleted.
  // Back ends call this first, then drop their device. 0.
  i32 Release() override;
  // Stores the mode in the world data (window, virtual size, fullscreen, colour depth), then
  // tells every object and every index list (OnResetDevice(changed)) and sets the view's
  // viewport to the real size. ERR_FAILED at the first element that fails (the later ones are
  // not told); else 0. Back ends do their own work first.
  virtual i32 ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth, u32 changed);
  // Every object, then every index list: OnLostDevice(changed); ERR_FAILED at the first failure.
  virtual i32 ReleaseDisplayMode(u32 changed);
  // Applies light record `light` (0 or 1) of the world data. Back ends; the base: 0.
  virtual i32 LightInit(u32 light);
  // LightInit(n) for n below count (results ignored); 0xFFFFFFFF means 2. 0.
  virtual i32 LightingInit(u32 count);
  // Point-sprite and fog settings of the world data. Back ends; the base: 0.
  virtual i32 PointSpriteInit();
  virtual i32 FogingInit();
  // Render states by the engine's own enumerations: blend index 0..12, compare index 0..7
  // (NEVER, LESS, EQUAL, LESSEQUAL, GREATER, NOTEQUAL, GREATEREQUAL, ALWAYS), alpha reference,
  // colour write mask. Back ends; the base does nothing.
  virtual void SetSrcBlend(u32 blend);
  virtual void SetDestBlend(u32 blend);
  virtual void SetDepthFunc(u32 compare);
  virtual void SetAlphaFunc(u32 compare, u8 reference);
  virtual void SetColorWriteMask(u8 alpha, u8 red, u8 green, u8 blue);
  // Frame: begin, end and present, clear with the world's clear colour, clear chosen buffers.
  // Back ends; the base: 0.
  virtual i32 BeginScene();
  virtual i32 EndScene();
  virtual i32 Clear();
  virtual i32 ClearBuffers(u8 target, u8 depth, u8 stencil);

  // ---- Factories and releases -------------------------------------------------------------
  // A factory allocates the back end's class (failure: m_nLastError = ERR_OUT_OF_MEMORY, null)
  // and returns it only when the Add operation of its kind succeeded. The base has no classes:
  // null with m_nLastError = ERR_FAILED.
  //
  // CreateObject picks the class by ObjectKind(creation flags); no kind: m_nLastError =
  // ERR_TEXTURE_CREATE (0x8001000A) and null.
  virtual C3DObject* CreateObject(u32 creationFlags, u32 renderFlags);
  // Unlinks the object (ERR_FAILED when not listed), clears it from every object container,
  // then releases and deletes it.
  virtual i32 ReleaseObject(C3DObject* object);
  // Type 1 makes a 16-bit list, type 2 a 32-bit list; any other type gives null.
  virtual C3DObjectIndex* CreateObjectIndex(u32 indexCount, u32 type);
  // Unlinks, releases and deletes the list; ERR_FAILED when not listed or its type is neither 1
  // nor 2.
  virtual i32 ReleaseObjectIndex(C3DObjectIndex* index);
  // One more use of a shared texture: null when the texture's flag bit 0 is clear or it is not
  // listed; else the texture.
  virtual C3DTexture* AddRefTexture(C3DTexture* texture);
  // An empty texture of the back end (no sharing).
  virtual C3DTexture* CreateTexture(u32 flags, u32 options);
  // Gives back one use of a texture (Algorithms of the engine: direct uses on the list node,
  // object stages through the texture's own count and the node's second count). 0 when the last
  // use went: the texture is unlinked and taken off every object stage and object container;
  // ERR_FAILED otherwise (also for null or an unlisted texture). On 0 the texture is released
  // and deleted.
  virtual i32 ReleaseTexture(C3DTexture* texture, u8 force);
  // A video player registered by AddVideo: flag bit 0 clear, the Ogg player (C3DVideoOgg); set,
  // the native player (C3DVideoNative). options: the play flags (bit 0: loop).
  virtual C3DVideo* CreateVideo(u32 flags, u32 options);
  // Unlinks the video and, once unlinked, releases and deletes it. ERR_FAILED when not listed or
  // while uses remain.
  virtual i32 ReleaseVideo(C3DVideo* video);
  virtual C3DShader* CreateShader(u32 flags, u32 options);
  // Unlinks, releases and deletes the shader; ERR_FAILED when not listed.
  virtual i32 ReleaseShader(C3DShader* shader);
  // A stencil shadow whose Init gets (caster count = flags, shadow colour = options).
  virtual C3DStencilShadow* CreateStencilShadow(u32 flags, u32 options);
  // Unlinks, releases and deletes the shadow; ERR_FAILED when not listed.
  virtual i32 ReleaseStencilShadow(C3DStencilShadow* shadow);
  // A container of the kind on the world data: id word = the low 24 bits of flags with the kind
  // in the top byte, owner flag = options != 0. Listed at once (containers have no Create).
  virtual C3DContainer* CreateContainer(u32 flags, u32 options);
  virtual C3DContainerObject* CreateContainerObject(u32 flags, u32 options);
  virtual C3DContainerText* CreateContainerText(u32 flags, u32 options);
  // Releases the children (recursively, each taken off the child list), then gives back one
  // parent use of the container: while uses remain, ERR_FAILED and the container stays.
  // Otherwise it is taken out of every child list that still holds it, unlinked and deleted: 0.
  // ERR_FAILED for null or an unlisted container.
  virtual i32 ReleaseContainer(C3DContainer* container);
  // Tells the container's owner chain (NotifyOwner), then releases the children as above; the
  // container stays. 0; ERR_FAILED for null.
  virtual i32 ReleaseContainerChildren(C3DContainer* container);
  // 0 when supported. Back ends; the base: ERR_FAILED (not supported).
  virtual i32 IsStencilShadowSupported();
  virtual i32 IsShaderSupported();
  // Never supported: ERR_FAILED in every class.
  virtual i32 IsDefaultShaderSupported();

  // ---- Registration (the end of every factory) --------------------------------------------
  // Each stores the words in the element, runs its initialisation (Create or Init) and on
  // success appends it to its list (the cursor on the new node): 0. When the initialisation or
  // the append fails the element is released and deleted, nothing is registered: ERR_FAILED.
  // A null element: ERR_FAILED.
  // Objects: creation and render flags; shared mark = creation flag bit 0.
  i32 AddObject(C3DObject* object, u32 creationFlags, u32 renderFlags);
  // Index lists: the type (the count is not read).
  i32 AddObjectIndex(C3DObjectIndex* index, u32 indexCount, u32 type);
  // Textures: m_nCreationFlags and m_nOptions; shared mark = flag bit 0; flag 0x10000000 raises
  // the new node's second use count to 1.
  i32 AddTexture(C3DTexture* texture, u32 flags, u32 options);
  // Videos: creation and play flags; shared mark = flag bit 2.
  i32 AddVideo(C3DVideo* video, u32 flags, u32 options);
  // Shaders: nothing stored; shared mark = flag bit 0.
  i32 AddShader(C3DShader* shader, u32 flags, u32 options);
  // Stencil shadows: Init(flags, options).
  i32 AddStencilShadow(C3DStencilShadow* shadow, u32 flags, u32 options);

  // ---- Texture loaders with sharing -------------------------------------------------------
  // With flag bit 0 set, a listed shared texture with the same options, the same flags (without
  // 0x10000000) and the same name is reused (one more use). Otherwise a new texture is made and
  // loaded (with option 0x800 only its name is recorded); a failed load unlinks, releases and
  // deletes it and gives null. Flag 0x10000000 counts all object stages together as one use.
  // The sharing name: the given name (memory), the packer's current entry name (packer), the
  // path cut by m_nNameSkip (file; -1: its file-name part).
  C3DTexture* MakeTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, const wchar* name);
  C3DTexture* LoadTextureFromPacker(u32 flags, u32 options, ResPacker* packer);
  C3DTexture* LoadTextureFromFile(u32 flags, u32 options, const wchar* path);

  // The class an object of these creation flags gets: the first of 0x2 (lit), 0x4
  // (multi-texture), 0x8 (point sprite), 0x10 (screen) that is set; 0 for none.
  static u32 ObjectKind(u32 creationFlags);

  // Stores the code in the world data's last error.
  void SetLastError(i32 code);
  // The end of every back end's factory: the element when the registration (added) took it;
  // null when the allocation failed (ERR_OUT_OF_MEMORY kept in the world data) or the
  // registration refused the element (already deleted then).
  template <class T>
  T* Registered(T* element, i32 added) {
    if (!element) {
      SetLastError(ERR_OUT_OF_MEMORY);
      return nullptr;
    }
    return added < 0 ? nullptr : element;
  }

  C3DView* m_pView = nullptr;
  CFIFOListRef m_plistObjects;
  CFIFOList m_plistObjectsIndex;
  CFIFOListRef m_plistTextures;
  CFIFOListRef m_plistVideos;
  CFIFOListRef m_plistShaders;
  CFIFOList m_listStencilShadow;
  CFIFOList m_listContainer;

 private:
  // Once an element was unlinked (unlinked >= 0) it is released and deleted. Returns unlinked.
  template <class T>
  static i32 Dispose(i32 unlinked, T* element) {
    if (unlinked >= 0) {
      element->Release();
      delete element;
    }
    return unlinked;
  }
  // Empties a list at shutdown: each element still listed is released and deleted.
  template <class T, class List>
  void DrainList(List& list, const wchar* leakLine);

  enum class TextureSource { Memory, Packer, File };
  C3DTexture* LoadSharedTexture(TextureSource source, u32 flags, u32 options, const u8* data, u32 size,
                                const wchar* name, ResPacker* packer);
  C3DTexture* FindSharedTexture(u32 flags, u32 options, const wchar* name);
  void ForgetTexture(C3DTexture* texture);
  void ForgetObject(C3DObject* object);
  void DetachFromParents(C3DContainer* container);
  void ReleaseChildren(C3DContainer* container);
  // A container of the kind, listed; null with ERR_OUT_OF_MEMORY in the world data.
  template <class T>
  T* NewContainer(u32 flags, u32 options, u32 kind);
};

// The engine of the world that owns this world data (m_pWorld->m_p3DEngine); null when there
// is none.
C3DEngine* EngineOf(CSharedInfos* sharedInfos);
