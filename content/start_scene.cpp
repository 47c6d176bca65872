#include <nlohmann/json.hpp>

#include "content.h"
#include "start_pages.h"
#include "tovik/ADSDK.h"
#include "tovik/PlatformMessage.h"

namespace content {

namespace {
// The consent panel runs beside the framework's own start-up chain only when a build asks
// for it: both at once would erase stored progress on a later start.
constexpr bool kStartAllInAdvise = false;

std::string DeploymentHost(eng::Engine& engine, const std::string& given, const char* key) {
  if (!given.empty()) return given;
  std::optional<nlohmann::json> d = engine.GetResources().LoadData("deployment");
  if (d && d->is_object() && d->contains(key) && (*d)[key].is_string()) return (*d)[key].get<std::string>();
  eng::Log::Error(std::string("deployment settings give no \"") + key + "\"");
  return "";
}
}  // namespace

void RegisterStartScene(eng::Engine& engine, const Options& options) {
  Tovik::PlatformMessage::switchHost = DeploymentHost(engine, options.switchHost, "switchHost");
  Tovik::ADParam::ADSDK::ipLookupHost = DeploymentHost(engine, options.ipLookupHost, "ipLookupHost");
  bool testPanel = options.testPanel;
  engine.RegisterScene(0, "Start", [testPanel](eng::Engine& e) {
    // The framework root comes first, so the channel is known when the advert service starts.
    start::BuildFrameworkRoot(e);
    start::BuildAdService(e);
    start::BuildStartAllPanel(e, kStartAllInAdvise);
    if (testPanel) start::BuildTestPanel(e);
  });
}

}  // namespace content
