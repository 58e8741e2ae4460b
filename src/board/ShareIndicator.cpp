/*
 * Paints the sharing status onto the dialog button's normal and pressed faces and puts the
 * refreshed faces on screen. RedrawDialogButton first renders the plain atlas art into both face
 * slots, then, when a network host exists, lets DrawShareIndicator overlay a status band, a stem
 * and two rows of phase cells, and finally raises both faces and invalidates the button. Every
 * shape is an inclusive box clipped to the kSide square by FillBox.
 */
#include "board/ShareIndicator.h"

#include "board/ButtonArt.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonFace.h"
#include "core/Img.h"
#include "net/Net.h"

namespace {

constexpr int kSide = kButtonImageSide;
constexpr std::uint32_t kDarkGrey = 0xFF404040;

// Light marks the active phase cell; Dark fills the stem and the other cells. Code 0 gives zero
// for both.
struct TIndicatorColours {
  std::uint32_t Light = 0, Dark = 0;
};

// By the code's low byte: nothing while idle, green serving, blue joined,
// red from 6 up (100: the traffic stopped), grey while starting.
TIndicatorColours ColoursOf(std::uint32_t code) {
  // Codes 1, 2 and 5 fall to the default and, being below 6, get grey; code 100 gets red.
  switch (code) {
    case 0: return {0, 0};
    case 3: return {0xFFC0FFC0, 0xFF00C000};
    case 4: return {0xFFC0C0FF, 0xFF0000FF};
    default: return code >= 6 ? TIndicatorColours{0xFFFFC0C0, 0xFFFF0000} : TIndicatorColours{0xFFC0C0C0, kDarkGrey};
  }
}

// Both bounds are inclusive, and pixels off the face are skipped, so a box may overhang the edge.
void FillBox(TImg& face, int left, int top, int right, int bottom, std::uint32_t colour) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (x >= 0 && y >= 0 && x < kSide && y < kSide) face.Pixels[y * kSide + x] = colour;
}

}  // namespace

void DrawShareIndicator(TImg& face, std::uint32_t status, bool pressed) {
  // FillBox uses kSide as the row stride, so a face of any other size is left untouched.
  if (!face.HasPixels() || face.Width != kSide || face.Height != kSide) return;
  // Bits 20 to 23: 1 draws the band green, any other nonzero value blue.
  const std::uint32_t band = status >> 20 & 0xF;
  if (band != 0) {
    const std::uint32_t colour = band == 1 ? 0xFF00C000 : 0xFF0000C0;
    const int dy = pressed ? 1 : 0, dx = pressed ? 3 : 0;
    // Each i is one row from x = i + dx to 47 - i + dx: i = 4 spans 40 pixels, i = 10 spans 28, so
    // the rows narrow into a downward wedge.
    for (int i = 4; i <= 10; ++i) FillBox(face, i + dx, i + dy, i + dx + 48 - 2 * i - 1, i + dy, colour);
  }
  const TIndicatorColours c = ColoursOf(status & 0xFF);
  // Bits 12 to 15 and 8 to 11 hold the phase, 1 to 3 picking a cell and 0 none.
  const int receive = static_cast<int>(status >> 12 & 0xF), send = static_cast<int>(status >> 8 & 0xF);
  // Bit 16 greys the send cells that are not active, whatever the code's colour.
  const std::uint32_t idleSend = (status & 0x10000) != 0 ? kDarkGrey : c.Dark;
  const int stemTop = pressed ? 42 : 41, stemLeft = pressed ? 24 : 22;
  FillBox(face, stemLeft, stemTop, stemLeft + 5, 44, c.Dark);
  const int top = pressed ? 45 : 44, first = pressed ? 6 : 4;
  for (int j = 1; j <= 3; ++j) {
    // With first = 4, receive cells start at x 4, 11 and 18 and send cells 21 pixels further
    // right, each 7 pixels wide.
    const int left = first + (j - 1) * 7, right = first + 21 + (j - 1) * 7;
    std::uint32_t in = 0, out = 0;
    if (!pressed) {
      in = receive == j ? c.Light : c.Dark;
      out = send == j ? c.Light : idleSend;
    } else {
      // Pressed, the cells show the other way round.
      in = receive < 1 || receive == j ? c.Dark : c.Light;
      out = send != 0 && send != j ? c.Light : idleSend;
    }
    FillBox(face, left, top, left + 6, 49, in);
    FillBox(face, right, top, right + 6, 49, out);
  }
}

void RedrawDialogButton(TTmExeDM& engine) {
  // A negative slot means the bar has no dialog button.
  const int slot = engine.FindButtonSlot(ToolButtonCode::Dialog);
  if (slot < 0) return;
  // Faces are kept in pairs per slot: 2 * slot normal, 2 * slot + 1 pressed.
  TImg* normal = engine.ToolBar().ButtonFaces[static_cast<std::size_t>(2 * slot)].get();
  TImg* pressed = engine.ToolBar().ButtonFaces[static_cast<std::size_t>(2 * slot + 1)].get();
  if (!IsFaceImage(normal) || !IsFaceImage(pressed)) return;
  // The plain art is rendered first so the indicator lands on a fresh face, not over the previous
  // status.
  engine.RenderAtlasFace(0, *normal);
  engine.RenderAtlasFace(9, *pressed);
  // Without a network host the faces keep the plain art.
  if (NetF) {
    const std::uint32_t status = NetF->GetShareStatus();
    DrawShareIndicator(*normal, status, false);
    DrawShareIndicator(*pressed, status, true);
  }
  RaiseToFloor(*normal);
  RaiseToFloor(*pressed);
  engine.InvalidateToolButton(ToolButtonCode::Dialog);
}
