#pragma once

#include <array>
#include <string>

#include "core/Rect.h"

// The sharing settings of the board configuration.
struct TShareSettings {
  bool AutoServe = true;
  bool AutoConnect = false;
  // Seconds after the user's last action before the board follows its peers
  // again: -1 never by itself, 0 always.
  int PauseAfterAction = -1;
  std::array<int, 4> Ports{55089, 55188, 55289, 55388};
  std::string LinkName;
  bool ListLinkName = true;
  bool CreateMarker = false;
  bool AutoReconnect = true;
  // The link-check interval T: keep-alive every T, warning after 2T,
  // reconnect after 3T.
  int CheckSeconds = 10;
  // The serving board streams its live backdrop, a whole picture at most
  // every BackdropIntervalMs.
  bool SendBackdrop = true;
  int BackdropIntervalMs = 500;
};

// What live sharing needs of the board engine and the main window, which
// implement it and register it with TNetF at start-up.
class TNetBoardView {
 public:
  virtual ~TNetBoardView() = default;

  virtual TShareSettings Settings() const = 0;
  // The open board's file, empty for a board without one.
  virtual std::string BoardFilePath() const = 0;
  virtual std::string DataFolder() const = 0;
  // The opened board may join through a share marker beside its file.
  virtual bool MarkerJoinAllowed() const = 0;
  // The port search's failure lines are not wanted.
  virtual bool QuietPortSearch() const = 0;

  // A received board is about to replace the shown one's content: the shown
  // board is kept first where it holds what no file holds, then selection,
  // animations and cached drawing layers go. False when it could not be kept:
  // nothing has changed and the received board must not replace it.
  virtual bool BeforeBoardReceive() = 0;
  // The received tree is in place: the run engine and the view take it. It
  // is saved over no file of the board it replaced.
  virtual void AfterBoardReceive() = 0;
  // The board configuration into the container stream "TmExeConfig.dat",
  // and back from it once received.
  virtual void WriteConfigStream() = 0;
  virtual void ConfigStreamReceived() = 0;
  // The page's drawing layer into its container stream "DrawData.<page>",
  // and back from it once received.
  virtual void WriteDrawingStream(int page) = 0;
  virtual void DrawingStreamReceived(int page) = 0;

  // The board image's size and the view rectangle in it.
  virtual std::array<int, 2> BoardImageSize() const = 0;
  virtual std::array<int, 4> ViewRect() const = 0;
  virtual void SetViewRect(const std::array<int, 4>& view) = 0;
  // The run speed in per cent.
  virtual int RunSpeed() const = 0;
  virtual void SetRunSpeed(int percent) = 0;

  // A pointer button is held on the main window, and when the last pointer
  // action was (milliseconds of the day).
  virtual bool PointerHeld() const = 0;
  virtual int LastPointerAction() const = 0;
  // The sharing status changed: the dialog button is drawn again.
  virtual void StatusChanged() = 0;
  virtual void PageFollowChanged() = 0;
  // A rectangle of the board image is to be painted again.
  virtual void InvalidateBoardArea(const TRect& rect) = 0;
  // The connection dialog, with its automatic start when counting down.
  virtual void OpenConnectDialog(bool countdown) = 0;
};
