#pragma once

#include <memory>

#include "net/LiveBackdrop.h"
#include "net/NetBoardView.h"

class TMainForRunF;

// The main window and the board engine as live sharing sees them: the
// sharing settings of the board configuration, the drawing layers and the
// configuration stream, the view and the run speed, and what a received board
// makes the window do.
class TShareViewHost : public TNetBoardView, public TLiveBackdrop {
 public:
  explicit TShareViewHost(TMainForRunF& main) : Main(main) {}

  TShareSettings Settings() const override;
  std::string BoardFilePath() const override;
  std::string DataFolder() const override;
  bool MarkerJoinAllowed() const override;
  bool QuietPortSearch() const override;
  bool BeforeBoardReceive() override;
  void AfterBoardReceive() override;
  void WriteConfigStream() override;
  void ConfigStreamReceived() override;
  void WriteDrawingStream(int page) override;
  void DrawingStreamReceived(int page) override;
  std::array<int, 2> BoardImageSize() const override;
  std::array<int, 4> ViewRect() const override;
  void SetViewRect(const std::array<int, 4>& view) override;
  int RunSpeed() const override;
  void SetRunSpeed(int percent) override;
  bool PointerHeld() const override;
  int LastPointerAction() const override;
  void StatusChanged() override;
  void PageFollowChanged() override;
  void InvalidateBoardArea(const TRect& rect) override;
  void OpenConnectDialog(bool countdown) override;
  // The board camera's picture on a camera page, or the desktop behind the
  // see-through board on a desktop page.
  const TImg* Picture(bool& desktop) override;

 private:
  TMainForRunF& Main;
  // The camera part's stored picture while it has no decoded one.
  std::unique_ptr<TImg> CameraPicture;
};
