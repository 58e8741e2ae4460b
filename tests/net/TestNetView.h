#pragma once

#include <string>
#include <vector>

#include "net/Net.h"
#include "net/NetBoardView.h"

// The window side of live sharing for tests: settings the test sets, a board
// image of a given size and a view rectangle; it records what sharing asked.
class TTestNetView : public TNetBoardView {
 public:
  TTestNetView() { SetNetBoardView(this); }
  ~TTestNetView() override { SetNetBoardView(nullptr); }

  TShareSettings Settings() const override { return Share; }
  std::string BoardFilePath() const override { return FilePath; }
  std::string DataFolder() const override { return Folder; }
  bool MarkerJoinAllowed() const override { return MarkerJoin; }
  bool QuietPortSearch() const override { return false; }
  bool BeforeBoardReceive() override {
    ++BoardsReceived;
    return true;
  }
  void AfterBoardReceive() override {}
  void WriteConfigStream() override {}
  void ConfigStreamReceived() override { ++ConfigsReceived; }
  void WriteDrawingStream(int) override {}
  void DrawingStreamReceived(int page) override { LastDrawingPage = page; }
  std::array<int, 2> BoardImageSize() const override { return Image; }
  std::array<int, 4> ViewRect() const override { return View; }
  void SetViewRect(const std::array<int, 4>& view) override { View = view; }
  int RunSpeed() const override { return Speed; }
  void SetRunSpeed(int percent) override { Speed = percent; }
  bool PointerHeld() const override { return Held; }
  int LastPointerAction() const override { return LastAction; }
  void StatusChanged() override { ++StatusRedraws; }
  void PageFollowChanged() override {}
  void InvalidateBoardArea(const TRect& rect) override { Invalidated.push_back(rect); }
  void OpenConnectDialog(bool countdown) override { DialogsOpened.push_back(countdown); }

  TShareSettings Share;
  std::string FilePath;
  // The default names a folder that is not expected to exist, so a test that needs a data folder
  // sets its own.
  std::string Folder = "/nonexistent";
  bool MarkerJoin = false;
  std::array<int, 2> Image{1024, 768};
  std::array<int, 4> View{0, 0, 1024, 768};
  int Speed = 100;
  bool Held = false;
  int LastAction = 0;
  int BoardsReceived = 0;
  int StatusRedraws = 0;
  int ConfigsReceived = 0;
  // Starts at -1, which is no page, so a test can tell that no drawing stream has arrived yet.
  int LastDrawingPage = -1;
  std::vector<TRect> Invalidated;
  std::vector<bool> DialogsOpened;
};
