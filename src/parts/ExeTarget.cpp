// What an executable part's script variables make it do: its device mode,
// its page action and the opening of its target.

#include <filesystem>
#include <string>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "parts/CameraPartEvents.h"
#include "parts/ExeObjData.h"
#include "parts/LaunchHost.h"
#include "parts/USBCommF.h"
#include "platform/ModalResult.h"
#include "platform/Utf8.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "script/Values.h"
#include "storage/PFile.h"

namespace {

// Only an assignment to this attribute code makes a serial part send a byte; OnTextAssigned
// ignores every other code.
constexpr int kAttributeText = 10;
constexpr std::size_t kQuestionLineLength = 70;
// This is compared with the whole lower-cased _CommandLine$, so letter case never matters, but
// surrounding spaces stop a match.
constexpr char kCameraTarget[] = "*captureimage.sys";

// No main window: no file-list board is shown.
class TNoWindowLaunch final : public TLaunchHost {
 public:
  bool ListBoardMode() const override { return false; }
  void OpenListTarget(TObj*, const std::string&) override {}
};

// This is the fallback host, used until SetLaunchHost installs another and again whenever
// SetLaunchHost is given null.
TNoWindowLaunch NoWindowLaunch;
TLaunchHost* RegisteredLaunchHost = &NoWindowLaunch;

// Only ASCII letters are lowered; the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Errors from the filesystem query go into error and count as not a folder, so nothing throws.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

bool Exists(const std::string& path, bool folder) {
  std::error_code error;
  return folder ? std::filesystem::is_directory(path, error) : std::filesystem::is_regular_file(path, error);
}

// Only '/' splits here, so a path without one has an empty folder, which BoardFolder treats as
// none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The lower-case extension with its dot; empty when the name has none.
std::string LowerExtension(const std::string& path) {
  // For example, "x.JPEG" gives ".jpeg", while "a.b/c" gives nothing because its dot lies before
  // the last separator.
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(path.substr(dot));
}

// Characters are appended to the line; a line longer than 70 characters
// ends there, so lines hold 71 characters.
void AppendBroken(std::string& out, std::size_t& line, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    // Code points are copied whole, so a break never falls inside a multi-byte character; a
    // newline in the text restarts the count without an extra break.
    const char32_t code = NextCodePoint(text, at);
    out.append(text, start, at - start);
    if (code == U'\n') {
      line = 0;
      continue;
    }
    if (++line > kQuestionLineLength) {
      out += '\n';
      line = 0;
    }
  }
}

// The device text is trimmed before it reaches the serial opener.
void OpenSerialPart(TObj* part) { UseUSBCommF().Open(part, std::string(TrimText(part->GetVariableText("_USBDevice$")))); }

}  // namespace

TLaunchHost& LaunchHost() { return *RegisteredLaunchHost; }

void SetLaunchHost(TLaunchHost* host) { RegisteredLaunchHost = host ? host : &NoWindowLaunch; }

TExeDeviceMode DeviceModeOf(const std::string& commandLine, const std::string& usbDevice, const std::string& tcpServer) {
  // The checks run in this order: a camera command line wins over a device text, and a device text
  // wins over a server.
  if (Lower(commandLine) == kCameraTarget) return TExeDeviceMode::Camera;
  if (!TrimText(usbDevice).empty()) return TExeDeviceMode::Serial;
  if (!TrimText(tcpServer).empty()) return TExeDeviceMode::TcpServer;
  return TExeDeviceMode::Launcher;
}

std::string ResolveRelativeTarget(const std::string& target, const std::string& folder) {
  const std::size_t colon = target.find(':');
  const std::size_t question = target.find('?');
  const bool relative = colon == std::string::npos || (question != std::string::npos && question <= colon);
  // An absolute path of this system is never searched.
  if (!relative || target.empty() || target[0] == '/') return target;
  // Walking back from the end, the first separator found gives the shortest tail. For "a\b\c.txt"
  // with folder "/f", "/f/c.txt" is tried, then "/f/b/c.txt". A target without any separator is
  // never tried.
  for (std::size_t n = target.size(); n >= 2; --n) {
    const char c = target[n - 1];
    // In a target made relative by '?', the search stops at the colon, so nothing before it
    // becomes a tail.
    if (c == ':') break;
    if (c != '/' && c != '\\') continue;
    const char before = target[n - 2];
    // The second of two adjacent separators is skipped.
    if (before == '/' || before == '\\') continue;
    std::string tail = target.substr(n);
    if (tail.empty()) continue;
    for (char& t : tail)
      if (t == '\\') t = '/';
    const std::string candidate = folder + "/" + tail;
    if (Exists(candidate, false) || Exists(candidate, true)) return candidate;
  }
  return target;
}

std::string LaunchQuestion(const std::string& partPath, const std::string& target, const std::string& arguments) {
  std::string question;
  std::size_t line = 0;
  AppendBroken(question, line, "【" + partPath + "】(実行部品) からの実行要求です。\n\n");
  // Each paragraph counts its line lengths from zero.
  line = 0;
  AppendBroken(question, line, "\"" + target + " " + arguments + "\"を開いてよろしいですか？\n");
  return question;
}

void TExeObjData::ApplyDeviceVariables() {
  const TExeDeviceMode mode = DeviceModeOf(Part->GetVariableText("_CommandLine$"),
                                           Part->GetVariableText("_USBDevice$"), Part->GetVariableText("_TCPServer$"));
  // Nothing happens while the mode stays the same, so a re-read does not reopen an open serial
  // device.
  if (mode == Mode()) return;
  // The old mode's cleanup must run before DeviceMode changes, because Mode() still reports the
  // old mode here.
  if (Mode() == TExeDeviceMode::Serial && USBCommF) USBCommF->Close(Part, *this);
  if (Mode() == TExeDeviceMode::Camera) {
    FinishRecording();
    ReportCameraPartEvent(TCameraPartEvent::Released, *this);
  }
  DeviceMode = static_cast<std::int32_t>(mode);
  // Leaving camera mode does not reset DisplayMode here.
  if (mode == TExeDeviceMode::Camera) DisplayMode = 1;
  // As in Run, the device opens only on a page above 0; on page 0 it waits for a page turn.
  if (mode == TExeDeviceMode::Serial && Part->CurPage >= 1)
    OpenSerialPart(Part);
}

void TExeObjData::OnTextAssigned(int attributeCode) {
  if (Mode() == TExeDeviceMode::Serial && attributeCode == kAttributeText && USBCommF) USBCommF->SendByte(Part);
}

void TExeObjData::Run() {
  switch (Mode()) {
    case TExeDeviceMode::Camera:
      if (Part->PagePos != 0) ReportCameraPartEvent(TCameraPartEvent::Shown, *this);
      // A one-page camera part only takes a picture (or records); it marks
      // nothing.
      if (Part->PageCount() == 1) {
        RunSinglePageCamera();
        return;
      }
      // Back on the still page, a recording ends.
      if (Part->CurPage == 0) FinishRecording();
      break;
    case TExeDeviceMode::Serial:
      if (Part->CurPage == 0) {
        if (USBCommF) USBCommF->Close(Part, *this);
      } else {
        OpenSerialPart(Part);
      }
      break;
    case TExeDeviceMode::Launcher:
    case TExeDeviceMode::TcpServer:
      // A launcher acts only at page position 0, or at any position of a one-page part.
      if (Part->PagePos == 0 || Part->PageCount() == 1) {
        const std::string target = Part->GetVariableText("_CommandLine$");
        // A target starting with '*' (such as the camera command) or made only of blanks is not
        // opened, but the part is still marked changed.
        if (!target.empty() && target[0] != '*' && !TrimText(target).empty()) {
          // Outside a run the action ends without marking the part.
          if (!RunInProgress()) return;
          const TObjRef self = Part;
          OpenTarget(target, Part->GetVariableText("_CommandArg$"));
          // OpenTarget can ask the user and wait for an answer; if the part is gone by then, it
          // must not be touched.
          if (!self) return;
        }
      }
      break;
  }
  // Every path reaches this mark except a one-page camera, a launch outside a run and a part that
  // vanished.
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

std::string TExeObjData::BoardFolder() const {
  if (TPFile* file = Part->GetPFile()) {
    std::string folder = FolderOf(file->FileName);
    // An empty or missing folder of the board file falls back to the folder of its source path,
    // which is not checked for existence.
    if (folder.empty() || !IsFolder(folder)) folder = FolderOf(file->SourcePath);
    if (!folder.empty()) return folder;
  }
  return BoardHost().DataFolder();
}

void TExeObjData::OpenTarget(const std::string& untrimmed, const std::string& arguments) {
  // Only a part of the board on show may open anything.
  if (!Part->Root || BoardHost().ShownBoard() != Part->Root) return;
  std::string target = ResolveRelativeTarget(std::string(TrimText(untrimmed)), BoardFolder());
  // In list-board mode, a .jpeg target or the target "?" goes to the host instead of the shell,
  // without any question.
  if (LaunchHost().ListBoardMode() && (LowerExtension(target) == ".jpeg" || target == "?")) {
    LaunchHost().OpenListTarget(Part, target);
    return;
  }
  // Without a main form, every launch is asked about.
  const TLaunchConfirmation confirmation = SimMainF ? SimMainF->LaunchConfirmation : TLaunchConfirmation::Ask;
  if (confirmation == TLaunchConfirmation::Ask) {
    // The question names the part by its path below the root when the part has a parent.
    const std::string path = Part->Parent ? Part->GetPathBelowRoot() : Part->GetPath();
    const int answer = AskYesNoResult(LaunchQuestion(path, target, arguments));
    // Yes to all also turns off asking for later launches; any answer other than yes or yes to all
    // cancels this one.
    if (answer == kModalYesToAll && SimMainF) SimMainF->LaunchConfirmation = TLaunchConfirmation::LaunchWithoutAsking;
    else if (answer != kModalYes && answer != kModalYesToAll) return;
  } else if (confirmation != TLaunchConfirmation::LaunchWithoutAsking) {
    // Any setting other than asking or launching without asking cancels the launch.
    return;
  }
  // The question above (or the user's yes to all) is the one this launch
  // gets: the queue does not ask again.
  if (FileM) FileM->QueueFileLaunch(target, arguments, TLaunchConsent::Given);
}
