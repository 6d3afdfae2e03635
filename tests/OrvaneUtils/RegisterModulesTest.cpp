/*
 * Registers modules in the per-type, null-terminated lists of a CSharedInfos, lets ValidPlatform
 * choose among them by id, and checks which entries end up selected. RegisterModule hands back a
 * zeroed entry that the caller fills in place; a successful selection stores one entry per kind in
 * the shared record and releases the lists, while a failed one keeps them so that more modules can
 * be registered before a retry. The fixture owns the shared record, and its teardown frees
 * whatever lists remain. The last tests cover deletion through DestroyModule and the constant
 * platform tables.
 */
#include "OrvaneUtils/RegisterModules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsFormat.h"

namespace {

// The tests compare only the addresses of these two functions, to tell apart entries that share a
// descriptor.
CModuleObject* CreateFirst(CSharedInfos*) { return nullptr; }
CModuleObject* CreateSecond(CSharedInfos*) { return nullptr; }

// The low 16 bits of 0x10001 are 1, so a request for renderer 1 matches this row although the full
// ids differ.
const ModuleDescriptor kWideIdRenderer = {0x10001, u"DX9", u"DirectX 9.0", 0x10000, 0x01000002};

class RegisterModulesTest : public testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the shared record still exists here; lists
  // already freed by a selection are accepted too.
  void TearDown() override { UnregisterModules(shared.get()); }

  // Fills the entry through the returned pointer, which belongs to the list. Null means the
  // registration was refused, so callers assert on the result before relying on the module.
  ModuleEntry* Register(u32 type, const ModuleDescriptor* descriptor, CreateModuleFunction create) {
    ModuleEntry* entry = RegisterModule(type, shared.get());
    if (entry) *entry = {descriptor, create, &DestroyModule};
    return entry;
  }
  // Counts entries up to the terminating null pointer; a type with no list counts as 0. The type
  // indexes the array unchecked, so it must be a valid one.
  u32 Count(u32 type) const {
    u32 n = 0;
    for (ModuleEntry** list = shared->m_plistModules[type]; list && list[n];) ++n;
    return n;
  }

  std::unique_ptr<CSharedInfos> shared = std::make_unique<CSharedInfos>();
};

// The numbers given to ValidPlatform are the ids for renderer, audio, input and network, in that
// order.
TEST_F(RegisterModulesTest, SelectionTakesTheFirstMatchAndFreesTheLists) {
  ModuleEntry* first = RegisterModule(MODULE_3D, shared.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pDescriptor, nullptr);  // zeroed for the caller to fill
  *first = {&g_aRendererDescriptors[1], &CreateFirst, &DestroyModule};
  // Same descriptor as the first entry but another create function, so pfnCreate shows below which
  // of the two matches was taken.
  ASSERT_NE(Register(MODULE_3D, &g_aRendererDescriptors[1], &CreateSecond), nullptr);
  ASSERT_NE(Register(MODULE_3D, &g_aRendererDescriptors[4], &CreateSecond), nullptr);
  ASSERT_NE(Register(MODULE_AUDIO, &g_aAudioDescriptors[2], &CreateFirst), nullptr);
  ASSERT_NE(Register(MODULE_NETWORK, &g_aNetworkDescriptors[1], &CreateFirst), nullptr);
  EXPECT_EQ(Count(MODULE_3D), 3u);

  EXPECT_EQ(ValidPlatform(1, 2, 0, 1, shared.get()), ERR_OK);
  EXPECT_EQ(shared->m_module3D.pDescriptor, &g_aRendererDescriptors[1]);
  EXPECT_EQ(shared->m_module3D.pfnCreate, &CreateFirst);
  EXPECT_EQ(shared->m_module3D.pfnDestroy, &DestroyModule);
  EXPECT_EQ(shared->m_moduleAudio.pDescriptor, &g_aAudioDescriptors[2]);
  EXPECT_EQ(shared->m_moduleNetwork.pDescriptor, &g_aNetworkDescriptors[1]);
  EXPECT_EQ(shared->m_moduleInput.pDescriptor, nullptr);  // input 0 with no registration
  // The selected entries are held by value in the shared record, which is why they can still be
  // read once the lists are gone.
  for (ModuleEntry** list : shared->m_plistModules) EXPECT_EQ(list, nullptr);
}

TEST_F(RegisterModulesTest, MissingRendererFailsAndKeepsTheLists) {
  ASSERT_NE(Register(MODULE_3D, &g_aRendererDescriptors[4], &CreateFirst), nullptr);
  ASSERT_NE(Register(MODULE_AUDIO, &g_aAudioDescriptors[2], &CreateFirst), nullptr);
  EXPECT_EQ(ValidPlatform(1, 2, 0, 1, shared.get()), ERR_FAILED);
  EXPECT_EQ(shared->m_module3D.pDescriptor, nullptr);
  EXPECT_EQ(Count(MODULE_3D), 1u);
  EXPECT_EQ(Count(MODULE_AUDIO), 1u);
  // The id is compared on its low 16 bits only.
  ASSERT_NE(Register(MODULE_3D, &kWideIdRenderer, &CreateSecond), nullptr);
  // Audio 7 and network 1 are not registered, yet the call succeeds: of the kinds tried here, only
  // a missing renderer makes it fail.
  EXPECT_EQ(ValidPlatform(1, 7, 0, 1, shared.get()), ERR_OK);
  EXPECT_EQ(shared->m_module3D.pDescriptor, &kWideIdRenderer);
  EXPECT_EQ(shared->m_moduleAudio.pDescriptor, &g_aAudioDescriptors[2]);  // kept from the first call
}

// Registering takes two allocations in a fixed order, first the longer list and then the entry, so
// failing the first or the second reaches each error path. In both cases the old entry must stay
// reachable and the list terminated.
TEST_F(RegisterModulesTest, OutOfMemoryLeavesAValidList) {
  ASSERT_NE(Register(MODULE_AUDIO, &g_aAudioDescriptors[2], &CreateFirst), nullptr);
  ModuleEntry** before = shared->m_plistModules[MODULE_AUDIO];
  UtilsFailAllocationAfter(1);  // the list cannot grow
  EXPECT_EQ(RegisterModule(MODULE_AUDIO, shared.get()), nullptr);
  EXPECT_EQ(shared->m_plistModules[MODULE_AUDIO], before);
  EXPECT_EQ(Count(MODULE_AUDIO), 1u);
  // The list may have moved by the time the entry fails, so only the count is checked here and not
  // the old address.
  UtilsFailAllocationAfter(2);  // the list grows, the entry cannot be made
  EXPECT_EQ(RegisterModule(MODULE_AUDIO, shared.get()), nullptr);
  EXPECT_EQ(Count(MODULE_AUDIO), 1u);
  EXPECT_EQ(RegisterModule(MODULE_NETWORK + 1, shared.get()), nullptr);
  EXPECT_EQ(RegisterModule(MODULE_3D, nullptr), nullptr);
  EXPECT_EQ(ValidPlatform(1, 0, 0, 0, nullptr), ERR_FAILED);
  UnregisterModules(shared.get());
  UnregisterModules(shared.get());  // harmless once the lists are gone
  EXPECT_EQ(shared->m_plistModules[MODULE_AUDIO], nullptr);
}

// Reports its destruction through a flag that the test owns, because the object itself can no
// longer be asked. The flag must outlive the module.
class FakeModule : public CModuleObject {
 public:
  FakeModule(CSharedInfos* shared, bool* destroyed) : CModuleObject(shared), m_pDestroyed(destroyed) {}
  ~FakeModule() override { *m_pDestroyed = true; }
  i32 Load(HWND__*) override { return ERR_OK; }
  i32 Release() override { return ERR_OK; }
  bool* m_pDestroyed;
};

// The flag turns true only if deleting through the base class reaches the derived destructor. A
// null module is accepted.
TEST(ModuleObjects, DestroyRunsTheVirtualDestructor) {
  bool destroyed = false;
  DestroyModule(new FakeModule(nullptr, &destroyed));
  EXPECT_TRUE(destroyed);
  DestroyModule(nullptr);
}

TEST(PlatformTables, RowsAgreeWithTheirIds) {
  for (u32 i = 0; i < RESOLUTION_COUNT; ++i) {
    const ResolutionInfo& r = g_aResolutions[i];
    EXPECT_EQ(r.nId, i);
    // The label is rebuilt from the numbers, so a row whose text and size disagree is caught.
    EXPECT_EQ(std::u16string(r.szLabel), UtilsFormat(u"%d x %d", r.nWidth, r.nHeight));
  }
  EXPECT_EQ(std::u16string(g_aResolutions[19].szAlias), u"XGA");
  EXPECT_EQ(std::u16string(g_aResolutions[36].szAlias), u"QFHD, 4K, UltraHD");
  for (u32 i = 0; i < RENDERER_COUNT; ++i) {
    EXPECT_EQ(g_aRendererDescriptors[i].nId, i);
    // The top byte of the flags tells the kind of module: 0x01 in the renderer rows, 0x02 in the
    // audio rows.
    EXPECT_EQ(g_aRendererDescriptors[i].nFlags >> 24, 0x01u);
  }
  for (const ModuleDescriptor& d : g_aAudioDescriptors) EXPECT_EQ(d.nFlags >> 24, 0x02u);
  EXPECT_EQ(g_aAudioDescriptors[0].nVersion, 0u);
  EXPECT_EQ(std::u16string(g_aAudioDescriptors[2].szShortName), u"DX81");
  EXPECT_EQ(g_aNetworkDescriptors[1].nFlags, 0x18000000u);
  EXPECT_EQ(std::u16string(g_aAssetQualities[2].szSuffix), u".MD");
  EXPECT_EQ(g_aAssetQualities[3].nShift, 2u);
  EXPECT_EQ(std::u16string(g_aLanguages[5].szCode), u"jp");
  EXPECT_EQ(g_aLanguages[8].abFlags[0], 1);
  EXPECT_EQ(g_aLanguages[8].abFlags[1], 0);
  EXPECT_EQ(std::u16string(g_aOsTargets[0].szKey), u"WIN32");
  EXPECT_EQ(g_aOsTargets[0].nDefaultResolution, 5u);
  EXPECT_EQ(g_aColorDepths[1].nBits, 32);
}

}  // namespace
