#pragma once

// The plain side of a modal panel or dialog: a panel class derives from it and
// holds the panel's fields and decisions, which tests drive directly. The
// desktop runs it modally (TDesktop::RunPanel): the Qt program through the
// view registered for the panel's class, tests through the recording desktop.
class TPanel {
 public:
  TPanel() = default;
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;
  virtual ~TPanel();

  // Runs this panel through the installed desktop; answers the modal result.
  int ShowModal();
};
