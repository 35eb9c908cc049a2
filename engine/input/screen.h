#pragma once
// Screen: the size of the drawing surface in pixels. Screen space everywhere in the engine
// (pointer positions, Camera::WorldToScreenPoint) is in pixels with the origin at the bottom-left
// corner and y pointing up. Headless runs use a configured size, 1080 x 1920 (portrait) unless
// set; the windowed game sets the window's size.
namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  /// Width in pixels.
  static int width() { return width_; }
  /// Height in pixels.
  static int height() { return height_; }
  /// Sets the size; values below 1 become 1.
  static void SetResolution(int width, int height);
  /// Back to 1080 x 1920 (tests restore it after changing it).
  static void ResetResolution() { SetResolution(kDefaultWidth, kDefaultHeight); }
  /// Dots per inch of the surface (headless: 0, unknown).
  static float dpi() { return dpi_; }
  static void SetDpi(float dpi) { dpi_ = dpi > 0.0f ? dpi : 0.0f; }

 private:
  static int width_;
  static int height_;
  static float dpi_;
};

}  // namespace engine
