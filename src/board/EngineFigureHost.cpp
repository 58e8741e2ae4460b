/*
 * Answers a figure's questions from the board engine's fields, giving zero sizes and empty
 * rectangles when there is no engine, while hit tests go through the registered window.
 */
#include "board/EngineFigureHost.h"

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "script/run/SimMain.h"

std::int32_t TEngineFigureHost::BoardWidth() const { return TmExeDM ? TmExeDM->BoardWidth : 0; }

std::int32_t TEngineFigureHost::BoardHeight() const { return TmExeDM ? TmExeDM->BoardHeight : 0; }

TRect TEngineFigureHost::ZoomRect() const { return TmExeDM ? TmExeDM->ViewRect : TRect{}; }

TRect TEngineFigureHost::ViewImageRect() const {
  return TmExeDM && TmExeDM->FrontImage ? TmExeDM->FrontImage->Bounds : TRect{};
}

TObj* TEngineFigureHost::PartAt(double x, double y) {
  // Client pixels are first mapped to view-image pixels, then hit tested; the zone found is
  // dropped.
  const TViewPoint at = BoardWindowMapping().Viewport().ClientToImage(x, y);
  THitZone zone = THitZone::None;
  return PartHitTest().HitTestParts(at.x, at.y, zone);
}

void TEngineFigureHost::SetJoiningConnector(TConnector* connector) {
  // Without a run engine the connector is not kept anywhere.
  if (SimMainF) SimMainF->JoiningConnector = connector;
}
