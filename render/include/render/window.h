#pragma once
// The window, and the engine module that draws the engine's scene tree into it once a frame.
// The platform layer is chosen at build time: on the desktop an SDL2 window with an OpenGL
// 3.3 core context (src/sdl/), on the page a canvas with a WebGL 2 context and the browser's
// events (src/web/). Both draw through the same code, which keeps to what GL 3.3 core and
// OpenGL ES 3.0 have in common.
//
// Each frame, in the engine's render step: the window's events become the engine's input
// (they arrive in the next frame, as injected input does), the window's size becomes the
// engine's screen size, the cameras draw the 3D scene, the UI tree is drawn over it in
// screen space, and the frame is kept where screen reads find it until the next frame's
// (on the desktop the window's back buffer, shown at the start of the next frame; on the
// page a frame buffer of its own, copied to the canvas); the developer overlay is drawn
// over the picture shown, never into the frame kept for screenshots unless asked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "render/pointer_input.h"

namespace render {

struct WindowConfig {
  int width = 1280;
  int height = 720;
  std::string title = "Last Circle";
};

// Where a window's events go: pointers become the engine's touches, keys and the mouse's
// other buttons its input.
struct WindowEvents {
  PointerInput& pointers;
  eng::Input& input;
  // Whether the developer overlay shows: its key (F1) flips it, and while it shows it keeps
  // the presses it wants.
  bool overlayVisible = false;
};

// The window and its GL context. Open gives null and names the cause in `error` (no display,
// no OpenGL 3.3 core or WebGL 2, a context that failed); nothing else has happened then.
class Window {
 public:
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The video driver in use ("x11", "wayland", "offscreen", ... on the desktop; "webgl2").
  std::string Driver() const;
  // Drawable size in pixels, at least 1 x 1.
  void DrawableSize(int& width, int& height) const;
  // Window size in the units of its mouse events.
  void PointSize(int& width, int& height) const;
  void Resize(int width, int height);
  void Swap();
  // Whether the display sets the frames' pace (the browser's), so the view never waits itself.
  bool PacedByDisplay() const;
  // Whether what is drawn into the window stays there, readable, until the next Swap (the
  // desktop's back buffer; not the page's canvas, which is cleared once shown).
  bool KeepsFrameUntilSwap() const;

  // Hands the events that came since the last call to `to`; false once the window was closed.
  bool PollEvents(WindowEvents& to);
  // ImGui's platform side (display size, time, and the overlay's own input): after the ImGui
  // context is made, before each ImGui frame, and before the context goes.
  void ImGuiInit();
  void ImGuiNewFrame();
  void ImGuiShutdown();

  struct Impl;

 private:
  Window();
  std::unique_ptr<Impl> impl_;
};

// Calls `frame` once a displayed frame with the seconds since the previous call (1/60 at
// first) until it returns false. On the page it gives the browser its turn between frames.
void RunFrames(const std::function<bool(double)>& frame);

struct ViewOptions {
  // The face for the UI's texts: a font file (.ttf, .ttc, .otf) and its face index. Empty:
  // the system's best face for Simplified Chinese. A missing file falls back to that, with
  // a warning.
  std::string fontFile;
  int fontIndex = 0;
  // Wait for the next 1/60 s after each frame (the window); off: as fast as possible.
  bool pace = true;
  // Show the developer overlay from the start; it is then drawn into screenshots too.
  bool overlay = false;
  // The icon face for the texts that carry an icon (Material Design Icons from Debian's
  // fonts-materialdesignicons-webfont). A missing file: a warning, and those texts show their
  // words.
  std::string iconFontFile = "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
  // The 3D view's size against the window's, each way (0.25 to 1), scaled up to fill it; the
  // UI is always drawn at the window's full size.
  float renderScale = 1;
};

class WindowView;

// What the last frame's 3D view cost the GL: draw calls and the triangles of the meshes drawn
// (shadow maps included).
struct DrawStats {
  int drawCalls = 0;
  long long triangles = 0;
};

// The engine module that draws into the window.
class WindowModule : public eng::EngineModule {
 public:
  WindowModule(eng::Engine& engine, std::unique_ptr<Window> window, ViewOptions options = {});
  ~WindowModule() override;
  void Render(const eng::FrameView& view) override;

  // Writes the last drawn frame as a PNG. False with `error` when nothing was drawn yet or
  // the file cannot be written.
  bool WriteScreenshot(const std::string& path, std::string& error) const;
  // Writes a screenshot of frame `frame` (engine frame count) when it is drawn.
  void ScreenshotAt(uint64_t frame, std::string path);
  // Whether a screenshot asked for with ScreenshotAt has been written, and its error if any.
  bool ScreenshotDone() const { return shotDone_; }
  const std::string& ScreenshotError() const { return shotError_; }

  // The window was closed.
  bool CloseRequested() const { return closeRequested_; }
  bool OverlayVisible() const;
  // The 3D view's size against the window's, as chosen when the window opened.
  float RenderScale() const;
  void SetOverlayVisible(bool visible);
  Window& GetWindow() { return *window_; }
  // Milliseconds of CPU-side work of the last frame's drawing (without the pacing wait).
  double LastDrawMs() const { return lastDrawMs_; }
  DrawStats LastDrawStats() const;

 private:
  eng::Engine& engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<WindowView> view_;
  ViewOptions options_;
  uint64_t shotFrame_ = 0;
  std::string shotPath_, shotError_;
  bool shotPending_ = false, shotDone_ = false;
  bool closeRequested_ = false;
  double lastDrawMs_ = 0;
  double nextFrameAt_ = 0;
  double lastFrameStart_ = 0;
};

}  // namespace render
