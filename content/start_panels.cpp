/*
 * Builds two separate canvas roots for the start scene: the consent panel and the channel test
 * panel. The consent panel hands its component just the panel's transform and leaves the widgets
 * below it to be found by name or position, while the test panel stores pointers to its pages,
 * texts and test buttons in GameMainSet. The test panel is marked to outlive scene loads, and its
 * leave button destroys the whole root.
 */
#include "canvas_layers.h"
#include "start_pages.h"
#include "tovik/GameMainSet.h"
#include "tovik/StartAll.h"

namespace content::start {

eng::SceneObject& BuildStartAllPanel(eng::Engine& e, bool inAdvise) {
  eng::SceneObject& root = e.CreateUIObject("StartAll");
  root.AddComponent<eng::Canvas>()->sortingOrder = layer::kFrameworkPages;
  auto* startAll = root.AddComponent<Tovik::ADParam::StartAll>();
  startAll->InAdvise = inAdvise;
  startAll->startAllData = Tovik::ADParam::AdParamScriptObject::Load(e.GetResources());

  eng::SceneObject& panel = Page(e, "StartAllPanel", root.GetTransform());
  panel.AddComponent<eng::Image>()->color = kPageColor;
  startAll->StartAllPanel = &panel.GetTransform();

  eng::SceneObject& advise = Page(e, "advise", panel.GetTransform());
  AddText(UiObject(e, "tip", advise.GetTransform(), {0, 100}, {1400, 400}),
          "健康游戏忠告\n抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。\n"
          "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。",
          32);
  AddText(UiObject(e, "company", advise.GetTransform(), {0, -300}, {1200, 50}), "");
  AddText(UiObject(e, "accession", advise.GetTransform(), {0, -360}, {1200, 50}), "");
  eng::SceneObject& age = UiObject(e, "age", advise.GetTransform(), {820, 400}, {120, 150});
  // Unlike the badges in BuildAdvicePage, these stay active, all three filling the same box;
  // showing a single rating means switching the others off.
  for (const char* rating : {"8", "12", "16"}) {
    eng::SceneObject& badge = Page(e, rating, age.GetTransform());
    badge.AddComponent<eng::Image>()->sprite = std::string("age") + rating;
    AddText(Page(e, "Text", badge.GetTransform()), std::string(rating) + "+");
  }

  eng::SceneObject& ys = Page(e, "YS", panel.GetTransform());
  // Viewport, Content and Text all stretch, so each takes the 1400 x 700 of Scroll View.
  eng::SceneObject& scroll = UiObject(e, "Scroll View", ys.GetTransform(), {0, 60}, {1400, 700});
  eng::SceneObject& viewport = Page(e, "Viewport", scroll.GetTransform());
  eng::SceneObject& content = Page(e, "Content", viewport.GetTransform());
  AddText(Page(e, "Text", content.GetTransform()),
          "隐私政策\nCOMPANY（以下简称“我们”）深知个人信息对您的重要性。我们仅为提供游戏服务、广告展示与防沉迷所必需，"
          "收集您的设备标识与网络信息，并依法保护其安全。点击“同意并继续”即表示您已阅读并同意COMPANY的隐私政策。");
  AddButton(e, "ysok", ys.GetTransform(), {-320, -420}, "同意并继续");
  AddButton(e, "ysno", ys.GetTransform(), {0, -420}, "不同意");
  AddButton(e, "ysknow", ys.GetTransform(), {320, -420}, "我知道了");
  return root;
}

eng::SceneObject& BuildTestPanel(eng::Engine& e) {
  eng::SceneObject& root = e.CreateUIObject("GameMainSet");
  root.AddComponent<eng::Canvas>()->sortingOrder = layer::kTestPanel;
  e.DontDestroyOnLoad(root);  // the start-up chain may change scenes beneath it
  auto* panel = root.AddComponent<GameMainSet>();

  eng::SceneObject& cube = e.CreateObject("cube", &root.GetTransform());
  cube.GetTransform().SetLocalPosition({0, 0, 5});
  panel->cube = &cube.GetTransform();

  eng::SceneObject& start = Page(e, "start", root.GetTransform());
  start.AddComponent<eng::Image>()->color = kPageColor;
  panel->start = &start;
  eng::Transform& st = start.GetTransform();
  panel->channel = &AddText(UiObject(e, "channel", st, {0, 380}, {800, 80}), "渠道", 48);
  eng::SceneObject& contact = UiObject(e, "contact", st, {0, 280}, {800, 60});
  panel->emil = &AddText(UiObject(e, "emil", contact.GetTransform(), {0, 0}, {800, 60}), "客服QQ：@Pararm1");
  panel->btn_start = &AddButton(e, "btn_start", st, {0, 0}, "开始测试");
  panel->btn_more = &AddButton(e, "btn_more", st, {-300, -200}, "更多游戏");
  panel->btn_yszc = &AddButton(e, "btn_yszc", st, {0, -200}, "隐私政策");
  eng::Button& leave = AddButton(e, "btn_leave", st, {300, -200}, "离开");
  // Destroy is deferred to the end of the frame, so the button whose listener runs here stays
  // whole until the call returns. The weak handle makes the listener do nothing once the root has
  // gone.
  eng::ObjectRef panelRef(&root);
  leave.onClick.AddPersistentListener([panelRef] {
    if (eng::SceneObject* p = panelRef.Get()) p->GetEngine().Destroy(*p);
  });

  eng::SceneObject& test = Page(e, "test", root.GetTransform());
  test.AddComponent<eng::Image>()->color = kPageColor;
  panel->test = &test;
  eng::Transform& tt = test.GetTransform();
  panel->video = &AddText(UiObject(e, "video", tt, {0, 420}, {800, 80}), "视频奖励数:0", 40);
  for (int i = 0; i < GameMainSet::ButtonCount; ++i) {
    // Four columns 400 apart, filled row by row downwards in steps of 180. For i = 5 the column is
    // 1 and the row is 5 / 4 = 1 by integer division, giving (-200, 20) and the name SDK6.
    eng::Vec2 at{-600.0f + static_cast<float>(i % 4) * 400.0f, 200.0f - static_cast<float>(i / 4) * 180.0f};
    std::string name = "SDK" + std::to_string(i + 1);
    panel->btns.emplace_back(&AddButton(e, name, tt, at, name));
  }
  eng::Button& back = AddButton(e, "btn_return", tt, {0, -420}, "返回");
  eng::Ref<GameMainSet> self(panel);
  back.onClick.AddPersistentListener([self] {
    if (auto* g = self.Get()) g->OnClickBtnReturn();
  });
  // Both pages cover the root, so one is meant to show at a time: the panel opens on start with
  // test hidden.
  test.SetActive(false);
  return root;
}

}  // namespace content::start
