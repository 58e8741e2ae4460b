// What the part tree asks of the engine, through the board host the main
// window registers: the page drawings it renders and what a save stores.

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/VFile.h"

bool TTmExeDM::PaintPageLayer(TObj* root, TImg& img, int page) {
  if (OffscreenRender || !BoardPart) return false;
  if (BoardPart == root) {
    ComposeDrawData(img, page);
  } else if (TPFile* file = root->GetPFile()) {
    // The engine holds another board's layers: this board's come from its streams.
    DecodeDrawDataToImage(*file, img, page);
  }
  return true;
}

void TTmExeDM::PaintDrawingIntoRegion(TImg& img) {
  if (!OffscreenRender) ComposeDrawDataIntoRegion(img);
}

void TTmExeDM::WriteBoardState(TObj* root) {
  if (BoardPart == root) SaveAllDrawData();
  TVFile stream(root->GetPFile(), kConfigStream);
  stream.Clear();
  stream.Seek(0);
  WriteBoardConfig(stream);
}

bool TTmExeDM::LocalPartsShown() const {
  return CurrentTool == ToolButtonCode::Scissors || (GridOn && ConnectorsOnGrid);
}
