#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TObj;

// The files through which running instances pass parts: each lives in the
// temporary folder of the instance that writes or asks for it, under a name
// fixed by its use and an instance id.

// A part another instance asked to be given (the clip object), named for
// the instance that gives it.
std::string ClipExchangeName(std::uint32_t giver);
// A part dragged out of the instance id's window.
std::string DragExchangeName(std::uint32_t id);
// Whether name is the file name of a part given away for editing in another
// instance, or of that part coming back (a board or a JPEG board).
bool IsEditLinkName(const std::string& name);
// The name under which the instance sender gives an edited part back, in the
// form the extension (".bhn", ".jpeg" or ".jpg") names.
std::string EditLinkBackName(std::uint32_t sender, const std::string& extension);

// Whether path is exactly the file `name` inside the temporary folder that
// instance owner announced: absolute, no "..", and with links resolved the
// same folder. Any other path would let a local process make us read or write
// a file of its choosing.
bool IsExchangeFileOf(const std::string& path, std::uint32_t owner, const std::string& name);
// The same inside the own temporary folder, for any name the test accepts.
bool IsOwnExchangeFile(const std::string& path, const std::string& folder, bool (*nameTest)(const std::string&));

// The board in the file, or null for a file that does not open as a board.
std::unique_ptr<TObj> OpenExchangeFile(const std::string& path);

// What a dragged part offers another instance: the sender's id and its
// exchange file, one per line.
std::string ExchangeDropText(std::uint32_t sender, const std::string& path);
// False for a text that is not one.
bool ReadExchangeDropText(const std::string& text, std::uint32_t& sender, std::string& path);

// Begins the text of a part edited in another instance coming back
// ("EditLink*" key "*" file), and the argument that starts that instance
// ("/EditLink*" key ":" id).
inline constexpr const char* kEditLinkMark = "EditLink*";
// The part's key as it travels, and back.
std::string EncodeEditLinkKey(const std::string& key);
std::string DecodeEditLinkKey(const std::string& text);
// The key and the starting instance's id from a command line holding
// "/EditLink*"; false (and both untouched) when it holds none.
bool ReadEditLinkArgument(const std::string& commandLine, std::string& key, std::uint32_t& starter);
