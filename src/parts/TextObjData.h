#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/TypeData.h"
#include "parts/RichText.h"
#include "parts/TextPartRecord.h"

class TImg;
class TObj;
class TVFile;

// Type data of text parts (kind 7): formatted text kept as RTF with its plain
// text, rendered into the part's streams "!1" (compact picture) and "!2"
// (raw pixels of the box) only when it changed, and drawn with a frame,
// background and shadow that may differ between page 0 and the other pages.
//
// Every operation on the formatted text loads the RTF into a rich-text
// engine of its own, changes or measures it there and takes the RTF back.
//
// The implementation is split by job: TextObjData.cpp (the text and its
// operations), TextObjDataPaint.cpp (rendering and painting; the layouts
// are TTextObjDataF's, TextLayout.cpp, and the compact picture's colours
// are spread by TextColourSpread.cpp) and TextDecoration.cpp (frame,
// background and shadow).
class TTextObjData : public TTypeData, public TTextPartSettings {
 public:
  explicit TTextObjData(TObj* part);
  ~TTextObjData() override;
  TTextObjData(const TTextObjData&) = delete;
  TTextObjData& operator=(const TTextObjData&) = delete;

  // ---- The text and its format (TextObjData.cpp) ----

  // Drops both records and reads every field and the RTF from "!0" again;
  // the plain text follows the RTF and "!2" is emptied.
  void Load();
  // Applies a pending change, renders when needed and writes "!0" (through
  // a scratch stream, over "!0" only when the bytes differ).
  void Save(TObj* changer);
  const std::string& GetText() const { return PlainText; }
  // A tab becomes a blank, a CR followed by LF stays, every other character
  // below 32 goes.
  static std::string CleanText(const std::string& text);
  // Sets the cleaned text keeping the format. While the board runs the
  // change is applied at once and "!0" waits for the next save; otherwise
  // the part is saved. size > 0 also gives every character that size.
  void SetText(const std::string& text, int size, TObj* changer) override;
  void ApplyPendingText(TObj* changer);
  std::string ApplyTextWithSize(const std::string& text, int size, TObj* changer);
  // size > 0 also gives every character the font name and the colour 0x00RRGGBB.
  std::string ApplyTextWithFont(const std::string& text, int size, std::int32_t colour, const std::string& fontName,
                                TObj* changer);
  // Puts the text into the loaded engine keeping the first format; with
  // auto-size off, a number is shortened and long text wrapped to the box.
  std::string ReplaceText(TRichText& engine, const std::string& text, TObj* changer);
  // Takes text and RTF from the engine (cut to kMaxChars); with apply, fits
  // the box to the text when auto-size is on and marks the part changed.
  void StoreFromRichEdit(TRichText* engine, bool apply, TObj* changer);
  // The RTF (the default one when there is none) loaded into the engine;
  // the plain text is taken from it.
  void LoadRichEdit(TRichText& engine);
  // The same without storing anything: the default RTF is the text
  // attribute in the first-character fields' format.
  void LoadInto(TRichText& engine) const;
  // Builds the RTF from the text attribute and the first-character fields
  // when the part has none.
  void EncodeDefaultRtf();
  void DeleteTextRange(int start, int count);
  // colour: 0x00RRGGBB.
  void SetTextColor(std::int32_t colour, TObj* changer);
  std::int32_t GetTextColor() const { return TextColor; }
  int GetFontSize() const { return FontSize; }
  std::string GetFontName() const;
  void SetLineSpacing(int pixels, TObj* changer) { SetSpacing(LineSpacing, pixels, changer); }
  void SetCharSpacing(int pixels, TObj* changer) { SetSpacing(CharSpacing, pixels, changer); }
  // From a file, from the clipboard (path "") or empty (path "*"), in the
  // model part's first format when one is given.
  void ImportText(const std::string& path, TObj* model);
  // Scales the fonts so that the text fits a width x height box.
  void BakeTransform(int width, int height, TObj* changer);
  // Asks the part to bake its scale into the text.
  void ApplyScale(TObj* changer);
  // Flags a rendering and reports the part to live sharing.
  void MarkChanged(TObj* changer);
  // The text block's rectangle with its margins, centred on the origin:
  // of the engine's content, or of the stored RTF.
  TRect MeasureText(const TRichText& engine) const;
  TRect MeasureText() const;

  // ---- Rendering and painting (TextObjDataPaint.cpp) ----

  // Lays the text out into target, or (none) into a picture of the box
  // stored as "!1" and "!2".
  void Render(TImg* target);
  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The text laid out afresh at magnification (at most 4, and at most
  // kMaxMagnifiedSide pixels a side) and drawn through the transform.
  void PaintMagnified(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity, int magnification);
  // The magnification a box of width x height is painted at for f.
  static int MagnifiedFactor(int f, int width, int height);

  // ---- Frame, background and shadow (TextDecoration.cpp) ----

  static void InitDecoration(TTextBkColorData& record) { record = TTextBkColorData{}; }
  // The box united with what every present record occupies.
  std::optional<TRect> GetDecoratedRect() const override;
  // Draws the active record's shadow, background and frame under the text;
  // answers the text's opacity (0 .. 255).
  int DrawDecoration(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity);
  // A frame line inside the rectangle (image coordinates).
  static void DrawFrame(TImg& image, const TRect& frame, int kind, int width, int radius, std::uint32_t colour1,
                        std::uint32_t colour2);
  // otherPages 0: page 0 shows a card of the colour without text; set: the
  // other pages show the text without background.
  void SetPageBackground(bool otherPages, std::uint32_t colour);
  void SetBackgroundColor(std::uint32_t colour);
  void ClearDecorations();
  // Page n is about to be deleted while the part has two pages or more.
  void DropPageFrame(int n);
  bool UsesPartName(const std::string& name) const;

  // ---- Requests of the part object ----

  bool OnPartChanged(TObj* part) override;
  // The text is baked when the part's bake is done (FinishBake).
  void FinishBake(int width, int height, TObj* changer) override { BakeTransform(width, height, changer); }
  void SetContentBounds(const TRect&, TObj* changer) override { MarkChanged(changer); }
  // Renders when needed, then empties "!2".
  void StoreContent(int, std::vector<std::string>&) override;
  void CompressImages(int) override;
  // A pending change or rendering reaches the streams.
  void BeforeStreamCopy() override;
  void ReloadTypeData() override { Load(); }
  void DeleteFrame(int n) override { DropPageFrame(n); }
  // Closes the "!2" handle and opens it again by the part's current path.
  void ReopenStreams() override;

  // Characters an editor's text is cut to.
  static constexpr int kMaxChars = 2048;
  // The largest side of a magnified rendering.
  static constexpr int kMaxMagnifiedSide = 7372;

  TObj* Part;
  std::string PlainText;
  std::unique_ptr<TVFile> PixelCache;
  bool PendingChange = false;
  std::int32_t PendingSize = 0;
  static constexpr std::int32_t kNoPendingColor = static_cast<std::int32_t>(0x80000000);
  std::int32_t PendingColor = kNoPendingColor;
  std::string PendingFontName;
  bool NeedsRender = false;

 private:
  std::string StreamName(const char* suffix) const;
  // With auto-size off: a number shortened to the box's width, or a long
  // text broken into lines that fit the box.
  std::string FitToBox(const TRichText& engine, const std::string& text) const;
  void SetSpacing(std::int32_t& field, int pixels, TObj* changer);
  // A rendering is flagged, or the part has never been rendered.
  bool RenderDue() const;
  // The record that applies on the part's current page.
  TTextBkColorData* ActiveDecoration();
};
