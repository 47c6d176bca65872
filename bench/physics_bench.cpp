// One physics step of a match-sized world through our layer, beside a bare Bullet world doing
// the same work: the island's height field, 16 capsule characters (8 standing, 8 walking),
// one car on four wheels, then 16 downward ray casts and 2 sphere casts.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/physics.h"

namespace {

// Times a physics step and the casts after it twice, once through eng::PhysicsWorld and once
// through Bullet's own classes. Both worlds take their ground from Island, standing places from
// Spot, walking speeds from WalkVelocity and wheel mounts from kWheelSpots, so a change there
// reaches both. Masses, shape sizes and the car's place are written out in each benchmark and must
// be changed in step. Each world settles for 100 steps before the timed loop, and the hits per
// step reported at the end show whether the two still see the same scene.
constexpr int kCharacters = 16;
constexpr float kStep = 0.02f;
// Samples per side, so 128 cells of 1024 / 128 = 8 m each.
constexpr int kGrid = 129;
constexpr float kIsland = 1024;

// The process id keeps two runs at the same time in separate folders; a folder already there is
// used as it is.
std::filesystem::path BenchData() {
  auto p = std::filesystem::temp_directory_path() / ("lastcircle-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  return p;
}

// Gentle hills; the middle, where everything stands, is nearly flat.
std::shared_ptr<eng::HeightField> Island() {
  auto f = eng::HeightField::Flat(kGrid, kGrid, {kIsland, 0, kIsland});
  // x and z count samples, not metres, and the heights lie row by row along x. The last term tilts
  // the ground by 0.02 a column, 2.56 over the whole width.
  for (int z = 0; z < kGrid; ++z)
    for (int x = 0; x < kGrid; ++x)
      f->heights[static_cast<size_t>(z) * kGrid + x] = 3 * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.02f * x;
  return f;
}

// Four rows of four, 6 m apart, centred on the world's origin; the point is 5 cm above the ground,
// for the feet. The field is sampled from its corner, hence the half island added: i = 5 stands at
// x = z = -3 and samples at 509, 509.
eng::Vec3 Spot(const eng::HeightField& f, int i) {
  float x = (i % 4) * 6.0f - 9, z = (i / 4) * 6.0f - 9;
  return {x, f.SampleHeight(x + kIsland / 2, z + kIsland / 2) + 0.05f, z};
}

// Walkers go round in circles so that they stay on the island however long the run.
eng::Vec3 WalkVelocity(int i, long step, float vy) {
  // The heading turns 0.3 rad per simulated second at 2 m/s, a circle of about 6.7 m radius; i
  // sets each walker off in another direction. The caller passes in the current vertical speed so
  // that setting the velocity does not cancel falling.
  float a = step * kStep * 0.3f + i;
  return {2 * std::cos(a), vy, 2 * std::sin(a)};
}

const eng::Vec3 kWheelSpots[] = {{-0.9f, -0.3f, 1.4f}, {0.9f, -0.3f, 1.4f}, {-0.9f, -0.3f, -1.4f}, {0.9f, -0.3f, -1.4f}};

void BM_MatchWorldStep(benchmark::State& state) {
  eng::EngineConfig config;
  config.dataDir = BenchData();
  eng::Engine engine(config);
  eng::PhysicsWorld& world = eng::PhysicsWorld::Of(engine);
  auto field = Island();
  eng::SceneObject& island = engine.CreateObject("Island");
  // The field starts at its object's corner, so half its size back puts the middle at the origin,
  // where Spot expects it.
  island.GetTransform().SetPosition({-kIsland / 2, 0, -kIsland / 2});
  island.AddComponent<eng::TerrainCollider>()->SetHeightField(field);

  std::vector<eng::Rigidbody*> characters;
  for (int i = 0; i < kCharacters; ++i) {
    eng::SceneObject& c = engine.CreateObject("Character");
    c.GetTransform().SetPosition(Spot(*field, i));
    auto* capsule = c.AddComponent<eng::CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(1.8f);
    // Half the height up, so the object's position is at the feet, as Spot gives it.
    capsule->SetCenter({0, 0.9f, 0});
    auto* rb = c.AddComponent<eng::Rigidbody>();
    rb->SetMass(70);
    rb->SetFreezeRotation(true);
    characters.push_back(rb);
  }
  eng::SceneObject& car = engine.CreateObject("Car");
  car.GetTransform().SetPosition({20, field->SampleHeight(kIsland / 2 + 20, kIsland / 2) + 1, 0});
  car.AddComponent<eng::BoxCollider>()->SetSize({1.8f, 0.8f, 4});
  car.AddComponent<eng::Rigidbody>()->SetMass(1200);
  for (eng::Vec3 spot : kWheelSpots) {
    eng::SceneObject& w = engine.CreateObject("Wheel", &car.GetTransform());
    w.GetTransform().SetLocalPosition(spot);
    auto* wheel = w.AddComponent<eng::WheelCollider>();
    wheel->radius = 0.4f;
    wheel->brakeTorque = 2000;
  }
  for (int i = 0; i < 100; ++i) world.PhysicsStep(kStep);  // settle

  long step = 0;
  float hits = 0;
  for (auto _ : state) {
    // Characters 0 to 7 get no velocity and stand; 8 to 15 walk.
    for (int i = kCharacters / 2; i < kCharacters; ++i)
      characters[i]->SetVelocity(WalkVelocity(i, step, characters[i]->Velocity().y));
    world.PhysicsStep(kStep);
    eng::RaycastHit hit;
    for (eng::Rigidbody* c : characters) {
      eng::Vec3 p = c->Position();
      // From y 100 down to -100, the same segment as the bare world's rays.
      hits += world.Raycast({p.x, 100, p.z}, {0, -1, 0}, hit, 200);
    }
    eng::Vec3 eye = car.GetTransform().Position() + eng::Vec3(0, 2, 0);
    hits += world.SphereCast(eye, 0.2f, -car.GetTransform().Forward(), hit, 30);
    hits += world.SphereCast(eye, 0.2f, {0, -1, 0}, hit, 30);
    ++step;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["hits/step"] = hits / static_cast<float>(std::max(1L, step));
}
BENCHMARK(BM_MatchWorldStep)->Unit(benchmark::kMicrosecond);

// The same world written against Bullet directly, with the same settings our layer uses:
// bodies that never sleep, bounds of static objects kept as they are, swept-sphere
// continuous collision, exact ray tests, and each body's pose read back after the step.
void BM_MatchWorldStep_BareBullet(benchmark::State& state) {
  // The world keeps pointers to the four objects declared before it, so they must outlive it;
  // locals are destroyed in reverse order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);

  auto field = Island();
  // Bullet reads the heights in place without copying them, so field has to live as long as the
  // shape.
  btHeightfieldTerrainShape terrain(kGrid, kGrid, field->heights.data(), field->MinHeight(), field->MaxHeight(), 1, false);
  terrain.setLocalScaling(btVector3(kIsland / (kGrid - 1), 1, kIsland / (kGrid - 1)));
  btCollisionObject ground;
  ground.setCollisionShape(&terrain);
  // Bullet centres a height field on the middle of its height range, so the ground is raised by
  // that middle: with heights from -2 to 4 it goes to y 1. Across x and z the shape is centred
  // already.
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, (field->MinHeight() + field->MaxHeight()) / 2, 0)));
  // With forced updates off, Bullet refreshes the bounds of active objects only; marked asleep,
  // the ground is passed over.
  ground.forceActivationState(ISLAND_SLEEPING);
  world.addCollisionObject(&ground);

  std::vector<std::unique_ptr<btRigidBody>> bodies;
  // bodies owns each body while the world holds a bare pointer; the returned pointer stays good
  // when the vector grows. The sweep starts once a body moves more than its smallest half extent
  // in a step: for the capsule 0.4 m, which at 0.02 s means 20 m/s, with a swept sphere of 0.32.
  auto add = [&](btCollisionShape* shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    body->forceActivationState(DISABLE_DEACTIVATION);
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    float r = std::min({ext.x(), ext.y(), ext.z()});
    body->setCcdMotionThreshold(r);
    body->setCcdSweptSphereRadius(r * 0.8f);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    return bodies.back().get();
  };
  // Bullet's capsule height runs between the centres of the end spheres: 1.0 + 2 * 0.4 = 1.8 in
  // all.
  btCapsuleShape capsule(0.4f, 1.0f);
  std::vector<btRigidBody*> characters;
  for (int i = 0; i < kCharacters; ++i) {
    eng::Vec3 p = Spot(*field, i);
    btRigidBody* b = add(&capsule, 70, btVector3(p.x, p.y + 0.9f, p.z));
    b->setAngularFactor(0);
    characters.push_back(b);
  }
  // Half extents, for a box of 1.8 x 0.8 x 4.
  btBoxShape chassisShape(btVector3(0.9f, 0.4f, 2));
  btRigidBody* chassis = add(&chassisShape, 1200, btVector3(20, field->SampleHeight(kIsland / 2 + 20, kIsland / 2) + 1, 0));
  btDefaultVehicleRaycaster raycaster(&world);
  btRaycastVehicle::btVehicleTuning tuning;
  btRaycastVehicle vehicle(tuning, chassis, &raycaster);
  vehicle.setCoordinateSystem(0, 1, 2);
  for (eng::Vec3 s : kWheelSpots) {
    btWheelInfo& w = vehicle.addWheel(btVector3(s.x, s.y, s.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.4f, tuning, false);
    // Bullet multiplies stiffness and damping by the chassis mass, so both are divided by it here;
    // 4500 / 1200 gives 3.75.
    w.m_suspensionStiffness = 35000.0f / 1200;
    w.m_wheelsDampingCompression = w.m_wheelsDampingRelaxation = 4500.0f / 1200;
    w.m_maxSuspensionTravelCm = 30;
    w.m_maxSuspensionForce = 1e9f;
    // A torque of 2000 on a radius of 0.4 is 5000 at the tread.
    w.m_brake = 2000 / 0.4f;
  }
  world.addAction(&vehicle);
  // With no substeps allowed, Bullet takes exactly one step of the time given, without saving up
  // or interpolating.
  for (int i = 0; i < 100; ++i) world.stepSimulation(kStep, 0, kStep);

  std::vector<btTransform> poses(bodies.size());
  long step = 0;
  float hits = 0;
  for (auto _ : state) {
    for (int i = kCharacters / 2; i < kCharacters; ++i) {
      eng::Vec3 v = WalkVelocity(i, step, characters[i]->getLinearVelocity().y());
      characters[i]->setLinearVelocity(btVector3(v.x, v.y, v.z));
    }
    world.stepSimulation(kStep, 0, kStep);
    for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
    for (btRigidBody* c : characters) {
      btVector3 p = c->getWorldTransform().getOrigin();
      btVector3 from(p.x(), 100, p.z()), to(p.x(), -100, p.z());
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    btSphereShape sphere(0.2f);
    btTransform car = chassis->getWorldTransform();
    btVector3 eye = car.getOrigin() + btVector3(0, 2, 0);
    // The third column is the chassis's own z axis, its forward.
    btVector3 back = -car.getBasis().getColumn(2);
    for (btVector3 dir : {back, btVector3(0, -1, 0)}) {
      btCollisionWorld::ClosestConvexResultCallback cb(eye, eye + dir * 30);
      world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), eye),
                            btTransform(btQuaternion::getIdentity(), eye + dir * 30), cb);
      hits += cb.hasHit();
    }
    ++step;
  }
  benchmark::DoNotOptimize(hits);
  benchmark::DoNotOptimize(poses.data());
  state.counters["hits/step"] = hits / static_cast<float>(std::max(1L, step));
  // The vehicle, the bodies and the ground are declared after the world and destroyed before it,
  // so the world must let go of them first.
  world.removeAction(&vehicle);
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&ground);
}
BENCHMARK(BM_MatchWorldStep_BareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
