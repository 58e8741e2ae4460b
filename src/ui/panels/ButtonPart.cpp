// Button parts: a bar or dialog button placed on the board as a push
// button that runs its command through the statements' "Tool" setting.

#include <algorithm>
#include <cstring>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/ImageObjData.h"
#include "parts/table/TableObjData.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

constexpr int kButtonBox = 64;
constexpr int kFaceBox = 50;
constexpr int kWindowMargin = 24;
constexpr int kClickSteps = 1;    // mouse mode: a click steps the part
constexpr int kDragMoves = 4;     // mouse-drag mode
constexpr int kConnectorSize = 10;

// Wraps a command in a script call that sets "Tool"; the command is placed between the quotes as
// it stands.
std::string Tool(const std::string& command) { return "@Set(\"Tool\",\"" + command + "\")"; }

}  // namespace

// Builds the button's script. Btn is bound to @d, and when Btn is set, both are reset to 0 and the
// tool named by id is selected. A pen slot then adds type, size and colour commands taken from its
// slot in config. The eraser adds only its size. Lines end with CR LF.
std::string ButtonPartScript(ToolButtonCode code, const BoardConfig& config) {
  const std::string id = ButtonIdOfCode(code);
  std::string text = "Btn#=@d;\r\nif(Btn){\r\n  Btn=0,@d=0," + Tool(id) + ";";
  if (IsPenSlot(code)) {
    const std::size_t slot = PenSlotIndex(code);
    text += "\r\n  " +
            Tool(id + " type " + std::to_string(ScriptTypeOfPenKind(config.PenKind[slot])) + " " +
                 std::to_string(config.PenOptions[slot])) +
            ",";
    text += "\r\n  " + Tool(id + " size " + std::to_string(config.PenSize[slot])) + ",";
    text += "\r\n  " + Tool(id + " color " + std::to_string(PaletteIndex(config.PenColor[slot])));
  } else if (code == C::Eraser) {
    text += "\r\n  " + Tool(id + " size " + std::to_string(config.PenSize[PenSlotIndex(code)]));
  }
  return text + "\r\n}\r\n";
}

// Copies the cached face into a caller's 50x50 image. An empty image, any other size, or a face
// that failed to load returns false and leaves the image untouched.
bool TTmBtnConfigF::CommandFace(ToolButtonCode code, TImg& face) {
  if (!face.HasPixels() || face.Width != kFaceBox || face.Height != kFaceBox) return false;
  LoadButtonFace(code);
  if (!FaceImage || !FaceImage->HasPixels()) return false;
  std::memcpy(face.Pixels, FaceImage->Pixels, sizeof(std::uint32_t) * kFaceBox * kFaceBox);
  return true;
}

// Builds a table part holding an image child with the face, then sets the script, the frame
// attributes and a fixed-input connector. The part is then compiled and reported as a replacement.
void TTmBtnConfigF::MakeButtonPart(ToolButtonCode code, double x, double y, const TImg* face) {
  if (!TmExeDM || !TmExeDM->BoardPart || ToolButtonCodeFromNumber(CodeNumber(code)) == C::None) return;
  TTmExeDM& engine = *TmExeDM;
  TObj* board = engine.BoardPart;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  // Keeps the client point at least the margin inside the window; when the window is narrower than
  // two margins, max makes the upper bound equal the margin, so clamp's bounds stay ordered.
  x = std::clamp(x, double{kWindowMargin}, std::max(double{kWindowMargin}, view.ClientW - double{kWindowMargin}));
  y = std::clamp(y, double{kWindowMargin}, std::max(double{kWindowMargin}, view.ClientH - double{kWindowMargin}));

  TObjRef button = new TObj(board, "Btn", kKindTable, board->CurPage);
  button->SetMouseMode(kClickSteps, nullptr);
  if (!button) return;
  button->SetSize(kButtonBox, kButtonBox, nullptr);
  // Maps the 64-unit box onto the engine's button size; a button size of 32 gives a scale of 0.5.
  const double scale = engine.ButtonSizeInBoardUnits() / double{kButtonBox};
  button->SetScaleX(scale);
  button->SetScaleY(scale);

  TObjRef image = new TObj(button.Get(), "BtnImg", kKindImage, button->CurPage);
  image->SetSize(kFaceBox, kFaceBox, nullptr);
  // When no usable face was passed, the dialog's cached face is built for code and used; the frame
  // receives a copy of it.
  if (auto* data = image ? image->GetTypeData<TImageObjData>() : nullptr) {
    if (!face || !face->HasPixels()) {
      LoadButtonFace(code);
      face = FaceImage.get();
    }
    if (face && face->HasPixels()) {
      TImg copy(*face);
      data->SetFrameImage(0, &copy, nullptr);
    }
  }
  if (!button) return;
  button->Source = ButtonPartScript(code, engine);
  if (auto* table = button->GetTypeData<TTableObjData>()) {
    table->SetAttribute("DispType", -1, "8", true);
    table->SetAttribute("FrameLineWidth", -1, "2", true);
    table->SetTableSize(1, 1, true);
  }

  // Where the point lies on the board, with the part kept inside it.
  const TViewPoint at = view.ClientToBoardDown(x, y);
  double bx = at.x, by = at.y;
  const double halfW = button->GetLocalScaleX() * kButtonBox * 0.5;
  const double halfH = button->GetLocalScaleY() * kButtonBox * 0.5;
  const double boardHalfW = board->Width / 2, boardHalfH = board->Height / 2;
  // Holds the scaled box inside the board, which is centred on the origin; with a board width of
  // 1000 and a half width of 32, bx stays within -468..468.
  if (bx - halfW < -boardHalfW) bx = -boardHalfW + halfW;
  if (bx + halfW > boardHalfW) bx = boardHalfW - halfW;
  if (by - halfH < -boardHalfH) by = -boardHalfH + halfH;
  if (by + halfH > boardHalfH) by = boardHalfH - halfH;
  button->SetX(bx);
  // The board y is stored negated.
  if (button) button->SetY(-by);
  if (!button) return;
  button->SetMouseDragMode(kDragMoves, nullptr);
  if (!button) return;
  auto connector = std::make_unique<TConnector>();
  connector->Kind = kConnectorFixedInput;
  connector->Owner = button.Get();
  connector->Radius = kConnectorSize;
  button->Connectors.push_back(std::move(connector));
  // Compiling comes only after the source, the table attributes and the connector are all in
  // place.
  ProgramHost().CompilePart(button.Get(), true);
  if (button && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, button.Get(), -1, nullptr);
}
