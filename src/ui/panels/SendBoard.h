#pragma once

#include <string>

class TMailHandOff;
class TObj;
class TTmExeDM;

// A board or its current page sent as one attachment: written into the mail
// folder, then handed to the desktop's mail program with the attachment on
// the mail thread, or, for a recipient that is no mail address, opened by the
// desktop after asking.

// The local date and time the send is stamped with.
struct TMailStamp {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
TMailStamp LocalMailStamp();

// "[Board] " + name + " YYYY/MM/DD hh:mm:ss".
std::string MailSubject(const std::string& name, const TMailStamp& stamp);
struct TSendRequest {
  TTmExeDM* Engine = nullptr;
  TObj* Board = nullptr;
  // The document's path ("" for a board without a file) and the mail folder.
  std::string DocumentPath;
  std::string MailFolder;
  TMailStamp Stamp;
  // The way to the mail client; none: the desktop's.
  TMailHandOff* MailWay = nullptr;
};

// Writes the attachment and answers its path, "" on failure (told to the
// user). A JPEG board attachment carries the reply-to address as its
// recipient; the board's own addresses and quality are back afterwards,
// also when the save fails.
std::string MakeMailAttachment(const TSendRequest& request);
// The whole send (command 63). False when nothing was handed over.
bool SendBoard(const TSendRequest& request);
