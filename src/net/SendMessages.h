#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The kind-1 messages of send transfers: a page ('P'), a page request ('R'),
// pages or a board to take ('S' with 'P' to append or 'O' to replace) and the
// connect request ('C'). Their bodies start at byte 8.

inline constexpr std::size_t kSendHeaderSize = 8;
inline constexpr std::size_t kConnectRequestSize = 16;

// 'P' or 'S' with the container image; empty when there is no image or it
// would not fit a frame.
std::vector<std::uint8_t> BuildSendMessage(char letter, char sub, const std::vector<std::uint8_t>& image);
std::vector<std::uint8_t> BuildPageRequest();
std::vector<std::uint8_t> BuildConnectRequest(int clientNumber, int port);

// A received connect request: the client number and the port, when the
// message is one.
struct TConnectRequest {
  int ClientNumber = 0;
  int Port = 0;
};
bool ReadConnectRequest(std::span<const std::uint8_t> message, TConnectRequest& out);
