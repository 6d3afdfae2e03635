// The headless game world the managers' and item functions' tests run on: a game world with
// its extension block, a command manager, a double of the game services that records the
// completions reaching waiting objects, and an objects manager whose table the test fills with
// objects made in memory (no object files).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Managers/CommandManager.h"
#include "World/GameServices.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

// Records every completion that reaches a waiting object: (object, sub-kind, a, b).
class CompletionRecorder : public CGameServices {
 public:
  i32 OnCommandCompleted(u32 objectIndex, const CommandHandle&, u32 subKind, u32 arg1, u32 arg2) override {
    completions.push_back({objectIndex, subKind, arg1, arg2});
    return 0;
  }
  std::vector<std::vector<u32>> completions;
};

// A game object of a given type id (513 a scene, 257 a menu, ...), with nothing overridden.
class ManagedTestObject : public CObjectsBase {
 public:
  ManagedTestObject(CSharedInfos* s, u32 index, u32 type = 513) : CObjectsBase(s, index, 0) { m_nType = type; }
};

// Enough of a level to be opened, switched to and entered without a script or a model file.
class EnterableTestObject : public ManagedTestObject {
 public:
  using ManagedTestObject::ManagedTestObject;
  i32 RunScriptEvent(u32) override { return 0; }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }
  i32 LoadReleaseModel(u32) override {
    m_bModelLoaded = 1;
    return 0;
  }
  i32 ReloadElementInfos() override { return 0; }
  i32 Resize() override { return 0; }
};

// Makes a glyph font monospace: every printable character is one 32-unit cell of a 1024 x 256
// sheet, so that the width of a text laid out by a manager follows its length. false when the
// font cannot start.
inline bool InitMonospaceFont(CLumenFont* font) {
  if (font->Init(FONT_TYPE_GLYPH, FONT_KIND_SCREEN, 1024) != 0) return false;
  *font->m_pSheetInfo = GlyphSheetInfo{32, 1024.0f, 256.0f};
  const GlyphRect rect{0.0f, 0.0f, 32.0f / 1024.0f, 0.125f};
  for (u16 c = 32; c < 127; ++c) font->SetGlyph(c, &rect);
  return true;
}

// Services: the game services double (CompletionRecorder unless a test records otherwise).
template <class Services = CompletionRecorder>
class ManagerWorld {
 protected:
  // Links the command manager, the services and the objects manager into the world and makes
  // an objects table of that many (empty) places.
  void AttachWorld(u32 objectCount) {
    s = m_world.m_pSharedInfos;
    s->m_dFrameFactor = 1.0;
    ex = s->m_pSharedInfosEx;
    ex->m_pCommandManager = &m_commands;
    ex->m_pGameServices = &m_recorder;
    m_world.m_pObjectsManager = &m_objects;
    m_objects.m_ppObjects = static_cast<CObjectsBase**>(UTILS_CALLOC(objectCount, sizeof(void*)));
    ASSERT_NE(m_objects.m_ppObjects, nullptr);
    m_objects.m_nObjectCount = objectCount;
  }
  // Releases the command manager and the objects (the test releases its managers first) and
  // unlinks them from the world.
  void DetachWorld() {
    m_commands.Release();
    m_objects.Release();
    m_world.m_pObjectsManager = nullptr;
    ex->m_pCommandManager = nullptr;
    ex->m_pGameServices = nullptr;
  }
  // Puts the object at its index of the table with items item records, each initialised; the
  // object is named when name is given, its items when names holds theirs.
  void PlaceObject(CObjectsBase* object, u32 items, const char* name = nullptr,
                   const std::vector<const char*>& names = {}) {
    m_objects.m_ppObjects[object->m_nIndex] = object;
    if (name) object->m_szName = UtilsStrDupA(name, 0);
    object->m_pElements = object->AllocElements(items);
    ASSERT_NE(object->m_pElements, nullptr);
    object->m_nElementCount = items;
    for (u32 i = 0; i < items; ++i) {
      CObjectsBase::InitElementRecord(object->GetElement(i));
      if (i < names.size()) object->GetElement(i)->m_szName = UtilsStrDupA(names[i], 0);
    }
  }

  CSeekwellWorld m_world;
  CSharedInfos* s = nullptr;
  CSharedInfosEx* ex = nullptr;
  CObjectsManager m_objects{m_world.m_pSharedInfos};
  CCommandManager m_commands{m_world.m_pSharedInfos};
  Services m_recorder;
};
