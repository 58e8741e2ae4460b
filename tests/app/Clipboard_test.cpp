// Cut, copy and paste on the board through the desktop's clipboard: the
// marked picture a copy leaves, what each kind of clipboard content pastes
// as, and our own copies coming back as their parts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/InputFixture.h"
#include "app/BoardClipboard.h"
#include "app/CommandQueue.h"
#include "app/FileDrops.h"
#include "board/BoardMenu.h"
#include "board/CopyMarker.h"
#include "board/JournalBoardHost.h"
#include "core/DecodedImage.h"
#include "core/Png.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "platform/UriList.h"
#include "support/UemfMetafiles.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class Clipboard : public InputTest {
 protected:
  Clipboard() { SetJournalHost(&journalHost); }
  ~Clipboard() override { SetJournalHost(nullptr); }

  // An image part of 40 x 30 in plain colour, in the middle of the board
  // (picture pixels 180..220 x 135..165).
  TObj* ColouredPart(const char* name, std::uint32_t colour) {
    auto* part = new TObj(main.ShownBoard(), name, kKindImage, -1);
    TImg picture(40, 30);
    picture.Fill(colour);
    part->SetSize(40, 30, nullptr);
    part->TypeData->SetFrameImage(0, &picture, nullptr);
    part->SetMouseDragMode(4, nullptr);
    return part;
  }
  void Run(TCommandCode code, std::int32_t argument) {
    main.Commands().PostCommand(nullptr, argument, code);
    main.ProcessPending();
  }
  void Copy(TMenuItemId item) { Run(TCommandCode::CopyToClipboard, MenuItemNumber(item)); }
  // A paste from the menu, which places without asking.
  void Paste() { Run(TCommandCode::PasteFromClipboard, 1); }
  TDecodedImage ClipboardPicture() {
    TDecodedImage picture;
    const std::string& png = desktop.clipboard[kCopyPictureType];
    EXPECT_TRUE(DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), picture));
    return picture;
  }
  std::vector<TObj*> Children() const { return main.ShownBoard()->Children; }
  // The parts the last paste added.
  std::vector<TObj*> Added(const std::vector<TObj*>& before) const {
    std::vector<TObj*> added;
    for (TObj* child : Children())
      if (std::find(before.begin(), before.end(), child) == before.end()) added.push_back(child);
    return added;
  }
  static std::uint32_t At(const TDecodedImage& picture, int x, int y) {
    return picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
  }
  // A foreign picture: w x h of a half-transparent green.
  void OfferPicture(int w, int h) {
    desktop.clipboardImage = std::make_unique<TImg>(w, h);
    desktop.clipboardImage->Fill(0x4000FF00u);
  }

  TJournalBoardHost journalHost{dm};
};

// With nothing selected the picture is the current page, its parts and its
// drawing over the board's colour, carrying our marker; neither copy nor
// cut takes anything off the page.
TEST_F(Clipboard, WithNothingSelectedThePagesPictureGoesAndThePageStays) {
  for (TMenuItemId item : {TMenuItemId::Copy, TMenuItemId::Cut}) {
    SCOPED_TRACE(MenuItemNumber(item));
    if (Children().empty()) ColouredPart("blue", kBlue);
    MouseDrag(Line(50, 100, 300, 100));
    sim.SelectPart(nullptr);
    Copy(item);

    const TDecodedImage picture = ClipboardPicture();
    ASSERT_EQ(picture.Width, kWidth);
    ASSERT_EQ(picture.Height, kHeight);
    EXPECT_EQ(At(picture, 150, 100) & 0x00FFFFFF, 0xFF0000u);  // the pen's red line
    EXPECT_EQ(At(picture, 200, 150), kBlue);
    EXPECT_EQ(At(picture, 50, 250), kWhite);
    // The alpha of the first eight pixels: the id, then "BRIS".
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const std::uint8_t marker[8] = {static_cast<std::uint8_t>(pid >> 24), static_cast<std::uint8_t>(pid >> 16),
                                    static_cast<std::uint8_t>(pid >> 8),  static_cast<std::uint8_t>(pid),
                                    'B', 'R', 'I', 'S'};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(picture, i, 0) >> 24, marker[i]) << i;
    EXPECT_EQ(At(picture, 8, 0) >> 24, 0xFFu);
    EXPECT_EQ(desktop.clipboard[kCopyMarkerType], "BRIS" + std::to_string(pid));
    EXPECT_EQ(desktop.clipboard.count("text/plain"), 0u);

    EXPECT_EQ(Children().size(), 1u);
    EXPECT_TRUE(InkedAt(150, 100));
    EXPECT_NE(main.Clipboard().ClipObject(), nullptr);
  }
}

// Only a part with a text puts it on the clipboard, as plain UTF-8.
TEST_F(Clipboard, APartsTextGoesOnlyWhenItHasOne) {
  const struct {
    const char* text;
    bool offered;
  } cases[] = {{"", false}, {"黒板 board", true}};
  for (const auto& c : cases) {
    TObj* part = ColouredPart("part", kBlue);
    part->Text = c.text;
    sim.SelectPart(part);
    Copy(TMenuItemId::Copy);
    ASSERT_EQ(desktop.clipboard.count("text/plain"), c.offered ? 1u : 0u) << c.text;
    if (c.offered) {
      EXPECT_EQ(desktop.clipboard["text/plain"], c.text);
    }
    // The picture is the part's own size.
    EXPECT_EQ(ClipboardPicture().Width, 40);
  }
}

// Cut takes the selected part off its page as one undo step: one undo brings
// it back and leaves the stroke drawn before.
TEST_F(Clipboard, CutRemovesThePartAsOneUndoStep) {
  TObj* part = ColouredPart("cutme", kBlue);
  MouseDrag(Line(50, 100, 300, 100));
  sim.SelectPart(part);
  Copy(TMenuItemId::Cut);
  ASSERT_TRUE(Children().empty());
  ASSERT_NE(main.Clipboard().ClipObject(), nullptr);
  EXPECT_EQ(main.Clipboard().ClipObject()->Name, "cutme");

  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::Undo), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  UndoHistoryOf(&hub)->RunPendingUndo();
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(Children()[0]->Name, "cutme");
  EXPECT_TRUE(InkedAt(150, 100));
}

// Our own copy comes back as the part, its name and script kept, whether
// the marker text or only the picture's alpha names us; a marker naming
// another instance pastes the picture.
TEST_F(Clipboard, OurOwnCopyPastesBackAsThePart) {
  const struct {
    const char* name;
    bool dropMarkerText;
    bool otherInstance;
  } cases[] = {{"marker text", false, false}, {"alpha only", true, false}, {"another instance", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TObj* part = ColouredPart("Scripted", kBlue);
    part->Source = "x = 1;";
    sim.SelectPart(part);
    Copy(TMenuItemId::Cut);
    ASSERT_TRUE(Children().empty());
    if (c.dropMarkerText) desktop.clipboard.erase(kCopyMarkerType);
    if (c.otherInstance) desktop.clipboard[kCopyMarkerType] = CopyMarkerText(static_cast<std::uint32_t>(::getpid()) + 1);

    Paste();
    ASSERT_EQ(Children().size(), 1u);
    TObj* pasted = Children()[0];
    if (c.otherInstance) {
      EXPECT_EQ(pasted->Name.rfind("Image", 0), 0u) << pasted->Name;
      EXPECT_TRUE(pasted->Source.empty());
    } else {
      EXPECT_EQ(pasted->Name, "Scripted");
      EXPECT_EQ(pasted->Source, "x = 1;");
      EXPECT_NE(pasted, main.Clipboard().ClipObject());
    }
    EXPECT_EQ(pasted->Width, 40);
    EXPECT_EQ(pasted->Height, 30);
    // The clip object stays for the next paste.
    EXPECT_NE(main.Clipboard().ClipObject(), nullptr);
    pasted->DeleteFromPage(-1, nullptr);
  }
}

// Another program's picture pastes as an image part of its size, with the
// transparency its format carries: a clear pixel does not turn black.
TEST_F(Clipboard, AForeignPicturePastesAsAnImagePartWithItsOwnAlpha) {
  OfferPicture(30, 20);
  desktop.clipboardImage->Pixels[0] = 0;
  Paste();
  ASSERT_EQ(Children().size(), 1u);
  TObj* part = Children()[0];
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(part->Width, 30);
  EXPECT_EQ(part->Height, 20);
  const TRect bounds = part->GetUnionBounds(part, 1, 1, false);
  TImg drawn(bounds, 0);
  part->Draw(part, drawn, part->PagePos, 1, 1);
  EXPECT_EQ(drawn.Pixels[0], 0u);
  EXPECT_EQ(drawn.Pixels[std::int64_t{drawn.Width} * drawn.Height - 1], 0x4000FF00u);
}

// A picture that cannot be used is refused with the reason the command line
// gives for such a file, and nothing is pasted.
TEST_F(Clipboard, AnUnusablePictureIsRefusedWithItsReason) {
  const struct {
    TClipboardPicture why;
    const char* reason;
  } cases[] = {
      {TClipboardPicture::Unreadable, "ﾎﾞｰﾄﾞのﾌｧｲﾙでも、読み込める画像でもありません。"},
      {TClipboardPicture::TooLarge, "画像が大きすぎます(縦横 8192 ﾋﾟｸｾﾙまで)。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    desktop.clipboardRefusal = c.why;
    const std::size_t boxes = desktop.boxes().size();
    Paste();
    EXPECT_TRUE(Children().empty());
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(desktop.boxes().back().kind, TMessageKind::Error);
    EXPECT_EQ(desktop.boxes().back().text, std::string("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を貼り付けられません。\r\r") + c.reason);
  }
}

// The first content present wins: files, a link, a picture, a text.
TEST_F(Clipboard, TheFirstContentInOrderIsPasted) {
  const std::string file = folder.File("photo.png");
  std::ofstream(file) << "x";
  const std::vector<std::uint8_t> emf = UemfEnhanced(40, 20, {{0, 0, 20, 20, 0xFF0000}});
  const std::vector<std::uint8_t> wmf = UemfWindows(true, 40, 20, {{0, 0, 20, 20, 0xFF0000}});
  const std::string enhanced(emf.begin(), emf.end()), windows(wmf.begin(), wmf.end());
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> formats;
    bool picture;
    int kind;  // of the part pasted; -1 files, 0 nothing
    const char* partName;
  } cases[] = {
      {"files over a picture", {{"text/uri-list", MakeUriList({file})}}, true, -1, ""},
      {"a link over a picture", {{"text/x-moz-url", "https://example.org/a\nExample"}}, true, kKindExe, "Link"},
      {"a single web URI", {{"text/uri-list", "https://example.org/b\r\n"}}, false, kKindExe, "Link"},
      {"a picture over a text", {{"text/plain", "hello"}}, true, kKindImage, "Image"},
      {"a text", {{"text/plain", "hello"}}, false, kKindText, "Text"},
      {"a picture over a metafile", {{"image/emf", enhanced}}, true, kKindImage, "Image"},
      {"an enhanced metafile", {{"image/emf", enhanced}}, false, kKindIllustration, "Picture"},
      {"an enhanced metafile by its older name", {{"image/x-emf", enhanced}}, false, kKindIllustration, "Picture"},
      {"a placeable metafile", {{"image/wmf", windows}}, false, kKindIllustration, "Picture"},
      {"a metafile type holding no metafile", {{"image/emf", "not a metafile"}}, false, 0, ""},
      {"a file that is gone", {{"text/uri-list", MakeUriList({folder.File("gone.png")})}}, false, 0, ""},
      {"nothing pastable", {{"application/x-other", "??"}}, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.clipboard.clear();
    desktop.clipboard.insert(c.formats.begin(), c.formats.end());
    desktop.clipboardImage.reset();
    if (c.picture) OfferPicture(10, 10);
    main.Drops().TakeDroppedFiles({}, TDropWindow::Main);
    const std::vector<TObj*> before = Children();

    Paste();
    const std::vector<TObj*> added = Added(before);
    if (c.kind == -1) {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(main.Drops().PendingDropFiles(), std::vector<std::string>{file});
    } else if (c.kind == 0) {
      EXPECT_TRUE(added.empty());
      EXPECT_TRUE(main.Drops().PendingDropFiles().empty());
    } else {
      ASSERT_EQ(added.size(), 1u);
      EXPECT_EQ(added[0]->Kind, c.kind);
      EXPECT_EQ(added[0]->Name.rfind(c.partName, 0), 0u) << added[0]->Name;
      EXPECT_EQ(added[0]->MouseFlags & 0x0F, 4);
    }
    main.Commands().Clear();
  }
}

// A text pastes as a text part holding it; the part the paste made to hold
// it does not stay behind.
TEST_F(Clipboard, ATextPastesAsOneTextPartHoldingIt) {
  desktop.clipboard["text/plain"] = "hello board";
  Paste();
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(Children()[0]->Kind, kKindText);
  EXPECT_EQ(Children()[0]->Text, "hello board");
}

}  // namespace
