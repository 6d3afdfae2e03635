// The device front end on the recording back end: defaults and Reset, state blocks, the
// reference rules, the lost-device hooks, creation hooks, viewport and clear, the call log.
#include <bit>

#include "D3D9RecordingFixture.h"

namespace {

// Render states are plain DWORDs, so a float state holds the bit pattern of its value: 1.0f is
// stored as 0x3F800000, not as 1.
DWORD Bits(float value) { return std::bit_cast<DWORD>(value); }

struct RenderDefault {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// Compared on a new device and again after Reset, so a row added here is checked in both places.
const RenderDefault kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_FOGEND, Bits(1.0f)},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_POINTSIZE, Bits(1.0f)},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_SCISSORTESTENABLE, FALSE},
};

// The value starts as 0xDEADBEEF, which no row expects, so a getter that returns D3D_OK without
// writing is noticed.
void ExpectDefaults(IDirect3DDevice9* device) {
  for (const RenderDefault& row : kRenderDefaults) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(device->GetRenderState(row.state, &value), D3D_OK);
    EXPECT_EQ(value, row.value) << "render state " << row.state;
  }
  for (DWORD stage = 0; stage < 4; ++stage) {
    // The start values differ from the expected ones. index and mip begin at 99 because 0 is a
    // right answer for them: the index of stage 0, and D3DTEXF_NONE. The others can begin at 0,
    // since none of their defaults is 0.
    DWORD colorOp = 0, alphaOp = 0, arg1 = 0, arg2 = 0, index = 99, address = 0, mag = 0, mip = 99;
    device->GetTextureStageState(stage, D3DTSS_COLOROP, &colorOp);
    device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alphaOp);
    device->GetTextureStageState(stage, D3DTSS_COLORARG1, &arg1);
    device->GetTextureStageState(stage, D3DTSS_COLORARG2, &arg2);
    device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
    device->GetSamplerState(stage, D3DSAMP_ADDRESSU, &address);
    device->GetSamplerState(stage, D3DSAMP_MAGFILTER, &mag);
    device->GetSamplerState(stage, D3DSAMP_MIPFILTER, &mip);
    // Only the first stage is active by default; the later ones are disabled but still name their
    // own texture coordinate set.
    EXPECT_EQ(colorOp, stage == 0 ? DWORD{D3DTOP_MODULATE} : DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(alphaOp, stage == 0 ? DWORD{D3DTOP_SELECTARG1} : DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(arg1, D3DTA_TEXTURE);
    EXPECT_EQ(arg2, D3DTA_CURRENT);
    EXPECT_EQ(index, stage);
    EXPECT_EQ(address, DWORD{D3DTADDRESS_WRAP});
    EXPECT_EQ(mag, DWORD{D3DTEXF_POINT});
    EXPECT_EQ(mip, DWORD{D3DTEXF_NONE});
  }
}

TEST_F(D3D9RecordingTest, StartsAtDirect3DDefaultsAndResetReturnsToThem) {
  ExpectDefaults(m_device);
  D3DVIEWPORT9 viewport = {};
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 800u);
  EXPECT_EQ(viewport.Height, 600u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);

  IDirect3DTexture9* texture = nullptr;
  // The managed pool matters here: Direct3D 9 refuses a Reset while resources of the default pool
  // are alive, but managed ones live through it.
  ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  // Each value set here differs from its default, so ExpectDefaults after the Reset would fail if
  // one of them survived.
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  m_device->SetTexture(0, texture);

  D3DPRESENT_PARAMETERS parameters = WindowedParameters(1024, 768);
  ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
  ExpectDefaults(m_device);
  // Starts as the texture, so that the null below has to come from GetTexture itself.
  IDirect3DBaseTexture9* bound = texture;
  m_device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  m_device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 1024u);
  EXPECT_EQ(viewport.Height, 768u);
  // Reset dropped the device's binding, not the reference the test got from CreateTexture, so that
  // one still has to be released.
  texture->Release();
}

TEST_F(D3D9RecordingTest, StateBlockRecordsWithoutApplyingAndApplyReplays) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  // The refused second call leaves the first recording open: the states set after it still land in
  // the block that EndStateBlock returns.
  EXPECT_EQ(m_device->BeginStateBlock(), D3DERR_INVALIDCALL);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  m_device->LightEnable(1, TRUE);
  m_device->SetTexture(0, texture);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&block), D3D_OK);

  // While recording, the setters write to the block and not to the device, so the getters still
  // give the defaults. enabled starts as TRUE to make the FALSE meaningful.
  DWORD value = 0;
  BOOL enabled = TRUE;
  m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  m_device->GetLightEnable(1, &enabled);
  EXPECT_FALSE(enabled);

  // The block keeps its texture alive after the owner lets it go.
  EXPECT_EQ(texture->Release(), 0u);
  ASSERT_EQ(block->Apply(), D3D_OK);
  m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 1u);
  m_device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD{D3DTOP_SELECTARG1});
  m_device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, DWORD{D3DTADDRESS_CLAMP});
  m_device->GetLightEnable(1, &enabled);
  EXPECT_TRUE(enabled);
  IDirect3DBaseTexture9* bound = nullptr;
  m_device->GetTexture(0, &bound);
  ASSERT_NE(bound, nullptr);
  // GetTexture hands out a counted reference, which has to be given back. The public count falls
  // to 0 again, yet the texture lives on, held by the block and by the device's binding.
  EXPECT_EQ(bound->Release(), 0u);
  EXPECT_TRUE(Logged("ApplyStateBlock SB2"));

  block->Release();
  m_device->SetTexture(0, nullptr);  // the last binding: the texture goes now
  // No recording is open any more, so there is nothing to end.
  EXPECT_EQ(m_device->EndStateBlock(&block), D3DERR_INVALIDCALL);
}

// A block keeps the last value of each state it records, so blocks applied while another is
// recorded cannot make it grow: before, two applies per recording doubled the block each time.
TEST_F(D3D9RecordingTest, StateBlocksKeepOneEntryPerStateAndReplayTheLastValues) {
  IDirect3DVertexDeclaration9* declaration = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // An FVF and a vertex declaration both set the vertex format, and the later call wins. The block
  // keeps one entry for each, so the order counts too: the last FVF has to be replayed after the
  // declaration, or GetFVF at the end would not return it.
  m_device->SetFVF(D3DFVF_XYZ);
  m_device->SetVertexDeclaration(declaration);
  m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(m_device->EndStateBlock(&block), D3D_OK);
  // Each round records two applies of the previous block into a new one, which then becomes the
  // source of the next round. If entries were appended instead of replaced, 16 rounds would
  // multiply them by 65536.
  for (int round = 0; round < 16; ++round) {
    ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
    block->Apply();
    block->Apply();
    IDirect3DStateBlock9* doubled = nullptr;
    ASSERT_EQ(m_device->EndStateBlock(&doubled), D3D_OK);
    block->Release();
    block = doubled;
  }
  // Moves the device away from the recorded values, so that the checks below can pass only through
  // Apply. The log is cleared afterwards to leave these two calls out of the count.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  m_device->SetFVF(D3DFVF_XYZ);
  D3D9ClearRecordedCalls(m_device);
  block->Apply();
  // The apply line, the cull mode, the declaration and the FVF.
  EXPECT_EQ(D3D9RecordedCalls(m_device).size(), 4u);
  DWORD value = 0;
  m_device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD{D3DCULL_CW});
  m_device->GetFVF(&value);
  EXPECT_EQ(value, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  block->Release();
  declaration->Release();
}

TEST_F(D3D9RecordingTest, ChildrenHoldTheDeviceAndBindingsHoldTheChildren) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  // A child holds a reference on its device: one from the fixture and one from the buffer make 2.
  // The count can be read only by changing it, so AddRef shows 3 and Release returns to 2.
  ASSERT_EQ(m_device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  // The device's remaining count is what the engine reports as leaks at release.
  EXPECT_EQ(m_device->AddRef(), 3u);
  EXPECT_EQ(m_device->Release(), 2u);
  m_device->SetStreamSource(0, buffer, 0, 24);
  EXPECT_EQ(buffer->Release(), 0u);  // unreferenced but still bound: the device keeps it
  // The buffer gave its device reference back when its public count reached 0, although it is
  // still bound: 1 is left and AddRef makes 2. Otherwise the device and its bound buffer would
  // keep each other alive.
  EXPECT_EQ(m_device->AddRef(), 2u);
  m_device->Release();
  // The binding was the last hold on the buffer, so this frees it.
  m_device->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(D3D9RecordingTest, LostDeviceHooksDriveTheProtocol) {
  // The count is shared by the calls that report the device state: TestCooperativeLevel uses up
  // the first forced answer and Present the second, and the third call sees a working device
  // without any Reset.
  D3D9ForceDeviceLost(m_device, kDeviceLost, 2);
  EXPECT_EQ(m_device->TestCooperativeLevel(), kDeviceLost);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), kDeviceLost);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);

  D3D9ForceDeviceLost(m_device, kDeviceNotReset, 1);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), kDeviceNotReset);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // A failed Reset leaves the device waiting for a Reset that works.
  D3D9FailReset(m_device, 1);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  // Failure codes are negative HRESULTs, so this accepts whichever one the hook gives. From here
  // on the two calls answer differently: TestCooperativeLevel says the device can be reset, while
  // Present still calls it lost. That lasts until a Reset succeeds, not for a number of calls.
  EXPECT_LT(m_device->Reset(&parameters), 0);
  EXPECT_EQ(m_device->TestCooperativeLevel(), kDeviceNotReset);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), kDeviceLost);
  EXPECT_EQ(m_device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);

  // Reset is refused while a state block is being recorded.
  m_device->BeginStateBlock();
  EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
  IDirect3DStateBlock9* block = nullptr;
  // The refused Reset did not end the recording, so it has to be closed here, and the block it
  // yields belongs to the test.
  m_device->EndStateBlock(&block);
  block->Release();
}

TEST(D3D9CreationTest, HooksRefuseCreationByTypeAndBehaviour) {
  // These hooks take no device: they are global and act on whatever is created next.
  // D3D9ResetTestHooks at the end keeps them from reaching later tests.
  D3D9UseRecordingBackEnd(true);
  D3D9FailCreateDirect3D(true);
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  D3D9FailCreateDirect3D(false);

  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3D9FailCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  // Tied to mixed vertex processing, so it leaves the two refused creations alone and makes only
  // the first state query of the third device fail.
  D3D9FailNewDeviceCooperation(D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, kDeviceLost, 1);
  D3DCAPS9 caps = {};
  caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
  D3D9SetCapsOverride(&caps);

  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  // A made-up non-null pointer, never followed: the failing CreateDevice has to overwrite it with
  // null.
  IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(uintptr_t{8});
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  // Behaviour flags of 0 name no kind of vertex processing, and Direct3D 9 requires one, so this
  // fails without a hook.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
  EXPECT_EQ(D3D9LiveDeviceCount(), 1u);
  EXPECT_EQ(device->TestCooperativeLevel(), kDeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  D3DCAPS9 got = {};
  device->GetDeviceCaps(&got);
  EXPECT_EQ(got.VertexShaderVersion, D3DVS_VERSION(1, 1));
  // The override left DeviceType at 0, so the device fills in its own type over the given caps.
  EXPECT_EQ(got.DeviceType, D3DDEVTYPE_HAL);
  IDirect3DTexture9* texture = nullptr;
  // 512 is wider than the 256 set in the caps, so the override also limits creation and is not
  // merely reported back.
  EXPECT_EQ(device->CreateTexture(512, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);

  // Refused attempts are logged as well, in the order of the calls: the device type, then the
  // behaviour flags in hex, 0x40 for hardware and 0x80 for mixed.
  const std::vector<std::string> expected = {"CreateDevice 1 0x40 failed", "CreateDevice 1 0x0 failed",
                                             "CreateDevice 1 0x80 ok"};
  EXPECT_EQ(D3D9RecordedCreations(), expected);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(D3D9LiveDeviceCount(), 0u);
  // Reaches 0 because the device went first and no longer holds a reference to the object that
  // made it.
  EXPECT_EQ(d3d->Release(), 0u);
  D3D9ResetTestHooks();
  EXPECT_TRUE(D3D9RecordedCreations().empty());
}

TEST_F(D3D9RecordingTest, ViewportOutsideTheBackBufferOrDepthRangeIsRefused) {
  struct Case {
    D3DVIEWPORT9 viewport;
    HRESULT result;
  };
  // The back buffer is 800 by 600. The fifth row misses by one pixel, as 700 + 101 is 801; the
  // fourth has its near depth above its far one, and the last has no width.
  const Case cases[] = {
      {{0, 0, 800, 600, 0.0f, 1.0f}, D3D_OK},
      {{10, 20, 100, 50, 0.25f, 0.5f}, D3D_OK},
      {{0, 0, 800, 600, 1.0f, 20000.0f}, D3DERR_INVALIDCALL},  // view distances are not a depth range
      {{0, 0, 800, 600, 0.6f, 0.4f}, D3DERR_INVALIDCALL},
      {{700, 0, 101, 600, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
      {{0, 0, 0, 600, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_device->SetViewport(&c.viewport), c.result) << c.viewport.X << " " << c.viewport.MaxZ;
  }
  // A refused viewport changes nothing, so the device still has the last accepted one, the second
  // row, after four refusals.
  D3DVIEWPORT9 kept = {};
  m_device->GetViewport(&kept);
  EXPECT_EQ(kept.X, 10u);
  EXPECT_EQ(kept.MaxZ, 0.5f);
}

TEST_F(D3D9RecordingTest, ClearCoversTheViewportAndScissorOnly) {
  // Lays a known black over the whole target while the viewport is still full, so that untouched
  // pixels can be told from cleared ones.
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  D3DVIEWPORT9 viewport = {100, 100, 200, 200, 0.0f, 1.0f};
  m_device->SetViewport(&viewport);
  // The viewport covers 100 to 299 both ways, and the scissor 150 to 399 across and 120 to 399
  // down, its right and bottom edges being exclusive. Together they leave x from 150 to 299 and y
  // from 120 to 299, and the pixels read below lie just inside or outside those edges.
  RECT scissor = {150, 120, 400, 400};
  m_device->SetScissorRect(&scissor);
  m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  // Clearing nothing is refused, and so is a rectangle count without rectangles.
  EXPECT_EQ(m_device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);

  std::vector<uint32_t> pixels;
  UINT width = 0, height = 0;
  ASSERT_EQ(D3D9ReadBackBuffer(m_device, &pixels, &width, &height), D3D_OK);
  ASSERT_EQ(width * height, pixels.size());
  // Rows follow one another without padding, as the size check above confirms, so y * width + x
  // finds a pixel.
  auto at = [&](UINT x, UINT y) { return pixels[y * width + x]; };
  EXPECT_EQ(at(150, 120), 0xFF00FF00u);
  EXPECT_EQ(at(299, 299), 0xFF00FF00u);
  EXPECT_EQ(at(149, 200), 0xFF000000u);  // inside the viewport, left of the scissor
  EXPECT_EQ(at(200, 119), 0xFF000000u);
  EXPECT_EQ(at(300, 200), 0xFF000000u);  // inside the scissor, right of the viewport
}

TEST_F(D3D9RecordingTest, CallLogNamesCallsAndValuesAndCanBeSwitchedOff) {
  D3D9ClearRecordedCalls(m_device);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  m_device->SetFVF(0x142);
  m_device->LightEnable(0, TRUE);
  m_device->SetTexture(0, nullptr);
  // States and values appear as the decimal numbers of their constants, such as 27 for
  // D3DRS_ALPHABLENDENABLE, but the FVF in hex. A changed format breaks tests that compare log
  // lines.
  const std::vector<std::string> expected = {"SetRenderState 27 1", "SetTextureStageState 0 2 3", "SetFVF 0x142",
                                             "LightEnable 0 1", "SetTexture 0 null"};
  EXPECT_EQ(D3D9RecordedCalls(m_device), expected);

  // Switching the log off must not switch off the call: the count stays the same while the new
  // state still reads back.
  D3D9SetCallRecording(m_device, false);
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  EXPECT_EQ(D3D9RecordedCalls(m_device).size(), expected.size());
  DWORD value = 1;
  m_device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, 0u);

  // Each count is the first index past its table, so these are the nearest values that have to be
  // refused.
  EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3D9_RENDER_STATE_COUNT), 1),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->SetTextureStageState(D3D9_STAGE_COUNT, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->LightEnable(D3D9_LIGHT_COUNT, TRUE), D3DERR_INVALIDCALL);
}

TEST_F(D3D9RecordingTest, ScenesDoNotNestAndPresentTakesNoRectangles) {
  // No scene is open yet, so there is none to end. The nested BeginScene further down is refused
  // without closing the open scene, which still ends normally.
  EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->EndScene(), D3D_OK);
  RECT rect = {0, 0, 1, 1};
  EXPECT_EQ(m_device->Present(&rect, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D9RecordingTest, GammaRampIsKeptAndStartsAsIdentity) {
  D3DGAMMARAMP ramp = {};
  m_device->GetGammaRamp(0, &ramp);
  EXPECT_EQ(ramp.red[0], 0u);
  // The identity ramp spreads 0 to 255 over 16 bits by a factor of 257, so entry 128 is 32896 and
  // entry 255 is exactly 65535.
  EXPECT_EQ(ramp.green[128], 128u * 257u);
  EXPECT_EQ(ramp.blue[255], 65535u);
  for (int i = 0; i < 256; ++i) ramp.red[i] = 65535;
  m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  D3DGAMMARAMP got = {};
  m_device->GetGammaRamp(0, &got);
  // Entry 3 would be 771 in the identity ramp, so 65535 shows that the new ramp was stored.
  EXPECT_EQ(got.red[3], 65535u);
}

TEST(D3D9MathTest, MatrixProductFollowsRowVectors) {
  // With row vectors the translation sits in the last row, and the left matrix acts first. In the
  // other order x would stay 5.
  D3DXMATRIX translate = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}};
  D3DXMATRIX scale = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &translate, &scale);
  // (0,0,0,1) moved by 5 then doubled: x = 10.
  EXPECT_EQ(product.m[3][0], 10.0f);
  EXPECT_EQ(product.m[0][0], 2.0f);
  // The product has to be complete before the output is written, or entries of the input would be
  // overwritten while still needed.
  D3DXMatrixMultiply(&translate, &translate, &scale);  // the output may be an input
  EXPECT_EQ(translate.m[3][0], 10.0f);
}

}  // namespace
