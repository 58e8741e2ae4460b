#pragma once

// An export dialog's copy of the board while an export draws from it. The
// export serves the window's events, so the dialog may be closed midway: the
// copy then goes when the export ends, not under its feet.
class TExportCopyHold {
 public:
  void Begin() {
    Exporting = true;
    ClosedMeanwhile = false;
  }
  // The export is over; true when the dialog closed during it and the copy
  // is to go now.
  bool End() {
    Exporting = false;
    return ClosedMeanwhile;
  }
  // The dialog closes; true when the copy may go at once.
  bool MayReleaseOnClose() {
    ClosedMeanwhile = Exporting;
    return !Exporting;
  }

 private:
  bool Exporting = false;
  bool ClosedMeanwhile = false;
};
