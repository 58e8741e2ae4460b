#pragma once

#include <string>

// Program-wide message boxes, progress reporting and the guarded message pump.
// Everything runs on the user-interface thread; the desktop behind it is the
// one installed in the platform layer (a recording one in tests, none at all
// when no window system runs).

// Modal results that callers compare with.
enum : int {
  kModalOk = 1,
  kModalCancel = 2,
  kModalYes = 6,
  kModalNo = 7,
  kModalYesToAll = 10,
};

void ShowErrorMessage(const std::string& text);
void ShowInfoMessage(const std::string& text);
void ShowWarningMessage(const std::string& text);
bool ShowNoticeMessage(const std::string& text);
bool AskYesNo(const std::string& text);
bool AskOkCancel(const std::string& text);
bool AskYesCancel(const std::string& text);
int AskYesNoCancel(const std::string& text);
int AskYesNoResult(const std::string& text);

void SetProgressTitle(const std::string& title, bool cancellable);
// Answers whether the user asked to cancel.
bool UpdateProgress(const std::string& text, int value);
void UpdateProgressNoPump(const std::string& text, int value);
void EndProgress(bool reshowMain);
bool IsProgressShown();
bool IsProgressActive();

void ProcessMessagesGuarded();
void BlockMessagePump();
int UnblockMessagePump();
void ResetMessagePumpGuard();
void PumpDuringBusyLoop();
