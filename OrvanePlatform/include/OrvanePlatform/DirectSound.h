// The project's DirectSound-shaped mixer: the subset of DirectSound 8 that the audio back end
// calls, with the same names, argument orders, flag values and results, over SDL2 audio.
//
// A device mixes its secondary buffers into one output of 44100 Hz, 16-bit stereo. A buffer
// holds 8-bit unsigned or 16-bit signed PCM, mono or stereo, at any rate from 100 to 200000 Hz
// (resampled linearly). Volume is in hundredths of a decibel (0 full, -10000 silent), pan in
// hundredths of a decibel of attenuation of the opposite side (-10000 left .. 10000 right).
// A 3D buffer (mono) is panned by the direction of its position from the listener, with no
// distance attenuation and no Doppler shift (the engine sets up its listener without them).
//
// Cursors: the play cursor is the byte offset of the next frame the mixer will read; it moves
// only when the mixer runs, by whole frames. The write cursor is the play cursor of a stopped
// buffer, and 10 ms of the buffer's playing rate ahead of it while it plays. A one-shot buffer
// that reaches its end stops with its play cursor back at 0; a looping one wraps.
//
// Threads: with an SDL device the mixer runs on SDL's audio thread; every buffer operation
// takes the device's one lock, and data written through Lock becomes visible to the mixer at
// Unlock. A manual device (DirectSoundSetOutput) has no thread: DirectSoundMix runs the mixer,
// so tests advance time by exact frame counts.
//
// Nothing here includes an SDL header.
#pragma once

#include <cstdint>

#include "OrvanePlatform/Win32.h"

using HRESULT = int32_t;
using ULONG = uint32_t;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// 3D algorithms: accepted and all rendered the same way (direction panning).
constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
constexpr GUID DS3DALG_HRTF_FULL = {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

// ---- Results ----------------------------------------------------------------------------
// A lost buffer answers 0x88780096 (DSERR_BUFFERLOST, declared with the project's result codes).
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

// ---- Formats ----------------------------------------------------------------------------
constexpr WORD WAVE_FORMAT_PCM = 1;

// 18 bytes with no padding, so that a format's cbSize extra bytes follow it directly.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// ---- Buffers ----------------------------------------------------------------------------
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;

constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// dwSize must be sizeof(DSBUFFERDESC). A primary buffer has no size and no format.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};

struct DSBCAPS {
  DWORD dwSize;  // sizeof(DSBCAPS)
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};

// ---- 3D ---------------------------------------------------------------------------------
// Left-handed: x right, y up, z forward.
struct D3DVECTOR {
  float x, y, z;
};

constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;  // applied at once as well: nothing here defers
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;

struct DS3DLISTENER {
  DWORD dwSize;  // 64
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  float flDistanceFactor;
  float flRolloffFactor;
  float flDopplerFactor;
};
static_assert(sizeof(DS3DLISTENER) == 64);

struct DS3DBUFFER {
  DWORD dwSize;  // 64
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  D3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  float flMinDistance;
  float flMaxDistance;
  DWORD dwMode;
};
static_assert(sizeof(DS3DBUFFER) == 64);

// ---- Interfaces -------------------------------------------------------------------------
// Reference counted: an object lives until its last Release. A buffer keeps its device's
// mixer alive, but once the device itself is released its buffers no longer play.
struct IUnknown {
  // The interface iid of the same object, with a new reference; DSERR_NOINTERFACE when the
  // object does not offer it (out set to null).
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  // Drops a reference; the count left (0: the object is gone).
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

struct IDirectSoundBuffer : IUnknown {
  // Flags and size in bytes (caps->dwSize must be sizeof(DSBCAPS)).
  virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
  // Play and write cursors in bytes (either pointer may be null).
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  // Copies up to `bytes` of the format (18 bytes) into format; written gets the count (or,
  // with a null format, the size needed).
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD bytes, DWORD* written) = 0;
  // DSERR_CONTROLUNAVAIL unless the buffer was made with the matching DSBCAPS_CTRL flag.
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  // DSBSTATUS_PLAYING, DSBSTATUS_LOOPING (while playing), DSBSTATUS_BUFFERLOST.
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // Write access to bytes of the buffer from offset (DSBLOCK_FROMWRITECURSOR: from the write
  // cursor; DSBLOCK_ENTIREBUFFER: the whole buffer). A range passing the end comes back in two
  // parts, the second from offset 0 (else *part2 null and *bytes2 0). The parts hold the
  // buffer's current bytes; what is written reaches the buffer at Unlock. One lock at a time:
  // DSERR_INVALIDCALL while locked. DSERR_INVALIDPARAM for offset >= size, bytes 0 or > size;
  // DSERR_BUFFERLOST for a lost buffer.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                       DWORD flags) = 0;
  // Starts (or, when playing, goes on in the new mode): flags DSBPLAY_LOOPING or 0; reserved
  // and priority must be 0. A primary buffer accepts it and changes nothing.
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  // Play cursor = offset aligned down to a whole frame; DSERR_INVALIDPARAM past the end.
  virtual HRESULT SetCurrentPosition(DWORD offset) = 0;
  // Primary buffer only (DSERR_INVALIDCALL for a secondary one) and with DSSCL_PRIORITY or
  // above (DSERR_PRIOLEVELNEEDED): a PCM format, kept for GetFormat. The device output stays
  // 44100 Hz 16-bit stereo.
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  // DSBVOLUME_MIN..DSBVOLUME_MAX, DSBPAN_LEFT..DSBPAN_RIGHT, DSBFREQUENCY_MIN..MAX or
  // DSBFREQUENCY_ORIGINAL (the format's rate); outside: DSERR_INVALIDPARAM.
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  // Stops; the play cursor stays.
  virtual HRESULT Stop() = 0;
  // Ends the lock with the parts Lock gave (bytes may be fewer than were locked).
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // Gives a lost buffer its memory back (silence: it must be written again). DS_OK when the
  // buffer is not lost.
  virtual HRESULT Restore() = 0;
};

// From a primary buffer made with DSBCAPS_CTRL3D (QueryInterface).
struct IDirectSound3DListener : IUnknown {
  virtual HRESULT GetAllParameters(DS3DLISTENER* parameters) = 0;
  // dwSize 64, orientation vectors non-zero; apply DS3D_IMMEDIATE or DS3D_DEFERRED.
  virtual HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) = 0;
};

// From a secondary buffer made with DSBCAPS_CTRL3D (QueryInterface).
struct IDirectSound3DBuffer : IUnknown {
  virtual HRESULT GetAllParameters(DS3DBUFFER* parameters) = 0;
  // dwSize 64, mode DS3DMODE_NORMAL (position relative to the listener's), HEADRELATIVE
  // (position already relative to the listener) or DISABLE (centred).
  virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
};

struct IDirectSound8 : IUnknown {
  // DSSCL_NORMAL..DSSCL_WRITEPRIMARY for a window; DSERR_INVALIDPARAM for a null window or
  // another level.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  // A primary buffer (DSBCAPS_PRIMARYBUFFER, optionally DSBCAPS_CTRL3D; no size, no format)
  // or a secondary one: a PCM format (8 or 16 bits, 1 or 2 channels, 100..200000 Hz, block
  // align = channels x bits / 8, average bytes = rate x block align, else DSERR_BADFORMAT),
  // DSBSIZE_MIN..DSBSIZE_MAX bytes, filled with silence. DSBCAPS_CTRL3D needs a mono format
  // and excludes DSBCAPS_CTRLPAN. Volume 0, pan 0, frequency the format's rate, play cursor 0.
  // DSERR_INVALIDPARAM for a bad description or an outer object; DSERR_OUTOFMEMORY.
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) = 0;
};

// Opens the default output (device null or GUID_NULL; any other GUID: DSERR_NODRIVER) as
// chosen by DirectSoundSetOutput. DSERR_NODRIVER when no audio device can be opened (the game
// then runs silent), DSERR_INVALIDPARAM for a null out or an outer object.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer);

// ---- Output choice and test controls ----------------------------------------------------
enum class DirectSoundOutput : uint8_t {
  Device,   // SDL audio (SDL_AUDIODRIVER picks the driver; dummy or disk in tests): the default
  Manual,   // no device and no thread: the mixer runs only inside DirectSoundMix
  Missing,  // DirectSoundCreate8 fails with DSERR_NODRIVER, as on a machine without sound
};
// For the devices created from now on; the ones that exist keep theirs.
void DirectSoundSetOutput(DirectSoundOutput output);
DirectSoundOutput DirectSoundGetOutput();

// Runs the mixer of a manual device for `frames` output frames: writes 2 x frames interleaved
// 16-bit samples (left, right) into out (null: the mix is dropped) and advances every playing
// buffer. DSERR_INVALIDCALL for a device that is not manual, DSERR_INVALIDPARAM for null.
HRESULT DirectSoundMix(IDirectSound8* device, int16_t* out, uint32_t frames);

// Marks a buffer lost, as when another program took the device: it stops, GetStatus reports
// DSBSTATUS_BUFFERLOST, and its next `failures` Restore calls answer `answer` before one
// succeeds.
void DirectSoundLoseBuffer(IDirectSoundBuffer* buffer, uint32_t failures, HRESULT answer);
