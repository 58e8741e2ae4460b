#pragma once

#include <cstdint>
#include <string>

class TObj;

// The finishing panel's check boxes, as the user leaves them.
struct TTakeFinishChecks {
  bool KeepSound = true;      // "音声"
  bool AddConnectors = true;  // "ｺﾈｸﾀ"
  bool PlayPause = false;     // "一時停止"
  bool Restore = true;        // "元に戻す"
};

// The pointer position that stands for none: outside the window's client
// area, or not yet handed on.
inline constexpr std::int32_t kPointerOutside = 9999;

// What the record button's takes and the recorded pointer ask of the main
// window and the board engine above the journal. Every operation is pure:
// a host that forgets one does not compile. A process without a window
// answers with TNoWindowRecTake (journal/NoBoardJournal.h).
class TRecTakeHost {
 public:
  virtual ~TRecTakeHost() = default;
  // The record clock: engine steps of the record button's recording, -1
  // while the button is idle.
  virtual int RecordClock() const = 0;
  virtual void SetRecordClock(int steps) = 0;
  // Redraws the record button with a clock value (-1 idle, -2 just started).
  virtual void UpdateRecordButton(int time) = 0;
  // The record button's first press, and the press that ends the board
  // record.
  virtual void StartRecording() = 0;
  virtual void StopRecording() = 0;
  // A pointer button is held in the main window.
  virtual bool PointerButtonHeld() const = 0;
  // The shown board's current drawing layer, written into the record's
  // stream "DrawData." + page.
  virtual void StoreDrawLayer(TObj& record, int page) = 0;
  // After a take is placed on board page boardPage: the page shows the
  // drawing the take began with (record page takePage), and the take draws
  // the rest when it plays.
  virtual void RestoreTakeDrawing(TObj& record, int takePage, int boardPage) = 0;
  // Keeps what shows behind the board's see-through page as a picture part
  // on record's current page (record none: on the board's page).
  virtual void ComposePageImage(int page, TObj* record) = 0;
  // The setting "記録終了時にはﾀﾞｲｱﾛｸﾞを表示".
  virtual bool FinishPanelWanted() const = 0;
  // The setting "音声も記録する".
  virtual bool RecordSound() const = 0;
  // The setting "ｶｰｿﾙも記録する".
  virtual bool RecordPointer() const = 0;
  // The pointer over the shown board in board units (origin at the board's
  // centre, y up); kPointerOutside for both outside the window's client
  // area. False while no board image exists.
  virtual bool PointerOnBoard(std::int32_t& x, std::int32_t& y) const = 0;
  // The kind of cursor recorded with the pointer (ClassifyCursor).
  virtual int CursorKind() const = 0;
  // The format code the microphone records in while record parts record
  // (0: mono, 16 bit, 22050 Hz).
  virtual int CaptureFormatCode() const = 0;
  // Shows the finishing panel with the title; answers the chosen value (-1
  // to discard) and leaves the check boxes in checks.
  virtual int RunFinishPanel(const std::string& title, TTakeFinishChecks& checks) = 0;
  // The record folder as a path, and whether records go into a dated
  // sub-folder of it.
  virtual std::string RecordFolder() const = 0;
  virtual bool DatedFolder() const = 0;
  // The open board file's path (only its name is used).
  virtual std::string BoardFilePath() const = 0;
  // Writes the board record as an animated GIF at path as the clip settings
  // asked (else whole, 10 frames a second, repeating); false if none written.
  virtual bool ExportTakeAsGif(TObj& record, const std::string& path) = 0;
  // Writes the board record as a movie named as path (the writer chooses
  // the extension); the writers open the folder themselves. False when no
  // file was written.
  virtual bool ExportTakeAsMovie(TObj& record, const std::string& path) = 0;
  // Opens a saved record file or its folder through the launch queue.
  virtual void OpenSaved(const std::string& path) = 0;
  // A short message for the user.
  virtual void Say(const std::string& text) = 0;
};

TRecTakeHost& RecTakeHost();
// Registered at start-up; none restores the host without a window.
void SetRecTakeHost(TRecTakeHost* host);
