/*
 * Tests that a panel's ShowModal opens the Qt view registered for its type and returns that view's
 * answer. A small panel with one text field and a dialog that edits it serve as the registered
 * pair. SetUp registers them and TearDown removes the registration. The handler given to
 * WhenModalOpens drives the open dialog by clicking or pressing keys.
 */
#include "platform/qt/PanelViews.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/qt/QtDesktop.h"
#include "support/qt/WhenModalOpens.h"
#include "ui/panels/Panel.h"

namespace {

class TNamePanel : public TPanel {
 public:
  // The field the view edits; it starts as ページ1 so that a test can tell whether OK wrote it.
  std::string Name = "ページ1";
};

// A thin view as panels have them: the edit shows the field, OK writes it back.
class TNamePanelView : public QDialog {
 public:
  // The edit is filled from the panel when the dialog is built; the OK handler holds the panel by
  // reference, so the panel must outlive the dialog.
  TNamePanelView(TNamePanel& panel, QWidget* owner)
      : QDialog(owner), edit(new QLineEdit(QString::fromStdString(panel.Name), this)),
        ok(new QPushButton("OK", this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(ok);
    // Only OK writes the field back, so closing the dialog any other way leaves the panel as it
    // was.
    connect(ok, &QPushButton::clicked, this, [this, &panel] {
      panel.Name = edit->text().toStdString();
      done(kModalOk);
    });
  }
  QLineEdit* edit;
  QPushButton* ok;
};

class PanelViews : public testing::Test {
 protected:
  // Registers TNamePanelView as the view that ShowModal opens for a TNamePanel.
  void SetUp() override { RegisterPanelView<TNamePanel, TNamePanelView>(); }
  // Registering nullptr for the type removes the view, so later tests see no view for it.
  void TearDown() override { RegisterPanelView(typeid(TNamePanel), nullptr); }
  TQtDesktop desktop;
};

TEST_F(PanelViews, ViewEditsThePanelAndOkAnswersOk) {
  QString shown;
  // Records what the view showed, edits it and clicks OK, all while ShowModal is waiting.
  WhenModalOpens<TNamePanelView>([&](TNamePanelView& view) {
    shown = view.edit->text();
    view.edit->setText("まとめ");
    QTest::mouseClick(view.ok, Qt::LeftButton);
  });
  TNamePanel panel;
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(shown, "ページ1");
  EXPECT_EQ(panel.Name, "まとめ");
}

TEST_F(PanelViews, EscapeAnswersCancelAndLeavesThePanel) {
  WhenModalOpens<TNamePanelView>([](TNamePanelView& view) {
    view.edit->setText("まとめ");
    QTest::keyClick(&view, Qt::Key_Escape);
  });
  TNamePanel panel;
  // Escape rejects the dialog, so the answer is Cancel and the OK handler never runs.
  EXPECT_EQ(panel.ShowModal(), kModalCancel);
  EXPECT_EQ(panel.Name, "ページ1");
}

// A panel opened from a modal form kept on top (the capture form over the
// whole screen) belongs to that form, so the window manager stands it above.
TEST_F(PanelViews, APanelOpenedFromAModalFormBelongsToIt) {
  QDialog form(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  QWidget* owner = nullptr;
  WhenModalOpens<TNamePanelView>([&](TNamePanelView& view) {
    owner = view.parentWidget();
    QTest::keyClick(&view, Qt::Key_Escape);
  });
  // The zero-delay timer fires only once form.exec has started its loop, so the panel opens while
  // the form is the modal window; rejecting the form then ends exec.
  QTimer::singleShot(0, &form, [&] {
    TNamePanel panel;
    panel.ShowModal();
    form.reject();
  });
  form.exec();
  // The view's parent is the form it was opened from.
  EXPECT_EQ(owner, &form);
}

TEST_F(PanelViews, PanelWithoutAViewAnswersCancel) {
  class TUnshownPanel : public TPanel {};
  TUnshownPanel panel;
  // With no view registered, ShowModal answers Cancel and leaves no modal window open.
  EXPECT_EQ(panel.ShowModal(), kModalCancel);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
