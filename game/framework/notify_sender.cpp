/*
 * Formats and compares senders by switching on kind_, which tells which of the other fields hold a
 * meaningful value.
 */
#include "game/framework/notify_sender.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/framework/tarn_debug.h"

namespace TarnFramework::Core {

std::string NotifySender::PlainTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence free as the deleter; on failure the raw type
  // name is used instead.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                           std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(type.name());
}

std::string NotifySender::ToString() const {
  switch (kind_) {
    case Kind::None:
      return "null";
    case Kind::Object:
      return LogTextOf(object_);
    case Kind::Position: {
      char text[96];
      // Two decimals each: 1, 2.5 and -3 print as "(1.00, 2.50, -3.00)".
      std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(position_.x),
                    static_cast<double>(position_.y), static_cast<double>(position_.z));
      return text;
    }
    case Kind::Plain:
      return text_(plain_);
  }
  return "null";
}

bool NotifySender::operator==(const NotifySender& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::None:
      return true;
    case Kind::Object:
      return object_ == o.object_;
    case Kind::Position:
      return position_ == o.position_;
    case Kind::Plain:
      // The address alone is not enough: a struct and its first member can share one, so the types
      // must match too.
      return plain_ == o.plain_ && *plainType_ == *o.plainType_;
  }
  return false;
}

}  // namespace TarnFramework::Core
