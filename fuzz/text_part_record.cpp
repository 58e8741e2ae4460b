// A text part's "!0" record comes from boards: any bytes must read without a
// fault, write and read back to the same bytes, and their text, frames,
// margins and shadows must measure and draw without one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "parts/TextPartRecord.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  static std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TPFile* file = root->GetPFile();
  TVFile in(file, "r/T!0");
  in.Clear();
  in.Write(data, static_cast<int32_t>(size));
  in.Seek(0);
  TTextPartSettings settings;
  ReadTextPartRecord(in, settings);

  TVFile saved(file, "*saved");
  saved.Clear();
  WriteTextPartRecord(saved, settings);
  saved.Seek(0);
  TTextPartSettings again;
  ReadTextPartRecord(saved, again);
  TVFile savedAgain(file, "*again");
  savedAgain.Clear();
  WriteTextPartRecord(savedAgain, again);
  if (WholeStream(saved) != WholeStream(savedAgain)) __builtin_trap();

  // The decorations of what was read, on a part of a small box, drawn plainly
  // and turned.
  TObj* part = new TObj(root.get(), "T", kKindText, 0);
  part->Width = 40, part->Height = 30;
  TTextObjData* text = part->GetTypeData<TTextObjData>();
  text->Load();
  text->GetDecoratedRect();
  TImg target(TRect{-40, -40, 40, 40});
  TPartTransform plain;
  text->DrawDecoration(target, target.Bounds, plain, 255);
  TPartTransform turned;
  const double a = size > 0 ? data[0] / 40.0 : 0.5;
  turned.fa = std::cos(a), turned.fb = -std::sin(a), turned.fd = std::sin(a), turned.fe = std::cos(a);
  turned.InvertForward();
  text->DrawDecoration(target, target.Bounds, turned, 200);
  // The text itself, in whatever formats and spacings the record holds.
  text->MeasureText();
  TImg laidOut(TRect{0, 0, 60, 40});
  text->Render(&laidOut);
  delete part;
  return 0;
}
