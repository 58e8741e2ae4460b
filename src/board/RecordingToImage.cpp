/*
 * Moves the part to its first page, copies it into its parent, strips the copy's children,
 * converts the copy to an image part, moves the frame streams to the copy and loads them there,
 * then deletes the part. The TObjRef handles are checked after each call that could delete either
 * object, and null comes back once one is gone.
 */
#include "board/RecordingToImage.h"

#include <memory>
#include <string>
#include <utility>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/TimeLapse.h"
#include "storage/PFile.h"

TObj* TurnRecordingIntoImagePart(TObj* part) {
  if (!part || part->Kind != kKindExe || !part->Parent) return nullptr;
  TExeObjData* data = part->GetTypeData<TExeObjData>();
  TPFile* file = part->GetPFile();
  if (!data || !file || !data->HasRecordedFrame()) return nullptr;
  // Taken first, so that the page change below cannot post the end again.
  const std::unique_ptr<TTimeLapse> recording = std::move(data->Recording);
  const TObjRef self = part;
  part->SetPagePosition(1);
  if (!self) return nullptr;
  TObj* made = TObj::CreateCopy(part->Parent, part, true, -1);
  const TObjRef copy = made;
  // Counts down and rechecks the size, since deleting a child can shrink the list.
  for (std::size_t i = made->Children.size(); copy && i-- > 0;) {
    if (i < made->Children.size()) made->Children[i]->DeleteFromPage(-1, nullptr);
  }
  if (!copy || !self) return nullptr;
  made->ConvertToType(kKindImage, part);
  if (!copy || !self) return nullptr;
  // The frames stay where they were taken until the image part owns them.
  const std::string from = part->GetPath() + "!rec";
  const std::string to = made->GetPath() + "!rec";
  // Frame k moves from the part's path plus "!rec" plus k to the same name under the copy's path.
  for (int k = 0; k < recording->FrameCount(); ++k)
    file->RenameStream(from + std::to_string(k), to + std::to_string(k));
  if (TImageObjData* image = made->GetTypeData<TImageObjData>())
    image->LoadRecordedFrames(recording->Times, recording->Sizes, nullptr);
  if (self) part->DeleteFromPage(-3, nullptr);
  return copy.Get();
}
