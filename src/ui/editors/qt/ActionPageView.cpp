/*
 * Shows the teaching-page builder as a Qt dialog over a TActionPageF form that holds all of its
 * state. Each check box writes its ticked state straight into a form field; the two-page box also
 * runs the form's click handler and reloads every box. The quiz and drill buttons call the form
 * and close the dialog with kModalOk only when the form sets CloseRequested. A show made by the
 * program runs the form's FormShow, copies the form back into the controls and places the window.
 * キャンセル, Escape and the close button all reach reject.
 */
#include "ui/editors/qt/ActionPageView.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/PanelViews.h"

namespace {

constexpr int kFormWidth = 405;
constexpr int kFormHeight = 514;

constexpr const char* kExplanation =
    "ページ内の隠す部品等を対象とした教材ページを作成します。\n"
    "隠すペンで答えを隠したページから穴埋め問題等が作れます。\n"
    "穴埋め問題の開始位置を変更する場合は変更したページの\n"
    "ままで上書き保存を行なって下さい。";

constexpr const char* kQuizCaptions[TActionPageView::kQuizCount] = {
    "穴埋め問題１ (部品を移動して当てはめます)",       "穴埋め問題２ (正解時に枠線を消します、塗りあり）",
    "穴埋め問題３ (枠線なしで枠の中を塗ります）",     "穴埋め問題４ (枠線ありで枠の中を塗りません）",
    "穴埋め問題５ (正解時に枠線を消します、塗りなし）", "穴埋め問題６ (枠線なしで枠の中を塗りません）",
};

QString Text(const char* text) { return QString::fromUtf8(text); }

// The field is captured by reference, so it must outlive the box; every call here passes a member
// of form_, which the dialog holds by reference.
QCheckBox* Box(QWidget* parent, QVBoxLayout* rows, const char* caption, bool& field) {
  auto* box = new QCheckBox(Text(caption), parent);
  rows->addWidget(box);
  QObject::connect(box, &QCheckBox::toggled, parent, [&field](bool on) { field = on; });
  return box;
}

}  // namespace

TActionPageView::TActionPageView(TActionPageF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      form_(form) {
  setWindowTitle(Text("教材ページ作成"));
  auto* rows = new QVBoxLayout(this);
  auto* memo = new QPlainTextEdit(Text(kExplanation), this);
  memo->setReadOnly(true);
  // The four lines of the explanation, whole.
  memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 7 + 12);
  rows->addWidget(memo);
  shuffle_ = Box(this, rows, "穴埋めにシャッフル（並び替え）ボタンを追加する", form_.AddShuffleBtnCBox);
  twoPage_ = Box(this, rows, "答え枠を２ページにして正解で変更", form_.Use2PageAnserCBox);
  afterAll_ = Box(this, rows, "全て正解後に変更", form_.Use2PageAnserAffertAllCBox);
  group_ = Box(this, rows, "穴埋めは黒以外の同じ色で隠したグループを正解とする", form_.UseGroupCBox);
  moveBack_ = Box(this, rows, "ページ切り替え時に穴埋めの正解を元の位置に戻す", form_.AutoMoveAnserObjCBox);
  // Box connected its own toggled slot first, and Qt runs slots in connection order, so the form
  // already holds the new value when its click handler runs; Show then reloads the enabling of
  // afterAll_.
  connect(twoPage_, &QCheckBox::toggled, this, [this] {
    form_.Use2PageAnserCBoxClick();
    Show();
  });
  for (int i = 0; i < kQuizCount; ++i) {
    // The loop index doubles as the TQuizVariant, so the caption order must follow the enum's
    // order, as QuizButton does with the same cast.
    quiz_[static_cast<std::size_t>(i)] = new QPushButton(Text(kQuizCaptions[i]), this);
    rows->addWidget(quiz_[static_cast<std::size_t>(i)]);
    connect(quiz_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
      form_.BoxAnser1BtnClick(static_cast<TQuizVariant>(i));
      CloseIfAsked();
    });
  }
  drill_ = new QPushButton(Text("ステップドリル （隠す比率（％）が変わります)"), this);
  rows->addWidget(drill_);
  connect(drill_, &QPushButton::clicked, this, [this] {
    form_.Flash1BtnClick();
    CloseIfAsked();
  });
  cancel_ = new QPushButton(Text("キャンセル"), this);
  rows->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &TActionPageView::reject);
  resize(kFormWidth, kFormHeight);
}

void TActionPageView::reject() {
  form_.CloseBtnClick();
  done(kModalCancel);
}

void TActionPageView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimized window; only a
  // show made by the program reinitializes the form.
  if (event->spontaneous()) return;
  form_.FormShow();
  Show();
  cancel_->setFocus();
  // With the starting height of 514 the vertical offset is 514 / 5 - 40 = 62.
  PlaceFormInFreeArea(*this, 0, height() / 5 - 40);
}

void TActionPageView::Show() {
  const std::pair<QCheckBox*, bool> boxes[] = {{shuffle_, form_.AddShuffleBtnCBox},
                                               {twoPage_, form_.Use2PageAnserCBox},
                                               {afterAll_, form_.Use2PageAnserAffertAllCBox},
                                               {group_, form_.UseGroupCBox},
                                               {moveBack_, form_.AutoMoveAnserObjCBox}};
  for (const auto& [box, checked] : boxes) {
    // Blocking toggled keeps the reload from writing back into the form and from rerunning the
    // two-page handler, which would call Show again.
    const QSignalBlocker block(box);
    box->setChecked(checked);
  }
  afterAll_->setEnabled(form_.Use2PageAnserAffertAllEnabled);
  // Only these two quiz buttons take their enabling from the form; the other four stay enabled.
  QuizButton(TQuizVariant::FilledFrameClears)->setEnabled(form_.BoxAnser15Enabled);
  QuizButton(TQuizVariant::FrameClears)->setEnabled(form_.BoxAnser35Enabled);
}

void TActionPageView::CloseIfAsked() {
  // When the form leaves CloseRequested unset, the dialog stays open.
  if (form_.CloseRequested) done(kModalOk);
}

void RegisterActionPageView() { RegisterPanelView<TActionPageF, TActionPageView>(); }
