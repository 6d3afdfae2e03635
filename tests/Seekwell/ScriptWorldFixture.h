// A bare world data block with the game extension, a packer of scripts and a double of the
// game services (objects with names, script-active flags and message queues), for the tests
// of the script holders, the script manager and the commands.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Managers/CommandList.h"
#include "World/GameServices.h"
#include "Orvane3D/Random.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsString.h"
#include "Script/ScriptManager.h"
#include "SeekData/PackerWriter.h"
#include "World/SharedInfosEx.h"
#include "tools/TestFolder.h"

struct FakeObject {
  FakeObject(const char* objectName) : name(objectName) {}
  std::string name;
  bool scriptActive = true;
  std::vector<std::string> messages;
  i32 completionAnswer = 0;  // what OnCommandCompleted answers
};

class FakeServices : public CGameServices {
 public:
  bool IsObjectScriptActive(u32 index) override { return index < objects.size() && objects[index].scriptActive; }
  // Kind 3 resumes the call named by the handle's first word, as a game object does.
  i32 OnCommandCompleted(u32 index, const CommandHandle& handle, u32, u32, u32) override {
    ++completions;
    if (index >= objects.size()) return ERR_FAILED;
    if (objects[index].completionAnswer < 0) return objects[index].completionAnswer;
    if (handle.kind == 3 && manager && holders.count(index)) manager->AddPendingResume(holders[index], handle.word1);
    return 0;
  }
  i32 FindObjectByName(const char* name) override {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].name == name) return static_cast<i32>(i);
    }
    return -1;
  }
  i32 PostObjectMessage(u32 index, const char* message, u32 wParam, u32 lParam) override {
    objects[index].messages.push_back(std::string(message) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam));
    return 0;
  }
  i32 RequestLevelChange(u32 index, u32 chapter, u8) override {
    requests.push_back({index, chapter});
    return 0;
  }
  i32 GetRequestedLevel() override { return requestedLevel; }
  u32 GetChapterCount() override { return chapters; }
  i32 KillTimer(u32 index, u32 record) override {
    killed.push_back({index, record});
    return 0;
  }
  void SetWorldState(u32 state) override { worldState = static_cast<i32>(state); }

  std::vector<FakeObject> objects;
  std::map<u32, CScriptBaseKest*> holders;
  CScriptManager* manager = nullptr;
  std::vector<std::pair<u32, u32>> requests;
  std::vector<std::pair<u32, u32>> killed;
  i32 requestedLevel = -1;
  u32 chapters = 1;
  i32 worldState = -1;
  u32 completions = 0;
};

class ScriptWorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_shared->m_pSharedInfosEx = m_ex.get();
    UtilsStrCopyW(m_ex->m_szRawFolder, UTILS_PATH_MAX, u"_raw.full.Win32/");
    m_ex->m_pGameServices = &m_services;
    m_ex->m_pCommandManager = &m_commands;
    m_services.manager = &m_manager;
    UtilsRandomSeed(m_shared.get(), 1234);
  }
  void TearDown() override {
    m_manager.Release();
    CloseResPacker(&m_shared->m_packer);
  }
  // Builds a packer of the given entries and opens it as the world's packer.
  void UsePacker(std::vector<PackerEntry> entries) {
    Bytes packer;
    ASSERT_TRUE(BuildPacker(std::move(entries), &packer));
    const std::string path = m_folder.Write("scripts.pak", packer);
    CloseResPacker(&m_shared->m_packer);
    ASSERT_EQ(OpenResPacker(&m_shared->m_packer, UtilsUtf8ToUtf16(path).c_str(), 0), 0);
    m_shared->m_pfnOpenPacked = OpenResPackerEntry;
  }
  static PackerEntry Entry(const std::string& name, const std::string& text) { return {name, BytesOf(text)}; }

  TestFolder m_folder;
  std::unique_ptr<CSharedInfos> m_shared = std::make_unique<CSharedInfos>();
  std::unique_ptr<CSharedInfosEx> m_ex = std::make_unique<CSharedInfosEx>();
  FakeServices m_services;
  CCommandManager m_commands{m_shared.get()};
  CScriptManager m_manager{m_shared.get()};
};
