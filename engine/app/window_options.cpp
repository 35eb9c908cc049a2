/*
 * Checks window sizes and reads the window's command-line options. TakeWindowOption finds the
 * value, ParseWindowSize splits it at the x and Side reads each half. Results are stored only
 * after the whole value has passed, so a bad option leaves the options and the index unchanged.
 */
#include "engine/app/window_options.h"

#include <charconv>

namespace engine {

namespace {
constexpr int kMaxSide = 16384;

bool Side(std::string_view text, int& out) {
  // Five characters are enough for the largest side, 16384.
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing must reach the end of the text, so "540p" fails; "0" and "-5" parse but fall below 1.
  if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kMaxSide) return false;
  out = v;
  return true;
}
}  // namespace

std::string WindowOptions::Check() const {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return "size: " + std::to_string(width) + " x " + std::to_string(height) + " is not a window size";
  return {};
}

bool ParseWindowSize(std::string_view text, int& width, int& height) {
  // Splits at the first x: "540x960x2" leaves "960x2" for the height, which Side refuses.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!Side(text.substr(0, x), w) || !Side(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

WindowOptionResult TakeWindowOption(const std::vector<std::string_view>& args, std::size_t& i,
                                    WindowOptions& options, std::string& error) {
  if (i >= args.size()) return WindowOptionResult::NotMine;
  const std::string_view a = args[i];
  if (a == "--fullscreen") {
    options.fullscreen = true;
    return WindowOptionResult::Taken;
  }
  std::string_view value;
  if (a == "--size") {
    if (i + 1 >= args.size()) {
      error = "--size needs a value such as 540x960";
      return WindowOptionResult::Bad;
    }
    value = args[i + 1];
  } else if (a.starts_with("--size=")) {
    // 7 is the length of "--size=".
    value = a.substr(7);
  } else {
    return WindowOptionResult::NotMine;
  }
  int w = 0, h = 0;
  if (!ParseWindowSize(value, w, h)) {
    error = "--size takes WIDTHxHEIGHT in pixels (1 to 16384 each), such as 540x960; got '" +
            std::string(value) + "'";
    return WindowOptionResult::Bad;
  }
  options.width = w;
  options.height = h;
  // Only the two-argument form steps on to its value.
  if (a == "--size") ++i;
  return WindowOptionResult::Taken;
}

}  // namespace engine
