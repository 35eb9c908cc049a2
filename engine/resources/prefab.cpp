/*
 * Takes over a parsed document, throws unless it has exactly one root object, and copies the
 * root's name once for later calls.
 */
#include "engine/resources/prefab.h"

#include "engine/scene/document_error.h"

namespace engine {

Prefab::Prefab(SceneDocumentPtr doc) : document_(std::move(doc)), name_("GameObject") {
  if (document_->rootCount() != 1)
    throw DocumentError(document_->file() +
                        ": field 'objects': a prefab has exactly one root object, this one has " +
                        std::to_string(document_->rootCount()));
  const Json& root = document_->objects()[0];
  if (root.is_object()) {
    auto n = root.find("name");
    // A missing or non-string name keeps "GameObject".
    if (n != root.end() && n->is_string()) name_ = n->get<std::string>();
  }
}

}  // namespace engine
