#pragma once

// What a gesture is handed, made in the test instead of by the engine: a
// drawing layer of its own, a sink that keeps what it is told, and a press
// record whose facts the test sets.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/gestures/DirtySink.h"
#include "board/gestures/DrawingLayer.h"
#include "board/gestures/PressRecord.h"
#include "board/gestures/StrokeTrace.h"

// A width x height plane with its changed flags, a snapshot, a trace and a
// tool plane when one is started, seen in a window at scale 1 unless the
// test sets a view.
class TTestLayer final : public TDrawingLayer {
 public:
  TTestLayer(std::int32_t width, std::int32_t height)
      : Width(width), Height(height), Block(2 * PlaneBytes() + 4, 0), Snapshot(PlaneBytes(), 0) {
    View = {0, 0, width, height};
    Strokes.Allocate(PlaneBytes() + 4);
    Strokes.Forget(width);
  }

  TLayerMapping Mapping() const override {
    TLayerMapping map;
    map.View = View;
    map.HasImage = true;
    map.Image = {0, 0, Width, Height};
    map.ImageWidth = Width;
    map.ImageHeight = Height;
    map.BoardWidth = map.PlaneWidth = Width;
    map.BoardHeight = map.PlaneHeight = Height;
    return map;
  }
  TLayerPlane Drawing() override { return {Block.data(), Width, Height, ChangedOffset(), false}; }
  TLayerPlane BrushPlane() override {
    if (Tool.empty()) return Drawing();
    return {Tool.data(), Width, Height, ChangedOffset(), true};
  }
  void StartToolPlane() override { Tool.assign(Block.size(), 0); }
  TStrokeTrace& Trace() override { return Strokes; }
  void RevertToSnapshot() override {
    ++Reverts;
    std::copy(Snapshot.begin(), Snapshot.end(), Block.begin());
  }

  std::uint8_t At(std::int32_t x, std::int32_t y) const { return Block[Index(x, y)]; }
  bool ChangedAt(std::int32_t x, std::int32_t y) const { return Block[Index(x, y) + ChangedOffset()] != 0; }
  std::uint8_t ToolAt(std::int32_t x, std::int32_t y) const { return Tool.empty() ? 0 : Tool[Index(x, y)]; }
  // Inked pixels of a column.
  int InkedRows(std::int32_t x) const {
    int n = 0;
    for (std::int32_t y = 0; y < Height; ++y) n += At(x, y) >= 64;
    return n;
  }
  void TakeSnapshot() { std::copy(Block.begin(), Block.begin() + static_cast<std::ptrdiff_t>(PlaneBytes()), Snapshot.begin()); }

  const std::int32_t Width;
  const std::int32_t Height;
  // The board part the window shows.
  TRect View;
  int Reverts = 0;

 private:
  std::size_t PlaneBytes() const { return static_cast<std::size_t>(Height + 2) * static_cast<std::size_t>(Width); }
  std::int64_t ChangedOffset() const { return static_cast<std::int64_t>(PlaneBytes()); }
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x);
  }

  std::vector<std::uint8_t> Block;
  std::vector<std::uint8_t> Snapshot;
  std::vector<std::uint8_t> Tool;
  TStrokeTrace Strokes;
};

// Keeps every area it is told of.
class TTestSink final : public TDirtySink {
 public:
  void PlaneWritten(const TRect& plane) override { Written = UniteRects(Written, plane); }
  void Repaint(const TRect& window) override { Repainted = UniteRects(Repainted, window); }
  void DrawingChanged(const TRect& window) override { Changed = UniteRects(Changed, window); }

  TRect Written;
  TRect Repainted;
  TRect Changed;
};

// A press whose facts the test sets as the pointer routing would.
class TTestPress final : public TPressRecord {
 public:
  TPointD PressPoint() const override { return Point; }
  int PressTime() const override { return Time; }
  int Buttons() const override { return Held; }
  bool Moved() const override { return HasMoved; }
  bool MovedFar() const override { return HasMovedFar; }
  void MarkMoved() override { HasMoved = true; }
  TRect Bounds() const override { return Touched; }
  TPointerMode Mode() const override { return PressMode; }
  void SetMode(TPointerMode mode) override { PressMode = mode; }

  TPointD Point;
  int Time = 0;
  int Held = 0;
  bool HasMoved = false;
  bool HasMovedFar = false;
  TRect Touched;
  TPointerMode PressMode = TPointerMode::None;
};
