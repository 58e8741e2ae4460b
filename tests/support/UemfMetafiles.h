/*
 * Builds metafile bytes in memory. Each function starts a libuemf track on /dev/null and appends a
 * header and a pen without outline. Then, for each rectangle, it creates a solid brush, selects
 * it, draws the rectangle and deletes the brush. It ends with the end record and copies the
 * track's buffer out. Deleting each brush after its rectangle frees its handle-table slot for the
 * next one. Either function returns empty bytes when the track or the table cannot be started.
 */
#pragma once

// Metafiles written with libuemf, as other programs write them: filled
// rectangles without outlines, in the enhanced form or the older one (with
// or without its placeable header). The units are pixels of a 96 dpi device.

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct TMetaRect {
  int Left, Top, Right, Bottom;
  std::uint32_t Rgb;  // 0xRRGGBB
};

// U_RGB takes the three bytes apart: 0x336699 gives 0x33, 0x66 and 0x99.
inline U_COLORREF UemfColour(std::uint32_t rgb) {
  return U_RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
               static_cast<std::uint8_t>(rgb));
}

// palette: entries 0xRRGGBB kept at the end of the metafile.
inline std::vector<std::uint8_t> UemfEnhanced(int width, int height, const std::vector<TMetaRect>& rects,
                                              const std::vector<std::uint32_t>& palette = {}) {
  EMFTRACK* et = nullptr;
  EMFHANDLES* eht = nullptr;
  // The track keeps the bytes in memory as well; the file is not needed.
  if (emf_start("/dev/null", 4096, 4096, &et) || emf_htable_create(128, 128, &eht)) return {};
  // The frame counts hundredths of a millimetre: 2540 an inch.
  const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(width - 1, height - 1));
  // For 200 by 100 pixels the bounds run to (199, 99) inclusive and the frame to (5291, 2645);
  // integer division drops the remainder.
  const U_RECTL frame = rectl_set(pointl_set(0, 0), pointl_set(width * 2540 / 96, height * 2540 / 96));
  emf_append(reinterpret_cast<PU_ENHMETARECORD>(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr,
                                                                sizel_set(960, 960), sizel_set(254, 254), 0)),
             et, U_REC_FREE);
  // A rectangle is outlined with the selected pen and filled with the selected brush, so the null
  // pen chosen once leaves every rectangle unoutlined.
  emf_append(reinterpret_cast<PU_ENHMETARECORD>(selectobject_set(U_NULL_PEN, eht)), et, U_REC_FREE);
  for (const TMetaRect& r : rects) {
    std::uint32_t brush = 0;
    emf_append(reinterpret_cast<PU_ENHMETARECORD>(
                   createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, UemfColour(r.Rgb), 0))),
               et, U_REC_FREE);
    emf_append(reinterpret_cast<PU_ENHMETARECORD>(selectobject_set(brush, eht)), et, U_REC_FREE);
    emf_append(reinterpret_cast<PU_ENHMETARECORD>(
                   U_EMRRECTANGLE_set(rectl_set(pointl_set(r.Left, r.Top), pointl_set(r.Right, r.Bottom)))),
               et, U_REC_FREE);
    emf_append(reinterpret_cast<PU_ENHMETARECORD>(deleteobject_set(&brush, eht)), et, U_REC_FREE);
  }
  // Entries as stored: red, green, blue, flags.
  std::vector<U_LOGPLTNTRY> entries(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(palette[i] >> 16),
                                   static_cast<std::uint8_t>(palette[i] >> 8), static_cast<std::uint8_t>(palette[i]),
                                   0};
    // 0x102030 is stored as 0x10, 0x20, 0x30, 0, copied byte by byte in the stored order.
    std::memcpy(&entries[i], bytes, sizeof bytes);
  }
  // The palette travels in the end record; with none, its entry count is 0 and no pointer is
  // passed.
  emf_append(reinterpret_cast<PU_ENHMETARECORD>(U_EMREOF_set(static_cast<U_CBPLENTRIES>(entries.size()),
                                                             entries.empty() ? nullptr : entries.data(), et)),
             et, U_REC_FREE);
  emf_finish(et, eht);
  // Copied before emf_free, which releases the buffer.
  std::vector<std::uint8_t> out(et->buf, et->buf + et->used);
  emf_free(&et);
  emf_htable_free(&eht);
  return out;
}

inline std::vector<std::uint8_t> UemfWindows(bool placeable, int width, int height,
                                             const std::vector<TMetaRect>& rects) {
  WMFTRACK* wt = nullptr;
  WMFHANDLES* wht = nullptr;
  if (wmf_start("/dev/null", 4096, 4096, &wt) || wmf_htable_create(128, 128, &wht)) return {};
  // The placeable header records the size in inches at 96 per inch: 192 by 96 pixels gives 2 by 1.
  // Without it no size is given, and freeing the null pointer does nothing.
  U_PAIRF* inches = placeable ? U_PAIRF_set(width / 96.0f, height / 96.0f) : nullptr;
  wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(inches, 96)), wt, U_REC_FREE);
  std::free(inches);
  wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRSETWINDOWORG_set(point16_set(0, 0))), wt, U_REC_FREE);
  // Window origin 0,0 and extent width by height make one unit a pixel; the older form keeps
  // 16-bit coordinates, so sizes and edges must fit in int16.
  wmf_append(reinterpret_cast<U_METARECORD*>(
                 U_WMRSETWINDOWEXT_set(point16_set(static_cast<int16_t>(width), static_cast<int16_t>(height)))),
             wt, U_REC_FREE);
  std::uint32_t pen = 0;
  // A created pen of style U_PS_NULL, selected once, leaves every rectangle unoutlined.
  wmf_append(reinterpret_cast<U_METARECORD*>(wcreatepenindirect_set(&pen, wht, U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0)))),
             wt, U_REC_FREE);
  wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(pen, wht)), wt, U_REC_FREE);
  for (const TMetaRect& r : rects) {
    std::uint32_t brush = 0;
    wmf_append(reinterpret_cast<U_METARECORD*>(
                   wcreatebrushindirect_set(&brush, wht, U_WLOGBRUSH_set(U_BS_SOLID, UemfColour(r.Rgb), 0))),
               wt, U_REC_FREE);
    wmf_append(reinterpret_cast<U_METARECORD*>(wselectobject_set(brush, wht)), wt, U_REC_FREE);
    wmf_append(reinterpret_cast<U_METARECORD*>(U_WMRRECTANGLE_set(
                   U_RECT16_set(point16_set(static_cast<int16_t>(r.Left), static_cast<int16_t>(r.Top)),
                                point16_set(static_cast<int16_t>(r.Right), static_cast<int16_t>(r.Bottom))))),
               wt, U_REC_FREE);
    wmf_append(reinterpret_cast<U_METARECORD*>(wdeleteobject_set(&brush, wht)), wt, U_REC_FREE);
  }
  wmf_append(reinterpret_cast<U_METARECORD*>(U_WMREOF_set()), wt, U_REC_FREE);
  wmf_finish(wt);
  // Copied before the buffer is freed below.
  std::vector<std::uint8_t> out(wt->buf, wt->buf + wt->used);
  // Not wmf_free: the board links libwmf, whose function of that name wins.
  if (wt->fp) std::fclose(wt->fp);
  std::free(wt->buf);
  std::free(wt);
  wmf_htable_free(&wht);
  return out;
}
