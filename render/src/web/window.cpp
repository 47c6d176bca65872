// The page's window: the canvas "#canvas" with a WebGL 2 context, and the browser's events
// (touch, mouse, keyboard, focus, visibility) through emscripten's html5.h. The browser calls
// the event callbacks between frames; they queue what came, and PollEvents hands it over in
// the frame's render step, as the desktop's event loop does.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gl.h"
#include "render/window.h"

namespace render {
namespace {

constexpr const char* kCanvas = "#canvas";
// The drawable's longer side at most: a phone's screen at three device pixels a point would
// ask for a frame buffer far larger than the game needs to look sharp.
constexpr double kMaxDrawableSide = 1920;

// The engine's name of a key by the browser's KeyboardEvent.code, or empty.
std::string KeyName(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z') return code.substr(3);
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
    return "Alpha" + code.substr(5);
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && std::all_of(code.begin() + 1, code.end(), ::isdigit)) {
    int n = std::stoi(code.substr(1));
    if (n >= 1 && n <= 12) return code;
  }
  static const std::pair<const char*, const char*> kNamed[] = {
      {"Space", "Space"},           {"Enter", "Return"},         {"NumpadEnter", "Return"},
      {"Escape", "Escape"},         {"Tab", "Tab"},              {"Backspace", "Backspace"},
      {"ArrowLeft", "LeftArrow"},   {"ArrowRight", "RightArrow"}, {"ArrowUp", "UpArrow"},
      {"ArrowDown", "DownArrow"},   {"ShiftLeft", "LeftShift"},  {"ShiftRight", "RightShift"},
      {"ControlLeft", "LeftControl"}, {"ControlRight", "RightControl"}, {"AltLeft", "LeftAlt"},
      {"AltRight", "RightAlt"}};
  for (auto& [browser, engine] : kNamed)
    if (code == browser) return engine;
  return "";
}

struct Event {
  enum Kind { MouseDown, MouseUp, MouseMove, FingerDown, FingerMove, FingerUp, Key, Blur } kind;
  double x = 0, y = 0;  // CSS pixels from the canvas's top left
  int64_t id = 0;       // a finger's identifier, or a mouse button
  bool flag = false;    // the pin modifier (Ctrl) for a press; down for a key
  std::string key;
};

}  // namespace

struct Window::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::vector<Event> queue;
  bool ctrlDown = false;
  double lastImGuiTime = 0;
  // The mouse as the overlay sees it.
  double mouseX = -1, mouseY = -1;
  bool mouseLeft = false;
};

namespace {

Window::Impl& Of(void* data) { return *static_cast<Window::Impl*>(data); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  Event ev{};
  ev.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Event::MouseDown : type == EMSCRIPTEN_EVENT_MOUSEUP ? Event::MouseUp : Event::MouseMove;
  // The canvas fills the page from its top left corner, so the page's coordinates are its own.
  ev.x = static_cast<double>(e->clientX);
  ev.y = static_cast<double>(e->clientY);
  ev.id = e->button;
  ev.flag = e->ctrlKey;
  Of(data).queue.push_back(ev);
  return ev.kind != Event::MouseMove;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Event ev{};
    ev.kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? Event::FingerDown : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Event::FingerMove : Event::FingerUp;
    ev.x = static_cast<double>(t.targetX);
    ev.y = static_cast<double>(t.targetY);
    ev.id = t.identifier;
    Of(data).queue.push_back(ev);
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling or zooming
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  std::string name = KeyName(e->code);
  if (name.empty() || e->repeat) return !name.empty();
  Event ev{};
  ev.kind = Event::Key;
  ev.key = name;
  ev.flag = type == EMSCRIPTEN_EVENT_KEYDOWN;
  Of(data).queue.push_back(ev);
  // The browser keeps its own keys (F5, F11, F12); the game's do not scroll the page.
  return name[0] != 'F' || name == "F1";
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
  Event ev{};
  ev.kind = Event::Blur;
  Of(data).queue.push_back(ev);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  if (e->hidden) {
    Event ev{};
    ev.kind = Event::Blur;
    Of(data).queue.push_back(ev);
  }
  return EM_FALSE;
}

void CssSize(double& width, double& height) {
  if (emscripten_get_element_css_size(kCanvas, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width < 1 || height < 1)
    width = height = 1;
}

// Makes the canvas's pixels follow its size on the page (a rotation, a resize, a zoom).
void FollowPageSize() {
  double cw = 1, ch = 1;
  CssSize(cw, ch);
  double scale = std::max(1.0, emscripten_get_device_pixel_ratio());
  scale = std::min(scale, kMaxDrawableSide / std::max(cw, ch));
  int w = std::max(1, static_cast<int>(std::lround(cw * scale))), h = std::max(1, static_cast<int>(std::lround(ch * scale)));
  int now_w = 0, now_h = 0;
  emscripten_get_canvas_element_size(kCanvas, &now_w, &now_h);
  if (now_w != w || now_h != h) emscripten_set_canvas_element_size(kCanvas, w, h);
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  FollowPageSize();
  return EM_FALSE;
}

// The page's events go to `impl`'s queue; null: they stop coming.
void Listen(Window::Impl* impl) {
  void* data = impl;
  const bool on = impl != nullptr;
  emscripten_set_mousedown_callback(kCanvas, data, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_touchstart_callback(kCanvas, data, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(kCanvas, data, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(kCanvas, data, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(kCanvas, data, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnKey : nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnKey : nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnBlur : nullptr);
  emscripten_set_visibilitychange_callback(data, EM_FALSE, on ? OnVisibility : nullptr);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnResize : nullptr);
}

}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  // The frame is drawn offscreen and copied in, which a multisampled page buffer refuses.
  attrs.antialias = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  std::unique_ptr<Window> w(new Window());
  FollowPageSize();
  w->impl_->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (w->impl_->context <= 0) {
    error = "this browser cannot run WebGL 2";
    return nullptr;
  }
  if (emscripten_webgl_make_context_current(w->impl_->context) != EMSCRIPTEN_RESULT_SUCCESS) {
    error = "the WebGL 2 context failed";
    return nullptr;
  }
  Listen(w->impl_.get());
  (void)config;  // the page decides the canvas's size
  return w;
}

Window::~Window() {
  Listen(nullptr);
  if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
}

std::string Window::Driver() const { return "webgl2"; }

void Window::DrawableSize(int& width, int& height) const {
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  width = std::max(1, width);
  height = std::max(1, height);
}

void Window::PointSize(int& width, int& height) const {
  double w = 1, h = 1;
  CssSize(w, h);
  width = std::max(1, static_cast<int>(std::lround(w)));
  height = std::max(1, static_cast<int>(std::lround(h)));
}

// The page sets the canvas's size on the page; its pixels follow that.
void Window::Resize(int width, int height) {
  emscripten_set_canvas_element_size(kCanvas, std::max(1, width), std::max(1, height));
}

// The browser shows the frame when the frame's callback returns.
void Window::Swap() {}

bool Window::PacedByDisplay() const { return true; }

// The page shows the canvas once the frame's turn ends and then clears it.
bool Window::KeepsFrameUntilSwap() const { return false; }

bool Window::PollEvents(WindowEvents& to) {
  FollowPageSize();
  double pw = 1, ph = 1;
  CssSize(pw, ph);
  int dw = 1, dh = 1;
  DrawableSize(dw, dh);
  auto toScreen = [&](double x, double y) {
    double sx = dw / pw, sy = dh / ph;
    return eng::Vec2(static_cast<float>((x + 0.5) * sx), static_cast<float>(dh - (y + 0.5) * sy));
  };
  Impl& impl = *impl_;
  std::vector<Event> events;
  events.swap(impl.queue);
  for (const Event& e : events) {
    bool overlayMouse = to.overlayVisible && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
    switch (e.kind) {
      case Event::MouseDown:
        impl.mouseX = e.x, impl.mouseY = e.y;
        if (e.id == 0) impl.mouseLeft = true;
        if (overlayMouse) break;
        if (e.id == 0) to.pointers.MouseDown(toScreen(e.x, e.y), e.flag);
        else if (e.id == 2) to.input.SetMouseButton(1, true);
        else if (e.id == 1) to.input.SetMouseButton(2, true);
        break;
      case Event::MouseUp:
        impl.mouseX = e.x, impl.mouseY = e.y;
        if (e.id == 0) {
          impl.mouseLeft = false;
          to.pointers.MouseUp(toScreen(e.x, e.y));
        } else if (e.id == 2) to.input.SetMouseButton(1, false);
        else if (e.id == 1) to.input.SetMouseButton(2, false);
        break;
      case Event::MouseMove:
        impl.mouseX = e.x, impl.mouseY = e.y;
        to.pointers.MouseMove(toScreen(e.x, e.y));
        break;
      case Event::FingerDown: to.pointers.FingerDown(e.id, toScreen(e.x, e.y)); break;
      case Event::FingerMove: to.pointers.FingerMove(e.id, toScreen(e.x, e.y)); break;
      case Event::FingerUp: to.pointers.FingerUp(e.id, toScreen(e.x, e.y)); break;
      case Event::Key:
        if (e.flag && e.key == "F1") to.overlayVisible = !to.overlayVisible;
        if (!e.flag && (e.key == "LeftControl" || e.key == "RightControl")) to.pointers.PinReleased();
        to.input.SetKey(e.key, e.flag);
        break;
      case Event::Blur:
        impl.mouseLeft = false;
        to.pointers.LiftAll();
        break;
    }
  }
  return true;  // a page is closed by the browser, never from inside
}

void Window::ImGuiInit() {
  ImGuiIO& io = ImGui::GetIO();
  io.BackendPlatformName = "lastcircle_web";
  impl_->lastImGuiTime = emscripten_get_now();
}

void Window::ImGuiNewFrame() {
  ImGuiIO& io = ImGui::GetIO();
  int pw = 1, ph = 1, dw = 1, dh = 1;
  PointSize(pw, ph);
  DrawableSize(dw, dh);
  io.DisplaySize = ImVec2(static_cast<float>(pw), static_cast<float>(ph));
  io.DisplayFramebufferScale = ImVec2(static_cast<float>(dw) / pw, static_cast<float>(dh) / ph);
  double now = emscripten_get_now();
  io.DeltaTime = static_cast<float>(std::max(1e-4, (now - impl_->lastImGuiTime) / 1000));
  impl_->lastImGuiTime = now;
  io.MousePos = impl_->mouseX < 0 ? ImVec2(-FLT_MAX, -FLT_MAX)
                                  : ImVec2(static_cast<float>(impl_->mouseX), static_cast<float>(impl_->mouseY));
  io.MouseDown[0] = impl_->mouseLeft;
}

void Window::ImGuiShutdown() { ImGui::GetIO().BackendPlatformName = nullptr; }

namespace {

// Gives the browser its turn until it shows the next frame. The caller's stack is kept while
// it waits (the build's asyncify covers the callers up to main), so the game's loop reads as
// the desktop's and the objects on the stack below it stay alive.
EM_JS(void, lc_wait_for_display_frame, (), {
  Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});

}  // namespace

void RunFrames(const std::function<bool(double)>& frame) {
  double last = emscripten_get_now();
  double dt = 1.0 / 60.0;
  for (;;) {
    double began = emscripten_get_now();
    bool go = frame(dt);
    // The page hears of each frame drawn and what its step took (its start-time mark).
    EM_ASM({ if (Module.onFrameDrawn) Module.onFrameDrawn($0); }, emscripten_get_now() - began);
    if (!go) return;
    lc_wait_for_display_frame();
    double now = emscripten_get_now();
    // A page in the background gets no frames; the first after it is one step, not a jump.
    dt = std::min((now - last) / 1000, 0.25);
    last = now;
  }
}

}  // namespace render
