#pragma once
// How the game's window opens: portrait 540 x 960 by default, resizable, optionally full screen.
// The program reads the command line's window options into one with TakeWindowOption.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WindowOptions {
  int width = 540;  ///< window size in screen points (before full screen)
  int height = 960;
  bool fullscreen = false;  ///< the desktop's size, no border
  bool resizable = true;
  bool vsync = true;    ///< ask the swap to wait for the display (frames are capped either way)
  bool hidden = false;  ///< never shown (tests and benchmarks drawing off screen)
  std::string title = "Ridgeline";

  /// First problem, e.g. "size: 0 x 960 is not a window size"; empty when sound.
  std::string Check() const;
};

/// What TakeWindowOption made of an argument.
enum class WindowOptionResult {
  NotMine,  ///< not a window option: the caller handles it
  Taken,    ///< read into the options (the index moved past any value)
  Bad,      ///< a window option with a bad value; `error` says what
};

/// Reads a window option at args[i]: "--fullscreen", "--size WxH" (or "--size=WxH"). On Taken,
/// `i` is left at the last argument used.
WindowOptionResult TakeWindowOption(const std::vector<std::string_view>& args, std::size_t& i,
                                    WindowOptions& options, std::string& error);

/// "540x960" (also "540X960") to a width and height from 1 to 16384; false when it is not one.
bool ParseWindowSize(std::string_view text, int& width, int& height);

}  // namespace engine
