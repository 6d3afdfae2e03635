#include <sys/wait.h>
#include <unistd.h>

#include "FakeWindowFixture.h"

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
}

}  // namespace
