/*
 * Builds the recording-settings dialog over a TRecScreenStartF. Each widget starts from one of the
 * dialog's fields, and the helpers below write each user edit straight back into that field by
 * reference. The start button calls the dialog's start handler, and the view then closes only if
 * the dialog has set CloseRequested, with Started choosing the OK or cancel result. Escape, the
 * window's close button and the cancel button all end in reject, so the cancel handler runs on
 * every way out except a close asked for by the start handler.
 */
#include "ui/capture/qt/RecScreenStartView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/capture/RecScreenStartF.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Fills the box from items and selects index. Only activated writes back, and it fires on a user's
// choice but not on setCurrentIndex. Because the lambda holds index by reference, index must
// outlive the box, as the dialog's fields do here.
QComboBox* List(QWidget* parent, const std::vector<std::string>& items, int& index, const char* hint) {
  auto* list = new QComboBox(parent);
  for (const std::string& item : items) list->addItem(Q(item));
  list->setCurrentIndex(index);
  list->setToolTip(hint);
  QObject::connect(list, &QComboBox::activated, parent, [&index](int chosen) { index = chosen; });
  return list;
}

// The connection is made after setChecked, so the initial state does not echo into field. Later
// toggles, by click or by code, copy the state back.
QCheckBox* Check(QWidget* parent, const char* caption, bool& field) {
  auto* box = new QCheckBox(caption, parent);
  box->setChecked(field);
  QObject::connect(box, &QCheckBox::toggled, parent, [&field](bool on) { field = on; });
  return box;
}

// Radio buttons, one per value, writing the chosen one into field.
template <typename Value>
QGroupBox* Radios(QWidget* parent, const char* title, const char* hint,
                  std::initializer_list<std::pair<const char*, Value>> choices, Value& field, QCheckBox* extra) {
  auto* group = new QGroupBox(title, parent);
  group->setToolTip(hint);
  auto* layout = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(group);
  for (const auto& [caption, value] : choices) {
    auto* radio = new QRadioButton(caption, group);
    // If field matches none of the values, no radio starts checked.
    radio->setChecked(field == value);
    buttons->addButton(radio);
    // The pair lives in the caller's initializer list, which is gone once this returns, so the
    // lambda keeps its own copy of the value. Field is captured by reference and must outlive the
    // group.
    const Value chosen = value;
    // In the exclusive button group, one click toggles two radios: the old one off and the new one
    // on. Only the one turning on writes.
    QObject::connect(radio, &QRadioButton::toggled, group, [&field, chosen](bool on) {
      if (on) field = chosen;
    });
    layout->addWidget(radio);
  }
  // The extra checkbox sits below the radios inside the same group box.
  layout->addWidget(extra);
  return group;
}

}  // namespace

TRecScreenStartView::TRecScreenStartView(TRecScreenStartF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint), dialog_(dialog) {
  setWindowTitle("録画-終了条件かﾀｽｸﾊﾞｰｸﾘｯｸでｱｸﾃｨﾌﾞになった時に終了します");
  // Called before any widget is made, since each widget reads its initial state from the dialog's
  // fields as they stand after FormShow.
  dialog_.FormShow();
  auto* grid = new QGridLayout(this);
  auto* start = new QPushButton("録画開始 （開始条件～終了条件）", this);
  start->setToolTip(
      "録画開始\n開始条件を待ってから録画を開始します。終了条件または、ﾀｽｸﾊﾞｰでこのｱﾌﾟﾘｹｰｼｮﾝが再度選択された時に停止します。"
      "録画の一時ﾌｧｲﾙサイズが規定以上になった場合にも自動停止します。");
  start->setDefault(true);
  // If the start handler leaves CloseRequested unset, the dialog stays open.
  connect(start, &QPushButton::clicked, this, [this] {
    dialog_.RecStartBtnClick();
    CloseIfAsked();
  });
  grid->addWidget(start, 0, 0, 1, 2);
  using S = TRecordingStart;
  using E = TRecordingStop;
  // Row 1 holds the start choices on the left and the stop choices on the right. Each group ends
  // with a PrintScreen checkbox bound to the dialog's matching flag.
  grid->addWidget(Radios<S>(this, "開始条件", "開始条件\n録画開始ボタンが押された後にこの開始条件を満たすことで録画が開始します。",
                            {{"すぐに開始", S::AtOnce}, {"３秒後に開始", S::After3Seconds},
                             {"ﾏｳｽﾎﾞﾀﾝが押されてから開始", S::MouseButton}},
                            dialog_.Start, Check(this, "PrintScreenｷｰで開始", dialog_.StartByPrintScreen)),
                  1, 0);
  grid->addWidget(Radios<E>(this, "終了条件", "終了条件\n録画開始後にこの終了条件を満たすことで録画が終了します。",
                            {{"ESCｷｰまたは60秒後に終了", E::EscapeOr60Seconds},
                             {"NumLockｷｰが押されたら終了", E::NumLock},
                             {"ESCｷｰが押されたら終了", E::Escape},
                             {"すぐに終了", E::AtOnce}},
                            dialog_.Stop, Check(this, "PrintScreenｷｰで終了", dialog_.StopByPrintScreen)),
                  1, 1);
  // Wraps one widget in a titled group box, so each list gets a caption like the radio groups.
  auto boxed = [this](const char* title, QWidget* content) {
    auto* group = new QGroupBox(title, this);
    (new QVBoxLayout(group))->addWidget(content);
    return group;
  };
  grid->addWidget(boxed("録画速度 (画像変化チェック)",
                        List(this, TRecScreenStartF::SpeedItems(), dialog_.SpeedIndex,
                             "録画速度\n録画時の画面変化をチェックする速度を指定します。チェックして変化がある場合に録画ペー"
                             "ジが進みます。値が大きい場合はサイズが大きくなります。")),
                  2, 0);
  grid->addWidget(boxed("マウスｶｰｿﾙ", List(this, TRecScreenStartF::CursorItems(), dialog_.CursorIndex,
                                             "ﾏｳｽｶｰｿﾙ\nﾏｳｽｶｰｿﾙを記録するかを指定します。ﾏｳｽｶｰｿﾙは、子部品として配置されます。")),
                  2, 1);
  // Unlike the other three lists, whose items come from static functions, this list reads the
  // dialog's own MouseItems. It therefore shows what the dialog holds after FormShow.
  grid->addWidget(boxed("マウス部品", List(this, dialog_.MouseItems, dialog_.MouseIndex,
                                            "ﾏｳｽ部品\n録画したﾏｳｽｶｰｿﾙ位置に配置する部品を指定します。ﾏｳｽ部品は録画で作成"
                                            "された部品の子部品として配置されます。静止画でも開始条件指定時には有効です。")),
                  3, 0);
  grid->addWidget(boxed("サウンドの録音", List(this, TRecScreenStartF::SoundItems(), dialog_.SoundIndex,
                                               "録音\n録画時に、サウンドの同時記録を行うかどうかを指定します。記録時は子部品"
                                               "としてｻｳﾝﾄﾞ部品が作成されます。静止画の場合は無効です。")),
                  3, 1);
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", this);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  grid->addWidget(cancel, 4, 1);
}

void TRecScreenStartView::CloseIfAsked() {
  // Started decides the result: a close that follows a start request without starting reports
  // cancel.
  if (dialog_.CloseRequested) done(dialog_.Started ? kModalOk : kModalCancel);
}

// Overriding reject routes Escape and the title bar's close through the dialog's cancel handler
// before the window ends with the cancel result.
void TRecScreenStartView::reject() {
  dialog_.CancelBtnClick();
  done(kModalCancel);
}

// Pairs TRecScreenStartF with this view through RegisterPanelView.
void RegisterRecScreenStartView() { RegisterPanelView<TRecScreenStartF, TRecScreenStartView>(); }
