#include "Orvane3D/JpegSource.h"

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The manager of a source, in the decompressor's src pointer.
struct JpegSourceMgr {
  jpeg_source_mgr pub;
  FILE* file;         // the open file; null for the memory source
  u32 limit;          // byte limit of the file source; JPEG_SOURCE_UNLIMITED for memory
  u32 delivered;      // bytes handed to libjpeg so far, fake markers included
  JOCTET* buffer;     // memory source: the caller's block; file source: the fill buffer
  u32 count;          // memory source: the block's size; file source: bytes of the last fill
  boolean start_of_file;  // true until the first fill
};

const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

JpegSourceMgr* Manager(j_decompress_ptr cinfo) { return reinterpret_cast<JpegSourceMgr*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { Manager(cinfo)->start_of_file = TRUE; }

void TermSource(j_decompress_ptr) {}

// Hands libjpeg the given bytes; counted as delivered.
void Present(JpegSourceMgr* src, const JOCTET* bytes, u32 count) {
  src->pub.next_input_byte = bytes;
  src->pub.bytes_in_buffer = count;
  src->delivered += count;
  src->start_of_file = FALSE;
}

boolean FillMemory(j_decompress_ptr cinfo) {
  JpegSourceMgr* src = Manager(cinfo);
  // The block is presented once: starting it over would splice the image's own beginning onto
  // a truncated end, so a short block ends like a short file.
  if (src->start_of_file && src->count > 0) {
    Present(src, src->buffer, src->count);
  } else {
    if (!src->start_of_file) WARNMS(cinfo, JWRN_JPEG_EOF);
    Present(src, kFakeEndOfImage, 2);
  }
  return TRUE;
}

boolean FillFile(j_decompress_ptr cinfo) {
  JpegSourceMgr* src = Manager(cinfo);
  const u32 n = static_cast<u32>(std::fread(src->buffer, 1, JPEG_SOURCE_BUFFER, src->file));
  u32 count = n;
  if (n == 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    count = 2;
  } else if (src->limit != JPEG_SOURCE_UNLIMITED && static_cast<u64>(src->delivered) + n > src->limit) {
    // The bytes from the limit on belong to whatever follows the image in the file.
    const u32 end = src->delivered >= src->limit ? 0 : src->limit - src->delivered;
    src->buffer[end] = 0xFF;
    src->buffer[end + 1] = JPEG_EOI;
    count = end + 2;
  }
  Present(src, src->buffer, count);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long numBytes) {
  if (numBytes <= 0) return;
  jpeg_source_mgr* pub = cinfo->src;
  while (static_cast<size_t>(numBytes) > pub->bytes_in_buffer) {
    numBytes -= static_cast<long>(pub->bytes_in_buffer);
    pub->fill_input_buffer(cinfo);
  }
  pub->next_input_byte += numBytes;
  pub->bytes_in_buffer -= static_cast<size_t>(numBytes);
}

// The manager of this decompressor, allocated on first use; the methods installed, counts reset.
JpegSourceMgr* Install(j_decompress_ptr cinfo, boolean (*fill)(j_decompress_ptr)) {
  if (!cinfo->src) {
    cinfo->src = static_cast<jpeg_source_mgr*>(
        cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSourceMgr)));
    Manager(cinfo)->buffer = nullptr;
  }
  JpegSourceMgr* src = Manager(cinfo);
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = fill;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->delivered = 0;
  src->count = 0;
  src->start_of_file = TRUE;
  return src;
}

}  // namespace

void jpeg_memory_src(j_decompress_ptr cinfo, const u8* data, u32 size) {
  JpegSourceMgr* src = Install(cinfo, FillMemory);
  src->file = nullptr;
  src->limit = JPEG_SOURCE_UNLIMITED;
  src->buffer = const_cast<JOCTET*>(data);
  src->count = size;
}

void jpeg_bounded_stdio_src(j_decompress_ptr cinfo, FILE* file, u32 limit) {
  // A manager first made by the memory source points at the caller's block: the file source
  // needs its own buffer.
  const bool hadFileBuffer = cinfo->src && Manager(cinfo)->file;
  JpegSourceMgr* src = Install(cinfo, FillFile);
  if (!hadFileBuffer) {
    src->buffer = static_cast<JOCTET*>(
        cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, JPEG_SOURCE_BUFFER + 2));
  }
  src->file = file;
  src->limit = limit;
}
