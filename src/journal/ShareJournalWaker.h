#pragma once

// What live sharing is told when a local change goes into its journal: the
// change is to leave for the peers once the handler that made it has
// returned, not at the main loop's next tick. Registered by live sharing
// while its journal exists; none otherwise.
class TShareJournalWaker {
 public:
  virtual ~TShareJournalWaker() = default;
  virtual void ShareChangeWaiting() = 0;
};

void SetShareJournalWaker(TShareJournalWaker* waker);
TShareJournalWaker* ShareJournalWaker();
