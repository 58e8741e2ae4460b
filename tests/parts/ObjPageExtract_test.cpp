// The frames of an image part travel with its pages.

#include <gtest/gtest.h>

#include <memory>

#include "model/Obj.h"
#include "model/ObjPageExtractFixture.h"
#include "parts/FramePixels.h"
#include "storage/VFile.h"

TEST_F(ObjPageExtract, ImageFramesTravelWithTheirPage) {
  TObj* film = new TObj(&board, "Film", kKindImage, 0);
  film->Width = 4, film->Height = 2;
  film->InsertPage(1, "", -1);
  film->InsertPage(2, "", -1);
  StoreSolidFrame(film, 0, 0xFFFF0000);
  StoreSolidFrame(film, 1, 0xFF00FF00);
  // Frame 2 emptied: page 2 shows frame 1.

  TVFile(board.GetPFile(), "r/Film!2").Clear();

  // Page 2 shows frame 1 because its own frame was cleared, so the extracted part keeps the film's
  // 4 x 2 size and its frame 0 is the green frame 1 (0xFF00FF00), not an empty picture.
  std::unique_ptr<TObj> page = film->ExtractPage(2);
  EXPECT_EQ(page->Kind, kKindImage);
  EXPECT_EQ(page->Width, 4);
  EXPECT_EQ(page->Height, 2);
  EXPECT_EQ(FramePixel(page.get(), 0, 0, 0), 0xFF00FF00u);

  // Blue is stored in the extracted page's frame 0 before it goes back in, so reading blue at (3,
  // 1), the far corner of the 4 x 2 frame, shows that the pixels came back with the page.
  StoreSolidFrame(page.get(), 0, 0xFF0000FF);
  film->InsertPageFrom(page.get(), 0);
  EXPECT_EQ(FramePixel(film, 0, 3, 1), 0xFF0000FFu);
  // Frame 1 is still read as green after the insert.
  EXPECT_EQ(FramePixel(film, 1, 3, 1), 0xFF00FF00u);
}
