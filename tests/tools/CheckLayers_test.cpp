// The layer check run as the build runs it: the program over a small tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

const char kLayers[] =
    "# lowest first\n"
    "platform: platform\n"
    "core: core\n"
    "\n"
    "script: script\n"
    "app: app\n"
    "qt: platform/qt app/qt ui/*/qt\n";

struct TRun {
  int Exit = -1;
  std::string Output;
};

TRun Check(const TTempDir& dir, const std::string& layers, const std::map<std::string, std::string>& files) {
  std::ofstream(dir.File("layers.txt")) << layers;
  for (const auto& [name, text] : files) {
    const std::filesystem::path path = dir.File("src/" + name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  const std::string command =
      std::string(CHECK_LAYERS_PROGRAM) + " " + dir.File("layers.txt") + " " + dir.File("src") + " 2>&1";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A tree that keeps every rule: downward and sideways includes in either
// form, a qt folder including its plain classes and a higher plain layer,
// system headers (one in a folder named like a layer's, as <net/if.h> is), a
// folder matched through "*", and names that are not folders of src/.
const std::map<std::string, std::string> kCleanTree = {
    {"platform/File.h", "#pragma once\n#include <vector>\n#include <app/if.h>\n"},
    {"core/Img.h", "#pragma once\n#include \"platform/File.h\"\n#include <core/Rect.h>\n"},
    {"core/Rect.h", "#pragma once\n"},
    {"script/run/Sim.cpp", "#include \"script/Prog.h\"\n#  include \"core/Img.h\"\n#include \"Local.h\"\n"},
    {"script/Prog.h", "#include \"gtest/gtest.h\"\n// #include <app/Main.h>\n"},
    {"platform/qt/View.cpp", "#include \"platform/File.h\"\n#include \"app/Main.h\"\n#include \"app/qt/Window.h\"\n"},
    {"app/qt/Window.h", "#include \"app/Main.h\"\n"},
    {"app/Main.h", "#include \"script/Prog.h\"\n"},
    {"ui/panels/qt/Panel.cpp", "#include \"app/qt/Window.h\"\n"},
};

TEST(CheckLayers, ACleanTreePasses) {
  TTempDir dir;
  const TRun run = Check(dir, kLayers, kCleanTree);
  EXPECT_EQ(run.Exit, 0) << run.Output;
  EXPECT_EQ(run.Output, "0 upward includes, 0 folders in no layer\n");
}

TEST(CheckLayers, EachUpwardIncludeIsListedWithItsPlace) {
  struct TCase {
    std::string File, Text, Listed;
  } cases[] = {
      {"core/Rect.h", "#pragma once\n\n#include \"script/Prog.h\"\n",
       "/src/core/Rect.h:3: #include \"script/Prog.h\": core may not include script\n"},
      // The lowest layer holds platform/ but not platform/qt.
      {"platform/File.h", "#include \"platform/qt/View.h\"\n",
       "/src/platform/File.h:1: #include \"platform/qt/View.h\": platform may not include qt\n"},
      // A plain class never includes its view.
      {"app/Main.h", "#include \"app/qt/Window.h\"\n",
       "/src/app/Main.h:1: #include \"app/qt/Window.h\": app may not include qt\n"},
      {"script/run/Sim.cpp", "  #  include \"app/Main.h\"  // the run engine\n",
       "/src/script/run/Sim.cpp:1: #  include \"app/Main.h\"  // the run engine: script may not include app\n"},
      // Angle brackets name our files as well as quotes do.
      {"core/Rect.h", "#pragma once\n#include <script/Prog.h>\n",
       "/src/core/Rect.h:2: #include <script/Prog.h>: core may not include script\n"},
      {"app/Main.h", "#include<app/qt/Window.h>\n",
       "/src/app/Main.h:1: #include<app/qt/Window.h>: app may not include qt\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TTempDir dir;
    std::map<std::string, std::string> tree = kCleanTree;
    tree[c.File] = c.Text;
    const TRun run = Check(dir, kLayers, tree);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Output, dir.Path + c.Listed + "1 upward includes, 0 folders in no layer\n");
  }
}

TEST(CheckLayers, AFolderInNoLayerIsReported) {
  TTempDir dir;
  std::map<std::string, std::string> tree = kCleanTree;
  tree["ui/panels/Panel.h"] = "#pragma once\n";  // ui/*/qt does not hold ui/panels
  tree["app/Main.h"] = "#include \"media/Sound.h\"\n";
  tree["media/Sound.h"] = "#pragma once\n";
  const TRun run = Check(dir, kLayers, tree);
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Output, dir.Path + "/src/app/Main.h:1: folder media is in no layer of " + dir.Path +
                            "/layers.txt\n" + dir.Path + "/src/ui/panels/Panel.h: folder ui/panels is in no layer of " +
                            dir.Path + "/layers.txt\n0 upward includes, 2 folders in no layer\n");
}

TEST(CheckLayers, ALayersFileItCannotUseStopsTheCheck) {
  const char* bad[] = {
      "platform platform\n",               // no colon
      "platform:\n",                       // no folder
      "core: core\ncore: storage\n",       // a layer named twice
      "core: core\nstorage: core\n",       // a folder in two layers
      "# nothing but a comment\n",
  };
  for (const char* layers : bad) {
    SCOPED_TRACE(layers);
    TTempDir dir;
    const TRun run = Check(dir, layers, kCleanTree);
    EXPECT_EQ(run.Exit, 2) << run.Output;
    EXPECT_EQ(run.Output.find("upward includes"), std::string::npos);
  }
}

}  // namespace
