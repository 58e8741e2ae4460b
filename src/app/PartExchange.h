#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/MainFeature.h"
#include "core/Geometry.h"
#include "model/ObjRef.h"

class TObj;
class TPartDragView;

// Parts that leave the window or come from another instance: a part dragged
// out (as a JPEG board file to any program and an exchange file to another
// instance), and a part another instance drops here, taken from its own
// temporary folder under its exact name and placed from the queue.
class TPartExchange : private TMainFeature {
 public:
  // Registers the peer's drop (12), the end of a drag over this window (13)
  // and the drag out (56).
  explicit TPartExchange(TMainForRunF& main);
  ~TPartExchange();

  // Whether the board takes what is dropped on it at all, and whether its
  // parts may be dragged out (both from the board's header).
  bool AcceptDrops() const { return TakesDrops; }
  void SetAcceptDrops(bool on) { TakesDrops = on; }
  bool DragOutDisabled() const { return NoDragOut; }
  void SetDragOutDisabled(bool on) { NoDragOut = on; }

  // Whether a part dropped by another instance would be taken now: a board
  // that takes drops, no panel open, no queued command running.
  bool MayTakeDrop() const;
  // A drop carrying another instance's exchange file, as the text the drag
  // offered; false when nothing was taken.
  bool TakeExchangeDrop(const std::string& exchange, TIntPoint at);
  // The part in the exchange file that instance sender wrote for a drag; it
  // waits for command 12. False when nothing was taken.
  bool TakePeerDrop(const std::string& path, std::uint32_t sender);
  // The part another instance dropped, until command 12 places it.
  TObj* PeerDropPart() const { return PeerPart.get(); }
  // Command 12: the part from another instance offered at the pointer.
  void DropObjectFromPeer();

  // Command 56: the part (the shown board for its page) dragged out of the
  // window until released; true when the drag ran.
  bool DragPartOut(TObj* part);
  // Command 13: a drag out released over this window.
  void DragOutEnd();
  // The part being dragged out of the window, and whether a drag out runs.
  TObj* DragOutPart() const { return OutPart.Get(); }
  void SetDragOutPart(TObj* part) { OutPart = part; }
  bool DragSource() const { return Source; }
  void SetDragSource(bool on) { Source = on; }
  // The desktop's drag of a part out runs (it has the pointer).
  bool DragRunning() const { return Running; }
  // During a drag out the pointer came back over the selected part.
  bool DragReentered() const { return Reentered; }
  void SetDragReentered(bool on) { Reentered = on; }
  // The dragged part as a JPEG board in the mail folder of the data folder,
  // named after it and the time; the path, or empty when not written.
  std::string WriteDraggedJpeg(TObj* part, const std::string& path);
  std::string DraggedJpegPath(TObj* part) const;
  // The dragged part as this instance's drag exchange file; the path, or
  // empty.
  std::string WriteDragExchange(TObj* part);
  // The desktop's drag; none in tests that need none.
  void SetPartDrag(TPartDragView* drag) { Drag = drag; }

 private:
  bool TakesDrops = false;
  bool NoDragOut = false;
  std::unique_ptr<TObj> PeerPart;
  TObjRef OutPart;
  bool Source = false;
  bool Running = false;
  bool Reentered = false;
  TPartDragView* Drag = nullptr;
};
