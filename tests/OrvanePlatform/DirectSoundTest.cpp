/*
 * Tests the sound layer by playing buffers of known samples and checking the mixed output, the
 * cursors and the status bits. Most tests use a fixture whose device mixes only on request, so
 * positions can be checked to the exact frame. The remaining ones open the device on SDL's dummy
 * and disk drivers or on the test back end's clock, where something other than the test does the
 * mixing. The output mode is a global setting that must be chosen before a device is created, and
 * the fixture puts it back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "OrvanePlatform/Backend.h"
#include "OrvanePlatform/DirectSound.h"

namespace {

// A non-null value with no window behind it, used only where a cooperative level has to be set.
const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{1});
constexpr HRESULT kBufferLost = static_cast<HRESULT>(0x88780096u);
// A setter works only if its control was asked for at creation. Otherwise it returns
// DSERR_CONTROLUNAVAIL.
constexpr DWORD kAllControls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// Derives the frame size and the byte rate from the other fields, so the format is consistent:
// 16-bit stereo at 44100 Hz has 4-byte frames and 176400 bytes a second. Tests that need a
// contradictory format change a field afterwards.
WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// A manual device: the mixer runs only when the test mixes.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Chosen before the device is created, since the mode decides who does the mixing.
    DirectSoundSetOutput(DirectSoundOutput::Manual);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &m_device, nullptr), DS_OK);
    ASSERT_EQ(m_device->SetCooperativeLevel(kWindow, DSSCL_PRIORITY), DS_OK);
  }
  // Releases the buffers before the device that made them, then sets the output mode back for the
  // tests that follow.
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : m_buffers) buffer->Release();
    if (m_device) m_device->Release();
    DirectSoundSetOutput(DirectSoundOutput::Device);
  }

  // The fixture keeps the returned buffer and releases it in TearDown, so a test must not release
  // it. The format is taken by value, which gives the descriptor a local copy to point to. On
  // failure the result is null.
  IDirectSoundBuffer* Make(WAVEFORMATEX format, DWORD bytes, DWORD flags = kAllControls) {
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &format, GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer) m_buffers.push_back(buffer);
    return buffer;
  }

  // Fills a 16-bit buffer with one frame repeated.
  static void Fill16(IDirectSoundBuffer* buffer, std::vector<int16_t> frame) {
    void* part = nullptr;
    DWORD bytes = 0;
    // The flag locks the whole buffer whatever size is passed, so there is no second part to ask
    // for.
    ASSERT_EQ(buffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* samples = static_cast<int16_t*>(part);
    // Cycles through the values of the frame: {1000, -1000} puts 1000 on the left and -1000 on the
    // right, and a single value fills a mono sound.
    for (DWORD i = 0; i < bytes / 2; ++i) samples[i] = frame[i % frame.size()];
    ASSERT_EQ(buffer->Unlock(part, bytes, nullptr, 0), DS_OK);
  }

  // Runs the mixer for this many frames, which also moves the cursors of the playing buffers. The
  // output is stereo even for mono sounds, so frame n has its left sample at 2n and its right one
  // at 2n + 1.
  std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_EQ(DirectSoundMix(m_device, out.data(), frames), DS_OK);
    return out;
  }

  // Cursors are byte offsets into the buffer, not frames. The write cursor is fetched only if the
  // caller asks for it.
  DWORD PlayCursor(IDirectSoundBuffer* buffer, DWORD* write = nullptr) {
    DWORD play = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, write), DS_OK);
    return play;
  }

  DWORD Status(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }

  IDirectSound8* m_device = nullptr;
  std::vector<IDirectSoundBuffer*> m_buffers;
};

TEST_F(DirectSoundTest, CursorsMoveByExactFramesAndAOneShotStopsAtItsEnd) {
  IDirectSoundBuffer* buffer = Make(Pcm(2, 16, 44100), 4000);  // 1000 frames
  Fill16(buffer, {1000, -1000});
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<int16_t> out = Mix(300);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[599], -1000);
  DWORD write = 0;
  // 300 frames of 4 bytes each.
  EXPECT_EQ(PlayCursor(buffer, &write), 1200u);
  EXPECT_EQ(write, 1200u + 441 * 4);  // 10 ms ahead while playing
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);

  // Only 700 frames are left, so this mix runs 100 frames past the end of the sound.
  const std::vector<int16_t> rest = Mix(800);
  // Frame 699 of this mix is the last one of the sound.
  EXPECT_EQ(rest[2 * 699], 1000);
  EXPECT_EQ(rest[2 * 700], 0);  // past the end: silence
  EXPECT_EQ(Status(buffer), 0u);
  // A one-shot that has ended goes back to the start, and with nothing playing the write cursor
  // has no lead over the play cursor.
  EXPECT_EQ(PlayCursor(buffer, &write), 0u);
  EXPECT_EQ(write, 0u);
}

// Each sound has 100 frames. The cursor should stand at mixed frames * frequency / 44100, taken
// modulo 100.
TEST_F(DirectSoundTest, LoopsWrapAndTheFrequencySetsTheStep) {
  struct Case {
    DWORD rate, frequency;
    uint32_t mixed;
    DWORD cursorFrame;
  };
  // For example, 75 mixed frames at 88200 Hz step through 150 source frames, which wraps once and
  // ends at frame 50. A frequency of 0 selects the rate of the format, so the 22050 Hz sound moves
  // 50 frames in 100.
  const Case cases[] = {
      {44100, 44100, 250, 50},  // 2.5 times round a 100-frame loop
      {44100, 22050, 100, 50},  // half speed
      {22050, 0, 100, 50},      // the original rate of a 22050 Hz sound
      {11025, 44100, 30, 30},   // a rate of its own
      {44100, 88200, 75, 50},   // double speed wraps once
  };
  for (const Case& c : cases) {
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16, c.rate), 200);
    ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(c.mixed);
    // Mono 16-bit frames are 2 bytes long, hence the factor.
    EXPECT_EQ(PlayCursor(buffer), c.cursorFrame * 2) << c.rate << " Hz at " << c.frequency;
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The buffer lives until TearDown, so it is stopped to keep it out of the mixes of later
    // cases.
    buffer->Stop();
  }
}

// The sound runs at half the mixer's rate, so the output reads source positions 0, 0.5 and 1. The
// middle one must be the mean of 0 and 1000.
TEST_F(DirectSoundTest, ResamplingInterpolatesBetweenFrames) {
  IDirectSoundBuffer* buffer = Make(Pcm(1, 16, 22050), 4);
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  const int16_t ramp[] = {0, 1000};
  std::memcpy(part, ramp, 4);
  ASSERT_EQ(buffer->Unlock(part, 4, nullptr, 0), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<int16_t> out = Mix(4);
  EXPECT_EQ(out[0], 0);
  // Index 2 is the left sample of the second output frame.
  EXPECT_EQ(out[2], 500);  // halfway between the two frames
  EXPECT_EQ(out[4], 1000);
}

// Volume lowers both sides, while pan lowers only the side that it moves away from.
TEST_F(DirectSoundTest, VolumeAndPanAreHundredthsOfADecibel) {
  struct Case {
    LONG volume, pan;
    int left, right;
  };
  // The factor is 10 to the power of value / 2000. A volume of -600 gives about 0.5012, so 10000
  // becomes 5012. A pan of -2000 takes 20 dB off the right side and leaves 1000. At -10000 the
  // sample falls to about 0.1, which is silence.
  const Case cases[] = {
      {0, 0, 10000, 10000}, {-600, 0, 5012, 5012},  // -6 dB
      {0, 10000, 0, 10000}, {0, -2000, 10000, 1000}, {-10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16, 44100), 400);
    Fill16(buffer, {10000});
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    // Starts at 1, a value that no case uses, so an untouched output would show.
    LONG volume = 1, pan = 1;
    buffer->GetVolume(&volume);
    buffer->GetPan(&pan);
    EXPECT_EQ(volume, c.volume);
    EXPECT_EQ(pan, c.pan);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> out = Mix(1);
    // The tolerance of 1 allows for either way of rounding the scaled sample.
    EXPECT_NEAR(out[0], c.left, 1) << c.volume << " / " << c.pan;
    EXPECT_NEAR(out[1], c.right, 1) << c.volume << " / " << c.pan;
    // Stopped so that the next case hears only its own buffer.
    buffer->Stop();
  }
}

// For 8-bit sounds the midpoint 0x80 is silence. The sample 0xC0 lies 0x40 above it, and times 256
// that gives 16384 on the 16-bit scale.
TEST_F(DirectSoundTest, EightBitSoundsAreUnsignedAndMonoFeedsBothSides) {
  IDirectSoundBuffer* buffer = Make(Pcm(1, 8, 44100), 8);
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(buffer->Lock(0, 8, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part)[0], 0x80);  // made silent
  std::memset(part, 0xC0, bytes);
  ASSERT_EQ(buffer->Unlock(part, bytes, nullptr, 0), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<int16_t> out = Mix(1);
  EXPECT_EQ(out[0], 0x40 * 256);
  EXPECT_EQ(out[1], 0x40 * 256);
}

// Writes across the end of a 400-byte buffer and reads the whole of it back, to see where each
// part landed.
TEST_F(DirectSoundTest, ALockPastTheEndComesInTwoPartsAndLandsAtUnlock) {
  IDirectSoundBuffer* buffer = Make(Pcm(1, 8, 44100), 400);
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // 300 + 200 runs 100 bytes past the end, so the first part covers bytes 300 to 399 and the
  // second wraps round to bytes 0 to 99.
  ASSERT_EQ(buffer->Lock(300, 200, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(bytes1, 100u);
  EXPECT_EQ(bytes2, 100u);
  // The refused lock is given the same variables that the writes below still use, so it must leave
  // the pointer and the size of the first lock unchanged.
  EXPECT_EQ(buffer->Lock(0, 1, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDCALL);  // one at a time
  std::memset(part1, 1, bytes1);
  std::memset(part2, 2, bytes2);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

  // A lock from 0 over the full size does not wrap, so all bytes can be read through the first
  // part and the second pointer comes back null.
  ASSERT_EQ(buffer->Lock(0, 400, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  const auto* bytes = static_cast<const uint8_t*>(part1);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[99], 2);
  // Bytes 100 to 299 belonged to neither part and must still be silent.
  EXPECT_EQ(bytes[100], 0x80);
  EXPECT_EQ(bytes[299], 0x80);
  EXPECT_EQ(bytes[300], 1);
  EXPECT_EQ(bytes[399], 1);
  EXPECT_EQ(part2, nullptr);
  ASSERT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);

  // Offset 400 is one past the last byte. Only the length may wrap, and the offset itself has to
  // lie inside the buffer.
  EXPECT_EQ(buffer->Lock(400, 1, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  // A lock may cover the buffer once but not overlap itself.
  EXPECT_EQ(buffer->Lock(0, 401, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetCurrentPosition(400), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, BuffersTheMixerCannotPlayAreRefused) {
  struct Case {
    WAVEFORMATEX format;
    DWORD bytes, flags;
    HRESULT expected;
  };
  // Three formats with one field spoiled after Pcm made them consistent: a frame size of 2 where
  // stereo 16-bit needs 4, a false byte rate, and a tag other than PCM.
  WAVEFORMATEX wrongAlign = Pcm(2, 16, 44100);
  wrongAlign.nBlockAlign = 2;
  WAVEFORMATEX wrongAverage = Pcm(2, 16, 44100);
  wrongAverage.nAvgBytesPerSec = 1;
  WAVEFORMATEX compressed = Pcm(1, 16, 44100);
  compressed.wFormatTag = 2;
  // The rates 99 and 200001 are refused while 100 passes. The 24-bit case uses 399 bytes, 133
  // whole frames, so that its size is not the fault. A buffer of 2 bytes holds a single mono frame
  // and is too small.
  const Case cases[] = {
      {Pcm(1, 16, 44100), 400, kAllControls, DS_OK},
      {Pcm(2, 8, 100), 400, kAllControls, DS_OK},
      {compressed, 400, kAllControls, DSERR_BADFORMAT},
      {Pcm(1, 24, 44100), 399, kAllControls, DSERR_BADFORMAT},
      {Pcm(3, 16, 44100), 600, kAllControls, DSERR_BADFORMAT},
      {Pcm(0, 16, 44100), 400, kAllControls, DSERR_BADFORMAT},
      {Pcm(1, 16, 99), 400, kAllControls, DSERR_BADFORMAT},
      {Pcm(1, 16, 200001), 400, kAllControls, DSERR_BADFORMAT},
      {wrongAlign, 400, kAllControls, DSERR_BADFORMAT},
      {wrongAverage, 400, kAllControls, DSERR_BADFORMAT},
      {Pcm(1, 16, 44100), 2, kAllControls, DSERR_INVALIDPARAM},
      {Pcm(1, 16, 44100), DSBSIZE_MAX + 1, kAllControls, DSERR_INVALIDPARAM},
      {Pcm(2, 16, 44100), 400, DSBCAPS_CTRL3D, DSERR_INVALIDPARAM},  // 3D needs mono
      {Pcm(1, 16, 44100), 400, DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    // The descriptor takes a pointer to a format that is not const, so the const table entry is
    // copied first.
    WAVEFORMATEX format = c.format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &format, GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected)
        << format.nChannels << " ch " << format.wBitsPerSample << " bits " << format.nSamplesPerSec << " Hz";
    // The buffer pointer must be set exactly when the call succeeds.
    EXPECT_EQ(buffer == nullptr, c.expected != DS_OK);
    if (buffer) buffer->Release();
  }
  // Made with the volume control alone, so pan and frequency are refused for want of a control.
  IDirectSoundBuffer* plain = Make(Pcm(1, 16, 44100), 400, DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  // The control is there, but 0 is full volume and the mixer does not amplify.
  EXPECT_EQ(plain->SetVolume(1), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ThePrimaryBufferTakesTheFormatAtPriorityAndGivesTheListener) {
  // The primary buffer is asked for with no size and no format. SetFormat supplies the format
  // afterwards.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  // Lowers the level that SetUp chose, so the same SetFormat call that just succeeded is now
  // refused.
  m_device->SetCooperativeLevel(kWindow, DSSCL_NORMAL);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  void* listener = nullptr;
  // The 3D interface of a single sound is refused here, while the listener is offered.
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DBuffer, &listener), DSERR_NOINTERFACE);
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &listener), DS_OK);
  primary->Release();  // the listener keeps the object alive
  DS3DLISTENER parameters{};
  // The size field has to be filled in before the structure is passed, here and in the other 3D
  // tests.
  parameters.dwSize = sizeof(parameters);
  auto* l = static_cast<IDirectSound3DListener*>(listener);
  ASSERT_EQ(l->GetAllParameters(&parameters), DS_OK);
  EXPECT_EQ(parameters.flRolloffFactor, 1.0f);
  // By default the listener looks along positive z.
  EXPECT_EQ(parameters.vOrientFront.z, 1.0f);
  // The primary buffer was released earlier, so this is the last reference.
  EXPECT_EQ(l->Release(), 0u);
}

// A sound straight ahead plays at full level on both sides, and one straight to the side reaches
// only that side.
TEST_F(DirectSoundTest, A3DSoundIsPannedByItsDirectionFromTheListener) {
  struct Case {
    DWORD mode;
    D3DVECTOR position;
    int left, right;
  };
  // Head-relative positions already start from the listener, so {1, 0, 0} is to the right wherever
  // the listener stands. Normal ones are measured from x = 5: {5, 0, 3} is straight ahead and {9,
  // 0, 0} is 4 to the right. The 7 in {-4, 7, 0} is height and does not soften the pan. With 3D
  // disabled the position is ignored.
  const Case cases[] = {
      {DS3DMODE_HEADRELATIVE, {0, 0, 1}, 10000, 10000}, {DS3DMODE_HEADRELATIVE, {1, 0, 0}, 0, 10000},
      {DS3DMODE_HEADRELATIVE, {-4, 7, 0}, 10000, 0},    {DS3DMODE_NORMAL, {5, 0, 3}, 10000, 10000},
      {DS3DMODE_NORMAL, {9, 0, 0}, 0, 10000},           {DS3DMODE_DISABLE, {9, 0, 0}, 10000, 10000},
  };
  // The listener stands at x = 5.
  DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(m_device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
  void* listenerOut = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &listenerOut), DS_OK);
  auto* listener = static_cast<IDirectSound3DListener*>(listenerOut);
  DS3DLISTENER at{};
  at.dwSize = sizeof(at);
  // Reads the current values first, so that setting them back changes the position alone.
  listener->GetAllParameters(&at);
  at.vPosition = {5, 0, 0};
  ASSERT_EQ(listener->SetAllParameters(&at, DS3D_IMMEDIATE), DS_OK);

  for (const Case& c : cases) {
    // The sound is mono, because a stereo buffer with 3D control is refused.
    IDirectSoundBuffer* buffer = Make(Pcm(1, 16, 44100), 400, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME);
    Fill16(buffer, {10000});
    void* out3D = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, &out3D), DS_OK);
    auto* sound3D = static_cast<IDirectSound3DBuffer*>(out3D);
    DS3DBUFFER parameters{};
    parameters.dwSize = sizeof(parameters);
    sound3D->GetAllParameters(&parameters);
    parameters.dwMode = c.mode;
    parameters.vPosition = c.position;
    ASSERT_EQ(sound3D->SetAllParameters(&parameters, DS3D_IMMEDIATE), DS_OK);
    // The buffer keeps the parameters, so the 3D interface is not needed while it plays.
    sound3D->Release();
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> out = Mix(1);
    EXPECT_NEAR(out[0], c.left, 1) << c.mode << ": " << c.position.x << ", " << c.position.z;
    EXPECT_NEAR(out[1], c.right, 1) << c.mode << ": " << c.position.x << ", " << c.position.z;
    buffer->Stop();
  }
  listener->Release();
  primary->Release();
}

// A lost buffer refuses Lock and Play until Restore succeeds, and it comes back stopped and
// without its old samples.
TEST_F(DirectSoundTest, ALostBufferRefusesWritesUntilItIsRestored) {
  IDirectSoundBuffer* buffer = Make(Pcm(1, 16, 44100), 400);
  Fill16(buffer, {1234});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The arguments make the next two calls of Restore fail with this error. The third succeeds.
  DirectSoundLoseBuffer(buffer, 2, DSERR_GENERIC);
  // The lost bit stands alone: the looping sound no longer counts as playing.
  EXPECT_EQ(Status(buffer), DSBSTATUS_BUFFERLOST);
  void* part = nullptr;
  DWORD bytes = 0;
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), kBufferLost);
  EXPECT_EQ(buffer->Play(0, 0, 0), kBufferLost);
  EXPECT_EQ(buffer->Restore(), DSERR_GENERIC);
  EXPECT_EQ(buffer->Restore(), DSERR_GENERIC);
  EXPECT_EQ(buffer->Restore(), DS_OK);
  EXPECT_EQ(Status(buffer), 0u);
  ASSERT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(static_cast<int16_t*>(part)[0], 0);  // the memory came back silent
  buffer->Unlock(part, bytes, nullptr, 0);
}

TEST(DirectSoundDeviceTest, WithoutASoundDeviceNothingOpens) {
  DirectSoundSetOutput(DirectSoundOutput::Missing);
  // Starts as a non-null value, so the null found below must have been written by the failed call.
  IDirectSound8* device = reinterpret_cast<IDirectSound8*>(uintptr_t{1});
  EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  DirectSoundSetOutput(DirectSoundOutput::Device);
  // Output is allowed again here, so the refusal comes from the unknown device id. Only the
  // default device can be opened.
  const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate8(&other, &device, nullptr), DSERR_NODRIVER);
}

// Plays a short sound on SDL's audio thread and waits for it to end by itself.
bool PlaysToTheEnd(IDirectSound8* device, int16_t value, uint32_t frames) {
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kAllControls, frames * 4, 0, &format, GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return false;
  void* part = nullptr;
  DWORD bytes = 0;
  buffer->Lock(0, frames * 4, &part, &bytes, nullptr, nullptr, 0);
  // Two samples for each stereo frame, so the vector is as long as the buffer's frames * 4 bytes.
  std::vector<int16_t> samples(frames * 2, value);
  std::memcpy(part, samples.data(), bytes);
  buffer->Unlock(part, bytes, nullptr, 0);
  buffer->Play(0, 0, 0);
  DWORD status = DSBSTATUS_PLAYING;
  // The limit keeps a device that never plays from hanging the test. When it runs out, the status
  // still says playing and the result is false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((status & DSBSTATUS_PLAYING) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buffer->GetStatus(&status);
  }
  // Starts at 1, so that the final check for 0 needs a real answer from the buffer.
  DWORD cursor = 1;
  buffer->GetCurrentPosition(&cursor, nullptr);
  buffer->Release();
  // Both must hold: the sound has stopped, and its cursor has gone back to the start.
  return status == 0 && cursor == 0;
}

TEST(DirectSoundDeviceTest, SdlsDummyDriverPlaysSoundsThroughToTheEnd) {
  // SDL reads the variable when it opens its audio, so it has to be set before the device is
  // created.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DirectSoundSetOutput(DirectSoundOutput::Device);
  IDirectSound8* device = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
  EXPECT_EQ(DirectSoundMix(device, nullptr, 1), DSERR_INVALIDCALL);  // the audio thread mixes
  // 4410 frames at 44100 Hz last a tenth of a second, well inside the time limit.
  EXPECT_TRUE(PlaysToTheEnd(device, 100, 4410));
  device->Release();
}

// Under the test back end the device plays by the back end's clock: a tenth of a second of sound
// ends when the clock has moved a tenth of a second, whatever the machine is doing.
TEST(DirectSoundDeviceTest, UnderTheTestBackEndSoundFollowsItsClock) {
  // Installed before the device is created, so that the device follows this clock and not an audio
  // thread.
  PlatformFake::Install();
  DirectSoundSetOutput(DirectSoundOutput::Device);
  IDirectSound8* device = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
  EXPECT_EQ(DirectSoundMix(device, nullptr, 1), DSERR_INVALIDCALL);  // the clock mixes
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kAllControls, 4410 * 4, 0, &format, GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  // Nothing was written to the buffer. Silence moves the cursor just like sound.
  buffer->Play(0, 0, 0);
  DWORD status = 0, cursor = 0;
  PlatformFake::AdvanceMs(50);
  buffer->GetStatus(&status);
  buffer->GetCurrentPosition(&cursor, nullptr);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  // 50 ms at 44100 Hz are 2205 frames of 4 bytes each, half of the sound.
  EXPECT_EQ(cursor, 2205u * 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // wall time moves nothing
  buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  // Sleeping through the back end moves its clock as well. 50 + 60 is 110 ms, which is past the
  // 100 ms of sound.
  PlatformGetBackend().SleepMs(60);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  buffer->Release();
  device->Release();
  // The device goes first, while the clock that it plays by is still installed.
  PlatformFake::Uninstall();
}

TEST(DirectSoundDeviceTest, SdlsDiskDriverRecordsWhatWasMixed) {
  // The process id keeps test runs on the same machine from writing to one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("seekwell_disk_audio_" + std::to_string(getpid()) + ".raw");
  // Clears away a file left by an earlier run with the same process id, so old samples cannot be
  // counted.
  std::filesystem::remove(file);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  DirectSoundSetOutput(DirectSoundOutput::Device);
  IDirectSound8* device = nullptr;
  const HRESULT created = DirectSoundCreate8(nullptr, &device, nullptr);
  // Put back right after creation and before the ASSERT can leave the test, so that later tests do
  // not open the disk driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(created, DS_OK);
  EXPECT_TRUE(PlaysToTheEnd(device, 4321, 4410));
  device->Release();  // closes the file

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is raw 16-bit samples without a header, so half the byte count is the number of
  // samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  size_t loud = 0;
  // The comparison adds 1 for each matching sample. The buffer plays at full volume and at the
  // mixer's own rate, so the value 4321 must come through unchanged.
  for (int16_t s : samples) loud += s == 4321;
  EXPECT_EQ(loud, 4410u * 2);  // every frame once, both sides, nothing else at that level
  std::filesystem::remove(file);
}

}  // namespace
