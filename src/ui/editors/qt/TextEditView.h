#pragma once

#include <QWidget>

#include "ui/editors/TextEditF.h"

class QComboBox;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QToolButton;

// The window of a text editor: a stay-on-top tool window with the toolbar
// (clear, image effect, frame, one-to-one, auto-size, vertical, the two
// spacings; face, size, the nine-item colour box, bold, italic, underline,
// strike-out, the three alignments, grey background), the rich edit and the
// OK and Calc buttons. Its rich edit is filled from the editor's content and
// every change is written back into it before the editor stores it into the
// part. The rich edit's pop-up menu holds the formatting commands; their keys
// work while the rich edit has the focus.
class TTextEditView : public QWidget, public TTextEditorWindow {
  Q_OBJECT

 public:
  explicit TTextEditView(TTextEditF& editor);

  void Show() override;
  void Hide() override;
  bool Visible() const override { return isVisible(); }
  void ContentLoaded() override;

  // The controls, for tests.
  QTextEdit* RichEdit() const { return edit_; }
  QComboBox* FontName() const { return fontName_; }
  QSpinBox* FontSize() const { return fontSize_; }
  QComboBox* ColorBox() const { return colorBox_; }
  QToolButton* BoldButton() const { return bold_; }
  QToolButton* FrameButton() const { return frameButton_; }
  QToolButton* AlignButton(int index) const { return align_[index]; }
  QPushButton* OkButton() const { return ok_; }
  QMenu* PopupMenu() const { return menu_; }
  QToolButton* VerticalButton() const { return vertical_; }
  QToolButton* AutoSizeButton() const { return autoSize_; }
  QToolButton* GrayButton() const { return gray_; }
  QToolButton* ClearButton() const { return clear_; }
  QSpinBox* LineSpaceEdit() const { return lineSpace_; }
  QSpinBox* CharSpaceEdit() const { return charSpace_; }
  TTextEditF& Editor() const { return editor_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void TextChanged();
  void SelectionChanged();
  // Formats the selection (or the typing format without one) and stores.
  // In the standard-attributes editor every character format goes to the
  // whole text; so do size and colour without a selection (wholeText).
  void MergeFormat(const class QTextCharFormat& format, bool wholeText = false);
  // The part's own settings into the toolbar.
  void ShowPartSettings();
  void ShowGrayBackground(bool on);
  void StepFontSize(int step);
  void Align(int index);
  void ColourChosen(int index);
  void RefreshCaption();
  void BuildPopupMenu();
  // The pop-up menu's command for the key (none when no item has it).
  QAction* MenuActionFor(const QKeyEvent& key) const;
  // Ctrl with a keypad digit: the colours, the colour dialog, or all text
  // and the colour dialog (9). True when the key was one.
  bool KeypadColour(const QKeyEvent& key);
  // Item 0-7 a palette colour, 8 the colour dialog; all: first select all.
  void PickColour(int item, bool all);
  // The font dialog on the selection's font ("ﾌｫﾝﾄ選択").
  void ChooseFont();

  TTextEditF& editor_;
  QTextEdit* edit_;
  QComboBox* fontName_;
  QSpinBox* fontSize_;
  QComboBox* colorBox_;
  QToolButton* bold_;
  QToolButton* italic_;
  QToolButton* underline_;
  QToolButton* strike_;
  QToolButton* align_[3];
  QToolButton* effectButton_;
  QToolButton* frameButton_;
  QToolButton* clear_;
  QToolButton* oneToOne_;
  QToolButton* autoSize_;
  QToolButton* vertical_;
  QSpinBox* lineSpace_;
  QSpinBox* charSpace_;
  QToolButton* gray_;
  QPushButton* ok_;
  QPushButton* calc_;
  QLabel* status_;
  QMenu* menu_;
  bool filling_ = false;
  bool restacking_ = false;
};

// The window of the editor, when one was made (tests).
TTextEditView* TextEditViewOf(TTextEditF& editor);

// Installs the windows of the text editors.
void RegisterTextEditorViews();
