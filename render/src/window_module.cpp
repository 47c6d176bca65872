#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"
#include "fonts.h"
#include "gl.h"
#include "overlay.h"
#include "render/image.h"
#include "render/pointer_input.h"
#include "render/window.h"
#include "scene_draw.h"
#include "ui_draw.h"

namespace render {

// Everything that lives in the GL context: ImGui, the drawers, the frame's target.
class WindowView {
 public:
  WindowView(eng::Engine& engine, Window& window, const ViewOptions& options)
      : engine_(engine), window_(window), pointers_(engine.GetInput()), overlay_(engine) {
    overlay_.visible = options.overlay;
    overlayInShots_ = options.overlay;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    window.ImGuiInit();
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    fonts_.Init(options.fontFile, options.fontIndex);
    fonts_.InitIcons(options.iconFontFile);
    if (!fonts_.Chosen().file.empty()) eng::Log::Info("font: " + fonts_.Chosen().file + " face " + std::to_string(fonts_.Chosen().index));
    // The kept frame is read back only when something reads the screen: until the next
    // frame is drawn the target still holds it.
    // (The engine may drop its modules in any order: the reader checks the view is there.)
    eng::Graphics::Of(engine_).SetFrameReader([this, alive = std::weak_ptr<bool>(alive_)](eng::ScreenBuffer& screen) {
      if (alive.expired() || !drawn_) return;
      kept_->Read(pixels_);
      screen.Assign(kept_->Width(), kept_->Height(), pixels_.data());
    });
    renderScale_ = std::isfinite(options.renderScale) ? std::clamp(options.renderScale, 0.25f, 1.0f) : 1.0f;
    std::string error;
    sceneReady_ = scene_.Init(error);
    if (!sceneReady_) eng::Log::Error("window: the 3D shaders do not build, drawing the UI only: " + error);
  }

  ~WindowView() {
    ImGui_ImplOpenGL3_Shutdown();
    window_.ImGuiShutdown();
    ImGui::DestroyContext();
  }

  // The window's events as the engine's input; false once the window was closed.
  bool Events() {
    WindowEvents events{pointers_, engine_.GetInput(), overlay_.visible};
    bool open = window_.PollEvents(events);
    overlay_.visible = events.overlayVisible;
    return open;
  }

  // Shows the frame drawn straight into the window at the last Draw, if it still waits.
  void Present() {
    if (!presentPending_) return;
    presentPending_ = false;
    window_.Swap();
  }

  // Draws the frame and shows it; Render has presented the last one first. Where the window
  // keeps its back buffer until the swap, the frame is drawn straight into it and shown at
  // the next frame's Present, so that screen reads until then see it there (a full-size copy
  // a frame costs a software rasteriser a third of its budget); else (the page, or the
  // developer overlay kept out of the frame) it is drawn into the target, which keeps it,
  // copied into the window and shown at once.
  void Draw(const eng::FrameView& frame, double frameMs, double drawMs) {
    int w = 1, h = 1;
    window_.DrawableSize(w, h);
    // A minimised or 1 x 1 window still gets a frame; the engine keeps stepping either way.
    if (engine_.ScreenWidth() != w || engine_.ScreenHeight() != h) engine_.SetScreenSize(w, h);
    ui_.CollectGlyphs(frame, fonts_);
    overlay_.CollectGlyphs(fonts_);
    fonts_.Rebuild();
    bool direct = window_.KeepsFrameUntilSwap() && (overlayInShots_ || !overlay_.visible);
    if (direct) {
      windowTarget_.UseWindow(w, h);
    } else if (!target_.Ensure(w, h)) {
      eng::Log::Error("window: no frame buffer of " + std::to_string(w) + " x " + std::to_string(h));
      return;
    }
    Target& into = direct ? windowTarget_ : target_;
    into.Bind();
    if (sceneReady_ && renderScale_ < 1 && DrawSceneScaled(frame, into)) {
      into.Bind();
    } else if (sceneReady_) {
      scene_.Draw(engine_, frame, into);
    } else {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    ImGui_ImplOpenGL3_NewFrame();
    window_.ImGuiNewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    float toPoints = io.DisplayFramebufferScale.y > 0 ? 1.0f / io.DisplayFramebufferScale.y : 1.0f;
    ImDrawList* gameUi = ImGui::GetBackgroundDrawList();
    ui_.Draw(engine_, *gameUi, fonts_, scene_, static_cast<float>(h), toPoints);
    stats_ = {scene_.DrawCalls(), scene_.Triangles()};
    overlay_.Build(fonts_, frameMs, drawMs, stats_);
    ImGui::Render();

    // The game's UI goes into the kept frame; the overlay only onto the window, unless asked.
    ImDrawData* all = ImGui::GetDrawData();
    ImDrawData game = *all, rest = *all;
    std::vector<ImDrawList*> gameLists, restLists;
    for (int i = 0; i < all->CmdListsCount; ++i)
      (all->CmdLists[i] == gameUi || overlayInShots_ ? gameLists : restLists).push_back(all->CmdLists[i]);
    game.CmdLists = gameLists.data();
    game.CmdListsCount = static_cast<int>(gameLists.size());
    rest.CmdLists = restLists.data();
    rest.CmdListsCount = static_cast<int>(restLists.size());
    into.Bind();
    ImGui_ImplOpenGL3_RenderDrawData(&game);

    kept_ = &into;
    drawn_ = true;
    eng::Graphics::Of(engine_).FrameDrawn();
    if (direct) {
      presentPending_ = true;
      return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (rest.CmdListsCount) ImGui_ImplOpenGL3_RenderDrawData(&rest);
    window_.Swap();
  }

  bool Shot(const std::string& path, std::string& error) {
    if (!drawn_) {
      error = "cannot write the screenshot " + path + ": no frame has been drawn yet";
      return false;
    }
    kept_->Read(pixels_);
    return WritePng(path, Image::FromBottomUp(kept_->Width(), kept_->Height(), pixels_), error);
  }

  bool OverlayVisible() const { return overlay_.visible; }
  DrawStats Stats() const { return stats_; }
  float RenderScale() const { return renderScale_; }
  void SetOverlayVisible(bool v) { overlay_.visible = v; }

 private:
  // The 3D view drawn into its smaller target and scaled up into the frame; false (drawn at
  // full size instead) when the driver refuses that target.
  bool DrawSceneScaled(const eng::FrameView& frame, const Target& into) {
    int w = into.Width(), h = into.Height();
    int sw = std::max(1, static_cast<int>(std::lround(w * renderScale_)));
    int sh = std::max(1, static_cast<int>(std::lround(h * renderScale_)));
    if (!sceneTarget_.Ensure(sw, sh)) {
      if (!sceneTargetRefused_)
        eng::Log::Warning("window: the driver refused the 3D view's frame buffer (" + std::to_string(sw) + " x " +
                          std::to_string(sh) + "); drawing it at the window's size");
      sceneTargetRefused_ = true;
      return false;
    }
    sceneTargetRefused_ = false;
    sceneTarget_.Bind();
    scene_.Draw(engine_, frame, sceneTarget_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into.Framebuffer());
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  eng::Engine& engine_;
  Window& window_;
  PointerInput pointers_;
  Overlay overlay_;
  Fonts fonts_;
  SceneDraw scene_;
  UiDraw ui_;
  Target target_, sceneTarget_, windowTarget_;
  const Target* kept_ = &target_;  // where the last frame drawn is
  bool presentPending_ = false;
  float renderScale_ = 1;
  DrawStats stats_;
  bool sceneTargetRefused_ = false;
  std::vector<uint8_t> pixels_;
  bool sceneReady_ = false, overlayInShots_ = false, drawn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace {
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WindowModule::WindowModule(eng::Engine& engine, std::unique_ptr<Window> window, ViewOptions options)
    : engine_(engine), window_(std::move(window)), options_(std::move(options)) {
  view_ = std::make_unique<WindowView>(engine_, *window_, options_);
}

WindowModule::~WindowModule() { view_.reset(); }

void WindowModule::Render(const eng::FrameView& frame) {
  double start = Now();
  // The last frame, kept for screen reads until now, is shown first.
  view_->Present();
  if (!view_->Events() && !closeRequested_) {
    closeRequested_ = true;
    engine_.Quit();
  }
  double frameMs = lastFrameStart_ > 0 ? (start - lastFrameStart_) * 1000 : 0;
  lastFrameStart_ = start;
  // Bodies, machines and effects the player's camera sees take this frame's pose first.
  if (eng::Camera* camera = eng::ScreenCamera(frame)) eng::PoseVisible(frame, *camera);
  view_->Draw(frame, frameMs, lastDrawMs_);
  if (shotPending_ && engine_.FrameCount() >= shotFrame_) {
    shotPending_ = false;
    shotDone_ = true;
    if (!view_->Shot(shotPath_, shotError_)) shotError_ = shotError_.empty() ? "screenshot failed" : shotError_;
  }
  lastDrawMs_ = (Now() - start) * 1000;
  if (options_.pace && !shotPending_ && !window_->PacedByDisplay()) {
    double period = 1.0 / 60.0;
    nextFrameAt_ = std::max(nextFrameAt_ + period, Now());
    double wait = nextFrameAt_ - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
}

bool WindowModule::WriteScreenshot(const std::string& path, std::string& error) const { return view_->Shot(path, error); }

void WindowModule::ScreenshotAt(uint64_t frame, std::string path) {
  shotFrame_ = frame;
  shotPath_ = std::move(path);
  shotPending_ = true;
  shotDone_ = false;
  shotError_.clear();
}

bool WindowModule::OverlayVisible() const { return view_->OverlayVisible(); }
float WindowModule::RenderScale() const { return view_->RenderScale(); }
DrawStats WindowModule::LastDrawStats() const { return view_->Stats(); }
void WindowModule::SetOverlayVisible(bool visible) { view_->SetOverlayVisible(visible); }

}  // namespace render
