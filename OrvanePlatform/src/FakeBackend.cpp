// The scripted back end for tests: no display, a clock that moves only when told to (or
// when the program sleeps or waits for a timer), recorded boxes and gamma calls, and
// input pushed by the test.
#include <deque>
#include <map>
#include <set>

#include "PlatformState.h"
#include "OrvanePlatform/Text.h"

namespace {

using namespace PlatformFake;

// Keeps the whole platform state in plain public fields. The PlatformFake functions below set or
// read them from the test's side, while the program reaches the same object through the
// PlatformBackend overrides.
class FakeBackend final : public PlatformBackend {
 public:
  // In nanoseconds, starting at one second.
  int64_t now = 1000000000;
  // First in, first out: PushEvent and InjectEvent add at the back, Pump takes from the front.
  std::deque<PlatformEvent> events;
  int screenWidth = 1920, screenHeight = 1080;
  bool shiftAtStart = false;
  bool createFails = false;
  std::vector<MessageBoxRecord> boxes;
  bool gammaSucceeds = true;
  std::vector<GammaCall> gammaCalls;
  std::array<uint16_t, 768> desktopRamp{};
  // Records outlive their windows. Setters use operator[], so a call with an unknown handle adds a
  // default record.
  std::map<HWND, NativeWindowState> windows;
  bool captured = false;
  bool cursorVisible = true;
  HWND confinedTo = nullptr;
  std::vector<DisplayModeRequest> displayModes;
  bool displayModeFails = false;
  std::set<std::u16string> otherProcess;
  std::vector<std::pair<std::u16string, std::string>> requests;

  FakeBackend() {
    // Three ramps of 256 entries in a row, each rising from 0 to 65535: entry 255 is 255 * 257 =
    // 65535, and entry 256 starts again at 0.
    for (int i = 0; i < 768; ++i) desktopRamp[i] = static_cast<uint16_t>((i % 256) * 257);
  }

  // Keyed by owner, so attaching again under the same owner replaces the earlier callback.
  std::map<void*, std::function<void(int64_t)>> soundClocks;

  int64_t NowNs() override { return now; }
  // Widened before multiplying: 5000 ms is 5000000000 ns, which does not fit in 32 bits.
  void SleepMs(uint32_t ms) override { Advance(static_cast<int64_t>(ms) * 1000000); }

  // Every move of the clock goes through here: the sound attached to it plays up to the new time.
  void Advance(int64_t ns) {
    now += ns;
    // Callbacks get the new absolute time, not the distance moved. One must not detach its own
    // owner here, as erasing the current entry breaks the loop.
    for (auto& [owner, mix] : soundClocks) mix(now);
  }

  bool AttachSoundClock(void* owner, std::function<void(int64_t)> mix) override {
    soundClocks[owner] = std::move(mix);
    return true;
  }
  void DetachSoundClock(void* owner) override { soundClocks.erase(owner); }

  // Appends to out without clearing it, and leaves the queue empty.
  void Pump(std::vector<PlatformEvent>& out) override {
    while (!events.empty()) {
      out.push_back(std::move(events.front()));
      events.pop_front();
    }
  }

  // A queued event answers at once and the clock stays put. A negative timeout with an empty queue
  // returns false instead of blocking. Otherwise the full timeout elapses: 250 moves the clock by
  // 250000000 ns and returns true with no event queued.
  bool WaitEvents(int64_t timeoutMs) override {
    if (!events.empty()) return true;
    if (timeoutMs < 0) return false;
    Advance(timeoutMs * 1000000);
    return true;
  }

  bool ScreenSize(int& width, int& height) override {
    width = screenWidth, height = screenHeight;
    return true;
  }
  bool ShiftHeldAtStart() override { return shiftAtStart; }

  // Never blocks: the box is recorded and answered with IDOK, whichever buttons the type asks for.
  int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override {
    boxes.push_back(MessageBoxRecord{owner, caption, text, type});
    return IDOK;
  }

  bool CreateNativeWindow(HWND hwnd, const PlatformWindowDesc& desc) override {
    if (createFails) return false;
    NativeWindowState& w = windows[hwnd];
    // Reset first, so a handle used again does not inherit flags such as minimized or raised from
    // its earlier window.
    w = NativeWindowState();
    w.exists = true;
    w.titleUtf8 = desc.titleUtf8;
    w.x = desc.x, w.y = desc.y, w.width = desc.width, w.height = desc.height;
    return true;
  }
  // The record stays, so a test can still read the window's last title, place and size.
  void DestroyNativeWindow(HWND hwnd) override { windows[hwnd].exists = false; }
  void SetNativeTitle(HWND hwnd, const std::string& title) override { windows[hwnd].titleUtf8 = title; }
  // Visibility and minimising are tracked apart: SW_RESTORE does not show a hidden window, and
  // other commands change nothing.
  void ShowNativeWindow(HWND hwnd, int cmd) override {
    NativeWindowState& w = windows[hwnd];
    if (cmd == SW_HIDE) w.visible = false;
    if (cmd == SW_SHOW) w.visible = true;
    if (cmd == SW_MINIMIZE) w.minimized = true;
    if (cmd == SW_RESTORE) w.minimized = false;
  }
  void RaiseNativeWindow(HWND hwnd) override { windows[hwnd].raised = true; }
  void SetNativePosition(HWND hwnd, int x, int y) override { windows[hwnd].x = x, windows[hwnd].y = y; }
  void SetNativeSize(HWND hwnd, int width, int height) override {
    windows[hwnd].width = width, windows[hwnd].height = height;
  }
  bool SetNativeFullscreen(HWND hwnd, bool on) override {
    windows[hwnd].fullscreen = on;
    return true;
  }

  bool RequestDisplayMode(int width, int height, int bitsPerPixel) override {
    displayModes.push_back(DisplayModeRequest{width, height, bitsPerPixel});
    // The request is recorded even when it is refused. A width of 0 succeeds even while failures
    // are switched on.
    return width == 0 || !displayModeFails;
  }
  bool InjectEvent(const PlatformEvent& event) override {
    events.push_back(event);
    return true;
  }

  void CaptureMouse(bool on) override { captured = on; }
  void SetCursorVisible(bool visible) override { cursorVisible = visible; }
  void ConfineCursor(HWND hwnd) override { confinedTo = hwnd; }

  bool GetGammaRamp(HWND, uint16_t* ramp) override {
    if (!gammaSucceeds) return false;
    std::copy(desktopRamp.begin(), desktopRamp.end(), ramp);
    // Reached on success alone: a failed read leaves no record, unlike a failed set below.
    gammaCalls.push_back(GammaCall{false, desktopRamp});
    return true;
  }
  bool SetGammaRamp(HWND, const uint16_t* ramp) override {
    GammaCall call{true, {}};
    std::copy(ramp, ramp + 768, call.ramp.begin());
    // Recorded before the success check, so a test sees refused calls too; a refused ramp leaves
    // desktopRamp as it was.
    gammaCalls.push_back(call);
    if (!gammaSucceeds) return false;
    desktopRamp = call.ramp;
    return true;
  }

  bool BindInstance(const std::u16string&) override { return true; }
  bool ProbeInstance(const std::u16string& className) override { return otherProcess.count(className) != 0; }
  bool SendInstance(const std::u16string& className, const std::string& request) override {
    // A request to a class name the test has not added is refused and not recorded.
    if (!otherProcess.count(className)) return false;
    requests.emplace_back(className, request);
    return true;
  }
};

// Null when no back end is installed or when it is of another type. The functions below then do
// nothing or return a default.
FakeBackend* Fake() {
  platform::State& s = platform::GetState();
  return dynamic_cast<FakeBackend*>(s.backend.get());
}

template <typename T>
const T& OrEmpty(const T* value) {
  // The static gives callers a valid reference even without a fake. A reference into an installed
  // fake lasts only as long as that fake.
  static const T empty{};
  return value ? *value : empty;
}

}  // namespace

namespace PlatformFake {

// Each call makes a new object, so clock, queue and records start from their defaults.
void Install() { PlatformSetBackend(new FakeBackend()); }

void Uninstall() { PlatformSetBackend(nullptr); }

int64_t NowNs() {
  FakeBackend* f = Fake();
  return f ? f->now : 0;
}

void AdvanceMs(int64_t ms) {
  if (FakeBackend* f = Fake()) f->Advance(ms * 1000000);
}

void SetScreenSize(int width, int height) {
  if (FakeBackend* f = Fake()) f->screenWidth = width, f->screenHeight = height;
}

void SetShiftHeldAtStart(bool held) {
  if (FakeBackend* f = Fake()) f->shiftAtStart = held;
}

void SetCreateWindowFails(bool fails) {
  if (FakeBackend* f = Fake()) f->createFails = fails;
}

const std::vector<MessageBoxRecord>& MessageBoxes() {
  FakeBackend* f = Fake();
  return OrEmpty(f ? &f->boxes : nullptr);
}

void SetGammaSucceeds(bool succeeds) {
  if (FakeBackend* f = Fake()) f->gammaSucceeds = succeeds;
}

const std::vector<GammaCall>& GammaCalls() {
  FakeBackend* f = Fake();
  return OrEmpty(f ? &f->gammaCalls : nullptr);
}

void PushEvent(const PlatformEvent& event) {
  if (FakeBackend* f = Fake()) f->events.push_back(event);
}

// Like the other input helpers below, this only queues the event; the program sees it at its next
// Pump.
void Key(HWND hwnd, int vk, bool down, bool repeat, bool alt) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Key;
  e.hwnd = hwnd;
  e.vk = vk;
  e.down = down;
  e.repeat = repeat;
  e.alt = alt;
  PushEvent(e);
}

void Text(HWND hwnd, const std::u16string& text) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Text;
  e.hwnd = hwnd;
  e.text = text;
  PushEvent(e);
}

void MouseMove(HWND hwnd, int x, int y) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::MouseMove;
  e.hwnd = hwnd;
  e.x = x, e.y = y;
  PushEvent(e);
}

void MouseButton(HWND hwnd, int button, bool down, int x, int y) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::MouseButton;
  e.hwnd = hwnd;
  e.button = button;
  e.down = down;
  e.x = x, e.y = y;
  PushEvent(e);
}

void MouseWheel(HWND hwnd, int notches, int x, int y) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Wheel;
  e.hwnd = hwnd;
  e.wheel = notches;
  e.x = x, e.y = y;
  PushEvent(e);
}

void Close(HWND hwnd) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::Close;
  e.hwnd = hwnd;
  PushEvent(e);
}

void AddOtherProcessWindow(const std::u16string& className) {
  if (FakeBackend* f = Fake()) f->otherProcess.insert(className);
}

const std::vector<std::pair<std::u16string, std::string>>& RequestsToOtherProcess() {
  FakeBackend* f = Fake();
  return OrEmpty(f ? &f->requests : nullptr);
}

// The target is named by className, and hwnd keeps its default. Passing c_str() means the text
// ends at the first zero byte.
void RequestFromOtherProcess(const std::u16string& className, const std::string& request) {
  PlatformEvent e;
  e.kind = PlatformEvent::Kind::RemoteRequest;
  e.className = className;
  e.text = platform::Utf8ToUtf16(request.c_str());
  PushEvent(e);
}

// Returns a copy, which later calls do not update. It uses find, so asking about an unknown handle
// adds no record.
NativeWindowState Window(HWND hwnd) {
  FakeBackend* f = Fake();
  if (!f) return {};
  auto it = f->windows.find(hwnd);
  return it == f->windows.end() ? NativeWindowState() : it->second;
}

bool MouseCaptured() {
  FakeBackend* f = Fake();
  return f && f->captured;
}

bool CursorVisible() {
  FakeBackend* f = Fake();
  // Without a fake the cursor counts as visible, the same as the field's starting value.
  return !f || f->cursorVisible;
}

HWND CursorConfinedTo() {
  FakeBackend* f = Fake();
  return f ? f->confinedTo : nullptr;
}

const std::vector<DisplayModeRequest>& DisplayModeRequests() {
  FakeBackend* f = Fake();
  return OrEmpty(f ? &f->displayModes : nullptr);
}

void SetDisplayModeFails(bool fails) {
  if (FakeBackend* f = Fake()) f->displayModeFails = fails;
}

}  // namespace PlatformFake
