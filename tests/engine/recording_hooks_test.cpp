// The points a recording of a run listens at: every input injection as an event that Apply
// turns back into the same injection, and every host message with the frame it is delivered in.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

class RecordingHooksTest : public lc::test::EngineTest {};

TEST_F(RecordingHooksTest, InjectionsReachTheObserverAndApplyRepeatsThem) {
  std::vector<InputEvent> seen;
  engine().GetInput().SetObserver([&](const InputEvent& e) { seen.push_back(e); });
  Input& in = engine().GetInput();
  in.TouchDown(3, {10, 20});
  in.SetKey("Space", true);
  in.SetAxis("Horizontal", 0.25f);
  in.SetMouseButton(1, true);
  in.SetAcceleration({0, -1, 0.5f});
  RunFrames(1);
  in.TouchMove(3, {30, 40});
  in.ClearAxis("Horizontal");
  RunFrames(1);
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].kind, InputEvent::Kind::TouchDown);
  EXPECT_EQ(seen[0].id, 3);
  EXPECT_EQ(seen[0].value, Vec3(10, 20, 0));
  EXPECT_EQ(seen[1].name, "Space");
  EXPECT_EQ(seen[2].value.x, 0.25f);
  EXPECT_EQ(seen[6].kind, InputEvent::Kind::ClearAxis);

  // The same events applied to a fresh engine leave the same input state behind.
  const Touch touch = *in.FindTouch(3);
  const bool mouse1 = in.GetMouseButton(1);
  in.SetObserver(nullptr);
  Restart();
  Input& again = engine().GetInput();
  for (size_t i = 0; i < 5; ++i) again.Apply(seen[i]);
  RunFrames(1);
  EXPECT_TRUE(again.GetKey("Space"));
  EXPECT_FLOAT_EQ(again.GetAxis("Horizontal"), 0.25f);
  EXPECT_EQ(again.Acceleration(), Vec3(0, -1, 0.5f));
  for (size_t i = 5; i < seen.size(); ++i) again.Apply(seen[i]);
  RunFrames(1);
  ASSERT_NE(again.FindTouch(3), nullptr);
  EXPECT_EQ(again.FindTouch(3)->position, touch.position);
  EXPECT_EQ(again.GetMouseButton(1), mouse1);
  EXPECT_FLOAT_EQ(again.GetAxis("Horizontal"), 0.0f);
}

TEST_F(RecordingHooksTest, DeliveredMessagesAreToldWithTheirFrame) {
  std::vector<std::pair<std::string, uint64_t>> seen;
  engine().Inbox().SetDeliveryObserver(
      [&](const HostMessage& m, uint64_t frame) { seen.emplace_back(m.operation, frame); });
  engine().Inbox().Post({"Nobody", "Early", {}, 0});
  engine().Inbox().Post({"Nobody", "Later", OpArg(5), 3});
  RunFrames(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("Early"), uint64_t{1}));
  RunFrames(3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], std::make_pair(std::string("Later"), uint64_t{3}));
}

}  // namespace
