#pragma once

// Modal results of message boxes and dialogs; callers compare with these
// numbers, so they keep the values the board's callers were written against.
enum : int {
  kModalNone = 0,
  kModalOk = 1,
  kModalCancel = 2,
  kModalYes = 6,
  kModalNo = 7,
  kModalYesToAll = 10,
};
