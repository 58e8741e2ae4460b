// The settings dialog: live edits with a restore point, the conversions of
// its controls, and OK resizing the board.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "app/StylusDM.h"
#include "app/CommandQueue.h"
#include "app/PageBackdrop.h"
#include "app/WindowHints.h"
#include "media/camera/CaptureImageF.h"
#include "platform/ModalResult.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "script/PrintF.h"
#include "storage/VFile.h"
#include "support/ScopedEnv.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/editors/ChangeObjF.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/TextEditF.h"
#include "ui/editors/TextEditModal.h"
#include "ui/panels/SoundEdit.h"
#include "ui/panels/TmExeDialogF.h"
#include "ui/panels/TmExePanel2F.h"

namespace {

// Each test gets a 400 x 300 board and a settings file in the temporary folder. The command queue
// is emptied after layout, so the tests see only what the dialog queues.
class SettingsDialog : public AppTest {
 protected:
  SettingsDialog() {
    board = Board(400, 300);
    main.SetSettingsPath(folder.File("board.tms"));
    main.FormResize();
    main.ProcessPending();
    main.Commands().Clear();
  }
  // Index -1 for an unknown name, cast to size_t, makes at() throw instead of reading past the
  // values.
  TSettingValue& Value(const char* name) {
    const int index = TTmExeDialogF::ControlIndex(name);
    EXPECT_GE(index, 0) << name;
    return dialog.Values.at(static_cast<std::size_t>(index));
  }
  // After the value changes, UpdateData with that control's index pushes it into the engine at
  // once, which is why tests read dm right after an Edit.
  void Edit(const char* name, const std::function<void(TSettingValue&)>& change) {
    change(Value(name));
    dialog.UpdateData(TTmExeDialogF::ControlIndex(name));
  }
  // The whole stored configuration stream of the board's file; it is compared with its state at
  // show to prove that Cancel also restores what was stored.
  std::vector<std::uint8_t> ConfigBytes() {
    TVFile stream(board->GetPFile(), kConfigStream);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }
  // A pen dot on the current page's layer, and how many inked pixels the
  // page holds.
  void Ink(int x, int y) {
    dm.SelectPageDrawData();
    for (int dy = 0; dy < 4; ++dy)
      for (int dx = 0; dx < 4; ++dx) {
        const std::int64_t at = std::int64_t{y + dy} * dm.DrawWidth + x + dx;
        dm.DrawBuffer[at] = 0xC0;
        dm.DrawBuffer[at + dm.ChangedPlaneOffset] = 1;
      }
    dm.DrawingChanged = 1;
    dm.SaveAllDrawData();
  }
  // Pixels of 64 or more count, so each 0xC0 dot pixel counts once.
  int Inked() {
    dm.SelectPageDrawData();
    int count = 0;
    for (std::int64_t i = 0; i < std::int64_t{dm.DrawWidth} * dm.DrawHeight; ++i) count += dm.DrawBuffer[i] >= 64;
    return count;
  }

  // The next editor pop-up panel: shown, edited as its view would, then
  // its OK handler (none: cancelled).
  void AnswerPanel2(TPanel2Mode mode, std::function<void(TTmExePanel2F&)> edit,
                    void (TTmExePanel2F::*ok)()) {
    desktop.AnswerPanel<TTmExePanel2F>([=](TTmExePanel2F& panel) {
      EXPECT_EQ(panel.Mode, static_cast<int>(mode));
      panel.FormShow();
      edit(panel);
      if (!ok) return kModalCancel;
      (panel.*ok)();
      return kModalOk;
    });
  }

  // The colour dialog's next showing: the colour chosen and OK, or Cancel.
  void AnswerColour(std::int32_t colour, bool ok) {
    desktop.AnswerPanel<TColorEditDialogF>([=](TColorEditDialogF& picker) {
      EXPECT_EQ(picker.Caption, "背景色");
      picker.FormShow();
      picker.SetTargetColor(colour);
      if (!ok) {
        picker.FormHide();
        return kModalCancel;
      }
      picker.OKBtnClick();
      return kModalOk;
    });
  }
  // Read from the board's stored file rather than the engine, so it shows what would be saved.
  std::uint32_t Paper() const { return ContainerFormat::BoardColour(board->GetPFile()); }

  TProgramHosts hosts;
  TObj* board = nullptr;
  TTmExeDialogF& dialog = TmExeDialogF();
};

TEST_F(SettingsDialog, CancelAfterEditsLeavesTheConfigurationAsAtShow) {
  dm.NetOptionBits = 0x81;
  dialog.FormShow();
  const BoardConfig before = dm;
  const std::vector<std::uint8_t> atShow = ConfigBytes();
  Edit("ToolPosComboBox", [](TSettingValue& v) { v.Index = 3; });
  Edit("UsePinchZoomCBox", [](TSettingValue& v) { v.Checked = !v.Checked; });
  Edit("MailToAddressEdit", [](TSettingValue& v) { v.Text = "teacher@example.org"; });
  Edit("SkipFileDragDialogCBox", [](TSettingValue& v) { v.Checked = !v.Checked; });
  // UpdateData(-1) applies the window mode index, which no named control carries; the engine then
  // holds mode 2, as checked below.
  dialog.WindowModeIndex = 2;
  dialog.UpdateData(-1);
  dialog.WhellChangePageCBoxClick(true);
  // Changed in the engine while the dialog is open.
  EXPECT_EQ(dm.ToolBarPosition, 3);
  EXPECT_EQ(dm.MailTo, "teacher@example.org");
  EXPECT_EQ(dm.ChosenWindowMode, 2);
  // Another dialog opened from this one changes the layout too.
  dm.ButtonCount = 3;
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
  EXPECT_EQ(ConfigBytes(), atShow);
  // After Cancel, no window mode or page mode is left chosen.
  EXPECT_EQ(dm.ChosenWindowMode, -1);
  EXPECT_EQ(dm.ChosenPageMode, -1);
}

// 0xA3 becomes 0xC3: the two boxes move their bit from 0x20 to 0x40, while 0x1, 0x2 and 0x80,
// which these edits do not touch, stay.
TEST_F(SettingsDialog, OnlyTheOptionBitsTheDialogShowsChange) {
  dm.NetOptionBits = 0x1 | 0x2 | 0x80 | 0x20;
  dialog.FormShow();
  Edit("SkipFileDragDialogCBox", [](TSettingValue& v) { v.Checked = true; });
  Edit("ShowPasteDialogCBox", [](TSettingValue& v) { v.Checked = true; });
  EXPECT_EQ(dm.NetOptionBits, 0x1 | 0x2 | 0x80 | 0x40);
  dm.OptionFlags = 0x8001;
  // ShowConfig reloads the controls from the engine, so the next edit starts from 0x8001 and only
  // sets 0x40, giving 0x8041.
  dialog.ShowConfig();
  Edit("ToolPopUpBtnCBox", [](TSettingValue& v) { v.Checked = true; });
  EXPECT_EQ(dm.OptionFlags, 0x8041);
}

// The tablet-driver preference and the mail-program choices have no
// meaning here: not offered, and their stored bits stay through edits and OK.
TEST_F(SettingsDialog, SettingsThatMeanNothingHereAreNotOfferedAndKeepTheirBits) {
  // No caption may mention the foreign names, and no control may exist under the matching names.
  for (const TSettingControl& control : SettingControls()) {
    const std::string caption = control.Caption;
    for (const char* foreign : {"WinTab", "MAPI", "Evernote"})
      EXPECT_EQ(caption.find(foreign), std::string::npos) << caption;
  }
  for (const char* name : {"UseTabletCBox", "NotUseMAPICBox", "SendToEvanoteCBox"})
    EXPECT_LT(TTmExeDialogF::ControlIndex(name), 0) << name;
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    // The stored preference and bits 0x1002 must survive edits and OK whether they were set or
    // clear.
    dm.PreferWintab = on ? 1 : 0;
    dm.OptionFlags = on ? 0x1002 : 0;
    dialog.FormShow();
    Edit("UsePinchZoomCBox", [](TSettingValue& v) { v.Checked = !v.Checked; });
    Edit("ToolPopUpBtnCBox", [](TSettingValue& v) { v.Checked = true; });
    ASSERT_TRUE(dialog.OKBtnClick());
    dialog.FormHide();
    EXPECT_EQ(dm.PreferWintab, on ? 1 : 0);
    EXPECT_EQ(dm.OptionFlags & 0x1002, on ? 0x1002 : 0);
  }
}

// Stored values that no item matches still select an item: a transparency of 100 shows item 4,
// labelled "128"; a delay of 600 shows item 2; tool 42 shows item 2.
TEST_F(SettingsDialog, ControlsShowStoredValuesTheirListsLack) {
  dm.ToolTransparency = 100;
  dm.HintMode = 9;
  dm.HintDelay = 600;
  dm.StartTool = 42;
  dialog.FormShow();
  EXPECT_EQ(Value("ToolNotSelectTrRateComboBox").Index, 4);  // "128"
  EXPECT_EQ(Value("HintDispComboBox").Index, 0);
  EXPECT_EQ(Value("HintDispTimeCBox").Index, 2);
  EXPECT_EQ(Value("StartToolBtnCBox").Index, 2);
  // An edit elsewhere keeps the level no item shows.
  Edit("UsePinchZoomCBox", [](TSettingValue& v) { v.Checked = !v.Checked; });
  EXPECT_EQ(dm.HintMode, 9);
  EXPECT_EQ(dm.ToolTransparency, 128);
  Edit("HintDispComboBox", [](TSettingValue& v) { v.Index = 2; });
  EXPECT_EQ(dm.HintMode, 2);
  Edit("HintDispTimeCBox", [](TSettingValue& v) { v.Index = 5; });
  EXPECT_EQ(dm.HintDelay, 2000);
}

// Only numbers from 1 to 65535 are taken. Anything else leaves the previous value, so every bad
// case still reads the 8080 of the first case: the order of the cases matters.
TEST_F(SettingsDialog, PortsOutsideTheirRangeAreNotTaken) {
  dialog.FormShow();
  const struct {
    const char* text;
    std::int32_t port;
  } cases[] = {{"8080", 8080}, {"0", 8080}, {"-5", 8080}, {"70000", 8080}, {"abc", 8080}, {"65535", 65535}, {"1", 1}};
  for (const auto& c : cases) {
    Edit("NetPortNo2Edit", [&](TSettingValue& v) { v.Text = c.text; });
    EXPECT_EQ(dm.SharePorts[2], c.port) << c.text;
  }
}

TEST_F(SettingsDialog, FoldersInsideTheDataFolderAreKeptRelative) {
  dialog.FormShow();
  const int edit = TTmExeDialogF::ControlIndex("RecFileFolderEdit");
  // FolderChosen takes the chosen folder, the data folder and the desktop folder. A folder inside
  // the data folder is stored as ".\\" plus the rest of its path.
  dialog.FolderChosen(edit, "/home/t/Documents/Data/records/2024", "/home/t/Documents/Data", "/home/t/Desktop");
  EXPECT_EQ(dm.RecordFolder, ".\\records/2024");
  // The desktop folder, though written in another case and with a trailing slash, is stored as an
  // empty string.
  dialog.FolderChosen(edit, "/home/t/desktop/", "/home/t/Documents/Data", "/home/t/Desktop");
  EXPECT_EQ(dm.RecordFolder, "");
  // "DataOther" begins with the data folder's text but is not inside it, so it stays absolute.
  dialog.FolderChosen(edit, "/home/t/Documents/DataOther", "/home/t/Documents/Data", "/home/t/Desktop");
  EXPECT_EQ(dm.RecordFolder, "/home/t/Documents/DataOther");
}

// Doubling both sides keeps the aspect, so no question is asked; the drawing is scaled and the dot
// is still there.
TEST_F(SettingsDialog, ASizeOfTheSameAspectScalesTheBoardWithoutAQuestion) {
  Ink(100, 100);
  dialog.FormShow();
  dialog.TargetWidth = 800;
  dialog.TargetHeight = 600;
  EXPECT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(board->Width, 800);
  EXPECT_EQ(board->Height, 600);
  EXPECT_GT(Inked(), 0);
}

// 800 x 400 against 400 x 300 has ratios of 2 and 4/3. Scaled by 4/3, the board becomes 533 x 400,
// which fits, so even the dot near the corner is kept.
TEST_F(SettingsDialog, YesToTheAspectQuestionPadsAndKeepsTheDrawing) {
  Ink(380, 280);
  const int before = Inked();
  dialog.FormShow();
  dialog.TargetWidth = 800;
  dialog.TargetHeight = 400;
  desktop.Press("はい(&Y)");
  EXPECT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(board->Width, 800);
  EXPECT_EQ(board->Height, 400);
  // Scaled by the smaller ratio (4 / 3): the dot grows, it does not go.
  EXPECT_GT(Inked(), before);
}

// After Cancel, OKBtnClick returns false, and the dialog is neither marked OK nor asked to close,
// so the user can change the size.
TEST_F(SettingsDialog, CancelToTheAspectQuestionKeepsTheDialogOpenWithNothingApplied) {
  dialog.FormShow();
  dialog.TargetWidth = 800;
  dialog.TargetHeight = 400;
  desktop.Press("キャンセル");
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_FALSE(dialog.OkPressed);
  EXPECT_FALSE(dialog.CloseRequested);
  EXPECT_EQ(board->Width, 400);
}

// 1280 x 1024 matches monitor two's full-screen item (1). The last of the 19 items is the custom
// entry, which shows the board's present size.
TEST_F(SettingsDialog, MonitorTwosFullScreenSizeSelectsItsItem) {
  board->Width = 1280;
  board->Height = 1024;
  dialog.FormShow();
  ASSERT_EQ(dialog.Sizes.Items.size(), 19u);
  EXPECT_EQ(dialog.Sizes.Items[1], "1280x1024 (全画面2)");
  EXPECT_EQ(dialog.SizeIndex, 1);
  EXPECT_EQ(dialog.Sizes.Items.back(), "1280x1024 (ｶｽﾀﾑ設定)");
  dialog.TmSizeCBoxSelect(1);
  EXPECT_EQ(dialog.FullScreenMonitor, 2);
  // Item 5 is a plain size: the monitor goes back to 0 and the target becomes 1024 x 768.
  dialog.TmSizeCBoxSelect(5);
  EXPECT_EQ(dialog.FullScreenMonitor, 0);
  EXPECT_EQ(dialog.TargetWidth, 1024);
  EXPECT_EQ(dialog.TargetHeight, 768);
}

// In list-board mode, OK writes the settings file and leaves the board's size alone; reading the
// file back restores the tool position 5.
TEST_F(SettingsDialog, WithTheListBoardOkRewritesTheSettingsFileAndLeavesTheBoard) {
  main.SetListBoardMode(true);
  dialog.FormShow();
  dialog.TargetWidth = 800;
  dialog.TargetHeight = 600;
  Edit("ToolPosComboBox", [](TSettingValue& v) { v.Index = 5; });
  EXPECT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_EQ(board->Width, 400);
  EXPECT_TRUE(std::filesystem::exists(main.SettingsPath()));
  dm.ToolBarPosition = 0;
  dm.LoadSettingsFile(main.SettingsPath(), false);
  EXPECT_EQ(dm.ToolBarPosition, 5);
}

// Pages checked gives mode 2. Zoom checked gives 0 and clears the pages box. Zoom unchecked then
// gives 1.
TEST_F(SettingsDialog, TheWheelBoxesExcludeEachOther) {
  dialog.FormShow();
  dialog.WhellChangePageCBoxClick(true);
  EXPECT_EQ(dm.WheelMode, 2);
  dialog.WhellChangeZoomCBoxClick(true);
  EXPECT_EQ(dm.WheelMode, 0);
  EXPECT_FALSE(dialog.WheelPages);
  dialog.WhellChangeZoomCBoxClick(false);
  EXPECT_EQ(dm.WheelMode, 1);
}

// Sub-panel edits reach the engine as soon as their OK runs, and the dialog's Cancel takes all of
// them back, down to the stored bytes.
TEST_F(SettingsDialog, SubDialogEditsShowAtOnceAndCancelTakesThemBack) {
  dialog.FormShow();
  const BoardConfig before = dm;
  const std::vector<std::uint8_t> atShow = ConfigBytes();
  AnswerPanel2(
      TPanel2Mode::Grid, [](TTmExePanel2F& p) { p.GridRows[1].SpacingText = "15"; }, &TTmExePanel2F::GridOkClick);
  dialog.GridBtnClick();
  // Grid row 1's spacing lands in style 0.
  EXPECT_EQ(dm.GridStyles[0].Spacing, 15);
  AnswerPanel2(
      TPanel2Mode::MailMemo, [](TTmExePanel2F& p) { p.MemoText = "授業の記録です。\n& 次回"; },
      &TTmExePanel2F::MemoOkClick);
  dialog.MailDocEditBtnClick();
  // Newlines and "&" are kept as typed.
  EXPECT_EQ(dm.MailText, "授業の記録です。\n& 次回");
  EXPECT_EQ(Value("MailTextMemo").Text, dm.MailText);
  // The title ends in " *" once a sub-panel has changed something.
  EXPECT_EQ(dialog.Title.substr(dialog.Title.size() - 2), " *");
  // A cancelled description panel leaves the text as it was.
  AnswerPanel2(TPanel2Mode::MailMemo, [](TTmExePanel2F& p) { p.MemoText = "x"; }, nullptr);
  dialog.MailDocEditBtnClick();
  EXPECT_EQ(Value("MailTextMemo").Text, "授業の記録です。\n& 次回");
  // Resetting to the standard settings through the load panel.
  dm.ToolBarPosition = 3;
  AnswerPanel2(
      TPanel2Mode::LoadSettings,
      [](TTmExePanel2F& p) {
        p.LoadChoice = TLoadChoice::ResetStandard;
        p.UpdateSizeAndColor = false;
      },
      &TTmExePanel2F::LoadConfigOkClick);
  dialog.ReadConfigBtnClick();
  // Resetting to the standard settings gives a tool position of 11, and the combo box follows the
  // engine.
  EXPECT_EQ(dm.ToolBarPosition, 11);
  EXPECT_EQ(Value("ToolPosComboBox").Index, 11);
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == static_cast<const BoardConfig&>(before));
  EXPECT_EQ(ConfigBytes(), atShow);
}

// AnswerFiles queues the file name for the file chooser the save panel opens; the title then
// carries the file's stem.
TEST_F(SettingsDialog, SettingsFilesAreWrittenAndReadThroughTheirPanels) {
  dialog.FormShow();
  Edit("ToolPosComboBox", [](TSettingValue& v) { v.Index = 5; });
  const std::string file = folder.File("mine.tms");
  desktop.AnswerFiles({file});
  AnswerPanel2(
      TPanel2Mode::SaveSettings, [](TTmExePanel2F& p) { p.SaveToDefault = false; }, &TTmExePanel2F::SaveConfigOkClick);
  dialog.WriteConfigBtnClick();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(dialog.Title.rfind("設定 - mine", 0), 0u) << dialog.Title;

  Edit("ToolPosComboBox", [](TSettingValue& v) { v.Index = 1; });
  desktop.AnswerFiles({file});
  AnswerPanel2(
      TPanel2Mode::LoadSettings,
      [](TTmExePanel2F& p) {
        p.LoadChoice = TLoadChoice::FromFile;
        p.UpdateSizeAndColor = false;
      },
      &TTmExePanel2F::LoadConfigOkClick);
  // Loading from the file brings back 5 over the later edit to 1, and OK keeps it.
  dialog.ReadConfigBtnClick();
  EXPECT_EQ(dm.ToolBarPosition, 5);
  EXPECT_EQ(Value("ToolPosComboBox").Index, 5);
  EXPECT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_EQ(dm.ToolBarPosition, 5);
}

// HOME points into the temporary folder, so the launcher is written to a desktop folder of the
// test's own.
TEST_F(SettingsDialog, SavingWithAShortcutPutsALauncherOnTheDesktopOrSaysWhyNot) {
  const std::string home = folder.File("home");
  std::filesystem::create_directories(home);
  TScopedEnv homeEnv("HOME", home);
  const std::string desktopFolder = home + "/Desktop";
  const struct {
    const char* what;
    bool blocked;  // a file stands where the desktop folder would be
  } cases[] = {{"no desktop folder yet", false}, {"the desktop folder cannot be made", true}};
  dialog.FormShow();
  for (const auto& c : cases) {
    std::filesystem::remove_all(desktopFolder);
    // The temporary stream writes and closes within this statement, leaving a file where the
    // folder should be made.
    if (c.blocked) std::ofstream(desktopFolder) << "not a folder";
    const std::size_t boxesBefore = desktop.boxes().size();
    AnswerPanel2(
        TPanel2Mode::SaveSettings,
        [](TTmExePanel2F& p) {
          p.SaveToDefault = true;
          p.CreateShortcut = true;
        },
        &TTmExePanel2F::SaveConfigOkClick);
    dialog.WriteConfigBtnClick();
    const std::string settings = main.SettingsPath();
    // The settings file is saved in both cases; only the launcher can fail.
    ASSERT_TRUE(std::filesystem::exists(settings)) << c.what;
    // The launcher is named after the settings file's stem, with ".desktop".
    const std::string launcher = desktopFolder + "/" + std::filesystem::path(settings).stem().string() + ".desktop";
    if (!c.blocked) {
      EXPECT_TRUE(std::filesystem::exists(launcher)) << c.what;
      EXPECT_EQ(desktop.boxes().size(), boxesBefore) << c.what;
      continue;
    }
    // A blocked folder gives one error box that starts with the failure text and names the
    // settings file.
    ASSERT_EQ(desktop.boxes().size(), boxesBefore + 1) << c.what;
    const TRecordedBox& box = desktop.boxes().back();
    EXPECT_EQ(box.kind, TMessageKind::Error);
    EXPECT_EQ(box.text.rfind("ｼｮｰﾄｶｯﾄの作成に失敗しました。", 0), 0u) << box.text;
    EXPECT_NE(box.text.find(settings), std::string::npos) << box.text;
  }
  dialog.FormHide();
}

TEST_F(SettingsDialog, TheCustomSizeEntryAsksForItsSizeAndCancelKeepsTheLastOne) {
  dialog.FormShow();
  const int custom = static_cast<int>(dialog.Sizes.Items.size()) - 1;
  ASSERT_EQ(dialog.Sizes.Items.back(), "400x300 (ｶｽﾀﾑ設定)");
  desktop.AnswerPanel<TChangeObjF>([](TChangeObjF& size) {
    size.FormShow();
    size.WidthText = "1000";
    size.HeightText = "700";
    size.OkBtn2Click();
    return kModalOk;
  });
  // The custom entry asks for a size through a panel; OK relabels the entry and sets the target to
  // 1000 x 700.
  dialog.TmSizeCBoxSelect(custom);
  EXPECT_EQ(dialog.Sizes.Items.back(), "1000x700 (ｶｽﾀﾑ設定)");
  EXPECT_EQ(dialog.TargetWidth, 1000);
  EXPECT_EQ(dialog.TargetHeight, 700);
  dialog.TmSizeCBoxSelect(5);
  desktop.AnswerPanel<TChangeObjF>([](TChangeObjF& size) {
    size.FormShow();
    size.WidthText = "10";
    size.CancelBtnClick();
    return kModalCancel;
  });
  // Item 5 has set 1024 x 768; cancelling the size panel brings back the last custom size, 1000 x
  // 700, not item 5's.
  dialog.TmSizeCBoxSelect(custom);
  EXPECT_EQ(dialog.Sizes.Items.back(), "1000x700 (ｶｽﾀﾑ設定)");
  EXPECT_EQ(dialog.TargetWidth, 1000);
  EXPECT_EQ(dialog.TargetHeight, 700);
  EXPECT_EQ(dialog.FullScreenMonitor, 0);
}

TEST_F(SettingsDialog, TheTestRecordingSetsTheFormatOnlyOnOkAndLeavesNoPart) {
  constexpr int kStereo16 = 0x2200AC44;  // 44100 Hz, 16 bits, stereo
  constexpr int kStereo16Item = 11;
  dialog.FormShow();
  const int before = dm.SoundFormat;
  // A page without states has a null list, counted as 0 parts.
  const std::size_t parts = board->StatesOf(board->CurPage) ? board->StatesOf(board->CurPage)->size() : 0;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    std::string editedPart;
    desktop.AnswerPanel<TSoundEditF>([&](TSoundEditF& editor) {
      editedPart = editor.Target ? editor.Target->Name : "";
      editor.SoundTypeComboBoxChange(kStereo16Item);
      if (!ok) return kModalCancel;
      editor.OkBtnClick();
      return kModalOk;
    });
    // The test recording opens the sound editor on a part named "Sound". Cancel leaves the format,
    // OK sets stereo, and the page's part count is unchanged either way.
    dialog.TestRecBtnClick();
    EXPECT_EQ(editedPart, "Sound");
    EXPECT_EQ(dm.SoundFormat, ok ? kStereo16 : before);
    const TStateList* states = board->StatesOf(board->CurPage);
    EXPECT_EQ(states ? states->size() : 0, parts);
  }
  // Cancelling the settings takes the format back too.
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_EQ(dm.SoundFormat, before);
}

TEST_F(SettingsDialog, OkHandsTheStylusSwitchToTheTabletModule) {
  // The stylus module is made and switched on first, so the OK with the box clear can be seen to
  // turn it off.
  TStylusDM stylus;
  stylus.EnableRealTimeStylus(true);
  ASSERT_TRUE(stylus.RtsEnabled);
  for (const bool on : {false, true}) {
    dialog.FormShow();
    Edit("UseStylusCBox", [on](TSettingValue& v) { v.Checked = on; });
    EXPECT_TRUE(dialog.OKBtnClick());
    dialog.FormHide();
    EXPECT_EQ(stylus.RtsEnabled, on);
  }
}

TEST_F(SettingsDialog, OkGivesTheChosenFontSizeToTheHintInformationAndMessageWindows) {
  // Made before OK, so that the message window exists to receive the font size.
  TPrintF messages;
  // Starts at 15, so the change to the chosen size can be seen.
  HintEditF().SetEditorFontSize(15);
  dialog.FormShow();
  // Item 11 gives size 20. The hint window's memo gets 22, two more than the rest.
  Edit("FontSizeCBox", [](TSettingValue& v) { v.Index = 11; });
  EXPECT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_EQ(main.Hints().HintFontSize(), 20);
  EXPECT_EQ(HintEditF().EditorFontSize, 20);
  EXPECT_EQ(messages.MemoFontSize, 20);
  EXPECT_EQ(main.Hints().HintWin().MemoFontSize, 22);
}

}  // namespace

namespace {

TEST_F(SettingsDialog, TheBackgroundColourShowsAtOnceAndCancelTakesItBack) {
  dialog.FormShow();
  EXPECT_EQ(dialog.BackColour, TTmExeDialogF::kWhite);
  const std::vector<std::uint8_t> atShow = ConfigBytes();
  // Cleared first, so the check below shows that the colour edit itself set both low flags.
  board->ChangeFlags = 0;
  AnswerColour(0x336699, true);
  dialog.BkColorShapeMouseDown();
  // The board shows it while the dialog is open, and is marked changed.
  EXPECT_EQ(dialog.BackColour, 0x336699);
  EXPECT_EQ(Paper(), 0x336699u);
  // The backdrop shows the colour with full alpha, 0xFF336699, while the stored board colour has
  // no alpha byte.
  EXPECT_EQ(main.Backdrop().BackdropColour(), 0xFF336699u);
  EXPECT_EQ(board->ChangeFlags & 3, 3);
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_EQ(Paper(), 0xFFFFFFu);
  EXPECT_EQ(ConfigBytes(), atShow);
}

// A cancelled picker changes nothing; a chosen colour kept by OK is stored and becomes the shape's
// colour at the next show.
TEST_F(SettingsDialog, TheBackgroundColourStaysAfterOkAndACancelledPickerChangesNothing) {
  dialog.FormShow();
  AnswerColour(0x102030, false);
  dialog.BkColorShapeMouseDown();
  EXPECT_EQ(Paper(), 0xFFFFFFu);
  AnswerColour(0x102030, true);
  dialog.BkColorShapeMouseDown();
  ASSERT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_EQ(Paper(), 0x102030u);
  // Shown again, the shape starts from it; "標準に戻す" makes the board white.
  dialog.FormShow();
  EXPECT_EQ(dialog.BackColour, 0x102030);
  // Resetting to the standard settings makes both the stored colour and the shape white at once.
  dialog.ResetConfigBtnClick();
  EXPECT_EQ(Paper(), 0xFFFFFFu);
  EXPECT_EQ(dialog.BackColour, TTmExeDialogF::kWhite);
  // Cancel brings back the colour of the showing.
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_EQ(Paper(), 0x102030u);
}

}  // namespace

namespace {

// A camera client whose servers never start: the board camera exists
// without frames.
class TNoServers final : public TCameraClientHost {
 public:
  bool MainWindowShown() override { return true; }
  // Returns 0 for every server name.
  std::uint32_t StartCameraServer(const std::string&) override { return 0; }
};

// The board camera is started against this client, and the camera settings panel is answered from
// code.
class SettingsCameraDefaults : public SettingsDialog {
 protected:
  // The camera settings' next showing: the capture size chosen, without the
  // board's aspect, and OK.
  void AnswerCaptureSize(int item) {
    desktop.AnswerPanel<TCameraSettingsF>([=](TCameraSettingsF& shown) {
      // No edited part: the panel edits the defaults, not a camera part.
      EXPECT_EQ(shown.EditedPart.Get(), nullptr);
      shown.CaptureItem = item;
      shown.MatchScreen = false;
      shown.OKBtnClick();
      return kModalOk;
    });
  }

  TNoServers servers;
  // Members are built in declaration order, so servers exists before cameras is given it.
  TCaptureImageF cameras{servers};
};

TEST_F(SettingsCameraDefaults, KeptDefaultsReachTheBoardCameraAndCancelledOnesGoBack) {
  // Started from the stored defaults at the board's size; its width is kept to show that Cancel
  // leaves the camera unchanged.
  TObj* camera = cameras.StartBoardCamera(dm.CameraDefaults, board->Width, board->Height);
  ASSERT_NE(camera, nullptr);
  const int width = camera->Width;
  // Cancelled: the words and the block as at show, the board camera as it was.
  dialog.FormShow();
  const std::vector<std::uint8_t> atShow = ConfigBytes();
  AnswerCaptureSize(0);
  dialog.SetDefaultCaptureBtnClick();
  // The shift binds tighter than "&", so this is the second byte of the first default word, the
  // capture item, here 0.
  EXPECT_EQ(dm.CameraDefaults[0] >> 8 & 0xFF, 0);
  dialog.CancelBtnClick();
  dialog.FormHide();
  EXPECT_EQ(ConfigBytes(), atShow);
  EXPECT_EQ(camera->Width, width);
  // Kept: 160 x 120 in the words and on the board camera.
  dialog.FormShow();
  AnswerCaptureSize(0);
  dialog.SetDefaultCaptureBtnClick();
  ASSERT_TRUE(dialog.OKBtnClick());
  dialog.FormHide();
  EXPECT_EQ(dm.CameraDefaults[0] >> 8 & 0xFF, 0);
  // Capture item 0 kept by OK reaches the running board camera as 160 x 120.
  EXPECT_EQ(camera->Width, 160);
  EXPECT_EQ(camera->Height, 120);
}

TEST_F(SettingsDialog, TheTextButtonEditsTheTemplateInTheStandardLookModeNearThePointer) {
  struct Case {
    TDesktopPoint cursor;
    TRect rect;
  };
  // The expected rectangle is 642 x 270, centred on the pointer and kept 8 pixels inside the 1280
  // x 800 work area. At (640, 400) it runs from 319 to 961. At (5, 5) it is pushed to 8. At (1279,
  // 799) its right and bottom sit at 1272 and 792.
  desktop.workArea = {0, 0, 1280, 800};
  for (const Case& c : {Case{{640, 400}, {319, 265, 961, 535}}, Case{{5, 5}, {8, 8, 650, 278}},
                        Case{{1279, 799}, {630, 522, 1272, 792}}}) {
    desktop.cursorPos = c.cursor;
    int runs = 0;
    // The editor is run by this callback instead of a real modal loop; it is cleared afterwards so
    // later tests do not use it.
    SetModalTextEditRunner([&](TTextEditF& editor) {
      ++runs;
      EXPECT_EQ(editor.TargetPart.Get(), dm.TextTemplatePart.get());
      EXPECT_TRUE(editor.StandardAttrMode);
      EXPECT_EQ(editor.StandardAttrPart.Get(), nullptr);
      EXPECT_EQ(editor.PartScreenRect, c.rect) << c.cursor.x << "," << c.cursor.y;
    });
    dialog.SetDefaultTextAttrBtnClick();
    // Each click must run the editor exactly once.
    EXPECT_EQ(runs, 1);
  }
  SetModalTextEditRunner(nullptr);
}

}  // namespace
