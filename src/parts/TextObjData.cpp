// Text parts: the text, its format and the operations that change them.

#include "parts/TextObjData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "model/TextEditorHook.h"
#include "parts/TextLayout.h"
#include "platform/Desktop.h"
#include "platform/GlyphRenderer.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

// Characters of a text file kept when its formatted reading gives nothing.
constexpr std::size_t kPlainFileChars = 1000;
// Point size of the default format of imported text when ImportText is given no model part.
constexpr int kImportPoints = 20;

// True for empty text and for text made only of blanks, tabs, CRs and LFs; ImportText uses it to
// fall back from clipboard RTF to plain text.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Only trailing blanks are cut, not tabs or line breaks: "12  " gives "12", and an all-blank
// string gives "".
std::string TrimRight(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Whether the text is a number as a C floating-point literal writes one.
bool ParseNumber(const std::string& text, double& value) {
  // Accepts an optional sign, digits with an optional fraction (at least one digit in all), then
  // an optional exponent that needs digits, and nothing after it. "1.5e3" gives 1500 and ".5"
  // passes, while "1e", "." and " 1" fail. strtod runs only after this check, and a result that
  // overflows to infinity, such as "1e999", is rejected.
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t first = exponent;
    while (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) ++exponent;
    if (exponent == first) return false;
    at = exponent;
  }
  if (at != text.size()) return false;
  value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value);
}

// The bytes of a file, at most limit of them; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::size_t limit, std::string& bytes) {
  // The buffer is sized to limit and then shrunk to gcount, so a short file comes back whole and a
  // longer one is cut at limit. Reaching end of file sets failbit, not badbit, so a short read
  // still returns true.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.resize(limit);
  file.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return !file.bad();
}

// Text of a file that is not RTF: UTF-8 when it is valid, else the system
// code page.
std::string DecodeTextFile(const std::string& bytes) {
  // Valid UTF-8 passes through unchanged; any other bytes are converted from Shift JIS.
  if (IsValidUtf8(bytes)) return bytes;
  return ConvertToUtf8(TTextEncoding::ShiftJis, bytes.data(), bytes.size());
}

bool EndsWithRtfExtension(const std::string& path) {
  // Case-insensitive: "notes.RTF" matches, and a path shorter than four characters never does.
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".rtf";
}

}  // namespace

TTextObjData::TTextObjData(TObj* part) : Part(part) {
  // The "!2" handle is opened first. "!0" is read only if it exists, so a new part keeps the
  // record's defaults.
  ReopenStreams();
  if (TPFile* file = Part->GetPFile(); file && file->Exists(StreamName("!0"))) {
    TVFile stream(file, StreamName("!0"));
    ReadTextPartRecord(stream, *this);
  }
  // The plain text starts from the part's text attribute, not from the RTF; only Load derives it
  // from the RTF.
  PlainText = Part->Text;
}

TTextObjData::~TTextObjData() = default;

// Streams are named by the part's path plus a suffix such as "!0", so ReopenStreams must run again
// after the path changes.
std::string TTextObjData::StreamName(const char* suffix) const { return Part->GetPath() + suffix; }

void TTextObjData::ReopenStreams() {
  TPFile* file = Part->GetPFile();
  // Without a part file PixelCache stays null, and every use checks it first.
  PixelCache = file ? std::make_unique<TVFile>(file, StreamName("!2")) : nullptr;
}

void TTextObjData::Load() {
  TPFile* file = Part->GetPFile();
  // The settings base is assigned through this reference, so a missing "!0" resets only the
  // record's fields and leaves the plain text and pending state alone.
  TTextPartSettings& settings = *this;
  if (file && file->Exists(StreamName("!0"))) {
    TVFile stream(file, StreamName("!0"));
    ReadTextPartRecord(stream, settings);
  } else {
    settings = TTextPartSettings{};
  }
  // With no RTF the previous PlainText is kept.
  if (!RtfBytes.empty()) {
    TRichText engine;
    LoadInto(engine);
    PlainText = engine.PlainText();
  }
  if (PixelCache) PixelCache->Clear();
}

void TTextObjData::Save(TObj* changer) {
  TObjRef self = Part;
  // Applying a pending change can remove the part; self is tested afterwards so that Part is not
  // used once it has gone.
  ApplyPendingText(changer);
  if (!self) return;
  if (RenderDue()) Render(nullptr);
  TPFile* file = Part->GetPFile();
  if (!file) return;
  TVFile target(file, StreamName("!0"));
  TPFile* scratchFile = FileM ? FileM->ScratchFile() : nullptr;
  // Without a scratch file "!0" is rewritten in place on every save.
  if (!scratchFile) {
    target.Clear();
    target.Seek(0);
    WriteTextPartRecord(target, *this);
    return;
  }
  TVFile scratch(scratchFile, StreamName("!0"));
  scratch.Clear();
  scratch.Seek(0);
  WriteTextPartRecord(scratch, *this);
  // Writing to scratch first leaves "!0" untouched when the record has not changed.
  if (!scratch.SameContent(target)) scratch.CopyTo(target);
  scratch.Clear();
}

std::string TTextObjData::CleanText(const std::string& text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Bytes 0x80 and up also pass, so UTF-8 sequences survive. Example: "a\tb\r\nc\n" becomes "a
    // b\r\nc", because a lone LF or lone CR is dropped.
    if (static_cast<unsigned char>(c) >= 0x20) {
      cleaned += c;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      cleaned += "\r\n";
      ++i;
    } else if (c == '\t') {
      cleaned += ' ';
    }
  }
  return cleaned;
}

void TTextObjData::SetText(const std::string& text, int size, TObj* changer) {
  // The comparison uses the uncleaned text, so text that only differs after cleaning is still
  // processed.
  if (text == PlainText && size <= 0) return;
  const std::string cleaned = CleanText(text);
  PlainText = cleaned;
  // While running, the size is recorded, the colour set to "none" so the size-only path is taken,
  // and the change applied at once. ApplyPendingText clears PendingChange, so only the "!0" write
  // waits for the next Save.
  if (RunInProgress()) {
    PendingChange = true;
    PendingSize = size;
    PendingColor = kNoPendingColor;
    PendingFontName.clear();
    ApplyPendingText(changer);
    return;
  }
  TObjRef self = Part;
  ApplyTextWithSize(cleaned, size, changer);
  if (self) Save(nullptr);
}

void TTextObjData::ApplyPendingText(TObj* changer) {
  if (!PendingChange) return;
  PendingChange = false;
  const std::string text = PlainText;
  // The colour sentinel picks the path: kNoPendingColor applies only the size, anything else also
  // applies the font name and colour.
  if (PendingColor == kNoPendingColor) {
    ApplyTextWithSize(text, PendingSize, changer);
  } else {
    ApplyTextWithFont(text, PendingSize, PendingColor, PendingFontName, changer);
  }
}

std::string TTextObjData::ApplyTextWithSize(const std::string& text, int size, TObj* changer) {
  TRichText engine;
  LoadRichEdit(engine);
  // A size of zero or less keeps every format as it is.
  if (size > 0) {
    FontSize = size;
    engine.ChangeFormats([size](TCharFormat& format) { format.SetPoints(size); });
  }
  return ReplaceText(engine, text, changer);
}

std::string TTextObjData::ApplyTextWithFont(const std::string& text, int size, std::int32_t colour,
                                            const std::string& fontName, TObj* changer) {
  TRichText engine;
  LoadRichEdit(engine);
  if (size > 0) {
    FontSize = size;
    engine.ChangeFormats([&](TCharFormat& format) {
      format.SetPoints(size);
      format.FontName = fontName;
      // Only the low 24 bits are kept: 0x12FF8000 gives 0xFF8000.
      format.Color = static_cast<std::uint32_t>(colour) & 0xFFFFFF;
    });
  }
  return ReplaceText(engine, text, changer);
}

std::string TTextObjData::FitToBox(const TRichText& engine, const std::string& text) const {
  const TCharFormat& first = engine.LineFormat(0);
  // The em height in pixels is points times 4/3: 12 pt gives 16.
  const int height = static_cast<int>(first.Points() * 4 / 3);
  const auto face = TTextObjDataF::Face(first, height, false);
  // The width minus the 6-pixel margin on each side: a box 100 wide leaves 88.
  const std::int64_t room = std::int64_t{Part->Width} - 12;
  const std::string trimmed = TrimRight(text);

  // A number is shortened to as many characters as fit.
  std::string number = trimmed;
  // Leading blanks are stripped because ParseNumber rejects them; the width test still measures
  // the trimmed text with its leading blanks.
  number.erase(0, std::min(number.find_first_not_of(' '), number.size()));
  double value = 0;
  if (ParseNumber(number, value)) {
    const int zero = face->Advance('0');
    // An over-wide number gets as many characters as zeros fit: 88 / 8 gives 11. A number that
    // fits is returned unchanged.
    if (face->TextWidth(trimmed) > room && zero > 0) return FormatNumberToWidth(value, static_cast<int>(room / zero));
    return text;
  }

  const std::u32string characters = Utf8ToCodePoints(text);
  const std::int64_t side = Vertical ? Part->Width : Part->Height;
  // The text is left alone when it has fewer than two characters, or when the side lines grow
  // along (height when horizontal, width when vertical) is not more than two em heights: em 16
  // with side 32 is left alone.
  if (characters.size() < 2 || !(2 * std::int64_t{height} < side)) return text;
  std::string wrapped;
  if (!Vertical) {
    if (face->TextWidth(trimmed) <= room) return text;
    std::int64_t running = 0;
    for (const char32_t code : characters) {
      if (code > 31) {
        const int width = face->Advance(code);
        // Greedy break before a character that would overflow, never at a line start, so one
        // over-wide character gets its own line. With room 88 and advances of 10, lines hold 8
        // characters, since the 9th would reach 90. A CR resets the count, and control characters
        // are copied without width.
        if (running > 0 && running + width > room) {
          wrapped += "\r\n";
          running = 0;
        }
        running += width;
      } else if (code == '\r') {
        running = 0;
      }
      AppendUtf8(wrapped, code);
    }
    return wrapped;
  }
  // A column holds as many characters as the height allows, each as high as
  // the whole text; a spacing that leaves no height per character leaves the
  // text as it is.
  const std::int64_t step = std::int64_t{LineSpacing} + face->CellHeight();
  const std::int64_t length = std::int64_t{Part->Height} - 12;
  // Wrapping is skipped when the text has fewer characters than length / step. Height 112 gives
  // length 100; with step 20 that allows 5, so 4 characters stay as they are. The loop below then
  // adds only CellHeight per character.
  if (step <= 0 || static_cast<std::int64_t>(Utf8ToCodePoints(trimmed).size()) < length / step) return text;
  std::int64_t running = 0;
  for (const char32_t code : characters) {
    if (code >= 32) {
      if (running > 0 && running + face->CellHeight() > length) {
        wrapped += "\r\n";
        running = 0;
      }
      running += face->CellHeight();
    } else if (code == '\r') {
      running = 0;
    }
    AppendUtf8(wrapped, code);
  }
  return wrapped;
}

std::string TTextObjData::ReplaceText(TRichText& engine, const std::string& text, TObj* changer) {
  TObjRef self = Part;
  // The attribute's own change then finds the text in place.
  PlainText = text;
  Part->SetText(text);
  if (!self) return text;
  // With auto-size on the text is kept as given, and StoreFromRichEdit resizes the box instead.
  const std::string result = AutoSize ? text : FitToBox(engine, text);
  PlainText = result;
  const TTextAlign align = engine.Alignment(0);
  // SetPlainText replaces the content, so the first line's format becomes the default and the
  // first paragraph's alignment is restored afterwards. An empty result is stored as a single
  // blank.
  engine.SetDefaultFormat(engine.LineFormat(0));
  engine.SetPlainText(result.empty() ? " " : result);
  engine.SetAlignment(align);
  StoreFromRichEdit(&engine, true, changer);
  return text;
}

void TTextObjData::StoreFromRichEdit(TRichText* engine, bool apply, TObj* changer) {
  if (engine) {
    const int length = engine->Length();
    // Content past kMaxChars is deleted: 2100 characters lose the last 52.
    if (length > kMaxChars) engine->Delete(kMaxChars, length - kMaxChars);
    PlainText = engine->PlainText();
    RtfBytes = WriteRtf(*engine);
  }
  if (!apply) return;
  TObjRef self = Part;
  if (AutoSize) {
    // A null engine measures the stored RTF instead. The box is resized before the part is marked
    // changed.
    Part->ResizeBox(engine ? MeasureText(*engine) : MeasureText(), changer);
    if (!self) return;
  }
  MarkChanged(changer);
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TTextObjData::LoadInto(TRichText& engine) const {
  // RTF that is missing or fails to parse falls back to a default built from TextColor, FontSize
  // and the part's text attribute.
  if (!RtfBytes.empty() && ReadRtf(RtfBytes, engine)) return;
  // The default: the text attribute in the first-character fields.
  TCharFormat format;
  format.Color = static_cast<std::uint32_t>(TextColor) & 0xFFFFFF;
  format.SetPoints(FontSize);
  engine.Clear();
  engine.SetDefaultFormat(format);
  engine.SetPlainText(Part->Text);
}

void TTextObjData::EncodeDefaultRtf() {
  if (!RtfBytes.empty()) return;
  TRichText engine;
  LoadInto(engine);
  RtfBytes = WriteRtf(engine);
}

void TTextObjData::LoadRichEdit(TRichText& engine) {
  // The RTF is created first if absent, so later stores start from a real RTF; PlainText is then
  // refreshed from the engine.
  EncodeDefaultRtf();
  LoadInto(engine);
  PlainText = engine.PlainText();
}

void TTextObjData::DeleteTextRange(int start, int count) {
  TRichText engine;
  LoadRichEdit(engine);
  engine.Delete(start, count);
  PlainText = engine.PlainText();
  TObjRef self = Part;
  Part->SetText(PlainText);
  if (self) StoreFromRichEdit(&engine, true, nullptr);
}

void TTextObjData::SetTextColor(std::int32_t colour, TObj* changer) {
  TRichText engine;
  LoadRichEdit(engine);
  // The colour goes into every format, and only the RTF is rewritten; the box is not resized.
  engine.ChangeFormats([colour](TCharFormat& format) { format.Color = static_cast<std::uint32_t>(colour) & 0xFFFFFF; });
  RtfBytes = WriteRtf(engine);
  TObjRef self = Part;
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
  if (self) MarkChanged(changer);
}

std::string TTextObjData::GetFontName() const {
  TRichText engine;
  LoadInto(engine);
  return engine.LineFormat(0).FontName;
}

void TTextObjData::SetSpacing(std::int32_t& field, int pixels, TObj* changer) {
  // Setting the same value does nothing. Otherwise the box is remeasured from the stored RTF with
  // the new spacing.
  if (field == pixels) return;
  field = pixels;
  TObjRef self = Part;
  if (AutoSize) {
    Part->ResizeBox(MeasureText(), changer);
    if (!self) return;
  }
  MarkChanged(changer);
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TTextObjData::ImportText(const std::string& path, TObj* model) {
  TRichText engine;
  const TTextObjData* modelText = model ? model->GetTypeData<TTextObjData>() : nullptr;
  if (modelText) {
    TRichText modelEngine;
    modelText->LoadInto(modelEngine);
    // The model part's first-line format becomes the default, so imported text looks like the
    // model.
    engine.SetDefaultFormat(modelEngine.LineFormat(0));
  } else {
    TCharFormat format;
    format.SetPoints(kImportPoints);
    engine.SetDefaultFormat(format);
  }
  engine.Clear();

  // With an empty path, clipboard RTF is tried first; if its text is blank, clipboard plain text
  // is used instead.
  if (path.empty()) {
    std::string bytes;
    if (CurrentDesktop().ReadClipboard("text/rtf", bytes)) ReadRtf(bytes, engine);
    if (IsBlank(engine.PlainText())) {
      engine.Clear();
      if (CurrentDesktop().ReadClipboard("text/plain", bytes)) engine.SetPlainText(DecodeTextFile(bytes));
    }
  } else if (path != "*") {
    std::string bytes;
    if (!ReadFileBytes(path, static_cast<std::size_t>(kMaxRtfLength), bytes)) {
      engine.Clear();
    } else {
      if (EndsWithRtfExtension(path)) {
        ReadRtf(bytes, engine);
      } else {
        engine.SetPlainText(DecodeTextFile(bytes));
      }
      // When the formatted reading gives no text, for example RTF that does not parse, the decoded
      // bytes are used as plain text, cut to kPlainFileChars code points.
      if (engine.PlainText().empty()) {
        std::u32string characters = Utf8ToCodePoints(DecodeTextFile(bytes));
        if (characters.size() > kPlainFileChars) characters.resize(kPlainFileChars);
        engine.SetPlainText(CodePointsToUtf8(characters));
      }
    }
  }
  TObjRef self = Part;
  StoreFromRichEdit(&engine, true, nullptr);
  if (self) Part->SetText(PlainText);
}

TRect TTextObjData::MeasureText(const TRichText& engine) const {
  return TTextObjDataF::Measure(engine, Vertical != 0, LineSpacing, CharSpacing);
}

TRect TTextObjData::MeasureText() const {
  TRichText engine;
  LoadInto(engine);
  return MeasureText(engine);
}

void TTextObjData::BakeTransform(int width, int height, TObj* changer) {
  TRichText engine;
  LoadRichEdit(engine);
  const TRect measured = MeasureText(engine);
  // An empty measurement leaves everything unchanged.
  if (measured.Width() <= 0 || measured.Height() <= 0) return;
  // The smaller ratio keeps both sides inside the box. Measured 200x100 into 100x80 gives min(0.5,
  // 0.8) = 0.5, so line spacing 10 becomes 5 and 24 pt becomes 12 pt (never below 1). CharSpacing
  // is not scaled.
  const double factor = std::min(static_cast<double>(width) / measured.Width(), static_cast<double>(height) / measured.Height());
  LineSpacing = static_cast<std::int32_t>(std::trunc(LineSpacing * factor));
  engine.ChangeFormats([factor](TCharFormat& format) {
    format.SetPoints(std::max<std::int64_t>(1, static_cast<std::int64_t>(std::trunc(format.Points() * factor))));
  });
  RtfBytes = WriteRtf(engine);
  PlainText = engine.PlainText();
  TObjRef self = Part;
  if (AutoSize) {
    Part->ResizeBox(MeasureText(engine), changer);
    if (!self) return;
  }
  Save(changer);
  if (!self) return;
  MarkChanged(changer);
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
  ReloadTextEditors(Part);
}

void TTextObjData::ApplyScale(TObj* changer) { Part->BakeTransform(true, changer); }

void TTextObjData::MarkChanged(TObj* changer) {
  // What arrives from live sharing shows as it came.
  if (changer && changer == ShareHost().ShareSource()) return;
  NeedsRender = true;
  if (ChangeHub().IsLocalChange(changer) || ShareHost().SetTopBoxConnected()) ShareHost().AddChangedPart(Part);
}

bool TTextObjData::RenderDue() const {
  if (NeedsRender) return true;
  // A part never rendered has nothing to show until it is.
  TPFile* file = Part->GetPFile();
  const std::string name = StreamName("!1");
  // Returns true when "!1" is missing or empty; with no part file and no flag nothing is due.
  return file && (!file->Exists(name) || TVFile(file, name).Size() == 0);
}

void TTextObjData::BeforeStreamCopy() {
  // Saving first makes the copied streams hold the current text and rendering.
  if (PendingChange || RenderDue()) Save(nullptr);
}

void TTextObjData::StoreContent(int, std::vector<std::string>&) {
  if (RenderDue()) Render(nullptr);
  // Only "!2", the raw pixels, is dropped; the rendered "!1" stays.
  if (PixelCache) PixelCache->Clear();
}

void TTextObjData::CompressImages(int) {
  std::vector<std::string> unused;
  StoreContent(0, unused);
}

// The answer depends only on the changed part's name, as judged by UsesPartName.
bool TTextObjData::OnPartChanged(TObj* part) { return UsesPartName(part->Name); }
