#pragma once

#include <cstdint>
#include <stdexcept>

// The arithmetic failures of the table's drawing. Where the drawing divides,
// a divisor of zero raises the program's own failure instead of a signal;
// the rendering guard reports it and shows the grey picture.
class TTableFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Integer division truncating toward zero; a divisor of zero raises
// "ｾﾞﾛ除算ｴﾗｰ".
inline std::int64_t Divide(std::int64_t a, std::int64_t b) {
  if (b == 0) throw TTableFault("ｾﾞﾛ除算ｴﾗｰ");
  // The one quotient that does not fit.
  if (b == -1) return a == INT64_MIN ? INT64_MAX : -a;
  return a / b;
}

// a x b / c truncating toward zero, the product taken whole; a divisor of
// zero raises "ｾﾞﾛ除算ｴﾗｰ" and a quotient beyond 64 bits is limited to them.
inline std::int64_t ScaleDivide(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) throw TTableFault("ｾﾞﾛ除算ｴﾗｰ");
  const __int128 q = static_cast<__int128>(a) * b / c;
  return q > INT64_MAX ? INT64_MAX : q < INT64_MIN ? INT64_MIN : static_cast<std::int64_t>(q);
}
