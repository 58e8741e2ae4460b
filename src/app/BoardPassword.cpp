// The board password asked for when a board whose header requires one
// starts: skipped for the "/P" switch's text and for a remembered password
// file of this computer, else the input dialog's password panel.

#include <fstream>
#include <iterator>

#include "app/MainForRun.h"
#include "core/SmallServices.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "platform/Iconv.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/InputDlg.h"

namespace {

// A remembered password file is read no further than this.
constexpr std::streamsize kPasswordFileLimit = 8191;

std::string ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(kPasswordFileLimit), '\0');
  in.read(text.data(), kPasswordFileLimit);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TMainForRunF::BoardPassword() const {
  const TPFile* file = BoardRoot ? BoardRoot->GetPFile() : nullptr;
  if (!file) return {};
  const auto* field = reinterpret_cast<const char*>(file->Header.data() + ContainerFormat::kPasswordField);
  std::size_t length = 0;
  while (length < ContainerFormat::kPasswordBytes && field[length] != '\0') ++length;
  return ConvertToUtf8(TTextEncoding::ShiftJis, field, length);
}

bool TMainForRunF::AskBoardPassword() {
  if (!PasswordRequired) return true;
  const std::string password = BoardPassword();
  if (password == ParamText) {
    PasswordRequired = false;
    return true;
  }
  const TPFile* file = BoardRoot ? BoardRoot->GetPFile() : nullptr;
  const std::string boardPath = file ? file->FileName : DocumentPath;
  const std::string passwordFile = ChangeExtension(boardPath, "") + "_Password.txt";
  if (PasswordFileMatches(ReadPasswordFile(passwordFile), password, ComputerName())) {
    PasswordRequired = false;
    return true;
  }
  TInputDlgF dialog;
  dialog.Mode = TInputMode::Password;
  dialog.Caption = "ﾊﾟｽﾜｰﾄﾞ入力 - " + FileNameOf(boardPath);
  dialog.ExpectedPassword = password;
  dialog.PasswordFile = passwordFile;
  dialog.PasswordCorrect = false;
  dialog.ShowModal();
  if (dialog.PasswordCorrect) PasswordRequired = false;
  return !PasswordRequired;
}
