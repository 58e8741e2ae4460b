#pragma once

#include <string>

class TObj;
class TTmExeDM;

// The reply button: a push-button table part named "Send" with the face
// "送る", in the top right corner of the shown page, whose press hands its
// own text to the run engine as the message; the text names the board a
// page sent with it goes back to. Answers the new part, or none when the
// page already holds a button whose text begins with "send" in any case.
TObj* AddReplyButton(TTmExeDM& engine, const std::string& text);
