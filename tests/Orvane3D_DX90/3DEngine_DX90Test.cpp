/*
 * Drives the Direct3D 9 engine through loading, render state, lights, fog, frames, device loss,
 * display changes and factories, and checks what reaches the device. Inputs go into the shared
 * state block `s` or the cached device caps before a call. Results are read back from the return
 * code, from `s`, from the device or from the list of recorded device calls. Failures are ordered
 * in advance through the D3D9 helper functions, and waiting is measured on a fake clock. The
 * DX90EngineLoad tests call Load themselves, whereas the DX90Engine tests start with a device that
 * is already working.
 */
#include "Orvane3D_DX90/3DEngine_DX90.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "DX90Fixture.h"
#include "Orvane3D_DX90/3DObjectIndex_DX90.h"
#include "Orvane3D_DX90/3DObjectKinds_DX90.h"
#include "Orvane3D_DX90/3DShader_DX90.h"
#include "Orvane3D_DX90/3DStencilShadow_DX90.h"
#include "Orvane3D_DX90/3DTexture_DX90.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

using DX90Engine = DX90Test;

// Keeps the fixture from loading the engine, so a test can arrange device failures or present
// settings before its own call to Load.
class DX90EngineLoad : public DX90Test {
 protected:
  bool LoadInSetUp() const override { return false; }
};

TEST_F(DX90EngineLoad, RefusesAMissingWindowAndAMissingDirect3D) {
  // The shared state already points at the engine's device object before any Load has succeeded.
  EXPECT_EQ(s->m_p3DDevice, &engine->m_device);
  EXPECT_EQ(engine->Load(nullptr), ERR_NO_WINDOW);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_NO_WINDOW));

  // A valid window gets past the window check, so this Load fails at creating Direct3D itself.
  // That failure leaves a readable message as well as the code, and no Direct3D pointer behind.
  D3D9FailCreateDirect3D(true);
  EXPECT_EQ(engine->Load(window), ERR_DEVICE);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_DEVICE));
  EXPECT_EQ(std::u16string(s->m_szLastError), u"No compatible DirectX 9.0 was found");
  EXPECT_EQ(engine->m_device.m_pD3D, nullptr);
}

TEST_F(DX90EngineLoad, TriesTheBehavioursInOrderOnTheHardwareThenTheReferenceDevice) {
  // The configured attempt and the hardware attempt fail: the mixed one is taken.
  D3D9FailCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  ASSERT_EQ(engine->Load(window), 0);
  EXPECT_EQ(engine->m_device.m_nBehaviour, D3DCREATE_MIXED_VERTEXPROCESSING);
  EXPECT_EQ(engine->m_device.m_bUseReferenceDevice, 0);
  // Falling back to mixed processing does not overwrite the configured behaviour, so the next Load
  // starts again from 0x40 instead of from the value that happened to work.
  EXPECT_EQ(engine->m_device.m_nConfiguredBehaviour, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(engine->Release(), 0);

  // No hardware device at all: the reference device, from its first attempt.
  D3D9FailCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING);
  // Ordered failures add up: the hardware one from the first part still holds, so with mixed and
  // software added no behaviour is left for the HAL device.
  D3D9FailCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  ASSERT_EQ(engine->Load(window), 0);
  EXPECT_EQ(engine->m_device.m_bUseReferenceDevice, 1);
  EXPECT_EQ(engine->m_device.m_nBehaviour, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(engine->Release(), 0);

  // Four attempts on each device type, the configured behaviour first.
  const std::vector<std::string> attempts = {
      "CreateDevice 1 0x40 failed", "CreateDevice 1 0x40 failed", "CreateDevice 1 0x80 failed",
      "CreateDevice 1 0x20 failed", "CreateDevice 2 0x40 ok"};
  // The record also holds the three attempts of the first Load (0x40, 0x40, 0x80), so only the
  // last five entries are compared. Type 1 is the HAL and type 2 the reference device. 0x40 shows
  // up twice on the HAL because the configured behaviour equals the first one of the fixed order.
  const std::vector<std::string>& made = D3D9RecordedCreations();
  ASSERT_GE(made.size(), attempts.size());
  EXPECT_EQ(std::vector<std::string>(made.end() - 5, made.end()), attempts);

  // Nothing at all: ERR_DEVICE and nothing kept.
  for (DWORD behaviour : {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                          D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {
    // The HAL failures are still in force, so refusing these three on the reference device as well
    // leaves Load nothing to fall back on.
    D3D9FailCreateDevice(D3DDEVTYPE_REF, behaviour);
  }
  EXPECT_EQ(engine->Load(window), ERR_DEVICE);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_DEVICE));
  EXPECT_EQ(engine->m_device.m_pDevice, nullptr);
  EXPECT_EQ(engine->m_device.m_pD3D, nullptr);
}

TEST_F(DX90EngineLoad, AnAttemptCountsOnlyWhenTheNewDeviceCooperates) {
  // Creation itself succeeds here, but the new device reports that it is lost. Load must treat
  // that like a failed creation and go on to the mixed behaviour.
  D3D9FailNewDeviceCooperation(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_DEVICELOST, 100);
  ASSERT_EQ(engine->Load(window), 0);
  EXPECT_EQ(engine->m_device.m_nBehaviour, D3DCREATE_MIXED_VERTEXPROCESSING);
  // The devices that did not cooperate were given back: the engine's is the only one left.
  EXPECT_EQ(D3D9LiveDeviceCount(), 1u);
}

TEST_F(DX90EngineLoad, FillsThePresentParametersFromTheModeAndTheSwitches) {
  struct Case {
    u8 fullscreen, depth, vsync;
    D3DFORMAT format;
    UINT interval;
  };
  // The colour depth picks the format in fullscreen only: 16 gives R5G6B5 and 32 gives X8R8G8B8. A
  // window takes D3DFMT_UNKNOWN at either depth, which tells Direct3D 9 to use the current display
  // format. Vertical sync alone decides the interval.
  const Case cases[] = {{1, 16, 0, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_DEFAULT},
                        {1, 32, 1, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_ONE},
                        {0, 32, 1, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_ONE},
                        {0, 16, 0, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_DEFAULT}};
  // The back buffer covers the window's client area, which may be larger than the real size the
  // world starts from (a window that covers its display already).
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  // A real size of 48 x 40 is set on purpose: the width and height expected below come from the
  // client rectangle, not from these fields.
  s->m_nRealWidth = 48;
  s->m_nRealHeight = 40;
  for (const Case& c : cases) {
    s->m_bFullscreen = c.fullscreen;
    s->m_nColorDepth = c.depth;
    s->m_bVSync = c.vsync;
    // The switches are read while loading, so they have to be set before this call. Each case ends
    // with Release so that the next one creates its device afresh.
    ASSERT_EQ(engine->Load(window), 0);
    const D3DPRESENT_PARAMETERS& p = engine->m_device.m_presentParameters;
    EXPECT_EQ(p.BackBufferFormat, c.format) << int{c.fullscreen} << " " << int{c.depth};
    EXPECT_EQ(p.PresentationInterval, c.interval);
    EXPECT_EQ(p.Windowed, c.fullscreen ? FALSE : TRUE);
    EXPECT_EQ(p.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(p.BackBufferHeight, static_cast<UINT>(client.bottom));
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, window);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    // The eight stencil bits of this format are what stencil shadows need; a depth-only format
    // would leave them nothing to count in.
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_EQ(engine->Release(), 0);
  }
}

TEST_F(DX90Engine, PublishesTheLargestTextureSizeAndTheView) {
  EXPECT_NE(engine->m_pView, nullptr);
  EXPECT_GT(s->m_nMaxTextureWidth, 0u);
  EXPECT_EQ(s->m_nMaxTextureWidth, engine->m_device.m_caps.MaxTextureWidth);
  EXPECT_EQ(s->m_nMaxTextureHeight, engine->m_device.m_caps.MaxTextureHeight);
}

TEST_F(DX90Engine, StateSettersFollowTheTablesAndIgnoreIndexesBeyondThem) {
  // The engine's blend indexes are its own numbering, not D3DBLEND values: 0 and 3 both mean ONE,
  // 1 and 2 both mean ZERO. This list has to stay in step with the engine's table.
  const D3DBLEND blends[] = {D3DBLEND_ONE,         D3DBLEND_ZERO,         D3DBLEND_ZERO,
                             D3DBLEND_ONE,         D3DBLEND_SRCCOLOR,     D3DBLEND_SRCALPHA,
                             D3DBLEND_DESTCOLOR,   D3DBLEND_DESTALPHA,    D3DBLEND_INVSRCCOLOR,
                             D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA, D3DBLEND_INVDESTALPHA,
                             D3DBLEND_SRCALPHASAT};
  for (u32 i = 0; i < 13; ++i) {
    engine->SetSrcBlend(i);
    // The destination walks the table backwards, so the two states differ in nearly every step and
    // a setter that wrote the other one's state would show up. At i = 0 the source is ONE and the
    // destination SRCALPHASAT.
    engine->SetDestBlend(12 - i);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), blends[i]) << i;
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), blends[12 - i]) << i;
  }
  for (u32 i = 0; i < 8; ++i) {
    engine->SetDepthFunc(i);
    engine->SetAlphaFunc(7 - i, static_cast<u8>(i * 30));
    // Comparison indexes run in the order of D3DCMP, shifted by one: index 0 is NEVER (1) and
    // index 7 is ALWAYS (8). The alpha function runs the other way, from ALWAYS down to NEVER.
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), D3DCMP_NEVER + i);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), D3DCMP_ALWAYS - i);
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), i * 30);
  }
  // Beyond the tables nothing changes (the last values stay).
  engine->SetSrcBlend(13);
  engine->SetDestBlend(0xFFFFFFFF);
  engine->SetDepthFunc(8);
  // The reference value 200 would be valid, but a bad function index drops the whole call, so the
  // reference stays at 210 (7 * 30) from the last loop step.
  engine->SetAlphaFunc(9, 200);
  // The last blend step was i = 12, which left the source at entry 12 and the destination at entry
  // 0.
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHASAT);
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), D3DBLEND_ONE);
  EXPECT_EQ(RenderState(D3DRS_ZFUNC), D3DCMP_ALWAYS);
  EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 210u);

  struct Mask {
    u8 alpha, red, green, blue;
    DWORD value;
  };
  // The arguments come alpha first, while the Direct3D bits are red 1, green 2, blue 4 and alpha
  // 8. Red, green and blue together therefore give 7, and green alone gives 2.
  for (const Mask& m : {Mask{1, 0, 0, 0, 8}, Mask{0, 1, 1, 1, 7}, Mask{0, 0, 1, 0, 2}, Mask{1, 1, 1, 1, 15}}) {
    engine->SetColorWriteMask(m.alpha, m.red, m.green, m.blue);
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), m.value);
  }
}

TEST_F(DX90Engine, LightsTakeTheirDirectionFromThePositionAndWriteItBack) {
  LightInfo& sun = s->m_aLights[0];
  sun = {};
  sun.bEnabled = 1;
  sun.nType = 0;
  // A directional light at (0, 10, 0) shines from there towards the origin: the position is
  // negated and normalised, giving the direction (0, -1, 0).
  sun.fPosY = 10.0f;
  sun.fDiffuse = 0.5f;
  LightInfo& lamp = s->m_aLights[1];
  lamp = {};
  lamp.bEnabled = 1;
  lamp.nType = 1;
  lamp.fPosX = 3.0f;
  // A stale direction on a point light, there to show that LightingInit overwrites it with zero.
  lamp.fDirX = 7.0f;
  ASSERT_EQ(engine->LightingInit(0xFFFFFFFF), 0);
  EXPECT_FLOAT_EQ(sun.fDirY, -1.0f);
  EXPECT_FLOAT_EQ(sun.fDirX, 0.0f);
  EXPECT_EQ(lamp.fDirX, 0.0f);

  D3DLIGHT9 light = {};
  ASSERT_EQ(Device()->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(light.Direction.y, -1.0f);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(light.Attenuation0, 1.0f);
  // The square root of the largest float, about 1.84e19, is the greatest range Direct3D 9 accepts
  // for a light. Its square still fits in a float.
  EXPECT_FLOAT_EQ(light.Range, std::sqrt(3.4028234663852886e38f));
  ASSERT_EQ(Device()->GetLight(1, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(light.Position.x, 3.0f);

  BOOL on = FALSE;
  Device()->GetLightEnable(1, &on);
  EXPECT_EQ(on, TRUE);
  // Changing the flag alone does not touch the device; LightInit carries the one light over, and
  // for a disabled light that means switching it off.
  lamp.bEnabled = 0;
  engine->LightInit(1);
  Device()->GetLightEnable(1, &on);
  EXPECT_EQ(on, FALSE);
  // Two lights were set up, at indexes 0 and 1; index 2 is refused with an error instead of being
  // read.
  EXPECT_EQ(engine->LightInit(2), ERR_FAILED);
}

TEST_F(DX90Engine, FogNeedsPerPixelFogOfTheDevice) {
  FogInfo& fog = s->m_fog;
  // Both flags start at 1 so that the end of the test can show each of them being cleared.
  fog.bEnabled = fog.bEnabledConfigured = 1;
  fog.nColor = 0xFF336699;
  fog.fStart = 10.0f;
  fog.fEnd = 100.0f;
  fog.nTableFogMode = D3DFOG_LINEAR;
  ASSERT_EQ(engine->FogingInit(), 0);
  EXPECT_EQ(fog.bFogTable, 1);
  EXPECT_EQ(fog.bEnabled, 1);
  EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFF336699u);
  EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), D3DFOG_LINEAR);
  // Per-pixel (table) fog and vertex fog are alternatives, so the vertex mode has to be NONE while
  // the table mode is in use.
  EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), D3DFOG_NONE);
  f32 end = 0.0f;
  // Direct3D keeps the fog distances as the raw bits of a float inside a DWORD. They are copied
  // back bit for bit, since a numeric conversion would give a meaningless value.
  const DWORD endBits = RenderState(D3DRS_FOGEND);
  std::memcpy(&end, &endBits, sizeof(end));
  EXPECT_EQ(end, 100.0f);

  // A device without W fog switches the fog off for the whole run at the next frame.
  engine->m_device.m_caps.RasterCaps &= ~D3DPRASTERCAPS_WFOG;
  // Losing fog is not a frame error: BeginScene clears the flags and still succeeds.
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(fog.bEnabled, 0);
  EXPECT_EQ(fog.bEnabledConfigured, 0);
  EXPECT_EQ(engine->EndScene(), 0);
}

TEST_F(DX90Engine, CapabilityTestsReadTheCaps) {
  EXPECT_EQ(engine->IsStencilShadowSupported(), 0);
  // This is the engine's cached copy of the caps, so editing it changes the answers of the tests
  // below without needing another device.
  D3DCAPS9& caps = engine->m_device.m_caps;
  caps.StencilCaps &= ~D3DSTENCILCAPS_INVERT;
  EXPECT_EQ(engine->IsStencilShadowSupported(), ERR_FAILED);
  caps.StencilCaps = 0;
  EXPECT_EQ(engine->IsStencilShadowSupported(), ERR_FAILED);

  // The low word holds the shader version: 0x0200 is 2.0 and 0x0101 is 1.1. The high word marks
  // the kind, 0xFFFF for pixel and 0xFFFE for vertex shaders.
  caps.PixelShaderVersion = 0xFFFF0200;
  caps.VertexShaderVersion = 0xFFFE0200;
  EXPECT_EQ(engine->IsShaderSupported(), 0);
  // The pixel shader version stays at 2.0, so the refusal comes from the vertex side alone: both
  // versions must be high enough.
  caps.VertexShaderVersion = 0xFFFE0101;
  EXPECT_EQ(engine->IsShaderSupported(), ERR_FAILED);
  EXPECT_EQ(engine->IsDefaultShaderSupported(), ERR_FAILED);
}

TEST_F(DX90Engine, AFrameClearsBeginsAndPresents) {
  s->m_nColorClear = 0xFF102030;
  // Drops the calls made while loading, so that the record holds this frame only.
  ClearCalls();
  ASSERT_EQ(engine->BeginScene(), 0);
  ASSERT_EQ(engine->EndScene(), 0);
  const std::vector<std::string> expected = {"TestCooperativeLevel", "Clear", "BeginScene", "EndScene", "Present"};
  std::vector<std::string> frame;
  for (const std::string& line : Calls()) {
    for (const std::string& name : expected) {
      // A recorded line is the call's name, followed by a space and its arguments if it has any.
      // Asking for the space keeps a longer name with the same beginning from matching; other
      // calls, such as state changes, are skipped.
      if (line == name || line.rfind(name + " ", 0) == 0) frame.push_back(name);
    }
  }
  EXPECT_EQ(frame, expected);
  std::vector<uint32_t> pixels;
  UINT width = 0, height = 0;
  ASSERT_EQ(D3D9ReadBackBuffer(Device(), &pixels, &width, &height), D3D_OK);
  ASSERT_FALSE(pixels.empty());
  // Nothing is drawn in this frame, so the first pixel still has the clear colour. The mask
  // removes the alpha byte, which turns 0xFF102030 into 0x102030.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x102030u);
}

// The lost-device protocol: a lost device skips frames (100 ms each); one that can be reset
// drops every object's device state, is reset and gets them back.
TEST_F(DX90Engine, LostDevicesSkipFramesUntilTheyCanBeReset) {
  C3DObject* quad = Quad(0xC29);
  ASSERT_NE(quad, nullptr);
  auto* object = static_cast<C3DObjectDX90*>(quad);
  // The quad stands for any object holding device state. Its state block has to be gone before a
  // reset, because Direct3D 9 refuses to reset a device while one exists.
  ASSERT_NE(object->m_pStateBlock, nullptr);

  D3D9ForceDeviceLost(Device(), D3DERR_DEVICELOST, 1);
  const int64_t before = PlatformFake::NowNs();
  EXPECT_EQ(engine->BeginScene(), ERR_FAILED);
  // The wait can be compared exactly because the clock is a fake one: 100'000'000 ns is the 100 ms
  // of one skipped frame.
  EXPECT_EQ(PlatformFake::NowNs() - before, 100'000'000);
  EXPECT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(engine->EndScene(), 0);

  D3D9ForceDeviceLost(Device(), D3DERR_DEVICENOTRESET, 1);
  ClearCalls();
  // The frame that resets the device is given up even though the reset works: it returns an error
  // and clears nothing. Drawing resumes with the next BeginScene.
  EXPECT_EQ(engine->BeginScene(), ERR_FAILED);
  EXPECT_FALSE(CallsStartingWith("Reset").empty());
  EXPECT_TRUE(CallsStartingWith("Clear").empty());
  EXPECT_NE(object->m_pStateBlock, nullptr);  // recorded again after the reset
  EXPECT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(engine->EndScene(), 0);

  // A failed Present goes the same way.
  D3D9ForceDeviceLost(Device(), D3DERR_DEVICELOST, 1);
  ASSERT_EQ(engine->BeginScene(), ERR_FAILED);
  ASSERT_EQ(engine->BeginScene(), 0);
  // The device is lost while the scene is open, so the loss first surfaces in EndScene, which
  // reports it to the caller.
  D3D9ForceDeviceLost(Device(), D3DERR_DEVICELOST, 1);
  EXPECT_EQ(engine->EndScene(), ERR_FAILED);

  // A code that is neither of the two lost-device results is passed on as a plain failure.
  EXPECT_EQ(engine->OnDeviceLost(E_FAIL), ERR_FAILED);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
}

TEST_F(DX90Engine, AResetThatFailsWaitsForTheDeviceThenTriesOnce) {
  // One refused reset is absorbed by the second try, so the caller sees success.
  D3D9FailReset(Device(), 1);
  int64_t before = PlatformFake::NowNs();
  EXPECT_EQ(engine->ChangeDisplayMode(window, kSize, kSize, 0, 32, 0), 0);
  // The failed reset leaves the device not reset: no wait.
  EXPECT_EQ(PlatformFake::NowNs() - before, 0);

  // With two refusals the second try fails as well and there is no third: the call ends in
  // ERR_DEVICE, after at most one second of fake time.
  D3D9FailReset(Device(), 2);
  before = PlatformFake::NowNs();
  EXPECT_EQ(engine->ChangeDisplayMode(window, kSize, kSize, 0, 32, 0), ERR_DEVICE);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_DEVICE));
  EXPECT_LE(PlatformFake::NowNs() - before, 1'000'000'000);
  EXPECT_EQ(engine->ChangeDisplayMode(nullptr, kSize, kSize, 0, 32, 0), ERR_NO_WINDOW);
}

TEST_F(DX90Engine, ChangeDisplayModeSizesTheBackBufferToTheWindow) {
  // A virtual size other than the window's (a scaled window) keeps the back buffer at the
  // window's client size, which the viewport covers.
  ASSERT_EQ(engine->ChangeDisplayMode(window, 32, 32, 0, 32, 0), 0);
  EXPECT_EQ(engine->m_device.m_presentParameters.BackBufferWidth, static_cast<UINT>(kSize));
  EXPECT_EQ(engine->m_device.m_presentParameters.BackBufferHeight, static_cast<UINT>(kSize));
  EXPECT_EQ(s->m_nVirtualWidth, 32);

  // A window resized between frames gets a back buffer of its new size at the next frame.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 80, 40, SWP_NOMOVE | SWP_NOZORDER));
  RECT client = {};
  // The size given to SetWindowPos includes any window frame, so the expected back buffer is read
  // from the client area instead of being taken as 80 x 40.
  ASSERT_TRUE(GetClientRect(window, &client));
  // Unlike the reset after a lost device, the one for a resized window does not cost a frame: this
  // BeginScene succeeds.
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(engine->m_device.m_presentParameters.BackBufferWidth, static_cast<UINT>(client.right - client.left));
  EXPECT_EQ(engine->m_device.m_presentParameters.BackBufferHeight, static_cast<UINT>(client.bottom - client.top));
  EXPECT_EQ(engine->EndScene(), 0);
}

// The managed world's display change: every element drops its device state, the window is made
// anew, and the device is reset onto the new window.
TEST_F(DX90Engine, ADisplayChangeMovesTheDeviceToTheNewWindow) {
  C3DObject* quad = Quad(0xC29);
  auto* object = static_cast<C3DObjectDX90*>(quad);
  // This has to come before the new window is made and the device reset, since the quad's state
  // block would otherwise stand in the way of the reset.
  ASSERT_EQ(engine->ReleaseDisplayMode(1), 0);
  EXPECT_EQ(object->m_pStateBlock, nullptr);
  HWND next = CreateWindowExW(0, u"DX90TestClass", u"", 0, 0, 0, 48, 32, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(next, nullptr);
  ClearCalls();
  ASSERT_EQ(engine->ChangeDisplayMode(next, kSize, kSize, 0, 32, 1), 0);
  EXPECT_EQ(engine->m_device.hWnd, next);
  EXPECT_EQ(engine->m_device.m_presentParameters.hDeviceWindow, next);
  // There is exactly one reset, and it takes its size from the new 48 x 32 window, not from the
  // kSize passed in.
  EXPECT_EQ(CallsStartingWith("Reset"), std::vector<std::string>{"Reset 48 32 0"});
  EXPECT_NE(object->m_pStateBlock, nullptr);
  EXPECT_EQ(s->m_hWnd, next);
  ASSERT_EQ(engine->BeginScene(), 0);
  EXPECT_EQ(engine->EndScene(), 0);
  EXPECT_EQ(engine->ReleaseObject(quad), 0);
  DestroyWindow(next);
}

TEST_F(DX90Engine, FactoriesPickTheClassByKindAndType) {
  struct Case {
    u32 flags;
    const std::type_info* type;
  };
  // The flags work in pairs. With 0x4 set, adding 0x2 turns a multi-texture object into a normal
  // one; with 0x10 set, adding 0x8 turns a screen object into a point sprite.
  const Case cases[] = {{0x6, &typeid(C3DObjectDX90Normal)},
                        {0x4, &typeid(C3DObjectDX90MultiTextures)},
                        {0x18, &typeid(C3DObjectDX90PointSprite)},
                        {0x10, &typeid(C3DObjectDX90Screen)}};
  for (const Case& c : cases) {
    C3DObject* object = engine->CreateObject(c.flags, 0);
    ASSERT_NE(object, nullptr);
    // The factory returns a base pointer, so typeid is applied to the object itself to get the
    // class that was really created.
    EXPECT_EQ(typeid(*object), *c.type) << c.flags;
    EXPECT_EQ(engine->ReleaseObject(object), 0);
  }
  EXPECT_EQ(engine->CreateObject(0x20, 0), nullptr);
  EXPECT_EQ(s->m_nLastError, static_cast<u32>(ERR_TEXTURE_CREATE));

  // The refused object above left its error code behind. Clearing it lets the next check prove
  // that an unsupported index type returns null without recording an error.
  s->m_nLastError = 0;
  EXPECT_EQ(engine->CreateObjectIndex(6, 3), nullptr);
  EXPECT_EQ(s->m_nLastError, 0u);
  C3DObjectIndex* list = engine->CreateObjectIndex(6, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(typeid(*list), typeid(C3DObjectDX90Index32));
  EXPECT_EQ(engine->ReleaseObjectIndex(list), 0);

  C3DTexture* texture = engine->CreateTexture(0, 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(typeid(*texture), typeid(C3DTextureDX90));
  EXPECT_EQ(engine->ReleaseTexture(texture, 1), 0);
  C3DShader* shader = engine->CreateShader(0, 0);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(typeid(*shader), typeid(C3DShaderDX90));
  EXPECT_EQ(engine->ReleaseShader(shader), 0);
  C3DStencilShadow* shadow = engine->CreateStencilShadow(1, 0xFF808080);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(typeid(*shadow), typeid(C3DStencilShadowDX90));
  EXPECT_EQ(engine->ReleaseStencilShadow(shadow), 0);
}

TEST_F(DX90Engine, ShaderMatricesAreSentOnlyWhenOneChanged) {
  const char text[] = "uniform mat4 WorldViewProj;\nvoid vs_main() { gl_Position = gl_Vertex * WorldViewProj; }\n";
  ID3DXConstantTable* table = nullptr;
  // The length leaves out the terminating zero. Only the constant table is asked for, and the test
  // owns it until the Release at the end.
  ASSERT_EQ(D3DXCompileShader(text, sizeof(text) - 1, nullptr, nullptr, "vs_main", "vs_2_0", 0, nullptr, nullptr, &table),
            D3D_OK);
  f32 identity[16];
  math.Identity(identity);
  // Each of these setters marks the matrices as changed, which is the state the first update
  // starts from.
  engine->SetShaderProjection(identity);
  engine->SetShaderView(identity);
  engine->SetShaderWorld(identity);
  // No vertex constants in use: nothing is sent, and the mark is cleared.
  ClearCalls();
  engine->UpdateShaderConstants();
  EXPECT_EQ(engine->m_bShaderMatricesDirty, 0);

  // Attaching a constant table does not set the mark by itself, so the update that follows sends
  // nothing.
  engine->m_pVertexConstants = table;
  engine->UpdateShaderConstants();
  EXPECT_TRUE(CallsStartingWith("SetMatrix").empty());
  // The world matrix is the same identity as before, yet it is sent again: the mark follows the
  // call to the setter, not a comparison of values.
  engine->SetShaderWorld(identity);
  engine->UpdateShaderConstants();
  EXPECT_EQ(CallsStartingWith("SetMatrix").size(), 1u);
  // The engine's pointer is cleared before the table is released, so it is not left pointing at a
  // freed table.
  engine->m_pVertexConstants = nullptr;
  table->Release();
}

}  // namespace
