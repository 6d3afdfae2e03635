// CObjectsInterfaceMenu: the credits screen and the version line. The credits are one text
// assembled from the language's credits file, the platform's extra credits file and a few
// lines about the display, laid out in the popup's item reference area and drawn rising
// through the shape of the area's mask element (its highlight item), which the popup draws
// into the depth buffer first.
#include <cmath>

#include "Interfaces/ObjectsInterfaceMenu.h"
#include "Interfaces/ObjectsInterfacePopups.h"
#include "Managers/SurroundManager.h"
#include "Objects/DragInertia.h"
#include "Objects/ExtraDimTextString.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SeekwellWorld.h"
#include "World/SharedInfosEx.h"

namespace {

constexpr u32 kCreditsCharSize = 2;
constexpr u32 kCreditsOffsetWidth = 2;
constexpr wchar kCreditsLineFeed = 10;
// The extra file's name part: "EXTRA_CREDITS_NAME_<platform>" of "LOGOS_CREDITS".
constexpr u32 kExtraNameMax = 32;
// Render flags of the font's object around the masked draw, and the engine's depth compares.
constexpr u32 kDepthCompareDefault = 1;
constexpr u32 kDepthCompareMasked = 6;
// The version line: version 3, build 52, grey, starting at its position.
constexpr u32 kVersionMajor = 3;
constexpr u32 kVersionBuild = 52;
constexpr u32 kVersionColour = 0xFF808080u;
constexpr u32 kVersionFlags = 0x100;

// The assembled credits: one buffer that always keeps its terminator. What does not fit is
// dropped, so that a main file, an extra file and the information lines together can never
// run past it.
struct CreditsBuffer {
  wchar text[CREDITS_TEXT_MAX + 1];
  u32 length;
  bool truncated;
  void Append(const wchar* s) {
    for (; s && *s; ++s) {
      if (length >= CREDITS_TEXT_MAX) {
        truncated = true;
        return;
      }
      text[length++] = *s;
    }
    text[length] = 0;
  }
};

bool IsCharsetFont(const CLumenFont* font) { return font && font->m_nType == FONT_TYPE_CHARSET; }

void DecodeForFont(CManagedWorld* world, wchar* text) {
  if (IsCharsetFont(world->m_pFont) && world->m_pStringsManager) world->m_pStringsManager->DecodeSymbols(text);
}

// Appends the line, decoded for the charset font, and a line feed.
void AppendCreditLine(CreditsBuffer* credits, CManagedWorld* world, wchar* line) {
  DecodeForFont(world, line);
  credits->Append(line);
  credits->Append(u"\n");
}

// The same for a line formatted as narrow text.
void AppendNarrowLine(CreditsBuffer* credits, CManagedWorld* world, const char* narrow) {
  wchar line[128];
  UtilsStrCopyAtoW(narrow, line, 128);
  AppendCreditLine(credits, world, line);
}

// The game's strings of the table: the language strings first, then the commons.
struct CreditsStrings {
  CStringsRaw* table;
  u32 gameCount;
  u32 commonsCount;
};

CreditsStrings StringsOf(CManagedWorld* world) {
  const CStringsManager* strings = world->m_pStringsManager;
  CStringsRaw* table = strings ? strings->m_pStrings : nullptr;
  const u32 count = table ? table->GetCount() : 0;
  const u32 commons = strings && strings->m_nCommonsCount <= count ? strings->m_nCommonsCount : 0;
  return {table, count - commons, commons};
}

// The information lines after the files' text: the game's name, the commons' first string,
// the game's first string, then the screen, texture and text-scale figures.
void AppendInformation(CreditsBuffer* credits, CManagedWorld* world) {
  CSharedInfos* s = world->m_pSharedInfos;
  const CSharedInfosEx* ex = s->m_pSharedInfosEx;
  const CreditsStrings strings = StringsOf(world);
  credits->Append(strings.gameCount >= 2 ? strings.table->Get(1) : u"MISSING GAME STRING !!!");
  credits->Append(u"\n");
  credits->Append(strings.commonsCount >= 1 ? strings.table->Get(strings.gameCount) : u"MISSING COMMONS STRING !!!");
  credits->Append(u"\n");
  credits->Append(strings.gameCount >= 1 ? strings.table->Get(0) : u"MISSING GAME STRING !!!");
  credits->Append(u"\n");

  wchar line[128];
  UtilsSprintf(line, u"%dx%d (%dx%d) /%d", s->m_nVirtualWidth, s->m_nVirtualHeight, TruncateToI32(ex->m_fDefaultAppWidth),
               TruncateToI32(ex->m_fDefaultAppHeight), ex->m_nScreenTextureShift);
  AppendCreditLine(credits, world, line);
  // The project's formatter prints floats with '.' whatever the user's locale.
  char narrow[128];
  UtilsSprintfA(narrow, "/=%.02f' < (%.02f') => %.02f", s->m_fScreenDiagonal, ex->m_fDiagonalInchRef,
                ex->m_fSpecialTextRatio);
  AppendNarrowLine(credits, world, narrow);
  const u32 quality = ex->m_nAssetQuality < ASSET_QUALITY_COUNT ? ex->m_nAssetQuality : 0;
  char suffix[8];
  UtilsStrCopyWtoA(g_aAssetQualities[quality].szSuffix, suffix, 8);
  UtilsSprintfA(narrow, "pow2=%d%s", ex->m_nScreenTextureShift, suffix);
  AppendNarrowLine(credits, world, narrow);
  UtilsSprintfA(narrow, "w=%.02f (%d)", ex->m_fTextScale, ex->m_bSmallScreen);
  AppendNarrowLine(credits, world, narrow);
}

// A file of the strings folder, as the resource mode of the streams wants its name.
void MakeCreditsPath(CManagedWorld* world, const wchar* name, wchar* out, u32 capacity) {
  const u8 mode = ResourceModeStreams(world->m_nAppFlags);
  if (mode == RESOURCE_MEMORY || mode == RESOURCE_PACKER)
    UtilsSprintf(out, capacity, u"%s%s", u"strings/", name);
  else
    UtilsSprintf(out, capacity, u"%s%s%s", world->m_pSharedInfos->m_szDataPath, u"strings/", name);
}

}  // namespace

i32 ReadCreditsText(CUtilsStream* stream, wchar* buffer, wchar bar, bool* tooBig) {
  *tooBig = false;
  buffer[0] = 0;
  u8 header[10];
  if (!stream || !stream->Read(header, 1, 10)) return ERR_FAILED;
  const u32 n = UtilsReadU32(header + 1);
  if (header[0] != kCreditsCharSize || header[5] != kCreditsOffsetWidth) return ERR_FAILED;
  if (n > CREDITS_TEXT_MAX) {
    *tooBig = true;
    return ERR_FAILED;
  }
  if (n == 0) return 0;
  if (!stream->Read(buffer, 2, n)) {
    buffer[0] = 0;
    return ERR_FAILED;
  }
  for (u32 i = 0; i < n; ++i) {
    const wchar c = static_cast<wchar>(UtilsReadU16(reinterpret_cast<const u8*>(buffer + i)));
    buffer[i] = i + 1 < n && (c == 0 || c == bar) ? kCreditsLineFeed : c;
  }
  // A text whose last unit is not 0 still ends here.
  buffer[n] = 0;
  return 0;
}

CObjectsInterfacePopups* CObjectsInterfaceMenu::CreditsPopup() {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  if (!objects || m_nPopupObject < 0) return nullptr;
  auto* popup = dynamic_cast<CObjectsInterfacePopups*>(objects->GetObject(static_cast<u32>(m_nPopupObject)));
  if (!popup || !popup->m_pElements || popup->m_nItemRef >= popup->m_nElementCount) return nullptr;
  return popup;
}

i32 CObjectsInterfaceMenu::OnLoadCreditsTextEx(const wchar* path, wchar* buffer, ResPacker* packer) {
  for (u32 i = 0; i <= CREDITS_TEXT_MAX; ++i) buffer[i] = 0;
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  if (!world || !path) return ERR_FAILED;
  // externalOnly 2: the external packer alone.
  CUtilsStream* stream = world->OpenStream(path, packer ? 2 : 0);
  if (!stream) return ERR_FAILED;
  const wchar bar = world->m_pStringsManager ? world->m_pStringsManager->SymbolFor(u'|') : u'|';
  bool tooBig = false;
  const i32 result = ReadCreditsText(stream, buffer, bar, &tooBig);
  stream->Close();
  delete stream;
  if (tooBig)
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CObjectsInterfaceMenu::OnLoadCreditsTextEx failed! \"%s\" is too big !!!\n",
             path);
  return result;
}

i32 CObjectsInterfaceMenu::LoadCreditsText(u32 language) {
  CSharedInfos* s = m_pSharedInfos;
  auto* world = dynamic_cast<CManagedWorld*>(s->m_pWorld);
  CObjectsInterfacePopups* popup = CreditsPopup();
  // Without the popup's item reference there is no area to show the credits in: they fail
  // like a missing file and the options stay.
  if (!world || !popup || language >= LANGUAGE_COUNT || !s->m_pSharedInfosEx) return ERR_FAILED;

  const wchar* code = g_aLanguages[language].szCode;
  const wchar* extension = IsCharsetFont(world->m_pFont) ? u".utf8.indexed.ucs2.raw" : u".utf8.ucs2.raw";
  ResPacker* packer = world->m_packerExternal.m_pFile ? &world->m_packerExternal : nullptr;
  wchar name[UTILS_PATH_MAX];
  wchar path[UTILS_PATH_MAX];

  // Two buffers of the heap, not of the stack: 16 KiB.
  auto* credits = static_cast<CreditsBuffer*>(UTILS_CALLOC(1, sizeof(CreditsBuffer)));
  auto* scratch = static_cast<wchar*>(UTILS_CALLOC(CREDITS_TEXT_MAX + 1, sizeof(wchar)));
  if (!credits || !scratch) {
    UTILS_FREE(credits);
    UTILS_FREE(scratch);
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  UtilsSprintf(name, u"_strings.%s%s%s", code, u".credits_main", extension);
  MakeCreditsPath(world, name, path, UTILS_PATH_MAX);
  i32 result = OnLoadCreditsTextEx(path, credits->text, packer);
  if (result < 0 && packer) result = OnLoadCreditsTextEx(path, credits->text, nullptr);
  if (result < 0) {
    UTILS_FREE(credits);
    UTILS_FREE(scratch);
    return ERR_FAILED;
  }
  credits->length = UtilsStrLenW(credits->text);

  wchar key[64];
  UtilsSprintf(key, u"EXTRA_CREDITS_NAME_%s", g_aOsTargets[OS_TARGET_WIN32].szKey);
  wchar extra[kExtraNameMax + 1] = {};
  if (s->m_pParametersApp) s->m_pParametersApp->GetString(u"LOGOS_CREDITS", key, u"", extra, kExtraNameMax + 1);
  UtilsSprintf(name, u"_strings.%s.%s%s", code, extra, extension);
  MakeCreditsPath(world, name, path, UTILS_PATH_MAX);
  if (OnLoadCreditsTextEx(path, scratch, packer) >= 0) credits->Append(scratch);
  UTILS_FREE(scratch);

  AppendInformation(credits, world);
  if (credits->truncated)
    UtilsLog(s->m_szLogPath, 0, u"# CObjectsInterfaceMenu::LoadCreditsText - credits cut at %d characters\n",
             CREDITS_TEXT_MAX);

  if (!m_pCreditsText) {
    m_pCreditsText = new (std::nothrow) CExtraDimTextString(s);
    if (!m_pCreditsText) {
      UTILS_FREE(credits);
      s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
  } else {
    m_pCreditsText->Release();
  }

  // The area: the item reference's hit rectangle, else its own rectangle, at the popup's place.
  const u32 ref = popup->m_nItemRef;
  ElementInfo* element = popup->GetElement(ref);
  f32 area[4] = {element->m_rcDesign[0], element->m_rcDesign[1], element->m_rcDesign[2], element->m_rcDesign[3]};
  if (element->m_nHitRect >= 0 && popup->m_pRects && static_cast<u32>(element->m_nHitRect) < popup->m_nRectCount) {
    const HitRect& r = popup->m_pRects[element->m_nHitRect];
    area[0] = r.m_fLeft, area[1] = r.m_fTop, area[2] = r.m_fRight, area[3] = r.m_fBottom;
  }
  vec3 at;
  popup->GetObjectPosition(&at);
  area[0] += at.x, area[1] += at.y, area[2] += at.x, area[3] += at.y;

  const FontSize& size = s->m_pSharedInfosEx->m_fonts.menuCreditsSize;
  const f32 sizes[2] = {size.fWidth, size.fHeight};
  const f32 height = area[3] - area[1];
  m_pCreditsText->SetView(popup->GetElementViewMatrix(ref));
  result = m_pCreditsText->Layout(credits->text, 0, 0, 0, EXTRA_MODE_PLAIN, world->m_pFont, sizes, area, element,
                                  m_vCreditsExtent);
  UTILS_FREE(credits);
  if (result < 0) return ERR_FAILED;
  m_fCreditsScroll = 0.6f * height;
  return 0;
}

i32 CObjectsInterfaceMenu::ReleaseCreditsText() {
  m_vCreditsExtent[0] = m_vCreditsExtent[1] = m_vCreditsExtent[2] = 0.0f;
  m_fCreditsScroll = 0.0f;
  if (m_pCreditsText) {
    m_pCreditsText->Release();
    delete m_pCreditsText;
    m_pCreditsText = nullptr;
  }
  return 0;
}

void CObjectsInterfaceMenu::DrawCredits(f32 height) {
  CObjectsInterfacePopups* popup = CreditsPopup();
  if (!popup) return;
  const i32 mask = popup->GetElement(popup->m_nItemRef)->m_nHighlightRef;
  if (mask < 0 || static_cast<u32>(mask) >= popup->m_nElementCount) return;
  popup->UpdateElementMatrix(static_cast<u32>(mask), 1.0f, false);
  popup->DrawHighlightedElementEx(popup->GetElement(static_cast<u32>(mask)));

  m_fCreditsScroll -= 2.0f * static_cast<f32>(m_pSharedInfos->m_dFrameFactor);
  if (m_fCreditsScroll < -(0.5f * height + m_vCreditsExtent[1])) m_fCreditsScroll = 1.1f * height;
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  if (objects && objects->m_pDragInertia) {
    f32 step[3];
    objects->m_pDragInertia->GetStep(step);
    m_fCreditsScroll += step[1];
  }

  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  CLumenFont* font = world ? world->m_pFont : nullptr;
  C3DObject* glyphs = font ? font->m_p3DObject : nullptr;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  const u32 colour = m_pSharedInfos->m_pSharedInfosEx->m_fonts.nMenuColor;
  // The text passes the depth test only where the mask was drawn, and writes no depth itself.
  if (glyphs) {
    glyphs->SetColor(colour);
    glyphs->m_nRenderFlags = (glyphs->m_nRenderFlags & ~(RENDER_SHADER_CONSTANTS | RENDER_DEPTH_WRITE)) | RENDER_DEPTH_TEST;
  }
  if (engine) engine->SetDepthFunc(kDepthCompareMasked);
  if (m_pCreditsText) {
    const f32 offset[3] = {0.0f, m_fCreditsScroll, 0.0f};
    m_pCreditsText->Draw(colour, offset, 0);
  }
  if (glyphs) glyphs->m_nRenderFlags = (glyphs->m_nRenderFlags | RENDER_SHADER_CONSTANTS) & ~RENDER_DEPTH_TEST;
  if (engine) engine->SetDepthFunc(kDepthCompareDefault);
  popup->ResetHighlightedElement();
}

void CObjectsInterfaceMenu::FormatVersionLine(wchar* out, u32 capacity) {
  const CSharedInfos* s = m_pSharedInfos;
  const ModuleDescriptor* renderer = s->m_module3D.pDescriptor;
  const u32 build = s->m_pSharedInfosEx ? s->m_pSharedInfosEx->m_nConstructionId : 0;
  UtilsSprintf(out, capacity, u"v %d,%03d [%d] (0x%x) %s%s", kVersionMajor, kVersionBuild, build,
               static_cast<u32>(GetSystemDefaultLangID()), renderer && renderer->szShortName ? renderer->szShortName : u"",
               u"");
  if (auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld)) DecodeForFont(world, out);
}

void CObjectsInterfaceMenu::DrawVersionLine() {
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  if (!world || !world->m_pFont || !ex) return;
  wchar line[128];
  FormatVersionLine(line, 128);
  const f32 w = ex->m_fTextScale * ex->m_fonts.infosSize.fWidth;
  const f32 h = ex->m_fTextScale * ex->m_fonts.infosSize.fHeight;
  vec3 end;
  world->m_pFont->DrawText(&end, line, 0.5f * w, static_cast<f32>(m_pSharedInfos->m_nVirtualHeight) - 1.1f * h, 0.1f,
                           kVersionFlags, kVersionColour, w, h, nullptr, nullptr, 0);
}

i32 CObjectsInterfaceMenu::OnPointerDown(f32 x, f32 y, u8 flag) {
  // No element of the menu is pressed while the credits show.
  if (m_nMenuState == MENU_STATE_CREDITS) return 0;
  return CObjectsInterface::OnPointerDown(x, y, flag);
}

i32 CObjectsInterfaceMenu::OnPointerUp(f32 x, f32 y, u8 flag) {
  if (m_nMenuState == MENU_STATE_CREDITS) {
    CObjectsInterfacePopups* popup = CreditsPopup();
    if (popup && popup->HitTestButtons(x, y, 0, 0) == POPUP_BUTTON_CLOSE) {
      ReleaseCreditsText();
      m_nMenuState = MENU_STATE_OPTIONS;
      // The dialogs' click: the negative click sound.
      if (CSurroundManager* sounds = WorldSurroundManager(m_pSharedInfos)) sounds->PlayNegativeClickSound();
      return 0;
    }
  }
  return CObjectsInterface::OnPointerUp(x, y, flag);
}
