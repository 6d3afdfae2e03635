/*
 * Keeps the 3D resources in lists and decides when each one is deleted. Objects, index buffers,
 * textures, shaders and shadows come from factories that fail here and are left to a back end,
 * while videos and containers are created directly. The Add methods initialise a resource and link
 * it, or delete it on failure; the Release methods unlink it, and for objects and textures also
 * clear the pointers that containers or object stages still hold. Texture loading looks for a
 * matching shared texture before it creates one. Release empties every list except the videos,
 * which last until the destructor.
 */
#include "Orvane3D/3DEngine.h"

#include <type_traits>

#include <cmath>
#include <new>

#include "Orvane3D/3DContainer.h"
#include "Orvane3D/3DContainerObject.h"
#include "Orvane3D/3DContainerText.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DStencilShadow.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DVideo.h"
#include "Orvane3D/3DVideoNative.h"
#include "Orvane3D/3DVideoOgg.h"
#include "Orvane3D/3DView.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The engine's log lines are issued with the log switch off.
constexpr u8 kLog = 0;

constexpr u32 kSharedFlag = 0x1;
// Videos carry their sharing flag in another bit than the other resources, so the two constants
// are not interchangeable.
constexpr u32 kVideoSharedFlag = 0x4;
// The stage textures of an object form one array with this many slots per entry: 3 entries make 12
// slots.
constexpr u32 kStagesPerEntry = 4;

}  // namespace

// Gives null while there is no shared data or no world, so callers must test the result.
C3DEngine* EngineOf(CSharedInfos* sharedInfos) {
  return sharedInfos && sharedInfos->m_pWorld ? sharedInfos->m_pWorld->m_p3DEngine : nullptr;
}

C3DEngine::C3DEngine(CSharedInfos* sharedInfos) : CModuleObject(sharedInfos) {}

C3DEngine::~C3DEngine() {
  if (!m_plistVideos.IsEmpty()) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kLog, u"# C3DEngine::m_plistVideos detected memory leaks !\n");
  }
  // GetFirst puts the list cursor on the first video and RemoveCurrent unlinks it there, so each
  // round starts from a shorter list and the list never holds a deleted video.
  while (auto* video = static_cast<C3DVideo*>(m_plistVideos.GetFirst())) {
    m_plistVideos.RemoveCurrent(1);
    video->Release();
    delete video;
  }
  // Release sets m_pView to null after deleting it, so this does nothing when Release ran before.
  delete m_pView;
}

void C3DEngine::SetLastError(i32 code) {
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(code);
}

// Picks one kind when several bits are set: the earlier in this list wins, so OBJECT_LIT together
// with OBJECT_SCREEN gives OBJECT_LIT. With none of them the answer is 0.
u32 C3DEngine::ObjectKind(u32 creationFlags) {
  for (u32 kind : {OBJECT_LIT, OBJECT_MULTI_TEXTURE, OBJECT_POINT_SPRITE, OBJECT_SCREEN}) {
    if (creationFlags & kind) return kind;
  }
  return 0;
}

// ---- Device ----------------------------------------------------------------------------------

i32 C3DEngine::Load(HWND__*) { return ERR_OK; }

// Empties a list from its head, unlinking each element before its own Release and the delete, so
// code that walks the list meanwhile does not meet a dying element.
template <class T, class List>
void C3DEngine::DrainList(List& list, const wchar* leakLine) {
  if (!list.IsEmpty()) UtilsLog(m_pSharedInfos->m_szLogPath, kLog, leakLine);
  while (auto* element = static_cast<T*>(list.GetFirst())) {
    list.RemoveCurrent(1);
    // Containers are deleted after the objects, and the destructor of C3DContainerObject reads its
    // m_pObject, so the pointer has to be cleared while the object still exists.
    if constexpr (std::is_same_v<T, C3DObject>) ForgetObject(element);
    element->Release();
    delete element;
  }
}

i32 C3DEngine::Release() {
  DrainList<C3DObject>(m_plistObjects, u"# C3DEngine::m_plistObjects detected memory leaks !\n");
  DrainList<C3DObjectIndex>(m_plistObjectsIndex, u"# C3DEngine::m_plistObjectsIndex detected memory leaks !\n");
  DrainList<C3DTexture>(m_plistTextures, u"# C3DEngine::m_plistTextures detected memory leaks !\n");
  DrainList<C3DShader>(m_plistShaders, u"# C3DEngine::m_plistShaders detected memory leaks !\n");
  DrainList<C3DStencilShadow>(m_listStencilShadow, u"# C3DEngine::m_listStencilShadow detected memory leaks !\n");
  const wchar* log = m_pSharedInfos->m_szLogPath;
  if (!m_listContainer.IsEmpty()) UtilsLog(log, kLog, u"# C3DEngine::m_listContainer detected memory leaks !\n");
  // Containers are deleted straight from the list without ReleaseContainer, so parent counts and
  // child lists are not kept up; that holds only because the whole list goes.
  while (auto* container = static_cast<C3DContainer*>(m_listContainer.GetFirst())) {
    m_listContainer.RemoveCurrent(0);
    delete container;
  }
  delete m_pView;
  m_pView = nullptr;
  return ERR_OK;
}

// The new mode is written to the shared data before the objects and index buffers are reset, so
// they can read it in OnResetDevice. The first failure ends the call: the later ones are not
// reset, the viewport is not fitted, and the new mode stays recorded.
i32 C3DEngine::ChangeDisplayMode(HWND__* window, u16 width, u16 height, u8 fullscreen, u8 colorDepth, u32 changed) {
  CSharedInfos* s = m_pSharedInfos;
  s->m_hWnd = window;
  s->m_nVirtualWidth = width;
  s->m_nVirtualHeight = height;
  s->m_bFullscreen = fullscreen;
  s->m_nColorDepth = colorDepth;
  for (auto* o = static_cast<C3DObject*>(m_plistObjects.GetFirst()); o; o = static_cast<C3DObject*>(m_plistObjects.GetNext())) {
    if (o->OnResetDevice(changed) < 0) return ERR_FAILED;
  }
  for (auto* i = static_cast<C3DObjectIndex*>(m_plistObjectsIndex.GetFirst()); i;
       i = static_cast<C3DObjectIndex*>(m_plistObjectsIndex.GetNext())) {
    if (i->OnResetDevice(changed) < 0) return ERR_FAILED;
  }
  if (m_pView) m_pView->FitViewportToPicture();
  return ERR_OK;
}

// Counterpart of ChangeDisplayMode, to be called before it when the device is replaced. It too
// stops at the first failure, so the elements after that one have not been told.
i32 C3DEngine::ReleaseDisplayMode(u32 changed) {
  for (auto* o = static_cast<C3DObject*>(m_plistObjects.GetFirst()); o; o = static_cast<C3DObject*>(m_plistObjects.GetNext())) {
    if (o->OnLostDevice(changed) < 0) return ERR_FAILED;
  }
  for (auto* i = static_cast<C3DObjectIndex*>(m_plistObjectsIndex.GetFirst()); i;
       i = static_cast<C3DObjectIndex*>(m_plistObjectsIndex.GetNext())) {
    if (i->OnLostDevice(changed) < 0) return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DEngine::LightInit(u32) { return ERR_OK; }

i32 C3DEngine::LightingInit(u32 count) {
  // 0xFFFFFFFF asks for the default of two lights, which initialises numbers 0 and 1.
  if (count == 0xFFFFFFFF) count = 2;
  for (u32 n = 0; n < count; ++n) LightInit(n);
  return ERR_OK;
}

// Without a back end these device calls do nothing, and those with a result report success, so a
// frame can run through them unharmed.
i32 C3DEngine::PointSpriteInit() { return ERR_OK; }
i32 C3DEngine::FogingInit() { return ERR_OK; }
void C3DEngine::SetSrcBlend(u32) {}
void C3DEngine::SetDestBlend(u32) {}
void C3DEngine::SetDepthFunc(u32) {}
void C3DEngine::SetAlphaFunc(u32, u8) {}
void C3DEngine::SetColorWriteMask(u8, u8, u8, u8) {}
i32 C3DEngine::BeginScene() { return ERR_OK; }
i32 C3DEngine::EndScene() { return ERR_OK; }
i32 C3DEngine::Clear() { return ERR_OK; }
i32 C3DEngine::ClearBuffers(u8, u8, u8) { return ERR_OK; }

// ---- Factories without a back end ----------------------------------------------------------

C3DObject* C3DEngine::CreateObject(u32, u32) {
  // A caller sees only the null pointer; the reason is left in m_nLastError of the shared data.
  SetLastError(ERR_FAILED);
  return nullptr;
}

C3DObjectIndex* C3DEngine::CreateObjectIndex(u32, u32) {
  SetLastError(ERR_FAILED);
  return nullptr;
}

C3DTexture* C3DEngine::CreateTexture(u32, u32) {
  SetLastError(ERR_FAILED);
  return nullptr;
}

C3DVideo* C3DEngine::CreateVideo(u32 flags, u32 options) {
  C3DVideo* video = (flags & VIDEO_NATIVE) ? static_cast<C3DVideo*>(new (std::nothrow) C3DVideoNative(m_pSharedInfos))
                                           : new (std::nothrow) C3DVideoOgg(m_pSharedInfos);
  if (!video) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return nullptr;
  }
  // AddVideo has already deleted the video when it fails, so the pointer must not be used after a
  // negative result.
  return AddVideo(video, flags, options) < 0 ? nullptr : video;
}

C3DShader* C3DEngine::CreateShader(u32, u32) {
  SetLastError(ERR_FAILED);
  return nullptr;
}

C3DStencilShadow* C3DEngine::CreateStencilShadow(u32, u32) {
  SetLastError(ERR_FAILED);
  return nullptr;
}

// Support is answered with a result code, so ERR_FAILED here means no and must not be read as a
// boolean.
i32 C3DEngine::IsStencilShadowSupported() { return ERR_FAILED; }
i32 C3DEngine::IsShaderSupported() { return ERR_FAILED; }
i32 C3DEngine::IsDefaultShaderSupported() { return ERR_FAILED; }

// ---- Registration -----------------------------------------------------------------------------

i32 C3DEngine::AddObject(C3DObject* object, u32 creationFlags, u32 renderFlags) {
  // From here on the engine owns the object: on failure it is released and deleted, and the caller
  // must drop its pointer. The same holds for the other Add methods.
  if (!object) return ERR_FAILED;
  object->m_nCreationFlags = creationFlags;
  object->m_nRenderFlags = renderFlags;
  // Create runs after the flags are stored, so it can read them, and before the linking, so an
  // object whose creation failed never enters the list.
  if (object->Create() < 0 || m_plistObjects.AddTail(object, (creationFlags & kSharedFlag) != 0) < 0) {
    object->Release();
    delete object;
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DEngine::AddObjectIndex(C3DObjectIndex* index, u32, u32 type) {
  if (!index) return ERR_FAILED;
  // ReleaseObjectIndex accepts only INDEX_TYPE_16 and INDEX_TYPE_32, so this value also decides
  // whether the index can be released singly.
  index->m_nType = type;
  if (index->Create() < 0 || m_plistObjectsIndex.AddTail(index, true) < 0) {
    index->Release();
    delete index;
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DEngine::AddTexture(C3DTexture* texture, u32 flags, u32 options) {
  if (!texture) return ERR_FAILED;
  texture->m_nCreationFlags = flags;
  texture->m_nOptions = options;
  if (texture->Create() < 0 || m_plistTextures.AddTail(texture, (flags & kSharedFlag) != 0) < 0) {
    texture->Release();
    delete texture;
    return ERR_FAILED;
  }
  // A null argument means the node under the list cursor, so this relies on AddTail leaving the
  // cursor on the new texture. The second count is raised only from zero, because it marks that
  // object stages hold the texture.
  if ((flags & TEXTURE_HELD_BY_OBJECTS) && m_plistTextures.GetRefCount2(nullptr) == 0) m_plistTextures.AddRef2(nullptr);
  return ERR_OK;
}

i32 C3DEngine::AddVideo(C3DVideo* video, u32 flags, u32 options) {
  if (!video) return ERR_FAILED;
  video->m_nCreationFlags = flags;
  video->m_nPlayFlags = options;
  if (video->Init() < 0 || m_plistVideos.AddTail(video, (flags & kVideoSharedFlag) != 0) < 0) {
    video->Release();
    delete video;
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DEngine::AddShader(C3DShader* shader, u32 flags, u32) {
  if (!shader) return ERR_FAILED;
  if (shader->Create() < 0 || m_plistShaders.AddTail(shader, (flags & kSharedFlag) != 0) < 0) {
    shader->Release();
    delete shader;
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DEngine::AddStencilShadow(C3DStencilShadow* shadow, u32 flags, u32 options) {
  if (!shadow) return ERR_FAILED;
  // Unlike the other resources, a shadow gets its flags and options as arguments of Init instead
  // of through fields.
  if (shadow->Init(flags, options) < 0 || m_listStencilShadow.AddTail(shadow, true) < 0) {
    shadow->Release();
    delete shadow;
    return ERR_FAILED;
  }
  return ERR_OK;
}

// ---- Releases --------------------------------------------------------------------------------

void C3DEngine::ForgetObject(C3DObject* object) {
  for (auto* c = static_cast<C3DContainer*>(m_listContainer.GetFirst()); c;
       c = static_cast<C3DContainer*>(m_listContainer.GetNext())) {
    // The kind must be tested before the cast. NewContainer writes it to match the class it
    // creates, and only that makes the cast valid.
    if (c->GetKind() != CONTAINER_KIND_OBJECT) continue;
    auto* holder = static_cast<C3DContainerObject*>(c);
    if (holder->GetObject() == object) holder->SetObject(nullptr);
  }
}

i32 C3DEngine::ReleaseObject(C3DObject* object) {
  if (!object || !m_plistObjects.FindNode(object)) return ERR_FAILED;
  // A negative result from Remove leaves the containers' pointers to the object as they are.
  const i32 result = m_plistObjects.Remove(object);
  // An object container must not keep drawing an object that is about to be deleted.
  if (result >= 0) ForgetObject(object);
  return Dispose(result, object);
}

i32 C3DEngine::ReleaseObjectIndex(C3DObjectIndex* index) {
  if (!index || !m_plistObjectsIndex.FindNode(index)) return ERR_FAILED;
  if (index->m_nType != INDEX_TYPE_16 && index->m_nType != INDEX_TYPE_32) return ERR_FAILED;
  return Dispose(m_plistObjectsIndex.Remove(index), index);
}

C3DTexture* C3DEngine::AddRefTexture(C3DTexture* texture) {
  // The flags are read before the list is searched, so the pointer must refer to a live texture.
  // Null means that no reference was taken.
  if (!texture || !(texture->m_nCreationFlags & kSharedFlag)) return nullptr;
  if (!m_plistTextures.FindNode(texture)) return nullptr;
  m_plistTextures.AddRef(texture);
  return texture;
}

// Only the pointers are cleared, in every stage slot and every object container; no count is
// changed. It therefore belongs after the decision to delete the texture.
void C3DEngine::ForgetTexture(C3DTexture* texture) {
  for (auto* o = static_cast<C3DObject*>(m_plistObjects.GetFirst()); o; o = static_cast<C3DObject*>(m_plistObjects.GetNext())) {
    if (!o->m_ppStageTextures) continue;
    for (u32 i = 0; i < o->m_nEntryCount * kStagesPerEntry; ++i) {
      if (o->m_ppStageTextures[i] == texture) o->m_ppStageTextures[i] = nullptr;
    }
  }
  for (auto* c = static_cast<C3DContainer*>(m_listContainer.GetFirst()); c;
       c = static_cast<C3DContainer*>(m_listContainer.GetNext())) {
    if (c->GetKind() != CONTAINER_KIND_OBJECT) continue;
    auto* holder = static_cast<C3DContainerObject*>(c);
    if (holder->GetTexture() == texture) holder->SetTexture(nullptr);
  }
}

// While object stages hold the texture, only a forced call with a second count of 0 goes on. With
// no such stage, a forced call goes straight to Remove, while a plain one must bring the second
// count from 1 to 0: a count of 0 fails at once, and a count of 2 drops to 1 and fails too.
i32 C3DEngine::ReleaseTexture(C3DTexture* texture, u8 force) {
  if (!texture || !m_plistTextures.FindNode(texture)) return ERR_FAILED;
  // The node counts direct holders, plus one for all holders through object stages together;
  // the texture's own count is the number of object stages that hold it.
  if (texture->GetRefCount() != 0) {
    if (!force || m_plistTextures.GetRefCount2(texture) != 0) return ERR_FAILED;
  } else if (!force) {
    if (m_plistTextures.GetRefCount2(texture) == 0) return ERR_FAILED;
    if (m_plistTextures.DecRef2(texture) != 0) return ERR_FAILED;
  }
  // When Remove fails the texture stays alive, so the stages and containers must keep their
  // pointers to it; they are cleared only afterwards.
  if (m_plistTextures.Remove(texture) < 0) return ERR_FAILED;
  ForgetTexture(texture);
  return Dispose(ERR_OK, texture);
}

i32 C3DEngine::ReleaseVideo(C3DVideo* video) {
  if (!video || !m_plistVideos.FindNode(video)) return ERR_FAILED;
  // Unlinked first, so the list never holds a deleted video.
  return Dispose(m_plistVideos.Remove(video), video);
}

i32 C3DEngine::ReleaseShader(C3DShader* shader) {
  if (!shader || !m_plistShaders.FindNode(shader)) return ERR_FAILED;
  return Dispose(m_plistShaders.Remove(shader), shader);
}

i32 C3DEngine::ReleaseStencilShadow(C3DStencilShadow* shadow) {
  if (!shadow) return ERR_FAILED;
  return Dispose(m_listStencilShadow.Remove(shadow), shadow);
}

// ---- Containers ------------------------------------------------------------------------------

template <class T>
T* C3DEngine::NewContainer(u32 flags, u32 options, u32 kind) {
  // Kind bits in the caller's flags are replaced, so GetKind always agrees with the class created
  // here. A nonzero options value makes the container an owner.
  auto* container = new (std::nothrow) T(m_pSharedInfos, (flags & ~CONTAINER_KIND_MASK) | kind, options != 0);
  if (container && m_listContainer.AddTail(container, true) < 0) {
    delete container;
    container = nullptr;
  }
  // A failed allocation and a failed linking are both reported as out of memory.
  if (!container) SetLastError(ERR_OUT_OF_MEMORY);
  return container;
}

C3DContainer* C3DEngine::CreateContainer(u32 flags, u32 options) {
  return NewContainer<C3DContainer>(flags, options, CONTAINER_KIND_PLAIN);
}

C3DContainerObject* C3DEngine::CreateContainerObject(u32 flags, u32 options) {
  return NewContainer<C3DContainerObject>(flags, options, CONTAINER_KIND_OBJECT);
}

C3DContainerText* C3DEngine::CreateContainerText(u32 flags, u32 options) {
  return NewContainer<C3DContainerText>(flags, options, CONTAINER_KIND_TEXT);
}

void C3DEngine::ReleaseChildren(C3DContainer* container) {
  // The first child is taken again after every release: a release may take children out of
  // this list (a deleted child leaves every child list).
  while (auto* child = static_cast<C3DContainer*>(container->m_listChildren.GetFirst())) {
    ReleaseContainer(child);
    // A child that another parent still holds survives ReleaseContainer and stays in this list.
    // Without this line GetFirst would return it again and the loop would not end.
    container->m_listChildren.Remove(child);
  }
}

void C3DEngine::DetachFromParents(C3DContainer* container) {
  for (auto* c = static_cast<C3DContainer*>(m_listContainer.GetFirst()); c;
       c = static_cast<C3DContainer*>(m_listContainer.GetNext())) {
    if (c == container) continue;
    // Repeated until Remove fails, so that no entry for the container is left in this list.
    while (c->m_listChildren.Remove(container) >= 0) {
    }
  }
}

// The children are released before the parent count is looked at. A container with two parents
// then drops to one and stays, and ERR_FAILED reports that it is still held; with one parent or
// none it is unlinked everywhere and deleted.
i32 C3DEngine::ReleaseContainer(C3DContainer* container) {
  if (!container) return ERR_FAILED;
  ReleaseChildren(container);
  if (container->GetParentRefCount() != 0 && container->ReleaseParentRef() != 0) return ERR_FAILED;
  if (!m_listContainer.FindNode(container)) return ERR_FAILED;
  // A parent must not keep a deleted child in its list.
  DetachFromParents(container);
  m_listContainer.Remove(container);
  delete container;
  return ERR_OK;
}

i32 C3DEngine::ReleaseContainerChildren(C3DContainer* container) {
  if (!container) return ERR_FAILED;
  // The owner is notified while the children are still attached. The container itself stays.
  container->NotifyOwner();
  ReleaseChildren(container);
  return ERR_OK;
}

// ---- Texture loaders -------------------------------------------------------------------------

C3DTexture* C3DEngine::FindSharedTexture(u32 flags, u32 options, const wchar* name) {
  for (auto* t = static_cast<C3DTexture*>(m_plistTextures.GetFirst()); t;
       t = static_cast<C3DTexture*>(m_plistTextures.GetNext())) {
    // UtilsStrEqualW gives 0 for equal strings. Options and flags must match too, since the same
    // image loaded with other settings is another texture. Returning from inside the walk keeps
    // the cursor on the match, which LoadSharedTexture depends on.
    if (m_plistTextures.IsShared() && t->m_nOptions == options && t->m_nCreationFlags == flags && t->m_szName &&
        UtilsStrEqualW(t->m_szName, name) == 0) {
      return t;
    }
  }
  return nullptr;
}

C3DTexture* C3DEngine::LoadSharedTexture(TextureSource source, u32 flags, u32 options, const u8* data, u32 size,
                                         const wchar* name, ResPacker* packer) {
  // The holding bit is taken out of the flags, so textures match in the search however they are
  // held.
  const u32 f = flags & ~TEXTURE_HELD_BY_OBJECTS;
  const bool counted = (flags & TEXTURE_HELD_BY_OBJECTS) != 0;
  const wchar* sharingName = name;
  if (source == TextureSource::Packer) {
    sharingName = packer ? packer->m_szEntryName : nullptr;
  } else if (source == TextureSource::File && name) {
    // A skip of -1 keeps only the file name; otherwise that many leading characters are dropped.
    // With a skip of 5, "data/tex.png" is searched as "tex.png", and a name shorter than the skip
    // becomes empty.
    const i32 skip = m_pSharedInfos->m_nNameSkip;
    if (skip == -1) {
      sharingName = UtilsGetFileNameW(name);
    } else {
      sharingName = UtilsStrLenW(name) >= static_cast<u32>(skip) ? name + skip : u"";
    }
  }

  if (f & kSharedFlag) {
    if (C3DTexture* shared = FindSharedTexture(f, options, sharingName)) {
      // The walk left the cursor on the match.
      if (!counted) {
        // A direct holder adds a reference with each load. No list call that moves the cursor may
        // come between the search and this line.
        m_plistTextures.AddRef(nullptr);
      } else if (m_plistTextures.GetRefCount2(nullptr) == 0) {
        // All object stages together stand for one reference: the first such load raises both
        // counts, later ones neither.
        m_plistTextures.AddRef2(nullptr);
        m_plistTextures.AddRef(nullptr);
      }
      return shared;
    }
  }

  C3DTexture* texture = CreateTexture(f, options);
  if (!texture) return nullptr;
  if (!(texture->m_nOptions & TEXTURE_OPTION_NAME_ONLY)) {
    i32 loaded = ERR_FAILED;
    switch (source) {
      case TextureSource::Memory: loaded = texture->MakeTextureFromAddress(data, size, name); break;
      case TextureSource::Packer: loaded = texture->LoadTextureFromPacker(packer); break;
      case TextureSource::File: loaded = texture->LoadTextureFromFile(name); break;
    }
    if (loaded < 0) {
      // FindNode also places the cursor for RemoveCurrent. The texture is unlinked before it is
      // deleted, so a later search cannot find one that failed to load.
      if (m_plistTextures.FindNode(texture)) m_plistTextures.RemoveCurrent(1);
      texture->Release();
      delete texture;
      return nullptr;
    }
  } else if (!texture->m_szName) {
    // A packer load passes no name, so the entry's name is recorded instead. Nothing is loaded in
    // this branch; the name lets later loads find the texture.
    const wchar* recorded = source == TextureSource::Packer ? sharingName : name;
    // The qualified call runs the base version even when a back end overrides CreateTexture.
    texture->C3DTexture::CreateTexture(0, 0, 0, nullptr, recorded);
  }
  // Reached only for a new texture, as a shared one has returned above with its counts already
  // settled.
  if (counted) m_plistTextures.AddRef2(texture);
  return texture;
}

C3DTexture* C3DEngine::MakeTextureFromAddress(u32 flags, u32 options, const u8* data, u32 size, const wchar* name) {
  return LoadSharedTexture(TextureSource::Memory, flags, options, data, size, name, nullptr);
}

// The sharing name is the packer's m_szEntryName at the time of the call, so the packer must
// already stand on the wanted entry.
C3DTexture* C3DEngine::LoadTextureFromPacker(u32 flags, u32 options, ResPacker* packer) {
  return LoadSharedTexture(TextureSource::Packer, flags, options, nullptr, 0, nullptr, packer);
}

C3DTexture* C3DEngine::LoadTextureFromFile(u32 flags, u32 options, const wchar* path) {
  return LoadSharedTexture(TextureSource::File, flags, options, nullptr, 0, path, nullptr);
}
