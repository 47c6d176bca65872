/*
 * Builds the UI trees of the start scene's framework root and its advert service in code. Small
 * helpers create, place and label widgets; the page builders use them and store pointers to the
 * pieces in the one UIComponent that BuildFrameworkRoot adds, so that component has to exist
 * before the pages are built. The advice and policy pages take their channel entries from the same
 * table. Channel variants start inactive, and clicks on the agree and refuse buttons go back to
 * UIComponent through a weak handle.
 */
#include "start_pages.h"

#include "canvas_layers.h"
#include "tovik/ADSDK.h"
#include "tovik/Admanager.h"
#include "tovik/CommonSDKComponent.h"
#include "tovik/GameEntry.h"
#include "tovik/SceneComponent.h"
#include "tovik/UIComponent.h"

namespace content::start {

eng::SceneObject& UiObject(eng::Engine& e, const std::string& name, eng::Transform& parent, eng::Vec2 position,
                           eng::Vec2 size) {
  eng::SceneObject& o = e.CreateUIObject(name, &parent);
  auto& rt = static_cast<eng::RectTransform&>(o.GetTransform());
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(position);
  return o;
}

// Takes no size or position, since the stretched rectangle follows the parent: the "Text" page of
// a default button gets its 240 x 80 face.
eng::SceneObject& Page(eng::Engine& e, const std::string& name, eng::Transform& parent) {
  eng::SceneObject& o = e.CreateUIObject(name, &parent);
  static_cast<eng::RectTransform&>(o.GetTransform()).Stretch();
  return o;
}

eng::Text& AddText(eng::SceneObject& o, const std::string& text, int fontSize) {
  auto* t = o.AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->raycastTarget = false;  // labels never take a tap from the widget under them
  return *t;
}

eng::Button& AddButton(eng::Engine& e, const std::string& name, eng::Transform& parent, eng::Vec2 position,
                       const std::string& label, eng::Vec2 size) {
  eng::SceneObject& o = UiObject(e, name, parent, position, size);
  o.AddComponent<eng::Image>()->color = kButtonColor;
  auto* button = o.AddComponent<eng::Button>();
  AddText(Page(e, "Text", o.GetTransform()), label);
  return *button;
}

namespace {
const char* kAdvice =
    "健康游戏忠告\n抵制不良游戏，拒绝盗版游戏。\n注意自我保护，谨防受骗上当。\n适度游戏益脑，沉迷游戏伤身。\n"
    "合理安排时间，享受健康生活。";

const char* kProtocol =
    "用户协议与隐私政策\n欢迎使用本游戏。本游戏由@Pararm1提供。在使用本游戏前，请您仔细阅读并充分理解本协议的全部内容，"
    "特别是免除或者限制责任的条款、个人信息的收集与使用规则。我们仅在为您提供服务所必需的范围内收集设备信息，"
    "不会向第三方出售您的个人信息。未满十八周岁的用户请在监护人陪同下阅读本协议。\n"
    "如您对本协议有任何疑问，请联系客服QQ：@Pararm2。";

// One channel's entries: image is both the object name and the sprite name on the advice page,
// protocol names the channel's policy page, and name is display text put into that policy.
struct ChannelPage {
  const char* image;
  const char* protocol;
  const char* name;
};
// Row order fixes child positions. On the advice page the pictures follow the three text variants,
// so oppoImage is child 3 and xiaomiImage child 7; under rt_content the policies follow
// text_protocol as children 1 to 5. A row inserted in the middle shifts those after it.
const ChannelPage kChannels[] = {{"oppoImage", "oppopro", "OPPO"},
                                 {"vivoImage", "vivopro", "vivo"},
                                 {"hwImage", "huaweipro", "华为"},
                                 {"ohayooImage", "ohayoopro", "Ohayoo"},
                                 {"xiaomiImage", "xiaomipro", "小米"}};

void BuildAdvicePage(eng::Engine& e, eng::Transform& canvas, Tovik::UIComponent& ui) {
  eng::SceneObject& advise = Page(e, "pag_Advise", canvas);
  advise.AddComponent<eng::Image>()->color = eng::Color::Black();
  // A nested canvas with overrideSorting gives this page its own order, kFrameworkAdvice, in place
  // of the kFrameworkPages order of the canvas above it.
  auto* adviceLayer = advise.AddComponent<eng::Canvas>();
  adviceLayer->overrideSorting = true;
  adviceLayer->sortingOrder = layer::kFrameworkAdvice;
  ui.pag_Advise = &advise;
  eng::Transform& at = advise.GetTransform();
  // Children 0, 1 and 2: the default, VIVO and HUAWEI variants.
  AddText(Page(e, "advise_default", at), kAdvice, 32);
  eng::SceneObject& vivo = Page(e, "advise_vivo", at);
  AddText(vivo, std::string(kAdvice) + "\nvivo游戏中心 温馨提示", 32);
  vivo.SetActive(false);
  eng::SceneObject& hw = Page(e, "advise_hw", at);
  AddText(hw, std::string(kAdvice) + "\n华为游戏中心 温馨提示", 32);
  hw.SetActive(false);
  for (const ChannelPage& c : kChannels) {
    eng::SceneObject& image = UiObject(e, c.image, at, {0, 380}, {320, 120});
    image.AddComponent<eng::Image>()->sprite = c.image;
    image.SetActive(false);
  }
  eng::SceneObject& comp = UiObject(e, "adviseComp", at, {0, -300}, {1200, 50});
  AddText(comp, "");
  ui.adviseComp = &comp.GetTransform();
  // As a child of adviseComp it moves and hides with it; the offset of -60 puts it at -360 from
  // the page's centre.
  AddText(UiObject(e, "adviseNUM", comp.GetTransform(), {0, -60}, {1200, 50}), "");
  eng::SceneObject& age = UiObject(e, "age", at, {820, 400}, {120, 150});
  ui.age = &age.GetTransform();
  // The three badges fill the same box and start hidden, so one has to be switched on to show a
  // rating. The rating names the object and also builds the sprite name: "12" gives "age12".
  for (const char* rating : {"8", "12", "16"}) {
    eng::SceneObject& badge = Page(e, rating, age.GetTransform());
    badge.AddComponent<eng::Image>()->sprite = std::string("age") + rating;
    AddText(Page(e, "Text", badge.GetTransform()), std::string(rating) + "+");
    badge.SetActive(false);
  }
}

void BuildProtocolPage(eng::Engine& e, eng::Transform& canvas, Tovik::UIComponent& ui) {
  eng::SceneObject& protocol = Page(e, "pag_Protocol", canvas);
  protocol.AddComponent<eng::Image>()->color = kPageColor;
  ui.pag_Protocol = &protocol;
  eng::Transform& pt = protocol.GetTransform();
  eng::SceneObject& mask = UiObject(e, "rt_mask", pt, {0, 40}, {1600, 800});
  ui.rt_mask = static_cast<eng::RectTransform*>(&mask.GetTransform());
  eng::SceneObject& content = UiObject(e, "rt_content", mask.GetTransform(), {0, 0}, {1600, 1600});
  ui.rt_content = static_cast<eng::RectTransform*>(&content.GetTransform());
  eng::SceneObject& generic = Page(e, "text_protocol", content.GetTransform());
  ui.text_protocol = &AddText(generic, kProtocol);
  for (const ChannelPage& c : kChannels) {
    eng::SceneObject& page = Page(e, c.protocol, content.GetTransform());
    AddText(page, std::string(c.name) + "渠道用户协议与隐私政策\n" +
                      "本游戏在" + c.name + "平台发行，帐号、支付与广告服务由" + c.name +
                      "平台提供，相关个人信息的处理同时适用该平台的隐私政策。");
    page.SetActive(false);
  }
  // The two choices share a row object, so pag_btn can show or hide them together. btn_close hangs
  // on the page itself and is unaffected by that.
  eng::SceneObject& row = UiObject(e, "pag_btn", pt, {0, -440}, {800, 100});
  ui.pag_btn = &row;
  ui.btn_ok = &AddButton(e, "btn_ok", row.GetTransform(), {-200, 0}, "同意");
  ui.btn_no = &AddButton(e, "btn_no", row.GetTransform(), {200, 0}, "拒绝");
  eng::Button& close = AddButton(e, "btn_close", pt, {860, 460}, "关闭", {120, 80});
  close.Object().SetActive(false);
  ui.btn_close = &close;

  // The listeners hold a weak handle instead of the reference ui: once the component is destroyed,
  // Get gives null and a click does nothing, where a captured reference would dangle.
  eng::Ref<Tovik::UIComponent> self(&ui);
  ui.btn_ok->onClick.AddPersistentListener([self] {
    if (auto* u = self.Get()) u->OnClickBtnOK();
  });
  ui.btn_no->onClick.AddPersistentListener([self] {
    if (auto* u = self.Get()) u->OnClickBtnNO();
  });
}

void BuildLoginPage(eng::Engine& e, eng::Transform& canvas, Tovik::UIComponent& ui) {
  eng::SceneObject& login = Page(e, "pag_hwlogin", canvas);
  login.AddComponent<eng::Image>()->color = kPageColor;
  AddText(UiObject(e, "Tip", login.GetTransform(), {0, 100}, {1200, 100}), "请登录华为帐号后进入游戏", 36);
  // Neither button is stored in ui, so code that needs them has to find them below pag_hwlogin by
  // name or position; renaming them can break such a lookup.
  AddButton(e, "BtnEnter", login.GetTransform(), {-200, -150}, "进入游戏");
  AddButton(e, "BtnExit", login.GetTransform(), {200, -150}, "退出游戏");
  login.SetActive(false);
  ui.pag_hwlogin = &login;
}
}  // namespace

eng::SceneObject& BuildFrameworkRoot(eng::Engine& e) {
  eng::SceneObject& root = e.CreateObject("GameEntry");
  eng::Transform& rt = root.GetTransform();

  eng::SceneObject& canvas = e.CreateUIObject("Canvas", &rt);
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kFrameworkPages;
  // Its fields are filled only after it is added. That works inside a scene build, where OnCreate
  // waits until the whole tree exists; on a running scene, outside BeginBuild and EndBuild,
  // OnCreate would run here with the settings and pages still unset.
  auto* ui = canvas.AddComponent<Tovik::UIComponent>();
  ui->startAllData = Tovik::ADParam::AdParamScriptObject::Load(e.GetResources());
  ui->mysdk = &root;  // the framework outlives the start scene
  BuildAdvicePage(e, canvas.GetTransform(), *ui);
  BuildProtocolPage(e, canvas.GetTransform(), *ui);
  BuildLoginPage(e, canvas.GetTransform(), *ui);

  e.CreateObject("CommonSDK", &rt).AddComponent<CommonSDKComponent>();
  e.CreateObject("OPPOSDK", &rt).AddComponent<Tovik::OPPOSDKComponent>();
  e.CreateObject("VIVOSDK", &rt).AddComponent<Tovik::VIVOSDKComponent>();
  e.CreateObject("HUAWEISDK", &rt).AddComponent<Tovik::HUAWEISDKComponent>();
  e.CreateObject("OhayooSDK", &rt).AddComponent<Tovik::OhayooSDKComponent>();
  e.CreateObject("XiaoMiSDK", &rt).AddComponent<Tovik::XiaoMiSDKComponent>();
  e.CreateObject("SceneMgr", &rt).AddComponent<Tovik::SceneComponent>();
  root.AddComponent<Tovik::GameEntry>();
  return root;
}

eng::SceneObject& BuildAdService(eng::Engine& e) {
  eng::SceneObject& o = e.CreateObject("ADSDK");
  // ADSDK is added before Admanager, so for hooks of the same kind its own run first.
  auto* sdk = o.AddComponent<Tovik::ADParam::ADSDK>();
  auto* manager = o.AddComponent<Tovik::ADParam::Admanager>();
  sdk->adParamScriptObject = Tovik::ADParam::AdParamScriptObject::Load(e.GetResources());
  sdk->adManager = manager;  // `top` stays unset, so OPPO builds get banners and native adverts
  return o;
}

}  // namespace content::start
