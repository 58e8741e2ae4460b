/*
 * Builds transfer blocks from parts and applies them to a like part on another board, checking
 * what arrives and what is refused. As the block tests read it, a full block holds the compact
 * picture, the text stream, the parent's page states, a four-byte-length names section with the
 * children's states, and a 40-byte trailer of five doubles: picture size, text size, parent-state
 * bytes, ScaleX and ScaleY. BuildTransferImage can reserve zero bytes before all of this. The
 * short form is only a picture followed by the two scales. TTextBoard builds a sender and a
 * receiver whose states, sizes and streams all differ. TSnapshot captures what a transfer may
 * change, so a refused block can be shown to leave the receiver as it was.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "support/ScratchStreams.h"

namespace {

// Clears before writing, so a shorter write leaves no tail of the old stream.
void Put(TObj* part, const std::string& suffix, std::span<const std::uint8_t> bytes) {
  TVFile stream(part->GetPFile(), part->GetPath() + suffix);
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Returns every byte of the part's stream with this suffix.
std::vector<std::uint8_t> Get(TObj* part, const std::string& suffix) {
  TVFile stream(part->GetPFile(), part->GetPath() + suffix);
  return TScratchStreams::Bytes(stream);
}

// A picture whose visible pixels share one colour: its compact form is
// lossless, so pictures compare exactly after a transfer.
TImg Picture(const TObj* part, std::uint32_t colour) {
  // The image spans the part's box with the colour's alpha cleared. Only the left half, up to
  // Width / 2, is then filled opaque.
  TImg image(part->GetBoxRect());
  image.Fill(colour & 0x00FFFFFF);
  TRect half = image.Bounds;
  half.right = half.left + image.Width / 2;
  FillImageRect(image, half, colour);
  return image;
}

void PutPicture(TObj* part, TImg& image) {
  TVFile compact(part->GetPFile(), part->GetPath() + "!1");
  // Stores the same image twice: compact in "!1" and as raw pixels in "!2".
  SaveCompressed(image, &compact, 100);
  TVFile raw(part->GetPFile(), part->GetPath() + "!2");
  WriteRawArea(image, &raw, false);
}

// Finds the child's state on this page of its parent, creating the page's list when null and
// appending a state when the child has none. Repeated calls therefore return the same entry.
TObjPageState* StateOn(TObj* child, int page) {
  auto& list = child->Parent->Pages[page].States;
  if (!list) list = std::make_unique<TStateList>();
  for (auto& state : *list)
    if (state->Child == child) return state.get();
  list->push_back(std::make_unique<TObjPageState>());
  list->back()->Child = child;
  return list->back().get();
}

void SetState(TObjPageState* state, double base) {
  // Five distinct values from one base: base 2 gives X 2, Y 3, ScaleX 0.2, ScaleY -0.1 and Angle
  // 0.02.
  state->X = base;
  state->Y = base + 1;
  state->ScaleX = base / 10;
  state->ScaleY = -base / 20;
  state->Angle = base / 100;
}

// A board of two pages holding the text part "t" on both; "t" has two pages
// with its children on both. The sender's and the receiver's states, sizes
// and streams all differ.
struct TTextBoard {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* t;
  TObj* c1;
  TObj* c2;

  TTextBoard(bool sender, const char* secondChild = "c2") {
    root->InsertPage(1, "", -1);
    t = new TObj(root.get(), "t", kKindText, 0);
    t->InsertPage(1, "", -1);
    c1 = new TObj(t, "c1", kKindControl, 0);
    c2 = new TObj(t, secondChild, kKindControl, 0);
    // Factor 1 for the sender and 3 for the receiver make every state differ. For example, t on
    // page 1 gets base 3 on the sender and 9 on the receiver. The offsets 2, 5 and 8 keep t, c1
    // and c2 apart.
    const double k = sender ? 1 : 3;
    for (int page = 0; page < 2; ++page) {
      SetState(StateOn(t, page), k * (page + 2));
      SetState(StateOn(c1, page), k * (page + 5));
      SetState(StateOn(c2, page), k * (page + 8));
    }
    // RebuildPageIds runs on the board and on t only after their pages and states exist.
    for (TObj* part : {root.get(), t}) part->RebuildPageIds();
    t->Width = sender ? 40 : 20;
    t->Height = sender ? 30 : 10;
    t->ScaleX = sender ? 1.5 : 1;
    if (sender) {
      TImg image = Picture(t, 0xFF336699);
      PutPicture(t, image);
      const std::string text = "rich text";
      Put(t, "!0", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } else {
      const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7};
      // The receiver holds seven arbitrary bytes in each stream, so any equality after a transfer
      // comes from the block.
      for (const char* suffix : {"!0", "!1", "!2"}) Put(t, suffix, junk);
    }
  }
};

// Everything a transfer may change on the receiver.
struct TSnapshot {
  std::vector<std::uint8_t> streams[3];
  std::vector<double> states;
  int width, height;
  double x, scaleX;

  explicit TSnapshot(TTextBoard& board) {
    int i = 0;
    // Records t's three streams, then five state values per page for t, c1 and c2 in a fixed
    // order, so two snapshots compare element by element.
    for (const char* suffix : {"!0", "!1", "!2"}) streams[i++] = Get(board.t, suffix);
    for (TObj* part : {board.t, board.c1, board.c2})
      for (int page = 0; page < 2; ++page) {
        const TObjPageState* s = part->GetPageState(page);
        states.insert(states.end(), {s->X, s->Y, s->ScaleX, s->ScaleY, s->Angle});
      }
    width = board.t->Width;
    height = board.t->Height;
    x = board.c1->X;
    scaleX = board.t->ScaleX;
  }
  // The defaulted comparison covers every member: streams, states and the plain fields.
  bool operator==(const TSnapshot&) const = default;
};

double DoubleAt(const std::vector<std::uint8_t>& block, std::size_t at) {
  std::uint64_t bits = 0;
  // memcpy reads eight bytes at any offset without an alignment need, in native byte order, and
  // bit_cast reinterprets them as the double.
  std::memcpy(&bits, block.data() + at, 8);
  return std::bit_cast<double>(bits);
}

void SetDouble(std::vector<std::uint8_t>& block, std::size_t at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::memcpy(block.data() + at, &bits, 8);
}

TEST(ObjTransfer, BlockAppliedOnAnotherBoardGivesEqualStreamsAndStates) {
  TScratchStreams streams;
  TTextBoard sender(true);
  TTextBoard receiver(false);
  // The argument 8 reserves eight leading bytes, left zero, so the block is applied from data() +
  // 8.
  const std::vector<std::uint8_t> block = sender.t->BuildTransferImage(8);
  ASSERT_GT(block.size(), 8u + 40u);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 8), std::vector<std::uint8_t>(8, 0));

  // Applied with the sender's box, the receiver takes the size 40 x 30 and byte-equal streams.
  ASSERT_TRUE(receiver.t->ApplyTransferImage(block.data() + 8, block.size() - 8, sender.t->Width,
                                             sender.t->Height, true));
  EXPECT_EQ(receiver.t->Width, 40);
  EXPECT_EQ(receiver.t->Height, 30);
  for (const char* suffix : {"!0", "!1", "!2"}) EXPECT_EQ(Get(receiver.t, suffix), Get(sender.t, suffix)) << suffix;
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    for (auto [from, to] : {std::pair{sender.c1, receiver.c1}, std::pair{sender.c2, receiver.c2}}) {
      const TObjPageState* s = from->GetPageState(page);
      const TObjPageState* r = to->GetPageState(page);
      EXPECT_EQ(r->X, s->X);
      EXPECT_EQ(r->Y, s->Y);
      EXPECT_EQ(r->ScaleX, s->ScaleX);
      EXPECT_EQ(r->ScaleY, s->ScaleY);
      EXPECT_EQ(r->Angle, s->Angle);
    }
    // On the parent's pages only the scales travel.
    const TObjPageState* s = sender.t->GetPageState(page);
    const TObjPageState* r = receiver.t->GetPageState(page);
    EXPECT_EQ(r->ScaleX, s->ScaleX);
    EXPECT_EQ(r->ScaleY, s->ScaleY);
    // t's X on the parent's pages stays the receiver's own 3 * (page + 2), that is 6 and 9, while
    // its scales take the sender's.
    EXPECT_EQ(r->X, 3 * (page + 2));
  }
  // The children and the part took the states of the shown pages.
  EXPECT_EQ(receiver.c1->X, sender.c1->GetPageState(0)->X);
  EXPECT_EQ(receiver.c2->Angle, sender.c2->GetPageState(0)->Angle);
  EXPECT_EQ(receiver.t->ScaleX, sender.t->GetPageState(0)->ScaleX);
  EXPECT_EQ(receiver.t->ChangeFlags & kChangedAll, kChangedAll);
}

TEST(ObjTransfer, EntriesOfAChildTheReceiverLacksChangeNothing) {
  TScratchStreams streams;
  TTextBoard sender(true);
  // The receiver's second child is named "other", so the sender's c2 entries match no child. c1's
  // page-1 state is applied, and c2's state stays as saved.
  TTextBoard receiver(false, "other");
  const std::vector<std::uint8_t> block = sender.t->BuildTransferImage(0);
  const TObjPageState before = *receiver.c2->GetPageState(1);
  ASSERT_TRUE(receiver.t->ApplyTransferImage(block.data(), block.size(), 40, 30, true));
  EXPECT_EQ(receiver.c1->GetPageState(1)->X, sender.c1->GetPageState(1)->X);
  EXPECT_EQ(receiver.c2->GetPageState(1)->X, before.X);
  EXPECT_EQ(receiver.c2->GetPageState(1)->Angle, before.Angle);
}

TEST(ObjTransfer, BlockOfAPartWithoutParentAndChildren) {
  TScratchStreams streams;
  TObj t(nullptr, "t", kKindText, 0);
  t.ScaleX = 2;
  t.ScaleY = 0.5;
  TImg image = Picture(&t, 0xFF102030);
  PutPicture(&t, image);
  const std::vector<std::uint8_t> text = {'a', 'b', 'c'};
  Put(&t, "!0", text);
  const std::vector<std::uint8_t> compact = Get(&t, "!1");

  const std::vector<std::uint8_t> block = t.BuildTransferImage(0);
  // With no parent and no children, the block is the picture, the text, a zero names length of
  // four bytes, and the trailer.
  ASSERT_EQ(block.size(), compact.size() + text.size() + 4 + 40);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + compact.size()), compact);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + compact.size(), block.begin() + compact.size() + 3), text);
  const std::size_t trailer = block.size() - 40;
  for (std::size_t i = trailer - 4; i < trailer; ++i) EXPECT_EQ(block[i], 0);
  // The trailer holds picture size, text size 3, parent bytes 0, ScaleX 2 and ScaleY 0.5.
  EXPECT_EQ(DoubleAt(block, trailer), compact.size());
  EXPECT_EQ(DoubleAt(block, trailer + 8), 3);
  EXPECT_EQ(DoubleAt(block, trailer + 16), 0);
  EXPECT_EQ(DoubleAt(block, trailer + 24), 2);
  EXPECT_EQ(DoubleAt(block, trailer + 32), 0.5);
}

// The raw pixels are refreshed from the compact picture when stale; a part
// whose only picture is its raw stream in compact form keeps it.
TEST(ObjTransfer, BuildingNeverReplacesThePartsOnlyPicture) {
  TScratchStreams streams;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* text = new TObj(root.get(), "text", kKindText, 0);
  TImg image = Picture(text, 0xFF445566);
  PutPicture(text, image);
  const std::vector<std::uint8_t> raw = Get(text, "!2");
  // Six bytes of 9 make "!2" stale. Building the block rewrites it from the compact "!1", so it
  // again reads as the raw stream saved earlier.
  Put(text, "!2", std::vector<std::uint8_t>{9, 9, 9, 9, 9, 9});
  text->BuildTransferImage(0);
  EXPECT_EQ(Get(text, "!2"), raw);

  TObj* exe = new TObj(root.get(), "exe", kKindExe, 0);
  TImg picture = Picture(exe, 0xFF778899);
  TVFile stored(exe->GetPFile(), exe->GetPath() + "!0");
  // This exe part's only picture is a compact stream under "!0". Building leaves it unchanged and
  // copies it to the head of the block.
  SaveCompressed(picture, &stored, 100);
  const std::vector<std::uint8_t> compact = Get(exe, "!0");
  const std::vector<std::uint8_t> block = exe->BuildTransferImage(0);
  EXPECT_EQ(Get(exe, "!0"), compact);
  ASSERT_GE(block.size(), compact.size());
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + compact.size()), compact);
}

TEST(ObjTransfer, ShortFormIsAPictureAndTheScales) {
  TScratchStreams streams;
  TTextBoard sender(true);
  TTextBoard receiver(false);
  std::vector<std::uint8_t> data = Get(sender.t, "!1");
  const std::size_t pictureSize = data.size();
  // The short form is the compact picture followed by two doubles, ScaleX and ScaleY.
  data.resize(pictureSize + 16);
  SetDouble(data, pictureSize, 2.5);
  SetDouble(data, pictureSize + 8, -0.25);
  ASSERT_TRUE(receiver.t->ApplyTransferImage(data.data(), data.size(), 20, 10, false));
  EXPECT_EQ(Get(receiver.t, "!1"), Get(sender.t, "!1"));
  EXPECT_EQ(receiver.t->ScaleX, 2.5);
  EXPECT_EQ(receiver.t->ScaleY, -0.25);
  // The scales reach both the part's fields and its page-0 state.
  EXPECT_EQ(receiver.t->GetPageState(0)->ScaleX, 2.5);
  // The raw stream is rebuilt at the box given to the call: 20 x 10 pixels of 4 bytes, 800 bytes.
  EXPECT_EQ(Get(receiver.t, "!2").size(), 20u * 10u * 4u);
}

// Blocks whose trailer or box does not fit are refused before anything of
// the receiver changes.
TEST(ObjTransfer, DamagedBlocksAreRefusedWithoutChange) {
  TScratchStreams streams;
  TTextBoard sender(true);
  const std::vector<std::uint8_t> good = sender.t->BuildTransferImage(0);
  const std::size_t trailer = good.size() - 40;
  const double picture = DoubleAt(good, trailer);
  const double parentBytes = DoubleAt(good, trailer + 16);
  // The names section starts after the picture, text and parent-state bytes. Its four-byte length
  // is little-endian, so byte 3 carries the sign and byte 2 a high byte.
  const std::size_t namesAt = static_cast<std::size_t>(picture + DoubleAt(good, trailer + 8) + parentBytes);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();

  struct TCase {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    int width = 40;
    bool full = true;
  };
  // Each case damages a copy of the good block or passes a bad box: widths 10001, 0 and 1 with
  // height 30. The short-form cases pass full as false.
  const std::vector<TCase> cases = {
      {"shorter than the trailer", [](auto& b) { b.resize(39); }},
      {"picture size not a number", [&](auto& b) { SetDouble(b, trailer, nan); }},
      {"picture size infinite", [&](auto& b) { SetDouble(b, trailer, inf); }},
      {"picture size negative", [&](auto& b) { SetDouble(b, trailer, -1); }},
      {"picture size not whole", [&](auto& b) { SetDouble(b, trailer, picture + 0.5); }},
      {"picture beyond the block", [&](auto& b) { SetDouble(b, trailer, static_cast<double>(trailer + 1)); }},
      {"text beyond the block", [&](auto& b) { SetDouble(b, trailer + 8, static_cast<double>(trailer)); }},
      {"parent pages not whole entries", [&](auto& b) { SetDouble(b, trailer + 16, parentBytes - 1); }},
      {"names length negative", [&](auto& b) { b[namesAt + 3] = 0x80; }},
      {"names beyond the block", [&](auto& b) { b[namesAt + 2] = 0x10; }},
      {"child states not whole entries", [&](auto& b) { b.erase(b.begin() + static_cast<long>(trailer) - 1); }},
      {"box too wide", [](auto&) {}, 10001},
      {"box empty", [](auto&) {}, 0},
      // A part keeps two pixels a side: one would leave it another size than said.
      {"box one pixel wide", [](auto&) {}, 1},
      {"short form shorter than the scales", [](auto& b) { b.resize(15); }, 40, false},
      {"short form scale not a number", [&](auto& b) { SetDouble(b, b.size() - 8, nan); }, 40, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextBoard receiver(false);
    const TSnapshot before(receiver);
    std::vector<std::uint8_t> block = good;
    c.damage(block);
    // Each refusal is checked against a fresh receiver and its snapshot taken just before.
    EXPECT_FALSE(receiver.t->ApplyTransferImage(block.data(), block.size(), c.width, 30, c.full));
    EXPECT_TRUE(TSnapshot(receiver) == before);
  }
}

// What a block accepts is the size the part gets.
TEST(ObjTransfer, SmallestBoxIsAppliedAtTheSizeItSays) {
  TScratchStreams streams;
  TTextBoard sender(true);
  const std::vector<std::uint8_t> good = sender.t->BuildTransferImage(0);
  TTextBoard receiver(false);
  // A 2 x 2 box is accepted and the part takes exactly that size.
  ASSERT_TRUE(receiver.t->ApplyTransferImage(good.data(), good.size(), 2, 2, true));
  EXPECT_EQ(receiver.t->Width, 2);
  EXPECT_EQ(receiver.t->Height, 2);
}

// Any cut or changed byte of a block is applied or refused whole.
TEST(ObjTransfer, ChangedBytesAreAppliedOrRefusedWithoutChange) {
  TScratchStreams streams;
  TTextBoard sender(true);
  const std::vector<std::uint8_t> good = sender.t->BuildTransferImage(0);
  TTextBoard receiver(false);
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<std::uint8_t> block = good;
    // Each byte in turn is flipped with 0xA5. The block is tried whole, then cut at that byte in
    // both the full and the short form.
    block[at] ^= 0xA5;
    for (auto [length, full] : {std::pair{good.size(), true}, std::pair{at, true}, std::pair{at, false}}) {
      const TSnapshot before(receiver);
      // Only refusals are checked. An accepted block changes the receiver, and the next snapshot
      // starts from that changed state.
      if (!receiver.t->ApplyTransferImage(block.data(), length, 40, 30, full)) {
        EXPECT_TRUE(TSnapshot(receiver) == before) << at;
      }
    }
  }
}

}  // namespace
