#include <QApplication>
#include <gtest/gtest.h>

// Qt tests need one application object for the whole run; they run offscreen.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
