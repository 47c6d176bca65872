/*
 * Opens an SDL window with an OpenGL 3.3 core context, feeds its events to the engine's input and
 * runs the frame loop. Open must succeed first, as the other methods use the window and context it
 * made. PollEvents then drains SDL's queue, showing each event to ImGui before turning it into
 * key, mouse or touch input. Positions reach the engine in drawable pixels with y counted upwards,
 * while SDL gives mouse positions in window points with y counted downwards. RunFrames knows
 * nothing of the window: its callback does the work and ends the loop.
 */
#include "render/window.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <chrono>

#include "gl.h"
#include "keys.h"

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

// A null member was not created yet, so the destructor can clean up after an Open that stopped
// halfway.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// Returns null with the cause in `error` on failure. The steps are ordered: hints before SDL's
// video starts, attributes before the window, the version check once a context is current.
std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  auto fail = [&](const std::string& cause) {
    error = cause + "; run with --headless to play without a window";
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches, never also as a mouse
  // Without this SDL catches SIGINT and SIGTERM and turns them into quit events.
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
    // Given back by hand, as no Window exists yet whose destructor would do it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(noDisplay);
  }
  // SDL counts its subsystems' users: each window's destructor gives its share back.
  std::unique_ptr<Window> w(new Window());
  // SDL reads these attributes when it creates the window and context, so setting them later would
  // not change either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  w->impl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, config.width), std::max(1, config.height),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // From here on a failure destroys `w`, whose destructor releases whatever was made and the video
  // subsystem.
  if (!w->impl_->window) return fail(std::string("cannot open a window with OpenGL (") + SDL_GetError() + ")");
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) return fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
  if (SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context) != 0)
    return fail(std::string("the OpenGL context failed (") + SDL_GetError() + ")");
  // Epoxy gives ten times the major version plus the minor: 3.3 is 33, and 21 is reported as 2.1.
  if (epoxy_gl_version() < 33) return fail("the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                                           std::to_string(epoxy_gl_version() % 10) + ", not 3.3 core");
  SDL_GL_SetSwapInterval(0);  // pacing is ours; some drivers refuse, which is harmless
  return w;
}

// The context goes before its window, and the video subsystem last, matching the one
// SDL_InitSubSystem in Open.
Window::~Window() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::Driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

void Window::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(impl_->window, &width, &height);
  width = std::max(1, width);
  height = std::max(1, height);
}

// At least 1 each way, because PollEvents divides by these sizes.
void Window::PointSize(int& width, int& height) const {
  SDL_GetWindowSize(impl_->window, &width, &height);
  width = std::max(1, width);
  height = std::max(1, height);
}

void Window::Resize(int width, int height) { SDL_SetWindowSize(impl_->window, std::max(1, width), std::max(1, height)); }

void Window::Swap() {
  SDL_GL_SwapWindow(impl_->window);
  // Without a display the driver queues frames without limit unless each one is finished.
  if (Driver() == "offscreen") glFinish();
}

// Open sets the swap interval to 0, so Swap is not asked to wait for the display.
bool Window::PacedByDisplay() const { return false; }

bool Window::KeepsFrameUntilSwap() const { return true; }

// Returns false once the window is asked to close, but still handles the rest of the queue.
bool Window::PollEvents(WindowEvents& to) {
  bool open = true;
  int pw = 1, ph = 1, dw = 1, dh = 1;
  PointSize(pw, ph);
  DrawableSize(dw, dh);
  auto toScreen = [&](float x, float y) {
    float sx = static_cast<float>(dw) / pw, sy = static_cast<float>(dh) / ph;
    // Takes the middle of the point, scales it and flips y. With 800 x 600 points on 1600 x 1200
    // pixels, (0, 0) becomes (1, 1199).
    return eng::Vec2((x + 0.5f) * sx, dh - (y + 0.5f) * sy);
  };
  PointerInput& pointers = to.pointers;
  eng::Input& input = to.input;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The context is checked first because GetIO needs one.
    bool overlayMouse = to.overlayVisible && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        // Releases that happen while another window has the focus may not arrive here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers.LiftAll();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // A held key sends repeated presses, which would flip the overlay again and again while F1
        // is down.
        if (e.key.repeat) break;
        if (down && e.key.keysym.sym == SDLK_F1) to.overlayVisible = !to.overlayVisible;
        if (!down && (e.key.keysym.sym == SDLK_LCTRL || e.key.keysym.sym == SDLK_RCTRL)) pointers.PinReleased();
        std::string name = KeyName(e.key.keysym.sym);
        if (!name.empty()) input.SetKey(name, down);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (overlayMouse) break;
        if (e.button.button == SDL_BUTTON_LEFT)
          pointers.MouseDown(toScreen(e.button.x, e.button.y), (SDL_GetModState() & KMOD_CTRL) != 0);
        else if (e.button.button == SDL_BUTTON_RIGHT) input.SetMouseButton(1, true);
        else if (e.button.button == SDL_BUTTON_MIDDLE) input.SetMouseButton(2, true);
        break;
      // Releases pass even when the overlay has the mouse, so a button pressed before that does
      // not stay down.
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) pointers.MouseUp(toScreen(e.button.x, e.button.y));
        else if (e.button.button == SDL_BUTTON_RIGHT) input.SetMouseButton(1, false);
        else if (e.button.button == SDL_BUTTON_MIDDLE) input.SetMouseButton(2, false);
        break;
      case SDL_MOUSEMOTION: pointers.MouseMove(toScreen(e.motion.x, e.motion.y)); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives touches as fractions of the window from its top: y = 0.25 on 1200 pixels
        // becomes 900.
        eng::Vec2 p(e.tfinger.x * dw, (1 - e.tfinger.y) * dh);
        if (e.type == SDL_FINGERDOWN) pointers.FingerDown(e.tfinger.fingerId, p);
        else if (e.type == SDL_FINGERMOTION) pointers.FingerMove(e.tfinger.fingerId, p);
        else pointers.FingerUp(e.tfinger.fingerId, p);
        break;
      }
      default: break;
    }
  }
  return open;
}

void Window::ImGuiInit() { ImGui_ImplSDL2_InitForOpenGL(impl_->window, impl_->context); }
void Window::ImGuiNewFrame() { ImGui_ImplSDL2_NewFrame(); }
void Window::ImGuiShutdown() { ImGui_ImplSDL2_Shutdown(); }

// Calls `frame` with the seconds since the previous call began, until it returns false. The first
// call has nothing to measure and gets 1/60. Later steps are not capped, so a two-second stall
// arrives as about 2.0.
void RunFrames(const std::function<bool(double)>& frame) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  double dt = 1.0 / 60.0;
  while (frame(dt)) {
    Clock::time_point now = Clock::now();
    dt = std::chrono::duration<double>(now - last).count();
    last = now;
  }
}

}  // namespace render
