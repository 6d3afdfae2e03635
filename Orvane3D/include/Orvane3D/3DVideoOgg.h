// C3DVideoOgg: plays an Ogg file holding one Theora video stream and, optionally, one Vorbis
// sound track, inside the game loop. Each Update reads the file in 8500-byte blocks only when
// the decoder runs out of pages, decodes the frames that are due, converts the last one to
// packed RGB and uploads it into the video's texture, and streams the decoded sound into a
// sound object of the audio engine, a second at a time. With sound, the sound's play clock
// paces the pictures; without (no audio engine, no usable track), the frame factor does.
//
// Picture: the visible area of the stream (its offsets and picture size inside the encoded
// frame), 24 bits, rows in the order the decoder gives them (top row first), so the texture's
// first row is the top of the picture: video quads map v upside down with respect to images.
//
// Lifecycle: made and Init by the engine (CreateVideo); one make or load operation; Update once
// per frame until IsFinished; Release (the engine's ReleaseVideo) frees everything. A second
// load on the same player first releases what the first one made. The data of
// MakeVideoFromAddress is read while the video plays: it must outlive the player's Release.
//
// The Ogg, Theora and Vorbis states live behind one private pointer, so this header needs no
// codec header and users of the engine link no codec library.
#pragma once

#include "Orvane3D/3DVideo.h"

class CUtilsStream;
struct VideoOggCodec;

// The three planes of a decoded 4:2:0 picture as the decoder gives them: sizes and strides in
// bytes, rows top first.
struct VideoPlanes {
  i32 yWidth, yHeight, yStride;
  i32 uvWidth, uvHeight, uvStride;
  const u8* y;
  const u8* u;
  const u8* v;
};

// Bytes handed to the Ogg layer per read.
constexpr u32 VIDEO_OGG_BLOCK_SIZE = 8500;
// Start value of the audio balance: the first two steps queue two seconds of sound.
constexpr u32 VIDEO_OGG_AUDIO_BALANCE = 2001;
// A second of sound is decoded each time the balance passes this many milliseconds.
constexpr u32 VIDEO_OGG_AUDIO_THRESHOLD = 1000;
// Largest picture side a video may have, whatever the renderer allows: a bigger one is refused
// before the decoder allocates its frames.
constexpr u32 VIDEO_OGG_MAX_SIDE = 4096;

class C3DVideoOgg : public C3DVideo {
 public:
  explicit C3DVideoOgg(CSharedInfos* sharedInfos);
  // Frees what Release would free of the player's own (decoder states, buffers, stream).
  ~C3DVideoOgg() override;

  // Prepares the Ogg sync state and the Theora and Vorbis info and comment records. 0;
  // ERR_OUT_OF_MEMORY when the codec states cannot be made (nothing then loads).
  i32 Init() override;
  // Clears the decoder and stream states, frees the PCM and RGB buffers, closes and deletes the
  // byte stream, then the base Release (sound stream and texture). 0.
  i32 Release() override;
  // One pacing step while playing (nothing otherwise). At the end of the data: with play flag
  // bit 0 the video starts again from its first frame; else the sound is stopped and the video
  // is finished. A sound track that is not playing is started (the first Update starts it).
  void Update() override;
  // Load from a read-only view of data (name: its copy is the video's name, may be null), from
  // the packer's current entry (the entry's name), or from a file (the path cut by
  // m_nNameSkip; -1: its file-name part). 0, or ERR_FAILED when the source cannot be opened or
  // Load fails (m_nLastError then holds ERR_OUT_OF_MEMORY or ERR_VIDEO_NOT_POWER_OF_TWO for
  // those causes); the byte stream is then closed and forgotten and the player is not loaded
  // (Update does nothing).
  i32 MakeVideoFromAddress(const u8* data, u32 size, const wchar* name) override;
  i32 LoadVideoFromPacker(ResPacker* packer) override;
  i32 LoadVideoFromFile(const wchar* path) override;

  // Reads the stream headers from m_pStream, sets up the decoders, makes the texture (engine
  // CreateTexture(9, 0x52), filled by the first frame) and the sound stream (when the world has
  // an audio engine and the track has 1 or 2 channels), then runs one Decode. 0; ERR_FAILED
  // (no Theora stream, damaged headers, a pixel format other than 4:2:0, a picture larger than
  // the renderer's textures or VIDEO_OGG_MAX_SIDE, no texture or sound object, the first step
  // failing); ERR_OUT_OF_MEMORY (a buffer); ERR_VIDEO_NOT_POWER_OF_TWO (creation flag bit 1 with
  // m_bPow2Textures set and a picture side that is not a power of two). The last two are also
  // stored in m_nLastError.
  i32 Load();
  // One pacing step: decodes the frame due (skipping late ones) and, when the sound is running
  // short, one more second of sound (silence once the track has ended). 0; ERR_FAILED when a
  // frame is due and the data has ended.
  i32 Decode();

  // Integer BT.601 conversion of the width x height area at (x, y) of a 4:2:0 picture into
  // packed R G B rows, top row first. false (nothing written) when the area does not lie inside
  // the planes.
  static bool YUVToRGB(const VideoPlanes& yuv, u32 x, u32 y, u32 width, u32 height, u8* rgb);

  // What the loaded stream declares (0 before a load): the encoded frame size, the frame rate,
  // and the sound track's channels and rate (0 without a sound stream).
  u32 GetEncodedWidth() const;
  u32 GetEncodedHeight() const;
  f64 GetFrameRate() const;
  u32 GetSoundChannels() const;
  u32 GetSoundRate() const;
  // A decoded sample as 16-bit PCM: floor(sample x 32767 + 0.5), saturated; NaN gives 0.
  static i16 PcmSample(f32 sample);

  u8* m_pRGB = nullptr;  // m_nWidth x m_nHeight x 3 bytes
  CUtilsStream* m_pStream = nullptr;  // owned

  u32 m_nTheoraHeaders = 0;  // 0: no video stream; 3: all headers read
  u32 m_nVideoTime = 0;         // stream time in ms of the end of the last decoded frame
  f64 m_dTimeAccumulator = 0.0;  // silent pacing: the frame factors of the steps played
  u32 m_nVorbisHeaders = 0;  // 0: no sound stream

  i16* m_pPCM = nullptr;  // one second of interleaved 16-bit sound
  u32 m_nPCMSize = 0;     // bytes
  u32 m_nPCMFill = 0;     // bytes

  u32 m_nAudioBalance = VIDEO_OGG_AUDIO_BALANCE;
  u32 m_nAudioThreshold = VIDEO_OGG_AUDIO_THRESHOLD;
  u32 m_nVideoClock = 0;  // ms of sound played (with sound) or of frame time (without)

  // Position of the picture inside the encoded frame.
  u32 m_nPictureX = 0;
  u32 m_nPictureY = 0;
  // Stream time in seconds of the start of the current pass (grows by the duration at each
  // loop), so that times keep growing across loops.
  f64 m_dLoopOffset = 0.0;

 private:
  // Opens the stream made by a loader and loads it; the common part of the three loaders.
  i32 LoadFromStream(CUtilsStream* stream);
  // Clears every decoder and stream state and frees the buffers and the byte stream; the
  // states are left zeroed, so this can run any number of times.
  void FreeDecoding();
  // Hands the next block of the stream (up to 8500 bytes; the last one may be shorter) to the
  // Ogg layer. false at the end of the data.
  bool ReadData();
  // Gives the codec's current page to the video and sound stream states (each takes its own
  // pages only).
  void QueuePage();
  // Queues every page the sync layer holds; the number of pages.
  u32 QueuePages();
  // Finds the beginning-of-stream pages and takes the first Theora and Vorbis streams.
  void ReadStreams();
  // Tries the codec's current page (a beginning-of-stream page) as a Theora or Vorbis stream.
  void TakeStream();
  // Reads the remaining header packets. false on a damaged header or an early end.
  bool ReadHeaders();
  // Checks the picture size and makes the texture, the RGB buffer and the sound stream.
  i32 MakePicture();
  i32 MakeSound();
  // Drops the sound track: its states are cleared and the video plays silently.
  void DropSound();
  // Takes the next packet of the video (or sound) stream into the codec's packet, skipping
  // holes. false when none.
  bool NextPacket(bool video);
  // Decode's work; tick: first advance the clock (sound played, or the frame factor).
  i32 Step(bool tick);
  // Decodes one video packet and sets the video time from the decoder's granule position.
  bool DecodeVideoPacket();
  // Decodes sound into the PCM buffer; true when the buffer is full.
  bool DecodeAudio();
  // Fills the rest of the PCM buffer with silence (the samples decoded stay).
  void PadAudio();
  // Back to the first frame: the stream, the Ogg states and the decoders start again and the
  // header packets are skipped; stream times go on from the end of this pass.
  bool Rewind();
  // Time of the decoder's granule position in this pass, in seconds (0 before the first frame).
  f64 GranuleSeconds();
  // Stream time of the decoder's granule position in ms, from the start of the first pass.
  u32 GranuleTime();
  void SetLastError(i32 code);

  VideoOggCodec* m_pCodec = nullptr;  // owned; made by the constructor
  bool m_bDecoding = false;  // decoders set up (Load reached the picture)
  u32 m_nVorbisSkip = 0;     // header packets still to pass over after a rewind
};
