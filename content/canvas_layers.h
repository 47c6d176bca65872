#pragma once
// The one layering of the game's interface. Every canvas the content builds takes its
// sortingOrder from here, and the engine draws and hit-tests by that order alone
// (eng::GraphicsInDrawOrder), so whatever is drawn over a widget also takes its taps.
//
// Lowest first:
//   scene interface   each scene's own canvases: the player's sticks, look area and
//                     buttons, the armory screen, the QA touch scene
//   scene overlay     a scene's buttons and read-outs that stay over its control areas: the
//                     match's pause button, counters and minimap over the look area
//   shell screens     the screen container that survives scene loads: title, main menu,
//                     loading, pause and result screens
//   prompts           prompt windows, over any screen
//   framework advice  the framework's health-advice page of the start-up; under the test
//                     panel, so the panel can be used while the start-up runs
//   test panel        the channel test panel, over the whole game
//   framework pages   the framework's own pages: consent and privacy (the consent panel),
//                     the user protocol and the HUAWEI login, over everything
//
// A new canvas picks the layer it belongs to; two canvases of one layer stack in hierarchy
// order (the later root on top). A page that must sit on another layer than its parent
// canvas gets its own nested canvas with overrideSorting.
namespace content::layer {

constexpr int kSceneInterface = 0;
constexpr int kSceneOverlay = 50;
constexpr int kShellScreens = 100;
constexpr int kPrompts = 200;
constexpr int kFrameworkAdvice = 300;
constexpr int kTestPanel = 400;
constexpr int kFrameworkPages = 500;

}  // namespace content::layer
