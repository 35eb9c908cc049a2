#pragma once
// The framework's log: TarnDebug forwards to one of two logs chosen when the framework root is
// made. The development log writes every level to the engine's ordinary channel, told apart by
// colour and flag; the release log drops information and sends warnings and errors to the engine's
// warning and error channels.
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"

namespace TarnFramework::Core {

/// The text form of a logged message: strings as they are, numbers and bools as text, objects with
/// a ToString() through it, engine objects by name, anything else through operator<<.
std::string LogTextOf(const engine::Object* object);
template <class T>
std::string LogTextOf(const T& message) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(message));
  } else if constexpr (std::is_same_v<T, bool>) {
    return message ? "True" : "False";
  } else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    return LogTextOf(static_cast<const engine::Object*>(message));
  } else if constexpr (requires {
                         { message.ToString() } -> std::convertible_to<std::string>;
                       }) {
    return message.ToString();
  } else {
    std::ostringstream out;
    out << message;
    return out.str();
  }
}

/// A log the facade writes through.
class TarnBaseLog {
 public:
  virtual ~TarnBaseLog() = default;
  virtual void Info(std::string_view message) = 0;
  virtual void Warning(std::string_view message) = 0;
  virtual void Error(std::string_view message) = 0;
};

/// Development: every level to the engine's ordinary channel.
class TarnDebugLog final : public TarnBaseLog {
 public:
  void Info(std::string_view message) override;
  void Warning(std::string_view message) override;
  void Error(std::string_view message) override;
};

/// Release: information dropped; warnings and errors to their own engine channels.
class TarnReleaseLog final : public TarnBaseLog {
 public:
  void Info(std::string_view message) override;
  void Warning(std::string_view message) override;
  void Error(std::string_view message) override;
};

class TarnDebug {
 public:
  /// The log in use; set by Init when the framework root is made, cleared with the root.
  static TarnBaseLog* logInstance;

  /// Picks the development log when the root's isDev is set (or there is no root), else release.
  static void Init();
  /// "<color={_color}>[{flag}] : {message}</color>".
  static std::string Format(std::string_view flag, std::string_view message,
                            std::string_view _color = "#ffffff");
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static std::string
      Format(std::string_view flag, const T& message, std::string_view _color = "#ffffff") {
    return Format(flag, std::string_view(LogTextOf(message)), _color);
  }

  template <class T>
  static void Info(const T& message) {
    Log()->Info(LogTextOf(message));
  }
  template <class T>
  static void Warnning(const T& message) {
    Log()->Warning(LogTextOf(message));
  }
  template <class T>
  static void Error(const T& message) {
    Log()->Error(LogTextOf(message));
  }

 private:
  /// logInstance, or the development log while no root has set one up.
  static TarnBaseLog* Log();
};

}  // namespace TarnFramework::Core
