/*
 * Builds a complete Ogg file in memory from a description, with a Theora picture stream, a Vorbis
 * sound stream or both. The frames are drawn as Y Cb Cr planes, either by a paint callback, as a
 * moving pattern or in flat colors, and the sound is a sine tone. Each encoder feeds packets to
 * its own Ogg stream, and the finished pages are copied out with a time in seconds. The header
 * pages are kept apart from the data pages, because the final step has to place them first before
 * it merges both streams by time. An encoder that refuses its settings or a frame makes the whole
 * result empty.
 */
#include "SeekData/VideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace {

// The two logical streams share one file, and readers tell their pages apart by serial number, so
// these must differ.
constexpr int kVideoSerial = 1;
constexpr int kSoundSerial = 2;
constexpr u32 kSoundChunk = 1024;

// A page with its own copy of the bytes: libogg's page points into the stream's memory, which the
// next call may reuse and which is cleared before the merge.
struct TimedPage {
  f64 time;
  Bytes bytes;
};

void AppendPage(Bytes& out, const ogg_page& page) {
  AppendBytes(out, page.header, static_cast<size_t>(page.header_len));
  AppendBytes(out, page.body, static_cast<size_t>(page.body_len));
}

// Moves the finished pages of a stream (all of them with flush) to pages, each stamped with the
// time its granule position gives; pages that end no packet keep the time before them.
template <class TimeOf>
void TakePages(ogg_stream_state* stream, bool flush, TimeOf timeOf, std::vector<TimedPage>* pages) {
  ogg_page page;
  // Without flush libogg gives out a page only once enough data has gathered; with it, whatever is
  // left comes out as well.
  while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
    const ogg_int64_t granule = ogg_page_granulepos(&page);
    // libogg reports -1 for a page on which no packet ends. Taking over the previous page's time
    // keeps such a page in its place when the streams are merged.
    const f64 time = granule >= 0 ? timeOf(granule) : pages->empty() ? 0.0 : pages->back().time;
    TimedPage timed{time, {}};
    AppendPage(timed.bytes, page);
    pages->push_back(std::move(timed));
  }
}

// One frame's planes, Y then Cb then Cr.
struct Planes {
  u32 width, height, chromaWidth, chromaHeight;
  std::vector<u8> y, cb, cr;
};

// The painted picture in full-range BT.601 Y Cb Cr, the chroma of each block taken from the
// mean of its pixels; outside the picture the frame stays black.
void PaintFrame(const VideoDesc& v, u32 index, Planes* p) {
  std::fill(p->y.begin(), p->y.end(), 16);
  std::fill(p->cb.begin(), p->cb.end(), 128);
  std::fill(p->cr.begin(), p->cr.end(), 128);
  // Pixels per chroma sample in each direction: 2 and 2 for 4:2:0 planes, 1 and 1 for 4:4:4.
  const u32 sx = p->width / p->chromaWidth, sy = p->height / p->chromaHeight;
  std::vector<f32> cb(p->cb.size(), 0.0f), cr(p->cr.size(), 0.0f);
  // The second test in each loop clips a picture that reaches over the frame's edge, so no write
  // leaves the planes.
  for (u32 row = 0; row < v.height && v.pictureY + row < p->height; ++row) {
    for (u32 col = 0; col < v.width && v.pictureX + col < p->width; ++col) {
      u8 rgb[3] = {};
      v.paint(index, col, row, rgb);
      const f32 r = rgb[0], g = rgb[1], b = rgb[2];
      const u32 fx = v.pictureX + col, fy = v.pictureY + row;
      // Black gives 16 and white 16 + 0.859 * 255, rounded to 235, so the result always fits a
      // byte.
      p->y[fy * p->width + fx] = static_cast<u8>(std::lround(16.0f + 0.257f * r + 0.504f * g + 0.098f * b));
      const size_t c = (fy / sy) * p->chromaWidth + fx / sx;
      // Each pixel adds its share, a quarter in 4:2:0. Pixels of a block that lie outside the
      // picture add nothing, so a block half covered by the picture ends up halfway to neutral.
      cb[c] += (-0.148f * r - 0.291f * g + 0.439f * b) / static_cast<f32>(sx * sy);
      cr[c] += (0.439f * r - 0.368f * g - 0.071f * b) / static_cast<f32>(sx * sy);
    }
  }
  for (size_t i = 0; i < cb.size(); ++i) {
    // The sums are offsets around zero; adding 128 centers them. Pure red gives a Cr of 128 +
    // 0.439 * 255, about 240.
    p->cb[i] = static_cast<u8>(std::clamp(std::lround(128.0f + cb[i]), 0L, 255L));
    p->cr[i] = static_cast<u8>(std::clamp(std::lround(128.0f + cr[i]), 0L, 255L));
  }
}

// The callback comes first, then the moving pattern, then flat colors. Flat frames cycle through
// the list, so with three colors frame 4 shows the second one; an empty list gives black.
void DrawFrame(const VideoDesc& v, u32 index, Planes* p) {
  if (v.paint) return PaintFrame(v, index, p);
  if (!v.moving) {
    const std::array<u8, 3>& c = v.colors.empty() ? std::array<u8, 3>{16, 128, 128} : v.colors[index % v.colors.size()];
    std::fill(p->y.begin(), p->y.end(), c[0]);
    std::fill(p->cb.begin(), p->cb.end(), c[1]);
    std::fill(p->cr.begin(), p->cr.end(), c[2]);
    return;
  }
  // A diagonal gradient that moves two pixels a frame, with a fixed noise pattern over it.
  u32 seed = 12345;
  for (u32 row = 0; row < p->height; ++row) {
    for (u32 col = 0; col < p->width; ++col) {
      seed = seed * 1103515245u + 12345u;
      const u32 noise = (seed >> 16) & 31;
      // At most 16 + 127 + 31 = 174, so the sum never wraps in the byte.
      p->y[row * p->width + col] = static_cast<u8>(16 + ((col + row + 2 * index) & 127) + noise);
    }
  }
  for (u32 row = 0; row < p->chromaHeight; ++row) {
    for (u32 col = 0; col < p->chromaWidth; ++col) {
      p->cb[row * p->chromaWidth + col] = static_cast<u8>(64 + ((col * 2 + index) & 127));
      p->cr[row * p->chromaWidth + col] = static_cast<u8>(64 + ((row * 2 + index) & 127));
    }
  }
}

// Header packets into the stream, then the video frames; false when the encoder refuses.
bool EncodeVideo(const VideoDesc& v, ogg_stream_state* stream, std::vector<TimedPage>* headerPages,
                 std::vector<TimedPage>* dataPages) {
  th_info info;
  th_info_init(&info);
  // Theora codes frames in multiples of 16, so a size that is not given is rounded up: a width of
  // 100 becomes 115 & ~15 = 112. The picture size keeps the true value. A size that is given is
  // used as it stands.
  info.frame_width = v.frameWidth ? v.frameWidth : (v.width + 15) & ~15u;
  info.frame_height = v.frameHeight ? v.frameHeight : (v.height + 15) & ~15u;
  info.pic_width = v.width;
  info.pic_height = v.height;
  info.pic_x = v.pictureX;
  info.pic_y = v.pictureY;
  info.fps_numerator = v.fpsNumerator;
  info.fps_denominator = v.fpsDenominator;
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = v.yuv444 ? TH_PF_444 : TH_PF_420;
  // A target bitrate of 0 makes the encoder work by quality, whose scale ends at 63.
  info.target_bitrate = 0;
  info.quality = static_cast<int>(std::min<u32>(v.quality, 63));
  th_enc_ctx* encoder = th_encode_alloc(&info);
  if (!encoder) {
    th_info_clear(&info);
    return false;
  }
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  bool first = true;
  // The encoder wants all its header packets fetched before it accepts the first frame.
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(stream, &packet);
    // The identification header alone on the first page: the beginning-of-stream page.
    if (first)
      TakePages(
          stream, true, [](ogg_int64_t) { return 0.0; }, headerPages);
    first = false;
  }
  th_comment_clear(&comment);

  Planes planes;
  planes.width = info.frame_width;
  planes.height = info.frame_height;
  planes.chromaWidth = v.yuv444 ? planes.width : planes.width / 2;
  planes.chromaHeight = v.yuv444 ? planes.height : planes.height / 2;
  planes.y.resize(static_cast<size_t>(planes.width) * planes.height);
  planes.cb.resize(static_cast<size_t>(planes.chromaWidth) * planes.chromaHeight);
  planes.cr.resize(planes.cb.size());
  // The encoder converts granule positions to seconds, so every page has to be taken before it is
  // freed.
  auto timeOf = [encoder](ogg_int64_t granule) { return th_granule_time(encoder, granule); };
  bool ok = true;
  std::vector<TimedPage> pendingHeaders;
  // Flushing here ends the header pages, so the first frame starts on a page of its own as the Ogg
  // mapping requires.
  TakePages(stream, true, timeOf, &pendingHeaders);
  for (TimedPage& page : pendingHeaders) headerPages->push_back(std::move(page));
  for (u32 i = 0; i < v.frames && ok; ++i) {
    DrawFrame(v, i, &planes);
    th_ycbcr_buffer buffer;
    // Rows are stored without padding, so the stride equals the width in all three planes.
    buffer[0] = {static_cast<int>(planes.width), static_cast<int>(planes.height), static_cast<int>(planes.width),
                 planes.y.data()};
    buffer[1] = {static_cast<int>(planes.chromaWidth), static_cast<int>(planes.chromaHeight),
                 static_cast<int>(planes.chromaWidth), planes.cb.data()};
    buffer[2] = {buffer[1].width, buffer[1].height, buffer[1].stride, planes.cr.data()};
    // A refused frame ends the loop; the cleanup below still runs and the caller gets false.
    ok = th_encode_ycbcr_in(encoder, buffer) == 0;
    while (ok && th_encode_packetout(encoder, i + 1 == v.frames, &packet) > 0) ogg_stream_packetin(stream, &packet);
    TakePages(stream, false, timeOf, dataPages);
  }
  TakePages(stream, true, timeOf, dataPages);
  th_encode_free(encoder);
  th_info_clear(&info);
  return ok;
}

bool EncodeSound(const VideoDesc& v, ogg_stream_state* stream, std::vector<TimedPage>* headerPages,
                 std::vector<TimedPage>* secondHeaderPages, std::vector<TimedPage>* dataPages) {
  vorbis_info info;
  vorbis_info_init(&info);
  // At this point only the info structure exists, so it is all that a failed setup has to clear.
  if (vorbis_encode_init_vbr(&info, static_cast<long>(v.channels), static_cast<long>(v.rate), 0.3f) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_packet id, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &commentPacket, &codebooks);
  auto zero = [](ogg_int64_t) { return 0.0; };
  ogg_stream_packetin(stream, &id);
  // The identification header gets a page to itself, kept in its own list, because the merge
  // places it ahead of the other headers. The comment and codebook headers follow and are flushed,
  // so that the audio starts on a new page.
  TakePages(stream, true, zero, headerPages);
  ogg_stream_packetin(stream, &commentPacket);
  ogg_stream_packetin(stream, &codebooks);
  TakePages(stream, true, zero, secondHeaderPages);

  const f64 rate = static_cast<f64>(v.rate);
  // A Vorbis granule position counts samples, so dividing by the rate gives seconds on the same
  // scale as the video pages.
  auto timeOf = [rate](ogg_int64_t granule) { return static_cast<f64>(granule) / rate; };
  // Samples per channel: 1.5 seconds at 44100 Hz give 66150. A negative length counts as 0 and
  // leaves a stream without tone.
  const u64 total = static_cast<u64>(std::max(0.0f, v.seconds) * static_cast<f64>(v.rate));
  ogg_packet packet;
  // Moves each block that is ready through analysis and rate control into packets, then takes the
  // full pages. It runs after every chunk, so the encoder's backlog stays small.
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(stream, &packet);
    }
    TakePages(stream, false, timeOf, dataPages);
  };
  const f64 step = 2.0 * 3.14159265358979323846 * v.toneHz / rate;
  for (u64 done = 0; done < total;) {
    // The last chunk takes what is left: 66150 samples make 64 full chunks and one of 614.
    const u32 n = static_cast<u32>(std::min<u64>(kSoundChunk, total - done));
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (u32 i = 0; i < n; ++i) {
      // The phase comes from the position in the whole track, so the tone runs on without a jump
      // between chunks. All channels get the same sample, at half of full scale.
      const f32 sample = static_cast<f32>(0.5 * std::sin(step * static_cast<f64>(done + i)));
      for (u32 c = 0; c < v.channels; ++c) buffer[c][i] = sample;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    done += n;
    drain();
  }
  // Writing zero samples tells Vorbis that the input has ended; the drain after it collects the
  // remaining blocks, and the flush the last page.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  TakePages(stream, true, timeOf, dataPages);
  // The encoder state refers to the info structure, so that one is cleared last.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}

}  // namespace

// A description with no frames gives sound only and one with no channels gives video only. With
// neither, the result is empty, just as it is after an encoder failure.
Bytes BuildOggVideo(const VideoDesc& video) {
  ogg_stream_state videoStream, soundStream;
  ogg_stream_init(&videoStream, kVideoSerial);
  ogg_stream_init(&soundStream, kSoundSerial);
  std::vector<TimedPage> videoHeaders, videoPages, soundId, soundHeaders, soundPages;
  bool ok = true;
  if (video.frames > 0) ok = EncodeVideo(video, &videoStream, &videoHeaders, &videoPages);
  if (ok && video.channels > 0) ok = EncodeSound(video, &soundStream, &soundId, &soundHeaders, &soundPages);
  ogg_stream_clear(&videoStream);
  ogg_stream_clear(&soundStream);
  if (!ok) return {};

  // Every beginning-of-stream page first, then the other header pages, then the data pages of
  // both streams in time order (video first at equal times), as players expect.
  Bytes out;
  if (!videoHeaders.empty()) AppendBytes(out, videoHeaders[0].bytes.data(), videoHeaders[0].bytes.size());
  for (const TimedPage& page : soundId) AppendBytes(out, page.bytes.data(), page.bytes.size());
  for (size_t i = 1; i < videoHeaders.size(); ++i)
    AppendBytes(out, videoHeaders[i].bytes.data(), videoHeaders[i].bytes.size());
  for (const TimedPage& page : soundHeaders) AppendBytes(out, page.bytes.data(), page.bytes.size());
  size_t a = 0, b = 0;
  while (a < videoPages.size() || b < soundPages.size()) {
    // Testing for the end of the sound pages first keeps the time comparison within both lists.
    // Video pages at 0.5 and 1.0 with sound pages at 0.5 and 0.9 come out as video 0.5, sound 0.5,
    // sound 0.9, video 1.0.
    const bool takeVideo =
        b == soundPages.size() || (a < videoPages.size() && videoPages[a].time <= soundPages[b].time);
    const TimedPage& page = takeVideo ? videoPages[a++] : soundPages[b++];
    AppendBytes(out, page.bytes.data(), page.bytes.size());
  }
  return out;
}
