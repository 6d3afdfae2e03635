// CLoadingPace: which steps of a load draw the loading screen. A load runs in steps (the
// world's bulk load, a level's models) and the world steps its progress bar after each; a
// frame after every step would cost more than most steps on a software renderer, so the
// frames are paced: the first step of a series draws at once (the player sees the loading
// screen), a step that fills the bar or ends the load draws (the player sees the bar full),
// and every other step draws only once the interval has passed since the last frame was
// drawn. Between two paced frames the load therefore always gets the whole interval. Nothing is
// saved.
#pragma once

#include "OrvaneUtils/Types.h"

class CLoadingPace {
 public:
  // The least time from the end of a drawn frame to the next paced one: about 30 frames a
  // second at most.
  static constexpr f64 kIntervalSeconds = 1.0 / 30.0;

  // A new series of steps: its first step draws.
  void Restart();
  // Whether the step made at now (seconds of any steady clock) draws; always: the step fills
  // the bar or ends the load. A clock that reads earlier than the last frame draws too, so that
  // a clock that was reset never stops the frames.
  bool Due(f64 now, bool always) const;
  // A frame was drawn; now: the time it was done.
  void Drawn(f64 now);

 private:
  bool m_bDrawn = false;  // a frame was drawn since the series started
  f64 m_fLastDrawn = 0.0;
};
