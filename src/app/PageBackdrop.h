#pragma once

#include <cstdint>

#include "app/MainFeature.h"

class TObj;

// What shows behind a page of the shown board (the white board, the desktop,
// the slide show, the board camera, or the sharing viewer's picture on a
// client), switching it, and freezing it into a picture part at the bottom
// of the page, so that the page looks the same when it is saved, printed,
// sent or recorded.
class TPageBackdrop : private TMainFeature {
 public:
  // Registers the backdrop command (64) and the board camera's (65).
  explicit TPageBackdrop(TMainForRunF& main);

  // The part shown behind a page of the shown board, outside the tree: the
  // sharing viewer's picture on a sharing client, else the board camera on
  // a camera page (background kind 3); none otherwise.
  TObj* GetPageBackdrop(int page) const;
  // The colour the board is painted on, and the window around the board.
  std::uint32_t BackdropColour() const;
  // Whether the page (-1: the shown board's current page) shows the desktop
  // behind the board: a desktop page (kind 1) on a sharing client, or while
  // the transparent board is on in window mode 2. Records the page's kind.
  // False until the engine has its front image.
  bool IsSeeThroughPage(int page);
  // The kind of the page last looked at: 0 white board, 1 desktop, 2
  // presentation, 3 camera.
  std::int32_t BackdropKind() const { return Kind; }
  void NoteBackdropKind(std::int32_t kind) { Kind = kind; }
  // Gives the current page backdrop kind 0 (white board), 1 (desktop), 2
  // (presentation) or 3 (camera); keepPicture keeps the page as it was and
  // puts the new backdrop on a page after it.
  void SetPageBackdrop(int kind, bool keepPicture);

  // The board camera behind camera pages; none while it does not run.
  TObj* BoardCameraPart() const { return Camera; }
  void SetBoardCameraPart(TObj* camera) { Camera = camera; }
  // The board camera belongs to the board that ends; a next board starts
  // its own.
  void EndBoardCamera();

  // What shows behind the page (-1 or -2: the shown board's current page) on
  // a desktop page of the transparent board, a presentation page while the
  // show runs, or a camera page with the board camera, becomes a picture
  // part ("$TrImage", mouse-drag mode 7) at the bottom of the target's page
  // (none: the shown board). A page holding such a picture is left alone;
  // an equal picture frozen before is placed again instead of a copy.
  void ComposePageImage(int page, TObj* target);
  // The current page's own picture becomes fully transparent.
  void ClearPageBackground();
  // Whether the page (-1: the current one) holds a frozen backdrop picture
  // (a part on layer 7); with remove, every such part leaves the page.
  bool PageHasBackdropPictures(int page, bool remove);

 private:
  std::int32_t Kind = 0;
  TObj* Camera = nullptr;
};
