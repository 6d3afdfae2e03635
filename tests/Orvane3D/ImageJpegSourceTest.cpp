#include "Orvane3D/JpegSource.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "SeekData/Bytes.h"

namespace {

// A decompressor whose fatal errors jump back into the test instead of ending it.
struct Decompressor {
  jpeg_decompress_struct cinfo{};
  struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
  } errors;

  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->recovery, 1); };
    errors.pub.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  long Warnings() const { return errors.pub.num_warnings; }
};

struct Fill {
  const JOCTET* bytes;
  u32 count;
  bool endsWithMarker;
};

// Runs the fills (init first, as libjpeg does) and records each one; a fatal error ends the
// run and is returned (0 when none).
int RunFills(Decompressor& d, u32 fills, std::vector<Fill>* out) {
  if (setjmp(d.errors.recovery)) return d.errors.pub.msg_code;
  d.cinfo.src->init_source(&d.cinfo);
  for (u32 i = 0; i < fills; ++i) {
    d.cinfo.src->fill_input_buffer(&d.cinfo);
    const JOCTET* p = d.cinfo.src->next_input_byte;
    const size_t n = d.cinfo.src->bytes_in_buffer;
    out->push_back({p, static_cast<u32>(n), n >= 2 && p[n - 2] == 0xFF && p[n - 1] == JPEG_EOI});
  }
  return 0;
}

// A file of fileSize bytes 0..0x7F repeating (never FF) after a few bytes that are skipped,
// read from there with the limit.
struct BoundedCase {
  u32 fileSize;
  u32 limit;
  std::vector<u32> counts;  // of the fills, the last ones holding the fake marker
  u32 markers;              // how many of the last fills end with the fake marker
  long warnings;
};

class JpegBoundedSource : public testing::TestWithParam<BoundedCase> {};

TEST_P(JpegBoundedSource, StopsAtTheLimitWithAFakeEndMarker) {
  const BoundedCase& c = GetParam();
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const u32 offset = 7;  // the source reads from the file's position on
  for (u32 i = 0; i < offset + c.fileSize; ++i) std::fputc(static_cast<int>(i & 0x7F), file);
  std::fseek(file, offset, SEEK_SET);
  Decompressor d;
  jpeg_bounded_stdio_src(&d.cinfo, file, c.limit);
  std::vector<Fill> fills;
  EXPECT_EQ(RunFills(d, static_cast<u32>(c.counts.size()), &fills), 0);
  ASSERT_EQ(fills.size(), c.counts.size());
  for (size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i].count, c.counts[i]) << "fill " << i;
    EXPECT_EQ(fills[i].endsWithMarker, i + c.markers >= fills.size()) << "fill " << i;
  }
  EXPECT_EQ(d.Warnings(), c.warnings);
  std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegBoundedSource,
    testing::Values(BoundedCase{15000, 10000, {4096, 4096, 1810, 2}, 2, 0},  // an entry followed by another
                    BoundedCase{20000, 8192, {4096, 4096, 2, 2}, 2, 0},      // the limit on a fill boundary
                    BoundedCase{5000, 5000, {4096, 904, 2, 2}, 2, 2},        // a whole file: then the warning
                    BoundedCase{100, JPEG_SOURCE_UNLIMITED, {100, 2}, 1, 1}));

TEST(JpegSource, AnEmptyFileIsLibjpegsFatalError) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Decompressor d;
  jpeg_bounded_stdio_src(&d.cinfo, file, 0);
  std::vector<Fill> fills;
  EXPECT_EQ(RunFills(d, 1, &fills), JERR_INPUT_EMPTY);
  std::fclose(file);
}

TEST(JpegSource, SkippingPastTheLimitMeetsOnlyFakeMarkers) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < 9000; ++i) std::fputc(1, file);
  std::rewind(file);
  Decompressor d;
  jpeg_bounded_stdio_src(&d.cinfo, file, 5000);
  std::vector<Fill> fills;
  ASSERT_EQ(RunFills(d, 1, &fills), 0);
  d.cinfo.src->skip_input_data(&d.cinfo, 20000);  // a segment length that points past the limit
  EXPECT_LE(d.cinfo.src->bytes_in_buffer, 2u);
  EXPECT_GT(d.Warnings(), 0);
  EXPECT_EQ(d.cinfo.src->fill_input_buffer(&d.cinfo), TRUE);
  EXPECT_EQ(d.cinfo.src->bytes_in_buffer, 2u);
  EXPECT_EQ(d.cinfo.src->next_input_byte[1], JPEG_EOI);
  std::fclose(file);
}

TEST(JpegSource, MemoryBlockIsPresentedOnceThenTheFakeMarker) {
  const Bytes block(300, 0x11);
  Decompressor d;
  jpeg_memory_src(&d.cinfo, block.data(), static_cast<u32>(block.size()));
  std::vector<Fill> fills;
  ASSERT_EQ(RunFills(d, 3, &fills), 0);
  EXPECT_EQ(fills[0].count, 300u);
  EXPECT_EQ(fills[0].bytes, block.data());  // the caller's block itself
  EXPECT_FALSE(fills[0].endsWithMarker);
  EXPECT_EQ(fills[1].count, 2u);
  EXPECT_TRUE(fills[1].endsWithMarker);
  EXPECT_TRUE(fills[2].endsWithMarker);
  EXPECT_EQ(d.Warnings(), 2);

  // An empty block: the marker straight away, without a warning.
  Decompressor empty;
  jpeg_memory_src(&empty.cinfo, nullptr, 0);
  fills.clear();
  ASSERT_EQ(RunFills(empty, 1, &fills), 0);
  EXPECT_EQ(fills[0].count, 2u);
  EXPECT_TRUE(fills[0].endsWithMarker);
  EXPECT_EQ(empty.Warnings(), 0);
}

TEST(JpegSource, OneManagerServesBothSources) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < 50; ++i) std::fputc(3, file);
  std::rewind(file);
  const Bytes block(10, 0x22);
  Decompressor d;
  jpeg_memory_src(&d.cinfo, block.data(), 10);
  jpeg_source_mgr* first = d.cinfo.src;
  jpeg_bounded_stdio_src(&d.cinfo, file, 40);
  EXPECT_EQ(d.cinfo.src, first);
  std::vector<Fill> fills;
  ASSERT_EQ(RunFills(d, 2, &fills), 0);
  EXPECT_EQ(fills[0].count, 42u);  // 40 bytes and the marker, read into the source's own buffer
  EXPECT_EQ(block[0], 0x22);
  std::fclose(file);
}

}  // namespace
