// Image decoding: a 2048 x 1536 PNG and JPEG read through the engine's decoder (C3DTextureRaw,
// the path every texture load takes) against the same file read by calling libpng and libjpeg
// directly; the ratio of each pair is the engine's overhead. And the down-scale by the texture
// shift and by the renderer's limit.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/ImageWriter.h"

namespace {

constexpr u32 kWidth = 2048, kHeight = 1536;

// Smooth gradients with a little noise, as a photograph-like texture compresses.
DrawnImage Picture(u32 width, u32 height, u32 channels) {
  DrawnImage image{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
  u32 seed = 12345;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const u32 noise = (seed >> 16) & 7;
      u8* p = image.At(x, y);
      const u32 values[4] = {x * 255 / width + noise, y * 255 / height + noise, (x + y) * 255 / (width + height), 255};
      for (u32 c = 0; c < channels; ++c) p[c] = static_cast<u8>(values[c] > 255 ? 255 : values[c]);
    }
  }
  return image;
}

// The two files for the whole run, in a temporary folder removed at exit.
class ImageFiles {
 public:
  ImageFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_folder = pattern;
    const DrawnImage picture = Picture(kWidth, kHeight, 3);
    Bytes png, jpeg;
    EncodePNG(picture, {}, &png);
    EncodeJPEG(picture, {.quality = 90}, &jpeg);
    m_png = m_folder + "/picture.png";
    m_jpeg = m_folder + "/picture.jpg";
    WriteFileBytes(m_png, png);
    WriteFileBytes(m_jpeg, jpeg);
  }
  ~ImageFiles() {
    std::error_code error;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, error);
  }
  std::string m_folder, m_png, m_jpeg;
};

const ImageFiles& Files() {
  static const ImageFiles files;
  return files;
}

void DecodeThroughEngine(benchmark::State& state, const std::string& path) {
  auto shared = std::make_unique<CSharedInfos>();
  const std::u16string wide = UtilsUtf8ToUtf16(path);
  for (auto _ : state) {
    C3DTextureRaw image(shared.get());
    if (image.LoadFromFile(wide.c_str()) < 0) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.m_pPixels);
    image.Release();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_PngEngine(benchmark::State& state) { DecodeThroughEngine(state, Files().m_png); }
void BM_JpegEngine(benchmark::State& state) { DecodeThroughEngine(state, Files().m_jpeg); }

// libpng straight into one buffer, with the transforms an 8-bit RGB file needs (none).
bool PngDirect(const std::string& path, std::vector<u8>& pixels) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(kHeight);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  for (u32 i = 0; i < kHeight; ++i) rows[i] = pixels.data() + (kHeight - 1 - i) * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

void BM_PngDirect(benchmark::State& state) {
  std::vector<u8> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    if (!PngDirect(Files().m_png, pixels)) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// libjpeg with its own file source and the default output.
bool JpegDirect(const std::string& path, std::vector<u8>& pixels) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + (cinfo.output_height - 1 - cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}

void BM_JpegDirect(benchmark::State& state) {
  std::vector<u8> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    if (!JpegDirect(Files().m_jpeg, pixels)) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A 2048 x 2048 R G B A image shrunk by the texture shift (2 x 2 averages) or to a 512 limit
// (4 x 4 averages); the copy the image starts from is not timed.
void BM_DownScale(benchmark::State& state) {
  const u32 side = 2048;
  const DrawnImage picture = Picture(side, side, 4);
  auto shared = std::make_unique<CSharedInfos>();
  shared->m_nTextureShift = static_cast<u8>(state.range(0));
  shared->m_nMaxTextureWidth = shared->m_nMaxTextureHeight = static_cast<u32>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    C3DTextureRaw image(shared.get());
    image.Create(side, side, 32, picture.pixels.data());
    state.ResumeTiming();
    if (image.DownScale(nullptr) < 0) return state.SkipWithError("down-scale failed");
    benchmark::DoNotOptimize(image.m_pPixels);
    state.PauseTiming();
    image.Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

}  // namespace

BENCHMARK(BM_PngEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownScale)->Args({1, 4096})->Args({0, 512})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
