#pragma once

#include <cstdint>

class TImg;
class TTmExeDM;

// The sharing indicator on the faces of the dialog button: a strip coloured
// by the sharing code, a band while listening or sending, and the receive
// and send phases as two groups of three cells. status is the sharing status
// word; the face is 50 x 50.
void DrawShareIndicator(TImg& face, std::uint32_t status, bool pressed);

// Renders the dialog button's faces again with the current status word and
// repaints the button.
void RedrawDialogButton(TTmExeDM& engine);
