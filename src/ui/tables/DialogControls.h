#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a control of the table dialogs shows and holds, for the plain dialog
// to decide and the view to mirror: the view writes the user's input into
// these and calls the dialog's handler, then shows them again.

struct TChoiceControl {
  std::vector<std::string> Items;
  int Index = -1;
  bool Enabled = true;
};

// An edit with arrows: the text typed, the arrows' range.
struct TNumberControl {
  std::string Text;
  int Min = 0;
  int Max = 0;
  bool Enabled = true;
};

struct TCheckControl {
  bool Checked = false;
  bool Enabled = true;
  std::string Caption;
};

struct TTextControl {
  std::string Text;
  bool Enabled = true;
};

// A colour chooser: nine entries, black to white by the bits of red, green
// and blue, and "設定" for any other colour (the colour dialog's).
struct TColourControl {
  static constexpr int kOtherEntry = 8;
  std::uint32_t Colour = 0;
  int Entry = 0;
  bool Enabled = true;
  // Holds colour (0x00RRGGBB) and selects its entry.
  void Show(std::uint32_t colour);
  // The colour of entries 0 to 7.
  static std::uint32_t EntryColour(int entry);
};

// The number an edit's text starts with: leading blanks, an optional sign,
// then digits; 0 when the text starts with no number.
int LeadingInteger(const std::string& text);

// The number typed into an edit, held to its arrows' range.
int TypedNumber(const TNumberControl& edit);
