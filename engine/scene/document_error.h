#pragma once
// DocumentError: bad data in a scene or prefab document. Its message is complete (file, object,
// component, field and the problem); the loader logs it once and builds nothing.
#include <stdexcept>
#include <string>

namespace engine {

class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
