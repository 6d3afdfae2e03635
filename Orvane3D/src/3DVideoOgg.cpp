#include "Orvane3D/3DVideoOgg.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/AudioEngine.h"
#include "Orvane3D/AudioObject.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"

namespace {

// The player's log lines are issued with the log switch off.
constexpr u8 kVideoLog = 0;

constexpr u32 kHeaderPackets = 3;
constexpr u32 kTextureFlags = 9;
constexpr u32 kTextureOptions = 0x52;
constexpr u32 kSoundCreationFlags = AUDIO_SHARED;
constexpr u32 kPlayLoop = 0x1;
constexpr u32 kMaxChannels = 2;
// A sample rate beyond any real track: its one-second buffer would be absurd.
constexpr long kMaxSampleRate = 384000;
constexpr u32 kMsPerSecond = 1000;

// The largest picture side: the renderer's largest texture (0: not known), never more than
// VIDEO_OGG_MAX_SIDE.
u32 SideLimit(u32 rendererMax) {
  return rendererMax != 0 && rendererMax < VIDEO_OGG_MAX_SIDE ? rendererMax : VIDEO_OGG_MAX_SIDE;
}

bool IsPowerOfTwoSize(u32 n) { return n != 0 && (n & (n - 1)) == 0; }

// Every (298C + chroma term + 128) >> 8 of 8-bit samples lies in [-300, 600): its byte comes
// from one table instead of two comparisons.
struct ClampTable {
  static constexpr i32 kOffset = 300;
  u8 values[900];
  constexpr ClampTable() : values() {
    for (i32 i = 0; i < 900; ++i) values[i] = static_cast<u8>(i < kOffset ? 0 : i - kOffset > 255 ? 255 : i - kOffset);
  }
};
constexpr ClampTable kClamp;

inline u8 ClampByte(i32 v) { return kClamp.values[v + ClampTable::kOffset]; }

// Writes one pixel of luma y with the chroma terms of its pair.
inline void StorePixel(u8* out, i32 y, i32 d, i32 e) {
  const i32 c = 298 * (y - 16) + 128;
  out[0] = ClampByte((c + 409 * e) >> 8);
  out[1] = ClampByte((c - 100 * d - 208 * e) >> 8);
  out[2] = ClampByte((c + 516 * d) >> 8);
}

}  // namespace

// The codec states of a player. Zeroed states are what the library's clear calls expect of
// states never set up, so every clear is safe whatever Load reached.
struct VideoOggCodec {
  ogg_sync_state sync;
  ogg_page page;  // the page being handed out
  ogg_packet packet;
  theora_info theoraInfo;
  theora_state theoraState;
  theora_comment theoraComment;
  ogg_stream_state theoraStream;
  vorbis_info vorbisInfo;
  vorbis_dsp_state vorbisDsp;
  vorbis_block vorbisBlock;
  vorbis_comment vorbisComment;
  ogg_stream_state vorbisStream;
};

C3DVideoOgg::C3DVideoOgg(CSharedInfos* sharedInfos)
    : C3DVideo(sharedInfos), m_pCodec(new (std::nothrow) VideoOggCodec()) {}

C3DVideoOgg::~C3DVideoOgg() {
  FreeDecoding();
  delete m_pCodec;
}

void C3DVideoOgg::SetLastError(i32 code) {
  if (m_pSharedInfos) m_pSharedInfos->m_nLastError = static_cast<u32>(code);
}

i32 C3DVideoOgg::Init() {
  if (!m_pCodec) return ERR_OUT_OF_MEMORY;
  ogg_sync_init(&m_pCodec->sync);
  vorbis_info_init(&m_pCodec->vorbisInfo);
  vorbis_comment_init(&m_pCodec->vorbisComment);
  theora_info_init(&m_pCodec->theoraInfo);
  theora_comment_init(&m_pCodec->theoraComment);
  return ERR_OK;
}

void C3DVideoOgg::FreeDecoding() {
  UTILS_FREE(m_pPCM);
  m_pPCM = nullptr;
  m_nPCMSize = 0;
  m_nPCMFill = 0;
  if (m_pStream) {
    m_pStream->Close();
    delete m_pStream;
    m_pStream = nullptr;
  }
  UTILS_FREE(m_pRGB);
  m_pRGB = nullptr;
  m_nTheoraHeaders = 0;
  m_nVorbisHeaders = 0;
  m_bDecoding = false;
  if (!m_pCodec) return;
  // Each clear leaves its record zeroed, so the states of a stream that was never taken, or
  // was dropped, are cleared harmlessly too (a dropped track keeps no memory).
  ogg_stream_clear(&m_pCodec->theoraStream);
  theora_clear(&m_pCodec->theoraState);
  theora_comment_clear(&m_pCodec->theoraComment);
  theora_info_clear(&m_pCodec->theoraInfo);
  ogg_stream_clear(&m_pCodec->vorbisStream);
  vorbis_block_clear(&m_pCodec->vorbisBlock);
  vorbis_dsp_clear(&m_pCodec->vorbisDsp);
  vorbis_comment_clear(&m_pCodec->vorbisComment);
  vorbis_info_clear(&m_pCodec->vorbisInfo);
  ogg_sync_clear(&m_pCodec->sync);
}

i32 C3DVideoOgg::Release() {
  FreeDecoding();
  return C3DVideo::Release();
}

// ---- Loaders -----------------------------------------------------------------------------

i32 C3DVideoOgg::LoadFromStream(CUtilsStream* stream) {
  if (!stream) return ERR_FAILED;
  if (!m_pCodec) {
    delete stream;
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_FAILED;
  }
  // Every load starts from a fresh player, so nothing of an earlier load (or of its failure)
  // leaks or mixes in, and a finished video plays again.
  Release();
  Init();
  m_nVideoTime = m_nVideoClock = 0;
  m_dLoopOffset = 0.0;
  m_dTimeAccumulator = 0.0;
  m_nAudioBalance = VIDEO_OGG_AUDIO_BALANCE;
  m_nVorbisSkip = 0;
  m_bPlaying = 1;
  m_pStream = stream;
  if (stream->Open() < 0 || Load() < 0) {
    stream->Close();
    delete stream;
    m_pStream = nullptr;
    // Without its stream nothing can play: the player is not loaded (Update does nothing), and
    // what the load set up waits for Release or the next load.
    m_bDecoding = false;
    m_nBitsPerPixel = 0;
    m_nWidth = m_nHeight = 0;
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DVideoOgg::MakeVideoFromAddress(const u8* data, u32 size, const wchar* name) {
  // Read only: the block is never written through the stream.
  auto* stream = new (std::nothrow) CUtilsStreamStatic(UTILS_STREAM_READ, const_cast<u8*>(data), size, nullptr);
  if (LoadFromStream(stream) < 0) return ERR_FAILED;
  if (name) StoreName(name);
  return ERR_OK;
}

i32 C3DVideoOgg::LoadVideoFromPacker(ResPacker* packer) {
  if (!packer) return ERR_FAILED;
  if (LoadFromStream(new (std::nothrow) CUtilsStreamPacker(UTILS_STREAM_READ, packer)) < 0) return ERR_FAILED;
  StoreName(packer->m_szEntryName);
  return ERR_OK;
}

i32 C3DVideoOgg::LoadVideoFromFile(const wchar* path) {
  if (!path) return ERR_FAILED;
  if (LoadFromStream(new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, path)) < 0) return ERR_FAILED;
  StoreFileName(path);
  return ERR_OK;
}

// ---- Reading -----------------------------------------------------------------------------

bool C3DVideoOgg::ReadData() {
  // The stream's reads are all or nothing: ask only for what is left, so that the last block
  // of the file, shorter than the others, reaches the Ogg layer too.
  const u64 left = m_pStream->GetBytesLeft();
  const u32 want = static_cast<u32>(std::min<u64>(VIDEO_OGG_BLOCK_SIZE, left));
  char* buffer = want ? ogg_sync_buffer(&m_pCodec->sync, VIDEO_OGG_BLOCK_SIZE) : nullptr;
  const bool read = buffer && m_pStream->Read(buffer, 1, want);
  if (buffer) ogg_sync_wrote(&m_pCodec->sync, read ? want : 0);
  return read;
}

void C3DVideoOgg::QueuePage() {
  if (m_nTheoraHeaders > 0) ogg_stream_pagein(&m_pCodec->theoraStream, &m_pCodec->page);
  if (m_nVorbisHeaders > 0) ogg_stream_pagein(&m_pCodec->vorbisStream, &m_pCodec->page);
}

u32 C3DVideoOgg::QueuePages() {
  u32 pages = 0;
  for (int r; (r = ogg_sync_pageout(&m_pCodec->sync, &m_pCodec->page)) != 0;) {
    if (r > 0) {
      QueuePage();
      ++pages;
    }
  }
  return pages;
}

bool C3DVideoOgg::NextPacket(bool video) {
  ogg_stream_state* stream = video ? &m_pCodec->theoraStream : &m_pCodec->vorbisStream;
  for (int r; (r = ogg_stream_packetout(stream, &m_pCodec->packet)) != 0;) {
    if (r > 0) return true;
  }
  return false;
}

void C3DVideoOgg::TakeStream() {
  ogg_page* page = &m_pCodec->page;
  ogg_stream_state trial;
  ogg_stream_init(&trial, ogg_page_serialno(page));
  ogg_stream_pagein(&trial, page);
  const bool packet = ogg_stream_packetout(&trial, &m_pCodec->packet) > 0;
  if (packet && m_nTheoraHeaders == 0 && theora_decode_header(&m_pCodec->theoraInfo, &m_pCodec->theoraComment, &m_pCodec->packet) == 0) {
    m_pCodec->theoraStream = trial;
    m_nTheoraHeaders = 1;
  } else if (packet && AudioEngine() && m_nVorbisHeaders == 0 &&
             vorbis_synthesis_headerin(&m_pCodec->vorbisInfo, &m_pCodec->vorbisComment, &m_pCodec->packet) == 0) {
    m_pCodec->vorbisStream = trial;
    m_nVorbisHeaders = 1;
  } else {
    ogg_stream_clear(&trial);
  }
}

void C3DVideoOgg::ReadStreams() {
  while (ReadData()) {
    for (int r; (r = ogg_sync_pageout(&m_pCodec->sync, &m_pCodec->page)) != 0;) {
      if (r < 0) continue;
      if (!ogg_page_bos(&m_pCodec->page)) {
        QueuePage();
        return;
      }
      TakeStream();
    }
  }
}

void C3DVideoOgg::DropSound() {
  ogg_stream_clear(&m_pCodec->vorbisStream);
  m_nVorbisHeaders = 0;
}

bool C3DVideoOgg::ReadHeaders() {
  auto wanted = [](u32 count) { return count >= 1 && count < kHeaderPackets; };
  while (wanted(m_nTheoraHeaders) || wanted(m_nVorbisHeaders)) {
    while (wanted(m_nTheoraHeaders)) {
      const int r = ogg_stream_packetout(&m_pCodec->theoraStream, &m_pCodec->packet);
      if (r == 0) break;
      if (r < 0 || theora_decode_header(&m_pCodec->theoraInfo, &m_pCodec->theoraComment, &m_pCodec->packet) != 0) return false;
      ++m_nTheoraHeaders;
    }
    while (wanted(m_nVorbisHeaders)) {
      const int r = ogg_stream_packetout(&m_pCodec->vorbisStream, &m_pCodec->packet);
      if (r == 0) break;
      if (r < 0 || vorbis_synthesis_headerin(&m_pCodec->vorbisInfo, &m_pCodec->vorbisComment, &m_pCodec->packet) != 0) return false;
      ++m_nVorbisHeaders;
    }
    if (ogg_sync_pageout(&m_pCodec->sync, &m_pCodec->page) > 0) {
      QueuePage();
    } else if (!ReadData()) {
      return false;
    }
  }
  return true;
}

// ---- Load --------------------------------------------------------------------------------

i32 C3DVideoOgg::Load() {
  if (!m_pCodec || !m_pStream) return ERR_FAILED;
  ReadStreams();
  if (m_nTheoraHeaders == 0) return ERR_FAILED;
  if (m_nVorbisHeaders > 0 && (m_pCodec->vorbisInfo.channels < 0 || m_pCodec->vorbisInfo.channels > static_cast<int>(kMaxChannels))) {
    DropSound();
  }
  if (!ReadHeaders()) return ERR_FAILED;

  // The decoder sizes its frames by the encoded size: refuse absurd ones before it allocates.
  const theora_info& ti = m_pCodec->theoraInfo;
  const u32 limitW = SideLimit(m_pSharedInfos->m_nMaxTextureWidth);
  const u32 limitH = SideLimit(m_pSharedInfos->m_nMaxTextureHeight);
  if (ti.width > ((limitW + 15) & ~15u) || ti.height > ((limitH + 15) & ~15u)) return ERR_FAILED;
  if (theora_decode_init(&m_pCodec->theoraState, &m_pCodec->theoraInfo) != 0) return ERR_FAILED;
  m_bDecoding = true;
  if (ti.pixelformat != OC_PF_420) return ERR_FAILED;

  if (!AudioEngine()) DropSound();
  if (m_pCodec->vorbisInfo.channels < 0 || m_pCodec->vorbisInfo.channels > static_cast<int>(kMaxChannels)) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kVideoLog,
             u"# Ogg logical Vorbis audio stream ERROR : Unsupported number of audio channels (%d)\n",
             m_pCodec->vorbisInfo.channels);
    DropSound();
  }
  // A rate no track has would make an absurd one-second buffer: such a track is not usable.
  if (m_pCodec->vorbisInfo.rate < 1 || m_pCodec->vorbisInfo.rate > kMaxSampleRate) DropSound();
  if (m_nVorbisHeaders > 0 && vorbis_synthesis_init(&m_pCodec->vorbisDsp, &m_pCodec->vorbisInfo) != 0) DropSound();
  if (m_nVorbisHeaders > 0) {
    vorbis_block_init(&m_pCodec->vorbisDsp, &m_pCodec->vorbisBlock);
  } else {
    vorbis_comment_clear(&m_pCodec->vorbisComment);
    vorbis_info_clear(&m_pCodec->vorbisInfo);
  }

  i32 result = MakePicture();
  if (result < 0) return result;
  if (m_nVorbisHeaders > 0) {
    result = MakeSound();
    if (result < 0) return result;
  }
  return Decode() < 0 ? ERR_FAILED : ERR_OK;
}

i32 C3DVideoOgg::MakePicture() {
  const theora_info& ti = m_pCodec->theoraInfo;
  UtilsLog(m_pSharedInfos->m_szLogPath, kVideoLog, u"# Ogg logical Theora video stream %dx%d %.02f fps\n", ti.width,
           ti.height, ti.fps_denominator ? static_cast<f64>(ti.fps_numerator) / ti.fps_denominator : 0.0);
  // The picture is the visible area, which must lie inside the encoded frame.
  const u32 width = ti.frame_width, height = ti.frame_height;
  if (width == 0 || height == 0 || ti.offset_x > ti.width || width > ti.width - ti.offset_x ||
      ti.offset_y > ti.height || height > ti.height - ti.offset_y) {
    return ERR_FAILED;
  }
  if (width > SideLimit(m_pSharedInfos->m_nMaxTextureWidth) ||
      height > SideLimit(m_pSharedInfos->m_nMaxTextureHeight)) {
    return ERR_FAILED;
  }
  if ((m_nCreationFlags & VIDEO_POWER_OF_TWO) && m_pSharedInfos->m_bPow2Textures &&
      (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))) {
    SetLastError(ERR_VIDEO_NOT_POWER_OF_TWO);
    return ERR_VIDEO_NOT_POWER_OF_TWO;
  }
  if (ti.fps_numerator == 0 || ti.fps_denominator == 0) return ERR_FAILED;

  C3DEngine* engine = EngineOf(m_pSharedInfos);
  m_pTexture = engine ? engine->CreateTexture(kTextureFlags, kTextureOptions) : nullptr;
  if (!m_pTexture) return ERR_FAILED;
  m_nBitsPerPixel = 24;
  m_nWidth = static_cast<u16>(width);
  m_nHeight = static_cast<u16>(height);
  m_nPictureX = ti.offset_x;
  m_nPictureY = ti.offset_y;
  m_pRGB = static_cast<u8*>(UTILS_CALLOC(width * height, 3));
  if (!m_pRGB) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (m_pTexture->CreateTexture(m_nWidth, m_nHeight, 24, m_pRGB, nullptr) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kVideoLog, u"# C3DVideoOgg::Load failed! Can't make from raw texture %dx%d\n",
             m_nWidth, m_nHeight);
    return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DVideoOgg::MakeSound() {
  const u32 channels = static_cast<u32>(m_pCodec->vorbisInfo.channels);
  const u32 rate = static_cast<u32>(m_pCodec->vorbisInfo.rate);
  UtilsLog(m_pSharedInfos->m_szLogPath, kVideoLog, u"# Ogg logical Vorbis audio stream %d channel(s) %ld Hz\n",
           m_pCodec->vorbisInfo.channels, m_pCodec->vorbisInfo.rate);
  CAudioEngine* audio = AudioEngine();
  m_pAudioObject = audio ? audio->CreateAudioObject(kSoundCreationFlags, 0) : nullptr;
  if (!m_pAudioObject) return ERR_FAILED;
  m_nPCMSize = channels * 2 * rate;
  m_pPCM = static_cast<i16*>(UTILS_CALLOC(m_nPCMSize, 1));
  if (!m_pPCM) {
    m_nPCMSize = 0;
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  if (m_pAudioObject->MakeAudioFromRaw(channels, rate, rate, m_pPCM, nullptr) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, kVideoLog, u"# C3DVideoOgg::Load failed! Can't make from raw sound\n");
    return ERR_FAILED;
  }
  m_nAudioBalance = VIDEO_OGG_AUDIO_BALANCE;
  m_nAudioThreshold = VIDEO_OGG_AUDIO_THRESHOLD;
  return ERR_OK;
}

// ---- Decoding ----------------------------------------------------------------------------

f64 C3DVideoOgg::GranuleSeconds() {
  const f64 seconds = theora_granule_time(&m_pCodec->theoraState, m_pCodec->theoraState.granulepos);
  return seconds > 0.0 ? seconds : 0.0;  // before the first frame, or damaged (also NaN)
}

u32 C3DVideoOgg::GranuleTime() {
  // Truncated to milliseconds; the microsecond keeps times that are whole milliseconds (every
  // third frame at 30 fps) from losing one to rounding, which would make their frame look late.
  const f64 ms = (m_dLoopOffset + GranuleSeconds()) * kMsPerSecond + 0.001;
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(ms);
}

bool C3DVideoOgg::DecodeVideoPacket() {
  if (!NextPacket(true)) return false;
  theora_decode_packetin(&m_pCodec->theoraState, &m_pCodec->packet);
  m_nVideoTime = GranuleTime();
  return true;
}

i16 C3DVideoOgg::PcmSample(f32 sample) {
  const f32 v = std::floor(sample * 32767.0f + 0.5f);
  if (v != v) return 0;
  if (v > 32767.0f) return 32767;
  if (v < -32768.0f) return -32768;
  return static_cast<i16>(v);
}

bool C3DVideoOgg::DecodeAudio() {
  const u32 channels = static_cast<u32>(m_pCodec->vorbisInfo.channels);
  for (;;) {
    float** pcm = nullptr;
    const int n = vorbis_synthesis_pcmout(&m_pCodec->vorbisDsp, &pcm);
    if (n > 0) {
      const u32 space = (m_nPCMSize - m_nPCMFill) / 2 / channels;
      const u32 take = std::min(static_cast<u32>(n), space);
      i16* out = m_pPCM + m_nPCMFill / 2;
      for (u32 i = 0; i < take; ++i) {
        for (u32 c = 0; c < channels; ++c) *out++ = PcmSample(pcm[c][i]);
      }
      vorbis_synthesis_read(&m_pCodec->vorbisDsp, static_cast<int>(take));
      m_nPCMFill += channels * take * 2;
      if (m_nPCMFill == m_nPCMSize) return true;
      continue;
    }
    if (!NextPacket(false)) return false;
    // After a rewind the header packets come again: the decoder has them already.
    if (m_nVorbisSkip > 0) {
      --m_nVorbisSkip;
      continue;
    }
    if (vorbis_synthesis(&m_pCodec->vorbisBlock, &m_pCodec->packet) == 0) vorbis_synthesis_blockin(&m_pCodec->vorbisDsp, &m_pCodec->vorbisBlock);
  }
}

void C3DVideoOgg::PadAudio() {
  // The samples decoded so far are the end of the track: keep them, silence after them.
  std::memset(reinterpret_cast<u8*>(m_pPCM) + m_nPCMFill, 0, m_nPCMSize - m_nPCMFill);
  m_nPCMFill = m_nPCMSize;
}

i32 C3DVideoOgg::Decode() { return Step(true); }

i32 C3DVideoOgg::Step(bool tick) {
  const bool sound = m_nVorbisHeaders > 0 && m_pAudioObject;
  bool due, needAudio;
  u32 target;
  if (!tick) {
    needAudio = sound && m_nAudioBalance > m_nAudioThreshold;
  } else if (sound) {
    const u32 played = m_pAudioObject->GetPlayedMs();
    m_nAudioBalance += played;
    m_nVideoClock += played;
    needAudio = m_nAudioBalance > m_nAudioThreshold;
  } else {
    // Silent pacing by the frame time, exact at every frame rate: the clock is the time the
    // steps played, a frame is due once the clock reaches the end of the frame shown.
    m_dTimeAccumulator += m_pSharedInfos->m_dFrameFactor;
    const f64 ms = m_dTimeAccumulator * kMsPerSecond / 30.0;
    m_nVideoClock = !(ms >= 0.0) ? 0u : ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(ms);
    needAudio = false;
  }
  due = m_nVideoClock >= m_nVideoTime;
  target = m_nVideoClock;

  bool ready = false, complete = false;
  while ((due && !ready) || (needAudio && !complete)) {
    if (needAudio && !complete) complete = DecodeAudio();
    if (due && !ready) {
      ready = DecodeVideoPacket();
      if (ready) {
        while (m_nVideoTime < target && DecodeVideoPacket()) {
        }
        if (m_nVideoTime < target) ready = false;
      }
    }
    if ((due && !ready) || (needAudio && !complete)) {
      // Pages the sync layer still holds come before a new block: at the end of the data they
      // are the last frames and the end of the sound.
      if (QueuePages() > 0) continue;
      if (ReadData()) {
        QueuePages();
        continue;
      }
      // The data has ended.
      if (due && !ready && !(needAudio && complete)) return ERR_FAILED;
      // Past the end of the track the ring gets silence: left alone, it would play its old
      // seconds again once the cursor comes round.
      if (needAudio && !complete) {
        PadAudio();
        complete = true;
      }
      break;
    }
  }

  if (ready) {
    yuv_buffer yuv;
    if (theora_decode_YUVout(&m_pCodec->theoraState, &yuv) == 0 &&
        YUVToRGB(VideoPlanes{yuv.y_width, yuv.y_height, yuv.y_stride, yuv.uv_width, yuv.uv_height, yuv.uv_stride,
                             yuv.y, yuv.u, yuv.v},
                 m_nPictureX, m_nPictureY, m_nWidth, m_nHeight, m_pRGB)) {
      m_pTexture->UpdateTexture(m_nWidth, m_nHeight, 24, m_pRGB);
    }
  }
  if (complete && m_nPCMFill > 0) {
    const u32 channels = static_cast<u32>(m_pCodec->vorbisInfo.channels);
    const u32 rate = static_cast<u32>(m_pCodec->vorbisInfo.rate);
    const u32 frames = m_nPCMFill / 2 / channels;
    m_pAudioObject->UpdateAudioFromRaw(channels, rate, frames, m_pPCM);
    m_nPCMFill = 0;
    m_nAudioBalance -= kMsPerSecond * (frames / rate);
  }
  return ERR_OK;
}

bool C3DVideoOgg::YUVToRGB(const VideoPlanes& yuv, u32 x, u32 y, u32 width, u32 height, u8* rgb) {
  const u64 right = static_cast<u64>(x) + width, bottom = static_cast<u64>(y) + height;
  if (!yuv.y || !yuv.u || !yuv.v || !rgb || yuv.yWidth < 0 || yuv.yHeight < 0 || yuv.uvWidth < 0 ||
      yuv.uvHeight < 0 || right > static_cast<u64>(yuv.yWidth) || bottom > static_cast<u64>(yuv.yHeight) ||
      (right + 1) / 2 > static_cast<u64>(yuv.uvWidth) || (bottom + 1) / 2 > static_cast<u64>(yuv.uvHeight)) {
    return false;
  }
  for (u32 r = 0; r < height; ++r) {
    const u32 row = y + r;
    const u8* luma = yuv.y + static_cast<std::ptrdiff_t>(row) * yuv.yStride;
    const std::ptrdiff_t chromaRow = static_cast<std::ptrdiff_t>(row / 2) * yuv.uvStride;
    const u8* cb = yuv.u + chromaRow;
    const u8* cr = yuv.v + chromaRow;
    u8* out = rgb + static_cast<size_t>(r) * width * 3;
    // One chroma pair serves the two pixels of each even-odd column pair; an odd first column
    // and an even last one use theirs alone.
    u32 i = 0;
    if (x & 1) {
      StorePixel(out, luma[x], cb[x / 2] - 128, cr[x / 2] - 128);
      i = 1;
    }
    for (; i + 1 < width; i += 2) {
      const u32 column = x + i;
      const i32 d = cb[column / 2] - 128, e = cr[column / 2] - 128;
      StorePixel(out + i * 3, luma[column], d, e);
      StorePixel(out + i * 3 + 3, luma[column + 1], d, e);
    }
    if (i < width) StorePixel(out + i * 3, luma[x + i], cb[(x + i) / 2] - 128, cr[(x + i) / 2] - 128);
  }
  return true;
}

// ---- Playing -----------------------------------------------------------------------------

bool C3DVideoOgg::Rewind() {
  if (!m_pStream || !m_bDecoding || !m_pStream->Rewind()) return false;
  ogg_sync_reset(&m_pCodec->sync);
  ogg_stream_reset(&m_pCodec->theoraStream);
  if (m_nVorbisHeaders > 0) {
    ogg_stream_reset(&m_pCodec->vorbisStream);
    vorbis_synthesis_restart(&m_pCodec->vorbisDsp);
    m_nVorbisSkip = kHeaderPackets;
  }
  // A fresh decoder from the headers read again counts frames from the first one; the times
  // of this pass follow the end of the last one.
  const u32 width = m_pCodec->theoraInfo.width, height = m_pCodec->theoraInfo.height;
  const f64 passEnd = m_dLoopOffset + GranuleSeconds();
  theora_clear(&m_pCodec->theoraState);
  theora_comment_clear(&m_pCodec->theoraComment);
  theora_info_clear(&m_pCodec->theoraInfo);
  theora_info_init(&m_pCodec->theoraInfo);
  theora_comment_init(&m_pCodec->theoraComment);
  m_bDecoding = false;
  for (u32 headers = 0; headers < kHeaderPackets;) {
    if (NextPacket(true)) {
      if (theora_decode_header(&m_pCodec->theoraInfo, &m_pCodec->theoraComment, &m_pCodec->packet) != 0) return false;
      ++headers;
      continue;
    }
    if (ogg_sync_pageout(&m_pCodec->sync, &m_pCodec->page) > 0) {
      QueuePage();
    } else if (!ReadData()) {
      return false;
    }
  }
  if (m_pCodec->theoraInfo.width != width || m_pCodec->theoraInfo.height != height ||
      theora_decode_init(&m_pCodec->theoraState, &m_pCodec->theoraInfo) != 0) {
    return false;
  }
  m_bDecoding = true;
  m_dLoopOffset = passEnd;
  return true;
}

u32 C3DVideoOgg::GetEncodedWidth() const { return m_pCodec ? m_pCodec->theoraInfo.width : 0; }

u32 C3DVideoOgg::GetEncodedHeight() const { return m_pCodec ? m_pCodec->theoraInfo.height : 0; }

f64 C3DVideoOgg::GetFrameRate() const {
  if (!m_pCodec || m_pCodec->theoraInfo.fps_denominator == 0) return 0.0;
  return static_cast<f64>(m_pCodec->theoraInfo.fps_numerator) / m_pCodec->theoraInfo.fps_denominator;
}

u32 C3DVideoOgg::GetSoundChannels() const {
  return m_pCodec && m_nVorbisHeaders > 0 ? static_cast<u32>(m_pCodec->vorbisInfo.channels) : 0;
}

u32 C3DVideoOgg::GetSoundRate() const {
  return m_pCodec && m_nVorbisHeaders > 0 ? static_cast<u32>(m_pCodec->vorbisInfo.rate) : 0;
}

void C3DVideoOgg::Update() {
  if (!m_bPlaying || !m_bDecoding) return;
  if (Decode() < 0) {
    // A loop goes on in the same step, so that no frame time is lost at the seam.
    if (!(m_nPlayFlags & kPlayLoop) || !Rewind() || Step(false) < 0) {
      if (m_pAudioObject) m_pAudioObject->Stop();
      m_bPlaying = 0;
    }
  }
  if (m_pAudioObject && m_bPlaying && !m_pAudioObject->IsPlaying()) m_pAudioObject->Play();
}
