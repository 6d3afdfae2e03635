// The main and extra fonts of the managed world.
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/FontCreation.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ReleaseMember.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsParameters.h"

namespace {

// What the font operations read: the resource modes, the application parameter set, the
// external packer when it is open, and the texture loader of the other modes.
FontSources WorldFontSources(CSharedInfos* sharedInfos, u32 appFlags, ResPacker* externalPacker) {
  return FontSources{appFlags, sharedInfos->m_pParametersApp, externalPacker->m_pFile ? externalPacker : nullptr,
                     AutoLoadTexture};
}

}  // namespace

CLumenFont* CManagedWorld::CreateFont(u32 type, const wchar* section) {
  return CreateManagedFont(m_pSharedInfos, WorldFontSources(m_pSharedInfos, m_nAppFlags, &m_packerExternal), type,
                           section);
}

i32 CManagedWorld::ReloadFont(u8 forceCharset, const wchar* section) {
  CUtilsParameters* app = m_pSharedInfos->m_pParametersApp;
  const u32 type = forceCharset ? 2u : static_cast<u32>(app ? app->GetInt(section, u"LOAD_FONT_TYPE", 0) : 0);
  if (m_pFontExtra == m_pFont) m_pFontExtra = nullptr;
  ReleaseMember(m_pFont);
  m_pFont = CreateFont(type, section);
  return m_pFont ? 0 : ERR_FAILED;
}

i32 CManagedWorld::ReloadTextures(CLumenFont* font, u32 languageRow) {
  return ReloadFontTextures(m_pSharedInfos, WorldFontSources(m_pSharedInfos, m_nAppFlags, &m_packerExternal), font,
                            languageRow);
}

// The extra font first when it is a font of its own, then the main font.
void CManagedWorld::ReleaseFonts() {
  if (m_pFontExtra == m_pFont) m_pFontExtra = nullptr;
  ReleaseMember(m_pFontExtra);
  ReleaseMember(m_pFont);
}
