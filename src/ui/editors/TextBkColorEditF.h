#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "parts/TextPartRecord.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;

// The controls of the form whose change DataChange is told of: a colour or
// opacity chosen while its element is off switches the element on.
enum class TDecorationControl : std::int8_t {
  Other = 0,
  FrameLook,   // a frame colour, opacity, width or radius
  Background,  // the background colour or its opacity
  Shadow,      // the shadow colour or its opacity
};

// The frame, background and shadow form of a text part: it edits a detached
// copy of the part, previews it, and writes the page-0 and other-pages
// records into the part only on OK.
//
// The controls' contents are plain fields here: the view shows them, writes
// what the user chose back into them and calls DataChange.
class TTextBkColorEditF : public TPanel {
 public:
  TTextBkColorEditF();
  ~TTextBkColorEditF() override;

  // Makes the work copy and fills the controls; false when the target is not
  // a text part (the form then closes).
  bool FormShow();
  void FormHide();
  // Record to controls, controls to record.
  void ShowDecoration();
  void DataChange(TDecorationControl changed);
  // An opacity box's text clamped into 0..255; a size box's text with a per
  // cent outside 0..10000 as the plain number.
  static std::string RateText(const std::string& text);
  static std::string SizeText(const std::string& text);
  // A margin as stored and as shown.
  static std::int32_t MarginValue(const std::string& text);
  static std::string MarginText(std::int32_t value);
  void UseOtherPagesClick();
  void SelectPage(int item);
  void SetDefaultBtnClick();
  void OkBtnClick();
  // The preview's scale and picture size for a part of width x height: the
  // longer side 200 pixels; false for an empty part.
  static bool PreviewScale(int width, int height, double& scale, int& imageWidth, int& imageHeight);
  // The work copy drawn at the preview's scale on white; none for an empty part.
  std::unique_ptr<TImg> DrawPreview();

  // Gives a one-page part a second page like its first.
  static void AddSecondPage(TObj* part);

  TObjRef TargetPart;
  std::unique_ptr<TObj> WorkCopy;
  TTextBkColorData* Page0Record = nullptr;
  TTextBkColorData* OtherPagesRecord = nullptr;
  bool Busy = false;
  std::string Caption;

  // ---- The controls ----
  int FrameType = 0;  // item: 0 "なし", n "枠線n"
  std::string FrameWidth = "3";
  std::string CornerRadius = "3";
  std::array<std::string, 4> Margins{"0", "0", "0", "0"};  // left, right, top, bottom
  bool NotSameLRTBSize = false;
  std::array<std::uint32_t, 2> FrameColors{0, 0xFFFFFF};
  std::array<std::string, 2> FrameRates{"255", "255"};
  std::vector<std::string> BkTypeItems;
  int BkType = 0;
  bool BkTile = false;
  std::uint32_t BkColor = 0xFFFFFF;
  std::string BkRate = "255";
  std::string TextRate = "255";
  std::string ShadowLength = "なし";
  std::uint32_t ShadowColor = 0;
  std::string ShadowRate = "255";
  bool UseOtherPages = false;
  bool NextPageMouseAction = false;
  int PageSelect = 0;  // 0 "0ページの設定", 1 "0ページ以外の設定"
  bool OkPressed = false;

 private:
  TTextBkColorData* Record() const;
};

TTextBkColorEditF& TextBkColorEditF();
// Command 15: the form on the text part.
void ShowTextBackgroundEditor(TObj* part);
