// The popup manager on a headless game world: a level (object 0), a popups interface (object 1)
// whose button test and script events the test scripts, a labels interface (object 2), a
// monospace font whose every character is as wide as the font size, a string table whose extra
// texts start at 2, an extra-text double that names them, and a label group table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/CommandList.h"
#include "Managers/ExtraTextManager.h"
#include "Managers/Groups.h"
#include "Managers/PopupManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DWorld.h"
#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "Orvane3D_ToolBox/StringsRaw.h"
#include "Seekwell/ManagerWorld.h"

// Extra texts by name: the name's number.
class NamedTexts : public CExtraTextManager {
 public:
  explicit NamedTexts(CSharedInfos* s) : CExtraTextManager(s) { m_nExtraTextBase = 2; }
  i32 FindText(const char* name) override {
    auto it = names.find(name ? name : "");
    return it == names.end() ? -1 : it->second;
  }
  std::map<std::string, i32> names;
};

// A popups interface whose button under the pointer the test chooses; its script events are
// recorded.
class ScriptedPopups : public CObjectsInterfacePopups {
 public:
  ScriptedPopups(CSharedInfos* s, u32 index) : CObjectsInterfacePopups(s, index, 0) {}
  u32 HitTestButtons(f32, f32, u32, u8) override { return button; }
  i32 LoadReleaseScripts(u32, u8) override { return 0; }
  i32 RunScriptEvent(u32 event) override {
    events.push_back(event);
    return 0;
  }
  u32 button = POPUP_BUTTON_NONE;
  std::vector<u32> events;
};

class PopupWorld : public ::testing::Test, protected ManagerWorld<> {
 protected:
  static constexpr f32 kChar = 10.0f;

  void SetUp() override {
    AttachWorld(3);
    m_world.m_p3DMath = s->m_p3DMath = &m_math;
    m_engine = new C3DEngineNULL(s);
    m_world.m_p3DEngine = m_engine;
    ASSERT_EQ(m_engine->Load(nullptr), 0);
    m_font = new CLumenFont(s);
    ASSERT_TRUE(InitMonospaceFont(m_font));
    m_world.m_pFont = m_font;
    m_world.m_pStringsManager = &m_strings;
    m_strings.m_pStrings = new CStringsRaw(s);
    m_world.m_pExtraTextManager = &m_texts;
    m_world.m_pLabels = &m_labels;
    m_world.m_pPopupManager = &m_popups;

    // A screen of 10 characters by 3 lines for texts without a label group.
    s->m_nVirtualWidth = 100;
    s->m_nVirtualHeight = 30;
    ex->m_fTextScale = 1.0f;
    ex->m_fonts.fPopupTextSizeBorder = 1.0f;
    ex->m_fonts.popupSize = {kChar, kChar};
    ex->m_fonts.messageSize = {kChar, kChar};
    ex->m_fonts.narratorSize = {kChar, kChar};

    m_level = new EnterableTestObject(s, 0);
    PlaceObject(m_level, 3, "level", {"key", "book", "vase"});
    m_popupsObject = new ScriptedPopups(s, 1);
    PlaceObject(m_popupsObject, 4, "popups", {"background", "prev", "next", "ref"});
    m_popupsObject->m_nBackground = 0;
    m_popupsObject->m_nPrevButton = 1;
    m_popupsObject->m_nNextButton = 2;
    m_popupsObject->m_nItemRef = 3;
    m_labelsObject = new ManagedTestObject(s, 2, 258);
    PlaceObject(m_labelsObject, 3, "labels", {"label0", "label1", "label2"});
    m_objects.m_nPopupsObject = 1;
    m_objects.m_nLabelsObject = 2;
    m_objects.m_pCurrentLevel = m_level;

    AddString(u"item text 0");
    AddString(u"item text 1");
    ASSERT_EQ(m_popups.Load(), 0);
  }

  void TearDown() override {
    m_popups.Release();
    m_world.m_pPopupManager = nullptr;
    m_world.m_pLabels = nullptr;
    m_world.m_pExtraTextManager = nullptr;
    m_world.m_pStringsManager = nullptr;
    m_world.m_pFont = nullptr;
    for (LabelGroup& g : m_groups) g.m_pMembers = nullptr;
    m_labels.m_pGroups = nullptr;
    m_labels.m_nGroupCount = 0;
    m_labels.m_pSortedIndex = nullptr;
    m_font->Release();
    delete m_font;
    DetachWorld();
    m_engine->Release();
    delete m_engine;
    m_world.m_p3DEngine = nullptr;
    m_world.m_p3DMath = nullptr;
  }

  // Appends a string; its index.
  u32 AddString(const char16_t* text) { return static_cast<u32>(m_strings.m_pStrings->Append(text, -1)); }
  // Appends a string as the extra text of that name; its number.
  i32 AddText(const char* name, const char16_t* text) {
    const i32 number = static_cast<i32>(AddString(text) - m_texts.m_nExtraTextBase);
    m_texts.names[name] = number;
    return number;
  }
  // A label group of that name showing the given labels-interface items; its layout item is
  // the first one.
  void AddGroup(const char* name, const std::vector<u32>& items, u32 marker = 0xFFFFFFFFu) {
    m_members.emplace_back();
    for (u32 item : items) m_members.back().push_back(GroupMember{0, nullptr, 2, item});
    m_names.emplace_back(name);
    m_groups.push_back(LabelGroup{nullptr, nullptr, static_cast<u32>(items.size()), items.empty() ? 0xFFFFFFFFu : items[0], marker});
    for (size_t i = 0; i < m_groups.size(); ++i) {
      m_groups[i].m_szName = m_names[i].data();
      m_groups[i].m_pMembers = m_members[i].data();
    }
    m_labels.m_pGroups = m_groups.data();
    m_labels.m_nGroupCount = static_cast<u32>(m_groups.size());
    // The labels find a group by halving their index sorted by name.
    m_sorted.resize(m_groups.size());
    for (u32 i = 0; i < m_sorted.size(); ++i) m_sorted[i] = i;
    std::sort(m_sorted.begin(), m_sorted.end(), [this](u32 a, u32 b) { return m_names[a] < m_names[b]; });
    m_labels.m_pSortedIndex = m_sorted.data();
  }
  // What the page shows now (up to the reveal position).
  std::u16string Shown() const { return m_popups.m_szPage ? std::u16string(m_popups.m_szPage) : u"<none>"; }
  // One frame with the given keys released.
  void Frame(bool space = false, bool escape = false) {
    // Indexed by the world's internal key codes: Space 20, Escape 1.
    s->m_abKeyUp[WorldKeyCode(VK_SPACE)] = space;
    s->m_abKeyUp[WorldKeyCode(VK_ESCAPE)] = escape;
    m_popups.Update();
    s->m_abKeyUp[WorldKeyCode(VK_SPACE)] = s->m_abKeyUp[WorldKeyCode(VK_ESCAPE)] = 0;
  }
  // A script of object 0 waiting on the popup manager: the handle added.
  void Wait(u32 record) {
    CommandHandle handle{};
    ASSERT_EQ(m_commands.AddCommand(0, 3, 0, record, record, 0, &handle), 0);
    ASSERT_EQ(m_popups.AddCommand(&handle), 0);
  }
  size_t Completions() const { return m_recorder.completions.size(); }

  C3DMath m_math;
  C3DEngineNULL* m_engine = nullptr;
  CLumenFont* m_font = nullptr;
  CStringsManager m_strings{m_world.m_pSharedInfos};
  NamedTexts m_texts{m_world.m_pSharedInfos};
  CLabels m_labels{m_world.m_pSharedInfos};
  std::vector<std::vector<GroupMember>> m_members;
  std::vector<std::string> m_names;
  std::vector<LabelGroup> m_groups;
  std::vector<u32> m_sorted;
  CPopupManager m_popups{m_world.m_pSharedInfos};
  EnterableTestObject* m_level = nullptr;
  ScriptedPopups* m_popupsObject = nullptr;
  ManagedTestObject* m_labelsObject = nullptr;
};
