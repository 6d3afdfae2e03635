#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "FakeWindowFixture.h"
#include "ScopedEnv.h"
#include "SingleInstance.h"

namespace {

using SingleInstanceTest = FakeWindowTest;

TEST_F(SingleInstanceTest, FindsAndAsksTheOtherProcess) {
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);
  PlatformFake::AddOtherProcessWindow(kClass);
  HWND other = FindWindowW(kClass, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(FindWindowW(kClass, nullptr), other);
  EXPECT_TRUE(IsWindow(other));
  EXPECT_EQ(FindWindowW(kClass, u"Some title"), nullptr);  // the other process's title is unknown
  EXPECT_EQ(FindWindowW(u"OtherClass", nullptr), nullptr);

  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_TRUE(ShowWindow(other, SW_SHOW));
  EXPECT_FALSE(ShowWindow(other, SW_MINIMIZE));
  const std::vector<std::pair<std::u16string, std::string>> expected = {{kClass, "raise"}, {kClass, "show"}};
  EXPECT_EQ(PlatformFake::RequestsToOtherProcess(), expected);
  // Nothing else reaches a window of another process.
  EXPECT_FALSE(PostMessageW(other, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(other, WM_USER, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(other));
  EXPECT_EQ(GetPropW(other, u"pWorld"), nullptr);
}

TEST_F(SingleInstanceTest, OwnWindowComesFirstAndAnswersRequests) {
  PlatformFake::AddOtherProcessWindow(kClass);
  HWND own = Create();
  EXPECT_EQ(FindWindowW(kClass, nullptr), own);
  EXPECT_EQ(FindWindowW(kClass, u"Title"), own);

  ShowWindow(own, SW_MINIMIZE);
  PlatformFake::RequestFromOtherProcess(kClass, "raise");
  Drain();
  EXPECT_FALSE(IsIconic(own));
  EXPECT_TRUE(PlatformFake::Window(own).visible);
  EXPECT_TRUE(PlatformFake::Window(own).raised);
}

// The real channel, across processes, without a display: this process announces the class;
// a child finds it through FindWindowW and asks it to come to the front.
TEST(SingleInstanceSocketTest, AChildProcessFindsAndRaises) {
  char folder[] = "/tmp/seekwell-instance-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
  PlatformFake::Uninstall();
  // The channel is seen by every process of the user: one name per test process.
  const std::string pid = std::to_string(getpid());
  const std::u16string className = u"SeekwellTestClass" + std::u16string(pid.begin(), pid.end());
  PlatformBackend& backend = PlatformGetBackend();
  ASSERT_TRUE(backend.BindInstance(className));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HWND other = FindWindowW(className.c_str(), nullptr);
    _exit(other && SetForegroundWindow(other) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<PlatformEvent> events;
  backend.Pump(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PlatformEvent::Kind::RemoteRequest);
  EXPECT_EQ(events[0].className, className);
  EXPECT_EQ(events[0].text, u"raise");

  backend.UnbindInstance(className);
  EXPECT_EQ(FindWindowW(className.c_str(), nullptr), nullptr);
  PlatformSetBackend(nullptr);
  std::filesystem::remove_all(folder);
}

// ---- The channel itself: who can reach it, and that it never waits.

using platform::InstanceChannel;

// A listening socket at a path that this test controls: it never accepts.
int ListenAt(const std::string& path, int backlog) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, backlog) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// A client that connects without waiting; -1 when the listener's queue is full.
int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Each test gets its own runtime folder, temporary folder and display name. A blocking call
// would hang: the alarm turns a hang into a failure.
class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char runtime[] = "/tmp/seekwell-runtime-XXXXXX";
    char temporary[] = "/tmp/seekwell-tmp-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    ASSERT_NE(mkdtemp(temporary), nullptr);
    m_runtime = runtime, m_temporary = temporary;
    ASSERT_EQ(chmod(temporary, 01777), 0);  // shared by every user, as /tmp
    m_env.emplace_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime));
    m_env.emplace_back(std::make_unique<ScopedEnv>("TMPDIR", temporary));
    m_env.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", ":77"));
    alarm(60);
  }
  void TearDown() override {
    alarm(0);
    m_env.clear();
    std::filesystem::remove_all(m_runtime);
    std::filesystem::remove_all(m_temporary);
  }
  static std::string PathOf(const std::u16string& className) {
    std::string path;
    EXPECT_TRUE(InstanceChannel::Path(className, path));
    return path;
  }
  std::string m_runtime, m_temporary;
  std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

TEST_F(InstanceChannelTest, LivesInThePrivateFolderAsAnOwnerOnlySocket) {
  InstanceChannel channel;
  ASSERT_TRUE(channel.Bind(u"Game"));
  const std::string path = PathOf(u"Game");
  EXPECT_EQ(std::filesystem::path(path).parent_path(), m_runtime);
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(InstanceChannel::Probe(u"Game"));
  EXPECT_FALSE(InstanceChannel::Probe(u"Other"));
  InstanceChannel second;
  EXPECT_FALSE(second.Bind(u"Game"));
  EXPECT_TRUE(InstanceChannel::Send(u"Game", "raise"));
  EXPECT_EQ(channel.Poll(), std::vector<std::string>{"raise"});
  channel.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(InstanceChannel::Probe(u"Game"));

  // A file left by a process that died is no instance and is replaced.
  const int dead = ListenAt(path, 1);
  ASSERT_GE(dead, 0);
  close(dead);
  EXPECT_FALSE(InstanceChannel::Probe(u"Game"));
  EXPECT_TRUE(second.Bind(u"Game"));
  EXPECT_TRUE(InstanceChannel::Probe(u"Game"));

  // Without a runtime folder, a private folder of the user's own is made.
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(std::filesystem::path(PathOf(u"Game")).parent_path(), m_temporary + "/seekwell-" + std::to_string(getuid()));
  ASSERT_EQ(lstat((m_temporary + "/seekwell-" + std::to_string(getuid())).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InstanceChannelTest, OneChannelPerDisplay) {
  InstanceChannel here;
  ASSERT_TRUE(here.Bind(u"Game"));
  {
    ScopedEnv other("DISPLAY", ":78");
    EXPECT_FALSE(InstanceChannel::Probe(u"Game"));
    InstanceChannel there;
    EXPECT_TRUE(there.Bind(u"Game"));
    EXPECT_TRUE(InstanceChannel::Probe(u"Game"));
  }
  ScopedEnv sameDisplay("DISPLAY", ":77.0");  // another screen of the same display
  EXPECT_TRUE(InstanceChannel::Probe(u"Game"));
  InstanceChannel again;
  EXPECT_FALSE(again.Bind(u"Game"));
}

// A listener whose queue is full (it never accepts) is found, but nothing waits for it.
TEST_F(InstanceChannelTest, ASocketThatNeverAcceptsBlocksNothing) {
  const std::string path = PathOf(u"Game");
  const int stuck = ListenAt(path, 0);
  ASSERT_GE(stuck, 0);
  std::vector<int> clients;
  for (int fd; (fd = ConnectTo(path)) >= 0 && clients.size() < 64;) clients.push_back(fd);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(InstanceChannel::Probe(u"Game"));
    EXPECT_FALSE(InstanceChannel::Send(u"Game", "raise"));
  }
  InstanceChannel channel;
  EXPECT_FALSE(channel.Bind(u"Game"));
  for (int fd : clients) close(fd);
  close(stuck);
}

// 80 connections that never send anything: a poll takes them all without waiting on any,
// and a request behind them still arrives.
TEST_F(InstanceChannelTest, IdleConnectionsNeverStallThePoll) {
  InstanceChannel channel;
  ASSERT_TRUE(channel.Bind(u"Game"));
  std::vector<int> idle;
  for (int i = 0; i < 80; ++i) {
    const int fd = ConnectTo(PathOf(u"Game"));
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  ASSERT_TRUE(InstanceChannel::Send(u"Game", "show"));
  ASSERT_TRUE(channel.Ready());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> requests;
  for (int i = 0; i < 4 && requests.empty(); ++i) requests = channel.Poll();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(requests, std::vector<std::string>{"show"});
  // Waiting 100 ms on each idle connection took 8 s; taking them costs microseconds.
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  EXPECT_FALSE(channel.Ready());
  for (int fd : idle) close(fd);
}

// A connection kept while it has sent nothing is read again at each poll, though nothing new
// waits on the listening socket: its line, once sent, is taken at the next poll.
TEST_F(InstanceChannelTest, AKeptConnectionIsReadAtTheNextPoll) {
  InstanceChannel channel;
  ASSERT_TRUE(channel.Bind(u"Game"));
  EXPECT_TRUE(channel.Poll().empty());
  const int slow = ConnectTo(PathOf(u"Game"));
  ASSERT_GE(slow, 0);
  EXPECT_TRUE(channel.Poll().empty());  // taken and kept: no line yet
  EXPECT_TRUE(channel.Poll().empty());
  ASSERT_EQ(send(slow, "raise\n", 6, MSG_NOSIGNAL), 6);
  EXPECT_EQ(channel.Poll(), std::vector<std::string>{"raise"});
  EXPECT_TRUE(channel.Poll().empty());
  close(slow);
}

// Another user can neither be found nor stand in the way: its channel of the same class and
// display lives in its own folder, and a folder it made in this user's place is not used.
TEST_F(InstanceChannelTest, AnotherUsersSocketIsNeitherFoundNorInTheWay) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const uid_t other = 65534;
  const std::string ownFallback = m_temporary + "/seekwell-" + std::to_string(getuid());
  const std::string planted = [&] {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    std::string path = PathOf(u"Game");
    std::filesystem::remove_all(ownFallback);  // made by PathOf: the other user makes it instead
    return path;
  }();
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(release[1]);
    if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0) _exit(2);
    // Its own channel: the runtime folder it inherits is not its own, so its own fallback.
    InstanceChannel own;
    if (!own.Bind(u"Game")) _exit(3);
    // A trap in this user's fallback place: an open folder with a socket that never accepts.
    if (mkdir(ownFallback.c_str(), 0777) != 0 || chmod(ownFallback.c_str(), 0777) != 0) _exit(4);
    const int trap = ListenAt(planted, 0);
    if (trap < 0 || chmod(planted.c_str(), 0777) != 0) _exit(5);
    for (int i = 0; i < 8; ++i) ConnectTo(planted);  // fill its queue
    const char done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(6);
    char wait;
    while (read(release[0], &wait, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1) << "the other user's process failed";

  InstanceChannel channel;
  EXPECT_FALSE(InstanceChannel::Probe(u"Game"));
  EXPECT_TRUE(channel.Bind(u"Game"));
  EXPECT_TRUE(InstanceChannel::Send(u"Game", "raise"));
  EXPECT_EQ(channel.Poll(), std::vector<std::string>{"raise"});
  channel.Close();
  {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InstanceChannel::Probe(u"Game"));
    EXPECT_FALSE(InstanceChannel::Send(u"Game", "raise"));
    EXPECT_FALSE(channel.Bind(u"Game"));  // no private place: the check is off, the start goes on
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not private"), std::string::npos);
  }
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);
}

}  // namespace
