#pragma once

#include <cstdint>
#include <map>

// Answers to datagrams whose sender address may be forged: at most one an
// interval to each address, and to a bounded number of addresses at once,
// so that nobody can make the board send much to someone who asked nothing.
class TAnswerPacer {
 public:
  // An asking board repeats its query every second: one answer a second
  // finds it all the same.
  static constexpr int kIntervalMs = 1000;
  // Addresses answered within one interval at most: a classroom's boards.
  static constexpr std::size_t kMaxAddresses = 256;

  // Whether an answer may go to the address (network byte order) at now
  // (ms of the day); true counts as the answer sent.
  bool Allow(std::uint32_t address, int now);

 private:
  std::map<std::uint32_t, int> LastAnswer;
};
