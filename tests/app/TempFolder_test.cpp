/*
 * Tests the instance folders, the window marker files and the choice of the program's temporary
 * folder at start. MakeInstanceFolder hands back a private folder and a lock descriptor.
 * RemoveInstanceFolder takes both away. SweepInstanceFolders, given a reference time, clears
 * folders whose owner has gone. The marker tests set XDG_RUNTIME_DIR and TMPDIR and put back the
 * values they found. The last test plants folders that another user could reach and checks that
 * the application falls back elsewhere and shows one message box.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFixture.h"
#include "platform/InstanceFolder.h"
#include "platform/WindowMarker.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "app/TempFolder.h"

namespace {

// Sets both the access and the modification time to the whole second given. A failed ASSERT here
// only leaves this helper, so the calling test goes on running.
void SetFolderTime(const std::string& folder, std::time_t when) {
  const struct timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(folder.c_str(), times), 0);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

// Two calls on one base must give two different folders, so instances sharing a base never share a
// folder.
TEST(InstanceFolder, OwnFolderIsPrivateAndLocked) {
  TTempDir base;
  int lock = -1;
  const std::string folder = MakeInstanceFolder(base.Path, lock);
  ASSERT_FALSE(folder.empty());
  EXPECT_GE(lock, 0);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // Only the permission bits are compared: 0700 means neither the group nor others can enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  int other = -1;
  const std::string second = MakeInstanceFolder(base.Path, other);
  EXPECT_NE(second, folder);

  RemoveInstanceFolder(folder, lock);
  RemoveInstanceFolder(second, other);
  EXPECT_FALSE(Exists(folder));
  // The descriptor is taken by reference and is expected back as -1 once the folder is removed.
  EXPECT_EQ(lock, -1);
}

// Ages traced against now: the live folder is three days old but its lock is held, so it stays.
// The gone folders sit one day and 5 seconds back, one day and a minute ahead, and 23 hours back;
// only the first two are removed. The other folder was not made by MakeInstanceFolder and stays
// even at ten days.
TEST(InstanceFolder, SweepTakesOnlyGoneOwnersADayAway) {
  TTempDir base;
  const std::time_t now = std::time(nullptr);
  // A running instance whose folder is old: it stays.
  int liveLock = -1;
  const std::string live = MakeInstanceFolder(base.Path, liveLock);
  // A file inside lets the test check that the contents of a live folder survive, not just the
  // folder itself.
  std::ofstream(live + "/container.tmp") << "x";
  // The time is set after the file is written, because creating an entry in a folder updates the
  // folder's modification time.
  SetFolderTime(live, now - 3 * 24 * 3600);

  // Instances that have gone: a day old, in the future, 23 hours old.
  auto goneFolder = [&](std::time_t when) {
    int lock = -1;
    const std::string f = MakeInstanceFolder(base.Path, lock);
    // Closing the descriptor while leaving the folder in place stands for an instance that ended
    // without cleaning up.
    close(lock);
    std::ofstream(f + "/left.tmp") << "x";
    SetFolderTime(f, when);
    return f;
  };
  const std::string old = goneFolder(now - 24 * 3600 - 5);
  const std::string future = goneFolder(now + 24 * 3600 + 60);
  const std::string recent = goneFolder(now - 23 * 3600);
  // Something that is not an instance folder is never touched.
  std::filesystem::create_directory(base.File("other"));
  SetFolderTime(base.File("other"), now - 10 * 24 * 3600);

  // The same now is passed, so the ages above are measured against the exact reference the sweep
  // uses.
  SweepInstanceFolders(base.Path, now);
  EXPECT_TRUE(Exists(live + "/container.tmp"));
  EXPECT_FALSE(Exists(old));
  EXPECT_FALSE(Exists(future));
  EXPECT_TRUE(Exists(recent));
  EXPECT_TRUE(Exists(base.File("other")));

  RemoveInstanceFolder(live, liveLock);
  // The sweep left this folder and it has no lock to release, so it is deleted directly.
  std::filesystem::remove_all(recent);
}

TEST(WindowMarker, LockedFileInTheRuntimeFolder) {
  TTempDir runtime;
  const char* saved = getenv("XDG_RUNTIME_DIR");
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
  TWindowMarker marker;
  // The second argument is "/tmp", yet the expected path lies under the runtime folder, so with
  // XDG_RUNTIME_DIR set that argument does not choose the place.
  ASSERT_TRUE(CreateWindowMarker(marker, "/tmp"));
  // For process 4321 the path is <runtime>/tarmola/window-4321.lock.
  EXPECT_EQ(marker.Path, runtime.Path + "/tarmola/window-" + std::to_string(getpid()) + ".lock");
  struct stat st;
  ASSERT_EQ(stat((runtime.Path + "/tarmola").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Another open of the file finds it held.
  const int other = open(marker.Path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  // A separate open of the file gets its own lock request, and the non-blocking exclusive flock
  // must fail while the marker still holds the file.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  const std::string path = marker.Path;
  ReleaseWindowMarker(marker);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(marker.Handle, -1);

  if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

// Without a runtime folder the markers go to a folder of the user's own in
// the temporary folder, which another user must not be able to plant.
TEST(WindowMarker, WithoutARuntimeFolderAPrivateFolderInTheTemporaryFolder) {
  TTempDir temp;
  const char* savedRuntime = getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntimeValue = savedRuntime ? savedRuntime : "";
  const char* savedTemp = getenv("TMPDIR");
  const std::string savedTempValue = savedTemp ? savedTemp : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", temp.Path.c_str(), 1);
  // For user id 1000 this is <temp>/tarmola-1000, the place the marker folder is expected without
  // a runtime folder.
  const std::string own = temp.Path + "/tarmola-" + std::to_string(getuid());

  TWindowMarker marker;
  ASSERT_TRUE(CreateWindowMarker(marker, "/tmp"));
  EXPECT_EQ(marker.Path, own + "/window-" + std::to_string(getpid()) + ".lock");
  struct stat st;
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ReleaseWindowMarker(marker);

  struct TCase {
    const char* What;
    void (*Plant)(const std::string& own, const std::string& temp);
  };
  // Each planting must make WindowMarkerFolder return an empty string and CreateWindowMarker fail
  // with the handle left at -1.
  const TCase refused[] = {
      {"open to others", [](const std::string& own, const std::string&) { chmod(own.c_str(), 0777); }},
      {"a link elsewhere",
       [](const std::string& own, const std::string& temp) {
         // The target of the link is made 0700, so the link is refused for being a link rather
         // than for its mode.
         std::filesystem::remove_all(own);
         std::filesystem::create_directory(temp + "/elsewhere");
         chmod((temp + "/elsewhere").c_str(), 0700);
         std::filesystem::create_directory_symlink(temp + "/elsewhere", own);
       }},
      {"a file", [](const std::string& own, const std::string&) {
         // An ordinary file takes the folder's name.
         std::filesystem::remove_all(own);
         std::FILE* f = std::fopen(own.c_str(), "w");
         if (f) std::fclose(f);
       }},
  };
  // The cases run in order on the same path; all but the first clear it with remove_all before
  // planting.
  for (const TCase& c : refused) {
    c.Plant(own, temp.Path);
    EXPECT_EQ(WindowMarkerFolder(), "") << c.What;
    EXPECT_FALSE(CreateWindowMarker(marker, "/tmp")) << c.What;
    // The marker released above is reused, so its handle must still read -1 after each failed
    // attempt.
    EXPECT_EQ(marker.Handle, -1) << c.What;
  }

  if (savedTemp) setenv("TMPDIR", savedTempValue.c_str(), 1); else unsetenv("TMPDIR");
  if (savedRuntime) setenv("XDG_RUNTIME_DIR", savedRuntimeValue.c_str(), 1);
}

namespace {

using TempFolderAtStart = AppTest;

// Another user may have made this user's folder under the shared temporary
// folder first, open to all or as a link to a folder of theirs: the program
// never puts its files there, takes the system's temporary folder instead,
// and says so.
TEST_F(TempFolderAtStart, AFolderAnotherUserCouldReachIsNeverUsed) {
  // TMPDIR points at the scratch folder, so the user's folder name is built under it.
  TTempDir temp;
  TScopedEnv tmpdir("TMPDIR", temp.Path);
  const std::string own = temp.Path + "/tarmola-" + std::to_string(getuid());
  const std::string elsewhere = temp.File("elsewhere");
  struct TCase {
    const char* What;
    bool NeedsRoot;  // only the superuser can give a folder to another user
    void (*Plant)(const std::string& own, const std::string& elsewhere);
  };
  const TCase cases[] = {
      {"open to all", false, [](const std::string& own, const std::string&) {
         ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
         ASSERT_EQ(chmod(own.c_str(), 0777), 0);
       }},
      {"a link to another folder", false, [](const std::string& own, const std::string& elsewhere) {
         ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
         std::filesystem::create_directory_symlink(elsewhere, own);
       }},
      {"another user's", true, [](const std::string& own, const std::string&) {
         ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
         // Giving a folder to a different user and group needs the superuser, which is why this
         // case is marked NeedsRoot.
         ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Without root the case that needs it is skipped, not failed.
    if (c.NeedsRoot && getuid() != 0) continue;
    // Each case starts with neither path present, whatever the case before it left behind.
    std::filesystem::remove_all(own);
    std::filesystem::remove_all(elsewhere);
    c.Plant(own, elsewhere);
    // The box count is taken first, so each case must add exactly one message box.
    const std::size_t boxes = desktop.boxes().size();
    main.Temp().Prepare();
    ASSERT_FALSE(main.Temp().Path().empty());
    // rfind with position 0 tests for a prefix, so the chosen path must not start with the planted
    // folder or lie inside it.
    EXPECT_NE(main.Temp().Path().rfind(own, 0), 0u) << main.Temp().Path();
    EXPECT_NE(main.Temp().Path().rfind(elsewhere, 0), 0u) << main.Temp().Path();
    // The other folder may exist only if it is still empty, so nothing of the program's was
    // written there.
    EXPECT_FALSE(Exists(elsewhere) && !std::filesystem::is_empty(elsewhere));
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_NE(desktop.boxes().back().text.find(own), std::string::npos) << desktop.boxes().back().text;
    // The part before the last '/' is the folder that holds the chosen path; for /var/tmp/x this
    // is /var/tmp. The message must name both it and the refused folder.
    EXPECT_NE(desktop.boxes().back().text.find(main.Temp().Path().substr(0, main.Temp().Path().rfind('/'))),
              std::string::npos)
        << desktop.boxes().back().text;
    // Removing the prepared folder lets the next case prepare afresh.
    main.Temp().Remove();
  }
}

}  // namespace
