// The file-list board: the boards and settings files of the data folder as
// tiles, newest first, nine cells a page, built a page at a time as the
// pages are shown.

#include "app/ListBoard.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/BoardRepaint.h"
#include "app/BoardSaving.h"
#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/CursorDM.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/TextRules.h"
#include "documents/ListFiles.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"
#include "script/Prog.h"
#include "storage/VFile.h"

namespace {

// Name given to the list root that CollectListFiles creates when the window has no board yet; an
// existing board is emptied and keeps its own name.
constexpr char kListRootName[] = "一覧（更新日時順）";
// Tile pitch is 256 across and 198 down, so a 255 x 195 board tile leaves a one-pixel gap beside
// it. IsTile in the menu code tells tiles apart by exactly these widths and heights, so changing
// any of them also changes which parts get the item menu.
constexpr int kBoardTileW = 255, kBoardTileH = 195;
constexpr int kSettingsTileW = 255, kSettingsTileH = 48;
// Widest label, in measured pixels, that ShortenLabel may leave on a board tile; the settings
// tile's limit is smaller to leave room for the icon.
constexpr int kBoardLabelLimit = 239;
constexpr int kSettingsLabelLimit = 207;
// Mouse modes: a click turns the page (with the parent's page step), a click
// runs the part.
constexpr std::uint8_t kModeJump = 2;
// Tiles use kModeRun; the page and end buttons use kModeJump, with the parent's mode packed into
// the high four bits by BuildButton.
constexpr std::uint8_t kModeRun = 3;
// Share icons of the "open a file" and "change the settings" tiles.
constexpr int kOpenFileIcon = 32;
// Passed to CursorDM->CopyShareIcon2xKeyed only for the open-file tile (32) and the settings tile
// (33).
constexpr int kSettingsIcon = 33;
// The first four settings slots of the list are these tiles, in this order. DrawSettingsPicture
// compares names against entries 1 to 3, and OpenListTarget and OpenMenuItemClick match the same
// literal names, so all of these must stay equal.
constexpr const char* kCommandTiles[4] = {"新しいボード", "透明なボード", "ファイルを開く", "設定の変更"};
// Indexed in parallel with kCommandTiles by the slot number e (0 to 3) in BuildListPage.
constexpr const char* kCommandHints[4] = {
    "クリックで新しいボードを作成します。右ｸﾘｯｸか大きくﾄﾞﾗｯｸﾞでﾀﾞｲｱﾛｸﾞが表示されます。",
    "クリックで透明なボードを作成します。透明の上に書き込みが出来ます。右ｸﾘｯｸか大きくﾄﾞﾗｯｸﾞでﾀﾞｲｱﾛｸﾞが表示されます。",
    "クリックでファイルを開きます。ファイルを開くダイアログが表示されます。一覧の上にファイルをﾄﾞﾗｯｸﾞしても開くことが出来ます。"
    "右ｸﾘｯｸか大きくﾄﾞﾗｯｸﾞでﾀﾞｲｱﾛｸﾞが表示されます。",
    "クリックで設定ﾀﾞｲｱﾛｸﾞを開きます。ﾀﾞｲｱﾛｸﾞのOKﾎﾞﾀﾝで設定が上書き保存されます。標準設定に戻したり設定の保存も可能です。"
    "右ｸﾘｯｸか大きくﾄﾞﾗｯｸﾞでﾀﾞｲｱﾛｸﾞが表示されます。"};
// Appended to each settings-file and board tile's hint.
constexpr char kDialogHint[] = "右ｸﾘｯｸか大きくﾄﾞﾗｯｸﾞでﾀﾞｲｱﾛｸﾞが表示されます。";

// One button's recipe for BuildButton. Y is the vertical position (X is always 385). ParentMode
// goes into the high nibble of MouseModes and Jump into JumpPage as they stand. Red, Green and
// Blue are the additive colour parameters of its effect.
struct TButtonSpec {
  const char* Name;
  const char* Text;
  double Y;
  int ParentMode;
  int Jump;
  const char* Hint;
  int Red, Green, Blue;
};

// Built on a page only when the list has more than one page.
const TButtonSpec kPageButtons[3] = {
    {"先頭ページ", "【 先頭ページ 】", 210, 1, 0, "先頭ページに切り替えます。Homeｷｰでも切り替え可能です。", 0, 0, 0},
    {"前ページ", "【 前ページ 】", 60, 1, -2,
     "前ページに切り替えます。先頭のページの場合は最後のページになります。PageUp,BackSpaceｷｰ,ﾏｳｽﾎｲｰﾙでも切り替え可能です。", 0,
     -100, -100},
    {"次ページ", "【 次ページ 】", -80, 1, -1,
     "次ページに切り替えます。最後のページの場合は先頭のページになります。PageDown,ｽﾍﾟｰｽ,ｴﾝﾀｰｷｰ,ﾏｳｽﾎｲｰﾙでも切り替え可能です。",
     -100, 0, -100}};
// BuildButton recognises this button by its address and gives only it kEndScript, so it must be
// passed as kEndButton itself, never as a copy.
const TButtonSpec kEndButton = {"終了", "【 終了 】", -250, 0, -1,
                                "一覧を閉じて終了します。ウィンドウ右上の[X]やALT+F4ｷｰでも終了可能です。", 0, 0, 0};

// Only '/' is taken as a folder separator. A leading dot is not treated as an extension:
// "a/b.c.tm" gives "b.c", while "a/.tm" gives ".tm".
std::string FileStem(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Text after the last '/', or the whole path when it has none.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The label's effect: a white frame around the text.
TEffect LabelEffect() {
  // Fully opaque white frame, 2 pixels wide, with a blur of 1.
  TEffect effect;
  effect.FrameOn = true;
  effect.FrameOuterWidth = 2;
  effect.FrameBlur = 1;
  effect.FrameColorSet = true;
  effect.FrameColor = 0xFFFFFFFF;
  return effect;
}

// Saves the effect into the stream at the part's path plus "!Effect" in its PFile. Parts without a
// PFile keep no effect.
void StoreEffect(TObj* part, TEffect& effect) {
  if (TPFile* file = part->GetPFile()) {
    TVFile stream(file, part->GetPath() + "!Effect");
    effect.Save(stream);
  }
}

// The part's second page (the pressed look), times, repeat and script.
void FinishButton(TObj* part, const std::string& script) {
  // Adds a second, empty page at the end. Page 0 gets time -1 and page 1 gets 200, with one
  // repeat. The script is compiled only when ProgF exists.
  part->InsertPage(part->PageCount(), "", -1);
  part->RebuildPageIds();
  part->SetPageTime(0, -1);
  part->SetPageTime(1, 200);
  part->SetRepeatCount(1);
  part->Source = script;
  if (ProgF) ProgF->CompilePart(part, true);
}

// Sets both the part's Text and its text data, then applies the pending text and saves it. Parts
// without text data keep only Text.
void SetLabelText(TObj* label, const std::string& text, int size) {
  label->Text = text;
  if (auto* data = label->GetTypeData<TTextObjData>()) {
    data->SetText(text, size, nullptr);
    data->ApplyPendingText(nullptr);
    data->Save(nullptr);
  }
}

// Measured width of the label's current text; 0 when the part has no text data.
int LabelWidth(TObj* label) {
  auto* data = label->GetTypeData<TTextObjData>();
  return data ? data->MeasureText().Width() : 0;
}

// With a limit above 0, ShortenLabel tries candidate texts through the callback, which sets each
// one and measures it. The chosen text is then set for good. A limit of 0, as for the date label,
// keeps the full text.
TObj* MakeLabel(TObj* tile, const std::string& name, const std::string& text, int limit) {
  auto* label = new TObj(tile, name, kKindText, 0);
  SetLabelText(label, text, 16);
  if (limit > 0) {
    const std::string shown = ShortenLabel(text, limit, [label](const std::string& t) {
      SetLabelText(label, t, 16);
      return LabelWidth(label);
    });
    SetLabelText(label, shown, 16);
  }
  // Labels take no mouse input, so clicks on them are left to the tile underneath.
  label->MouseModes = 0;
  return label;
}

// The script keeps the target in _CommandLine$, passed through EscapeText before it goes between
// the quotes. Settings tiles always pass "?", which OpenListTarget then resolves by the part's
// name or text.
std::string TileScript(const std::string& target) {
  return "//\r\n"
         "// 実行部品は、ページ番号が０以外の場合に\r\n"
         "// _CommandLine$変数のﾌｧｲﾙを開きます。\r\n"
         "// 最初に現在のﾌｫﾙﾀﾞ内のﾌｧｲﾙやﾌｫﾙﾀﾞを検索します。\r\n"
         "//\r\n"
         "_CommandLine$ = \"" +
         EscapeText(target) +
         "\";\r\n"
         "_CommandArg$ = \"\";\r\n"
         "@R=(@P<1)?255:128;\r\n";
}

// Both lines depend on @P: page 0 gives 255 and 1, the pressed page gives 128 and 0.96.
constexpr char kButtonScript[] = "@R=(@P<1)?255:128;\r\n@MY=(@P<1)?1:0.96;\r\n";
// Push is set while page 1 shows, and SimEnd runs once the part is back on page 0 with Push set,
// so the program ends only after the pressed look has played.
constexpr char kEndScript[] = "Push=0;\r\n(@P==1)?Push=1;\r\n((@P==0)&&(Push))?SimEnd();\r\n";

// MouseModes packs kModeJump with ParentMode shifted left by 4: ParentMode 1 gives 2 | 16 = 18,
// and the end button's 0 gives 2.
void BuildButton(TObj* root, int page, const TButtonSpec& spec) {
  auto* part = new TObj(root, spec.Name, kKindText, page);
  TEffect effect = LabelEffect();
  effect.ColorOn = true;
  effect.ColorMode = TEffect::kColorAdd;
  // Leading 2, then the spec's red, green and blue offsets. The plain buttons use 0, 0, 0.
  effect.ColorParams = {2, static_cast<double>(spec.Red), static_cast<double>(spec.Green),
                        static_cast<double>(spec.Blue)};
  StoreEffect(part, effect);
  if (auto* data = part->GetTypeData<TTextObjData>()) data->Vertical = 1;
  SetLabelText(part, spec.Text, 15);
  part->Memo = spec.Hint;
  part->SetX(385);
  part->SetY(spec.Y);
  part->MouseModes = static_cast<std::uint8_t>(kModeJump | (spec.ParentMode << 4));
  part->JumpPage = static_cast<std::int16_t>(spec.Jump);
  FinishButton(part, std::string(kButtonScript) + (&spec == &kEndButton ? kEndScript : ""));
}

// The 255 x 48 picture of a command or settings tile with its icon.
void DrawSettingsPicture(TImg& picture, const std::string& name) {
  // A card: a dark shadow offset by 5 pixels, then a white 250 x 45 face with a black frame. The
  // 64 x 64 icon gets a share icon for the open-file and settings tiles. Every other name,
  // including settings-file tiles, gets a drawn sheet, tinted only for kCommandTiles[1].
  picture.Fill(0);
  FillImageRect(picture, {5, 5, 255, 48}, 0xFF444444);
  FillImageRect(picture, {0, 0, 250, 45}, 0xFFFFFFFF);
  DrawImageRectFrame(picture, {0, 0, 250, 45}, 0xFF000000);
  TImg icon(TRect{0, 0, 64, 64});
  icon.Fill(0);
  if (name == kCommandTiles[2] || name == kCommandTiles[3]) {
    if (CursorDM) CursorDM->CopyShareIcon2xKeyed(name == kCommandTiles[2] ? kOpenFileIcon : kSettingsIcon, icon,
                                                 0xFFFFFFFF);
  } else {
    FillImageRect(icon, {15, 18, 49, 46}, name == kCommandTiles[1] ? 0xFFD0FFFF : 0xFFFFFFFF);
    DrawImageRectFrame(icon, {15, 18, 49, 46}, 0xFF000000);
    DrawImageRectFrame(icon, {14, 17, 50, 47}, 0x80000000);
  }
  // Puts 48 x 48 of the icon at the card's left edge. The last argument is 9 rows of the icon's
  // width plus 6.
  icon.DrawPartTo(picture, {0, 0, 48, 48}, 255, 9 * static_cast<int64_t>(icon.Width) + 6);
}

// Parameter k is the slot (0 to 3) inside a cell, stacked 48 pixels apart. Column 0, 1 and 2 give
// X -271, -15 and 241; row 0, slot 2 gives Y 271 - 0 - 96 = 175. Command tiles carry "?" as their
// text and settings-file tiles carry the file's path; all of them run TileScript("?").
void BuildSettingsTile(TObj* root, int page, const std::string& name, const std::string& text,
                       const std::string& hint, int column, int row, int k) {
  auto* tile = new TObj(root, name, kKindExe, page);
  tile->Memo = hint;
  tile->SetText(text);
  tile->SetSize(kSettingsTileW, kSettingsTileH, nullptr);
  tile->SetX(column * 256 - 271);
  tile->SetY(271 - row * 198 - k * 48);
  TImg picture(TRect{0, 0, kSettingsTileW, kSettingsTileH});
  DrawSettingsPicture(picture, name);
  if (auto* data = tile->GetTypeData<TExeObjData>()) data->SetImage(&picture);
  TObj* label = MakeLabel(tile, "名前", name, kSettingsLabelLimit);
  // Puts the label's left side near the icon's right whatever its width: a 100-pixel label gets X
  // 50 - 83 = -33.
  label->SetX(LabelWidth(label) / 2 - 83);
  label->SetY(0);
  tile->MouseModes = kModeRun;
  FinishButton(tile, TileScript("?"));
}

// The tile's Text is the whole list entry, so OpenMenuItemClick can get the path back through
// EntryPath. Every board tile on a page shares the one placeholder picture from BuildListPage.
void BuildBoardTile(TObj* root, int page, const std::string& entry, int column, int row, const TImg& picture) {
  const std::string path = EntryPath(entry);
  const std::string name = FileStem(path);
  auto* tile = new TObj(root, name, kKindExe, page);
  tile->Memo = "クリックで\"" + FileNameOf(path) + "\"を開きます。ここにﾌｧｲﾙをﾄﾞﾗｯｸﾞして開くことも出来ます。" + kDialogHint;
  tile->SetText(entry);
  tile->SetSize(kBoardTileW, kBoardTileH, nullptr);
  tile->SetX(column * 256 - 271);
  tile->SetY(198 - row * 198);
  // Waiting for its picture from the thumbnail cache.
  tile->SetScaleX(0.98);
  tile->SetScaleY(0.98);
  if (auto* data = tile->GetTypeData<TExeObjData>()) data->SetImage(&picture);
  tile->MouseModes = kModeRun;
  FinishButton(tile, TileScript(path));
  TEffect effect = LabelEffect();
  TObj* label = MakeLabel(tile, "名前", name, kBoardLabelLimit);
  StoreEffect(label, effect);
  label->SetX(5);
  label->SetY(77);
  TObj* date = MakeLabel(tile, "更新日時", EntryShortDate(entry), 0);
  StoreEffect(date, effect);
  date->SetX(10);
  date->SetY(-77);
}

// The list board's pages carry a grey picture each.
void PaintListPage(TObj* root, int page) {
  // Boards without image data get no grey; a zero width or height is raised to 1 so the picture is
  // never empty.
  auto* image = root->GetTypeData<TImageObjData>();
  if (!image) return;
  TImg grey(std::max(1, root->Width), std::max(1, root->Height));
  grey.Fill(0xFFCCCCCC);
  image->SetFrameImage(page, &grey, nullptr);
}

}  // namespace

// The handler captures this, which is why a feature is never copied.
TListBoard::TListBoard(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::ListBoardSettings, [this](TEventData&) { RunListSettingsCommand(); });
}

TListBoard::~TListBoard() = default;

// Marks the view changed in every mode, but builds only in list mode with a root. BuildListPage
// leaves a page that already has states alone.
void TListBoard::RebuildListPage() {
  Main.Repaint().MarkViewChanged();
  if (Main.ListBoardMode() && Main.BoardRoot()) BuildListPage(Main.BoardRoot()->CurPage);
}

void TListBoard::CollectListFiles() {
  const std::string& data = Main.DataFolder();
  // Without a usable data folder the lists, ListsCollected and the board all stay as they were.
  if (data.empty() || !std::filesystem::is_directory(data)) return;
  const std::string settingsFile = ListSettingsFile(Main.SettingsPath(), data);
  SettingsFiles = CollectListEntries(ListSettingsFolder(settingsFile, data), ".tms");
  // With no engine the save folder setting falls back to ".\\".
  BoardFiles = CollectBoardEntries(data, Main.Saving().ResolveFolderSetting(Main.Engine() ? Main.Engine()->SaveFolder : ".\\"));
  // Set before BuildListPage, which builds nothing until the lists exist.
  ListsCollected = true;

  if (Main.BoardRoot()) {
    Main.SetListBoardMode(false);
    TObj* root = Main.BoardRoot();
    TObjRef self = root;
    // Children are deleted from the back. The bound is checked again because one deletion may
    // remove more than one child, and the loop stops once self no longer holds.
    for (std::size_t i = root->Children.size(); i-- > 0 && self;)
      if (i < root->Children.size()) root->Children[i]->DeleteFromPage(-1, nullptr);
    while (self && root->PageCount() > 1) root->DeletePage(0, nullptr);
    // When root itself went away during the deletions, nothing more touches it, and list mode
    // stays off.
    if (!self) return;
    root->SetPageName(0, "");
  } else {
    Main.SetBoardRoot(std::make_unique<TObj>(nullptr, kListRootName, kKindImage, -1));
    Main.SetShownBoard(Main.BoardRoot());
  }
  Main.SetListBoardMode(true);
  TObj* root = Main.BoardRoot();
  root->Memo.clear();
  // Fixed 800 x 600 board with volume and speed at -1, whatever the emptied board had before.
  root->DefaultPageTime = -1;
  root->Width = 800;
  root->Height = 600;
  Main.SetVolume(-1);
  Main.SetSpeed(-1);
  // Page count comes from the board count and the number of cells the settings slots take. The
  // settings count is the file count alone, with the four command tiles handled inside
  // SettingsCellCount's own rule.
  const int pages = ListPageCount(static_cast<int>(BoardFiles.size()),
                                  SettingsCellCount(static_cast<int>(SettingsFiles.size())));
  // The root has one page here, so the loop brings the total to pages.
  for (int i = 1; i < pages; ++i) root->InsertPage(root->PageCount(), "", -1);
  root->RebuildPageIds();
  for (int i = 0; i < root->PageCount(); ++i) {
    root->SetPageTime(i, -1);
    PaintListPage(root, i);
  }
  BuildListPage(0);
}

void TListBoard::BuildListPage(int page) {
  TObj* root = Main.BoardRoot();
  if (!ListsCollected || !root || page < 0 || page >= root->PageCount()) return;
  // A page that already has states was built before; building it again would stack a second set of
  // tiles.
  if (const TStateList* states = root->StatesOf(page); states && !states->empty()) return;
  if (root->PageCount() > 1)
    for (const TButtonSpec& spec : kPageButtons) BuildButton(root, page, spec);
  BuildButton(root, page, kEndButton);

  const int settingsCount = static_cast<int>(SettingsFiles.size());
  const int boardCount = static_cast<int>(BoardFiles.size());
  // Settings slots fill the first cells, four to a cell; board tiles follow from the cell after
  // them.
  const int settingsCells = SettingsCellCount(settingsCount);
  TImg boardPicture(TRect{0, 0, kBoardTileW, kBoardTileH});
  boardPicture.Fill(0);
  FillImageRect(boardPicture, {5, 5, 255, 195}, 0xFF444444);
  FillImageRect(boardPicture, {0, 0, 250, 190}, 0xFFEEEEEE);
  DrawImageRectFrame(boardPicture, {0, 0, 250, 190}, 0xFF000000);
  // Page 2 holds cells 18 to 26; CellPlace gets the position within the page (0 to 8).
  const int first = page * 9;
  for (int c = first; c < first + 9; ++c) {
    const TCellPlace place = CellPlace(c - first);
    if (c < settingsCells) {
      for (int k = 0; k < 4; ++k) {
        // Slot index across all settings cells: slots 0 to 3 are the command tiles, and slot 4
        // onwards are the settings files. With 3 files there are 7 slots, so cell 1 holds slots 4
        // to 6 and breaks at k = 3.
        const int e = c * 4 + k;
        if (e >= settingsCount + 4) break;
        if (e < 4) {
          BuildSettingsTile(root, page, kCommandTiles[e], "?", kCommandHints[e], place.Column, place.Row, k);
        } else {
          // Slot 4 takes the last file of SettingsFiles, slot 5 the one before it, and so on
          // backwards through the list.
          const std::string& entry = SettingsFiles[static_cast<std::size_t>(settingsCount - 1 - (e - 4))];
          const std::string path = EntryPath(entry);
          const std::string name = FileStem(path);
          BuildSettingsTile(root, page, name, path,
                            "クリックで\"" + name + "\"設定の新しいボードを開きます。" + kDialogHint, place.Column,
                            place.Row, k);
        }
      }
    } else if (const int j = c - settingsCells; j < boardCount) {
      BuildBoardTile(root, page, BoardFiles[static_cast<std::size_t>(boardCount - 1 - j)], place.Column,
                     place.Row, boardPicture);
    }
  }
  // The whole root is flagged changed because tiles were added.
  root->SetChangeFlags(root->ChangeFlags | kChangedAll);
  Main.Repaint().MarkViewChanged();
}

void TListBoard::ReLoadMItemClick() {
  if (Cache) {
    // Cache pages are deleted from the last to the first, then the cache's text is set to "Clear"
    // before the lists are collected again.
    for (int page = Cache->PageCount() - 1; page >= 0; --page) Cache->DeletePage(page, nullptr);
    Cache->SetText("Clear");
  }
  CollectListFiles();
  BuildListPage(0);
}
