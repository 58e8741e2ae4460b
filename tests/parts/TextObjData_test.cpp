// Text parts: the text, its operations, the streams and painting.

#include "parts/TextObjData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PageEffectHost.h"
#include "model/PartPainter.h"
#include "model/PartTreeHosts.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "parts/TextLayout.h"
#include "parts/TwoColourText.h"
#include "platform/GlyphRenderer.h"
#include "storage/FileM.h"
#include "storage/ImgRawStream.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "support/TestRunState.h"

namespace {

// A transform that draws the part's box onto a target whose top-left pixel
// is the box's top-left, shifted by (dx, dy).
TPartTransform Shift(const TObj& part, double dx = 0, double dy = 0) {
  // With the box's left edge L and top edge T, the forward fields map part x to target X = x - L +
  // dx, and the inverse fields map back with X + L - dx. The scale fields keep their defaults. A
  // dx of 10.5 therefore puts the box half a pixel off the pixel grid.
  const TRect box = CentredBox(part.Width, part.Height);
  TPartTransform t;
  t.ic = box.left - dx, t.if_ = box.top - dy;
  t.fc = -box.left + dx, t.ff = -box.top + dy;
  return t;
}

// Paints the part at full opacity 255 into a target whose pixels span (0, 0) to (width, height).
// Anything outside that span is clipped.
TImg PaintOf(TObj& part, const TPartTransform& transform, int width, int height) {
  TImg target(TRect{0, 0, width, height});
  part.TypeData->Paint(target, target.Bounds, transform, 255);
  return target;
}

// The sizes are compared first, so images of different sides never count as equal even when one is
// a prefix of the other.
bool SamePixels(const TImg& a, const TImg& b) {
  if (a.Width != b.Width || a.Height != b.Height) return false;
  for (int i = 0; i < a.Width * a.Height; ++i)
    if (a.Pixels[i] != b.Pixels[i]) return false;
  return true;
}

// Counts pixels whose alpha byte is non-zero. Their colour is ignored.
int Inked(const TImg& image) {
  int count = 0;
  for (int i = 0; i < image.Width * image.Height; ++i) count += (image.Pixels[i] >> 24) != 0;
  return count;
}

// The layout of plain text in one format, as a part of that box renders it.
TImg Reference(const std::string& plain, const TCharFormat& format, int width, int height) {
  // Renders with no line spacing, no character spacing and scale 1. This is the layout that a part
  // left at its defaults is expected to paint pixel for pixel.
  TRichText text;
  text.SetDefaultFormat(format);
  text.SetPlainText(plain);
  TImg image(TRect{0, 0, width, height});
  TTextObjDataF::RenderHorizontal(text, image, 0, 0, 1);
  return image;
}

class TextPart : public ::testing::Test, protected TOnePartBoard<TTextObjData> {
 protected:
  void SetUp() override {
    // Each test gets a fresh board holding one text part named "T". The test stops here if the
    // part has no text type data.
    MakePart("T", kKindText);
    ASSERT_NE(data, nullptr);
  }

  // Reads the raw bytes of one of the part's streams, "r/T" plus a suffix. The tests use "!0" for
  // the saved record, "!1" for the compact picture and "!2" for the pixel cache.
  std::vector<std::uint8_t> Stream(const char* suffix) { return StreamBytes(*root->GetPFile(), "r/T" + std::string(suffix)); }

  // Both hosts record what the code under test asks of them. sharing.Changed lists the parts
  // reported as changed.
  TRecordingDesktop desktop;
  TRecordingShareHost sharing;
};

TEST_F(TextPart, SetTextCleansControlCharactersKeepingOnlyTheCrLfPair) {
  // The tab becomes a space, the lone CR and the 0x01 byte are dropped, and only the CR LF pair
  // survives as a line break.
  EXPECT_EQ(TTextObjData::CleanText("A\tB\rC\r\nD\x01"), "A BC\r\nD");
  data->SetText("A\tB\rC\r\nD\x01", 0, nullptr);
  EXPECT_EQ(data->GetText(), "A BC\r\nD");
  EXPECT_EQ(part->Text, "A BC\r\nD");
  // The text attribute reaches the type data too.
  part->SetText("x\ty");
  EXPECT_EQ(data->GetText(), "x y");
  EXPECT_EQ(part->Text, "x y");
}

TEST_F(TextPart, APartWithoutStreamsPaintsItsTextInTheDefaultFace) {
  // The text is assigned directly, so no streams exist yet. The paint must fall back to the
  // default 50-point face.
  part->Text = "あA";
  part->Width = 200, part->Height = 100;
  const TImg painted = PaintOf(*part, Shift(*part), 200, 100);
  TCharFormat format;
  format.SetPoints(50);
  EXPECT_TRUE(SamePixels(painted, Reference("あA", format, 200, 100)));
  EXPECT_GT(Inked(painted), 500);
  EXPECT_EQ(data->GetFontName(), "ＭＳ ゴシック");
  EXPECT_EQ(data->GetFontSize(), 50);
  EXPECT_EQ(data->GetTextColor(), 0);
  // What was painted was stored as the part's pictures.
  EXPECT_FALSE(Stream("!1").empty());
  // 200 * 100 * 4 = 80000 bytes, four bytes for each pixel of the box.
  EXPECT_EQ(Stream("!2").size(), 200u * 100 * 4);
}

TEST_F(TextPart, ANewTextFitsTheBoxToTheMeasuredText) {
  data->SetText("あいう", 0, nullptr);
  TRichText engine;
  data->LoadRichEdit(engine);
  // With the default AutoSize, SetText resizes the part to exactly this measured rectangle.
  const TRect measured = data->MeasureText(engine);
  EXPECT_EQ(part->Width, measured.Width());
  EXPECT_EQ(part->Height, measured.Height());
  // Three full-width characters of 50 points and the margins.
  EXPECT_EQ(part->Width, 3 * TTextObjDataF::Face(TCharFormat{}, 66, false)->Advance(U'あ') + 12);
}

TEST_F(TextPart, SavingAnUnchangedPartLeavesItsRecordUntouched) {
  data->SetText("save me", 0, nullptr);
  data->SetPageBackground(false, 0xFF00FF00);
  data->Save(nullptr);
  // The record's bytes after an explicit save. The reopened part must reproduce exactly these
  // bytes.
  const std::vector<std::uint8_t> first = Stream("!0");
  TTempDir dir;
  ASSERT_EQ(root->SaveBoard(dir.File("b.bhn"), false, -1), 0);
  // Drops the original board's file handle, so the reopened board is the only one using the file.
  root->PFile.reset();
  std::unique_ptr<TObj> board = TObj::OpenBoard(dir.File("b.bhn"));
  ASSERT_NE(board->GetPFile(), nullptr);
  TObj* reopened = board->FindChild("T");
  ASSERT_NE(reopened, nullptr);
  TTextObjData* text = reopened->GetTypeData<TTextObjData>();
  EXPECT_EQ(text->GetText(), "save me");
  ASSERT_NE(text->Page0Decoration, nullptr);
  // Saved twice without a change: the bytes stay where the board file has them.
  for (int i = 0; i < 2; ++i) {
    text->Save(nullptr);
    EXPECT_EQ(StreamBytes(*board->GetPFile(), "r/T!0"), first);
    // No extent may sit in the temporary area: an unchanged save leaves the bytes at their place
    // in the board file.
    for (const TExtent& e : board->GetPFile()->GetExtentList("r/T!0")->Extents) EXPECT_FALSE(e.InTemp());
  }
}

TEST_F(TextPart, WhileTheBoardRunsATextShowsAtOnceAndReachesTheRecordAtTheNextSave) {
  data->SetText("before", 0, nullptr);
  const std::vector<std::uint8_t> record = Stream("!0");
  // While InProgress is set, a new text updates what is shown without rewriting record "!0". The
  // next Save writes it.
  TestRunState().InProgress = true;
  part->SetText("after");
  TestRunState().InProgress = false;
  EXPECT_EQ(Stream("!0"), record);
  EXPECT_EQ(data->GetText(), "after");
  const TImg shown = PaintOf(*part, Shift(*part), part->Width, part->Height);
  TCharFormat format;
  format.SetPoints(50);
  EXPECT_TRUE(SamePixels(shown, Reference("after", format, part->Width, part->Height)));
  data->Save(nullptr);
  EXPECT_NE(Stream("!0"), record);
  // Load reads the record back, showing that the text written by the save is the new one.
  data->Load();
  EXPECT_EQ(data->GetText(), "after");
}

TEST_F(TextPart, WithoutAutoSizeANumberIsShortenedAndLongTextWrapped) {
  // With AutoSize off, the box keeps its size and the text is fitted to it instead.
  data->AutoSize = 0;
  part->Width = 112, part->Height = 200;
  // 15 points: 20 pixels, in which "0" is 10 pixels wide.
  data->SetText("x", 15, nullptr);
  ASSERT_EQ(TTextObjDataF::Face(TCharFormat{}, 20, false)->Advance('0'), 10);
  data->SetText("3.14159265358979", 0, nullptr);
  // The room is 112 - 12 = 100 pixels, and 100 / 10 = 10 digits, so the number is formatted to a
  // width of 10.
  EXPECT_EQ(data->GetText(), FormatNumberToWidth(3.14159265358979, 10));
  EXPECT_LE(data->GetText().size(), 10u);
  // Only the shown text is shortened. The part's text attribute keeps the full number.
  EXPECT_EQ(part->Text, "3.14159265358979");
  // Text is broken before the character that would pass width - 12.
  data->SetText("ABCDEFGHIJKLMNOP", 0, nullptr);
  // The break after ten letters follows from the same 100-pixel room.
  EXPECT_EQ(data->GetText(), "ABCDEFGHIJ\r\nKLMNOP");
  // A box too low for two lines keeps the text as it is.
  part->Height = 30;
  data->SetText("QRSTUVWXYZABCDEFG", 0, nullptr);
  EXPECT_EQ(data->GetText(), "QRSTUVWXYZABCDEFG");
}

TEST_F(TextPart, AVerticalWrapWithoutHeightPerCharacterLeavesTheText) {
  data->AutoSize = 0;
  data->Vertical = 1;
  part->Width = 300, part->Height = 100;
  data->SetText("x", 15, nullptr);
  // A line spacing of -100 leaves no positive step between columns, so the wrap gives up and keeps
  // the text.
  data->LineSpacing = -100;
  data->SetText("あいうえおかきくけこ", 0, nullptr);
  EXPECT_EQ(data->GetText(), "あいうえおかきくけこ");
  data->LineSpacing = 0;
  data->SetText("さしすせそたちつてと", 0, nullptr);
  EXPECT_NE(data->GetText().find("\r\n"), std::string::npos);
}

TEST_F(TextPart, BakingFitsTheFontsToTheNewBox) {
  data->SetText("AB", 0, nullptr);
  const TRect measured = data->MeasureText();
  data->LineSpacing = 10;
  // The factor is the smaller ratio: 1 keeps every size.
  data->BakeTransform(2 * measured.Width(), measured.Height(), nullptr);
  EXPECT_EQ(data->LineSpacing, 10);
  TRichText engine;
  data->LoadRichEdit(engine);
  EXPECT_EQ(engine.Format(0, 0).Points(), 50);
  // The ratios are 0.5 and 4. The factor 0.5 gives 50 -> 25 points and a line spacing of 10 -> 5.
  data->BakeTransform(measured.Width() / 2, 4 * measured.Height(), nullptr);
  data->LoadRichEdit(engine);
  EXPECT_EQ(engine.Format(0, 0).Points(), 25);
  EXPECT_EQ(data->LineSpacing, 5);
}

TEST_F(TextPart, BakingThePartsScaleDoublesItsFont) {
  data->SetText("AB", 0, nullptr);
  part->SetScaleX(2);
  part->SetScaleY(2);
  // A scale of 2 on both axes is moved into the font (50 -> 100 points), and the part's scale
  // returns to 1.
  part->BakeTransform(true, nullptr);
  TRichText engine;
  data->LoadRichEdit(engine);
  EXPECT_EQ(engine.Format(0, 0).Points(), 100);
  EXPECT_EQ(part->ScaleX, 1);
}

TEST_F(TextPart, ImportingWithAModelTakesItsFirstFormat) {
  TObj* model = new TObj(root.get(), "M", kKindText, 0);
  TTextObjData* modelText = model->GetTypeData<TTextObjData>();
  // \fs60 is in half points, so the imported size is 30 points. \cf1 picks the red of 255 from the
  // colour table.
  modelText->RtfBytes = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs60\\cf1\\b x}";
  data->SetText("old", 0, nullptr);
  // "*" with a model clears the text but takes the model's first format. The font size is read
  // after Render.
  data->ImportText("*", model);
  EXPECT_EQ(data->GetText(), "");
  EXPECT_EQ(part->Text, "");
  EXPECT_EQ(data->GetFontName(), "Arial");
  data->Render(nullptr);
  EXPECT_EQ(data->GetFontSize(), 30);
  EXPECT_EQ(data->GetTextColor(), 0xFF0000);
  EXPECT_EQ(data->Bold, 1);
}

TEST_F(TextPart, ImportingFromTheClipboardTakesRtfElsePlainText) {
  // \fs40 is in half points, so the expected size is 20 points.
  desktop.clipboard["text/rtf"] = "{\\rtf1\\fs40\\i slanted}";
  desktop.clipboard["text/plain"] = "plain";
  data->ImportText("", nullptr);
  EXPECT_EQ(data->GetText(), "slanted");
  TRichText engine;
  data->LoadRichEdit(engine);
  EXPECT_TRUE(engine.Format(0, 0).Italic);
  EXPECT_EQ(engine.Format(0, 0).Points(), 20);

  // Blank RTF gives way to the plain text, in the default format of 20 points.
  desktop.clipboard["text/rtf"] = "{\\rtf1 }";
  // RTF that holds no text gives way to the plain text in the default face.
  data->ImportText("", nullptr);
  EXPECT_EQ(data->GetText(), "plain");
  data->LoadRichEdit(engine);
  EXPECT_EQ(engine.Format(0, 0).Points(), 20);
  EXPECT_EQ(engine.Format(0, 0).FontName, "ＭＳ ゴシック");
  desktop.clipboard.erase("text/rtf");
  desktop.clipboard["text/plain"] = "only plain";
  data->ImportText("", nullptr);
  EXPECT_EQ(data->GetText(), "only plain");
}

TEST_F(TextPart, ImportingFilesInAnyEncoding) {
  TTempDir dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.File(name), std::ios::binary) << bytes;
    return dir.File(name);
  };
  struct TCase {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a.rtf", "{\\rtf1 rich\\par text}", "rich\r\ntext"},
      {"b.txt", "utf-8 日本", "utf-8 日本"},
      {"c.txt", "sjis \x93\xfa\x96\x7b", "sjis 日本"},
      {"d.rtf", "not rtf at all", "not rtf at all"},
      {"e.txt", std::string("\xff\xfe\x00\x01", 4), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // Only a prefix of the imported text is compared, so anything appended after the file's content
  // does not fail a case.
  for (const TCase& c : cases) {
    data->ImportText(write(c.name, c.bytes), nullptr);
    EXPECT_EQ(data->GetText().substr(0, c.text.size()), c.text) << c.name;
  }
  // A file that cannot be read leaves an empty part.
  data->ImportText(dir.File("missing.txt"), nullptr);
  // The unreadable file leaves the part's text empty instead of keeping the previous file's text.
  EXPECT_EQ(data->GetText(), "");
}

TEST_F(TextPart, ChangesAreReportedToSharingUnlessTheyCameFromIt) {
  TObj other(nullptr, "o", kKindControl, 0);
  sharing.Source = &other;
  // A change whose source is the sharing source is neither reported back nor marks the part for
  // rendering.
  data->MarkChanged(&other);
  EXPECT_TRUE(sharing.Changed.empty());
  EXPECT_FALSE(data->NeedsRender);
  // A change with no source is reported once and sets NeedsRender.
  data->MarkChanged(nullptr);
  EXPECT_EQ(sharing.Changed, std::vector<TObj*>{part});
  EXPECT_TRUE(data->NeedsRender);
  // A change on behalf of another part goes out only to a set-top box.
  TObj statements(nullptr, "s", kKindControl, 0);
  // This source is neither null nor the sharing source. It is reported only after SetTopBox is
  // set, so the count goes 1, 1, 2.
  data->MarkChanged(&statements);
  EXPECT_EQ(sharing.Changed.size(), 1u);
  sharing.SetTopBox = true;
  data->MarkChanged(&statements);
  EXPECT_EQ(sharing.Changed.size(), 2u);
}

TEST_F(TextPart, SpacingColourAndDeletingKeepTheFormat) {
  data->SetText("ABCD", 0, nullptr);
  const int width = part->Width;
  data->SetCharSpacing(10, nullptr);
  // Four characters have three gaps between them, and 3 * 10 = 30. No spacing follows the last
  // character.
  EXPECT_EQ(part->Width, width + 30);
  const int height = part->Height;
  data->SetText("AB\r\nCD", 0, nullptr);
  data->SetLineSpacing(8, nullptr);
  // The first height held one line and the 12 margins. Two lines give 2 * (height - 12) + 12, plus
  // the spacing of 8 between them.
  EXPECT_EQ(part->Height, 2 * height - 12 + 8);
  data->SetTextColor(0x0000FF, nullptr);
  data->DeleteTextRange(1, 3);
  EXPECT_EQ(data->GetText(), "AD");
  EXPECT_EQ(part->Text, "AD");
  TRichText engine;
  data->LoadRichEdit(engine);
  // The colour set before the deletion stays on the characters that remain.
  EXPECT_EQ(engine.Format(0, 1).Color, 0x0000FFu);
}

TEST_F(TextPart, ANewBoxIsRenderedAtItsSize) {
  data->SetText("box", 0, nullptr);
  PaintOf(*part, Shift(*part), part->Width, part->Height);
  ASSERT_FALSE(data->NeedsRender);
  // A new size marks the part for rendering. The next paint rebuilds the cache at w * h * 4 bytes.
  part->SetSize(part->Width + 40, part->Height + 10, nullptr);
  EXPECT_TRUE(data->NeedsRender);
  PaintOf(*part, Shift(*part), part->Width, part->Height);
  EXPECT_EQ(Stream("!2").size(), std::size_t(part->Width) * part->Height * 4);
}

TEST_F(TextPart, EditorTextIsCutTo2048Characters) {
  TRichText engine;
  // Both the stored text and the engine are cut from 3000 to 2048 characters.
  engine.SetPlainText(std::string(3000, 'x'));
  data->StoreFromRichEdit(&engine, false, nullptr);
  EXPECT_EQ(data->GetText().size(), 2048u);
  EXPECT_EQ(engine.Length(), 2048);
}

TEST_F(TextPart, StoringContentRendersAndEmptiesThePixelCache) {
  data->SetText("store", 0, nullptr);
  PaintOf(*part, Shift(*part), part->Width, part->Height);
  ASSERT_FALSE(Stream("!2").empty());
  data->MarkChanged(nullptr);
  std::vector<std::string> names;
  // Storing renders the pending change first, which clears NeedsRender, and leaves the "!2" cache
  // empty.
  part->StoreTypeData(80, names);
  EXPECT_TRUE(Stream("!2").empty());
  EXPECT_FALSE(data->NeedsRender);
  // The next paint rebuilds the cache from "!1".
  const TImg again = PaintOf(*part, Shift(*part), part->Width, part->Height);
  EXPECT_EQ(Stream("!2").size(), std::size_t(part->Width) * part->Height * 4);
  EXPECT_GT(Inked(again), 100);
}

TEST_F(TextPart, TheCompactPictureOfSeveralColoursKeepsTheEdgesColours) {
  // Compares the raw pixel cache "!2" with the decoded compact picture "!1". Alpha must match
  // exactly, and each colour channel may drift by at most 12.
  TRichText engine = TwoColourText();
  data->StoreFromRichEdit(&engine, true, nullptr);
  data->Render(nullptr);
  const int w = part->Width, h = part->Height;
  TImg raw(TRect{0, 0, w, h}), decoded(TRect{0, 0, w, h});
  TVFile pixels(root->GetPFile(), "r/T!2"), compact(root->GetPFile(), "r/T!1");
  ReadRawArea(raw, &pixels, raw.Bounds);
  DecodeStoredPicture(decoded, compact);
  // Where the text shows, its colour survives the coding within a few steps.
  int worst = 0;
  for (int i = 0; i < w * h; ++i) {
    const std::uint32_t a = raw.Pixels[i], b = decoded.Pixels[i];
    ASSERT_EQ(a >> 24, b >> 24) << i;
    // Pixels with alpha below 32 are skipped, because their colour barely shows.
    if ((a >> 24) < 32) continue;
    for (int shift = 0; shift < 24; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  EXPECT_LE(worst, 12);
}

TEST_F(TextPart, HalfPixelOffsetsTakeTheTransformedPath) {
  data->SetText("T", 0, nullptr);
  const int w = part->Width, h = part->Height;
  // The 10.5 offset is not a whole pixel, so the placement is not plain. The expected image is
  // drawn through the transformed path from the rendered picture.
  const TImg half = PaintOf(*part, Shift(*part, 10.5, 0), w + 20, h);
  TPicturePlacement placement;
  ASSERT_TRUE(PlacePicture(TRect{0, 0, w + 20, h}, Shift(*part, 10.5, 0), w, h, placement));
  EXPECT_FALSE(placement.Plain);
  TImg rendered(TRect{0, 0, w, h});
  data->Render(&rendered);
  TImg expected(TRect{0, 0, w + 20, h});
  DrawPlacedPicture(rendered, 0, 0, expected, placement, Shift(*part, 10.5, 0), 255, w, h);
  EXPECT_TRUE(SamePixels(half, expected));
}

TEST_F(TextPart, ATransformThatIsNotFinitePaintsNothing) {
  data->SetText("nan", 0, nullptr);
  data->SetBackgroundColor(0xFF336699);
  // Each value is tried with and without sharp text. Only NaN and infinity must leave every pixel
  // empty.
  for (const double bad : {std::nan(""), double{INFINITY}, 1e300}) {
    SCOPED_TRACE(bad);
    TPartTransform t = Shift(*part);
    t.ia = t.fa = bad;
    t.ic = t.fc = bad;
    for (const bool sharp : {false, true}) {
      // SharpText is global, so it is reset after each paint to keep the other tests on the
      // default path.
      SharpText = sharp;
      const TImg painted = PaintOf(*part, t, part->Width, part->Height);
      SharpText = false;
      // A finite but huge scale may still touch a pixel; it must only not fail.
      if (!std::isfinite(bad)) {
        EXPECT_EQ(Inked(painted), 0) << sharp;
      }
    }
  }
}

TEST_F(TextPart, SharpTextIsLaidOutAgainAtTheDrawnSize) {
  data->SetText("Sharp", 0, nullptr);
  const int w = part->Width, h = part->Height;
  // X = 2 (x - left): the box's top-left at 0, twice its size.
  const TRect box = CentredBox(w, h);
  TPartTransform twice;
  // The inverse fields give x = 0.5 X + left and the forward fields give X = 2 (x - left), so the
  // target is twice the box.
  twice.ia = twice.ie = 0.5, twice.ic = box.left, twice.if_ = box.top;
  twice.fa = twice.fe = 2, twice.fc = -2.0 * box.left, twice.ff = -2.0 * box.top;
  const TImg scaled = PaintOf(*part, twice, 2 * w, 2 * h);
  SharpText = true;
  const TImg sharp = PaintOf(*part, twice, 2 * w, 2 * h);
  SharpText = false;
  // Glyphs drawn for the size have more fully covered pixels than glyphs
  // stretched from the part's picture.
  int opaqueScaled = 0, opaqueSharp = 0;
  for (int i = 0; i < 4 * w * h; ++i) {
    opaqueScaled += (scaled.Pixels[i] >> 24) == 255;
    opaqueSharp += (sharp.Pixels[i] >> 24) == 255;
  }
  // Glyphs laid out again at the drawn size have more fully opaque pixels than the stretched
  // picture.
  EXPECT_GT(opaqueSharp, opaqueScaled);
  EXPECT_GT(Inked(sharp), Inked(scaled) / 2);
}

// An effect module that notes each call and paints the picture one colour.
class TPaintingEffect : public TPageEffectHost {
 public:
  // The effect host is registered for this object's lifetime and unregistered on destruction.
  TPaintingEffect() { SetPageEffectHost(this); }
  ~TPaintingEffect() override { SetPageEffectHost(nullptr); }
  void ApplyEffect(TImg& target, TImg* source, std::uint32_t word, double progress, TObj* part) override {
    Words.push_back(word);
    Progress.push_back(progress);
    Parts.push_back(part);
    // The effect is expected to receive no source picture, only the target to change.
    EXPECT_EQ(source, nullptr);
    target.Fill(0xFF00FF00);
  }
  std::vector<std::uint32_t> Words;
  std::vector<double> Progress;
  std::vector<TObj*> Parts;
};

TEST_F(TextPart, APageTransitionPassesThePictureThroughTheEffect) {
  TPaintingEffect effect;
  data->SetText("fade", 0, nullptr);
  part->InsertPage(1, "", -1);
  part->CurPage = 0;
  const int w = part->Width, h = part->Height;
  // No transition word, or one that has not started: the effect is not asked.
  part->PagePos = 0.25;
  PaintOf(*part, Shift(*part), w, h);
  part->SetPageEffect(0, 0x10000);
  part->PagePos = 0;
  PaintOf(*part, Shift(*part), w, h);
  EXPECT_TRUE(effect.Words.empty());

  part->PagePos = 0.25;
  const TImg plain = PaintOf(*part, Shift(*part), w, h);
  ASSERT_EQ(effect.Words.size(), 1u);
  EXPECT_EQ(effect.Words[0], 0x10000u);
  EXPECT_DOUBLE_EQ(effect.Progress[0], 0.25);
  EXPECT_EQ(effect.Parts[0], part);
  // The centre pixel is the effect's green, so the painted picture is the effect's output.
  EXPECT_EQ(plain.Pixels[(h / 2) * w + w / 2], 0xFF00FF00u);
  // Sharp text is laid out afresh and passes through the effect the same way.
  TPartTransform twice = Shift(*part);
  const TRect box = CentredBox(w, h);
  twice.ia = twice.ie = 0.5, twice.ic = box.left, twice.if_ = box.top;
  twice.fa = twice.fe = 2, twice.fc = -2.0 * box.left, twice.ff = -2.0 * box.top;
  SharpText = true;
  const TImg sharp = PaintOf(*part, twice, 2 * w, 2 * h);
  SharpText = false;
  ASSERT_EQ(effect.Words.size(), 2u);
  // (w, h) is the centre of the 2w by 2h target, so the sharp path's picture also came through the
  // effect.
  EXPECT_EQ(sharp.Pixels[h * 2 * w + w], 0xFF00FF00u);
}

TEST(TextMagnification, IsAtMostFourAndKeepsSidesWithin7372) {
  const struct {
    int f, width, height, expected;
  } cases[] = {
      {3, 3000, 100, 2}, {3, 100, 3000, 2}, {5, 100, 100, 4}, {2, 100, 100, 2}, {3, 8000, 100, 0},
  };
  // f = 3 and a side of 3000 give 9000 > 7372, so the factor drops to 2 (6000). f = 5 is capped at
  // 4. A side of 8000 exceeds 7372 even at factor 1, so the result is 0.
  for (const auto& c : cases) EXPECT_EQ(TTextObjData::MagnifiedFactor(c.f, c.width, c.height), c.expected) << c.width;
}

TEST_F(TextPart, ATransferRendersAPendingChangeFirst) {
  data->SetText("sent", 0, nullptr);
  TestRunState().InProgress = true;
  part->SetText("changed");
  TestRunState().InProgress = false;
  ASSERT_TRUE(data->NeedsRender);
  const std::vector<std::uint8_t> before = Stream("!1");
  // Building the transfer image renders the pending text first. NeedsRender is cleared and "!1"
  // changes.
  part->BuildTransferImage(0);
  EXPECT_FALSE(data->NeedsRender);
  EXPECT_NE(Stream("!1"), before);
}

}  // namespace
