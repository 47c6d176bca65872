#include "render/window.h"

#include <SDL.h>

#include "gl.h"

#if defined(__SANITIZE_ADDRESS__) && defined(LC_DRI_DRIVER)
#include <dlfcn.h>
#endif

namespace render {
namespace {

// Under AddressSanitizer the software GL driver stays loaded until the process ends. Mesa
// unloads it with the last window, leaving a few of its one-time allocations behind, and
// LeakSanitizer can then neither name nor tell them from ours; loaded, they stay reachable.
void KeepDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__) && defined(LC_DRI_DRIVER)
  dlopen(LC_DRI_DRIVER, RTLD_NOW | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  auto fail = [&](const std::string& cause) {
    error = cause + "; run with --headless to play without a window";
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches, never also as a mouse
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const char* noDisplay = "no display (DISPLAY and WAYLAND_DISPLAY are unset; SDL_VIDEODRIVER=offscreen draws without one)";
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return fail(noDisplay);
  KeepDriverLoaded();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display (") + SDL_GetError() + ")");
  // With no display SDL falls back to its offscreen driver on its own; only a run that asks
  // for that driver by name gets it, so that a missing display is said, not hidden.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "offscreen" && !(asked && std::string(asked) == "offscreen")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(noDisplay);
  }
  // SDL counts its subsystems' users: each window's destructor gives its share back.
  std::unique_ptr<Window> w(new Window());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, config.width), std::max(1, config.height),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) return fail(std::string("cannot open a window with OpenGL (") + SDL_GetError() + ")");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
  if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0)
    return fail(std::string("the OpenGL context failed (") + SDL_GetError() + ")");
  if (epoxy_gl_version() < 33) return fail("the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                                           std::to_string(epoxy_gl_version() % 10) + ", not 3.3 core");
  SDL_GL_SetSwapInterval(0);  // pacing is ours; some drivers refuse, which is harmless
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::Driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

void Window::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
  width = std::max(1, width);
  height = std::max(1, height);
}

void Window::PointSize(int& width, int& height) const {
  SDL_GetWindowSize(window_, &width, &height);
  width = std::max(1, width);
  height = std::max(1, height);
}

void Window::Resize(int width, int height) { SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height)); }

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
  // Without a display the driver queues frames without limit unless each one is finished.
  if (Driver() == "offscreen") glFinish();
}

}  // namespace render
