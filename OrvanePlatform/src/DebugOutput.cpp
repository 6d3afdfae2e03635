// The debugger sink of the log. No debugger listens here, so it stays silent unless a
// test or a tool installs a sink.
#include "OrvanePlatform/Win32.h"

namespace {
DebugOutputSink g_sink = nullptr;
}

void SetDebugOutputSink(DebugOutputSink sink) { g_sink = sink; }

void OutputDebugStringW(LPCWSTR text) {
  if (g_sink && text) g_sink(text);
}
