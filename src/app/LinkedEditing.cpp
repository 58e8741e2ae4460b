// Linked editing: a part of this board is edited in a second instance of
// the program, which gives it back on every save; the part then takes the
// edited content where it stands.

#include "app/LinkedEditing.h"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/ExchangeFile.h"
#include "app/MainForRun.h"
#include "app/PartPlacement.h"
#include "app/ProgramArguments.h"
#include "app/TempFolder.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "platform/FamilyLink.h"
#include "platform/Shell.h"

namespace {

namespace fs = std::filesystem;

// A fresh name for a part given away for editing.
std::string NewEditLinkPath(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  for (;;) {
    const std::string path =
        folder + "/tarmola-edit-" + std::to_string(OwnInstanceId()) + "-" + std::to_string(++counter) + ".bhn";
    if (!fs::exists(path, ec)) return path;
  }
}

}  // namespace

// The key travels on a command line and in a text split at "*": the
// characters that end or split either are written as "%xx".
std::string EncodeEditLinkKey(const std::string& key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '%' || c == '/' || c == ' ' || c == ':' || c == '*' || c == '"' || c == '\\' || u < 0x20) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeEditLinkKey(const std::string& text) {
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
      out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ReadEditLinkArgument(const std::string& commandLine, std::string& key, std::uint32_t& starter) {
  const std::string mark = std::string("/") + kEditLinkMark;
  const std::size_t at = commandLine.find(mark);
  if (at == std::string::npos) return false;
  const std::string rest = commandLine.substr(at + mark.size());
  const std::size_t colon = rest.find(':');
  key = DecodeEditLinkKey(rest.substr(0, colon));
  starter = 0;
  if (colon != std::string::npos) std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), starter);
  return true;
}

void TLinkedEditing::ReadArgument(const std::string& commandLine) {
  EditLinkKey.clear();
  EditLinkWindow = 0;
  ReadEditLinkArgument(commandLine, EditLinkKey, EditLinkWindow);
}

void TLinkedEditing::OpenInNewInstance(TObj* part, const std::string& arguments) {
  std::string line = arguments;
  const std::string& temp = Main.Temp().Path();
  if (part) {
    TObj* board = Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr;
    if (!board || (part != board && !board->Contains(part)) || temp.empty()) return;
    if (part == board && Main.Engine()) Main.Engine()->SaveAllDrawData();
    std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, part, false, -1));
    if (!copy) return;
    // The pen drawing goes along as image parts of the board.
    if (part == board) ConvertDrawDataToImages(part, copy.get(), -1);
    const std::string path = NewEditLinkPath(temp);
    if (copy->SaveTreeAs(path, nullptr) != 0) return;
    line = std::string("/") + kEditLinkMark + EncodeEditLinkKey(part->GetPathBelowRoot()) + ":" +
           std::to_string(OwnInstanceId()) + " \"" + path + "\"";
  }
  const TShellResult result = CurrentShell().Open(Main.Arguments().ExePath(), line);
  if (const char* reason = ShellFailureReason(result))
    ShowErrorMessage(std::string("子プロセスの起動に失敗しました。\n") + reason);
}

bool TLinkedEditing::SendEditLinkBack() {
  if (EditLinkKey.empty() || Main.DocumentPath().empty() || !IsOwnProgramWindow(EditLinkWindow)) return false;
  TFamilyRequest query;
  query.Kind = TFamilyMessage::DropObjToWindow;
  if (SendFamilyRequest(EditLinkWindow, query) != ReplyMayDrop) return false;
  // The save wrote a board or a JPEG board by the name's extension; any other
  // form is not given back.
  std::string extension = fs::path(Main.DocumentPath()).extension().string();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension != ".bhn" && extension != ".jpeg" && extension != ".jpg") return false;
  // The board stays open here, and an open board is locked against other
  // instances: the other instance reads a copy from its own temporary folder
  // (the only place it takes a part back from), which goes once it answered.
  const std::string folder = FamilyTempFolder(EditLinkWindow);
  if (folder.empty()) return false;
  const std::string copy = folder + "/" + EditLinkBackName(OwnInstanceId(), extension);
  const fs::path document(Main.DocumentPath());
  std::error_code ec;
  fs::copy_file(document, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  TFamilyRequest back = query;
  back.Text = kEditLinkMark + EncodeEditLinkKey(EditLinkKey) + "*" + copy;
  const bool taken = SendFamilyRequest(EditLinkWindow, back) == ReplyAccepted;
  fs::remove(copy, ec);
  return taken;
}

bool TLinkedEditing::ReceiveEditLink(const std::string& text) {
  const std::size_t mark = text.find(kEditLinkMark);
  if (mark == std::string::npos) return false;
  const std::string rest = text.substr(mark + std::char_traits<char>::length(kEditLinkMark));
  const std::size_t star = rest.find('*');
  if (star == std::string::npos) return false;
  const std::string key = DecodeEditLinkKey(rest.substr(0, star));
  const std::string path = rest.substr(star + 1);
  // Only a file this instance gave away comes back.
  TObj* root = Main.BoardRoot();
  if (!root || !IsOwnExchangeFile(path, Main.Temp().Path(), IsEditLinkName)) return false;
  // A part deleted meanwhile is not found, and nothing changes.
  TObj* part = root->FindChild(key);
  if (!part) return false;
  std::unique_ptr<TObj> edited = OpenExchangeFile(path);
  if (!edited) return false;
  const bool replaced = Main.Placement().ReplacePart(edited.get(), part) != nullptr;
  Main.SetPending();
  return replaced;
}
