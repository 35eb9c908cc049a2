#pragma once
// A linked GL shader program from the bodies of a vertex and a fragment shader. The version line
// is prepended to suit the context: "#version 300 es" (OpenGL ES 3.0, also the Android target) or
// "#version 330 core" on a desktop context. Engine internal: only the GL renderer includes it.
#include <epoxy/gl.h>

#include <string>

namespace engine::detail {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; on failure logs the GL's message under `name` and stays invalid.
  bool Build(const char* name, const char* vertexBody, const char* fragmentBody);
  bool valid() const { return program_ != 0; }
  GLuint id() const { return program_; }
  /// -1 when the program has no such active uniform.
  GLint Uniform(const char* name) const;
  void Use() const { glUseProgram(program_); }

  /// "#version ..." plus default precisions, for this context.
  static std::string Header();

 private:
  GLuint program_ = 0;
};

}  // namespace engine::detail
