/*
 * Opens plug-in shared libraries by name from one folder and looks up entries in them, all under a
 * single lock. Opened handles are cached by path and never closed; the folder can be replaced for
 * tests.
 */
#include "platform/PluginLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/PosixFile.h"

namespace {

struct TPlugins {
  std::mutex lock;
  std::string folder;
  // By path: a plug-in stays open for the life of the process, as the
  // objects it made may outlive whoever asked for them.
  std::map<std::string, void*> opened;
};

TPlugins& Plugins() {
  static TPlugins plugins;
  return plugins;
}

}  // namespace

std::string PluginFolderOf(const std::string& programPath) {
  // Two levels up from the executable: /opt/x/bin/prog gives /opt/x, so plug-ins lie in
  // /opt/x/lib/tarmola.
  const std::filesystem::path prefix = std::filesystem::path(programPath).parent_path().parent_path();
  return (prefix / "lib" / "tarmola").string();
}

void* PluginEntry(const std::string& name, const char* entry, std::string& error) {
  TPlugins& plugins = Plugins();
  std::lock_guard<std::mutex> hold(plugins.lock);
  const std::string folder = plugins.folder.empty() ? PluginFolderOf(ProgramFilePath()) : plugins.folder;
  const std::string path = folder + "/lib" + name + ".so";
  // operator[] inserts a null slot on first use; it is erased again when opening fails, so a later
  // call retries.
  void*& handle = plugins.opened[path];
  if (!handle) {
    // RTLD_NOW resolves all symbols at open, so a plug-in with missing dependencies fails here.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      plugins.opened.erase(path);
      error = path + ": " + (reason ? reason : "cannot be opened");
      return nullptr;
    }
  }
  void* found = dlsym(handle, entry);
  if (!found) error = path + ": no entry " + entry;
  return found;
}

std::string SetPluginFolder(std::string folder) {
  TPlugins& plugins = Plugins();
  std::lock_guard<std::mutex> hold(plugins.lock);
  std::string previous = std::move(plugins.folder);
  plugins.folder = std::move(folder);
  return previous;
}
