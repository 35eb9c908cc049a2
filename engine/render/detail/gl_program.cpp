/*
 * Turns a vertex and a fragment body into a linked program, with the header for the current
 * context put in front of both. Build compiles, links and only then replaces program_, so a failed
 * rebuild leaves an earlier program in place. Each failure is logged, and the GL objects made on
 * the way are deleted.
 */
#include "engine/render/detail/gl_program.h"

#include <vector>

#include "engine/core/log.h"

namespace engine::detail {

namespace {

// Returns 0 on failure; otherwise the caller owns the shader and must delete it.
GLuint Compile(const char* name, GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte, so log.data() is a valid, empty string when the driver reports
  // nothing.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  Log::Error(std::string("Renderer: shader '") + name + "' (" +
             (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

std::string GlProgram::Header() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  // GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so without
  // these lines the bodies would not compile.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

bool GlProgram::Build(const char* name, const char* vertexBody, const char* fragmentBody) {
  const std::string header = Header();
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, header + vertexBody);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, header + fragmentBody);
  // Checked after both compiles, so errors in both stages are logged in one run.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes with the program, so this suits both
  // link outcomes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Log::Error(std::string("Renderer: shader '") + name + "' does not link: " + log.data());
    glDeleteProgram(program);
    return false;
  }
  if (program_ != 0) glDeleteProgram(program_);
  program_ = program;
  return true;
}

GLint GlProgram::Uniform(const char* name) const {
  // Setting a uniform at -1 is silently ignored by GL, so callers can pass the result on
  // unchecked.
  return program_ != 0 ? glGetUniformLocation(program_, name) : -1;
}

}  // namespace engine::detail
