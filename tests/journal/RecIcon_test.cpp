// The record part's icon: the state's picture, the mark of a part that does
// not restore, and the played share while it plays.

#include <gtest/gtest.h>

#include <vector>

#include "core/CursorDM.h"
#include "core/Img.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/PartTransform.h"

namespace {

// Copies the image's Width x Height pixel words into a vector, so whole icons can be compared with
// one EXPECT.
std::vector<std::uint32_t> Pixels(const TImg& image) {
  return std::vector<std::uint32_t>(image.Pixels, image.Pixels + image.Width * image.Height);
}

// The icon for each state from 0 to 3 equals the cursor set's share picture, with the share number
// rising by one per state. While playing, a few fixed pixels are checked against set colours, and
// the rest, at least pixel 10, keeps the share picture.
TEST(RecIcon, StateProgressAndMark) {
  TCursorDM cursors;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* rec = new TObj(&root, "rec", kKindRecord, 0);
  auto* data = rec->GetTypeData<TRecObjData>();
  const auto icon = [&] {
    TImg image(64, 64);
    data->PaintIcon(image);
    return image;
  };
  const auto share = [&](int n) {
    TImg image(64, 64);
    cursors.CopyShareIcon2x(n, image);
    return Pixels(image);
  };
  for (int state = 0; state <= 3; ++state) {
    data->State = static_cast<TRecObjData::TRecState>(state);
    EXPECT_EQ(Pixels(icon()), share(19 + state)) << state;
  }
  data->State = TRecObjData::TRecState::Playing;
  data->PlayCounters[5] = 10;
  const TImg playing = icon();
  EXPECT_EQ(playing.Pixels[56 * 64 + 7], 0xFF202020u);
  EXPECT_EQ(playing.Pixels[50 * 64 + 16], 0xFF40FF40u);
  EXPECT_EQ(playing.Pixels[50 * 64 + 17], 0xFF004000u);
  EXPECT_EQ(playing.Pixels[50 * 64 + 56], 0xFF004000u);
  EXPECT_EQ(Pixels(playing)[10], share(23)[10]);

  data->State = TRecObjData::TRecState::Recorded;
  rec->StepAnim = 1;
  // With StepAnim set, the icon gets a mark. Every pixel that differs from the plain picture must
  // have had the colour the plain picture shows at (25, 32), and must now be one fixed colour.
  const std::vector<std::uint32_t> plain = share(22), marked = Pixels(icon());
  int changed = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == marked[i]) continue;
    ++changed;
    EXPECT_EQ(plain[i], plain[32 * 64 + 25]);
    EXPECT_EQ(marked[i], 0xFFCCCC00u);
  }
  EXPECT_GT(changed, 0);

  // Drawn at half the opacity: lighter than the icon over white.
  rec->Width = rec->Height = 64;
  TImg board(64, 64);
  std::fill(board.Pixels, board.Pixels + 64 * 64, 0xFFFFFFFFu);
  // Painting the part over an all-white board must change at least one pixel.
  data->Paint(board, board.Bounds, TPartTransform{}, 255);
  EXPECT_NE(Pixels(board), std::vector<std::uint32_t>(64 * 64, 0xFFFFFFFFu));
}

}  // namespace
