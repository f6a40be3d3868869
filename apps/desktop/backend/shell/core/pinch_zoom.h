// A touchpad pinch as zoom steps for the page. The web view would magnify
// the whole page on a pinch; the page zooms its documents itself, so the
// shell takes the pinch and hands it on as Ctrl+wheel notches, one per step.
#pragma once

namespace tavorin::shell {

// The pinch grew past this ratio since the last step: one step in.
inline constexpr double kPinchInRatio = 1.2;
// The pinch shrank below this ratio since the last step: one step out.
inline constexpr double kPinchOutRatio = 0.83;

// Follows one pinch: `scale` is the gesture's scale since it began (1 at
// the start). Answers +1 (zoom in), -1 (zoom out) or 0, and moves the
// reference to the current scale after a step.
class PinchSteps {
 public:
  void begin() { reference_ = 1.0; }
  int update(double scale);

 private:
  double reference_ = 1.0;
};

}  // namespace tavorin::shell
