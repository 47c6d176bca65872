#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <chrono>
#include <thread>

#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"
#include "fonts.h"
#include "gl.h"
#include "keys.h"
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
    ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    fonts_.Init(options.fontFile, options.fontIndex);
    if (!fonts_.Chosen().file.empty()) eng::Log::Info("font: " + fonts_.Chosen().file + " face " + std::to_string(fonts_.Chosen().index));
    std::string error;
    sceneReady_ = scene_.Init(error);
    if (!sceneReady_) eng::Log::Error("window: the 3D shaders do not build, drawing the UI only: " + error);
  }

  ~WindowView() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }

  // The window's events as the engine's input; false once the window was closed.
  bool Events() {
    bool open = true;
    int pw = 1, ph = 1, dw = 1, dh = 1;
    window_.PointSize(pw, ph);
    window_.DrawableSize(dw, dh);
    auto toScreen = [&](float x, float y) {
      float sx = static_cast<float>(dw) / pw, sy = static_cast<float>(dh) / ph;
      return eng::Vec2((x + 0.5f) * sx, dh - (y + 0.5f) * sy);
    };
    eng::Input& input = engine_.GetInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      bool overlayMouse = overlay_.visible && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
      switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers_.LiftAll();
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          bool down = e.type == SDL_KEYDOWN;
          if (e.key.repeat) break;
          if (down && e.key.keysym.sym == SDLK_F1) overlay_.visible = !overlay_.visible;
          if (!down && (e.key.keysym.sym == SDLK_LCTRL || e.key.keysym.sym == SDLK_RCTRL)) pointers_.PinReleased();
          std::string name = KeyName(e.key.keysym.sym);
          if (!name.empty()) input.SetKey(name, down);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
          if (overlayMouse) break;
          if (e.button.button == SDL_BUTTON_LEFT)
            pointers_.MouseDown(toScreen(e.button.x, e.button.y), (SDL_GetModState() & KMOD_CTRL) != 0);
          else if (e.button.button == SDL_BUTTON_RIGHT) input.SetMouseButton(1, true);
          else if (e.button.button == SDL_BUTTON_MIDDLE) input.SetMouseButton(2, true);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) pointers_.MouseUp(toScreen(e.button.x, e.button.y));
          else if (e.button.button == SDL_BUTTON_RIGHT) input.SetMouseButton(1, false);
          else if (e.button.button == SDL_BUTTON_MIDDLE) input.SetMouseButton(2, false);
          break;
        case SDL_MOUSEMOTION: pointers_.MouseMove(toScreen(e.motion.x, e.motion.y)); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          eng::Vec2 p(e.tfinger.x * dw, (1 - e.tfinger.y) * dh);
          if (e.type == SDL_FINGERDOWN) pointers_.FingerDown(e.tfinger.fingerId, p);
          else if (e.type == SDL_FINGERMOTION) pointers_.FingerMove(e.tfinger.fingerId, p);
          else pointers_.FingerUp(e.tfinger.fingerId, p);
          break;
        }
        default: break;
      }
    }
    return open;
  }

  // Draws the frame into the target, keeps its pixels, and shows it.
  void Draw(const eng::FrameView& frame, double frameMs, double drawMs) {
    int w = 1, h = 1;
    window_.DrawableSize(w, h);
    // A minimised or 1 x 1 window still gets a frame; the engine keeps stepping either way.
    if (engine_.ScreenWidth() != w || engine_.ScreenHeight() != h) engine_.SetScreenSize(w, h);
    ui_.CollectGlyphs(frame, fonts_);
    overlay_.CollectGlyphs(fonts_);
    fonts_.Rebuild();
    if (!target_.Ensure(w, h)) {
      eng::Log::Error("window: no frame buffer of " + std::to_string(w) + " x " + std::to_string(h));
      return;
    }
    target_.Bind();
    if (sceneReady_) scene_.Draw(engine_, frame, target_);
    else {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    float toPoints = io.DisplayFramebufferScale.y > 0 ? 1.0f / io.DisplayFramebufferScale.y : 1.0f;
    ImDrawList* gameUi = ImGui::GetBackgroundDrawList();
    ui_.Draw(engine_, *gameUi, fonts_, scene_, static_cast<float>(h), toPoints);
    overlay_.Build(fonts_, frameMs, drawMs, scene_.DrawCalls());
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
    target_.Bind();
    ImGui_ImplOpenGL3_RenderDrawData(&game);

    target_.Read(pixels_);
    eng::Graphics::Of(engine_).Screen().Assign(w, h, pixels_.data());

    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (rest.CmdListsCount) ImGui_ImplOpenGL3_RenderDrawData(&rest);
    window_.Swap();
    drawn_ = true;
  }

  bool Shot(const std::string& path, std::string& error) const {
    if (!drawn_) {
      error = "cannot write the screenshot " + path + ": no frame has been drawn yet";
      return false;
    }
    return WritePng(path, Image::FromBottomUp(target_.Width(), target_.Height(), pixels_), error);
  }

  bool OverlayVisible() const { return overlay_.visible; }
  void SetOverlayVisible(bool v) { overlay_.visible = v; }

 private:
  eng::Engine& engine_;
  Window& window_;
  PointerInput pointers_;
  Overlay overlay_;
  Fonts fonts_;
  SceneDraw scene_;
  UiDraw ui_;
  Target target_;
  std::vector<uint8_t> pixels_;
  bool sceneReady_ = false, overlayInShots_ = false, drawn_ = false;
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
  if (options_.pace && !shotPending_) {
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
void WindowModule::SetOverlayVisible(bool visible) { view_->SetOverlayVisible(visible); }

}  // namespace render
