#pragma once

#include "core/BusyGuard.h"
#include "model/DrawItem.h"

// Holds the guarded message pump for the collecting and painting of one
// render pass, and puts back every attribute the pass overrode, on every exit
// path. Renderings that override attributes set Restore.
class TRenderPass {
 public:
  explicit TRenderPass(bool restore);
  ~TRenderPass();
  TRenderPass(const TRenderPass&) = delete;
  TRenderPass& operator=(const TRenderPass&) = delete;

  TDrawList List;

 private:
  bool Restore;
};

// trunc of a page position into an index; positions that are not numbers or
// lie out of the int range are kept inside it, so that a damaged attribute
// cannot make an index undefined.
int PageIndexOf(double position);
