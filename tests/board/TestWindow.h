#pragma once

// Stands in for the main window in the engine's tests: the window state a
// test sets, and what the engine asked of the window.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "board/EngineHost.h"

// One command the engine posted to the window's queue.
struct TPostedCommand {
  TCommandCode Code = TCommandCode{};
  TCommandValue Data;
  TCommandValue Argument;
};

struct TTestWindow {
  bool EditorMode = true;
  std::uint8_t ButtonsDown = 0;
  TObj* ShownBoard = nullptr;
  double BoardScaleX = 1;
  double BoardScaleY = 1;
  std::int32_t BoardOriginX = 0;
  std::int32_t BoardOriginY = 0;
  std::string DataFolder;
  std::string SettingsPath;
  // Set by the engine's repaint requests.
  bool WorkPending = false;
  std::deque<TPostedCommand> CommandQueue;
};

// The test window as the engine's host, registered while it lives.
class TTestEngineHost final : public TEngineHost {
 public:
  explicit TTestEngineHost(TTestWindow& window) : Window(window) { SetEngineHost(this); }
  ~TTestEngineHost() override { SetEngineHost(nullptr); }
  TTestEngineHost(const TTestEngineHost&) = delete;
  TTestEngineHost& operator=(const TTestEngineHost&) = delete;

  bool EditorMode() const override { return Window.EditorMode; }
  std::uint8_t ButtonsDown() const override { return Window.ButtonsDown; }
  TObj* ShownBoard() const override { return Window.ShownBoard; }
  double BoardScaleX() const override { return Window.BoardScaleX; }
  double BoardScaleY() const override { return Window.BoardScaleY; }
  std::int32_t BoardOriginX() const override { return Window.BoardOriginX; }
  std::int32_t BoardOriginY() const override { return Window.BoardOriginY; }
  std::string DataFolder() const override { return Window.DataFolder; }
  std::string SettingsPath() const override { return Window.SettingsPath; }
  void SetSettingsPath(const std::string& path) override { Window.SettingsPath = path; }
  void SetPending() override { Window.WorkPending = true; }
  void PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) override {
    Window.CommandQueue.push_back({code, std::move(data), std::move(argument)});
  }

 private:
  TTestWindow& Window;
};
