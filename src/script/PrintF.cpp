#include "script/PrintF.h"

TPrintF* PrintF = nullptr;

TPrintF::TPrintF() { PrintF = this; }

TPrintF::~TPrintF() {
  if (PrintF == this) PrintF = nullptr;
}

void TPrintF::AddLine(const std::string& text) {
  if (!Enabled || Queue.size() >= kMaxQueued) return;
  Queue.push_back(text);
  FlushPending = true;
}

void TPrintF::ClearForErrorDisplay() {
  if (Queue.size() <= 9900) return;
  Queue.clear();
  Queue.push_back("---- ｴﾗｰ表示のために行をｸﾘｱしました ----");
}
