#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, and the engine module
// that draws the engine's scene tree into it once a frame.
//
// Each frame, in the engine's render step: the window's events become the engine's input
// (they arrive in the next frame, as injected input does), the window's size becomes the
// engine's screen size, the cameras draw the 3D scene, the UI tree is drawn over it in
// screen space, the frame is copied into the engine's screen buffer (so screen reads see
// it), and the developer overlay is drawn over the picture shown, never into the frame kept
// for screenshots unless asked.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"

struct SDL_Window;

namespace render {

struct WindowConfig {
  int width = 1280;
  int height = 720;
  std::string title = "Last Circle";
};

// The window and its GL context. Open gives null and names the cause in `error` (no display,
// no OpenGL 3.3 core, a context that failed); nothing else has happened then.
class Window {
 public:
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return window_; }
  void* Context() const { return context_; }
  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string Driver() const;
  // Drawable size in pixels, at least 1 x 1.
  void DrawableSize(int& width, int& height) const;
  // Window size in the units of its mouse events.
  void PointSize(int& width, int& height) const;
  void Resize(int width, int height);
  void Swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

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
};

class WindowView;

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
  void SetOverlayVisible(bool visible);
  Window& GetWindow() { return *window_; }
  // Milliseconds of CPU-side work of the last frame's drawing (without the pacing wait).
  double LastDrawMs() const { return lastDrawMs_; }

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
