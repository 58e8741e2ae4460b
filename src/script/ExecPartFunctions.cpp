// The part functions of statements: @Set and @Get of part settings, pixel
// sampling, @Draw, the page-animation controls, @SetPageTime and Load.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "platform/FileShare.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/PartAnimation.h"
#include "script/PartFunctionHost.h"
#include "script/RunServices.h"
#include "script/RunStatements.h"
#include "storage/FileM.h"

namespace {

// The settings that @Set and @Get reach by name; the stored texts are those
// users write, compared without regard to case.
enum class TSetting {
  Name,
  Memo,
  PosZ,
  Tool,
  Card,
  Message,
  DispAnim,
  AnimCount,
  LoopAnim,
  AnimMinWaitTime,
  AnimMaxWaitTime,
  PageTime,
  AnimMode,
  AutoZeroPage,
  StepAnim,
  MouseDragMode,
  MouseMode,
  MouseParentMode,
  MouseJumpPage,
  MouseOverAnim,
  AnimEffectTime,
  AnimEffectMode,
  AnimEffectParam,
  // Unknown is what FindSetting returns for any text not in kSettings, the empty text included.
  // @Set handles Name in the same branch as Unknown, so a name change goes through the table path.
  // @Get handles Card and Message that way too.
  Unknown,
};

// Every key is already lower case and none repeats, so a match needs the caller to lower the text
// first, as LowerTrimmed does.
constexpr std::pair<const char*, TSetting> kSettings[] = {
    {"name", TSetting::Name},
    {"memo", TSetting::Memo},
    {"posz", TSetting::PosZ},
    {"tool", TSetting::Tool},
    {"card", TSetting::Card},
    {"message", TSetting::Message},
    {"dispanim", TSetting::DispAnim},
    {"animcount", TSetting::AnimCount},
    {"loopanim", TSetting::LoopAnim},
    {"animminwaittime", TSetting::AnimMinWaitTime},
    {"animmaxwaittime", TSetting::AnimMaxWaitTime},
    {"pagetime", TSetting::PageTime},
    {"animmode", TSetting::AnimMode},
    {"autozeropage", TSetting::AutoZeroPage},
    {"stepanim", TSetting::StepAnim},
    {"mousedragmode", TSetting::MouseDragMode},
    {"mousemode", TSetting::MouseMode},
    {"mouseparentmode", TSetting::MouseParentMode},
    {"mousejumppage", TSetting::MouseJumpPage},
    {"mouseoveranim", TSetting::MouseOverAnim},
    {"animeffecttime", TSetting::AnimEffectTime},
    {"animeffectmode", TSetting::AnimEffectMode},
    {"animeffectparam", TSetting::AnimEffectParam},
};

// Surrounding space is cut by TrimText first, so " PosZ " becomes "posz". Only ASCII A to Z are
// lowered; every other byte, multibyte text included, passes unchanged.
std::string LowerTrimmed(const std::string& text) {
  std::string s(TrimText(text));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A linear scan over kSettings; the first exact match wins.
TSetting FindSetting(const std::string& lowered) {
  for (const auto& [name, setting] : kSettings)
    if (lowered == name) return setting;
  return TSetting::Unknown;
}

// Seconds to milliseconds, half a millisecond rounding up, saturated.
std::int32_t Milliseconds(double seconds) { return ClampToInt32(seconds * 1000 + 0.5); }

// Unlike Milliseconds, no half is added. A time past 65535 ms wraps, so 70 s gives 70000 & 0xFFFF
// = 4464. A negative time wraps too: -0.001 s gives -1, which becomes 65535.
std::uint16_t Wait16(double seconds) {
  // Kept in 16 bits as the stored record keeps it.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(ClampToInt32(seconds * 1000)) & 0xFFFF);
}

// Formats through a TValue set as a real, so @Get returns a real in the same text form as the
// script's other reals.
std::string RealText(double value) {
  TValue v;
  v.SetReal(value);
  return TextOf(v);
}

// Any non-zero byte gives "1", which is why a masked bit such as MouseFlags & 0x10 can be passed
// straight in.
std::string Flag(std::uint8_t flag) { return flag ? "1" : "0"; }

// Byte b (0 time, 1 parameter, 2 mode) of a page-effect word.
std::uint32_t WithByte(std::uint32_t word, int b, std::uint32_t value) {
  // Only the low byte of value is used. Example: word 0x00020304, b 1, value 0x7F. Bits 8 to 15
  // are cleared to give 0x00020004, then 0x7F00 is set to give 0x00027F04.
  const int shift = 8 * b;
  return (word & ~(0xFFu << shift)) | ((value & 0xFF) << shift);
}

// The page effect word that @Get reads for an index.
std::uint32_t EffectWord(const TObj& part, int index) {
  // Without a per-page table, or with no pages, the one shared word is read whatever the index.
  // Otherwise the index is clamped into the page range: -1 (no repetition) reads page 0, and 40 on
  // a three-page part reads page 2.
  if (!part.PageEffects || part.PageCount() <= 0) return part.GetPageEffect();
  return part.GetPageEffectAt(std::clamp(index, 0, part.PageCount() - 1));
}

}  // namespace

// A reference of -1 stands for the running part itself. Any other reference goes through its
// variable entry, and null comes back when there is no entry. Every caller treats null as "do
// nothing".
TObj* TExecDM::ReferencedPart(std::int32_t reference) const {
  if (reference == -1) return CurrentPart;
  const TVariableEntry* entry = Entry(reference);
  return entry ? BoundPart(*entry) : nullptr;
}

// RepeatCount only grows here. When several calls in a statement ask for repetitions, the largest
// request stands.
void TExecDM::RaiseRepeatCount(int count) {
  if (count > RepeatCount) RepeatCount = count;
}

// ---- @Set and @Get ----

void TExecDM::CallSet(bool indexed) {
  // The value is popped first, then the optional index, then the name, so the script pushed name,
  // [index], value. Without an explicit index, the current repetition is used while repeating, and
  // otherwise -1, meaning the default or all pages. 0 is pushed whether or not a part was found.
  const std::int32_t reference = Operand();
  const std::string value = TextOf(PopValue());
  int index = RepeatCount != 0 ? RepetitionIndex : -1;
  if (indexed) index = ClampToInt32(RealOf(PopValue()));
  const std::string name = TextOf(PopValue());
  if (TObj* part = ReferencedPart(reference)) SetAttribute(part, name, index, value);
  PushInteger(0);
}

// Same pop order as CallSet, minus the value. A missing part gives the empty text rather than an
// error.
void TExecDM::CallGet(bool indexed) {
  const std::int32_t reference = Operand();
  int index = RepeatCount != 0 ? RepetitionIndex : -1;
  if (indexed) index = ClampToInt32(RealOf(PopValue()));
  const std::string name = TextOf(PopValue());
  TObj* part = ReferencedPart(reference);
  PushText(part ? GetAttribute(part, name, index) : std::string());
}

// There are three cases. Without per-page effects, the shared word changes and the index is
// ignored. With them, -1 changes every page, an index in range changes that page, and any other
// index changes nothing. CurrentPart is passed as the part making the change.
void TExecDM::ChangeEffectByte(TObj* part, int b, std::uint32_t value, int index) {
  const int pages = part->PageCount();
  if (!part->PageEffects) {
    part->ChangePageEffect(WithByte(part->GetPageEffect(), b, value), CurrentPart, -1);
  } else if (index == -1) {
    for (int k = 0; k < pages; ++k) part->ChangePageEffect(WithByte(part->GetPageEffectAt(k), b, value), CurrentPart, k);
  } else if (index >= 0 && index < pages) {
    part->ChangePageEffect(WithByte(part->GetPageEffectAt(index), b, value), CurrentPart, index);
  }
}

// The value is parsed once as a number even for text settings, and n is that number saturated to
// 32 bits. raise collects how many repetitions the setting asks for. Page-indexed settings ask for
// one per page, so a repeated @Set reaches every page.
void TExecDM::SetAttribute(TObj* part, const std::string& name, int index, const std::string& value) {
  const std::string lowered = LowerTrimmed(name);
  const double v = ParseNumberText(value);
  const std::int32_t n = ClampToInt32(v);
  const int pages = part->PageCount();
  int raise = 0;
  switch (FindSetting(lowered)) {
    case TSetting::Memo:
      if (part->Memo != value) part->Memo = value;
      break;
    case TSetting::PosZ:
      // Z order belongs to the parent's current page, so a part without a parent is left
      // unchanged.
      if (part->Parent) part->SetZOrder(part->Parent->CurPage, n, CurrentPart);
      break;
    case TSetting::Tool:
      PartFunctionHost().ToolCommand(value);
      break;
    case TSetting::Card:
      PartFunctionHost().CardCommand(part, value, CurrentPart);
      break;
    case TSetting::Message:
      PartFunctionHost().PageMessage(part, value);
      break;
    case TSetting::DispAnim:
      // The flag is stored before StartOrStopAnimation is called for the part; LoopAnim follows
      // the same order.
      part->DispAnim = n != 0;
      PartAnimation().StartOrStopAnimation(part, CurrentPart);
      break;
    case TSetting::AnimCount:
      part->SetRepeatCount(n);
      break;
    case TSetting::LoopAnim:
      part->LoopAnim = n != 0;
      PartAnimation().StartOrStopAnimation(part, CurrentPart);
      break;
    case TSetting::AnimMinWaitTime:
      part->AnimMinWait = Wait16(v);
      break;
    case TSetting::AnimMaxWaitTime:
      part->AnimMaxWait = Wait16(v);
      break;
    case TSetting::PageTime: {
      // For example, 0.25 s becomes 250 ms. Index -1 drops the per-page table so every page falls
      // back to DefaultPageTime. An index past the pages changes nothing, but the repetition
      // request is still raised to the page count.
      const std::int32_t t = Milliseconds(v);
      if (index == -1) {
        part->PageTimes.reset();
        part->DefaultPageTime = t;
      } else if (index >= 0 && index < pages) {
        part->SetPageTime(index, t);
      }
      raise = pages;
      break;
    }
    case TSetting::AnimMode:
      // Script 0 or below is stored as 1, script 1 as 3, and 2 or above as 2. GetAttribute maps
      // stored 3 back to "1", 2 to "2" and anything else to "0".
      part->AnimMode = static_cast<std::uint8_t>(n <= 0 ? 1 : n == 1 ? 3 : 2);
      break;
    case TSetting::AutoZeroPage:
      part->AutoZeroPage = n != 0;
      break;
    case TSetting::StepAnim:
      part->StepAnim = n != 0;
      // Turning step mode on snaps the page position down to a whole page, so 2.7 becomes 2;
      // turning it off leaves the position alone.
      if (part->StepAnim) part->SetPagePosition(std::floor(part->PagePos));
      break;
    case TSetting::MouseDragMode:
      // Mouse modes are held in four bits, hence 0 to 15. The drag mode is read back as the low
      // four bits of MouseFlags.
      part->SetMouseDragMode(std::clamp(n, 0, 15), CurrentPart);
      break;
    case TSetting::MouseMode:
      part->SetMouseMode(std::clamp(n, 0, 15), CurrentPart);
      break;
    case TSetting::MouseParentMode:
      part->SetMouseParentMode(std::clamp(n, 0, 15), CurrentPart);
      break;
    case TSetting::MouseJumpPage: {
      // The page is kept between -4 and the last page: with three pages, 9 becomes 2 and -10
      // becomes -4. With no pages, any n of 0 or more becomes -1.
      int page = std::max(n, -4);
      if (page >= pages) page = pages - 1;
      part->SetJumpPage(page, CurrentPart);
      break;
    }
    case TSetting::MouseOverAnim:
      // Only bit 0x10 of MouseFlags changes; the mode bits beside it are kept.
      part->MouseFlags = static_cast<std::uint8_t>(n != 0 ? part->MouseFlags | 0x10 : part->MouseFlags & ~0x10);
      break;
    case TSetting::AnimEffectTime:
      // The time is stored in quarter seconds in byte 0, limited to 0 to 16, that is up to 4 s.
      // For example, 1.3 s gives 5.2 and then 5, which reads back as 1.25.
      ChangeEffectByte(part, 0, static_cast<std::uint32_t>(std::clamp(ClampToInt32(v * 4), 0, 16)), index);
      raise = pages;
      break;
    case TSetting::AnimEffectMode:
      // Mode goes to byte 2 and the parameter to byte 1 (below), each limited to one byte.
      ChangeEffectByte(part, 2, static_cast<std::uint32_t>(std::clamp(n, 0, 255)), index);
      raise = pages;
      break;
    case TSetting::AnimEffectParam:
      ChangeEffectByte(part, 1, static_cast<std::uint32_t>(std::clamp(n, 0, 255)), index);
      raise = pages;
      break;
    case TSetting::Name:
    // On a table part, the host's SetTableAttribute decides. Its result is both the repetition
    // request and, when non-zero, the sign that the name was known. On any other part, a table
    // attribute name is accepted without a change or an error; any other name is reported.
    case TSetting::Unknown: {
      bool known = false;
      if (part->Kind == kKindTable) {
        raise = PartFunctionHost().SetTableAttribute(part, lowered, index, value);
        known = raise != 0;
      } else {
        known = PartFunctionHost().IsTableAttributeName(lowered);
      }
      if (!known) Report(kRunErrorSetUnknown, "@Set " + name + " is not found.");
      break;
    }
  }
  // Applied once after the switch. A raise of 0 leaves RepeatCount as it is.
  RaiseRepeatCount(raise);
}

// Mirrors SetAttribute, with the same name matching and repetition requests. The result stays
// empty for Tool and for PosZ on a part without a parent.
std::string TExecDM::GetAttribute(TObj* part, const std::string& name, int index) {
  const std::string lowered = LowerTrimmed(name);
  const int pages = part->PageCount();
  std::string result;
  int raise = 0;
  switch (FindSetting(lowered)) {
    case TSetting::Name:
      result = part->Name;
      break;
    case TSetting::Memo:
      result = part->Memo;
      break;
    case TSetting::PosZ:
      if (part->Parent) result = std::to_string(part->GetZOrder(part->Parent->CurPage));
      break;
    case TSetting::Tool:
      break;
    case TSetting::DispAnim:
      result = Flag(part->DispAnim);
      break;
    case TSetting::LoopAnim:
      result = Flag(part->LoopAnim);
      break;
    case TSetting::AutoZeroPage:
      result = Flag(part->AutoZeroPage);
      break;
    case TSetting::StepAnim:
      result = Flag(part->StepAnim);
      break;
    case TSetting::MouseOverAnim:
      result = Flag(part->MouseFlags & 0x10);
      break;
    case TSetting::AnimCount:
      result = std::to_string(part->AnimCount);
      break;
    case TSetting::AnimMinWaitTime:
      result = RealText(part->AnimMinWait * 0.001);
      break;
    case TSetting::AnimMaxWaitTime:
      result = RealText(part->AnimMaxWait * 0.001);
      break;
    case TSetting::PageTime: {
      std::int32_t t = part->DefaultPageTime;
      if (part->PageTimes && !part->PageTimes->empty()) {
        const auto& times = *part->PageTimes;
        // A non-empty per-page table wins over DefaultPageTime, with the index clamped into it, so
        // -1 reads the first entry. A negative stored time is reported as "-1"; otherwise it is
        // shown as seconds, so 250 ms gives the real 0.25.
        t = times[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(times.size()) - 1))];
      }
      result = t >= 0 ? RealText(t * 0.001) : "-1";
      raise = pages;
      break;
    }
    case TSetting::AnimMode:
      result = part->AnimMode == 3 ? "1" : part->AnimMode == 2 ? "2" : "0";
      break;
    case TSetting::MouseDragMode:
      result = std::to_string(part->MouseFlags & 0x0F);
      break;
    case TSetting::MouseMode:
      result = std::to_string(part->GetMouseMode());
      break;
    case TSetting::MouseParentMode:
      result = std::to_string(part->GetParentMouseMode());
      break;
    case TSetting::MouseJumpPage:
      result = std::to_string(part->JumpPage);
      break;
    case TSetting::AnimEffectTime:
      // Byte 0 holds quarter seconds, so 5 reads as 1.25 s. The mode is byte 2 and the parameter
      // byte 1.
      result = RealText((EffectWord(*part, index) & 0xFF) * 0.25);
      raise = pages;
      break;
    case TSetting::AnimEffectMode:
      result = std::to_string((EffectWord(*part, index) >> 16) & 0xFF);
      raise = pages;
      break;
    case TSetting::AnimEffectParam:
      result = std::to_string((EffectWord(*part, index) >> 8) & 0xFF);
      raise = pages;
      break;
    case TSetting::Card:
    case TSetting::Message:
    case TSetting::Unknown: {
      bool known = false;
      if (part->Kind == kKindTable) {
        if (std::optional<std::string> text = PartFunctionHost().GetTableAttribute(part, lowered)) {
          result = std::move(*text);
          known = true;
          // A table attribute asks for a single repetition, unlike the page settings.
          raise = 1;
        }
      } else {
        known = PartFunctionHost().IsTableAttributeName(lowered);
      }
      if (!known) Report(kRunErrorGetUnknown, "@Get " + name + " is not found.");
      break;
    }
  }
  RaiseRepeatCount(raise);
  return result;
}

// ---- Pixels ----

void TExecDM::GetImagePixel() {
  // Pops y, x and channel in that order, so the script pushed channel, x, y. Without a part,
  // pixels or a positive size, 0 is pushed and nothing else happens.
  const std::int32_t reference = Operand();
  const double y = RealOf(PopValue());
  const double x = RealOf(PopValue());
  const std::int32_t channel = IntegerOf(PopValue());
  TObj* part = ReferencedPart(reference);
  TPartFunctionHost& host = PartFunctionHost();
  if (!part || !host.HasPixels(part) || part->Width <= 0 || part->Height <= 0) {
    PushInteger(0);
    return;
  }
  std::int32_t px = 0, py = 0;
  // Channel 5 walks every pixel, one per repetition, row by row. With width 4, repetition 6 reads
  // (2, 1). The request is capped at the largest int.
  if (channel == 5) {
    const std::int64_t count = static_cast<std::int64_t>(part->Width) * part->Height;
    RaiseRepeatCount(static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max())));
    px = RepetitionIndex % part->Width;
    py = RepetitionIndex / part->Width;
  } else {
    // Otherwise x and y are measured from the centre with y up. With width 10 and height 6, x -5
    // and y 3 give (0, 0), the top-left pixel.
    px = ClampToInt32(std::floor(part->Width / 2 + x));
    py = ClampToInt32(-std::floor(y - part->Height / 2));
  }
  const std::uint32_t pixel = host.PartPixel(part, px, py);
  // Once no run is in progress and this is the last repetition, the part's pixel cache is freed;
  // during a run it is kept.
  if (!RunInProgress() && RepetitionIndex + 1 >= RepeatCount) host.FreePixelCache(part);
  std::uint32_t result = pixel;
  // Channels 0 to 3 each take one byte from the top: 0 takes bits 24 to 31 and 3 the lowest byte.
  // Channels 4 and 5 return the whole word, and any other channel gives 0.
  if (channel >= 0 && channel <= 3) result = (pixel >> (24 - 8 * channel)) & 0xFF;
  else if (channel != 4 && channel != 5) result = 0;
  PushInteger(static_cast<std::int32_t>(result));
}

// code splits as mode = code / 5 (0 mean, 1 largest, 2 smallest) and channel = code % 5 (0 to 3
// one byte, 4 all four packed). For example, code 7 is the largest value of byte 2. Codes outside
// 0 to 14 give 0.
std::int32_t SampleDisc(const TImg& image, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t code) {
  if (code < 0 || code > 14) return 0;
  const int mode = code / 5, channel = code % 5;
  // The square is kept within 4096 pixels a side whatever radius is asked.
  const std::int64_t radius = std::max(r, 1);
  // The scan reaches radius - 1 each way, and the disc test then keeps points with i² + j² ≤
  // radius². Radius 1 reads only the centre; radius 2 reads the full 3 by 3 square, since its
  // corners give 2 ≤ 4.
  const std::int32_t reach = static_cast<std::int32_t>(std::min<std::int64_t>(radius - 1, kSampleReachLimit));
  std::int64_t sums[4] = {0, 0, 0, 0};
  const std::int64_t start = mode == 2 ? 255 : 0;
  // The smallest-value search starts at 255 and the largest at 0, so the first pixel always
  // replaces the start.
  std::int64_t picks[4] = {start, start, start, start};
  std::int64_t taken = 0;
  for (std::int32_t j = -reach; j <= reach; ++j) {
    for (std::int32_t i = -reach; i <= reach; ++i) {
      if (static_cast<std::int64_t>(i) * i + static_cast<std::int64_t>(j) * j > radius * radius) continue;
      const std::uint32_t pixel = GetImagePixel(image, cx + i, cy + j);
      ++taken;
      for (int c = 0; c < 4; ++c) {
        const std::int64_t b = (pixel >> (24 - 8 * c)) & 0xFF;
        sums[c] += b;
        picks[c] = mode == 1 ? std::max(picks[c], b) : std::min(picks[c], b);
      }
    }
  }
  std::int64_t result[4];
  // The mean uses integer division, so it rounds down.
  for (int c = 0; c < 4; ++c) result[c] = mode == 0 ? (taken ? sums[c] / taken : 0) : picks[c];
  if (channel < 4) return static_cast<std::int32_t>(result[channel]);
  // The four results are packed back in the same byte order they were read in, result 0 in the
  // highest byte.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(result[0] << 24 | result[1] << 16 | result[2] << 8 | result[3]));
}

// Pops radius, y, x and code, so the script pushed code, x, y, radius. The point is mapped through
// the part's transform into the root's frame, where y is negated. Just the square around it is
// rendered, and that image is sampled.
void TExecDM::SampleRenderedDisc(bool view) {
  const std::int32_t reference = Operand();
  const std::int32_t radius = IntegerOf(PopValue());
  const double y = RealOf(PopValue());
  const double x = RealOf(PopValue());
  const std::int32_t code = IntegerOf(PopValue());
  TObj* part = ReferencedPart(reference);
  TObj* root = part ? part->Root : nullptr;
  if (!part || !root || code < 0 || code > 14 || !std::isfinite(x) || !std::isfinite(y)) {
    PushInteger(0);
    return;
  }
  TPartTransform t;
  part->CalcBounds(root, 1, 1, &t);
  const std::int32_t cx = ClampToInt32(std::floor(t.fa * x - t.fb * y + t.fc + 0.5));
  const std::int32_t cy = ClampToInt32(std::floor(t.fd * x - t.fe * y + t.ff + 0.5));
  const std::int32_t reach = std::min(std::max(radius, 1) - 1, kSampleReachLimit);
  // Each edge is kept within ±2^28, so adding the reach to an extreme centre cannot overflow. The
  // far edges take reach + 1: centre 100 with reach 2 gives 98 to 103.
  const auto edge = [](std::int32_t c, std::int32_t d) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(c) + d, -(1 << 28), 1 << 28));
  };
  TImg image(TRect{edge(cx, -reach), edge(cy, -reach), edge(cx, reach + 1), edge(cy, reach + 1)});
  // With view true, nothing but the image is passed to DrawUpTo. Otherwise the part itself is
  // passed along.
  root->DrawUpTo(image, view ? nullptr : part);
  PushInteger(SampleDisc(image, cx, cy, radius, code));
}

// ---- @Draw and the page animation ----

void TExecDM::QueueDraw(bool withMode) {
  const std::int32_t reference = Operand();
  // Without a mode argument, 255 is used. Pops mode (if given), then y, then x.
  std::int32_t mode = 255;
  if (withMode) mode = IntegerOf(PopValue());
  const double y = RealOf(PopValue());
  const double x = RealOf(PopValue());
  TObj* part = ReferencedPart(reference);
  if (part) RunStatements().QueueDraw(part, x, y, mode, CurrentPart);
  PushInteger(0);
}

void TExecDM::RunAnimation(int arguments) {
  const std::int32_t reference = Operand();
  double wait = -1, count = 0;
  // wait is popped before count, so the script pushed count, then wait. With no arguments, the
  // part's own AnimCount is used. Nothing starts unless a run is in progress.
  if (arguments == 2) wait = RealOf(PopValue());
  if (arguments >= 1) count = RealOf(PopValue());
  TObj* part = ReferencedPart(reference);
  if (part && RunInProgress()) {
    const int loops = arguments == 0 ? part->AnimCount : ClampToInt32(count);
    // Any negative wait lets the engine draw it between the part's limits.
    const int ms = arguments == 2 ? std::max(ClampToInt32(std::floor(wait * 1000 + 0.5)), -1) : -1;
    PartAnimation().StartPartAnimation(part, loops, ms, part);
  }
  PushInteger(0);
}

void TExecDM::StopAnimation() {
  TObj* part = ReferencedPart(Operand());
  if (part && RunInProgress()) {
    // A running page move is stopped before the animation itself.
    if (part->PageMoveRunning) PartAnimation().StopPageMove(part);
    PartAnimation().StopPartAnimation(part, CurrentPart);
  }
  PushInteger(0);
}

void TExecDM::GotoPage(bool from) {
  const std::int32_t reference = Operand();
  // page is popped before start, so the script pushed start, then page. A page that is not finite
  // skips the whole call.
  const double page = RealOf(PopValue());
  double start = 0;
  if (from) start = RealOf(PopValue());
  TObj* part = ReferencedPart(reference);
  if (part && RunInProgress() && std::isfinite(page)) {
    if (from && std::isfinite(start)) part->SetPagePosition(start);
    // The change is reported with the position as it is after the optional start was applied,
    // before SetTargetPage is called.
    PartChangeReports().NotifyChange(part, TChangeCode::PagePos, CurrentPart, part->PagePos, -1);
    PartAnimation().SetTargetPage(part, page);
  }
  PushInteger(0);
}

void TExecDM::SetPageTimes(bool atPage) {
  const std::int32_t reference = Operand();
  // The time is popped before the page, so the script pushed page, then time.
  const std::int32_t t = Milliseconds(RealOf(PopValue()));
  double page = 0;
  if (atPage) page = RealOf(PopValue());
  TObj* part = ReferencedPart(reference);
  if (part) {
    const int pages = part->PageCount();
    if (atPage) {
      // An explicit page is clamped into range: with three pages, 7 sets page 2 and -1 sets page
      // 0. With no pages, nothing is set.
      if (pages > 0) part->SetPageTime(std::clamp(ClampToInt32(page), 0, pages - 1), t);
    } else if (RepeatCount == 0) {
      part->PageTimes.reset();
      part->DefaultPageTime = t;
    } else {
      RaiseRepeatCount(pages);
      if (RepetitionIndex < pages) part->SetPageTime(RepetitionIndex, t);
    }
    // The change flags are raised whenever the part exists, whichever branch ran.
    part->SetChangeFlags(static_cast<std::uint8_t>(part->ChangeFlags | 0x73));
  }
  PushInteger(0);
}

// ---- Load ----

namespace {

// One argument of the launch's command line, quotes inside escaped.
std::string QuoteArgument(const std::string& text) {
  // Only double quotes are escaped, so a"b becomes "a\"b". Backslashes are left as they are.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// True when any colon comes before the first '?' or there is no '?'. "C:/x.bhn" gives true and
// "x.bhn?a:b" gives false.
bool HasDriveLetter(const std::string& file) {
  const std::size_t colon = file.find(':');
  if (colon == std::string::npos) return false;
  const std::size_t question = file.find('?');
  return question == std::string::npos || question > colon;
}

}  // namespace

std::string LoadExtension(const std::string& file) {
  // The name is cut at the first line feed, carriage return or '?'. The extension is what follows
  // the last dot, unless a slash comes after that dot. "a/B.JPEG?x" gives "jpeg", while
  // "Dir.v2/Board" and "x." give "".
  const std::string cut = file.substr(0, file.find_first_of("\n\r?"));
  const std::size_t slash = cut.find_last_of("/\\");
  const std::size_t dot = cut.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = cut.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

std::string ResolveLoadPath(const std::string& file, const std::string& baseFolder) {
  // Example: " \sub\a.bhn " with base "/boards" becomes "/boards/sub/a.bhn". A path containing
  // such a colon comes back unchanged after the slash swap, and an empty base leaves the path
  // without its leading slash.
  std::string path(TrimText(file));
  // Boards written on other systems separate folders with "\".
  std::replace(path.begin(), path.end(), '\\', '/');
  if (HasDriveLetter(path)) return path;
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  std::string base = baseFolder;
  if (!base.empty() && base.back() != '/') base += '/';
  return base + path;
}

// Pops the arguments, then the file, so the script pushed file, then arguments. 0 is pushed before
// any check, so every failure shows only as a printed message.
void TExecDM::LoadBoard() {
  const std::string arguments = TextOf(PopValue());
  const std::string file(TrimText(TextOf(PopValue())));
  PushInteger(0);
  const std::string extension = LoadExtension(file);
  // Only .jpeg and .bhn files are accepted; any other extension prints a message and stops.
  if (extension != "jpeg" && extension != "bhn") {
    PrintPartMessage(CurrentPart, "ファイル " + file + " はLoad関数の対象外です。");
    return;
  }
  const std::string base = CurrentPart && CurrentPart->Root ? CurrentPart->Root->GetBoardFolder() : std::string();
  const std::string path = ResolveLoadPath(file, base);
  // A path still holding a colon before any '?' is refused here, as is one that does not exist.
  if (HasDriveLetter(path) || !FileExists(path)) {
    PrintPartMessage(CurrentPart, "Load関数で呼び出すファイル " + path + " が見つかりません。");
    return;
  }
  switch (CheckFileShare(path)) {
    case TFileShare::InUse:
      PrintPartMessage(CurrentPart, "ファイル " + path + " は他のｱﾌﾟﾘｹｰｼｮﾝが使用中です。");
      return;
    case TFileShare::Unopenable:
      PrintPartMessage(CurrentPart, "ファイル " + path + " が開けません。");
      return;
    case TFileShare::Free:
      break;
  }
  // The launch is queued, not run here: this program's own file is started with the quoted path,
  // then the extra arguments when any were given. Nothing is queued without FileM.
  if (FileM) FileM->QueueFileLaunch(ProgramFilePath(), QuoteArgument(path) + (arguments.empty() ? "" : " " + arguments));
}
