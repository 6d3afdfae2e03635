/*
 * Checks the video player that leaves playback to a host and talks to it through one event hook. A
 * load passes the name on, each Update while playing sends a play event, and the end of playing
 * sends a single stop event. The play event carries the address of the playing flag, through which
 * the host can end the video itself. The hook is a plain function, so what it records lives in
 * globals that SetUp clears.
 */
#include "Orvane3D/3DVideoNative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"

namespace {

// The argument depends on the event: the name for a start, the address of the playing flag for a
// play.
struct HostEvent {
  u32 event;
  void* argument;
};

// The host: records the events; while `endOnPlay` is set it ends the video during event 27.
std::vector<HostEvent> g_events;
bool g_endOnPlay = false;

u32 Host(u32 event, HWND__* argument) {
  g_events.push_back({event, argument});
  // The argument is the address of m_bPlaying, so writing a zero byte ends the video from the
  // host's side.
  if (event == VIDEO_EVENT_PLAY && g_endOnPlay) *reinterpret_cast<u8*>(argument) = 0;
  return 0;
}

class VideoNativeTest : public testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_endOnPlay = false;
    s.m_nNameSkip = -1;
    video.m_pfnEventHook = Host;
  }
  std::vector<u32> Events() {
    std::vector<u32> out;
    for (const HostEvent& e : g_events) out.push_back(e.event);
    return out;
  }
  CSharedInfos s = {};
  C3DVideoNative video{&s};
};

TEST_F(VideoNativeTest, LoadHandsTheNameToTheHost) {
  EXPECT_EQ(video.LoadVideoFromFile(u"Data/videos/intro.ogv"), 0);
  ASSERT_EQ(Events(), std::vector<u32>{VIDEO_EVENT_START});
  // The host kept just the pointer, so the name has to stay valid after the load has returned.
  EXPECT_EQ(std::u16string(static_cast<const wchar*>(g_events[0].argument)), u"intro.ogv");
  const u8 data[4] = {};
  EXPECT_EQ(video.MakeVideoFromAddress(data, 4, u"x"), ERR_FAILED);
  EXPECT_EQ(video.LoadVideoFromPacker(nullptr), ERR_FAILED);
}

TEST_F(VideoNativeTest, PlayThenStopSendsTheStopOnce) {
  video.Update();
  video.Update();
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].argument, &video.m_bPlaying);
  video.Stop();
  video.Update();
  video.Update();
  // Stop and the two Updates after it add one stop event between them.
  EXPECT_EQ(Events(), (std::vector<u32>{VIDEO_EVENT_PLAY, VIDEO_EVENT_PLAY, VIDEO_EVENT_STOP}));
  EXPECT_TRUE(video.IsFinished());
}

TEST_F(VideoNativeTest, AHostThatEndsTheVideoGetsNoStop) {
  g_endOnPlay = true;
  video.Update();
  video.Update();
  // The host already knows that the video is over, so no stop follows, and the second Update sends
  // nothing.
  EXPECT_EQ(Events(), std::vector<u32>{VIDEO_EVENT_PLAY});
  EXPECT_TRUE(video.IsFinished());
}

TEST_F(VideoNativeTest, ReleaseWhilePlayingStopsTheHost) {
  video.Update();
  EXPECT_EQ(video.Release(), 0);
  EXPECT_EQ(Events(), (std::vector<u32>{VIDEO_EVENT_PLAY, VIDEO_EVENT_STOP}));
  EXPECT_EQ(video.m_bPlaying, 0);
  EXPECT_EQ(video.m_bStarted, 0);
  video.m_pfnEventHook = nullptr;  // no hook: nothing is sent, nothing breaks
  // The flag is forced on, because otherwise Update would have nothing to send and the null hook
  // would not be tried.
  video.m_bPlaying = 1;
  video.Update();
  EXPECT_EQ(g_events.size(), 2u);
}

}  // namespace
