// A board of image and executable parts rendered at three page positions,
// compared with reviewed pictures in tests/fixtures/render/. Run with
// TARMOLA_UPDATE_GOLDENS=1 to write the pictures anew (and look at them
// before committing).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/PartPainter.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PartStreams.h"
#include "storage/FileM.h"
#include "support/GoldenPicture.h"

namespace {

// Converts degrees to the radians the Angle fields take, e.g. 30 * kDegree is about 0.5236.
constexpr double kDegree = std::numbers::pi / 180;
// Opaque ground each render starts from. Any pixel no part paints keeps this value in both the
// rendered and reference pictures.
constexpr std::uint32_t kBackground = 0xFFE8E8E0;

// Packs the channels as opaque 0xAARRGGBB, each masked to one byte, e.g. Rgb(60, 20, 20) is
// 0xFF3C1414.
std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | std::uint32_t(r & 0xFF) << 16 | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF);
}

// Pictures with edges, gradients and an asymmetric shape, so that turns,
// mirrors and resampling all show.
TImg Gradient(int w, int h) {
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The border is three pixels wide. Inside it, green rises with x and blue with y using
      // integer division, e.g. x = 48 of w = 96 gives green 40 + 200 * 48 / 96 = 140.
      const bool border = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      image.Pixels[y * w + x] = border ? Rgb(60, 20, 20) : Rgb(230, 40 + 200 * x / w, 30 + 60 * y / h);
    }
  return image;
}

TImg Stripes(int w, int h) {
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Pixels[y * w + x] = (x / 8) % 2 ? Rgb(250, 250, 250) : Rgb(30, 60, 200);
  return image;
}

// An arrow pointing right over a transparent ground, with a bar at the top left.
TImg Arrow(int w, int h) {
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // dy is twice the distance from the middle row, 0 to h. The head narrows towards x = w, e.g.
      // for 64 by 48 at x = 32 it covers dy < 24, the full height.
      const int dy = std::abs(2 * y - h);
      const bool shaft = x < w / 2 && dy < h / 3;
      const bool head = x >= w / 2 && dy < (w - x) * h / w;
      const bool bar = y < 6 && x < w / 3;
      if (shaft || head) image.Pixels[y * w + x] = Rgb(20, 160, 60);
      // The bar is written after the arrow, so where they overlap the bar's colour wins.
      if (bar) image.Pixels[y * w + x] = Rgb(200, 120, 0);
    }
  return image;
}

TImg Disc(int w, int h, std::uint32_t colour, std::uint32_t ground) {
  TImg image(w, h);
  image.Fill(ground);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel centres mapped to -1..1 across the box. The shape is the ellipse inside radius
      // sqrt(0.8), about 0.89 of the half-width and half-height.
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      if (dx * dx + dy * dy < 0.8) image.Pixels[y * w + x] = colour;
    }
  return image;
}

// The fields in the order the brace lists below give them: X, Y, ScaleX, ScaleY, Angle, Alpha,
// PagePos. The defaults place a part unmoved, unscaled and opaque.
struct TState {
  double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0;
  int Alpha = 255;
  double PagePos = 0;
};

// The part's state on a page of its parent, made when missing.
void Place(TObj* part, int page, const TState& s) {
  // States live on the parent's page, one per child found by its Child pointer. A second Place for
  // the same page and part overwrites the first instead of adding another.
  auto& list = part->Parent->Pages[static_cast<std::size_t>(page)].States;
  if (!list) list = std::make_unique<TStateList>();
  TObjPageState* state = nullptr;
  for (auto& each : *list)
    if (each->Child == part) state = each.get();
  if (!state) {
    list->push_back(std::make_unique<TObjPageState>());
    state = list->back().get();
    state->Child = part;
  }
  state->X = s.X, state->Y = s.Y, state->ScaleX = s.ScaleX, state->ScaleY = s.ScaleY, state->Angle = s.Angle;
  // The page state keeps Alpha as a 16-bit integer. The values used here, 0 to 255, fit.
  state->Alpha = static_cast<std::int16_t>(s.Alpha);
  state->PagePos = s.PagePos;
}

// Every attribute of every part of the tree, with the page states, as text.
void Describe(const TObj& part, std::ostringstream& out) {
  out << part.Name << ' ' << part.Kind << ' ' << part.X << ' ' << part.Y << ' ' << part.ScaleX << ' '
      << part.ScaleY << ' ' << part.Angle << ' ' << part.Alpha << ' ' << part.PagePos << ' ' << part.CurPage << ' '
      << part.Width << ' ' << part.Height << ' ' << part.KindOption << ' ' << int(part.ChangeFlags) << ' '
      << part.TargetPage << '\n';
  for (const TPageEntry& page : part.Pages) {
    out << " page " << page.Text << '\n';
    if (!page.States) continue;
    for (const auto& s : *page.States)
      out << "  " << s->Child->Name << ' ' << s->X << ' ' << s->Y << ' ' << s->ScaleX << ' ' << s->ScaleY << ' '
          << s->Angle << ' ' << s->Alpha << ' ' << s->PagePos << ' ' << s->TargetPage << '\n';
  }
  for (const TObj* child : part.Children) Describe(*child, out);
}

std::string Attributes(const TObj& root) {
  std::ostringstream out;
  // Seventeen significant digits make every double print exactly, so even the smallest change to
  // an attribute during rendering shows as a text difference.
  out.precision(17);
  Describe(root, out);
  return out.str();
}

void CompareWithGolden(const TImg& image, const std::string& name) {
  TDecodedImage golden;
  // When ReadGolden reports false, the function returns without any expectation. Otherwise the
  // golden pixels are read with the rendered picture's width, so both must be the same size.
  if (!ReadGolden(GoldenPath("render", name), image.Pixels, image.Width, image.Height, golden)) return;
  int differing = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t a = image.Pixels[y * image.Width + x];
      const std::uint32_t b = golden.Pixels[static_cast<std::size_t>(y * image.Width + x)];
      if (a == b) continue;
      // Only the first differing pixel's position is kept, because differing is tested before it
      // is incremented.
      if (differing++ == 0) firstX = x, firstY = y;
      // The largest difference over all four bytes, alpha included, e.g. 0xFF102030 against
      // 0xFF102033 gives 3.
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
  EXPECT_EQ(differing, 0) << name << ": largest channel difference " << worst << ", first at " << firstX << ","
                          << firstY;
}

class PartRender : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPartPainter(nullptr);
    root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
    root->Width = 320, root->Height = 240;
    // Place indexes pages 0 to 2 of a part's parent, so the root needs these two pages besides its
    // first.
    root->InsertPage(1, "", -1);
    root->InsertPage(2, "", -1);
    file = root->GetPFile();

    // Three frames: a gradient, stripes, and an empty one that repeats them.
    photo = Image(root.get(), "photo", 96, 72);
    photo->InsertPage(1, "", -1);
    photo->InsertPage(2, "", -1);
    Frame(photo, 0, Gradient(96, 72));
    Frame(photo, 1, Stripes(96, 72));
    photo->GetTypeData<TImageObjData>()->SetFrameImage(2, nullptr, nullptr);
    Place(photo, 0, {-90, 50, 1, 1, 30 * kDegree, 255, 0});
    Place(photo, 1, {-60, 40, 1.5, 1.5, 0, 255, 1});
    Place(photo, 2, {-100, -40, 0.8, 0.8, -20 * kDegree, 255, 2});

    ghost = Image(root.get(), "ghost", 140, 50);
    Frame(ghost, 0, Disc(140, 50, Rgb(255, 255, 255), Rgb(40, 40, 160)));
    // Alpha 128 and then 64 make the ghost blend with what lies under it, half and then a quarter
    // opaque.
    Place(ghost, 0, {0, 0, 1, 1, 0, 128, 0});
    Place(ghost, 1, {20, -10, 1, 1, 10 * kDegree, 128, 0});
    Place(ghost, 2, {-20, 10, 1, 1, 0, 64, 0});

    mirror = Exe(root.get(), "mirror", 64, 48);
    // The executable part's picture goes straight into its stream as raw pixel bytes, under the
    // path of the part in the tree. A negative ScaleX mirrors it, page 1 also flips and stretches
    // it vertically, and page 2 turns it unmirrored by 90 degrees.
    PutBytes(*file, "board/mirror!0", RawBytes(Arrow(64, 48)));
    Place(mirror, 0, {60, 60, -1, 1, 0, 255, 0});
    Place(mirror, 1, {80, 50, -1, -1.2, 0, 255, 0});
    Place(mirror, 2, {100, 70, 1, 1, 90 * kDegree, 255, 0});

    // A holder with a clipped child that reaches out of it, and a part inside that.
    holder = Image(root.get(), "holder", 120, 90);
    Frame(holder, 0, Disc(120, 90, Rgb(250, 230, 120), Rgb(250, 250, 200)));
    Place(holder, 0, {80, -60, 1, 1, 0, 255, 0});
    Place(holder, 1, {60, -70, 1, 1, 15 * kDegree, 255, 0});
    Place(holder, 2, {40, -50, 1.2, 1.2, 0, 255, 0});
    // inner is a child of holder with Clip set. Its stream name follows that nesting,
    // board/holder/inner!0.
    inner = Exe(holder, "inner", 70, 50);
    inner->Clip = 1;
    PutBytes(*file, "board/holder/inner!0", RawBytes(Gradient(70, 50)));
    Place(inner, 0, {40, -30, 1, 1, 0, 255, 0});
    dot = Image(inner, "dot", 20, 20);
    // A zero ground leaves the dot's corners fully transparent over inner.
    Frame(dot, 0, Disc(20, 20, Rgb(220, 20, 20), 0));
    Place(dot, 0, {-20, 10, 1, 1, 0, 255, 0});

    // One colour: stored compact, without loss.
    badge = Exe(root.get(), "badge", 40, 40);
    TImg disc = Disc(40, 40, Rgb(120, 0, 160), 0);
    badge->GetTypeData<TExeObjData>()->SetImage(&disc);
    Place(badge, 0, {-130, -90, 0.5, 0.5, 0, 255, 0});
    Place(badge, 1, {-130, -90, 1, 1, 0, 255, 0});
    Place(badge, 2, {-120, -80, 2, 2, 0, 200, 0});

    // Copies the states of page 2 into the attributes of every part before any render. Render
    // passes its own position to Draw.
    ApplyStates(root.get());
  }

  // The states of the current pages become the attributes, at every level.
  static void ApplyStates(TObj* part) {
    part->ApplyPagePosition(2, nullptr);
    for (TObj* child : part->Children) ApplyStates(child);
  }

  TObj* Image(TObj* parent, const char* name, int w, int h) {
    TObj* part = new TObj(parent, name, kKindImage, 0);
    part->Width = w, part->Height = h;
    return part;
  }

  TObj* Exe(TObj* parent, const char* name, int w, int h) {
    TObj* part = new TObj(parent, name, kKindExe, 0);
    part->Width = w, part->Height = h;
    return part;
  }

  void Frame(TObj* part, int n, TImg picture) {
    part->GetTypeData<TImageObjData>()->SetFrameImage(n, &picture, nullptr);
  }

  // A fresh picture filled with the background each time, so nothing from an earlier render can
  // carry over into the next comparison.
  TImg Render(double position) {
    TImg image(320, 240);
    image.Fill(kBackground);
    root->Draw(root.get(), image, position, 1, 1);
    return image;
  }

  // Members are destroyed in reverse order, so root and its files go before fileM.
  TFileM fileM;
  std::unique_ptr<TObj> root;
  TPFile* file = nullptr;
  TObj *photo = nullptr, *ghost = nullptr, *mirror = nullptr, *holder = nullptr, *inner = nullptr, *dot = nullptr,
       *badge = nullptr;
};

TEST_F(PartRender, PagesMatchTheReviewedPictures) {
  // Taken once. Every render must leave every attribute and page state exactly as it was here.
  const std::string before = Attributes(*root);
  const struct {
    double position;
    const char* name;
  } pages[] = {{0, "page0"}, {1, "page1"}, {1.5, "page1_5"}};
  for (const auto& page : pages) {
    const TImg image = Render(page.position);
    CompareWithGolden(image, page.name);
    EXPECT_EQ(Attributes(*root), before) << "after rendering " << page.name;
  }
  // A second pass draws the same: caches made by the first change nothing.
  const TImg again = Render(1.5);
  CompareWithGolden(again, "page1_5");
}

// Streams that are missing or damaged paint nothing, change nothing and
// leave the rest of the page as it was.
TEST_F(PartRender, DamagedStreamsRenderEmpty) {
  // Drawn before the broken parts exist. Equal pictures later therefore prove those parts paint
  // nothing at all.
  const TImg reference = Render(0);
  TObj* broken = Image(root.get(), "broken", 50, 50);
  TObj* brokenExe = Exe(root.get(), "brokenexe", 50, 50);
  Place(broken, 0, {0, 0, 1.3, 1.3, 0.4, 255, 0});
  Place(brokenExe, 0, {-40, 20, 1, 1, 0, 255, 0});
  // Along with the empty and short streams, the last two are one byte short of and seven bytes
  // over 50 * 50 * 4 = 10000, the size of raw pixels for a 50 by 50 part.
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      {0, 0, 80, 'q', 0xFF, 0xFF, 0xFF, 0xFF},
      {0, 0, 100, 'r', 1, 2},
      {0, 0, 100, 'r', 1, 2, 3, 0, 0, 0, 0, 0, 0},
      {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11},
      std::vector<std::uint8_t>(50 * 50 * 4 - 1, 0xAB),
      std::vector<std::uint8_t>(50 * 50 * 4 + 7, 0xCD),
  };
  for (const auto& bytes : damaged) {
    PutBytes(*file, "board/broken!0", bytes);
    PutBytes(*file, "board/brokenexe!0", bytes);
    // The data objects reopen their streams so each round reads the bytes just written.
    // FreeEditImage is called too, so the executable part holds no image from an earlier round.
    broken->GetTypeData<TImageObjData>()->ReopenStreams();
    brokenExe->GetTypeData<TExeObjData>()->ReopenStreams();
    brokenExe->GetTypeData<TExeObjData>()->FreeEditImage();
    ApplyStates(root.get());
    const TImg image = Render(0);
    EXPECT_EQ(RawBytes(image), RawBytes(reference)) << bytes.size() << " bytes";
    // Rendering must leave the damaged bytes in place, neither repaired nor cleared.
    EXPECT_EQ(StreamBytes(*file, "board/broken!0"), bytes);
    EXPECT_EQ(StreamBytes(*file, "board/brokenexe!0"), bytes);
  }
}

}  // namespace
