#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TObj;

// What copying and pasting on the board need of the main window: the private
// copy of the last copied part (the clip object) it keeps, the clip objects
// of the instances, its pending file list and its insert dialog.
class TClipboardHost {
 public:
  virtual ~TClipboardHost() = default;
  // The id this instance's copies carry (its process id).
  virtual std::uint32_t InstanceId() const = 0;
  // The window keeps copy as its clip object; the previous one goes.
  virtual void KeepClipObject(std::unique_ptr<TObj> copy) = 0;
  // The clip object of the instance the id names, or none when no window
  // answers. Another instance's object is the caller's to free; the
  // window's own stays the window's.
  virtual TObj* PullObjectFromWindow(std::uint32_t instance) = 0;
  virtual bool IsClipObject(const TObj* part) const = 0;
  // Files from the clipboard wait for the drop command; a paste from the
  // keys places them as a drop of no position.
  virtual void TakeDroppedFiles(const std::vector<std::string>& paths, bool fromMenu) = 0;
  // Offers the pasted part in the insert dialog at the pointer and carries
  // out the choice (the dialog is skipped for a paste from the menu unless
  // the options ask).
  virtual void AskInsertPasted(TObj* part, bool fromMenu) = 0;
  // The shown board is painted whole by the next repaint pass.
  virtual void SetFullRepaint() = 0;
};
