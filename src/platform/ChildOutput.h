#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Runs work in a forked copy of this process and answers the text it gave,
// so that code that may crash, hang or run wild on hostile input cannot take
// the board down: a child that dies, exits with a failure, passes the time
// limit or gives more than maxBytes is killed and gives nothing. The child
// ends without running exit handlers.
std::optional<std::string> OutputOfChild(const std::function<std::string()>& work,
                                         std::chrono::milliseconds timeLimit, std::size_t maxBytes);
