// C3DTextureRaw: the JPEG decoder and writer over libjpeg. libjpeg's own error exit would end
// the process on any damaged file, so every call runs under an error manager whose exit jumps
// back to the call's recovery point, which cleans up and fails with ERR_FAILED. Nothing between
// setjmp and a longjmp has a destructor; buffers made after the recovery point are held in
// volatile pointers that the recovery branch frees.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Orvane3D/3DTextureRaw.h"
#include "Orvane3D/JpegSource.h"
#include "OrvanePlatform/Win32.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Working memory libjpeg may take besides the picture (the whole-image coefficient buffers of
// progressive files); a file that needs more is refused instead of exhausting memory.
constexpr long kJpegWorkMemory = 512L << 20;

// A progressive or multi-scan file may hold any number of scans, each a pass over the blocks
// of its components: thousands of empty scans over a large frame would keep the decoder busy
// for minutes. Real files have about ten scans, which go over each block a few times. Past this
// many scans, or past this many 8 x 8 blocks gone over by the scans in all (a few tenths of a
// second of work; the largest picture taken, in ten scans, needs less than half of it), the
// file is refused.
constexpr int kJpegMaxScans = 300;
constexpr u64 kJpegScanBlocks = 1ull << 24;

struct JpegErrorManager {
  jpeg_error_mgr pub;
  jpeg_progress_mgr progress;
  int scan;     // the last scan counted
  u64 blocks;   // blocks of the scans counted so far
  std::jmp_buf recovery;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

// Warnings and errors are libjpeg's, not the game's log lines: a failed image is reported by
// the result code.
void JpegOutputMessage(j_common_ptr) {}

// Called by the decoder at each scan it reaches and each row it decodes: each new scan adds the
// blocks of its components.
void JpegProgress(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  if (cinfo->input_scan_number == errors->scan) return;
  errors->scan = cinfo->input_scan_number;
  for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* component = cinfo->cur_comp_info[i];
    if (component) errors->blocks += static_cast<u64>(component->width_in_blocks) * component->height_in_blocks;
  }
  if (errors->scan > kJpegMaxScans || errors->blocks > kJpegScanBlocks) std::longjmp(errors->recovery, 1);
}

jpeg_error_mgr* InstallErrors(JpegErrorManager* errors) {
  jpeg_error_mgr* pub = jpeg_std_error(&errors->pub);
  pub->error_exit = JpegErrorExit;
  pub->output_message = JpegOutputMessage;
  return pub;
}

}  // namespace

i32 C3DTextureRaw::ReadJPEG(FILE* file, const u8* data, u32 size) {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors;
  cinfo.err = InstallErrors(&errors);
  u8* volatile pixels = nullptr;
  if (setjmp(errors.recovery)) {
    UTILS_FREE(pixels);
    jpeg_destroy_decompress(&cinfo);
    return ERR_FAILED;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kJpegWorkMemory;
  if (file) {
    jpeg_bounded_stdio_src(&cinfo, file, size);
  } else {
    jpeg_memory_src(&cinfo, data, size);
  }
  // Also refused: a file of tables only, colour spaces that are neither grey nor RGB (CMYK
  // would be taken for RGBA), and pictures larger than the engine takes: all before the
  // decoder allocates its buffers or reads the scans.
  if (jpeg_read_header(&cinfo, FALSE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return ERR_FAILED;
  }
  jpeg_calc_output_dimensions(&cinfo);
  const u32 width = cinfo.output_width, height = cinfo.output_height;
  const u32 components = static_cast<u32>(cinfo.output_components);
  if ((components != 1 && components != 3) || width == 0 || height == 0) {
    jpeg_destroy_decompress(&cinfo);
    return ERR_FAILED;
  }
  if (width > IMAGE_SIDE_MAX || height > IMAGE_SIDE_MAX || !BufferFits(width, height)) {
    jpeg_destroy_decompress(&cinfo);
    return Refuse(ERR_IMAGE_TOO_LARGE);
  }
  errors.scan = 0;
  errors.blocks = 0;
  errors.progress.progress_monitor = JpegProgress;
  cinfo.progress = &errors.progress;
  jpeg_start_decompress(&cinfo);
  const size_t stride = static_cast<size_t>(width) * components;
  // Every row is written by the decoder (or zeroed below): the buffer is not cleared first.
  pixels = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(stride * height)));
  if (!pixels) {
    jpeg_destroy_decompress(&cinfo);
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // libjpeg's grey and RGB output is the engine's 8- and 24-bit layout, so each scanline is
  // decoded straight into its row of the picture. The top scanline lands last in memory: the
  // engine's buffers are bottom-up.
  while (cinfo.output_scanline < height) {
    JSAMPROW row = pixels + (height - 1 - cinfo.output_scanline) * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
  }
  // Rows the decoder did not deliver stay black.
  std::memset(pixels, 0, (height - cinfo.output_scanline) * stride);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  Adopt(static_cast<u16>(width), static_cast<u16>(height), static_cast<u8>(8 * components), pixels);
  return ERR_OK;
}

i32 C3DTextureRaw::WriteJPEG(const wchar* path, u8 topDown) {
  if (m_nBitsPerPixel != 24 || !m_pPixels || m_nWidth == 0 || m_nHeight == 0) return ERR_FAILED;
  FILE* file = _wfopen(path, u"wb");
  if (!file) {
    SetLastError(ERR_FILE_NOT_CREATED);
    return ERR_FILE_NOT_CREATED;
  }
  const u32 stride = m_nWidth * 3u;
  u8* row = static_cast<u8*>(UTILS_ALLOC(stride));
  if (!row) {
    std::fclose(file);
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors;
  cinfo.err = InstallErrors(&errors);
  if (setjmp(errors.recovery)) {
    jpeg_destroy_compress(&cinfo);
    UTILS_FREE(row);
    std::fclose(file);
    return ERR_FAILED;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = m_nWidth;
  cinfo.image_height = m_nHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 50, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW rows[1] = {row};
  for (u32 i = 0; i < m_nHeight; ++i) {
    const u32 memoryRow = topDown ? i : m_nHeight - 1u - i;
    std::memcpy(row, m_pPixels + static_cast<size_t>(memoryRow) * stride, stride);
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  UTILS_FREE(row);
  return std::fclose(file) == 0 ? ERR_OK : ERR_FAILED;
}
