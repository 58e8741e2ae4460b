// Fuzz target for the camera messages between instances: a request as it
// arrives on a socket, then read as a client's and as a server's message.
#include <cstdint>
#include <cstdlib>

#include "media/camera/CameraProtocol.h"
#include "platform/FamilyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFamilyRequest request;
  if (!DecodeFamilyRequest(data, size, request)) return 0;
  TCameraClientMessage client;
  if (DecodeClientMessage(request, client)) {
    if (client.Kind == TCameraClientMessage::TKind::Size &&
        (client.Width < 1 || client.Width > 65535 || client.Height < 1 || client.Height > 65535))
      std::abort();
    TCameraClientMessage again;
    if (!DecodeClientMessage(EncodeClientMessage(client), again) || again.Kind != client.Kind) std::abort();
  }
  TCameraServerMessage server;
  if (DecodeServerMessage(request, server)) {
    if (server.Camera < 0 || server.Camera > kMaxCameraNumber) std::abort();
    if (EncodeServerMessage(server).WParam != request.WParam) std::abort();
  }
  return 0;
}
