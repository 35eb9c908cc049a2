/*
 * Builds a SceneDocument from text or from a ready Json, refusing a top level of the wrong shape.
 * Text is parsed with a callback that watches for repeated keys, and the parser's exceptions are
 * turned into DocumentError with the file name in front. Both ways in then pass CheckTopLevel
 * before the document is created. The entries inside 'objects' are not examined here.
 */
#include "engine/scene/scene_document.h"

#include <unordered_set>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/document_error.h"

namespace engine {

namespace {

// Line and column (1-based) of a byte offset, for parse errors.
void LineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
  line = 1;
  column = 1;
  const std::size_t end = offset < text.size() ? offset : text.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// nlohmann's message after its own "[json.exception...] parse error at line L, column C: " prefix.
std::string ParseProblem(const std::string& what) {
  const std::size_t column = what.find("column ");
  if (column != std::string::npos) {
    const std::size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  // A message without a column still starts with the bracketed exception id, so only that is cut
  // off.
  const std::size_t bracket = what.find("] ");
  return bracket != std::string::npos ? what.substr(bracket + 2) : what;
}

}  // namespace

// Only DocumentError becomes a log line and nullptr; other exceptions, such as std::bad_alloc,
// reach the caller.
SceneDocumentPtr SceneDocument::Parse(std::string_view text, std::string file, std::string path) {
  try {
    return ParseOrThrow(text, std::move(file), std::move(path));
  } catch (const DocumentError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

SceneDocumentPtr SceneDocument::ParseOrThrow(std::string_view text, std::string file, std::string path) {
  // A member written twice in one object is a mistake the plain parser would hide (the last one
  // wins), so keys are checked while parsing.
  std::vector<std::unordered_set<std::string>> keys;
  // Keeps the first repeated key. It is reported after the parse has ended, so a syntax error
  // takes precedence over it.
  std::string duplicate;
  Json::parser_callback_t check = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        // Each open object has its own set, so a key may recur at another depth: {"a": {"a": 1}}
        // passes, while {"a": 1, "a": 2} does not.
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
          duplicate = parsed.get<std::string>();
        break;
      default:
        break;
    }
    // Returning false would make the parser discard the value.
    return true;
  };
  Json json;
  try {
    json = Json::parse(text.begin(), text.end(), check);
  } catch (const Json::parse_error& e) {
    std::size_t line = 0;
    std::size_t column = 0;
    // e.byte is one past the offending character.
    LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
    throw DocumentError(file + ": bad JSON at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + ParseProblem(e.what()));
  } catch (const Json::out_of_range&) {
    // Thrown for a number beyond every number type (1e400): no position comes with it.
    throw DocumentError(file + ": bad JSON: a number is too large to read");
  } catch (const Json::exception& e) {
    throw DocumentError(file + ": bad JSON: " + ParseProblem(e.what()));
  }
  if (!duplicate.empty())
    throw DocumentError(file + ": member '" + duplicate + "' is written twice in one object");
  // Has to run before `json` and `file` are moved into the document.
  CheckTopLevel(json, file);
  return SceneDocumentPtr(new SceneDocument(std::move(json), std::move(file), std::move(path)));
}

// Repeated keys can only be caught while parsing text, so there is no such check here.
SceneDocumentPtr SceneDocument::FromJson(Json json, std::string file, std::string path) {
  CheckTopLevel(json, file);
  return SceneDocumentPtr(new SceneDocument(std::move(json), std::move(file), std::move(path)));
}

void SceneDocument::CheckTopLevel(const Json& json, const std::string& file) {
  if (!json.is_object())
    throw DocumentError(file + ": expected a document {\"format\": 1, \"objects\": [...]}");
  // Unknown members are looked for first, so a misspelt 'object' is reported by its own name and
  // not as a missing 'objects'.
  for (const auto& [key, value] : json.items()) {
    if (key != "format" && key != "objects")
      throw DocumentError(file + ": field '" + key +
                          "': unknown member (a document has 'format' and 'objects')");
  }
  auto format = json.find("format");
  if (format == json.end()) throw DocumentError(file + ": field 'format': missing (write \"format\": 1)");
  // The kind is tested before the value is fetched, as get would throw on a string. A format
  // written as 1.0 is stored as a float and refused.
  if (!format->is_number_integer() || format->get<std::int64_t>() != kFormat)
    throw DocumentError(file + ": field 'format': this engine reads format " + std::to_string(kFormat));
  auto objects = json.find("objects");
  if (objects == json.end() || !objects->is_array())
    throw DocumentError(file + ": field 'objects': expected an array of objects");
}

}  // namespace engine
