/*
 * Holds the one installed printer in a static owner that lasts until exit; PrintDevice lends it,
 * and InstallPrintDevice swaps it and returns the old one.
 */
#include "media/print/PrintDevice.h"

#include <utility>

namespace {
std::unique_ptr<TPrintDevice>& Installed() {
  static std::unique_ptr<TPrintDevice> device;
  return device;
}
}  // namespace

TPrintDevice* PrintDevice() { return Installed().get(); }

std::unique_ptr<TPrintDevice> InstallPrintDevice(std::unique_ptr<TPrintDevice> device) {
  return std::exchange(Installed(), std::move(device));
}
