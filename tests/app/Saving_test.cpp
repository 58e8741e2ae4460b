/*
 * Tests saving a board through main.Saving(): overwriting in place, Save As by kind number, saving
 * a single part, exports, self-running programs and the queued Save command. The fixture builds a
 * 320 by 240 board named "Tm" and points dm.OpenFolder at a fresh "boards" folder. The desktop
 * fake returns queued answers to file dialogs, message boxes and panels, and records each request.
 * Each test then checks the returned path, main.DocumentPath(), ReadLastSaveFileName() and the
 * bytes written to disk.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "AppFixture.h"
#include "documents/LastSaveFileName.h"
#include "model/Obj.h"
#include "storage/PFile.h"
#include "platform/ModalResult.h"
#include "storage/ContainerFormat.h"
#include "ui/panels/SaveImageF.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/ProgramArguments.h"

namespace fs = std::filesystem;

namespace {

// Whether a name has the given form, in which d stands for any digit.
bool HasForm(const std::string& name, const std::string& form) {
  // Lengths must match exactly, so "Tm dddd_dddddd.jpeg" accepts "Tm 1234_567890.jpeg" but rejects
  // a name with a five-digit first group.
  if (name.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i)
    if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != form[i]) return false;
  return true;
}

class Saving : public AppTest {
 protected:
  Saving() {
    Board(320, 240);
    // This name becomes the prefix of the file name proposed for a new board.
    main.BoardRoot()->Name = "Tm";
    dm.OpenFolder = folder.File("boards");
    // The folder must exist because several tests save straight into it, and Save As titles show
    // it.
    fs::create_directories(folder.File("boards"));
  }
  static std::string Contents(const std::string& path) {
    // A missing file reads as an empty string, so checks on an unwritten path fail instead of
    // throwing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool IsJpegBoard(const std::string& path) {
    const std::string bytes = Contents(path);
    // FF D8 is the JPEG start-of-image marker; only the first two bytes are checked.
    return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
  }
  static bool IsNative(const std::string& path) {
    const std::string bytes = Contents(path);
    // The length check comes first so TagIs never reads past the bytes of a short file.
    return bytes.size() >= ContainerFormat::kTagOffset + ContainerFormat::kTagSize &&
           ContainerFormat::TagIs(reinterpret_cast<const std::uint8_t*>(bytes.data()), ContainerFormat::kNativeTag);
  }
};

TEST_F(Saving, ANewBoardIsNamedByTheTeacherWithTheTimeProposed) {
  const std::string chosen = folder.File("Tm lesson.jpeg");
  desktop.AnswerFiles({chosen});
  // The single queued answer is taken as the chosen file, so the save goes there instead of to the
  // proposed name.
  EXPECT_EQ(main.Saving().SaveOverwrite(), chosen);
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  const TFileDialogRequest& asked = desktop.fileDialogs()[0];
  EXPECT_EQ(asked.title, "保存");
  // An unnamed board's dialog opens in the test folder, not in dm.OpenFolder.
  EXPECT_EQ(asked.folder, folder.Path);
  EXPECT_TRUE(asked.confirmOverwrite);
  EXPECT_TRUE(HasForm(asked.fileName, "Tm dddd_dddddd.jpeg")) << asked.fileName;
  EXPECT_EQ(main.DocumentPath(), chosen);
  EXPECT_EQ(ReadLastSaveFileName(), chosen);
  EXPECT_TRUE(IsJpegBoard(chosen));
}

TEST_F(Saving, ACancelledNameWritesNothingAndKeepsTheBoardUnnamed) {
  // An empty answer list stands for a cancelled dialog.
  desktop.AnswerFiles({});
  EXPECT_EQ(main.Saving().SaveOverwrite(), "");
  EXPECT_EQ(main.DocumentPath(), "");
  EXPECT_EQ(ReadLastSaveFileName(), "");
}

TEST_F(Saving, AJpgBoardIsSavedInPlaceWithoutADialog) {
  const std::string own = folder.File("photo.jpg");
  main.SetDocumentPath(own);
  EXPECT_EQ(main.Saving().SaveOverwrite(), own);
  EXPECT_TRUE(desktop.fileDialogs().empty());
  EXPECT_TRUE(IsJpegBoard(own));
  EXPECT_EQ(ReadLastSaveFileName(), own);
}

TEST_F(Saving, AFailedWriteKeepsNameLastSavedBoardAndOldFile) {
  const std::string old = folder.File("old.jpeg");
  main.SetDocumentPath(old);
  // The first save gives the board a real file and a last-saved name for the failed save to leave
  // alone.
  ASSERT_EQ(main.Saving().SaveOverwrite(), old);
  const std::string before = Contents(old);
  // A folder that is a file: no writer gets past it, whoever runs the test.
  std::ofstream(folder.File("plain")) << "x";
  desktop.AnswerFiles({folder.File("plain") + "/other.jpeg"});
  // The target lies under a regular file, so the write fails. The empty result must leave the
  // name, the last-saved name and the old file's bytes as they were, and add an error box.
  EXPECT_EQ(main.Saving().SaveAs(1, main.BoardRoot()), "");
  EXPECT_EQ(main.DocumentPath(), old);
  EXPECT_EQ(ReadLastSaveFileName(), old);
  EXPECT_TRUE(Contents(old) == before);
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_EQ(desktop.boxes().back().kind, TMessageKind::Error);
}

// A board whose file was deleted while it was open (by a file manager, the
// list board of another window) is written anew under its name: the save
// neither goes into the deleted file, which vanishes with the program, nor
// says it saved where there is no file.
TEST_F(Saving, ABoardWhoseFileWasDeletedWhileOpenIsWrittenAnewUnderItsName) {
  const std::string path = folder.File("lesson.jpeg");
  main.SetDocumentPath(path);
  ASSERT_EQ(main.Saving().SaveOverwrite(), path);
  // Opened from its file, as the program opens a board.
  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_NE(opened, nullptr);
  dm.AttachBoard(opened.get());
  main.SetShownBoard(opened.get());
  main.SetBoardRoot(std::move(opened));
  // The reopened board must be backed by its JPEG file for the deleted-file case to arise.
  ASSERT_TRUE(main.BoardRoot()->GetPFile()->BackingIsJpeg571);
  // The pages the file holds, read from a copy (the open board keeps the
  // file itself locked).
  const auto pagesInFile = [&] {
    const std::string copy = folder.File("copy.jpeg");
    // std::filesystem::copy_file fails when the target exists, so the copy left by an earlier call
    // is removed first.
    fs::remove(copy);
    fs::copy_file(path, copy);
    const std::unique_ptr<TObj> board = TObj::OpenBoard(copy);
    // -1 makes the count checks fail cleanly if the copy cannot be opened.
    return board ? board->PageCount() : -1;
  };
  ASSERT_EQ(pagesInFile(), 1);
  // Adds a second page, so a correct rewrite shows 2 pages in the file.
  dm.InsertPage(nullptr, false, true, false);
  ASSERT_TRUE(fs::remove(path));
  const std::size_t boxes = desktop.boxes().size();
  EXPECT_EQ(main.Saving().SaveOverwrite(), path);
  // No new message box means the save reports no problem.
  EXPECT_EQ(desktop.boxes().size(), boxes);
  ASSERT_TRUE(IsJpegBoard(path));
  EXPECT_EQ(pagesInFile(), 2);
  // The board goes on from the new file: a further save keeps it whole.
  dm.InsertPage(nullptr, false, true, false);
  EXPECT_EQ(main.Saving().SaveOverwrite(), path);
  EXPECT_EQ(pagesInFile(), 3);
}

TEST_F(Saving, SaveAsByKindAndExtension) {
  // The board entries: a record file, a JPEG board, the older JPEG board.
  const std::string record = folder.File("boards/r.tmr");
  // The second argument goes with the answer to pick the filter entry. The .tmr name is written in
  // the native container, and the last-saved name stays empty.
  desktop.AnswerFiles({record}, 2);
  EXPECT_EQ(main.Saving().SaveAs(1, main.BoardRoot()), record);
  EXPECT_TRUE(IsNative(record));
  EXPECT_EQ(main.DocumentPath(), record);
  EXPECT_EQ(ReadLastSaveFileName(), "");
  EXPECT_EQ(desktop.fileDialogs().back().filter.rfind("JPEG部品ﾌｧｲﾙ", 0), 0u);

  const std::string jpeg = folder.File("boards/j.jpeg");
  desktop.AnswerFiles({jpeg}, 2);
  EXPECT_EQ(main.Saving().SaveAs(1, main.BoardRoot()), jpeg);
  EXPECT_TRUE(IsJpegBoard(jpeg));
  EXPECT_EQ(main.DocumentPath(), jpeg);
  EXPECT_EQ(ReadLastSaveFileName(), jpeg);
  // Save As titles name dm.OpenFolder after "別名保存 - ".
  EXPECT_EQ(desktop.fileDialogs().back().title, "別名保存 - " + folder.File("boards"));
  // A record board offers its record entry first, under its own name.
  EXPECT_EQ(desktop.fileDialogs().back().filter.rfind("記録ﾌｧｲﾙ", 0), 0u);
  // The board is now a record named r, so its record entry is first and its name is proposed.
  EXPECT_EQ(desktop.fileDialogs().back().fileName, "r");

  const std::string older = folder.File("boards/old.jpeg");
  // The third entry also writes a JPEG board, but the document path and last-saved name stay on
  // j.jpeg.
  desktop.AnswerFiles({older}, 3);
  EXPECT_EQ(main.Saving().SaveAs(1, main.BoardRoot()), older);
  EXPECT_TRUE(IsJpegBoard(older));
  EXPECT_EQ(main.DocumentPath(), jpeg);
  EXPECT_EQ(ReadLastSaveFileName(), jpeg);
}

TEST_F(Saving, APartIsSavedAsABoardOfItsOwn) {
  // The part is built as a child of the board root with an image kind and no index.
  auto* part = new TObj(main.BoardRoot(), "図形", kKindImage, -1);
  part->Width = 40;
  part->Height = 30;
  main.SetDocumentPath(folder.File("own.jpeg"));
  const std::string target = folder.File("boards/図形.jpeg");
  desktop.AnswerFiles({target});
  EXPECT_EQ(main.Saving().SaveAs(1, part), target);
  EXPECT_EQ(desktop.fileDialogs().back().title, "部品保存");
  EXPECT_EQ(desktop.fileDialogs().back().fileName, "図形");
  // Saving a part leaves the open document's path unchanged.
  EXPECT_EQ(main.DocumentPath(), folder.File("own.jpeg"));
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(target);
  ASSERT_NE(reopened, nullptr);
  // Reopening the target as a board and reading width 40 shows the part's size came through.
  EXPECT_EQ(reopened->Width, 40);
}

TEST_F(Saving, ANameOfAnotherFormIsForcedToJpegAndAskedAboutAgain) {
  const std::string existing = folder.File("boards/lesson.jpeg");
  std::ofstream(existing) << "kept";
  // The .jpg answer is turned into lesson.jpeg, which already exists, so an overwrite question
  // follows.
  desktop.AnswerFiles({folder.File("boards/lesson.jpg")});
  desktop.Press("いいえ(&N)");
  EXPECT_EQ(main.Saving().SaveAs(1, main.BoardRoot()), "");
  EXPECT_EQ(Contents(existing), "kept");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  // The question names the forced .jpeg path, and answering No leaves both names untouched.
  EXPECT_NE(desktop.boxes()[0].text.find(existing), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.File("boards/lesson.jpg")));
}

TEST_F(Saving, ImagesAndMoviesOfferTheirTypes) {
  // The answer has no extension; the export panel adds one.
  desktop.AnswerFiles({folder.File("boards/page")}, 6);
  std::string proposed;
  desktop.AnswerPanel<TSaveImageF>([&](TSaveImageF& dialog) {
    dialog.FormShow();
    proposed = dialog.FileName;
    EXPECT_EQ(dialog.ImageKind, TImageExportKind::Png);
    // Turning off OpenAfterSave keeps the exported file from being opened after the save.
    dialog.OpenAfterSave = false;
    dialog.OKBtnClick();
    return kModalOk;
  });
  EXPECT_EQ(main.Saving().SaveAs(2, main.BoardRoot()), folder.File("boards/page.png"));
  EXPECT_EQ(proposed, folder.File("boards/page.png"));
  EXPECT_TRUE(fs::exists(folder.File("boards/page.png")));
  EXPECT_EQ(desktop.fileDialogs().back().title, "画像保存 - " + folder.File("boards"));
  // An image export does not make the picture the open document.
  EXPECT_EQ(main.DocumentPath(), "");

  desktop.AnswerFiles({});
  main.Saving().SaveAs(7, main.BoardRoot());
  EXPECT_NE(desktop.fileDialogs().back().filter.find("*.wmv"), std::string::npos);
  // Setting this bit in dm.OptionFlags swaps the wmv entry in the movie filter for avi.
  dm.OptionFlags |= 0x2000;
  desktop.AnswerFiles({});
  main.Saving().SaveAs(7, main.BoardRoot());
  EXPECT_NE(desktop.fileDialogs().back().filter.find("*.avi"), std::string::npos);
  EXPECT_EQ(desktop.fileDialogs().back().filter.find("*.wmv"), std::string::npos);
}

TEST_F(Saving, APictureDocumentSavesThroughTheExportOnlyWhenItWrote) {
  main.SetDocumentPath(folder.File("boards/slide.png"));
  // A cancelled export panel must make SaveOverwrite return empty and create no file.
  desktop.AnswerPanel<TSaveImageF>([](TSaveImageF&) { return kModalCancel; });
  EXPECT_EQ(main.Saving().SaveOverwrite(), "");
  EXPECT_FALSE(fs::exists(folder.File("boards/slide.png")));

  desktop.AnswerPanel<TSaveImageF>([](TSaveImageF& dialog) {
    dialog.FormShow();
    dialog.OpenAfterSave = false;
    dialog.OKBtnClick();
    return kModalOk;
  });
  EXPECT_EQ(main.Saving().SaveOverwrite(), folder.File("boards/slide.png"));
  EXPECT_TRUE(fs::exists(folder.File("boards/slide.png")));
  EXPECT_EQ(main.DocumentPath(), folder.File("boards/slide.png"));
}

TEST_F(Saving, ASelfRunningProgramSavesIntoItsUpdateBoard) {
  const std::string program = folder.File("Lesson.exe");
  // In run-time mode with the document path set to the program itself, a save goes to
  // "<stem>_update.jpeg" beside the program. The program file is never written.
  main.SetRunTimeExe(true);
  main.Arguments().SetExePath(program);
  main.SetDocumentPath(program);
  const std::string update = folder.File("Lesson_update.jpeg");
  EXPECT_EQ(main.Saving().SaveOverwrite(), update);
  EXPECT_TRUE(IsJpegBoard(update));
  EXPECT_FALSE(fs::exists(program));
  EXPECT_EQ(main.DocumentPath(), program);
  // An update save changes neither the document path nor the last-saved name.
  EXPECT_EQ(ReadLastSaveFileName(), "");
  // A JPEG board name saves nothing there.
  main.SetDocumentPath(folder.File("x.jpeg"));
  EXPECT_EQ(main.Saving().SaveOverwrite(), "");
}

TEST_F(Saving, TheUpdateBoardQuestionComesOnlyForAnotherDocumentsUpdateBoard) {
  const std::string update = folder.File("boards/Play_update.jpeg");
  std::ofstream(update) << "old update";
  // The queued Yes answers the question about the existing update board, which is then removed.
  desktop.Press("はい(&Y)");
  main.Saving().SaveAsRunTimeExe(folder.File("boards/Play.exe"));
  ASSERT_GE(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("_update.jpeg"), std::string::npos);
  EXPECT_FALSE(fs::exists(update));

  const std::size_t boxes = desktop.boxes().size();
  // Other.exe has no update board beside it, so no question is asked.
  main.Saving().SaveAsRunTimeExe(folder.File("boards/Other.exe"));
  EXPECT_EQ(desktop.boxes().size(), boxes);
}

TEST_F(Saving, TheSaveCommandRoutesAPartToSaveAs) {
  auto* part = new TObj(main.BoardRoot(), "Part", kKindImage, -1);
  desktop.AnswerFiles({});
  main.Commands().PostCommand(1, part, TCommandCode::Save);
  // The posted command only runs when pending work is processed. The part's own title "部品保存" shows
  // it reached Save As rather than an overwrite.
  main.ProcessPending();
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "部品保存");
}

}  // namespace
