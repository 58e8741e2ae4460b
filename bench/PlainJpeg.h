#pragma once

// The JPEG benchmarks' peer: plain libjpeg-turbo decoding a whole JPEG held
// in memory, row by row, in the colour space asked for.

#include <jpeglib.h>

#include <cstddef>

// rows(width, height) is told the picture's size once its header is read and
// answers where the first row goes; each row follows the one before.
template <class Rows>
void PlainJpegDecode(const unsigned char* bytes, std::size_t size, J_COLOR_SPACE space, Rows rows) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = space;
  jpeg_start_decompress(&info);
  const JSAMPROW first = rows(info.output_width, info.output_height);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = first + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}
